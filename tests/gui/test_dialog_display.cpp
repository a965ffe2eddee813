// "Display options": plot ranges, grid, dots, legend and background colour, all stored on OK or
// none; Cancel keeps the colour too.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include "dialogs/TFormDisplay.h"
#include "tests/support/dialog_test_qt.h"

namespace kemu::dialogs {
namespace {

using testing::type_text;

// The settings the dialog edits, to compare before and after.
struct display_settings {
  // The four plot range bounds, held as doubles so that a comparison sees any change below the
  // digits the fields show.
  double xmin, xmax, ymin, ymax;
  // Both are unsigned 16-bit, so only 0 to 65535 can be held, and the bad-field cases below test
  // both ends of that range.
  std::uint16_t nmax, size;
  bool autoscale, grid, subgrid, dots, file_name, path;
  colour background;
  // Aggregate initialisation fills the fields in declaration order, so this list must follow the
  // member order above or a setting lands in the wrong field.
  static display_settings now() {
    return {plot_xmin, plot_xmax,  plot_ymin, plot_ymax,       dot_max_n, dot_size, fl_autoscale,
            fl_grid,   fl_subgrid, fl_dots,   fl_ShowFilename, fl_path,   color_bk};
  }
  // The defaulted comparison covers every field, so a single EXPECT_EQ catches a change to any
  // setting the dialog edits.
  bool operator==(const display_settings&) const = default;
};

struct display_test : testing::dialog_test {
  // Each test starts from the same globals; the loops below call SetUp again per case, so no case
  // sees what an earlier one stored.
  void SetUp() override {
    dialog_test::SetUp();
    // Values whose 3-digit texts read back as other numbers.
    plot_xmin = 395.123456;
    plot_xmax = 905.4321;
    plot_ymin = 0.012345;
    plot_ymax = 2.71828;
    dot_max_n = 1234;
    dot_size = 7;
    fl_autoscale = false;
    fl_grid = fl_subgrid = fl_dots = fl_path = true;
    fl_ShowFilename = false;
    color_bk = 0x00123456;
    before = display_settings::now();
  }
  display_settings before;
};

TEST_F(display_test, untouched_ok_changes_no_setting) {
  TFormDisplay d;
  EXPECT_EQ(d.windowTitle(), "Display options");
  EXPECT_EQ(d.Edit_xmin->text(), "395");
  EXPECT_EQ(d.ShapeBk->value(), 0x00123456u);
  d.ButtonOK->click();
  EXPECT_EQ(d.result(), 1);
  ASSERT_TRUE(d.set_temp_parameters());
  EXPECT_EQ(display_settings::now(), before);
}

// Typed values beyond a limit are stored at the limit and shown at it: xmin 50 becomes 100, xmax
// 2000 becomes 1000, ymin -500 becomes -100, ymax 1e9 becomes 100000, dot size 250 becomes 100.
TEST_F(display_test, edits_store_what_they_show_within_the_limits) {
  struct edit_case {
    QLineEdit* TFormDisplay::*edit;
    const char* text;
    // Exactly one of range and count is set per case; the other is null and is skipped when the
    // expected settings are built.
    double display_settings::*range;  // or
    std::uint16_t display_settings::*count;
    double expected;
    const char* shown;
  } cases[] = {
      {&TFormDisplay::Edit_xmin, "500", &display_settings::xmin, nullptr, 500, "500"},
      {&TFormDisplay::Edit_xmin, "50", &display_settings::xmin, nullptr, 100, "100"},
      {&TFormDisplay::Edit_xmax, "2000", &display_settings::xmax, nullptr, 1000, "1000"},
      {&TFormDisplay::Edit_ymin, "-500", &display_settings::ymin, nullptr, -100, "-100"},
      {&TFormDisplay::Edit_ymax, "1e9", &display_settings::ymax, nullptr, 100000, "100000"},
      {&TFormDisplay::Edit_ymax, "0.1", &display_settings::ymax, nullptr, 0.1f, "0.1"},
      {&TFormDisplay::EditNmax, "77", nullptr, &display_settings::nmax, 77, "77"},
      {&TFormDisplay::EditDotSize, "250", nullptr, &display_settings::size, 100, "100"},
      {&TFormDisplay::EditDotSize, "2.5", nullptr, &display_settings::size, 2, "2"},
      {&TFormDisplay::EditDotSize, "3.5", nullptr, &display_settings::size, 4, "4"},
  };
  for (const edit_case& c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    TFormDisplay d;
    type_text(d.*c.edit, c.text);
    d.ButtonOK->click();
    // On refusal, the problem text is printed so a failing case shows why OK was refused.
    ASSERT_EQ(d.result(), 1) << d.problem_text().toStdString();
    ASSERT_TRUE(d.set_temp_parameters());
    display_settings expected = before;
    if (c.range) expected.*c.range = c.expected;
    if (c.count) expected.*c.count = static_cast<std::uint16_t>(c.expected);
    EXPECT_EQ(display_settings::now(), expected);
    EXPECT_EQ((d.*c.edit)->text(), c.shown) << "the field shows what is stored";
  }
}

TEST_F(display_test, flags_and_what_they_enable) {
  TFormDisplay d;
  EXPECT_TRUE(d.Edit_ymin->isEnabled());
  // Autoscale starts off, so this click turns it on and disables both y bounds; the dots box
  // starts on, so its click below disables the dot fields.
  d.CheckBoxAutoscale->click();
  EXPECT_FALSE(d.Edit_ymin->isEnabled());
  EXPECT_FALSE(d.Edit_ymax->isEnabled());
  d.CheckBoxDots->click();
  EXPECT_FALSE(d.EditNmax->isEnabled());
  EXPECT_FALSE(d.EditDotSize->isEnabled());
  // Without the grid there is no subgrid, and its box shows it.
  d.CheckBoxGrid->click();
  EXPECT_FALSE(d.CheckBoxSubgrid->isChecked());
  EXPECT_FALSE(d.CheckBoxSubgrid->isEnabled());
  d.CheckBoxPath->click();
  d.CheckBoxFileName->click();
  ASSERT_TRUE(d.set_temp_parameters());
  display_settings expected = before;
  expected.autoscale = true;
  expected.dots = false;
  expected.grid = expected.subgrid = false;
  expected.path = false;
  expected.file_name = true;
  EXPECT_EQ(display_settings::now(), expected);
}

// The first dialog is scoped so it is destroyed before the second opens; Cancel must leave
// color_bk as it was.
TEST_F(display_test, the_background_colour_waits_for_ok) {
  {
    TFormDisplay d;
    d.ShapeBk->set_value(0x00ABCDEF);  // what a confirmed colour choice does
    d.ButtonCancel->click();
    EXPECT_EQ(d.result(), 2);
    EXPECT_EQ(display_settings::now(), before);
  }
  TFormDisplay d;
  d.ShapeBk->set_value(0x00ABCDEF);
  // Called without OK: the value set on ShapeBk is what gets stored.
  ASSERT_TRUE(d.set_temp_parameters());
  EXPECT_EQ(color_bk, 0x00ABCDEFu);
}

// Each case is refused: "1,5" has a comma, xmax 300 is below xmin 395.12, ymin 5 is above ymax
// 2.72, and 70000 and -1 fall outside 16 bits.
TEST_F(display_test, a_bad_field_refuses_ok_and_changes_nothing) {
  struct bad_case {
    QLineEdit* TFormDisplay::*edit;
    const char* text;
    const char* problem;
  } cases[] = {
      {&TFormDisplay::Edit_xmin, "1,5", "xmin: \"1,5\" is not a number"},
      {&TFormDisplay::Edit_xmax, "300", "xmax must not be below xmin"},
      {&TFormDisplay::Edit_ymin, "5", "ymax must not be below ymin"},
      {&TFormDisplay::EditNmax, "70000", "between 0 and 65535"},
      {&TFormDisplay::EditNmax, "-1", "between 0 and 65535"},
      {&TFormDisplay::EditDotSize, "", "dot size: a number is missing"},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.text);
    TFormDisplay d;
    // Valid changes to the grid, the colour and xmax come first; the refusal must keep all of them
    // from being written. xmax 800 lets the xmax case type 300 over it.
    d.CheckBoxGrid->click();
    d.ShapeBk->set_value(1);
    type_text(d.Edit_xmax, "800");
    type_text(d.*c.edit, c.text);
    d.ButtonOK->click();
    // A result of 0 means the dialog stayed open, neither accepted nor rejected.
    EXPECT_EQ(d.result(), 0);
    EXPECT_TRUE(d.problem_text().contains(c.problem)) << d.problem_text().toStdString();
    EXPECT_FALSE(d.set_temp_parameters());
    EXPECT_EQ(display_settings::now(), before);
  }
}

}  // namespace
}  // namespace kemu::dialogs
