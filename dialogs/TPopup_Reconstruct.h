// "Reconstruction mode settings": which parameters' relative errors (fit result against forward
// value) go into the fit-result table, one check box per parameter editing its `sv` flag.
// Reads and, on set_temp_parameters, writes only the sv bytes of the 50 parameter records.
#pragma once

#include "dialogs/dialog_bindings.h"

class QCheckBox;
class QGroupBox;

namespace kemu::dialogs {

class TPopup_Reconstruct : public option_dialog {
 public:
  explicit TPopup_Reconstruct(QWidget* parent = nullptr);
  QGroupBox* GroupSaveErr = nullptr;
  // The box of parameter number no (1..50); none for alpha_r, beta_r and gamma_r.
  QCheckBox* box_of(int no) const;
};

}  // namespace kemu::dialogs
