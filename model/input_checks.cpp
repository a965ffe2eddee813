/*
 * Rejects inputs with which the model would give meaningless numbers by throwing run_error, whose
 * message names the value. check_fit_inputs chooses the checks by spec_type: it reads the sun
 * zenith angle from par.c[27] and Q from par.c[13]. check_start_values takes each fitted record's
 * actual value into its bounds, as the fit does, and refuses a magnitude above the largest float.
 * check_fixed_values does the same for the fixed values in par, but refuses one only when the
 * model function then gives a channel that is not finite.
 */
#include "model/input_checks.h"

#include <cmath>
#include <limits>
#include <string>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/optics.h"
#include "core/parameters.h"
#include "core/settings_layout.h"
#include "core/state.h"
#include "model/fit_engine.h"
#include "model/fit_functions.h"
#include "model/guards.h"

namespace kemu {

void check_sun_zenith(double sun) {
  // Exactly 90 degrees already fails, so a sun on the horizon is refused.
  if (sun < 90) return;
  throw run_error("Sun zenith angle sun = " + format_number(sun, 6) +
                  " degrees: the sun is at or below the horizon, the downwelling irradiance would "
                  "be negative. Give an angle below 90 degrees.");
}

bool reflectance_divides_by_Q() {
  return Model_f_rs != 0 || Model_R_rsB >= 2 || (flag_above && Model_R_rsA == 1);
}

void check_Q(double q) {
  // A Q up to tiny_value (1e-12), zero and negative values included, is refused only when some
  // reflectance model in use divides by it.
  if (q > tiny_value || !reflectance_divides_by_Q()) return;
  throw run_error("Q factor Q = " + format_number(q, 6) +
                  ": the reflectance models in use divide by Q. Give Q a value above 0.");
}

void check_specular_above_water(bool made_of_irradiance) {
  if (flag_above || !made_of_irradiance) return;
  throw run_error(
      "Specular reflectance with wavelength dependent surface reflections is the sky radiance "
      "reflected at the water surface over the irradiance above it; below the surface (\"above "
      "water\" off) it has no meaning. Tick \"above water\" (shown with Downwelling irradiance, "
      "Upwelling radiance and Remote sensing reflectance), or switch the wavelength dependent "
      "surface reflections off.");
}

void check_fit_inputs() {
  const int t = spec_type;
  if (t == 0 || t == 1 || t == 2 || t == 4) check_sun_zenith(par.c[27]);
  if (t == 1 || t == 2) check_Q(par.c[13]);
}

namespace {

// Doubles beyond this cannot be held by a result image's 32-bit values.
constexpr double largest_single = std::numeric_limits<float>::max();

std::string row_text(int k) {
  const std::optional<int> row = settings_row_of(&parameter(k));
  // settings_row_of gives no value for a parameter that is not in the settings file, and the
  // message then says so.
  return row ? "settings row " + std::to_string(*row) : "not a row of the settings file";
}

// The model function at the values in par, every channel of the grid finite, with the
// fluorescence that the fit computes from them; the fluorescence spectra stay as they were.
bool model_is_finite() {
  // Without a model function there is nothing to evaluate, so an oversized fixed value is not
  // refused.
  if (model_function == nullptr) return true;
  restore_on_exit<Attr_spec> keep_Lf(*Lf), keep_Rrsf(*Rrsf);
  if (flag_fluo) fluorescence_of_par();
  fit_channel_loop loop;
  for (int ch = 1; ch <= Nchannels; ++ch)
    if (!std::isfinite(model_function(ch))) return false;
  return true;
}

}  // namespace

void check_start_values() {
  for (int k = 1; k <= n_parameters; ++k) {
    const Fitparameters& p = parameter(k);
    if (p.fit != 1) continue;
    // For example, an actual value of 1e40 with bounds 0 to 1 becomes 1 and passes; only a value
    // above about 3.4e38 after clamping throws.
    const double start = p.actual < p.min ? p.min : p.actual > p.max ? p.max : p.actual;
    if (std::fabs(start) <= largest_single) continue;
    const std::string name(parameter_names[k - 1]);
    const std::string value = start == p.actual
                                  ? format_number(start, 6)
                                  : format_number(p.actual, 6) + ", taken into its bounds " +
                                        format_number(p.min, 6) + " to " + format_number(p.max, 6) +
                                        ", becomes " + format_number(start, 6);
    throw run_error("The start value of " + name + " (" + row_text(k) + "), " + value +
                    ", lies beyond what a result image holds (32-bit values, at most " +
                    format_number(largest_single, 6) +
                    " in magnitude): its fit gives no finite result. Give " + name +
                    " a start value within that range.");
  }
}

void check_fixed_values() {
  for (int k = 1; k <= n_parameters; ++k) {
    // Fitted parameters are left to check_start_values. One evaluation reads all of par at once,
    // so a finite model clears every remaining fixed value and ends the loop; otherwise the first
    // oversized fixed value is named.
    if (par.fit[k] == 1 || std::fabs(par.c[k]) <= largest_single) continue;
    // A value that the model does not read (or that leaves it finite) is no reason to refuse.
    if (model_is_finite()) return;
    const std::string name(parameter_names[k - 1]);
    throw run_error("The value of " + name + " (" + row_text(k) + "), " +
                    format_number(par.c[k], 6) +
                    ", which the fit keeps fixed, lies beyond single precision (at most " +
                    format_number(largest_single, 6) +
                    " in magnitude): the model gives no finite spectrum with it. Give " + name +
                    " a value within that range.");
  }
}

}  // namespace kemu
