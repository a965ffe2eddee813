// Fit steps of every spectrum type: the choice of the per-channel model function, the step drivers
// (step k = 2, 3, 4 uses fit range, channel interval fit_dL and iteration limit MaxIter of fit mode
// k), the final single fits (fit mode 4), the tables of the parameters each step frees, the
// sensitivity weights of the deep-water R fit and the fitted spectrum of curve slot 2.
// Reads spec_type, the switches, fit_min/fit_max/fit_dL/MaxIter and curve slot 1 (the measurement);
// writes fit_mode, fit_channel_step, fit_data, par (values and map of the last step), the records'
// actual values, model_function, gew (deep-water R fit) and slot 2.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/state.h"
#include "model/fit_engine.h"

namespace kemu {

// model_function for spec_type and the switches flag_above (types 1, 2, 8) and flag_L (type 7);
// any other type leaves it unchanged.
void select_model_function();

// Slot 2 := model_function over the whole grid from the values in par (for type 0 the modelled
// irradiance, also when a measured Ed is in use), as it is, and its average over E_min..E_max.
void calc_model_spectrum();
// fit_resid := the cost of the parameter records' actual values over the final fit range (fit mode
// 4), nothing free; for a fit that ran no step, whose residual would otherwise be that of other
// values. fit_data receives the modelled values; fit_mode and fit_channel_step stay.
void residual_of_actual_values();

// ---- tables of the free parameters ----

// When a row of a step table applies.
enum class fit_condition : std::uint8_t {
  always,
  shallow,             // flag_shallow
  surf_inv,            // flag_surf_inv
  no_surf_inv,         // not flag_surf_inv
  above,               // flag_above
  below,               // not flag_above
  below_no_Ed,         // below water and flag_use_Ed off
  below_no_Ed_model1,  // as below_no_Ed, and Model_Ed = 1
  with_water,          // flag_aW (absorption includes pure water)
};

// Parameters first..last are freed (if fitted) or, for an exclusion, taken out again when the
// condition holds. Rows apply in order.
struct fit_rule {
  std::uint8_t first, last;
  fit_condition when = fit_condition::always;
  bool exclude = false;
};

// par.map := 0, then the rules in order; a parameter is freed only where par.fit is 1.
void apply_fit_rules(std::span<const fit_rule> rules);

// The selectors: par.map for step k of each spectrum type.
void select_fitpars_Ed(std::uint8_t k);
void select_fitpars_Lu(std::uint8_t k);
void select_fitpars_Rrs(std::uint8_t k);
void select_fitpars_Rrs_surf(std::uint8_t k);
void select_fitpars_R_sh(std::uint8_t k);
// Step 2 also replaces the weights gew by the sensitivity of the model to C_X, C_Mie and C_Y.
void select_fitpars_R_deep(std::uint8_t k);
void select_fitpars_R(std::uint8_t k);  // _R_sh when flag_shallow, else _R_deep

// ---- what the steps free, without fitting ----

// The step drivers by their tables.
enum class fit_driver : std::uint8_t {
  Ed,
  Lu,
  Rrs,
  Rrs_surf,
  R_sh,
  R_deep,
  specular,
  absorption,
  attenuation,
  bottom,
};
// The rules of step k of `driver` (the final single fits: k = 4); empty where the step frees
// nothing.
std::span<const fit_rule> step_rules(fit_driver driver, std::uint8_t k);

// One step of a fit as its sequence would run it.
struct planned_step {
  std::span<const fit_rule> rules;
  std::uint8_t k = 4;  // its fit range
  bool runs = true;    // its iteration limit lets it run
  // Its rules read flag_use_Ed as off (the Ed pre-fit of types 1 and 2 frees what a fit without a
  // measured Ed frees).
  bool without_measured_Ed = false;
};
// A ticked parameter that no step frees, and what holds it: the settings whose state keeps the
// steps from freeing it ("\"use Ed measurement\" on"), the iteration limits of the ranges that
// would free it, or the spectrum type (on this side of the water).
struct held_parameter {
  int number = 0;
  std::string held_by;
};
struct free_parameters {
  std::vector<int> free;             // ticked and freed (ascending parameter numbers)
  std::vector<held_parameter> held;  // ticked and left at their start values
};
// The parameters whose records' fit flag is 1, free where a step of `steps` that runs frees them
// or where `set_otherwise` (bit i for parameter i: values that estimates give) holds them, the
// others held. Reads the switches; changes nothing.
free_parameters plan_free_parameters(std::span<const planned_step> steps,
                                     std::uint64_t set_otherwise);

// gew := the normalised sum of the sensitivity spectra of the fitted ones of C_X, C_Mie and C_Y
// between actual and 2 actual over the wavelengths of step k. Weights that would be 0 (or not a
// number) over the whole final-fit range are not taken: gew keeps its values then. The measured
// Ed, the fluorescence spectra Lf and Rrsf and the other fit inputs are left as they were.
void set_sensitivity_weights(std::uint8_t k);

// One fit step in fit mode k with the free parameters that `select` marks (the drivers of the
// private types, model/private_model.h).
void run_fit_step(std::uint8_t k, void (*select)(std::uint8_t));

// ---- step drivers (k = 2, 3, 4) ----
// Each step reports the inputs of check_fit_inputs as errors before it fits.

// With flag_fluo, the fluorescence term of the fit from the records' actual values (copied into
// par): the start values before the first step. The drivers of Lu, Rrs and R refresh it after
// their step from the fitted values; their final step (k = 4) runs again from its values with
// their term, up to ten rounds, until the fitted values move less than their tolerances; where the
// rounds move along one line by a steady factor, the next starts where they would settle.
void fluorescence_of_actual_values();

// Downwelling irradiance with fit_Ed: the modelled irradiance is fitted to the measurement in slot
// 1 (not the measured Ed echoed back), the measured Ed record is kept, and model_function is as
// before afterwards (for types 1 and 2, in the Ed pre-fit, the type's own).
void invert_Ed(std::uint8_t k);
void invert_Lu(std::uint8_t k);
void invert_Rrs(std::uint8_t k);
void invert_Rrs_surf(std::uint8_t k);
void invert_R(std::uint8_t k);

// The Ed pre-fit of types 1 and 2: slot 1 := the measured Ed, invert_Ed(2) when MaxIter[2] > 1 and
// invert_Ed(4) when MaxIter[4] > 1, then slot 1 is put back as it was before.
void prefit_Ed();

// Final single fits, fit mode 4.
void invert_specular();
void invert_absorption();
void invert_attenuation();
void invert_bottom();

}  // namespace kemu
