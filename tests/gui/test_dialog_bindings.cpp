// The binding walk every option dialog uses: fill without handlers, untouched fields write back
// exactly, every field checked before any is written, ranges, whole numbers, Defaults.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

#include "dialogs/dialog_bindings.h"
#include "tests/support/dialog_test_qt.h"

namespace kemu::dialogs {
namespace {

using testing::type_text;

// A dialog over values of its own, one row of each kind.
struct values {
  double start = 3.1415926, lo = 0.012345, hi = 10, precise = 0.123456789;
  std::uint16_t count = 300;
  std::uint8_t flag = 1;
  bool choice = true;
  std::string name = "data\\abc.txt";
  colour paint = 0x00C4FFFF;
};

class example_dialog : public option_dialog {
 public:
  // The constructor parents every control to page() and creates all of them before any binding is
  // added, because each binding takes its control by pointer.
  explicit example_dialog(values& v) : option_dialog("Example") {
    // Iterates over the addresses of the six QLineEdit* members so a single statement creates each
    // edit on the page.
    for (QLineEdit** e : {&start, &lo, &hi, &precise, &count, &name}) *e = new QLineEdit(page());
    box = new QCheckBox("flag", page());
    // The button ids carry the value: filling with choice true checks button 1, and clicking
    // button 0 later stores false.
    group = new QButtonGroup(this);
    group->addButton(new QRadioButton("yes", page()), 1);
    group->addButton(new QRadioButton("no", page()), 0);
    swatch = new colour_swatch(page());
    // The row index returned by add() is kept so that the maximum and start rows can name this row
    // as a bound; group 1 marks it for restore_defaults(1).
    lo_row = bindings.add({.control = lo,
                           .name = "minimum",
                           .setting = &v.lo,
                           .builtin = [] { return field_value(0.5); },
                           .group = 1});
    // The maximum is bounded below by the minimum row, not by a number: typing 11 into the minimum
    // refuses OK with "maximum must not be below minimum" and marks this field.
    hi_row = bindings.add(
        {.control = hi, .name = "maximum", .setting = &v.hi, .range = {.lo_row = lo_row}});
    // Lies between the minimum and maximum rows; with the clamp policy, an out-of-range entry is
    // moved to the nearer bound instead of refusing OK.
    bindings.add({.control = start,
                  .name = "start",
                  .setting = &v.start,
                  .range = {.lo_row = lo_row, .hi_row = hi_row, .row_policy = out_of_range::clamp},
                  .builtin = [] { return field_value(2.0000001); },
                  .group = 1});
    // field_kind::double_number keeps all typed digits: "0.123456" is stored as 0.123456, while
    // the start row, which has no kind, is compared through a float cast.
    bindings.add({.control = precise,
                  .name = "precise",
                  .setting = &v.precise,
                  .kind = field_kind::double_number});
    // Only the lower bound is given; the test's message "between 1 and 65535" shows that the upper
    // end is the std::uint16_t maximum.
    bindings.add({.control = count,
                  .name = "count",
                  .setting = &v.count,
                  .kind = field_kind::integer,
                  .range = {.lo = 1}});
    bindings.add({.control = name, .name = "file", .setting = &v.name, .kind = field_kind::text});
    // run_on_fill makes the follow-up run once while the dialog fills; after that it runs only
    // when the user changes the box.
    bindings.add({.control = box,
                  .name = "flag",
                  .setting = &v.flag,
                  .kind = field_kind::flag,
                  .follow_up = [this] { ++follow_ups; },
                  .run_on_fill = true});
    bindings.add(
        {.control = group, .name = "choice", .setting = &v.choice, .kind = field_kind::radio});
    bindings.add(
        {.control = swatch, .name = "colour", .setting = &v.paint, .kind = field_kind::colour});
    // Called after every binding exists; by the time the constructor returns, the fields show the
    // values and the flag follow-up has counted once.
    define_temp_parameters();
  }
  QLineEdit *start, *lo, *hi, *precise, *count, *name;
  QCheckBox* box;
  QButtonGroup* group;
  colour_swatch* swatch;
  // Row indices that add() returned, kept so rows can reference each other's ranges.
  int lo_row, hi_row;
  // Counts follow-up runs: 1 after filling, plus 1 for each click on the box.
  int follow_ups = 0;
};

// Each test gets its own values, so edits in one test never reach another.
struct bindings_test : testing::dialog_test {
  values v;
};

TEST_F(bindings_test, fill_shows_rounded_texts_and_untouched_ok_writes_exactly) {
  example_dialog d(v);
  // The values in values have more digits than the fields show, so this test proves that an
  // untouched field writes back the stored value, not its rounded text.
  EXPECT_EQ(d.start->text(), "3.14");
  EXPECT_EQ(d.lo->text(), "0.0123");
  EXPECT_EQ(d.count->text(), "300");
  EXPECT_EQ(d.name->text(), "data\\abc.txt");
  EXPECT_TRUE(d.box->isChecked());
  EXPECT_TRUE(d.group->button(1)->isChecked());
  EXPECT_EQ(d.follow_ups, 1);  // run_on_fill, once; filling itself ran no handler
  const values before = v;
  d.accept();
  EXPECT_EQ(d.result(), option_dialog::result_ok);
  // Applying an untouched dialog succeeds and must leave every member equal to the copy taken
  // before accept().
  ASSERT_TRUE(d.set_temp_parameters());
  EXPECT_EQ(v.start, before.start);
  EXPECT_EQ(v.lo, before.lo);
  EXPECT_EQ(v.precise, before.precise);
  EXPECT_EQ(v.count, before.count);
  EXPECT_EQ(v.name, before.name);
  EXPECT_EQ(v.flag, before.flag);
  EXPECT_EQ(v.choice, before.choice);
  EXPECT_EQ(v.paint, before.paint);
}

TEST_F(bindings_test, edited_fields_store_what_they_show) {
  example_dialog d(v);
  type_text(d.start, "2.5");
  type_text(d.precise, "0.123456");
  // 2.5 lies exactly halfway, so rounding to even gives 2, and the field is rewritten to show the
  // stored 2.
  type_text(d.count, "2.5");  // whole number: halves to even
  type_text(d.name, "E:\\spectra\\b.txt");
  d.box->click();
  d.group->button(0)->click();
  d.swatch->set_value(0x00112233);
  // One run from filling and one from the click; setting values by typing, clicking radio buttons
  // or calling set_value on the swatch triggers no follow-up.
  EXPECT_EQ(d.follow_ups, 2);
  ASSERT_TRUE(d.set_temp_parameters());
  EXPECT_EQ(v.start, static_cast<double>(2.5f));
  EXPECT_EQ(v.precise, 0.123456);
  EXPECT_EQ(v.count, 2);
  EXPECT_EQ(d.count->text(), "2");
  EXPECT_EQ(v.name, "E:\\spectra\\b.txt");
  EXPECT_EQ(v.flag, 0);
  EXPECT_FALSE(v.choice);
  EXPECT_EQ(v.paint, 0x00112233u);
}

// Each bad entry refuses OK, names and marks its field, and leaves every value as it was.
TEST_F(bindings_test, a_bad_field_refuses_ok_and_writes_nothing) {
  // Pointers to members let each case name the field it types into and the field it expects to be
  // marked, which can differ: a bad minimum marks the maximum.
  struct bad_case {
    QLineEdit* example_dialog::*edit;
    const char* text;
    const char* problem;
    QLineEdit* example_dialog::*marked;
  } cases[] = {
      {&example_dialog::start, "1,5", "character 2", &example_dialog::start},
      {&example_dialog::start, "12a", "character 3", &example_dialog::start},
      {&example_dialog::hi, "", "a number is missing", &example_dialog::hi},
      {&example_dialog::count, "70000", "between 1 and 65535", &example_dialog::count},
      {&example_dialog::count, "0", "between 1 and 65535", &example_dialog::count},
      {&example_dialog::lo, "11", "maximum must not be below minimum", &example_dialog::hi},
      {&example_dialog::hi, "0.001", "maximum must not be below minimum", &example_dialog::hi},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh values and dialog for each case, so one refused entry cannot affect the next.
    values fresh;
    example_dialog d(fresh);
    // A valid edit made before the bad one; if checking stopped at the first field or wrote as it
    // went, precise would change and the checks below would fail.
    type_text(d.precise, "7");  // a valid edit that must not be written either
    type_text(d.*c.edit, c.text);
    // The "invalid" property is set while typing, before accept() is called.
    EXPECT_TRUE((d.*c.marked)->property("invalid").toBool()) << "marked while typing";
    d.accept();
    EXPECT_EQ(d.result(), 0) << "still open";
    EXPECT_TRUE(d.problem_text().contains(c.problem)) << d.problem_text().toStdString();
    // Applying after a refusal also fails, so nothing is written even when the caller skips the
    // result check.
    EXPECT_FALSE(d.set_temp_parameters());
    const values untouched;
    EXPECT_EQ(fresh.start, untouched.start);
    EXPECT_EQ(fresh.lo, untouched.lo);
    EXPECT_EQ(fresh.hi, untouched.hi);
    EXPECT_EQ(fresh.precise, untouched.precise);
    EXPECT_EQ(fresh.count, untouched.count);
    // The refused text stays in the field for the user to correct.
    EXPECT_EQ((d.*c.edit)->text(), c.text) << "the field keeps what was typed";
  }
}

TEST_F(bindings_test, a_start_value_is_clamped_into_its_bounds_and_shown_so) {
  example_dialog d(v);
  type_text(d.start, "20");
  ASSERT_TRUE(d.set_temp_parameters());
  // 20 exceeds the maximum of 10, so it is clamped to 10 and shown again with the field's
  // formatting as "10.0".
  EXPECT_EQ(v.start, 10);
  EXPECT_EQ(d.start->text(), "10.0");
  type_text(d.lo, "12");
  type_text(d.hi, "15");
  // The bounds are now 12 and 15, so 0.5 is raised to the lower bound, 12.
  type_text(d.start, "0.5");
  ASSERT_TRUE(d.set_temp_parameters());
  EXPECT_EQ(v.start, 12);
}

TEST_F(bindings_test, defaults_store_the_exact_builtin_of_their_group_only) {
  example_dialog d(v);
  // Only group 1 is reset: start and minimum take their builtins, while maximum and count keep
  // their values.
  d.restore_defaults(1);
  EXPECT_EQ(d.start->text(), "2.00");
  EXPECT_EQ(d.lo->text(), "0.500");
  ASSERT_TRUE(d.set_temp_parameters());
  // The field shows "2.00", but the exact builtin 2.0000001 is stored, not the shown text.
  EXPECT_EQ(v.start, 2.0000001);
  EXPECT_EQ(v.lo, 0.5);
  EXPECT_EQ(v.hi, 10);
  EXPECT_EQ(v.count, 300);
}

TEST_F(bindings_test, cancel_and_closing_return_two) {
  example_dialog d(v);
  type_text(d.start, "5");
  // Clicking Cancel and closing the window both give result_cancel; the edit to start is never
  // written.
  QTest::mouseClick(d.ButtonCancel, Qt::LeftButton);
  EXPECT_EQ(d.result(), option_dialog::result_cancel);
  example_dialog e(v);
  e.show();
  e.close();
  EXPECT_EQ(e.result(), option_dialog::result_cancel);
  EXPECT_EQ(v.start, 3.1415926);
}

// A field that holds a value outside its range, in a line on the page or on one of two tabs (the
// first is the current one).
class placement_dialog : public option_dialog {
 public:
  enum class place { page, first_tab, second_tab };
  placement_dialog(double& value, place where) : option_dialog("Placement") {
    auto* layout = new QVBoxLayout(page());
    tabs = new QTabWidget;
    layout->addWidget(tabs);
    // Two pages, so the field can sit on the current tab (index 0) or on the other one.
    QWidget* pages[] = {new QWidget, new QWidget};
    tabs->addTab(pages[0], "first");
    tabs->addTab(pages[1], "second");
    line = new QWidget;
    edit = new QLineEdit;
    (new QHBoxLayout(line))->addWidget(edit);
    if (where == place::page)
      layout->addWidget(line);
    else
      (new QVBoxLayout(pages[where == place::first_tab ? 0 : 1]))->addWidget(line);
    // The field's range starts at 1 and the caller passes 0, so whenever the field is checked,
    // applying must fail.
    bindings.add({.control = edit, .name = "field", .setting = &value, .range = {.lo = 1}});
    define_temp_parameters();
  }
  QTabWidget* tabs;
  QWidget* line;
  QLineEdit* edit;
};

// An untouched field is checked exactly when the user can reach it in its dialog: not when it, its
// line or its tab is hidden; also when it lies on a tab that is not the current one.
TEST_F(bindings_test, an_untouched_field_is_checked_when_it_can_be_reached) {
  using place = placement_dialog::place;
  const auto hide_edit = [](placement_dialog& d) { d.edit->hide(); };
  const auto hide_line = [](placement_dialog& d) { d.line->hide(); };
  // Hides the first tab, which is also the current one; the hidden current tab still counts as
  // unreachable.
  const auto hide_first_tab = [](placement_dialog& d) { d.tabs->setTabVisible(0, false); };
  const auto hide_second_tab = [](placement_dialog& d) { d.tabs->setTabVisible(1, false); };
  const struct {
    const char* what;
    place where;
    std::function<void(placement_dialog&)> hide;
    bool checked;
  } cases[] = {
      {"on the page", place::page, {}, true},
      {"hidden itself", place::page, hide_edit, false},
      {"in a hidden line", place::page, hide_line, false},
      {"on the current tab", place::first_tab, {}, true},
      {"on another tab", place::second_tab, {}, true},
      {"on a hidden tab", place::second_tab, hide_second_tab, false},
      {"on a hidden current tab", place::first_tab, hide_first_tab, false},
      {"in a hidden line on another tab", place::second_tab, hide_line, false},
  };
  // Each case runs both before and after show(), so reachability depends on what was hidden, not
  // on whether the dialog is on screen.
  for (const auto& c : cases)
    for (const bool shown : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (shown ? ", dialog shown" : ", dialog not shown"));
      double value = 0;  // below its range
      placement_dialog d(value, c.where);
      if (c.hide) c.hide(d);
      if (shown) d.show();
      // Returning false means the field was checked and refused; returning true means it was
      // skipped because it cannot be reached.
      EXPECT_EQ(d.set_temp_parameters(), !c.checked);
      // In both outcomes the value stays 0: a refusal writes nothing, and a skipped field writes
      // nothing new.
      EXPECT_EQ(value, 0);
    }
}

}  // namespace
}  // namespace kemu::dialogs
