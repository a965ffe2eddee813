/*
 * Builds the "Fit parameters" dialog as eight tabbed sheets from the fit_rows table, where each
 * row ties one parameter record to a description, a unit and the object names of four controls.
 * The constructor first makes every sheet with its caption line and "Default values" button. It
 * then walks fit_rows in order, appending each row's controls to its tab's grid and registering
 * four bindings per row: fit flag, minimum, maximum and start value. A tab enum value serves at
 * once as grid index, tab index and binding group, so default_values(tab) resets only that tab's
 * start values. Controls are filled from the settings once every binding exists.
 */
#include "dialogs/TPopup_Fitparameters.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <string_view>

#include "core/parameters.h"

namespace kemu::dialogs {
namespace {

// The order must match tab_captions and default_buttons: an enum value indexes both arrays, picks
// the grid a row goes into and becomes the binding group that this tab's "Default values"
// restores.
enum tab { geometry, illumination, surface, constituents, algae, ground, misc, private_tab };

constexpr const char* tab_captions[] = {"Geometry",           "Illumination",  "Surface",
                                        "Water constituents", "Algae classes", "Ground cover",
                                        "Miscellaneous",      "Private"};
constexpr const char* default_buttons[] = {"Button_Default_Geometry", "Button_Default_Illumination",
                                           "Button_Default_Surface",  "Button_Default_WC",
                                           "Button_Default_Algae",    "Button_Default_Ground",
                                           "Button_Default_Misc",     "Button_Default_Ed_old"};

// The check box caption comes from the parameter record's name found through
// parameter_number(parameter), not from this table.
struct fit_row {
  tab on;
  const char* description;
  const char* unit;
  std::string_view parameter;
  const char *fit, *start, *min, *max;  // object names of the four controls
};

// Top to bottom within each tab.
constexpr fit_row fit_rows[] = {
    {geometry, "Sun zenith angle", "°", "sun", "sun_fit", "sun_0", "sun_min", "sun_max"},
    {geometry, "Viewing angle", "°", "view", "view_fit", "view_0", "view_min", "view_max"},
    {geometry, "Sensor depth", "m", "z", "z_fit", "z_0", "z_min", "z_max"},
    {geometry, "Bottom depth", "m", "zB", "zB_fit", "zB_0", "zB_min", "zB_max"},
    {geometry, "f-factor", "1", "f", "f_fit", "f_0", "f_min", "f_max"},
    {geometry, "Q-factor (Eu/Lu)", "1/sr", "Q", "Q_fit", "Q_0", "Q_min", "Q_max"},
    {illumination, "Fraction of direct irradiance", "1", "f_dd", "f_dd_fit", "f_dd_0", "f_dd_min",
     "f_dd_max"},
    {illumination, "Fraction of diffuse irradiance", "1", "f_ds", "f_ds_fit", "f_ds_0", "f_ds_min",
     "f_ds_max"},
    {illumination, "Ozone scale height", "cm", "H_oz", "H_oz_fit", "H_oz_0", "H_oz_min",
     "H_oz_max"},
    {illumination, "Water vapor scale height", "cm", "WV", "WV_fit", "WV_0", "WV_min", "WV_max"},
    {illumination, "Turbidity", "1", "beta", "beta_fit", "beta_0", "beta_min", "beta_max"},
    {illumination, "Angstroem exponent of aerosols", "1", "alpha", "alpha_fit", "alpha_0",
     "alpha_min", "alpha_max"},
    {surface, "Reflection factor of Edd ", "1", "rho_dd", "rho_dd_fit", "rho_dd_0", "rho_dd_min",
     "rho_dd_max"},
    {surface, "Reflection factor of Eds ", "1", "rho_ds", "rho_ds_fit", "rho_ds_0", "rho_ds_min",
     "rho_ds_max"},
    {surface, "Reflection factor of Ls ", "1", "rho_L", "rho_L_fit", "rho_L_0", "rho_L_min",
     "rho_L_max"},
    {surface, "Fraction of Ls due to Edd", "1", "g_dd", "g_dd_fit", "g_dd_0", "g_dd_min",
     "g_dd_max"},
    {surface, "Fraction of Ls due to Edsr", "1", "g_dsr", "g_dsr_fit", "g_dsr_0", "g_dsr_min",
     "g_dsr_max"},
    {surface, "Fraction of Ls due to Edsa", "1", "g_dsa", "g_dsa_fit", "g_dsa_0", "g_dsa_min",
     "g_dsa_max"},
    {constituents, "Chlorophyll a + Phaeo a", "ug/l", "C[0]", "Cp_fit", "CP_0", "CP_min", "CP_max"},
    {constituents, "Fluorescence quantum yield", "1", "fluo", "fluo_fit", "fluo_0", "fluo_min",
     "fluo_max"},
    {constituents, "Suspended matter Type I", "mg/l", "C_X", "CL_fit", "CL_0", "CL_min", "CL_max"},
    {constituents, "Suspended matter Type II", "mg/l", "C_Mie", "CMie_fit", "CMie_0", "CMie_min",
     "CMie_max"},
    {constituents, "Detritus absorption", "1/m", "C_D", "C_D_fit", "C_D_0", "C_D_min", "C_D_max"},
    {constituents, "Gelbstoff absorption", "1/m", "C_Y", "CY_fit", "CY_0", "CY_min", "CY_max"},
    {constituents, "Gelbstoff exponent", "1/nm", "S", "S_fit", "S_0", "S_min", "S_max"},
    {constituents, "Angström exponent susp. matter", "1", "n", "n_fit", "n_0", "n_min", "n_max"},
    {algae, "Cryptophyta low", "ug/l", "C[1]", "Ccl_fit", "CCl_0", "Ccl_min", "Ccl_max"},
    {algae, "Cryptophyta high", "ug/l", "C[2]", "CCh_fit", "Cch_0", "Cch_min", "CCh_max"},
    {algae, "Diatoms", "ug/l", "C[3]", "CD_fit", "CD_0", "CD_min", "CD_max"},
    {algae, "Dinoflagellates", "ug/l", "C[4]", "CDF_fit", "CDF_0", "CDF_min", "CDF_max"},
    {algae, "Green algae", "ug/l", "C[5]", "CG_fit", "CG_0", "CG_min", "CG_max"},
    {ground, "Fraction bottom albedo type 0", "1", "fA[0]", "fA0_fit", "fA0_0", "fA0_min",
     "fA0_max"},
    {ground, "Fraction bottom albedo type 1", "1", "fA[1]", "fA1_fit", "fA1_0", "fA1_min",
     "fA1_max"},
    {ground, "Fraction bottom albedo type 2", "1", "fA[2]", "fA2_fit", "fA2_0", "fA2_min",
     "fA2_max"},
    {ground, "Fraction bottom albedo type 3", "1", "fA[3]", "fA3_fit", "fA3_0", "fA3_min",
     "fA3_max"},
    {ground, "Fraction bottom albedo type 4", "1", "fA[4]", "fA4_fit", "fA4_0", "fA4_min",
     "fA4_max"},
    {ground, "Fraction bottom albedo type 5", "1", "fA[5]", "fA5_fit", "fA5_0", "fA5_min",
     "fA5_max"},
    {misc, "Water temperature", "°C", "T_W", "TW_fit", "TW_0", "TW_min", "TW_max"},
    {misc, "test", "1", "test", "test_fit", "test_0", "test_min", "test_max"},
    {private_tab, "Weight factor Sun ", "1", "alpha_d", "alpha_d_fit", "alpha_d_0", "alpha_d_min",
     "alpha_d_max"},
    {private_tab, "Weight factor Sky", "1", "beta_d", "beta_d_fit", "beta_d0", "beta_dmin",
     "beta_dmax"},
    {private_tab, "Weight factor Dust ", "1", "gamma_d", "gamma_d_fit", "gamma_0", "gamma_min",
     "gamma_max"},
    {private_tab, "Weight factor Clouds ", "1", "delta_d", "delta_d_fit", "delta_0", "delta_min",
     "delta_max"},
    {private_tab, "Reflection factor Sun ", "1/sr", "alpha_r", "alpha_r_fit", "alpha_r_0",
     "alpha_r_min", "alpha_r_max"},
    {private_tab, "Reflection factor Sky", "1/sr", "beta_r", "beta_r_fit", "beta_r_0", "beta_r_min",
     "beta_r_max"},
    {private_tab, "Reflection factor Dust ", "1/sr", "gamma_r", "gamma_r_fit", "gamma_r_0",
     "gamma_r_min", "gamma_r_max"},
    {private_tab, "Reflection factor Clouds ", "1/sr", "delta_r", "delta_r_fit", "delta_r_0",
     "delta_r_min", "delta_r_max"},
};

constexpr const char* column_captions[] = {"Parameter", "Units", "Symbol", "Fit",
                                           "Start",     "Min",   "Max"};

// One fixed width for the start, minimum and maximum edits keeps the three number columns aligned
// on every tab.
QLineEdit* number_edit(const char* name) {
  auto* e = new QLineEdit;
  e->setObjectName(name);
  e->setFixedWidth(72);
  return e;
}

}  // namespace

TPopup_Fitparameters::TPopup_Fitparameters(QWidget* parent)
    : option_dialog("Fit parameters", parent) {
  Model_parameters = new QTabWidget;
  Model_parameters->setObjectName("Model_parameters");
  QGridLayout* grids[std::size(tab_captions)];
  int next_line[std::size(tab_captions)];
  for (size_t t = 0; t < std::size(tab_captions); ++t) {
    auto* sheet = new QWidget;
    auto* outer = new QVBoxLayout(sheet);
    grids[t] = new QGridLayout;
    grids[t]->setHorizontalSpacing(12);
    // Captions 0 to 2 go to columns 0 to 2; after "Fit" each caption moves one column left, so
    // Start, Min and Max land in columns 3, 4 and 5.
    for (int c = 0; c < 7; ++c) {
      auto* caption = new QLabel(column_captions[c]);
      caption->setStyleSheet("font-weight: bold;");
      // Symbol and Fit share the column of the check box: its caption (the symbol) stands left
      // of its box.
      if (c == 3)
        grids[t]->addWidget(caption, 0, 2, Qt::AlignRight);
      else
        grids[t]->addWidget(caption, 0, c < 3 ? c : c - 1);
    }
    next_line[t] = 1;
    outer->addLayout(grids[t]);
    outer->addStretch();
    auto* defaults = new QPushButton("Default values");
    defaults->setObjectName(default_buttons[t]);
    // t is captured by value so each button resets its own tab, whose number equals the group
    // given to that tab's bindings.
    connect(defaults, &QPushButton::clicked, this,
            [this, t] { default_values(static_cast<int>(t)); });
    auto* button_line = new QHBoxLayout;
    button_line->addStretch();
    button_line->addWidget(defaults);
    outer->addLayout(button_line);
    Model_parameters->addTab(sheet, tab_captions[t]);
  }

  // Within a tab, lines follow the table top to bottom; parameters missing from the table keep
  // null controls and no bindings, so this dialog neither shows nor writes them.
  for (const fit_row& r : fit_rows) {
    const int no = parameter_number(r.parameter);
    Fitparameters& p = parameter(no);
    QGridLayout* grid = grids[r.on];
    const int line = next_line[r.on]++;
    const QString name = QString::fromStdString(par.name[no]);
    // rows_ starts at index 0 while parameter numbers start at 1.
    row_controls& c = rows_[no - 1];
    auto* description = new QLabel(QString::fromUtf8(r.description));
    auto* unit = new QLabel(QString::fromUtf8(r.unit));
    c.fit = new QCheckBox(name);
    c.fit->setObjectName(r.fit);
    // Right-to-left puts the box's text, the parameter symbol, left of the box, under "Symbol",
    // with the box under the right-aligned "Fit" caption.
    c.fit->setLayoutDirection(Qt::RightToLeft);
    c.start = number_edit(r.start);
    c.min = number_edit(r.min);
    c.max = number_edit(r.max);
    grid->addWidget(description, line, 0);
    grid->addWidget(unit, line, 1);
    grid->addWidget(c.fit, line, 2);
    grid->addWidget(c.start, line, 3);
    grid->addWidget(c.min, line, 4);
    grid->addWidget(c.max, line, 5);
    // The test row and the Private tab are never shown; their values still go through every
    // step.
    if (r.parameter == "test" || r.on == private_tab)
      for (QWidget* w : {static_cast<QWidget*>(description), static_cast<QWidget*>(unit),
                         static_cast<QWidget*>(c.fit), static_cast<QWidget*>(c.start),
                         static_cast<QWidget*>(c.min), static_cast<QWidget*>(c.max)})
        w->hide();

    // The box shows checked only when p.fit is exactly 1, and OK writes back 1 or 0.
    bindings.add({.control = c.fit,
                  .name = name + " fit",
                  .setting = &p.fit,
                  .kind = field_kind::flag,
                  .group = r.on});
    // The minimum is registered before the maximum so the maximum can name it as lower bounding
    // row; the maximum is then checked against the minimum's current control value, not the stored
    // one.
    const int min_row = bindings.add(
        {.control = c.min, .name = name + " minimum", .setting = &p.min, .group = r.on});
    // The start binding that follows is clamped between both rows: with minimum 0 and maximum 10 a
    // start of 12 is shown as 10 on OK. Its builtin reads p.default_ when the button is pressed,
    // since p is captured by reference.
    const int max_row = bindings.add({.control = c.max,
                                      .name = name + " maximum",
                                      .setting = &p.max,
                                      .range = {.lo_row = min_row},
                                      .group = r.on});
    // The fit clamps a start value into its bounds anyway; the dialog does so visibly.
    bindings.add(
        {.control = c.start,
         .name = name + " start value",
         .setting = &p.actual,
         .range = {.lo_row = min_row, .hi_row = max_row, .row_policy = out_of_range::clamp},
         .builtin = [&p] { return field_value(p.default_); },
         .group = r.on});
  }
  // The same column widths on every tab, so that switching tabs does not shift the columns.
  const QFontMetrics metrics = fontMetrics();
  // Measured over all rows, hidden ones included; the unit column is at least as wide as its
  // "Units" caption.
  int description_width = 0, unit_width = metrics.horizontalAdvance("Units");
  for (const fit_row& r : fit_rows) {
    description_width =
        std::max(description_width, metrics.horizontalAdvance(QString::fromUtf8(r.description)));
    unit_width = std::max(unit_width, metrics.horizontalAdvance(QString::fromUtf8(r.unit)));
  }
  for (QGridLayout* grid : grids) {
    grid->setColumnMinimumWidth(0, description_width + 8);
    grid->setColumnMinimumWidth(1, unit_width + 8);
    // Column 2 holds both the symbol and the "Fit" box, so it is sized for both captions with room
    // between them.
    grid->setColumnMinimumWidth(2, metrics.horizontalAdvance("Symbol    Fit") + 16);
    grid->setColumnStretch(6, 1);  // spare width goes right of the last column
  }
  Model_parameters->setUsesScrollButtons(false);
  // The hidden tab keeps its rows in the binding table; shown_in_dialog treats a page of a hidden
  // tab as unseen, so its unchanged values go back without range checks.
  Model_parameters->setTabVisible(private_tab, false);
  Model_parameters->setCurrentIndex(0);

  auto* layout = new QVBoxLayout(page());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Model_parameters);
  // Must follow the loop, or bindings added later would stay empty; scale_with_screen comes last
  // so the size hint covers the finished layout.
  define_temp_parameters();
  scale_with_screen();
}

// Returns a copy of the four pointers; no is not checked against 1..n_parameters.
TPopup_Fitparameters::row_controls TPopup_Fitparameters::controls_of(int no) const {
  return rows_[no - 1];
}

// Only the start-value bindings carry a builtin, so fit flags, minima and maxima of the tab stay
// as they are.
void TPopup_Fitparameters::default_values(int tab) {
  restore_defaults(tab);
}

}  // namespace kemu::dialogs
