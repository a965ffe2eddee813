/*
 * Ties dialog controls to settings and validates them. A binding_table row pairs a control (line
 * edit, check box, button group or colour swatch) with a pointer to a setting; fill shows every
 * setting, each user edit re-evaluates and marks all rows, check evaluates all rows and reports
 * the first problem, and apply writes only when check finds none. option_dialog wraps a table with
 * OK and Cancel: accept only checks, while set_temp_parameters writes the settings and then runs
 * apply_extra.
 */
#include "dialogs/dialog_bindings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/codepage.h"
#include "core/numbers.h"
#include "core/settings_layout.h"
#include "gui/colour_qt.h"

namespace kemu::dialogs {
namespace {

QString to_qt(const std::string& s) {
  return QString::fromStdString(cp1252_to_utf8(s));
}
std::string from_qt(const QString& s) {
  return utf8_to_cp1252(s.toStdString());
}

// Text stays text; every other setting type, bool included, is widened to double, the form all
// non-text rows hold.
field_value read_setting(const setting_ref& s) {
  return std::visit(
      [](auto* p) -> field_value {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::is_same_v<T, std::string>)
          return *p;
        else
          return static_cast<double>(*p);
      },
      s);
}

// bool becomes true for any nonzero value; other numbers are cast, which truncates, so evaluate
// rounds integer rows first.
void write_setting(const setting_ref& s, const field_value& v) {
  std::visit(
      [&v](auto* p) {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::is_same_v<T, std::string>)
          *p = std::get<std::string>(v);
        else if constexpr (std::is_same_v<T, bool>)
          *p = std::get<double>(v) != 0;
        else
          *p = static_cast<T>(std::get<double>(v));
      },
      s);
}

// The values an integer setting can hold.
std::pair<double, double> type_limits(const setting_ref& s) {
  // An unsigned char setting yields 0 to 255; floating settings are unbounded here and rely on the
  // row's range.
  return std::visit(
      [](auto* p) -> std::pair<double, double> {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
          return {static_cast<double>(std::numeric_limits<T>::min()),
                  static_cast<double>(std::numeric_limits<T>::max())};
        else
          return {-std::numeric_limits<double>::infinity(),
                  std::numeric_limits<double>::infinity()};
      },
      s);
}

QString number_text(field_kind k, double v, int digits) {
  if (k == field_kind::integer) return QString::number(static_cast<long long>(v));
  if (digits == exact_digits && std::isfinite(v)) {
    // Fixed notation unless that is long ("0.0001", but "1e-12").
    char buf[400];
    // A double that a float holds exactly is printed in the float's shortest form, so a
    // single-precision 0.1 reads "0.1" and not its longer double expansion.
    const float f = static_cast<float>(v);
    const bool single = static_cast<double>(f) == v;
    auto r = single ? std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed)
                    : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc() || r.ptr - buf > 10)
      r = single ? std::to_chars(buf, buf + sizeof buf, f)
                 : std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
  }
  return QString::fromStdString(format_number(v, digits)).trimmed();
}

// True when the widget shows whenever its dialog does: neither it nor a widget it lies in (up to
// its window) is hidden. A page of a tab widget counts as shown while its tab is, also when
// another tab is the current one: the user can reach it.
bool shown_in_dialog(const QWidget* w) {
  // A tab page's parent is the tab widget's internal stack, which hides every non-current page, so
  // the grandparent is checked for a tab widget and isTabVisible is asked instead of isHidden.
  for (const QWidget* a = w; a && !a->isWindow(); a = a->parentWidget()) {
    const QWidget* stack = a->parentWidget();
    const auto* tabs = stack ? qobject_cast<const QTabWidget*>(stack->parentWidget()) : nullptr;
    if (const int k = tabs ? tabs->indexOf(a) : -1; k >= 0) {
      if (!tabs->isTabVisible(k)) return false;
    } else if (a->isHidden()) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Without an allowed range for that address the row keeps the default bounds of field_range.
field_range settings_range(const void* setting) {
  field_range r;
  if (const auto allowed = allowed_range_of(setting)) {
    r.lo = static_cast<double>(allowed->min);
    r.hi = static_cast<double>(allowed->max);
  }
  return r;
}

// Returns the row index that other rows name as lo_row or hi_row. Only user-driven signals are
// connected, so show's programmatic changes never re-evaluate; a colour swatch gets no connection.
// After re-marking, the edited row's follow_up runs.
int binding_table::add(binding b) {
  const int i = size();
  QObject* c = b.control;
  rows_.push_back({std::move(b), {}, 0.0});
  // Rows may bound each other, so a change re-marks every row.
  auto user_changed = [this, i] {
    for (int k = 0; k < size(); ++k) {
      QString problem;
      evaluate(k, &problem, nullptr);
      mark(rows_[static_cast<size_t>(k)], problem);
    }
    if (const auto& f = row(i).follow_up) f();
  };
  if (auto* e = qobject_cast<QLineEdit*>(c))
    QObject::connect(e, &QLineEdit::textEdited, e, user_changed);
  else if (auto* box = qobject_cast<QCheckBox*>(c))
    QObject::connect(box, &QCheckBox::clicked, box, user_changed);
  else if (auto* g = qobject_cast<QButtonGroup*>(c))
    QObject::connect(g, &QButtonGroup::idClicked, g, user_changed);
  return i;
}

// Keeps the text as shown and the exact value behind it, so evaluate returns that exact value
// while the user leaves the text alone; any red mark is cleared.
void binding_table::show(entry& e, const field_value& v) {
  const binding& b = e.b;
  if (auto* edit = qobject_cast<QLineEdit*>(b.control)) {
    const QSignalBlocker block(edit);
    edit->setText(b.kind == field_kind::text ? to_qt(std::get<std::string>(v))
                                             : number_text(b.kind, std::get<double>(v), b.digits));
  } else if (auto* box = qobject_cast<QCheckBox*>(b.control)) {
    const QSignalBlocker block(box);
    box->setChecked(std::get<double>(v) == 1);
  } else if (auto* g = qobject_cast<QButtonGroup*>(b.control)) {
    for (QAbstractButton* button : g->buttons()) {
      const QSignalBlocker block(button);
      // The button whose id equals the value is checked.
      button->setChecked(g->id(button) == static_cast<int>(std::get<double>(v)));
    }
  } else if (auto* swatch = dynamic_cast<colour_swatch*>(b.control)) {
    swatch->set_value(static_cast<colour>(std::get<double>(v)));
  }
  e.shown = control_text(e);
  e.exact = v;
  mark(e, {});
}

QString binding_table::control_text(const entry& e) const {
  if (auto* edit = qobject_cast<QLineEdit*>(e.b.control)) return edit->text();
  if (auto* box = qobject_cast<QCheckBox*>(e.b.control)) return box->isChecked() ? "1" : "0";
  // checkedId is -1 when no button is checked, which evaluate refuses.
  if (auto* g = qobject_cast<QButtonGroup*>(e.b.control)) return QString::number(g->checkedId());
  if (auto* swatch = dynamic_cast<colour_swatch*>(e.b.control))
    return QString::number(swatch->value());
  return {};
}

// Every control is shown before any follow-up runs, so a follow-up reading other controls sees
// filled values.
void binding_table::fill() {
  for (entry& e : rows_) show(e, read_setting(e.b.setting));
  for (const entry& e : rows_)
    if (e.b.run_on_fill && e.b.follow_up) e.b.follow_up();
}

std::optional<field_value> binding_table::value(int i) {
  return evaluate(i, nullptr, nullptr);
}

// Reads only the control, never the setting: a number is parsed, rounded or narrowed by kind,
// checked against the row's fixed range, then against its bounding rows. problem gets the message
// of a failure; clamped is set when the value was changed to fit.
std::optional<field_value> binding_table::evaluate(int i, QString* problem, bool* clamped) {
  entry& e = rows_[static_cast<size_t>(i)];
  const binding& b = e.b;
  auto fail = [problem](QString text) -> std::optional<field_value> {
    if (problem) *problem = std::move(text);
    return std::nullopt;
  };
  const QString text = control_text(e);
  if (b.kind == field_kind::text) return field_value(from_qt(text));
  if (b.kind == field_kind::flag) return field_value(text == "1" ? 1.0 : 0.0);
  if (b.kind == field_kind::radio) {
    if (text == "-1") return fail(b.name + ": choose one of the options");
    return field_value(text.toDouble());
  }
  if (b.kind == field_kind::colour) return field_value(text.toDouble());

  // A text the user left as the program showed it stands for the exact value behind it.
  double v;
  // Display rounding thus never alters a value: a double shown with seven digits is returned
  // unchanged when not edited.
  if (text == e.shown) {
    v = std::get<double>(e.exact);
    // A field the user never sees cannot be mended, so it is not refused: it stays as it was.
    if (const auto* w = qobject_cast<QWidget*>(b.control); w && !shown_in_dialog(w))
      return field_value(v);
  } else {
    const parsed_number p = parse_number(from_qt(text));
    if (!p.ok) {
      if (text.trimmed().isEmpty()) return fail(b.name + ": a number is missing");
      return fail(QString("%1: \"%2\" is not a number (character %3 does not fit; the decimal "
                          "separator is a point)")
                      .arg(b.name, text)
                      .arg(p.error_pos));
    }
    v = p.value;
    if (b.kind == field_kind::integer) {
      // A whole number is shown as it is stored: 2.5 is stored and shown as 2.
      if (clamped && v != round_half_even(v)) *clamped = true;
      // Round half to even: 2.5 becomes 2 and 3.5 becomes 4; clamped makes check show the rounded
      // number.
      v = round_half_even(v);
    }
    if (b.kind == field_kind::single_number) v = to_single(v);
  }

  double lo = b.range.lo, hi = b.range.hi;
  // Integer rows are also held to their type's limits, so a byte setting cannot take 300.
  if (b.kind == field_kind::integer) {
    const auto [tlo, thi] = type_limits(b.setting);
    lo = std::max(lo, tlo);
    hi = std::min(hi, thi);
  }
  // Bounds at or beyond 1e300 in magnitude count as absent, only for choosing a one-sided message.
  const bool low_open = lo <= -1e300, high_open = hi >= 1e300;
  // A single-precision setting holds at most FLT_MAX in magnitude; a number beyond is read as
  // infinite. Where the row sets no nearer bound, that is the limit applied and named.
  constexpr double single_max = std::numeric_limits<float>::max();
  const bool single_low = b.kind == field_kind::single_number && lo < -single_max;
  const bool single_high = b.kind == field_kind::single_number && hi > single_max;
  if (single_low) lo = -single_max;
  if (single_high) hi = single_max;
  // With clamp, range 0 to 90 and v 95, v becomes 90, clamped is set and the row passes; refuse or
  // an empty range (low above high) fails.
  auto outside = [&](double low, double high, out_of_range policy) -> bool {
    if (v >= low && v <= high) return false;
    if (policy == out_of_range::refuse || low > high) return true;
    if (clamped) *clamped = true;
    v = v < low ? low : high;
    return false;
  };
  if (outside(lo, hi, b.range.policy)) {
    const QString low = number_text(b.kind, lo, 7), high = number_text(b.kind, hi, 7);
    if (v > hi && single_high)
      return fail(QString("%1 must not be above %2, the largest single-precision number")
                      .arg(b.name, high));
    if (v < lo && single_low)
      return fail(QString("%1 must not be below %2, the smallest single-precision number")
                      .arg(b.name, low));
    if (v > hi && low_open) return fail(QString("%1 must not be above %2").arg(b.name, high));
    if (v < lo && high_open) return fail(QString("%1 must not be below %2").arg(b.name, low));
    return fail(QString("%1 must lie between %2 and %3").arg(b.name, low, high));
  }

  // A bounding row counts with its own fixed range only, so two rows may bound each other.
  auto bound_of = [this](int r) -> std::optional<double> {
    if (r < 0) return std::nullopt;
    entry& o = rows_[static_cast<size_t>(r)];
    const field_range keep = o.b.range;
    o.b.range.lo_row = o.b.range.hi_row = -1;
    const auto ov = evaluate(r, nullptr, nullptr);
    o.b.range = keep;
    if (!ov) return std::nullopt;
    return std::get<double>(*ov);
  };
  const auto row_lo = bound_of(b.range.lo_row);
  const auto row_hi = bound_of(b.range.hi_row);
  if (outside(row_lo.value_or(-HUGE_VAL), row_hi.value_or(HUGE_VAL), b.range.row_policy)) {
    // The message names the bounding row, not its value.
    if (row_lo && v < *row_lo)
      return fail(QString("%1 must not be below %2").arg(b.name, row(b.range.lo_row).name));
    return fail(QString("%1 must not be above %2").arg(b.name, row(b.range.hi_row).name));
  }
  return field_value(v);
}

void binding_table::mark(const entry& e, const QString& problem) {
  auto* w = qobject_cast<QWidget*>(e.b.control);
  if (!w) return;
  const bool bad = !problem.isEmpty();
  // Skips restyling when state and tooltip already match, since every edit re-marks all rows.
  if (w->property("invalid").toBool() == bad && w->toolTip() == problem) return;
  w->setProperty("invalid", bad);
  w->setStyleSheet(bad ? "background-color: #ffd6d6;" : "");
  w->setToolTip(problem);
}

// Every row is evaluated and marked even after a failure, so all bad fields turn red, but only the
// first problem is returned.
std::optional<field_problem> binding_table::check() {
  std::optional<field_problem> first;
  for (int i = 0; i < size(); ++i) {
    entry& e = rows_[static_cast<size_t>(i)];
    QString problem;
    bool clamped = false;
    const auto v = evaluate(i, &problem, &clamped);
    mark(e, problem);
    if (!v) {
      if (!first) first = field_problem{i, problem};
      continue;
    }
    // A clamped number is shown as it will be stored.
    if (clamped) show(e, *v);
  }
  return first;
}

std::optional<field_problem> binding_table::apply() {
  // Nothing is written when any row fails; check has re-shown clamped rows, so value yields the
  // clamped numbers.
  if (auto p = check()) return p;
  std::vector<field_value> values;
  values.reserve(rows_.size());
  for (int i = 0; i < size(); ++i) values.push_back(*value(i));
  for (int i = 0; i < size(); ++i) write_setting(row(i).setting, values[static_cast<size_t>(i)]);
  return std::nullopt;
}

// group < 0 means all groups; only rows with a builtin change, and the follow-ups of those groups
// run after all are shown.
void binding_table::restore_defaults(int group) {
  for (entry& e : rows_)
    if (e.b.builtin && (group < 0 || e.b.group == group)) show(e, e.b.builtin());
  for (const entry& e : rows_)
    if (e.b.run_on_fill && e.b.follow_up && (group < 0 || e.b.group == group)) e.b.follow_up();
}

colour_swatch::colour_swatch(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::Box);
  setMinimumSize(40, 20);
  setAutoFillBackground(true);
  set_value(0);
}

void colour_swatch::set_value(colour c) {
  value_ = c;
  QPalette p = palette();
  p.setColor(QPalette::Window, to_qcolor(c));
  setPalette(p);
}

// OK is the default button, so Enter in a field triggers accept.
option_dialog::option_dialog(const QString& caption, QWidget* parent) : QDialog(parent) {
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  page_ = new QWidget;
  layout->addWidget(page_);
  problem_ = new QLabel;
  problem_->setObjectName("ProblemText");
  problem_->setWordWrap(true);
  problem_->setStyleSheet("color: #b00000;");
  problem_->hide();
  layout->addWidget(problem_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  ButtonOK = new QPushButton("OK");
  ButtonOK->setObjectName("ButtonOK");
  ButtonOK->setDefault(true);
  ButtonCancel = new QPushButton("Cancel");
  ButtonCancel->setObjectName("ButtonCancel");
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  layout->addLayout(buttons);
  connect(ButtonOK, &QPushButton::clicked, this, &option_dialog::accept);
  connect(ButtonCancel, &QPushButton::clicked, this, &option_dialog::reject);
}

void option_dialog::define_temp_parameters() {
  bindings.fill();
  show_problem(std::nullopt);
}

std::optional<field_problem> option_dialog::check_fields() {
  return bindings.check();
}

// On failure the problem is shown and apply_extra is skipped; it runs only after every setting has
// been written.
bool option_dialog::set_temp_parameters() {
  const auto p = bindings.apply();
  show_problem(p);
  if (p) return false;
  apply_extra();
  return true;
}

// Example: a size hint of 400 x 300 with dpi_factor 1.25 gives 500 x 375; factors up to 1 leave
// the size alone.
void option_dialog::scale_with_screen() {
  if (dpi_factor <= 1) return;
  const QSize s = sizeHint();
  resize(static_cast<int>(round_half_even(s.width() * dpi_factor)),
         static_cast<int>(round_half_even(s.height() * dpi_factor)));
}

void option_dialog::restore_defaults(int group) {
  bindings.restore_defaults(group);
}

// Writes nothing; clamped fields are shown as they will be stored before the dialog closes with
// result_ok.
void option_dialog::accept() {
  const auto p = check_fields();
  show_problem(p);
  if (!p) done(result_ok);
}

void option_dialog::reject() {
  done(result_cancel);
}

QString option_dialog::problem_text() const {
  return problem_->text();
}

void option_dialog::show_problem(const std::optional<field_problem>& p) {
  problem_->setText(p ? p->text : QString());
  problem_->setVisible(p.has_value());
  if (!p) return;
  // Room for the line, so that the controls above keep their height.
  resize(size().expandedTo(sizeHint()));
  // Each tab widget in the dialog that holds the control or one of its ancestors as a page
  // switches to it, so nested tabs all open.
  auto* w = qobject_cast<QWidget*>(bindings.row(p->row).control);
  if (!w) return;
  // A field on a tab that is not shown: show that tab first.
  for (QWidget* a = w; a; a = a->parentWidget())
    for (QTabWidget* tabs : findChildren<QTabWidget*>())
      if (const int k = tabs->indexOf(a); k >= 0) tabs->setCurrentIndex(k);
  w->setFocus();
  // Focus and full selection let the user retype the value at once.
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
}

}  // namespace kemu::dialogs
