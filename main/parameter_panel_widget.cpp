#include "main/parameter_panel_widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "core/component_spectra.h"
#include "core/numbers.h"
#include "core/optics.h"
#include "core/parameters.h"
#include "core/reflection_factors.h"
#include "gui/event_guard_qt.h"
#include "gui/platform_qt.h"
#include "model/atmosphere.h"
#include "model/measured_Ed.h"

namespace kemu {

namespace {

struct row_definition {
  const char* name;
  std::string_view parameter;
};
// Top to bottom, the left column then the right one.
constexpr row_definition left_rows[] = {{"Cp", "C[0]"},
                                        {"C1", "C[1]"},
                                        {"C2", "C[2]"},
                                        {"C3", "C[3]"},
                                        {"C4", "C[4]"},
                                        {"C5", "C[5]"},
                                        {"fluo", "fluo"},
                                        {"CL", "C_X"},
                                        {"CMie", "C_Mie"},
                                        {"CD", "C_D"},
                                        {"CY", "C_Y"},
                                        {"S", "S"},
                                        {"n", "n"},
                                        {"TW", "T_W"},
                                        {"f", "f"},
                                        {"Q", "Q"},
                                        {"z", "z"},
                                        {"zB", "zB"},
                                        {"sun", "sun"},
                                        {"view", "view"},
                                        {"alpha_d", "alpha_d"},
                                        {"beta_d", "beta_d"},
                                        {"gamma_d", "gamma_d"},
                                        {"delta_d", "delta_d"}};
constexpr row_definition right_rows[] = {
    {"f_nw", "f_nw"},       {"fa0", "fA[0]"},   {"fa1", "fA[1]"},     {"fa2", "fA[2]"},
    {"fa3", "fA[3]"},       {"fa4", "fA[4]"},   {"fa5", "fA[5]"},     {"f_dd", "f_dd"},
    {"f_ds", "f_ds"},       {"H_oz", "H_oz"},   {"alpha", "alpha"},   {"beta", "beta"},
    {"WV", "WV"},           {"rho_L", "rho_L"}, {"rho_dd", "rho_dd"}, {"rho_ds", "rho_ds"},
    {"g_dd", "g_dd"},       {"g_dsr", "g_dsr"}, {"g_dsa", "g_dsa"},   {"dphi", "dphi"},
    {"delta_r", "delta_r"}, {"dummy", "dummy"}, {"test", "test"}};
constexpr int left_count = static_cast<int>(std::size(left_rows));

// Rows of the private mode, and the rows no mode shows.
constexpr std::string_view private_rows[] = {"dummy",   "dphi",    "alpha_d", "beta_d",
                                             "gamma_d", "delta_d", "delta_r"};
constexpr std::string_view never_shown[] = {"alpha_d", "beta_d",  "gamma_d", "delta_d",
                                            "dphi",    "delta_r", "dummy",   "test"};
// The rows above the private part in each column.
constexpr int public_left = 20, public_right = 19;

// Digits the values show with (forward, fit), where they differ from 4.
int digits_of(std::string_view p, bool fit_values) {
  if (p == "test") return 5;
  if (!fit_values) return 4;
  if (p == "rho_L") return 5;
  if (p.substr(0, 2) == "fA" || p == "f_dd" || p == "f_ds") return 3;
  return 4;
}

// Geometry of a row in a column: the check box with the name left of its box, then the edit.
constexpr int heading_top = 14, first_row_top = 32, box_width = 82, edit_width = 62,
              row_height = 20;

// Marks an edit in the red of the dialogs' fields that do not fit; an empty problem clears the
// mark. The colour goes into the palette, as a style sheet would drop the panel's small font.
void mark(QLineEdit* e, const QString& problem) {
  const bool bad = !problem.isEmpty();
  if (e->property("invalid").toBool() == bad && e->toolTip() == problem) return;
  e->setProperty("invalid", bad);
  QPalette own;  // no role of its own: the edit follows the panel's palette
  if (bad) own.setColor(QPalette::Base, QColor(0xff, 0xd6, 0xd6));
  e->setPalette(own);
  e->setToolTip(problem);
}

// Why a typed text was not taken, and the value kept instead.
QString refusal(std::string_view parameter, const QString& text, double kept) {
  const QString name = QString::fromLatin1(parameter.data(), static_cast<int>(parameter.size()));
  QString why = QStringLiteral("a number is missing");
  if (!text.trimmed().isEmpty())
    why = QStringLiteral("\"%1\" is not a number (the decimal separator is a point)").arg(text);
  return QStringLiteral("%1: %2; it stays %3").arg(name, why, to_qt(format_number(kept, 7)));
}

// Why a typed number was not stored as typed: a fit value is kept within its bounds.
QString clamping(std::string_view parameter, double typed, const Fitparameters& p) {
  const QString name = QString::fromLatin1(parameter.data(), static_cast<int>(parameter.size()));
  return QStringLiteral("%1: %2 lies outside its bounds (%3 to %4); %5 is stored")
      .arg(name, to_qt(format_number(typed, 7)), to_qt(format_number(p.min, 7)),
           to_qt(format_number(p.max, 7)), to_qt(format_number(p.actual, 7)));
}

QWidget* grey_panel(QWidget* parent, const char* name) {
  auto* w = new QWidget(parent);
  w->setObjectName(QString::fromLatin1(name));
  w->setAutoFillBackground(true);
  QPalette grey = w->palette();
  grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  w->setPalette(grey);
  w->hide();
  return w;
}

}  // namespace

double& TFrame_p::shown(Fitparameters& p) {
  return flag_fw_values ? p.fw : p.actual;
}

TFrame_p::TFrame_p(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("Frame_r1"));
  // The rows of two columns fit the panel's width in the small font of dialogs.
  QFont small = font();
  small.setPointSize(8);
  setFont(small);
  const char* const headings[3] = {"Parameter", "Fit?", "Value"};
  for (auto& column : heading)
    for (int k = 0; k < 3; ++k) {
      column[k] = new QLabel(QString::fromLatin1(headings[k]), this);
      QFont bold = column[k]->font();
      bold.setBold(true);
      column[k]->setFont(bold);
      column[k]->adjustSize();
    }

  const auto add = [this](const row_definition& d) {
    row r{d.name, d.parameter, &parameter(parameter_number(d.parameter)), nullptr, nullptr};
    const QString name = QString::fromLatin1(d.name);
    r.box = new QCheckBox(name, this);
    r.box->setObjectName(name + QStringLiteral("_fit"));
    // The name left of the box.
    r.box->setLayoutDirection(Qt::RightToLeft);
    r.edit = new QLineEdit(this);
    r.edit->setObjectName(name == QStringLiteral("Cp") ? QStringLiteral("CP_0")
                                                       : name + QStringLiteral("_0"));
    rows_.push_back(r);
  };
  for (const row_definition& d : left_rows) add(d);
  for (const row_definition& d : right_rows) add(d);
  entry_start_.resize(rows_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    QObject::connect(rows_[i].edit, &QLineEdit::textEdited, this,
                     [this, i](const QString& t) { run_guarded([&] { edit_changed(i, t); }); });
    // A fit value is kept within its bounds: once the entry is done the edit shows what is kept.
    // A refused text stays as typed, marked, so that it can be mended.
    QObject::connect(rows_[i].edit, &QLineEdit::editingFinished, this, [this, i] {
      entry_start_[i].reset();
      const QLineEdit* e = rows_[i].edit;
      const bool refused = e->property("invalid").toBool() && !parse_number(from_qt(e->text())).ok;
      if (!flag_fw_values && !refused) show_row(rows_[i], true);
    });
    QObject::connect(rows_[i].box, &QCheckBox::clicked, this,
                     [this, i] { run_guarded([&] { fit_clicked(rows_[i]); }); });
  }

  PanelGray = grey_panel(this, "PanelGray");
  PanelGray2 = grey_panel(this, "PanelGray2");
  PanelGrayPriv1 = grey_panel(this, "PanelGrayPriv1");
  PanelGrayPriv2 = grey_panel(this, "PanelGrayPriv2");

  // Entering the panel: the computed spectra lose their captions until they are computed again.
  QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    if (now != nullptr && isAncestorOf(now) && (old == nullptr || !isAncestorOf(old)))
      clear_spectra();
  });
}

const TFrame_p::row* TFrame_p::row_of(std::string_view parameter) const {
  for (const row& r : rows_)
    if (r.parameter == parameter) return &r;
  return nullptr;
}

void TFrame_p::FormCreate() {
  for (row& r : rows_) {
    const int k = parameter_number(r.parameter);
    r.box->setText(to_qt(par.name[k]));
    r.box->setToolTip(to_qt(par.desc[k]));
  }
  updte();
}

void TFrame_p::place_rows() {
  // The design sizes are for the panel's 315 pixels at 96 dpi; they grow with the layout.
  const auto scaled = [](int design) { return static_cast<int>(std::lround(design * dpi_factor)); };
  const int box_w = scaled(box_width), edit_w = scaled(edit_width), row_h = scaled(row_height);
  const int first_top = scaled(first_row_top);
  const int column_width = width() / 2;
  const int step = std::max(row_h, (param_frame_height - first_top) / left_count);
  // The check box draws its name left of its indicator; the grey panels cover the indicators only.
  const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, rows_[0].box);
  const int cover_x = 4 + box_w - indicator - 2, cover_w = indicator + 4;
  const int heading_y = scaled(heading_top) - heading[0][0]->height() + 4;
  for (int column = 0; column < 2; ++column) {
    const int x = column * column_width;
    QLabel* const* h = heading[column];
    // Over their columns where there is room, else each just right of the one before.
    const int name_x = std::max(x + 1, x + cover_x - 6 - h[0]->width() - h[1]->width());
    const int fit_x = std::max(x + cover_x + cover_w - h[1]->width(), name_x + h[0]->width() + 4);
    h[0]->move(name_x, heading_y);
    h[1]->move(fit_x, heading_y);
    h[2]->move(std::max(x + 4 + box_w + 6, fit_x + h[1]->width() + 4), heading_y);
  }
  // Below the headings, which stay readable over the covered column.
  const int cover_y = first_top - 2;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const int column = static_cast<int>(i) < left_count ? 0 : 1;
    const int index = column == 0 ? static_cast<int>(i) : static_cast<int>(i) - left_count;
    const int x = column * column_width + 4;
    const int y = first_top + index * step;
    rows_[i].box->setGeometry(x, y, box_w, row_h);
    rows_[i].edit->setGeometry(x + box_w + 4, y, edit_w, row_h);
  }
  PanelGray->setGeometry(cover_x, cover_y, cover_w, height() - cover_y);
  PanelGray2->setGeometry(column_width + cover_x, cover_y, cover_w, height() - cover_y);
  const int private_top = first_top + public_left * step;
  PanelGrayPriv1->setGeometry(0, private_top, column_width, height() - private_top);
  const int private_top_right = first_top + public_right * step;
  PanelGrayPriv2->setGeometry(column_width, private_top_right, column_width,
                              height() - private_top_right);
}

void TFrame_p::updte() {
  const bool priv = flag_private;
  resize(panel_width, param_frame_height + (priv ? private_rows_height : 0));
  if (priv)
    show_Quessel();
  else
    hide_Quessel();
  handle_private();
  place_rows();
  PanelGray->setVisible(flag_fw_values);
  PanelGray2->setVisible(flag_fw_values);
  PanelGray->raise();
  PanelGray2->raise();
  if (priv) {
    PanelGrayPriv1->setVisible(flag_fw_values);
    PanelGrayPriv2->setVisible(flag_fw_values);
  }
  if (flag_fw_values)
    update_fw();
  else
    update_actual();
  Parameter_enable();
}

void TFrame_p::show_Quessel() {
  for (std::string_view p : private_rows) {
    const row* r = row_of(p);
    r->box->show();
    r->edit->show();
  }
  PanelGrayPriv1->show();
  PanelGrayPriv2->show();
}

void TFrame_p::hide_Quessel() {
  for (std::string_view p : private_rows) {
    const row* r = row_of(p);
    r->box->hide();
    r->edit->hide();
  }
  PanelGrayPriv1->hide();
  PanelGrayPriv2->hide();
}

void TFrame_p::handle_private() {
  for (std::string_view p : never_shown) {
    const row* r = row_of(p);
    r->box->hide();
    r->edit->hide();
  }
}

void TFrame_p::show_text(QLineEdit* e, const QString& text) {
  const QSignalBlocker quiet(e);
  e->setText(text);
  mark(e, {});
}

void TFrame_p::show_value(std::string_view parameter, double value, int digits) {
  show_text(row_of(parameter)->edit,
            to_qt(show_edit_value(value, static_cast<std::uint8_t>(digits))));
}

namespace {

// The text of a row that shows no number, or nullptr.
const char* special_text(std::string_view p, bool fit_values) {
  if (p == "fluo" && !flag_fluo) return "0";
  if (p == "C_X" && flag_CLisCP) return fit_values ? "= C[0]" : "= C_P";
  if (p == "S" && !flag_Y_exp) return "aY* = file";
  if (p == "z" && flag_above) return "0+";
  return nullptr;
}

void set_row_enabled(const TFrame_p::row* r, bool on) {
  r->box->setEnabled(on);
  r->edit->setEnabled(on);
}

}  // namespace

void TFrame_p::show_row(const row& r, bool actual) {
  if (const char* text = special_text(r.parameter, actual)) {
    show_text(r.edit, QString::fromLatin1(text));
    return;
  }
  // The reflection factors that follow an angle show the value the next run takes.
  double value = actual ? r.record->actual : r.record->fw;
  if (r.parameter == "rho_L")
    value = rho_L_in_use(actual);
  else if (r.parameter == "rho_dd")
    value = rho_dd_in_use(actual);
  else if (r.parameter == "rho_ds")
    value = rho_ds_in_use(actual);
  show_value(r.parameter, value, digits_of(r.parameter, actual));
}

void TFrame_p::show_depths() {
  for (const char* name : {"z", "zB"}) show_row(*row_of(name), !flag_fw_values);
}

void TFrame_p::update_fw() {
  for (const row& r : rows_) show_row(r, false);
  set_row_enabled(row_of("view"), flag_Fresnel || Model_f_rs == 0);
  set_row_enabled(row_of("rho_dd"), !flag_Fresnel);
}

void TFrame_p::update_actual() {
  for (const row& r : rows_) {
    show_row(r, true);
    const bool irradiance_part = r.parameter == "f_dd" || r.parameter == "f_ds";
    r.box->setChecked(r.record->fit == 1 && (!irradiance_part || Model_Ed == 1));
  }
  set_row_enabled(row_of("view"), flag_Fresnel || Model_f_rs == 0);
  set_row_enabled(row_of("rho_dd"), !flag_Fresnel);
}

void TFrame_p::Parameter_enable() {
  for (const row& r : rows_) set_row_enabled(&r, r.record->active);
}

void TFrame_p::fit_clicked(const row& r) {
  r.record->fit = r.box->isChecked() ? 1 : 0;
}

void TFrame_p::edit_changed(std::size_t i, const QString& text) {
  const row& r = rows_[i];
  const std::string_view p = r.parameter;
  if (p == "z" && flag_above) return;
  if (p == "fluo" && !flag_fluo) return;
  double& value = shown(*r.record);
  if (!entry_start_[i]) entry_start_[i] = value;
  const std::string typed = from_qt(text);
  const double number = parse_number(typed).value;
  if (!read_edit_value(typed, *r.record)) {
    // Nothing of a refused entry counts, not even the number its first keystrokes made.
    value = *entry_start_[i];
    mark(r.edit, refusal(p, text, value));
  } else if (to_single(value) != to_single(number)) {
    // Compared in single precision: a bound read from the settings may lie between two
    // single-precision values, and the bound typed as such is no value beyond it.
    mark(r.edit, clamping(p, number, *r.record));
  } else {
    mark(r.edit, {});
  }
  if (p == "S") {
    if (flag_Y_exp) calc_aY_exp(shown(S));
  } else if (p == "alpha" || p == "beta") {
    normalise_aerosol_spectrum();
    measured_Ed_scope keep_measured_Ed;
    calc_downwelling();
  } else if (p == "sun") {
    follow_sun(flag_fw_values ? &Fitparameters::fw : &Fitparameters::actual);
    if (flag_fresnel_sun) show_value("rho_dd", shown(rho_dd), 3);
    if (flag_calc_rho_ds) show_value("rho_ds", shown(rho_ds), 3);
  } else if (p == "view") {
    if (flag_Fresnel) {
      shown(rho_L) = fresnel_reflectance(shown(view));
      show_value("rho_L", shown(rho_L), 3);
    }
  }
}

}  // namespace kemu
