/*
 * Builds "General options": a box for saving the settings file automatically, then three rows each
 * pairing a switch with a factor field, bound to fl_ini and to fl_Ed/mult_Ed, fl_E0/mult_E0 and
 * fl_Rrs/mult_Rrs. The dialog fills its controls and then scales itself with the screen.
 */
#include "dialogs/TFormGeneral.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>

namespace kemu::dialogs {

TFormGeneral::TFormGeneral(QWidget* parent) : option_dialog("General options", parent) {
  CheckBoxSaveINI = new QCheckBox("save INI file automatically");
  CheckBox_E_factor = new QCheckBox("multiply spectrum Ed with factor");
  CheckBox_E0_factor = new QCheckBox("multiply spectrum E0 with factor");
  CheckBox_Rrs = new QCheckBox("multiply spectrum Rrs with factor");
  Edit_Ed_factor = new QLineEdit;
  Edit_E0_factor = new QLineEdit;
  Edit_Rrs_factor = new QLineEdit;
  // The grid is the page's layout directly; the settings box spans both columns of row 0 and the
  // factor rows follow in rows 1 to 3.
  auto* grid = new QGridLayout(page());
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(CheckBoxSaveINI, 0, 0, 1, 2);
  QCheckBox* boxes[] = {CheckBox_E_factor, CheckBox_E0_factor, CheckBox_Rrs};
  QLineEdit* edits[] = {Edit_Ed_factor, Edit_E0_factor, Edit_Rrs_factor};
  // boxes and edits are parallel arrays: entry i of each shares a grid row.
  for (int i = 0; i < 3; ++i) {
    edits[i]->setFixedWidth(90);
    grid->addWidget(boxes[i], i + 1, 0);
    grid->addWidget(edits[i], i + 1, 1);
  }

  bindings.add({.control = CheckBoxSaveINI,
                .name = "save INI file automatically",
                .setting = &fl_ini,
                .kind = field_kind::flag});
  struct factor_row {
    QCheckBox* box;
    bool* on;
    QLineEdit* edit;
    double* factor;
    const char* name;
  } factors[] = {{CheckBox_E_factor, &fl_Ed, Edit_Ed_factor, &mult_Ed, "Ed factor"},
                 {CheckBox_E0_factor, &fl_E0, Edit_E0_factor, &mult_E0, "E0 factor"},
                 {CheckBox_Rrs, &fl_Rrs, Edit_Rrs_factor, &mult_Rrs, "Rrs factor"}};
  // The factors stay editable whatever their boxes show; zero and negative factors are allowed.
  for (const factor_row& f : factors) {
    // The switch's binding takes its name from the box's caption text.
    bindings.add(
        {.control = f.box, .name = f.box->text(), .setting = f.on, .kind = field_kind::flag});
    // Factors are shown with 5 digits; they are not given a range.
    bindings.add({.control = f.edit, .name = f.name, .setting = f.factor, .digits = 5});
  }
  define_temp_parameters();
  // Called after filling so the sizes account for the filled texts.
  scale_with_screen();
}

}  // namespace kemu::dialogs
