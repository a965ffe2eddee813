/*
 * Builds "Calculate bottom reflectance": the switch fl_Rbottom and three depth-difference fields
 * for the Ed, Eu and Lu sensors, each row of the form caption, field, "m". Blue notes above and
 * below point to where the input spectra are set and give the sign rule. All four controls are
 * bound and filled at the end of the constructor.
 */
#include "dialogs/TFormRbottom.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kemu::dialogs {
namespace {

// Notes are labels with blue text and no binding; they only inform.
QLabel* info(const char* text) {
  auto* l = new QLabel(text);
  l->setStyleSheet("color: blue;");
  return l;
}

}  // namespace

TFormRbottom::TFormRbottom(QWidget* parent)
    : option_dialog("Calculate bottom reflectance", parent) {
  CheckBoxCalcRbottom = new QCheckBox("Calculate bottom reflectance from input spectra");
  Edit_dz_Ed = new QLineEdit;
  Edit_dz_Eu = new QLineEdit;
  Edit_dz_Lu = new QLineEdit;
  auto* layout = new QVBoxLayout(page());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(CheckBoxCalcRbottom);
  layout->addWidget(info("Input spectra are specified in 'Options - Data format'"));
  layout->addSpacing(8);
  layout->addWidget(new QLabel("Depth difference between z sensor and"));
  // One grid row per sensor: caption in column 0, field in column 1 and unit in column 2.
  auto* grid = new QGridLayout;
  struct depth_row {
    const char* caption;
    QLineEdit* edit;
    double* setting;
  } depths[] = {{"Ed sensor", Edit_dz_Ed, &dzEd},
                {"Eu sensor", Edit_dz_Eu, &dzEu},
                {"Lu sensor", Edit_dz_Lu, &dzLu}};
  bindings.add({.control = CheckBoxCalcRbottom,
                .name = "Calculate bottom reflectance",
                .setting = &fl_Rbottom,
                .kind = field_kind::flag});
  // line counts grid rows and is incremented before the binding is added, so the next sensor lands
  // on the next row.
  int line = 0;
  for (const depth_row& d : depths) {
    d.edit->setFixedWidth(80);
    grid->addWidget(new QLabel(d.caption), line, 0);
    grid->addWidget(d.edit, line, 1);
    grid->addWidget(new QLabel("m"), line, 2);
    ++line;
    // Depth differences keep their full precision; negative: the sensor is above the z sensor.
    bindings.add({.control = d.edit,
                  .name = QString(d.caption) + " depth difference",
                  .setting = d.setting,
                  .kind = field_kind::double_number});
  }
  // Stretching the empty column 3 keeps the three columns packed to the left.
  grid->setColumnStretch(3, 1);
  layout->addLayout(grid);
  layout->addWidget(info("Positive sign: sensor is deeper than z sensor"));
  define_temp_parameters();
}

}  // namespace kemu::dialogs
