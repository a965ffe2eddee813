// "Fit parameters": start values, bounds and fit flags of 47 parameter records, all written on OK
// or none, untouched values exactly as they were.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "core/numbers.h"
#include "core/parameters.h"
#include "dialogs/TPopup_Fitparameters.h"
#include "tests/support/dialog_test_qt.h"

namespace kemu::dialogs {
namespace {

using testing::type_text;
using row_controls = TPopup_Fitparameters::row_controls;

struct fitparameters_test : testing::dialog_test {
  void SetUp() override {
    dialog_test::SetUp();
    // Values whose 3-digit texts read back as other numbers.
    for (int no = 1; no <= n_parameters; ++no) {
      Fitparameters& p = parameter(no);
      p.min = 0.012345;
      p.actual = 1.23456 + no;
      p.max = 98765.4321;
      p.default_ = 0.5 + no / 1000.0;
      p.fit = no % 2;
      p.fw = 7.77;
      p.sv = 1;
    }
    snapshot();
  }
  // Must be called again whenever a test changes the globals after SetUp, or the comparisons use
  // stale values.
  void snapshot() {
    for (int no = 1; no <= n_parameters; ++no) before[no - 1] = parameter(no);
  }
  // The default of 0 skips no record, because parameter numbers start at 1.
  void expect_unchanged_except(int changed = 0) {
    for (int no = 1; no <= n_parameters; ++no) {
      if (no == changed) continue;
      EXPECT_EQ(parameter(no), before[no - 1]) << parameter_names[no - 1];
    }
  }
  // Indexed by parameter number minus one.
  Fitparameters before[n_parameters];
};

TEST_F(fitparameters_test, shows_47_rows_and_untouched_ok_writes_back_exactly) {
  TPopup_Fitparameters d;
  EXPECT_EQ(d.windowTitle(), "Fit parameters");
  ASSERT_EQ(d.Model_parameters->count(), 8);
  EXPECT_EQ(d.Model_parameters->tabText(3), "Water constituents");
  EXPECT_FALSE(d.Model_parameters->isTabVisible(7));
  // 47 rows, each with a fit box and three fields: 47 × 3 = 141 line edits.
  EXPECT_EQ(d.findChildren<QCheckBox*>().size(), 47);
  EXPECT_EQ(d.findChildren<QLineEdit*>().size(), 141);
  for (const char* hidden : {"dphi", "dummy", "f_nw"})
    EXPECT_EQ(d.controls_of(parameter_number(hidden)).fit, nullptr);
  const row_controls cx = d.controls_of(parameter_number("C_X"));
  EXPECT_EQ(cx.fit->text(), "C_X");
  EXPECT_EQ(cx.start->objectName(), "CL_0");
  EXPECT_EQ(cx.start->text(), "8.23");
  EXPECT_EQ(cx.min->text(), "0.0123");
  EXPECT_TRUE(cx.fit->isChecked());  // number 7
  d.show();
  EXPECT_FALSE(d.controls_of(parameter_number("test")).start->isVisibleTo(&d));
  d.ButtonOK->click();
  EXPECT_EQ(d.result(), 1);
  ASSERT_TRUE(d.set_temp_parameters());
  // A second write must leave the same values as the first: writing is repeatable.
  ASSERT_TRUE(d.set_temp_parameters());  // twice changes nothing more
  expect_unchanged_except();
}

TEST_F(fitparameters_test, each_kind_of_edit_reaches_only_its_record_field) {
  struct edit_case {
    const char* parameter;
    QLineEdit* row_controls::*edit;  // null: click the fit box
    const char* text;
    double Fitparameters::*field;
    double expected;
  } cases[] = {
      {"C_X", &row_controls::start, "2.5", &Fitparameters::actual, 2.5},
      {"sun", &row_controls::start, "0.1", &Fitparameters::actual, static_cast<float>(0.1)},
      {"delta_r", &row_controls::start, "3", &Fitparameters::actual, 3},  // hidden tab
      {"C[3]", &row_controls::min, "0.5", &Fitparameters::min, 0.5},
      {"fA[5]", &row_controls::max, "50", &Fitparameters::max, 50},
      // A start value outside the bounds is clamped into them, and shown so.
      {"zB", &row_controls::start, "0.001", &Fitparameters::actual, 0.012345},
      {"T_W", &row_controls::start, "1e6", &Fitparameters::actual, 98765.4321},
      {"Q", nullptr, "", nullptr, 0},
  };
  for (const edit_case& c : cases) {
    SCOPED_TRACE(c.parameter);
    // Each case begins from fresh records and a fresh snapshot.
    SetUp();
    const int no = parameter_number(c.parameter);
    TPopup_Fitparameters d;
    const row_controls rc = d.controls_of(no);
    if (c.edit)
      type_text(rc.*c.edit, c.text);
    else
      rc.fit->click();
    d.ButtonOK->click();
    ASSERT_EQ(d.result(), 1) << d.problem_text().toStdString();
    ASSERT_TRUE(d.set_temp_parameters());
    Fitparameters expected = before[no - 1];
    if (c.field)
      expected.*c.field = c.expected;
    else
      expected.fit = 1 - expected.fit;
    EXPECT_EQ(parameter(no), expected);
    expect_unchanged_except(no);
  }
}

TEST_F(fitparameters_test, a_bad_field_names_itself_and_writes_nothing) {
  struct bad_case {
    const char* parameter;
    QLineEdit* row_controls::*edit;
    const char* text;
    const char* problem;
    int tab;
  } cases[] = {
      {"C_Y", &row_controls::start, "1,5", "C_Y start value", 3},
      {"C_Y", &row_controls::start, "12a", "character 3", 3},
      {"g_dd", &row_controls::max, "", "g_dd maximum: a number is missing", 2},
      {"fA[2]", &row_controls::max, "0.001", "fA[2] maximum must not be below fA[2] minimum", 5},
      {"view", &row_controls::min, "1e9", "view maximum must not be below view minimum", 0},
      // The bounds are single-precision numbers: that is the limit named.
      {"C[0]", &row_controls::max, "1e39",
       "C[0] maximum must not be above 3.402823E+38, the largest single-precision number", 3},
      {"C_Y", &row_controls::min, "-1e39",
       "C_Y minimum must not be below -3.402823E+38, the smallest single-precision number", 3},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    TPopup_Fitparameters d;
    d.show();
    // A valid change elsewhere that must still not be written when any field is refused.
    type_text(d.controls_of(parameter_number("C_X")).start, "3");  // valid, must not be written
    type_text(d.controls_of(parameter_number(c.parameter)).*c.edit, c.text);
    // Moving to tab 6 first proves that the refusal switches to the offending field's tab and does
    // not stay on the current one.
    d.Model_parameters->setCurrentIndex(6);
    d.ButtonOK->click();
    EXPECT_EQ(d.result(), 0);
    EXPECT_TRUE(d.problem_text().contains(c.problem)) << d.problem_text().toStdString();
    EXPECT_EQ(d.Model_parameters->currentIndex(), c.tab) << "the field's tab is shown";
    EXPECT_FALSE(d.set_temp_parameters());
    expect_unchanged_except();
  }
}

TEST_F(fitparameters_test, rows_never_shown_do_not_block_ok) {
  // Bounds the other way round in the hidden rows, as a settings file may hold them.
  for (Fitparameters* p : {&test, &delta_r}) {
    p->min = 5;
    p->max = 1;
  }
  // Retaken so the reversed bounds are part of what must stay unchanged.
  snapshot();
  TPopup_Fitparameters d;
  d.ButtonOK->click();
  EXPECT_EQ(d.result(), 1) << d.problem_text().toStdString();
  ASSERT_TRUE(d.set_temp_parameters());
  expect_unchanged_except();
}

TEST_F(fitparameters_test, default_values_restore_the_start_values_of_one_tab) {
  TPopup_Fitparameters d;
  type_text(d.controls_of(parameter_number("zB")).min, "0.75");
  // Only the geometry tab's start values are reset; the shown text is the default rounded to three
  // digits.
  d.findChild<QPushButton*>("Button_Default_Geometry")->click();
  EXPECT_EQ(d.controls_of(parameter_number("sun")).start->text().toStdString(),
            format_number(parameter(parameter_number("sun")).default_, 3));
  ASSERT_TRUE(d.set_temp_parameters());
  for (const char* name : {"sun", "view", "z", "f", "Q"}) {
    const Fitparameters& p = parameter(parameter_number(name));
    // The stored value is the exact default and not the three-digit text read back.
    EXPECT_EQ(p.actual, p.default_) << name << ": the exact default, not its text";
  }
  // A default below the row's minimum is stored as the minimum.
  EXPECT_EQ(zB.actual, 0.75);
  // C_X and fA[0] lie on other tabs, so their start values are not touched by the geometry button.
  EXPECT_EQ(C_X.actual, before[parameter_number("C_X") - 1].actual);
  EXPECT_EQ(fA[0].actual, before[parameter_number("fA[0]") - 1].actual);
}

TEST_F(fitparameters_test, cancel_after_edits_keeps_all_50_records) {
  TPopup_Fitparameters d;
  for (int no = 1; no <= n_parameters; ++no)
    if (const row_controls rc = d.controls_of(no); rc.fit) {
      type_text(rc.start, "4");
      rc.fit->click();
    }
  // Even after every row is edited and all defaults restored, Cancel must leave every record as it
  // was.
  d.restore_defaults();
  d.ButtonCancel->click();
  EXPECT_EQ(d.result(), 2);
  expect_unchanged_except();
}

}  // namespace
}  // namespace kemu::dialogs
