// "Reconstruction mode settings": the sv flags of the 50 parameter records, and nothing else.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

#include "core/parameters.h"
#include "dialogs/TPopup_Reconstruct.h"
#include "tests/support/dialog_test_qt.h"

namespace kemu::dialogs {
namespace {

struct reconstruct_test : testing::dialog_test {
  void SetUp() override {
    dialog_test::SetUp();
    // A pattern of flags, hidden boxes and the three parameters without a box included.
    for (int no = 1; no <= n_parameters; ++no) parameter(no).sv = (no % 3 == 0) ? 1 : 0;
    // alpha_r and gamma_r have no box (checked below), so their forced flag must come through OK
    // untouched.
    for (const char* name : {"alpha_r", "gamma_r", "test", "dummy"})
      parameter(parameter_number(name)).sv = 1;
    for (int no = 1; no <= n_parameters; ++no) before[no - 1] = parameter(no);
  }
  // Every record must equal its copy in before except for the sv of the named ones, so a box that
  // writes a neighbour's flag or any other field fails here.
  void expect_records(std::initializer_list<std::pair<const char*, int>> changed) {
    for (int no = 1; no <= n_parameters; ++no) {
      Fitparameters expected = before[no - 1];
      for (const auto& [name, sv] : changed)
        if (parameter_number(name) == no) expected.sv = static_cast<std::uint8_t>(sv);
      EXPECT_EQ(parameter(no), expected) << parameter_names[no - 1];
    }
  }
  // Indexed by parameter number minus one, because parameter numbers start at 1.
  Fitparameters before[n_parameters];
};

TEST_F(reconstruct_test, boxes_show_the_flags_and_untouched_ok_changes_nothing) {
  TPopup_Reconstruct d;
  EXPECT_EQ(d.windowTitle(), "Reconstruction mode settings");
  EXPECT_EQ(d.GroupSaveErr->title(), "Save relative error");
  // 47 boxes exist, but only 40 are visible once shown; each box's "parameter" property holds the
  // number whose flag it mirrors.
  EXPECT_EQ(d.GroupSaveErr->findChildren<QCheckBox*>().size(), 47);
  EXPECT_EQ(d.findChild<QCheckBox*>("Check_CL")->text(), "C_X");
  d.show();
  int visible = 0;
  for (QCheckBox* box : d.GroupSaveErr->findChildren<QCheckBox*>()) {
    visible += box->isVisible();
    EXPECT_EQ(box->isChecked(), parameter(box->property("parameter").toInt()).sv == 1);
  }
  EXPECT_EQ(visible, 40);
  for (const char* name : {"alpha_r", "beta_r", "gamma_r"})
    EXPECT_EQ(d.box_of(parameter_number(name)), nullptr);
  d.ButtonOK->click();
  EXPECT_EQ(d.result(), 1);
  ASSERT_TRUE(d.set_temp_parameters());
  expect_records({});
}

TEST_F(reconstruct_test, each_box_sets_its_own_flag_only) {
  // Neighbours in the list and in the parameter numbers: C[3] and C_D, f_nw and f_dd.
  for (const char* name : {"C[3]", "C_D", "f_nw", "f_dd", "dphi"}) {
    SCOPED_TRACE(name);
    // Restores the pattern, because the previous case's OK changed one flag.
    SetUp();
    TPopup_Reconstruct d;
    d.box_of(parameter_number(name))->click();
    d.ButtonOK->click();
    ASSERT_TRUE(d.set_temp_parameters());
    // The expected flag is the inverse of the SetUp value: a record that had sv 1 must come back
    // as 0.
    expect_records({{name, 1 - before[parameter_number(name) - 1].sv}});
  }
}

TEST_F(reconstruct_test, cancel_keeps_every_flag) {
  TPopup_Reconstruct d;
  // Every box is toggled, then Cancel must return 2 and leave every record as it was.
  for (QCheckBox* box : d.GroupSaveErr->findChildren<QCheckBox*>()) box->click();
  d.ButtonCancel->click();
  EXPECT_EQ(d.result(), 2);
  expect_records({});
}

TEST_F(reconstruct_test, a_flag_other_than_one_opens_unchecked_and_comes_back_as_zero) {
  // before holds the SetUp value, so the expected record is that one with sv 0: a flag other than
  // 1 counts as unchecked, and OK writes 0.
  C[2].sv = 2;
  TPopup_Reconstruct d;
  EXPECT_FALSE(d.box_of(3)->isChecked());
  ASSERT_TRUE(d.set_temp_parameters());
  expect_records({{"C[2]", 0}});
}

}  // namespace
}  // namespace kemu::dialogs
