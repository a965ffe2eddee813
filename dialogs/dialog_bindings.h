// The protocol of every option dialog: a dialog is its layout plus a table of bindings, and four
// functions walk that table.
//
//   fill     (define_temp_parameters): each control shows its setting, with signals blocked, so
//            showing a value never runs a handler. A row marked run_on_fill runs its follow-up
//            once after filling (enable rules and the like).
//   check    (check_fields): every field is parsed (core/numbers.h: point as decimal separator,
//            so "1,5" is refused, never read as 1) and checked against its range; the first bad
//            field is named, marked and focused, and OK stays refused until it is mended. While
//            the user types, each field is checked on every keystroke and only marked, never
//            reported with an error box. An untouched field whose control is hidden within its
//            dialog (itself, a line or group it lies in, or its tab) is not checked: nobody could
//            mend it. A field on a shown tab that is not the current one is checked.
//   apply    (set_temp_parameters): checks first, then writes every field or none. A field is
//            written only when the user (or Defaults) changed it: an untouched text stands for
//            the exact value it was filled from, so OK without an edit changes no global.
//   defaults (restore_defaults): each row that has a built-in value shows it; that exact value
//            (not its rounded text) is what OK then stores.
//
// The dialog returns 1 from exec() on OK (only when every field is valid) and 2 on Cancel, Esc
// or closing the window; the opener applies and runs its follow-ups:
//
//   class TFormExample : public option_dialog {
//    public:
//     explicit TFormExample(QWidget* parent = nullptr) : option_dialog("Example", parent) {
//       auto* edit = new QLineEdit;      // laid out in page()
//       auto* box = new QCheckBox("autoscale");
//       bindings.add({.control = edit, .name = "xmin", .setting = &plot_xmin,
//                     .kind = field_kind::single_number, .digits = 3,
//                     .range = {.lo = 100, .policy = out_of_range::clamp}});
//       bindings.add({.control = box, .name = "autoscale", .setting = &fl_autoscale,
//                     .kind = field_kind::flag, .follow_up = [this] { update_enabled(); },
//                     .run_on_fill = true});
//       define_temp_parameters();
//     }
//   };
//   TFormExample d(main_window);
//   if (d.exec() == 1) d.set_temp_parameters();  // then the opener's follow-ups
#pragma once

#include <QDialog>
#include <QFrame>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/state.h"

class QButtonGroup;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kemu::dialogs {

// What a row edits and how its control shows it.
enum class field_kind {
  single_number,  // QLineEdit; stored through single precision
  double_number,  // QLineEdit; stored at full double precision
  integer,        // QLineEdit; a whole number (rounded, halves to even) within the range
  flag,           // QCheckBox; 1/0 or true/false
  radio,          // QButtonGroup; the id of the checked button is the value
  text,           // QLineEdit; a file name, folder or mask, stored as typed (Windows-1252)
  colour,         // colour_swatch; a $00BBGGRR value
};

// The setting a row edits: a pointer into the global state (or into a dialog's own field).
// (colour is a 32-bit unsigned, so it also covers such integers.)
using setting_ref = std::variant<double*, float*, int*, std::uint16_t*, std::uint8_t*, bool*,
                                 std::string*, colour*>;
// A value on its way between setting and control: numbers, flags, indices and colours as double
// (all exact), texts as string.
using field_value = std::variant<double, std::string>;

enum class out_of_range {
  refuse,  // the field is marked invalid and OK refused
  clamp,   // the nearest allowed value is stored and shown
};

struct field_range {
  double lo = -1e300;
  double hi = 1e300;
  out_of_range policy = out_of_range::refuse;  // for lo and hi
  // Rows (indices into the same table) whose current values bound this one further: the value
  // must not lie below the value of lo_row or above the value of hi_row.
  int lo_row = -1;
  int hi_row = -1;
  out_of_range row_policy = out_of_range::refuse;  // for lo_row and hi_row
};

// The range that the settings file allows for the global at `setting` (refused outside it), so
// that an OK never stores what the next start would refuse.
field_range settings_range(const void* setting);

constexpr int exact_digits = -1;

struct binding {
  QObject* control = nullptr;  // QLineEdit, QCheckBox, QButtonGroup or colour_swatch
  QString name{};              // how a problem names the field ("C_X minimum")
  setting_ref setting{};
  field_kind kind = field_kind::single_number;
  // Significant digits of a shown number (format_number); exact_digits shows the shortest text
  // that reads back as the value (as a single when the value is one), so nothing looks cut.
  int digits = 3;
  field_range range{};
  // The built-in value that Defaults restores; rows without one keep their value.
  std::function<field_value()> builtin{};
  // Runs after the user changes the control (clicked, textEdited, a button of the group) and,
  // when run_on_fill is set, once after the program filled it.
  std::function<void()> follow_up{};
  bool run_on_fill = false;
  int group = 0;  // restore_defaults(group) restores only the rows of one group (a tab)
};

// A field that does not pass: which row, and what to tell the user.
struct field_problem {
  int row;
  QString text;
};

// The table of one dialog and the state its walk keeps per row: the text it was filled with and
// the exact value behind that text.
class binding_table {
 public:
  // Adds a row and connects its control; returns the row's index (for field_range rows).
  int add(binding b);
  const binding& row(int i) const { return rows_[static_cast<size_t>(i)].b; }
  int size() const { return static_cast<int>(rows_.size()); }

  void fill();
  // The first problem, or none; marks every invalid field and clears the marks of valid ones.
  std::optional<field_problem> check();
  // Checks, then writes every changed field; writes nothing and returns the problem otherwise.
  std::optional<field_problem> apply();
  // Rows of `group` (every row when group < 0) that have a built-in value show it.
  void restore_defaults(int group = -1);
  // The value a row would store now (after parsing and its range); none when the field is invalid.
  std::optional<field_value> value(int i);

 private:
  struct entry {
    binding b;
    QString shown;      // text (or state) the program put into the control
    field_value exact;  // the value behind it
  };
  void show(entry& e, const field_value& v);
  QString control_text(const entry& e) const;
  // The value of row i; a problem text when it is invalid; clamped when the stored value is not
  // the one the text shows (a clamp or a rounded whole number).
  std::optional<field_value> evaluate(int i, QString* problem, bool* clamped);
  void mark(const entry& e, const QString& problem);
  std::vector<entry> rows_;
};

// A small framed swatch that holds and shows a colour.
class colour_swatch : public QFrame {
 public:
  explicit colour_swatch(QWidget* parent = nullptr);
  colour value() const { return value_; }
  void set_value(colour c);

 private:
  colour value_ = 0;
};

// The frame of every option dialog: a page for the derived dialog's controls, a line that names
// the first invalid field, and "OK" (default, Enter) and "Cancel" (Esc).
class option_dialog : public QDialog {
 public:
  // Modal results.
  static constexpr int result_ok = 1;
  static constexpr int result_cancel = 2;

  explicit option_dialog(const QString& caption, QWidget* parent = nullptr);

  // The protocol's steps (see the top of this file).
  void define_temp_parameters();
  std::optional<field_problem> check_fields();
  // True when every field was valid and written.
  bool set_temp_parameters();
  void restore_defaults(int group = -1);

  // OK: closes with result 1 when every field is valid; else names and focuses the first bad one.
  void accept() override;
  // Cancel, Esc and closing the window: result 2.
  void reject() override;

  QString problem_text() const;
  QPushButton* ButtonOK = nullptr;
  QPushButton* ButtonCancel = nullptr;

 protected:
  // The widget that holds the derived dialog's controls.
  QWidget* page() const { return page_; }
  // Writes what is not a single row (a mask made of two fields); runs after the rows are written.
  virtual void apply_extra() {}
  // On a screen of more than 96 pixels per inch (dpi_factor above 1) the dialog grows with it.
  void scale_with_screen();
  binding_table bindings;

 private:
  void show_problem(const std::optional<field_problem>& p);
  QWidget* page_ = nullptr;
  QLabel* problem_ = nullptr;
};

}  // namespace kemu::dialogs
