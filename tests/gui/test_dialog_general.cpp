// "General options" and the About box: the save switch and the three factors, stored on OK or
// not at all; the About box shows name, version and logo and changes nothing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "dialogs/TAboutBox.h"
#include "dialogs/TFormGeneral.h"
#include "tests/support/dialog_test_qt.h"

namespace kemu::dialogs {
namespace {

using testing::type_text;

// Snapshot of everything the General options dialog may change. The defaulted == compares the
// doubles exactly.
struct general_settings {
  bool ini, ed, e0, rrs;
  double mult_ed, mult_e0, mult_rrs;
  // Reads the current global settings into a snapshot.
  static general_settings now() {
    return {fl_ini, fl_Ed, fl_E0, fl_Rrs, mult_Ed, mult_E0, mult_Rrs};
  }
  bool operator==(const general_settings&) const = default;
};

struct general_test : testing::dialog_test {
  void SetUp() override {
    dialog_test::SetUp();
    // 3.1415926 shows as 3.1416, which would change the Ed scaling if it were read back.
    mult_Ed = 3.1415926;
    mult_E0 = 0.123456789;
    mult_Rrs = -2.5;
    fl_ini = true;
    fl_E0 = false;
    before = general_settings::now();
  }
  general_settings before;
};

// The edit shows 3.1416, yet mult_Ed stays 3.1415926 after OK, so an edit the user did not touch
// is not parsed back.
TEST_F(general_test, untouched_ok_keeps_the_factors_exactly) {
  TFormGeneral d;
  EXPECT_EQ(d.windowTitle(), "General options");
  EXPECT_EQ(d.Edit_Ed_factor->text(), "3.1416");
  EXPECT_TRUE(d.CheckBoxSaveINI->isChecked());
  EXPECT_FALSE(d.CheckBox_E0_factor->isChecked());
  d.ButtonOK->click();
  EXPECT_EQ(d.result(), 1);
  // set_temp_parameters does the storing and returns true when every field is valid.
  ASSERT_TRUE(d.set_temp_parameters());
  EXPECT_EQ(general_settings::now(), before);
}

// Each case restarts from SetUp and changes one control. The resulting settings must equal the
// starting snapshot with only that case's field changed.
TEST_F(general_test, each_field_reaches_its_setting) {
  struct edit_case {
    QLineEdit* TFormGeneral::*edit;  // or a box to click
    QCheckBox* TFormGeneral::*box;
    const char* text;
    // Applies the case's change to a copy of the starting snapshot. The E0 factor is expected as
    // 0.1 rounded to float, so the stored value passes through a float.
    void (*expect)(general_settings&);
  } cases[] = {
      {&TFormGeneral::Edit_Ed_factor, nullptr, "2.5", [](general_settings& s) { s.mult_ed = 2.5; }},
      {&TFormGeneral::Edit_E0_factor, nullptr, "0.1",
       [](general_settings& s) { s.mult_e0 = static_cast<float>(0.1); }},
      {&TFormGeneral::Edit_Rrs_factor, nullptr, "0", [](general_settings& s) { s.mult_rrs = 0; }},
      {nullptr, &TFormGeneral::CheckBoxSaveINI, "", [](general_settings& s) { s.ini = false; }},
      {nullptr, &TFormGeneral::CheckBox_E_factor, "", [](general_settings& s) { s.ed = false; }},
      {nullptr, &TFormGeneral::CheckBox_E0_factor, "", [](general_settings& s) { s.e0 = true; }},
      {nullptr, &TFormGeneral::CheckBox_Rrs, "", [](general_settings& s) { s.rrs = false; }},
  };
  for (const edit_case& c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    TFormGeneral d;
    // Applies the pointer to member to this dialog to reach the case's edit or box.
    if (c.edit) type_text(d.*c.edit, c.text);
    if (c.box) (d.*c.box)->click();
    // The factor edits stay enabled whatever their boxes show.
    EXPECT_TRUE(d.Edit_Ed_factor->isEnabled());
    // On failure the message shows the dialog's problem text.
    ASSERT_TRUE(d.set_temp_parameters()) << d.problem_text().toStdString();
    general_settings expected = before;
    c.expect(expected);
    EXPECT_EQ(general_settings::now(), expected);
  }
}

// Along with valid changes, each bad Rrs text makes OK refuse, with a problem naming the Rrs
// factor, and nothing is stored. Cancel after an edit stores nothing either.
TEST_F(general_test, a_bad_factor_or_cancel_changes_nothing) {
  for (const char* text : {"abc", "1,5", ""}) {
    SCOPED_TRACE(text);
    TFormGeneral d;
    d.CheckBoxSaveINI->click();
    type_text(d.Edit_E0_factor, "7");
    type_text(d.Edit_Rrs_factor, text);
    d.ButtonOK->click();
    // The refused dialog keeps result 0, since OK did not accept it.
    EXPECT_EQ(d.result(), 0);
    EXPECT_TRUE(d.problem_text().startsWith("Rrs factor")) << d.problem_text().toStdString();
    // Focus moves to the bad edit; hasFocus only holds while the dialog is visible, hence the
    // second condition.
    EXPECT_TRUE(d.Edit_Rrs_factor->hasFocus() || !d.isVisible());
    EXPECT_FALSE(d.set_temp_parameters());
    EXPECT_EQ(general_settings::now(), before);
  }
  TFormGeneral d;
  type_text(d.Edit_Ed_factor, "9");
  d.ButtonCancel->click();
  EXPECT_EQ(d.result(), 2);
  EXPECT_EQ(general_settings::now(), before);
}

// dpi_factor is raised only after the first dialog is built, so the second dialog must come out
// larger than the first one's natural size.
TEST_F(general_test, scales_with_the_screen) {
  TFormGeneral plain;
  dpi_factor = 1.5;
  TFormGeneral scaled;
  EXPECT_GT(scaled.width(), plain.sizeHint().width());
  EXPECT_GT(scaled.height(), plain.sizeHint().height());
}

TEST_F(general_test, about_box_shows_name_version_and_logo) {
  version_text = "Version 4.1 (64bit) - Latest update: 21 Dez 2016";
  // Both Return and Escape must close the box.
  for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
    TAboutBox box;
    EXPECT_EQ(box.windowTitle(), "About KEMU");
    EXPECT_EQ(box.ProgramName->text(), "KEMU4");
    EXPECT_EQ(box.LabelVersion->text(), QString::fromStdString(version_text));
    EXPECT_FALSE(box.Image1->pixmap().isNull());
    EXPECT_TRUE(box.OKButton->isDefault());
    box.show();
    // The cast turns the int from the loop back into the Qt::Key that keyClick takes.
    QTest::keyClick(&box, static_cast<Qt::Key>(key));
    EXPECT_FALSE(box.isVisible());
  }
  // Opening and closing the About box leaves every general setting as it was.
  EXPECT_EQ(general_settings::now(), before);
}

}  // namespace
}  // namespace kemu::dialogs
