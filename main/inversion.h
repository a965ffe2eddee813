// The inversion of one spectrum: the measurement in curve slot 1 is fitted with the start-value
// estimates and fit steps of spec_type; slot 2 receives the fit, the window shows the fitted values
// and the residual, the forward values come back, and the fit table is written when fl_b_SaveInv
// is set. Reads and writes the global state (parameter records, par, spec, nspectra, the switches
// the sequences change: flag_aW during the fit, flag_L, fit_mode); the window is reached through
// main_view and fit_panels only.
#pragma once

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/spectrum_files.h"
#include "gui/view.h"
#include "model/fit_steps.h"

namespace kemu {

// What a fit shows in the window's panels beside the plot. The window implements it next to
// main_view; a view without it shows the fit in the plot only.
class fit_panels {
 public:
  virtual ~fit_panels() = default;
  // The fit-result panel (Frame_Res1) becomes visible.
  virtual void show_fit_results() = 0;
  // The parameter panel shows the fitted values and fit flags (Frame_r1.update_actual).
  virtual void update_actual() = 0;
  // The fit-result panel shows iteration_count and fit_resid, repainted at once.
  virtual void update_parameterlist() = 0;
  // The grey panel over the batch rows (PanelGray of Frame_Batch1) is shown.
  virtual void show_gray_panel() = 0;
  // The window's controls follow the state; the plot the fit has just drawn stays as it is.
  virtual void update_controls() = 0;
};
// The panels of the window behind `view`, or nullptr when it has none.
fit_panels* panels_of(main_view& view);

// Finalize_Invers redraws the plot only while this is set (initially true; image runs clear it).
extern bool fl_draw_fit;
// Finalize_Invers redraws the plot only while this is set too (initially true); the panels follow
// fl_draw_fit alone. An unattended image run clears it until its last fit.
extern bool fl_plot_fit;
// Finalize_Invers writes the fit table (with fl_b_SaveInv) only while this is set (initially
// true). Image runs clear it: every pixel would write its table over the same name.
extern bool fl_write_fit_table;

// The file and column that name the fit table written at the end of a fit; an empty file name
// stands for the loaded measurement (measurement.FName, measurement.YColumn). A series sets them
// for each spectrum it reads, so that the table is named after the spectrum fitted.
extern std::string fitted_file;
extern int fitted_column;

// A fit of one spectrum (not of an image's pixel) that ended with a fitted value or a residual
// that is not finite: it gives no result. Run_Invers throws it before the fit is shown, with the
// start values back in the records.
struct fit_not_finite : run_error {
  using run_error::run_error;
};

// Readies parameters and window: busy cursor, remember_fw, z.actual = 0 above water, fit flags
// that do not act on spec_type cleared, measurement name and y caption, model function, the
// state of flag_aW kept, the fit-result panel shown.
void Prepare_Invers(main_view& view);
// The whole fit of slot 1 (prepared here, except for each pixel of an image area). Throws
// fit_not_finite for a fit outside an image run that ends with a value that is not finite.
void Run_Invers(main_view& view);
// Slot 2 := the fitted spectrum; captions, colours and plot; the panels; outside an image area
// the cursor, flag_aW and the forward values restored; the fit table when fl_b_SaveInv.
void Finalize_Invers(main_view& view);

// The fit sequence of spec_type alone (estimates and fit steps), as Run_Invers runs it.
void run_fit_sequence();
// The fit modes (bit k for mode k, 1..4) whose ranges the fit sequence of spec_type uses.
unsigned fit_modes_in_use();
// Refuses (run_error naming the range and the weights file gew) a fit of spec_type whose sequence
// fits in a range with no weighted channel: a range outside the wavelengths of the grid, or one
// whose channels all have the weight 0. Every driver calls it before its first fit.
void check_fit_ranges();
// "Fit range k (from to to nm)", and "first to last nm".
std::string fit_range_text(int k);
std::string span_text(const wavelength_span& s);
// The fit ranges of the sequence of spec_type (fit_modes_in_use) that lie wholly outside the
// wavelengths or channels a measurement file covers, and those that reach beyond its channels,
// where the channels repeat the file's nearest value.
struct fit_ranges_beyond {
  std::vector<int> outside, beyond;
};
fit_ranges_beyond ranges_beyond(const wavelength_span& covered);
// Refuses (run_error naming the range, `file` and what it covers) a fit of a measurement that a
// fit range lies wholly outside; returns the warning that names the file, what it covers and each
// range that reaches beyond it ("" when all lie within).
std::string check_measurement_coverage(const std::string& file, const wavelength_span& covered);
// What the fit of spec_type with these settings does with the ticked parameters: `steps` as the
// fit's preparation leaves their flags (which the plan leaves as they are), `not_acting` the
// ticked ones that the preparation unticks because they do not act on spec_type.
struct fit_plan {
  free_parameters steps;
  std::vector<int> not_acting;
};
fit_plan plan_of_fit();
// Refuses (run_error) a fit in which the sequence of spec_type with these settings frees no ticked
// parameter (fit steps that run and estimates taken together), naming the ticked ones and what
// holds them; returns the warning that names the ticked parameters it leaves at their start values
// and what holds them ("" when it frees all). Every driver calls it before its first fit.
std::string check_free_parameters();
// The name of the fit table of a fit of column `column` of `file`: the result folder (dir_svInv)
// + the file name without folder and extension + "_col" + the column + "." + inv_ext.
std::string fit_table_name(const std::string& file, int column);

}  // namespace kemu
