/*
 * A modal dialog for tuning the fit, such as fit ranges, step widths, iteration limits, analytic
 * estimates, the residual and the weight and Ed files. The constructor copies the weight and Ed
 * file settings and six half widths into members. build_layout then creates every control under an
 * object name, and bind_fields and the enabling routines look controls up by that name, so
 * bind_fields must come after build_layout. The binding table fills the controls from the settings
 * and writes them back. apply_extra then stores the copied half widths and files. run_fit_tuning
 * shows the dialog and reports whether the settings were written.
 */
#include "dialogs/TPopup_FitTuning.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <map>
#include <vector>

#include "dialogs/choose_spectrum_file.h"
#include "dialogs/option_widgets.h"
#include "gui/platform_qt.h"

namespace kemu::dialogs {
namespace {

// Wavelengths are shown with enough digits for half nanometres (412.5).
constexpr int wavelength_digits = 4;
// Half widths are small numbers, so two digits are enough, for example 2.5.
constexpr int half_width_digits = 2;

enum tab { irradiance_tab, deep_tab_page, shallow_tab_page, rrs_tab };

// A group that edits one fit range: from, to, step (nm), maximum iterations.
struct range_group {
  // The group box caption shown to the user, which also names the binding rows after trimming.
  const char* title;
  // The object name the group box is stored and looked up under. It is empty for the final fit,
  // which build_layout skips.
  const char* object;
  // Selects the shallow-water arrays (fitsh_min, fitsh_max, fitsh_dL, MaxItersh) instead of
  // fit_min, fit_max, fit_dL and MaxIter.
  bool shallow;
  // The index into those arrays. Several groups share one index and so edit the same setting.
  int range;
  // The edit names in a fixed order: from, to, step, iterations. Both build_layout and bind_fields
  // rely on this order.
  const char* edits[4];
};

// bind_fields mirrors entries by their position here. Entries 1, 3 and 5 all edit non-shallow
// range 2, and entries 2 and 4 edit range 3, so reordering rows breaks the mirroring. Entry 0 and
// "GroupNest" both use index 1 but in different arrays.
constexpr range_group range_groups[] = {
    {"Pre-Fit Ed measurement", "GroupRrsEd", false, 1, {"fmin_1", "fmax_1", "dk_1", "Iter_1"}},
    {"Pre-Fit Infrared", "GroupRrsIR", false, 2, {"fmin_2", "fmax_2", "dk_2", "Iter_2"}},
    {"Pre-Fit Blue", "GroupRrsBlue", false, 3, {"fmin_3", "fmax_3", "dk_3", "Iter_3"}},
    {"Pre-Fit of C_X, C_Mie and C_Y",
     "GroupXY",
     false,
     2,
     {"fmin_XY", "fmax_XY", "df_XY", "Iter_XY"}},
    {"Pre-Fit of C[0], C_Y and S",
     "GroupCYS",
     false,
     3,
     {"fmin_CYS", "fmax_CYS", "df_CYS", "Iter_CYS"}},
    {"Pre-Fit z", "GroupZ", false, 2, {"Editz_Lmin", "Editz_Lmax", "Editz_dL", "Editz_Iter"}},
    {" C[0] and C_Y by nested intervals and fit of absorption spectrum ",
     "GroupNest",
     true,
     1,
     {"nest_minSh", "nest_maxSh", "dnest_sh", "Iter_nest"}},
    {" Pre-Fit of C_L, C_S and C_Y ",
     "GroupXYsh",
     true,
     2,
     {"fmin_XYsh", "fmax_XYsh", "df_XYsh", "Iter_XYsh"}},
    {" Pre-Fit of C[0], C_Y and S ",
     "GroupCYSsh",
     true,
     3,
     {"fmin_CYSsh", "fmax_CYSsh", "df_CYSsh", "Iter_CYSsh"}},
    // The final fit has a layout of its own (no group).
    {"Final Fit", "", false, 4, {"fmin_4", "fmax_4", "dk_4", "Iter_all"}},
};

// An analytic estimate: its switch and up to two wavelengths with their half widths.
struct estimate_row {
  // The switch's object name, empty for a second wavelength that shares the switch of the row
  // above.
  const char* box;
  const char* caption;
  // Null where box is empty; bind_fields then adds only the wavelength and half-width rows.
  bool* flag;
  const char* wavelength;
  const char* half_width;
  // The global wavelength written directly, while half_setting points into half_widths_, which
  // apply_extra copies out.
  double* setting;
  double* half_setting;
};

// Joins the names whose flag is set, separated by ", ". For example
// {true,"C_X"},{false,"C_Mie"},{true,"C_Y"} gives "C_X, C_Y". If nothing is fitted the result is
// empty.
QString fitted_list(std::initializer_list<std::pair<bool, const char*>> names) {
  QString list;
  for (const auto& [fitted, name] : names) {
    if (!fitted) continue;
    if (!list.isEmpty()) list += ", ";
    list += name;
  }
  return list;
}

// Checks the six entries C[0] to C[5]. The first one with fit == 1 decides the result.
bool any_phytoplankton_fitted() {
  for (int k = 0; k <= 5; ++k)
    if (C[k].fit == 1) return true;
  return false;
}

}  // namespace

TPopup_FitTuning::TPopup_FitTuning(QWidget* parent) : option_dialog("Fit tuning", parent) {
  // The file settings are edited on copies, so Cancel leaves gew and Ed untouched. apply_extra
  // hands the copies on.
  t_gew = file_of(*gew);
  t_Ed = file_of(*Ed);
  // The order here (Lf 1, Lf 2, PY 1, PY 2, zB, Lfsh) must match the estimates table in
  // bind_fields and the globals list in apply_extra.
  half_widths_[0] = dLambdaLf[1];
  half_widths_[1] = dLambdaLf[2];
  half_widths_[2] = dLambdaPY[1];
  half_widths_[3] = dLambdaPY[2];
  half_widths_[4] = dLambdazB;
  half_widths_[5] = dLambdaLfsh;
  build_layout();
  bind_fields();
  define_temp_parameters();
  set_captions();
}

void TPopup_FitTuning::build_layout() {
  auto* layout = new QVBoxLayout(page());
  layout->setContentsMargins(0, 0, 0, 0);

  // Range groups first, placed on their pages below.
  std::map<std::string, QWidget*> groups;
  for (const range_group& g : range_groups) {
    // The final fit's edits are built on the "Final Fit" tab instead of in a group box.
    if (*g.object == '\0') continue;
    auto* box = new QGroupBox(g.title);
    box->setObjectName(g.object);
    auto* h = new QHBoxLayout(box);
    for (QWidget* w : std::initializer_list<QWidget*>{
             new_label("from"), new_edit(g.edits[0]), new_label("to"), new_edit(g.edits[1]),
             new_label("nm"), new_label("steps"), new_edit(g.edits[2], 40), new_label("nm"),
             new_label("max. Iterations"), new_edit(g.edits[3])})
      h->addWidget(w);
    h->addStretch();
    groups[g.object] = box;
  }
  // The group's first found label is renamed so it can be addressed as TextRrsEd.
  if (auto* caption = groups["GroupRrsEd"]->findChild<QLabel*>())
    caption->setObjectName("TextRrsEd");

  // Builds one estimate line: a label, a wavelength edit, "+/-", a half-width edit and "nm". The
  // line is named so InActivateLambdas can enable it as a whole. Only LineAnXf's label receives a
  // name of its own.
  auto estimate_line = [](const char* name, const char* joint, const char* w, const char* hw) {
    return line_widget({new_label(joint, std::string(name) == "LineAnXf" ? "TextRAnXf" : nullptr),
                        new_edit(w), new_label("+/-"), new_edit(hw, 48), new_label("nm ")},
                       name);
  };
  auto file_lines = [](QVBoxLayout* v, const char* file, const char* button, const char* header,
                       const char* x, const char* y, const char* prefix, bool long_captions) {
    // The file name edit is disabled, so the name changes only through the "..." button and
    // pick_file.
    auto* name = new_edit(file, 300);
    name->setEnabled(false);
    auto* dots = new QPushButton("...");
    dots->setObjectName(button);
    dots->setFixedWidth(32);
    // The prefix gives the labels their names, TextFile<prefix> and, in the short layout,
    // TextHeader<prefix>. InActivateEd looks these names up for the Ed blocks, which use the short
    // layout.
    v->addWidget(
        line_widget({new_label("File:", (std::string("TextFile") + prefix).c_str()), name, dots}));
    if (long_captions) {
      auto* grid = new QGridLayout;
      grid->addWidget(new_label("Header lines"), 0, 0);
      grid->addWidget(new_edit(header, 48), 0, 1);
      grid->addWidget(new_label("Column with x-values"), 1, 0);
      grid->addWidget(new_edit(x, 48), 1, 1);
      grid->addWidget(new_label("Column with y-values"), 2, 0);
      grid->addWidget(new_edit(y, 48), 2, 1);
      grid->setColumnStretch(2, 1);
      v->addLayout(grid);
    } else {
      v->addWidget(
          line_widget({new_label("Header lines", (std::string("TextHeader") + prefix).c_str()),
                       new_edit(header, 48), new_label("X-Column"), new_edit(x, 40),
                       new_label("Y-Column"), new_edit(y, 40)}));
    }
  };

  // Settings for all spectrum types.
  auto* upper = new QGroupBox("Settings for all spectrum types");
  auto* upper_layout = new QVBoxLayout(upper);
  all_types = new QTabWidget;
  all_types->setObjectName("AllTypes");
  upper_layout->addWidget(all_types);
  {
    auto* p = new QWidget;
    auto* v = new QVBoxLayout(p);
    auto* box = new QCheckBox("identical for all spectra");
    box->setObjectName("CheckINI");
    v->addWidget(box);
    v->addStretch();
    all_types->addTab(p, "Initial values");
  }
  {
    auto* p = new QWidget;
    auto* grid = new QGridLayout(p);
    grid->addWidget(new_label("Wavelength range"), 0, 0);
    // These are the only controls named fmin_4, fmax_4, dk_4 and Iter_all. The range table's
    // final-fit row binds to them.
    grid->addWidget(line_widget({new_label("from"), new_edit("fmin_4"), new_label("to"),
                                 new_edit("fmax_4"), new_label("nm")}),
                    0, 1);
    grid->addWidget(new_label("Data interval"), 1, 0);
    grid->addWidget(line_widget({new_edit("dk_4", 40), new_label("nm")}), 1, 1);
    grid->addWidget(new_label("Maximum number of iterations"), 2, 0);
    grid->addWidget(line_widget({new_edit("Iter_all")}), 2, 1);
    grid->setRowStretch(3, 1);
    all_types->addTab(p, "Final Fit");
  }
  {
    auto* p = new QWidget;
    auto* h = new QHBoxLayout(p);
    auto* minimize = new QGroupBox("Minimize");
    minimize->setObjectName("Residuum");
    auto* grid = new QGridLayout(minimize);
    // The group is owned by the dialog because a QButtonGroup is not a widget. The button ids 0, 1
    // and 2 identify the three residual choices.
    auto* group = new QButtonGroup(this);
    group->setObjectName("ResiduumGroup");
    const char* items[][2] = {{"Least squares", "|m-f|^2"},
                              {"Absolute differences", "|m-f|"},
                              {"Relative differences", "|1-f/m|"}};
    for (int k = 0; k < 3; ++k) {
      auto* b = new QRadioButton(items[k][0]);
      b->setObjectName(QString("Residuum_%1").arg(k));
      group->addButton(b, k);
      grid->addWidget(b, k, 0);
      grid->addWidget(new_label(items[k][1]), k, 1);
    }
    auto* v = new QVBoxLayout;
    v->addWidget(minimize);
    auto* note = new_label("m = measurement, f = fit");
    QFont italic = note->font();
    italic.setItalic(true);
    note->setFont(italic);
    v->addWidget(note);
    v->addStretch();
    h->addLayout(v);
    auto* right = new QVBoxLayout;
    auto* ln = new QCheckBox("y-values logarithmic");
    ln->setObjectName("CheckLn");
    right->addWidget(ln);
    right->addWidget(line_widget({new_label("Residual <"), new_edit("Edit_res_max", 70)}));
    right->addWidget(new_label("0: no check"));
    right->addStretch();
    h->addLayout(right);
    all_types->addTab(p, "Residual");
  }
  {
    auto* p = new QWidget;
    auto* v = new QVBoxLayout(p);
    file_lines(v, "EditWeight", "ButtonGewFile", "EditHeaderGew", "EditXColGew", "EditYColGew",
               "Gew", true);
    v->addStretch();
    all_types->addTab(p, "Weights");
  }
  layout->addWidget(upper);

  // Settings for individual spectrum types.
  auto* lower = new QGroupBox("Settings for individual spectrum types");
  auto* lower_layout = new QVBoxLayout(lower);
  each_type = new QTabWidget;
  each_type->setObjectName("EachType");
  lower_layout->addWidget(each_type);
  {
    auto* p = new QWidget;
    auto* v = new QVBoxLayout(p);
    // "GroupZ" edits the same range (index 2) as "GroupRrsIR" and "GroupXY". Their edits are kept
    // in step by bind_fields.
    v->addWidget(groups["GroupZ"]);
    auto* ed = new QGroupBox("Subsurface downwelling irradiance");
    auto* ev = new QVBoxLayout(ed);
    auto* use = new QCheckBox("use Ed measurement (no fit of Ed, only of R)");
    use->setObjectName("CheckEdUseEd");
    ev->addWidget(use);
    // This second copy of the Ed file block shares its header and column settings with the block
    // on the reflectance tab.
    file_lines(ev, "EditEdFile2", "ButtonEdFile2", "EditHeaderEd2", "EditXColEd2", "EditYColEd2",
               "Ed2", false);
    v->addWidget(ed);
    v->addStretch();
    each_type->addTab(p, "Irradiance");
  }
  {
    auto* p = new QWidget;
    auto* v = new QVBoxLayout(p);
    v->addWidget(new_label("deep water"));
    auto* anx = new QCheckBox("Analytic estimate of C_X and C_Mie");
    anx->setObjectName("CheckAnX");
    v->addWidget(anx);
    v->addWidget(estimate_line("LineAnX", "at", "LambdaIR", "dLambdaIR"));
    v->addWidget(estimate_line("LineAnXf", "and", "LambdaIR2", "dLambdaIR2"));
    v->addWidget(groups["GroupXY"]);
    auto* ancy = new QCheckBox("Analytic estimate of C[0] and C_Y");
    ancy->setObjectName("CheckAnCY");
    v->addWidget(ancy);
    v->addWidget(estimate_line("LineAnCY1", "at", "LambdaCY_1", "dLambdaCY_1"));
    v->addWidget(estimate_line("LineAnCY2", "and", "LambdaCY_2", "dLambdaCY_2"));
    v->addWidget(groups["GroupCYS"]);
    v->addStretch();
    // The tab indices are kept so that only one of the two "Irradiance reflectance" tabs is shown.
    deep_tab = each_type->addTab(p, "Irradiance reflectance");
  }
  {
    auto* p = new QWidget;
    auto* v = new QVBoxLayout(p);
    v->addWidget(new_label("shallow water"));
    auto* anzb = new QCheckBox("Analytic estimate of zB");
    anzb->setObjectName("CheckAnzB");
    v->addWidget(anzb);
    v->addWidget(estimate_line("LineAnzB", "at", "Edit_LambdazB", "Edit_dLambdazB"));
    auto* anxsh = new QCheckBox("Analytic estimate of C_L and C_S");
    anxsh->setObjectName("CheckAnXsh");
    v->addWidget(anxsh);
    v->addWidget(estimate_line("LineAnXsh", "at", "LambdaIRsh", "dLambdaIRsh"));
    v->addWidget(groups["GroupNest"]);
    v->addWidget(groups["GroupXYsh"]);
    v->addWidget(groups["GroupCYSsh"]);
    v->addStretch();
    shallow_tab = each_type->addTab(p, "Irradiance reflectance");
  }
  {
    auto* p = new QWidget;
    auto* v = new QVBoxLayout(p);
    v->addWidget(groups["GroupRrsEd"]);
    auto* use = new QCheckBox("use Ed measurement (for wavelength-dependent surface reflections)");
    use->setObjectName("CheckRrsUseEd");
    v->addWidget(use);
    file_lines(v, "EditEdFile", "ButtonEdFile", "EditHeaderEd", "EditXColEd", "EditYColEd", "Ed",
               false);
    v->addWidget(groups["GroupRrsIR"]);
    v->addWidget(groups["GroupRrsBlue"]);
    v->addStretch();
    each_type->addTab(p, "Remote sensing reflectance");
  }
  layout->addWidget(lower);

  // The dialog opens on the "Residual" tab above and the "Remote sensing reflectance" tab below.
  all_types->setCurrentIndex(2);
  each_type->setCurrentIndex(3);
  // Deep and shallow water each get their own estimates and pre-fits. flag_shallow decides which
  // set is visible.
  each_type->setTabVisible(deep_tab, !flag_shallow);
  each_type->setTabVisible(shallow_tab, flag_shallow);

  connect(findChild<QPushButton*>("ButtonGewFile"), &QPushButton::clicked, this,
          [this] { pick_file(true); });
  // Both Ed buttons run the same picker, which fills both Ed file edits.
  for (const char* b : {"ButtonEdFile", "ButtonEdFile2"})
    connect(findChild<QPushButton*>(b), &QPushButton::clicked, this, [this] { pick_file(false); });
}

void TPopup_FitTuning::bind_fields() {
  auto edit = [this](const char* name) { return findChild<QLineEdit*>(name); };
  auto box = [this](const char* name) { return findChild<QCheckBox*>(name); };

  // Edits and boxes that show one setting show what the user typed into any of them; the copy
  // runs before the table re-checks its rows.
  auto mirror_edits = [&](std::vector<const char*> names) {
    for (const char* from : names)
      connect(edit(from), &QLineEdit::textEdited, this, [this, names, from](const QString& t) {
        for (const char* to : names) {
          if (std::string(to) == from) continue;
          auto* e = findChild<QLineEdit*>(to);
          const QSignalBlocker block(e);
          e->setText(t);
        }
      });
  };
  for (int k = 0; k < 4; ++k) {
    // For each of the four edits, entries 1, 3 and 5 (range 2) form one mirrored set and entries 2
    // and 4 (range 3) another.
    mirror_edits({range_groups[1].edits[k], range_groups[3].edits[k], range_groups[5].edits[k]});
    mirror_edits({range_groups[2].edits[k], range_groups[4].edits[k]});
  }
  mirror_edits({"EditHeaderEd", "EditHeaderEd2"});
  mirror_edits({"EditXColEd", "EditXColEd2"});
  mirror_edits({"EditYColEd", "EditYColEd2"});
  // The two "use Ed measurement" boxes edit one flag, so a click on either sets the other without
  // letting the other emit signals.
  for (auto [from, to] :
       {std::pair{"CheckRrsUseEd", "CheckEdUseEd"}, {"CheckEdUseEd", "CheckRrsUseEd"}})
    connect(box(from), &QCheckBox::clicked, this, [this, to = to](bool on) {
      auto* other = findChild<QCheckBox*>(to);
      const QSignalBlocker block(other);
      other->setChecked(on);
    });

  for (const range_group& g : range_groups) {
    const int k = g.range;
    // Each range binds through pointers chosen by the shallow switch. Rows for a shared index
    // write the same setting, which mirroring keeps consistent.
    double* from = g.shallow ? &fitsh_min[k] : &fit_min[k];
    double* to = g.shallow ? &fitsh_max[k] : &fit_max[k];
    std::uint8_t* step = g.shallow ? &fitsh_dL[k] : &fit_dL[k];
    int* iterations = g.shallow ? &MaxItersh[k] : &MaxIter[k];
    const QString title = QString(g.title).trimmed();
    // A range whose start lies above its end is refused: which of the two the user meant to move
    // is not known.
    const int from_row = bindings.size();
    bindings.add({.control = edit(g.edits[0]),
                  .name = title + ": from",
                  .setting = from,
                  .digits = wavelength_digits,
                  .range = {.hi_row = from_row + 1}});
    bindings.add({.control = edit(g.edits[1]),
                  .name = title + ": to",
                  .setting = to,
                  .digits = wavelength_digits,
                  .range = {.lo_row = from_row}});
    bindings.add({.control = edit(g.edits[2]),
                  .name = title + ": steps (nm)",
                  .setting = step,
                  .kind = field_kind::integer,
                  .range = {.lo = 1}});
    // A negative iteration count is clamped to 0 rather than refused.
    bindings.add({.control = edit(g.edits[3]),
                  .name = title + ": max. Iterations",
                  .setting = iterations,
                  .kind = field_kind::integer,
                  .range = {.lo = 0, .policy = out_of_range::clamp}});
  }

  const estimate_row estimates[] = {
      {"CheckAnX", "Analytic estimate of C_X", &flag_anX_R, "LambdaIR", "dLambdaIR", &LambdaLf[1],
       &half_widths_[0]},
      {"", "Analytic estimate of f", nullptr, "LambdaIR2", "dLambdaIR2", &LambdaLf[2],
       &half_widths_[1]},
      {"CheckAnCY", "Analytic estimate of C[0] and C_Y", &flag_anCY_R, "LambdaCY_1", "dLambdaCY_1",
       &LambdaPY[1], &half_widths_[2]},
      {"", "Analytic estimate of C[0] and C_Y", nullptr, "LambdaCY_2", "dLambdaCY_2", &LambdaPY[2],
       &half_widths_[3]},
      {"CheckAnzB", "Analytic estimate of zB", &flag_anzB, "Edit_LambdazB", "Edit_dLambdazB",
       &LambdazB, &half_widths_[4]},
      {"CheckAnXsh", "Analytic estimate of C_L and C_S", &flag_anX_Rsh, "LambdaIRsh", "dLambdaIRsh",
       &LambdaLfsh, &half_widths_[5]},
  };
  for (const estimate_row& r : estimates) {
    // run_on_fill makes the estimate lines' enabled state match the switches as soon as the dialog
    // is filled.
    if (r.flag)
      bindings.add({.control = box(r.box),
                    .name = r.caption,
                    .setting = r.flag,
                    .kind = field_kind::flag,
                    .follow_up = [this] { InActivateLambdas(); },
                    .run_on_fill = true});
    bindings.add({.control = edit(r.wavelength),
                  .name = QString(r.caption) + ": wavelength (nm)",
                  .setting = r.setting,
                  .digits = wavelength_digits,
                  .range = {.lo = lambda_min, .hi = lambda_max}});
    // The half width has no range. A negative entry is stored as typed and loses its sign in
    // apply_extra, so -2.5 becomes 2.5.
    bindings.add({.control = edit(r.half_width),
                  .name = QString(r.caption) + ": +/- (nm)",
                  .setting = r.half_setting,
                  .digits = half_width_digits});
  }

  bindings.add({.control = box("CheckINI"),
                .name = "identical for all spectra",
                .setting = &fl_b_Reset,
                .kind = field_kind::flag});
  bindings.add({.control = findChild<QButtonGroup*>("ResiduumGroup"),
                .name = "Minimize",
                .setting = &res_mode,
                .kind = field_kind::radio});
  bindings.add({.control = box("CheckLn"),
                .name = "y-values logarithmic",
                .setting = &residual_log,
                .kind = field_kind::flag});
  bindings.add(
      {.control = edit("Edit_res_max"), .name = "Residual <", .setting = &res_max, .digits = 2});
  // Both boxes write flag_use_Ed. Their follow-up refreshes both the estimate lines and the Ed
  // file controls.
  for (const char* use : {"CheckRrsUseEd", "CheckEdUseEd"})
    bindings.add({.control = box(use),
                  .name = "use Ed measurement",
                  .setting = &flag_use_Ed,
                  .kind = field_kind::flag,
                  .follow_up =
                      [this] {
                        InActivateLambdas();
                        InActivateEd();
                      },
                  .run_on_fill = true});

  // source is the dialog's copy of the file settings. record is the stored record, whose column
  // settings give the allowed column range.
  struct file_row {
    spectrum_file* source;
    const Attr_spec* record;  // the record the source was copied from
    const char* name;
    std::vector<std::pair<const char*, QString>> headers, xs, ys;
  };
  const file_row files[] = {
      {&t_gew,
       gew,
       "EditWeight",
       {{"EditHeaderGew", "Weights: Header lines"}},
       {{"EditXColGew", "Weights: Column with x-values"}},
       {{"EditYColGew", "Weights: Column with y-values"}}},
      {&t_Ed,
       Ed,
       "EditEdFile",
       {{"EditHeaderEd", "Ed measurement: Header lines"},
        {"EditHeaderEd2", "Ed measurement: Header lines"}},
       {{"EditXColEd", "Ed measurement: X-Column"}, {"EditXColEd2", "Ed measurement: X-Column"}},
       {{"EditYColEd", "Ed measurement: Y-Column"}, {"EditYColEd2", "Ed measurement: Y-Column"}}},
  };
  // Only the first Ed edit is bound to the file name, so the name is written once.
  for (const file_row& f : files) {
    bindings.add({.control = edit(f.name),
                  .name = "File",
                  .setting = &f.source->FName,
                  .kind = field_kind::text});
    // For Ed, each header and column setting has two rows, one per tab, and mirroring keeps their
    // texts equal.
    for (const auto& [control, name] : f.headers)
      bindings.add({.control = edit(control),
                    .name = name,
                    .setting = &f.source->Header,
                    .kind = field_kind::integer,
                    .range = {.lo = 0, .hi = 65535}});
    for (const auto* columns : {&f.xs, &f.ys}) {
      // Tells the x columns from the y columns by pointer identity.
      const bool x = columns == &f.xs;
      for (const auto& [control, name] : *columns)
        bindings.add({.control = edit(control),
                      .name = name,
                      .setting = x ? &f.source->XColumn : &f.source->YColumn,
                      .kind = field_kind::integer,
                      .range = settings_range(x ? &f.record->XColumn : &f.record->YColumn)});
    }
  }
  // The second Ed file edit shows the same name.
  edit("EditEdFile2")->setText(to_qt(t_Ed.FName));
}

void TPopup_FitTuning::set_captions() {
  // A parameter counts as fitted only when its fit field equals 1.
  const bool CX = C_X.fit == 1, CMie = C_Mie.fit == 1, CY = C_Y.fit == 1, Sf = S.fit == 1;
  const bool C0 = any_phytoplankton_fitted();
  QString anx;
  // If neither C_X nor C_Mie is fitted, both switches keep the captions given in build_layout.
  if (CX && !CMie) anx = "Analytic estimate of C_X ";
  if (CX && CMie) anx = "Analytic estimate of C_X and C_Mie";
  if (!CX && CMie) anx = "Analytic estimate of C_Mie";
  auto* CheckAnX = findChild<QCheckBox*>("CheckAnX");
  auto* CheckAnXsh = findChild<QCheckBox*>("CheckAnXsh");
  if (!anx.isEmpty()) {
    CheckAnX->setText(anx);
    CheckAnXsh->setText(anx);
  }
  // The f estimate applies only when f is fitted with Model_f 0. Then the deep-water switch gets "
  // and f" and the second wavelength line LineAnXf is shown.
  const bool with_f = f.fit == 1 && Model_f == 0;
  if (with_f) CheckAnX->setText(CheckAnX->text() + " and f");
  findChild<QWidget*>("LineAnXf")->setVisible(with_f);

  auto* CheckAnCY = findChild<QCheckBox*>("CheckAnCY");
  // If neither C[0] nor C_Y is fitted, the caption from build_layout stays.
  if (C0 && !CY) CheckAnCY->setText("Analytic estimate of C[0] ");
  if (C0 && CY) CheckAnCY->setText("Analytic estimate of C[0] and C_Y");
  if (!C0 && CY) CheckAnCY->setText("Analytic estimate of C_Y");

  const QString xy = fitted_list({{CX, "C_X"}, {CMie, "C_Mie"}, {CY, "C_Y"}});
  const QString cys = fitted_list({{C0, "C[0]"}, {CY, "C_Y"}, {Sf, "S"}});
  auto* group_XY = findChild<QGroupBox*>("GroupXY");
  auto* group_CYS = findChild<QGroupBox*>("GroupCYS");
  group_XY->setTitle("Pre-fit of " + xy);
  group_CYS->setTitle("Pre-fit of " + cys);
  // A group with no fitted parameter has an empty list and is hidden. For example, with C[0] and S
  // fitted but C_Y not, the group reads "Pre-fit of C[0], S".
  group_XY->setVisible(xy.size() > 1);
  group_CYS->setVisible(cys.size() > 1);
}

void TPopup_FitTuning::InActivateLambdas() {
  auto on = [this](const char* name) { return findChild<QCheckBox*>(name)->isChecked(); };
  // The Ed pre-fit range only applies while the Ed measurement is used, so it follows that box.
  findChild<QWidget*>("GroupRrsEd")->setEnabled(on("CheckRrsUseEd"));
  for (const char* line : {"LineAnX", "LineAnXf"})
    findChild<QWidget*>(line)->setEnabled(on("CheckAnX"));
  findChild<QWidget*>("LineAnXsh")->setEnabled(on("CheckAnXsh"));
  for (const char* line : {"LineAnCY1", "LineAnCY2"})
    findChild<QWidget*>(line)->setEnabled(on("CheckAnCY"));
  findChild<QWidget*>("LineAnzB")->setEnabled(on("CheckAnzB"));
}

void TPopup_FitTuning::InActivateEd() {
  // Reading one of the two Ed boxes is enough because they are kept equal. The two file name edits
  // are not in this list and stay disabled.
  const bool use = findChild<QCheckBox*>("CheckRrsUseEd")->isChecked();
  for (const char* name : {"TextFileEd", "ButtonEdFile", "TextHeaderEd", "EditHeaderEd",
                           "EditXColEd", "EditYColEd", "TextFileEd2", "ButtonEdFile2",
                           "TextHeaderEd2", "EditHeaderEd2", "EditXColEd2", "EditYColEd2"})
    findChild<QWidget*>(name)->setEnabled(use);
}

void TPopup_FitTuning::pick_file(bool weights) {
  // The picker starts from the file name stored in the gew or Ed record. Cancelling leaves both
  // edits unchanged.
  const auto picked = choose_spectrum_file(
      weights ? "Load file with weighting factors" : "Load downwelling irradiance spectrum",
      (weights ? gew : Ed)->FName);
  if (!picked) return;
  if (weights) {
    findChild<QLineEdit*>("EditWeight")->setText(*picked);
  } else {
    // Both Ed edits get the new name. Only EditEdFile is bound, but both are shown.
    findChild<QLineEdit*>("EditEdFile")->setText(*picked);
    findChild<QLineEdit*>("EditEdFile2")->setText(*picked);
  }
}

void TPopup_FitTuning::apply_extra() {
  // The order matches half_widths_ as filled in the constructor.
  double* globals[] = {&dLambdaLf[1], &dLambdaLf[2], &dLambdaPY[1],
                       &dLambdaPY[2], &dLambdazB,    &dLambdaLfsh};
  for (int k = 0; k < 6; ++k) *globals[k] = std::fabs(half_widths_[k]);
  // The copies carry the file name, header lines and columns the user set.
  apply_fit_tuning_files(t_gew, t_Ed);
}

// Returns false on Cancel. On OK the result of set_temp_parameters decides the returned value.
bool run_fit_tuning(QWidget* parent) {
  TPopup_FitTuning d(parent);
  if (d.exec() != option_dialog::result_ok) return false;
  return d.set_temp_parameters();
}

}  // namespace kemu::dialogs
