// "Calculate bottom reflectance": whether the bottom reflectance is derived from input spectra
// (fl_Rbottom) and how much deeper than the z sensor the Ed, Eu and Lu sensors are (dzEd, dzEu,
// dzLu, metres, full double precision). set_temp_parameters writes those four settings.
#pragma once

#include "dialogs/dialog_bindings.h"

class QCheckBox;
class QLineEdit;

namespace kemu::dialogs {

class TFormRbottom : public option_dialog {
 public:
  explicit TFormRbottom(QWidget* parent = nullptr);

  QCheckBox* CheckBoxCalcRbottom;
  QLineEdit *Edit_dz_Ed, *Edit_dz_Eu, *Edit_dz_Lu;
};

}  // namespace kemu::dialogs
