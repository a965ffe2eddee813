#include "model/fit_steps.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "core/component_spectra.h"
#include "core/errors.h"
#include "core/spectrum_files.h"
#include "model/fit_functions.h"
#include "model/forward.h"
#include "model/guards.h"
#include "model/input_checks.h"
#include "model/measured_Ed.h"
#include "model/private_model.h"
#include "model/sensitivity.h"

namespace kemu {

namespace {

using W = fit_condition;

struct fit_step_table {
  std::uint8_t step;
  std::span<const fit_rule> rules;
};

// ---- free parameters of each step (parameter numbers as in the parameter table) ----

// Downwelling irradiance.
constexpr fit_rule Ed_2[] = {{20, 20}};
constexpr fit_rule Ed_4[] = {{27, 27},
                             {18, 23, W::above},
                             {18, 19, W::below_no_Ed},
                             {20, 21, W::below_no_Ed_model1},
                             {22, 23, W::below_no_Ed},
                             {1, 17, W::below},
                             {24, 25, W::below},
                             {36, 36, W::below},
                             {46, 46, W::below}};
constexpr fit_step_table Ed_steps[] = {{2, Ed_2}, {4, Ed_4}};

// Upwelling radiance.
constexpr fit_rule Lu_2[] = {{7, 7}, {13, 13}, {15, 17}, {37, 39, W::surf_inv}};
constexpr fit_rule Lu_3[] = {{1, 1}, {9, 10}, {13, 13}, {37, 39, W::surf_inv}};
constexpr fit_rule Lu_4[] = {{1, 50}, {37, 39, W::no_surf_inv, true}};
constexpr fit_step_table Lu_steps[] = {{2, Lu_2}, {3, Lu_3}, {4, Lu_4}};

// Remote sensing reflectance, surface reflection not wavelength dependent.
constexpr fit_rule Rrs_2[] = {{7, 7}, {15, 15}, {26, 26, W::shallow}};
constexpr fit_rule Rrs_3[] = {{1, 1}, {9, 10}, {13, 13}, {26, 26, W::shallow}};
constexpr fit_rule Rrs_4[] = {{1, 50}, {19, 19, W::always, true}, {37, 44, W::always, true}};
constexpr fit_step_table Rrs_steps[] = {{2, Rrs_2}, {3, Rrs_3}, {4, Rrs_4}};

// Remote sensing reflectance, wavelength-dependent surface reflections.
constexpr fit_rule Rrs_surf_2[] = {{7, 8}, {13, 13}, {15, 15}, {26, 26, W::shallow}};
constexpr fit_rule Rrs_surf_3[] = {{1, 6}, {9, 9}, {13, 13}, {26, 26, W::shallow}};
constexpr fit_rule Rrs_surf_4[] = {{1, 50}};
constexpr fit_step_table Rrs_surf_steps[] = {{2, Rrs_surf_2}, {3, Rrs_surf_3}, {4, Rrs_surf_4}};

// Irradiance reflectance, shallow water.
constexpr fit_rule R_sh_2[] = {{7, 9}, {26, 26}};
constexpr fit_rule R_sh_3[] = {{1, 1}, {9, 10}, {26, 26}};
constexpr fit_rule R_sh_4[] = {{1, 50}, {13, 23, W::always, true}, {29, 29, W::always, true}};
constexpr fit_step_table R_sh_steps[] = {{2, R_sh_2}, {3, R_sh_3}, {4, R_sh_4}};

// Irradiance reflectance, deep water.
constexpr fit_rule R_deep_2[] = {{7, 9}};
constexpr fit_rule R_deep_3[] = {{1, 1}, {9, 10}};
constexpr fit_rule R_deep_4[] = {
    {1, 50}, {13, 23, W::always, true}, {25, 26, W::always, true}, {28, 35, W::always, true}};
constexpr fit_step_table R_deep_steps[] = {{2, R_deep_2}, {3, R_deep_3}, {4, R_deep_4}};

// Final single fits.
constexpr fit_rule specular_rules[] = {{15, 23}, {37, 39}, {50, 50}};
constexpr fit_rule absorption_rules[] = {{1, 6}, {9, 10}, {12, 12, W::with_water}};
constexpr fit_rule attenuation_rules[] = {{1, 12}, {27, 27}};
constexpr fit_rule bottom_rules[] = {{30, 35}};
constexpr fit_step_table specular_steps[] = {{4, specular_rules}};
constexpr fit_step_table absorption_steps[] = {{4, absorption_rules}};
constexpr fit_step_table attenuation_steps[] = {{4, attenuation_rules}};
constexpr fit_step_table bottom_steps[] = {{4, bottom_rules}};

// The step tables of each driver, in the order of fit_driver.
constexpr std::span<const fit_step_table> driver_steps[] = {
    Ed_steps,     Lu_steps,       Rrs_steps,        Rrs_surf_steps,    R_sh_steps,
    R_deep_steps, specular_steps, absorption_steps, attenuation_steps, bottom_steps};

bool holds(fit_condition w) {
  switch (w) {
    case W::always:
      return true;
    case W::shallow:
      return flag_shallow;
    case W::surf_inv:
      return flag_surf_inv;
    case W::no_surf_inv:
      return !flag_surf_inv;
    case W::above:
      return flag_above;
    case W::below:
      return !flag_above;
    case W::below_no_Ed:
      return !flag_above && !flag_use_Ed;
    case W::below_no_Ed_model1:
      return !flag_above && !flag_use_Ed && Model_Ed == 1;
    case W::with_water:
      return flag_aW;
  }
  return false;
}

std::span<const fit_rule> rules_of(std::span<const fit_step_table> tables, std::uint8_t k) {
  for (const fit_step_table& t : tables)
    if (t.step == k) return t.rules;
  return {};
}

void select_step(std::span<const fit_step_table> tables, std::uint8_t k) {
  apply_fit_rules(rules_of(tables, k));
}

// Whether `rules` free parameter i (when it is fitted), as apply_fit_rules decides.
bool rules_free(std::span<const fit_rule> rules, int i) {
  bool freed = false;
  for (const fit_rule& r : rules)
    if (i >= r.first && i <= r.last && holds(r.when)) freed = !r.exclude;
  return freed;
}

std::string on_off(bool on) {
  return on ? " on" : " off";
}

// The setting behind condition w as it stands; "" where only the side of the water (or nothing)
// decides.
std::string setting_of(fit_condition w) {
  switch (w) {
    case W::shallow:
      return "\"shallow water\"" + on_off(flag_shallow);
    case W::surf_inv:
    case W::no_surf_inv:
      return "\"wavelength dependent surface reflections\"" + on_off(flag_surf_inv);
    case W::below_no_Ed:
      return flag_above ? "" : "\"use Ed measurement\"" + on_off(flag_use_Ed);
    case W::below_no_Ed_model1:
      if (flag_above) return "";
      if (flag_use_Ed) return "\"use Ed measurement\" on";
      return Model_Ed == 1 ? ""
                           : "the depth dependency Ed(z) = Ed(0) * exp{-Kd*z} (Options > Models)";
    case W::with_water:
      return "\"include pure water\"" + on_off(flag_aW);
    case W::always:
    case W::above:
    case W::below:
      return "";
  }
  return "";
}

bool is_water_side(fit_condition w) {
  return w == W::above || w == W::below || w == W::below_no_Ed || w == W::below_no_Ed_model1;
}

// What holds ticked parameter i, which no running step of `steps` frees.
std::string held_by(std::span<const planned_step> steps, int i) {
  std::vector<std::string> reasons;
  const auto add = [&reasons](const std::string& r) {
    if (std::find(reasons.begin(), reasons.end(), r) == reasons.end()) reasons.push_back(r);
  };
  bool side = false;
  for (const planned_step& step : steps) {
    restore_on_exit<bool> keep_use_Ed(flag_use_Ed);
    if (step.without_measured_Ed) flag_use_Ed = false;
    if (rules_free(step.rules, i)) {
      add("max. Iterations of fit range " + std::to_string(step.k) + " at 1 or less");
      continue;
    }
    for (const fit_rule& r : step.rules) {
      if (i < r.first || i > r.last || holds(r.when) != r.exclude) continue;
      if (const std::string setting = setting_of(r.when); !setting.empty())
        add(setting);
      else if (is_water_side(r.when))
        side = true;
    }
  }
  if (!reasons.empty()) {
    std::string text = reasons[0];
    for (std::size_t k = 1; k < reasons.size(); ++k) text += ", " + reasons[k];
    return text;
  }
  return side ? std::string("the spectrum type ") + (flag_above ? "above" : "below") + " water"
              : "the spectrum type";
}

using selector = void (*)(std::uint8_t);

// Whether the fluorescence term follows the fitted values after each step: unless the cost of
// every trial point recomputes it already (quantum yield free).
bool fluorescence_per_step() {
  const bool per_point = par.map[14] == 14 && spec_type >= 1 && spec_type <= 3;
  return flag_fluo && !per_point;
}

void refresh_fluorescence() {
  if (fluorescence_per_step()) fluorescence_of_par();
}

// One fit step k with the free parameters of `select`; with modelled_Ed the fit models the
// irradiance also where the settings name a measured one (which still decides what is freed).
void run_step(std::uint8_t k, selector select, bool refresh_bbS, bool modelled_Ed = false) {
  fit_mode = k;
  fit_channel_step = channel_step_of(fit_min[k], fit_dL[k]);
  fitpars_to_par();
  for (int ch = 1; ch <= Nchannels; ++ch) fit_data[ch].measured = spec[1]->y[ch];
  if (refresh_bbS) {
    const double n_now = par.c[11];
    for (int ch = 1; ch <= Nchannels; ++ch) fit_bbS(n_now, ch);
  }
  select(k);
  check_fit_inputs();
  set_fit_steps();
  par_to_simplex();
  {
    restore_on_exit<bool> keep_use_Ed(flag_use_Ed);
    if (modelled_Ed) flag_use_Ed = false;
    simplex();
  }
  par_to_fitpars();
}

// Rounds of the final step at most, each with the fluorescence term of the previous round's values.
constexpr int max_fluorescence_rounds = 10;
// Extrapolation of the rounds: least cosine between two moves on one line, and largest factor q
// between them (q/(1 - q) <= 19: the fixed point at most 19 moves away).
constexpr double moves_on_a_line = 0.9;
constexpr double largest_move_factor = 0.95;

// The values of the parameters in par.
using fitted_values = checked_array<double, 1, n_parameters>;

// The free parameters of the last step moved less than their tolerances since `before`.
bool settled(const fitted_values& before) {
  for (int i = 1; i <= n_parameters; ++i)
    if (par.map[i] == i && !(std::fabs(par.c[i] - before[i]) <= par_tol[i])) return false;
  return true;
}

double weighted_dot(const fitted_values& u, const fitted_values& v) {
  double s = 0;
  for (int i = 1; i <= n_parameters; ++i)
    if (par.map[i] == i) s += u[i] * v[i] / (par_tol[i] * par_tol[i]);
  return s;
}

// The rounds are a fixed-point iteration: a round maps its start values x to the fit G(x) with the
// term of x. Where the term weighs much against a weakly determined parameter (C[0] against C_Y),
// G moves its values along one direction by a nearly constant factor each round, so that they
// settle slowly or move away. From three values in a row, x0, x1 = G(x0), x2 = G(x1), whose moves
// point along one line, the fixed point is x2 + q/(1 - q) (x2 - x1), q the factor of the moves
// (Aitken's extrapolation), kept within the bounds. False where the moves do not follow one line
// or q is too near 1 for a usable step.
bool extrapolate_fixed_point(const fitted_values& x0, const fitted_values& x1, fitted_values& x2) {
  fitted_values d1{}, d2{};
  for (int i = 1; i <= n_parameters; ++i) {
    if (par.map[i] != i) continue;
    d1[i] = x1[i] - x0[i];
    d2[i] = x2[i] - x1[i];
  }
  const double d11 = weighted_dot(d1, d1), d22 = weighted_dot(d2, d2), d12 = weighted_dot(d1, d2);
  if (!(d11 > 0 && d22 > 0)) return false;
  if (!(std::fabs(d12) >= moves_on_a_line * std::sqrt(d11 * d22))) return false;
  const double q = d12 / d11;
  // Moves that grow (q >= 1) have no fixed point ahead of them on the line.
  if (!(q > -1 && q <= largest_move_factor)) return false;
  const double f = q / (1 - q);
  for (int i = 1; i <= n_parameters; ++i)
    if (par.map[i] == i) x2[i] = std::clamp(x2[i] + f * d2[i], par.cmin[i], par.cmax[i]);
  return true;
}

// Step k, then the fluorescence term of its values. A step fits against the term of the values it
// starts from, so a start far from the spectrum leaves the final values where that term puts
// them: the final step runs again from its values with their term until they settle.
void run_step_with_fluorescence(std::uint8_t k, selector select, bool refresh_bbS) {
  // The start values of the rounds since the last extrapolation: x[0], x[1] = G(x[0]), ...
  fitted_values x[3];
  int known = 1;
  for (int i = 1; i <= n_parameters; ++i) x[0][i] = parameter(i).actual;
  run_step(k, select, refresh_bbS);
  refresh_fluorescence();
  if (k != 4) return;
  for (int round = 2; round <= max_fluorescence_rounds && fluorescence_per_step(); ++round) {
    fitted_values before;
    for (int i = 1; i <= n_parameters; ++i) before[i] = par.c[i];
    x[known++] = before;
    if (known == 3) {
      if (extrapolate_fixed_point(x[0], x[1], x[2])) {
        for (int i = 1; i <= n_parameters; ++i) par.c[i] = x[2][i];
        par_to_fitpars();
        refresh_fluorescence();
        for (int i = 1; i <= n_parameters; ++i) before[i] = par.c[i];
        x[0] = before;
        known = 1;
      } else {
        x[0] = x[1];
        x[1] = x[2];
        known = 2;
      }
    }
    run_step(k, select, refresh_bbS);
    refresh_fluorescence();
    if (settled(before)) break;
  }
}

void select_specular(std::uint8_t) {
  apply_fit_rules(specular_rules);
}
void select_absorption(std::uint8_t) {
  apply_fit_rules(absorption_rules);
}
void select_attenuation(std::uint8_t) {
  apply_fit_rules(attenuation_rules);
}
void select_bottom(std::uint8_t) {
  apply_fit_rules(bottom_rules);
}

// Largest weight magnitude over the final-fit range, and whether every weight is a number.
bool weights_usable(const spektrum& w) {
  for (int ch = 1; ch <= Nchannels; ++ch)
    if (!std::isfinite(w[ch])) return false;
  int c1 = nearest_channel(fit_min[4]);
  int c2 = std::min(nearest_channel(fit_max[4]), Nchannels);
  for (int ch = c1; ch <= c2; ++ch)
    if (w[ch] != 0) return true;
  return false;
}

}  // namespace

// ---- model function and fitted spectrum ----

void select_model_function() {
  struct model_choice {
    const bool* when;  // switch that picks `on`; nullptr: always `on`
    fit_model_function on, off;
  };
  const model_choice choices[] = {
      {nullptr, fit_Ed, fit_Ed},
      {&flag_above, fit_Lu_above, fit_Lu_below},
      {&flag_above, fit_Rrs_above, fit_Rrs_below},
      {nullptr, fit_R, fit_R},
      {nullptr, fit_Rsurf, fit_Rsurf},
      {nullptr, fit_a, fit_a},
      {nullptr, fit_Kd, fit_Kd},
      {&flag_L, fit_bottom_Rrs, fit_bottom_albedo},
      {&flag_above, private_fit_function, private_fit_function_2},
      {nullptr, private_fit_function_3, private_fit_function_3},
  };
  if (spec_type >= std::size(choices)) return;
  const model_choice& c = choices[spec_type];
  model_function = c.when != nullptr && !*c.when ? c.off : c.on;
}

void calc_model_spectrum() {
  const fit_model_function mf = model_function;
  if (mf == nullptr) throw run_error("No model function has been selected for the fit.");
  Attr_spec& fit = *spec[2];
  {
    // The fitted irradiance is the model's, not the measured Ed that the fit compared it with.
    const bool modelled_Ed = spec_type == 0 && mf == fit_Ed;
    measured_Ed_scope keep_measured_Ed;
    restore_on_exit<bool> keep_use_Ed(flag_use_Ed);
    if (modelled_Ed) flag_use_Ed = false;
    fit_channel_loop loop;
    for (int ch = 1; ch <= Nchannels; ++ch) fit.y[ch] = mf(ch);
  }
  // Not averaged over the channels: the model averages the irradiance parts where the forward
  // model does, and the curve of the fit is the model at the fitted values, as the cost saw it.
  average_range(fit);
}

void residual_of_actual_values() {
  restore_on_exit<std::uint8_t> keep_mode(fit_mode);
  restore_on_exit<int> keep_step(fit_channel_step);
  fit_mode = 4;
  fit_channel_step = channel_step_of(fit_min[4], fit_dL[4]);
  fitpars_to_par();
  for (int ch = 1; ch <= Nchannels; ++ch) fit_data[ch].measured = spec[1]->y[ch];
  // The reflectances are modelled with the specific backscattering of the current exponent n, as
  // their steps do.
  if (spec_type == 2 || spec_type == 3)
    for (int ch = 1; ch <= Nchannels; ++ch) fit_bbS(par.c[11], ch);
  apply_fit_rules({});
  par_to_simplex();
  fit_residual(simplex_vertices[1]);
}

// ---- what the steps free ----

std::span<const fit_rule> step_rules(fit_driver driver, std::uint8_t k) {
  return rules_of(driver_steps[static_cast<std::size_t>(driver)], k);
}

free_parameters plan_free_parameters(std::span<const planned_step> steps,
                                     std::uint64_t set_otherwise) {
  free_parameters plan;
  for (int i = 1; i <= n_parameters; ++i) {
    if (parameter(i).fit != 1) continue;
    bool freed = (set_otherwise >> i & 1u) != 0;
    for (const planned_step& step : steps) {
      if (freed) break;
      restore_on_exit<bool> keep_use_Ed(flag_use_Ed);
      if (step.without_measured_Ed) flag_use_Ed = false;
      freed = step.runs && rules_free(step.rules, i);
    }
    if (freed)
      plan.free.push_back(i);
    else
      plan.held.push_back({i, held_by(steps, i)});
  }
  return plan;
}

// ---- selectors ----

void apply_fit_rules(std::span<const fit_rule> rules) {
  for (int i = 1; i <= n_parameters; ++i) par.map[i] = 0;
  for (const fit_rule& r : rules) {
    if (!holds(r.when)) continue;
    for (int i = r.first; i <= r.last; ++i) {
      if (r.exclude)
        par.map[i] = 0;
      else if (par.fit[i] == 1)
        par.map[i] = static_cast<std::uint8_t>(i);
    }
  }
}

void select_fitpars_Ed(std::uint8_t k) {
  select_step(Ed_steps, k);
}
void select_fitpars_Lu(std::uint8_t k) {
  select_step(Lu_steps, k);
}
void select_fitpars_Rrs(std::uint8_t k) {
  select_step(Rrs_steps, k);
}
void select_fitpars_Rrs_surf(std::uint8_t k) {
  select_step(Rrs_surf_steps, k);
}
void select_fitpars_R_sh(std::uint8_t k) {
  select_step(R_sh_steps, k);
}
void select_fitpars_R_deep(std::uint8_t k) {
  select_step(R_deep_steps, k);
  if (k == 2) set_sensitivity_weights(k);
}
void select_fitpars_R(std::uint8_t k) {
  if (flag_shallow)
    select_fitpars_R_sh(k);
  else
    select_fitpars_R_deep(k);
}

void set_sensitivity_weights(std::uint8_t k) {
  const forward_fn forward = forward_routine(spec_type);
  Attr_spec* model = forward_spectrum(spec_type);
  spektrum w{};
  if (forward != nullptr && model != nullptr) {
    // The forward model runs here in the middle of a fit: what the fit reads besides the
    // parameters stays as it was (a measured Ed the forward routines keep themselves).
    restore_on_exit<Attr_spec> keep_Rrsf(*Rrsf);
    restore_on_exit<Attr_spec> keep_Lf(*Lf);
    const double lo = fit_min[k], hi = fit_max[k];
    const std::uint8_t numbers[] = {7, 8, 9};
    for (std::uint8_t no : numbers) {
      const Fitparameters& p = parameter(no);
      if (p.fit != 1) continue;
      spektrum s{};
      sensitivity_spectrum(s, no, p.actual, 2 * p.actual, lo, hi, forward, *model);
      for (int ch = 1; ch <= Nchannels; ++ch) w[ch] += s[ch];
    }
  }
  normalise_to_max(w, fit_min[4], fit_max[4]);
  // Weights of 0 over the whole final range would leave this and every later fit without a
  // residual: the previous weights stay then.
  if (!weights_usable(w)) return;
  for (int ch = 1; ch <= Nchannels; ++ch) gew->y[ch] = w[ch];
}

// ---- step drivers ----

void run_fit_step(std::uint8_t k, void (*select)(std::uint8_t)) {
  run_step(k, select, false);
}

void invert_Ed(std::uint8_t k) {
  // Fit the modelled irradiance (not the measured one echoed back) and leave the measured Ed and,
  // in the pre-fit of another type, that type's model function as they were. fit_Ed stores the
  // modelled irradiance in the Ed record.
  restore_on_exit<fit_model_function> keep_model(model_function);
  measured_Ed_scope keep_measured_Ed;
  restore_on_exit<bool> keep_use_Ed(flag_use_Ed);
  // The pre-fit of another type frees the parameters of a fit without a measured Ed.
  if (spec_type != 0) flag_use_Ed = false;
  model_function = fit_Ed;
  run_step(k, select_fitpars_Ed, false, true);
}

void fluorescence_of_actual_values() {
  if (!flag_fluo) return;
  fitpars_to_par();
  fluorescence_of_par();
}

void invert_Lu(std::uint8_t k) {
  run_step_with_fluorescence(k, select_fitpars_Lu, false);
  if (flag_above) Lr->ParText = "Radiance reflected at the water surface (mW m^-2 nm^-1 sr^-1)";
}

void invert_Rrs(std::uint8_t k) {
  run_step_with_fluorescence(k, select_fitpars_Rrs, true);
}

void invert_Rrs_surf(std::uint8_t k) {
  run_step_with_fluorescence(k, select_fitpars_Rrs_surf, true);
}

void invert_R(std::uint8_t k) {
  run_step_with_fluorescence(k, select_fitpars_R, true);
}

void prefit_Ed() {
  restore_on_exit<Attr_spec> keep_slot(*spec[1]);
  *spec[1] = *Ed;
  if (MaxIter[2] > 1) invert_Ed(2);
  if (MaxIter[4] > 1) invert_Ed(4);
}

void invert_specular() {
  run_step(4, select_specular, false);
}

void invert_absorption() {
  run_step(4, select_absorption, false);
}

void invert_attenuation() {
  run_step(4, select_attenuation, false);
}

void invert_bottom() {
  run_step(4, select_bottom, false);
}

}  // namespace kemu
