// The machinery of every fit step: fit ranges in channels, the copies between the parameter
// records and par, initial steps and tolerances, the cost of a trial point (weighted residual of
// model_function against fit_data over the channels of fit range fit_mode) and the downhill
// simplex. Reads gew, fit_min/fit_max, MaxIter, res_mode, residual_log, res_max, min_iterations,
// fit_channel_step, flag_fluo, flag_shallow, spec_type; writes par, the records' actual values and
// the state declared below.
#pragma once

#include <cstdint>

#include "core/checked_array.h"
#include "core/state.h"

namespace kemu {

// The per-channel model function of the fit: channel in, modelled value out, from par.c. Set by
// select_model_function; the only callback of the program.
using fit_model_function = double (*)(int channel);
extern fit_model_function model_function;

extern std::uint8_t fit_mode;  // fit range and iteration limit in use, 1..4
extern int iteration_count;    // simplex iterations, counted on through the steps of one fit
extern double fit_resid;       // cost of the last evaluated point (NaN: no weighted channel)
extern std::uint8_t n_fit;     // number of free parameters of the current simplex
extern int n_fit_bottom;       // fitted bottom fractions (slots 30..35), set by fitpars_to_par

// First and last channel of each fit range.
extern checked_array<int, 1, 4> fit_ch_min, fit_ch_max;

// Measured value (filled by the step drivers) and modelled value (filled by fit_residual).
struct fit_pair {
  double measured = 0;
  double modelled = 0;
};
extern checked_array<fit_pair, 1, max_channels> fit_data;

// A trial point: the free parameters in ascending parameter number, then its cost at n_fit + 1.
using simplex_point = checked_array<double, 1, 51>;
extern checked_array<double, 1, 51> par_tol;  // tolerance by parameter number
extern checked_array<simplex_point, 1, 51> simplex_vertices;
extern simplex_point simplex_steps, simplex_tol;  // per column; the cost column has 0 and res_max
extern simplex_point best_point;
extern std::uint8_t n_vertices;  // n_fit + 1, also the index of the cost column
extern std::uint8_t best_vertex, worst_vertex;
extern int iteration_limit;

// Evaluations of fit_residual since the start (for counts in tests and benchmarks).
extern long long fit_evaluations;
// Set by simplex when its step ended at once because no channel of the fit range has a non-zero
// weight; fit_resid is NaN then.
extern bool fit_unweighted;

// fit_ch_min/max of the four ranges from fit_min/fit_max (clipped to 1..Nchannels), and
// range_ch_min/max from 400 and 800 nm.
void set_fit_ranges();
// The channel step of a fit range that starts at from_nm with the interval dL_nm: the channels
// between from_nm and from_nm + dL_nm, at least 1.
int channel_step_of(double from_nm, double dL_nm);
// The channels of fit range `mode` taken with `step`, as fit_residual takes them, whose weight in
// gew is not 0.
int weighted_channels(int mode, int step);
// Value, bounds and fit flag of one record into slot i (1..50) of par.
void fitpar_to_par(int i, const Fitparameters& rec);
// All 50 records into par; then n_fit_bottom.
void fitpars_to_par();
// The values of par back into the records' actual; rho_dd and rho_ds follow the sun there
// (follow_sun).
void par_to_fitpars();
// Step |c|/10 for the parameters free in par.map (for a start at or near 0, where |c|/10 is below
// a millionth of the range cmax - cmin, a hundredth of that range, a range wider than 100 taken as
// 100; at least 1e-12), 0 for the others; tolerance |step|/1000.
void set_fit_steps();
// Vertex 1 (par.c, a value beyond a bound on the bound) and the column tables from par; n_fit and
// n_vertices.
void par_to_simplex();
// Minimises the cost from vertex 1; leaves the best point (within the bounds) in par.c, its model
// values in fit_data and its cost in fit_resid.
void simplex();
// Evaluates x: its free parameters (folded into their bounds as by mirrors) into par.c, the model
// over the fit range, the cost into x[n_vertices] and fit_resid. False when no channel of the range
// has a non-zero weight; the cost is NaN then.
bool fit_residual(simplex_point& x);
// The fluorescence spectra Rrsf and Lf (with Ed0, Kd, kLuW on the way) from the values in par at
// depth c[25] and quantum yield c[14]: the fit's own values, not the forward values. The forward
// values and the irradiance parts Edd, Edsr, Edsa (the fit's sky radiance) are back afterwards.
void fluorescence_of_par();
// Row v (clamped to 1..50) from the parameters whose fit flag is 1, then evaluated; sets n_fit and
// n_vertices from the fit flags.
void set_simplex_vertex(int v);

}  // namespace kemu
