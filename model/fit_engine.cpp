#include "model/fit_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/errors.h"
#include "core/reflection_factors.h"
#include "core/spectrum_files.h"
#include "model/fit_functions.h"
#include "model/guards.h"
#include "model/iop.h"

namespace kemu {

fit_model_function model_function = fit_Rrs_above;
std::uint8_t fit_mode = 1;
int iteration_count = 0;
double fit_resid = 0;
std::uint8_t n_fit = 0;
int n_fit_bottom = 0;
checked_array<int, 1, 4> fit_ch_min, fit_ch_max;
checked_array<fit_pair, 1, max_channels> fit_data;
checked_array<double, 1, 51> par_tol;
checked_array<simplex_point, 1, 51> simplex_vertices;
simplex_point simplex_steps, simplex_tol;
simplex_point best_point;
std::uint8_t n_vertices = 1;
std::uint8_t best_vertex = 1, worst_vertex = 1;
int iteration_limit = 0;
long long fit_evaluations = 0;
bool fit_unweighted = false;

namespace {

constexpr double tiny = 1e-12;
// A tenth of the start value below this share of the parameter's range is no usable step: the
// start lies at or near 0 on the scale of the parameter's values.
constexpr double unusable_step_share = 1e-6;
// A range wider than this (a maximum of 1e30, say) stands for an open bound, not for the scale of
// the parameter's values: its hundredth would step past every value that means something, with a
// tolerance to match. It steps as a range of this width.
constexpr double widest_step_range = 100;

// Trial points of one iteration (reflection, expansion, contraction) and the centroid.
simplex_point reflected, expanded, contracted, centroid;

void reset_fit_engine() {
  // The function select_model_function picks for the built-in settings (Rrs above the surface).
  model_function = fit_Rrs_above;
  fit_mode = 1;
  iteration_count = 0;
  fit_resid = 0;
  n_fit = 0;
  n_fit_bottom = 0;
  fit_ch_min.fill(1);
  fit_ch_max.fill(1);
  fit_data.fill(fit_pair{});
  par_tol.fill(0);
  for (int v = 1; v <= 51; ++v) simplex_vertices[v].fill(0);
  simplex_steps.fill(0);
  simplex_tol.fill(0);
  best_point.fill(0);
  n_vertices = 1;
  best_vertex = worst_vertex = 1;
  iteration_limit = 0;
  fit_evaluations = 0;
  fit_unweighted = false;
}
const bool reset_hook_added = add_reset_hook(reset_fit_engine);

// v folded back into [lo, hi] as between two mirrors at the bounds: a point beyond a bound costs
// what its mirror image inside the range costs. Clamped alone, all points beyond a bound would
// cost the same, and the simplex would drift there, far beyond the bound, until its iteration
// limit, or stay on the bound although the cost falls inside the range. Inside (and NaN) as it is.
double fold_into_range(double v, double lo, double hi) {
  if (!(v < lo || v > hi)) return v;
  const double range = hi - lo;
  if (!(range > 0) || std::isinf(v)) return v < lo ? lo : hi;
  double t = std::fmod(std::fabs(v - lo), 2 * range);
  if (t > range) t = 2 * range - t;
  return lo + t;
}

// The free parameters of x into par.c, folded into their bounds; x keeps its coordinates.
void simplex_to_par(const simplex_point& x) {
  // At most 50 free parameters, so j stays within x; slot i of par is raw()[i - 1].
  const std::uint8_t* map = par.map.raw();
  const double* lo = par.cmin.raw();
  const double* hi = par.cmax.raw();
  double* c = par.c.raw();
  const double* xs = x.raw();
  int j = 0;
  for (int i = 0; i < n_parameters; ++i) {
    if (map[i] != i + 1) continue;
    c[i] = fold_into_range(xs[j], lo[i], hi[i]);
    ++j;
  }
}

// The fluorescence term follows the quantum yield when that is free.
bool fluorescence_per_point() {
  return flag_fluo && par.map[14] == 14 && spec_type >= 1 && spec_type <= 3;
}

// Ties keep the earlier holder; the scan starts from the current best and worst.
void find_best_worst() {
  const int m = n_vertices;
  for (int k = 1; k <= m; ++k) {
    const double ck = simplex_vertices[k][m];
    if (ck < simplex_vertices[best_vertex][m]) best_vertex = static_cast<std::uint8_t>(k);
    if (ck > simplex_vertices[worst_vertex][m]) worst_vertex = static_cast<std::uint8_t>(k);
  }
}

void replace_worst(const simplex_point& x) {
  simplex_vertices[worst_vertex] = x;
}

bool converged() {
  const int m = n_vertices;
  const simplex_point& w = simplex_vertices[worst_vertex];
  const simplex_point& b = simplex_vertices[best_vertex];
  for (int k = 1; k <= m; ++k)
    if (!(std::fabs(w[k] - b[k]) <= simplex_tol[k])) return false;
  if (res_max > 0 && !(std::fabs(b[m]) <= res_max)) return false;
  return iteration_count >= min_iterations;
}

// The weighted sum of the cost over the channels lo, lo + step, ... last and the number of
// weighted channels N, for one residual mode (the switches are fixed for the whole loop).
template <bool logarithmic, int mode>
void weighted_sum(const double* g, const fit_pair* fd, int lo, int last, int step, double& sum,
                  int& N) {
  const double log_floor = std::log(tiny);
  for (int ch = lo; ch <= last; ch += step) {
    const double w = g[ch - 1];
    // A channel without weight adds nothing (not even a NaN of its model value).
    if (w == 0) continue;
    double m = fd[ch - 1].measured;
    double f = fd[ch - 1].modelled;
    if constexpr (logarithmic) {
      m = m > tiny ? std::log(m) : log_floor;
      f = f > tiny ? std::log(f) : log_floor;
    }
    double d;
    if constexpr (mode == 0) {
      const double t = f - m;
      d = t * t;
    } else if constexpr (mode == 1) {
      d = std::fabs(f - m);
    } else {
      d = std::fabs(1 - f / (std::fabs(m) <= tiny ? tiny : m));
    }
    sum += w * d;
    ++N;
  }
}

// The last channel of a range lo..hi taken with step; the first channel is taken even when the
// range is empty.
int last_fit_channel(int lo, int hi, int step) {
  return hi >= lo ? lo + (hi - lo) / step * step : lo;
}

}  // namespace

void set_fit_ranges() {
  for (int k = 1; k <= 4; ++k) {
    int lo = nearest_channel(fit_min[k]);
    if (lo < 1) lo = 1;
    fit_ch_min[k] = lo;
    int hi = nearest_channel(fit_max[k]);
    if (hi > Nchannels) hi = Nchannels;
    fit_ch_max[k] = hi;
  }
  range_ch_min = nearest_channel(400);
  if (range_ch_min < 1) range_ch_min = 1;
  range_ch_max = nearest_channel(800);
  if (range_ch_max > Nchannels) range_ch_max = Nchannels;
}

void fitpar_to_par(int i, const Fitparameters& rec) {
  par.c[i] = rec.actual;
  par.cmin[i] = rec.min;
  par.cmax[i] = rec.max;
  par.fit[i] = rec.fit;
}

void fitpars_to_par() {
  for (int i = 1; i <= n_parameters; ++i) fitpar_to_par(i, parameter(i));
  n_fit_bottom = 0;
  for (int i = 30; i <= 35; ++i)
    if (par.fit[i] == 1) ++n_fit_bottom;
}

void par_to_fitpars() {
  const double sun_before = sun.actual;
  for (int i = 1; i <= n_parameters; ++i) parameter(i).actual = par.c[i];
  // A fitted sun takes its reflection factors along, which the fit computed from it.
  if (sun.actual != sun_before) follow_sun(&Fitparameters::actual);
}

void set_fit_steps() {
  for (int i = 1; i <= n_parameters; ++i) {
    if (par.map[i] == i) {
      double s = std::fabs(par.c[i]) / 10;
      // A start value at or near 0 gives a step that never moves the parameter: a hundredth of
      // its range moves it (the tolerance follows the step).
      const double range = std::min(par.cmax[i] - par.cmin[i], widest_step_range);
      if (s < unusable_step_share * range) s = range / 100;
      if (s < tiny) s = tiny;
      par.step_c[i] = s;
    } else {
      par.step_c[i] = 0;
    }
    par_tol[i] = std::fabs(par.step_c[i] / 1000);
  }
}

void par_to_simplex() {
  simplex_point& x1 = simplex_vertices[1];
  x1.fill(0);
  int k = 0;
  for (int i = 1; i <= n_parameters; ++i) {
    if (par.map[i] != i) continue;
    ++k;
    // A start beyond a bound starts on it.
    const double v = par.c[i];
    x1[k] = v < par.cmin[i] ? par.cmin[i] : v > par.cmax[i] ? par.cmax[i] : v;
    simplex_steps[k] = par.step_c[i];
    simplex_tol[k] = par_tol[i];
  }
  n_fit = static_cast<std::uint8_t>(k);
  n_vertices = static_cast<std::uint8_t>(k + 1);
  x1[k + 1] = 0;
  simplex_steps[k + 1] = 0;
  simplex_tol[k + 1] = res_max;
}

void fluorescence_of_par() {
  // The forward routines compute the fluorescence from the forward values: the fit's values stand
  // in for them meanwhile.
  struct forward_values_back {
    checked_array<double, 1, n_parameters> fw;
    forward_values_back() {
      for (int i = 1; i <= n_parameters; ++i) fw[i] = parameter(i).fw;
    }
    ~forward_values_back() {
      for (int i = 1; i <= n_parameters; ++i) parameter(i).fw = fw[i];
    }
  } back;
  // The irradiance below the surface that the fluorescence computes on its way must not take the
  // place of the parts above it from which the fit makes its sky radiance.
  restore_on_exit<Attr_spec> keep_Edd(*Edd), keep_Edsr(*Edsr), keep_Edsa(*Edsa);
  for (int i = 1; i <= n_parameters; ++i) parameter(i).fw = par.c[i];
  calc_Rrsf(par.c[25], par.c[14]);
}

int channel_step_of(double from_nm, double dL_nm) {
  const int step = std::abs(nearest_channel(from_nm + dL_nm) - nearest_channel(from_nm));
  return step == 0 ? 1 : step;
}

int weighted_channels(int mode, int step) {
  const int lo = fit_ch_min[mode];
  const int last = last_fit_channel(lo, fit_ch_max[mode], step);
  int n = 0;
  for (int ch = lo; ch <= last; ch += step)
    if (gew->y[ch] != 0) ++n;
  return n;
}

bool fit_residual(simplex_point& x) {
  ++fit_evaluations;
  simplex_to_par(x);
  if (fluorescence_per_point()) fluorescence_of_par();
  if (flag_shallow && n_fit_bottom > 0) limit_fA_sum();

  const int lo = fit_ch_min[fit_mode];
  // A step below 1 would never leave the range.
  const int step = fit_channel_step > 0 ? fit_channel_step : 1;
  const int last = last_fit_channel(lo, fit_ch_max[fit_mode], step);
  const fit_model_function mf = model_function;
  if (mf == nullptr) throw run_error("No model function has been selected for the fit.");

  fit_pair* fd = fit_data.raw();  // fd[ch - 1] is channel ch
  evaluate_model_channels(mf, lo, last, step, fd);

  const double* g = gew->y.raw();
  const std::uint8_t mode = res_mode;
  double sum = 0;
  int N = 0;
  if (residual_log) {
    if (mode == 0)
      weighted_sum<true, 0>(g, fd, lo, last, step, sum, N);
    else if (mode == 1)
      weighted_sum<true, 1>(g, fd, lo, last, step, sum, N);
    else
      weighted_sum<true, 2>(g, fd, lo, last, step, sum, N);
  } else {
    if (mode == 0)
      weighted_sum<false, 0>(g, fd, lo, last, step, sum, N);
    else if (mode == 1)
      weighted_sum<false, 1>(g, fd, lo, last, step, sum, N);
    else
      weighted_sum<false, 2>(g, fd, lo, last, step, sum, N);
  }
  // Without any weighted channel there is no cost; NaN keeps a stale value from being taken.
  const double cost = N == 0      ? std::numeric_limits<double>::quiet_NaN()
                      : mode == 0 ? std::sqrt(sum) / N
                                  : sum / N;
  x[n_vertices] = cost;
  fit_resid = cost;
  return N > 0;
}

void simplex() {
  // Between the points of one simplex only the fit itself runs, so the input spectra stay as they
  // are, unless the fluorescence term is computed anew for each point.
  fit_terms_scope keep_terms(!fluorescence_per_point());
  fit_unweighted = false;
  iteration_limit = iteration_count + MaxIter[fit_mode];
  const int n = n_fit;
  const int m = n_vertices;
  auto& V = simplex_vertices;
  best_vertex = 1;
  worst_vertex = 1;

  // The weights of the range do not depend on the point: without any, the step ends here.
  if (!fit_residual(V[1])) {
    best_point = V[1];
    fit_unweighted = true;
    return;
  }
  const double root = std::sqrt(static_cast<double>(n + 1));
  const double div = (n + 1) * 1.414213562;
  for (int i = 2; i <= n + 1; ++i) {
    for (int j = 1; j <= n; ++j) V[i][j] = V[1][j] + simplex_steps[j] * root / div;
    V[i][i - 1] = V[1][i - 1] + simplex_steps[i - 1] * (root + n) / div;
    fit_residual(V[i]);
  }
  find_best_worst();

  do {
    ++iteration_count;
    const int w = worst_vertex;
    for (int j = 1; j <= n; ++j) {
      double s = 0;
      for (int k = 1; k <= n + 1; ++k)
        if (k != w) s += V[k][j];
      centroid[j] = s / n;
    }
    for (int j = 1; j <= n; ++j) reflected[j] = 2 * centroid[j] - V[w][j];
    fit_residual(reflected);
    if (reflected[m] <= V[best_vertex][m]) {
      replace_worst(reflected);
      for (int j = 1; j <= n; ++j) expanded[j] = 2 * V[worst_vertex][j] - centroid[j];
      fit_residual(expanded);
      if (expanded[m] <= V[best_vertex][m]) replace_worst(expanded);
    } else if (reflected[m] < V[w][m]) {
      // Only a point that costs less than the worst is progress: the mirror image of a point
      // beyond a bound costs as much, and taking it would swing the simplex between the two.
      replace_worst(reflected);
    } else {
      for (int j = 1; j <= n; ++j) contracted[j] = 0.5 * V[w][j] + 0.5 * centroid[j];
      fit_residual(contracted);
      if (contracted[m] <= V[w][m]) {
        replace_worst(contracted);
      } else {
        const int b = best_vertex;
        for (int k = 1; k <= n + 1; ++k) {
          for (int j = 1; j <= n; ++j) V[k][j] = 0.5 * V[k][j] + 0.5 * V[b][j];
          fit_residual(V[k]);
        }
      }
    }
    find_best_worst();
  } while (!converged() && iteration_count < iteration_limit);

  for (int j = 1; j <= n; ++j) best_point[j] = V[best_vertex][j];
  fit_residual(best_point);
}

void set_simplex_vertex(int v) {
  if (v < 1) v = 1;
  if (v > 50) v = 50;
  simplex_point& row = simplex_vertices[v];
  row.fill(0);
  int k = 0;
  for (int i = 1; i <= n_parameters; ++i)
    if (par.fit[i] == 1) row[++k] = par.c[i];
  n_fit = static_cast<std::uint8_t>(k);
  n_vertices = static_cast<std::uint8_t>(k + 1);
  fit_residual(row);
}

}  // namespace kemu
