// "Calculate bottom reflectance": the switch and three depth differences at full precision.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include "dialogs/TFormRbottom.h"
#include "tests/support/dialog_test_qt.h"

namespace kemu::dialogs {
namespace {

using testing::type_text;

// Snapshot of the four globals the dialog writes; the defaulted == compares the doubles exactly,
// so any rounding through the edits shows up as a mismatch.
struct rbottom_settings {
  bool on;
  double ed, eu, lu;
  static rbottom_settings now() { return {fl_Rbottom, dzEd, dzEu, dzLu}; }
  bool operator==(const rbottom_settings&) const = default;
};

struct rbottom_test : testing::dialog_test {
  void SetUp() override {
    dialog_test::SetUp();
    dzEd = 0.123456;  // shows as 0.123
    dzEu = -0.25;
    // Taken after the values above are set, so every test compares against them rather than
    // against the defaults.
    before = rbottom_settings::now();
  }
  rbottom_settings before;
};

TEST_F(rbottom_test, untouched_ok_keeps_every_value) {
  TFormRbottom d;
  EXPECT_EQ(d.windowTitle(), "Calculate bottom reflectance");
  EXPECT_EQ(d.Edit_dz_Ed->text(), "0.123");
  EXPECT_FALSE(d.CheckBoxCalcRbottom->isChecked());
  // The edit shows only three decimals, so an OK on untouched text must still keep 0.123456, which
  // the exact comparison below checks.
  d.ButtonOK->click();
  EXPECT_EQ(d.result(), 1);
  ASSERT_TRUE(d.set_temp_parameters());
  EXPECT_EQ(rbottom_settings::now(), before);
}

TEST_F(rbottom_test, edits_keep_double_precision) {
  struct edit_case {
    QLineEdit* TFormRbottom::*edit;
    const char* text;
    double rbottom_settings::*field;
    double expected;
  } cases[] = {
      {&TFormRbottom::Edit_dz_Ed, "0.123456789", &rbottom_settings::ed, 0.123456789},
      {&TFormRbottom::Edit_dz_Eu, "-0.25", &rbottom_settings::eu, -0.25},
      {&TFormRbottom::Edit_dz_Lu, "1e-3", &rbottom_settings::lu, 0.001},
  };
  for (const edit_case& c : cases) {
    SCOPED_TRACE(c.text);
    // Resets the globals on each pass, because the previous case's set_temp_parameters wrote them.
    SetUp();
    TFormRbottom d;
    type_text(d.*c.edit, c.text);
    // The box starts unchecked, so one click turns the switch on, matching expected.on below.
    d.CheckBoxCalcRbottom->click();
    ASSERT_TRUE(d.set_temp_parameters());
    rbottom_settings expected = before;
    expected.*c.field = c.expected;
    expected.on = true;
    EXPECT_EQ(rbottom_settings::now(), expected);
  }
}

TEST_F(rbottom_test, a_bad_value_or_cancel_changes_nothing) {
  // A refused OK writes nothing, so these cases need no SetUp between them.
  for (const char* text : {"abc", "0,5", ""}) {
    SCOPED_TRACE(text);
    TFormRbottom d;
    d.CheckBoxCalcRbottom->click();
    type_text(d.Edit_dz_Lu, text);
    d.ButtonOK->click();
    // A refused OK gives 0 here, unlike the 1 of an accepted OK and the 2 of Cancel.
    EXPECT_EQ(d.result(), 0);
    EXPECT_TRUE(d.problem_text().startsWith("Lu sensor")) << d.problem_text().toStdString();
    EXPECT_FALSE(d.set_temp_parameters());
    EXPECT_EQ(rbottom_settings::now(), before);
  }
  TFormRbottom d;
  type_text(d.Edit_dz_Ed, "3");
  d.ButtonCancel->click();
  EXPECT_EQ(d.result(), 2);
  EXPECT_EQ(rbottom_settings::now(), before);
}

}  // namespace
}  // namespace kemu::dialogs
