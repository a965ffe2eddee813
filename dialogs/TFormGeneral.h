// "General options": saving the settings file at shut-down (fl_ini) and the factors by which Ed, E0
// and Rrs are multiplied while their switches are on (fl_Ed/mult_Ed, fl_E0/mult_E0,
// fl_Rrs/mult_Rrs). set_temp_parameters writes those seven settings; the opener then re-reads the
// grid and the input spectra, because the factors act while they are read.
#pragma once

#include "dialogs/dialog_bindings.h"

class QCheckBox;
class QLineEdit;

namespace kemu::dialogs {

class TFormGeneral : public option_dialog {
 public:
  explicit TFormGeneral(QWidget* parent = nullptr);

  QCheckBox *CheckBoxSaveINI, *CheckBox_E_factor, *CheckBox_E0_factor, *CheckBox_Rrs;
  QLineEdit *Edit_Ed_factor, *Edit_E0_factor, *Edit_Rrs_factor;
};

}  // namespace kemu::dialogs
