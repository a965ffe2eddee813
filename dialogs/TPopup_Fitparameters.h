// "Fit parameters": start value (actual), minimum, maximum and fit flag of 47 of the 50 parameter
// records (all but dphi, dummy and f_nw), on eight tabs; each tab's "Default values" restores its
// start values from the records' default. set_temp_parameters writes only these four fields of
// the records; the opener then re-initialises the parameter panel.
#pragma once

#include "dialogs/dialog_bindings.h"

class QCheckBox;
class QLineEdit;
class QTabWidget;

namespace kemu::dialogs {

class TPopup_Fitparameters : public option_dialog {
 public:
  explicit TPopup_Fitparameters(QWidget* parent = nullptr);

  struct row_controls {
    QCheckBox* fit = nullptr;
    QLineEdit* start = nullptr;
    QLineEdit* min = nullptr;
    QLineEdit* max = nullptr;
  };
  // The controls of parameter number no (1..50); all null for dphi, dummy and f_nw.
  row_controls controls_of(int no) const;
  // "Default values" of tab `tab` (0 Geometry .. 7 Private).
  void default_values(int tab);

  QTabWidget* Model_parameters = nullptr;

 private:
  row_controls rows_[n_parameters];
};

}  // namespace kemu::dialogs
