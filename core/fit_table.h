// The fit-result table FITPARS.TXT of a series of inversions: its header, one line per inverted
// spectrum (fitted values, iterations, residual, and for simulated spectra the relative errors
// against the forward values), and the "mean=" and "max=" summary lines with their statistics.
// Reads the parameter records (fw, actual, fit, sv), flag_readfile, fl_multi, batch_par1..3,
// flag_shallow, tbottom_fill, spec_type, mask_ldBatch, version_text (the fit's iterations and
// residual come as arguments);
// a line of a simulated spectrum sets the forward values of the batch rows (par_index,
// set_par_value). Errors are in percent.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/checked_array.h"
#include "core/state.h"
#include "core/text_file.h"

namespace kemu {

// The 40 parameters of the table in their order (numbers of the parameter registry).
inline constexpr std::array<int, 40> fit_result_order = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 19, 18, 20,
    21, 22, 23, 24, 25, 26, 27, 28, 29, 50, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39};

// The open table.
extern line_file fitpars_file;

// Statistics of the lines written since the header.
extern int stat_count, stat_iter_sum, stat_iter_max;
extern double stat_resid_sum, stat_resid_max, stat_fill_sum, stat_fill_max, stat_fA_sum,
    stat_fA_max;
extern checked_array<double, 1, 3> stat_batch_sum, stat_batch_max;
extern checked_array<double, 1, n_parameters> stat_value_sum, stat_value_max, stat_error_sum,
    stat_error_max;

// Creates `folder` (ending in a path separator) when needed, then folder + "FITPARS.TXT" with the
// header, and resets the statistics. A folder that cannot be created ends the program
// (kemu::program_end "Cannot create directory").
void write_FITPARS_header(const std::string& folder);
// One line for the last fit: the spectrum's name, its column (shown when fl_multi), the batch-row
// values, and the fit's iteration count and residual (the fit engine's iteration_count and
// fit_resid); then the statistics.
void write_FITPARS_line(const std::string& name, int column, double v1, double v2, double v3,
                        int iterations, double residual);
// The line of a spectrum whose fit gave no result, as its values ended not finite: the cells of
// write_FITPARS_line up to the batch-row values (and the bottom fraction's forward value), then
// the reason; without line end, and counted in no statistics.
std::string FITPARS_not_fitted_line(const std::string& name, int column, double v1, double v2,
                                    double v3);
// The empty line, "mean=" and "max=" lines (the last without line end) when a line was counted,
// then the file is closed.
void write_FITPARS_summary();
// Closes the table without a summary.
void close_FITPARS();

// 100 (actual / fw - 1); 0 when actual and fw differ by less than 1e-12, and fw taken as 1e-12
// when its magnitude is below that.
double percent_error(const Fitparameters& p);
std::string percent_error_text(const Fitparameters& p);  // 3 significant digits

// ---- inner steps ----
void reset_statistics();
// Counts the line and adds the batch values, iterations, residual, values and (simulated spectra)
// errors of the last fit.
void add_iteration_stats(double v1, double v2, double v3, int iterations, double residual);
void add_errors();
// Sets the forward values of the batch rows to v1..v3, then appends the error cell of every
// parameter whose sv flag is set to the current line.
void write_error_columns(double v1, double v2, double v3);

}  // namespace kemu
