/*
 * Implements private types 8 and 9 as forward routines and fit functions. The forward routines
 * fill tA, tR, tC, t_sum, Ed and Stest from forward values (.fw), while the fit functions evaluate
 * the same formulas per channel from par.c. Shared state: measured_Ed holds the measurement, and
 * written_Ed with wrote_Ed hold the last Ed this file wrote. private_measured_Ed compares the Ed
 * record with that copy to decide whether the record holds a new measurement. The fit functions
 * read tA, tR, tC and measured_Ed, so invert_private_1 refreshes these before fitting.
 */
#include "model/private_model.h"

#include <algorithm>
#include <cmath>

#include "model/atmosphere.h"
#include "model/attenuation.h"
#include "model/fit_functions.h"
#include "model/fit_steps.h"
#include "model/guards.h"
#include "model/input_checks.h"
#include "model/reflectance.h"

namespace kemu {

namespace {

// Filled only by private_measured_Ed; private_fit_function reads this copy directly.
Attr_spec measured_Ed;  // the measurement that type 8 attenuates
spektrum written_Ed{};  // what this model last wrote into the Ed record
bool wrote_Ed = false;

// The bool exists only so that add_reset_hook runs during static initialization.
const bool reset_registered = add_reset_hook([] {
  measured_Ed = Attr_spec{};
  wrote_Ed = false;
});

void note_written_Ed() {
  Ed->sim = true;
  written_Ed = Ed->y;
  wrote_Ed = true;
}

// Mixture above water, or no measurement to keep.
bool mixture_is_Ed() {
  // True when this model may replace Ed with its mixture.
  return (spec_type == 8 && flag_above) || !flag_use_Ed;
}

double dust(int ch, double alpha) {
  // Example: at a wavelength of 2·Lambda_M with alpha = 1, the term is 2^-1 = 0.5.
  return std::pow(x_axis->y[ch] / Lambda_M, -alpha);
}

double attenuation_exponent(double K, double depth) {
  // Floors the exponent at -100; for example, K = 0.5 and depth 300 gives -150, which is used as
  // -100.
  return std::max(-K * depth, -100.0);
}

double sky_ratio(double Tr, double Ta, double F, double fdd, double fds, double gdd, double gdsr,
                 double gdsa) {
  const double direct = Tr * Ta;
  const double rayleigh = 0.5 * (1 - std::pow(Tr, 0.95));
  const double aerosol = std::pow(Tr, 1.5) * (1 - Ta) * F;
  // Guards against a zero sum. With Tr = Ta = 1, the Rayleigh and aerosol terms vanish and the
  // ratio reduces to fdd·gdd.
  const double D = clamp_divisor(direct + rayleigh + aerosol);
  return (fdd * gdd * direct + fds * gdsr * rayleigh + fds * gdsa * aerosol) / D;
}

using W = fit_condition;
// The indices are those of par.c as the fit functions read them: 19 is the dust exponent, 41 to 44
// are the four weights of private_term, and 25 is the depth in private_fit_function_2.
constexpr fit_rule private_1_rules[] = {
    {19, 19, W::above}, {41, 44, W::above}, {19, 19, W::below_no_Ed}, {41, 44, W::below_no_Ed},
    {1, 13, W::below},  {24, 25, W::below}, {36, 36, W::below}};
// Covers f_dd and f_ds (c[20], c[21]) and g_dd, g_dsr, g_dsa (c[37] to c[39]) read by
// private_fit_function_3.
constexpr fit_rule private_4_rules[] = {{18, 21}, {37, 39}};

void select_private_1(std::uint8_t) {
  apply_fit_rules(private_1_rules);
}
void select_private_4(std::uint8_t) {
  apply_fit_rules(private_4_rules);
}

}  // namespace

const Attr_spec& private_measured_Ed() {
  // The record is taken as the measurement unless it still equals what this file last wrote, so a
  // modelled Ed from the previous run is never mistaken for one.
  if (!wrote_Ed || Ed->y != written_Ed) measured_Ed = *Ed;
  return measured_Ed;
}

void calc_private_components() {
  check_sun_zenith(sun.fw);
  calc_atmosphere();
  const double cos_t = std::cos(sun.fw * pi / 180);
  for (int i = 1; i <= Nchannels; ++i) {
    // tR uses the same diffuse Rayleigh fraction as sky_ratio, and tC keeps only the gases.
    const double gases = cos_t * T_aa->y[i] * TO2->y[i] * TO3->y[i] * T_wv->y[i];
    tA->y[i] = gases * T_r->y[i] * T_as->y[i];
    tR->y[i] = gases * 0.5 * (1 - std::pow(T_r->y[i], 0.95));
    tC->y[i] = gases;
  }
  finish(tA, "Transmittance of direct sun light");
  finish(tR, "Transmittance of Rayleigh sky light");
  finish(tC, "Transmittance of cloud light");
}

void mix_4_spectra() {
  const double a = alpha_d.fw, b = beta_d.fw, g = gamma_d.fw, d = delta_d.fw, e = alpha.fw;
  for (int i = 1; i <= Nchannels; ++i)
    t_sum->y[i] = a * tA->y[i] + b * tR->y[i] + g * dust(i, e) + d * tC->y[i];
  finish(t_sum, "Weighted sum of the component spectra");
}

void calc_private_model() {
  if (!mixture_is_Ed()) return;
  // Must run before the loop overwrites Ed, or the measurement would be lost.
  if (flag_use_Ed) private_measured_Ed();  // kept before the mixture takes its place
  calc_private_components();
  mix_4_spectra();
  for (int i = 1; i <= Nchannels; ++i) Ed->y[i] = t_sum->y[i] * E0->y[i] * sun_distance_factor;
  note_written_Ed();
}

void calc_private_model_attenuated() {
  // The measurement is taken before anything here writes Ed.
  const spektrum surface_measured = flag_use_Ed ? private_measured_Ed().y : spektrum{};
  // R and Kd first: the fluorescence under R computes an Ed of its own on the way.
  if (!flag_use_R) calc_R();
  calc_Kd();
  if (!flag_use_Ed) calc_private_model();
  const spektrum& surface = flag_use_Ed ? surface_measured : Ed->y;
  for (int i = 1; i <= Nchannels; ++i) {
    // Example: with rho_u = 0.5 and R = 0.02, the divisor is 0.99.
    const double d = clamp_divisor(1 - rho_u * R->y[i]);
    const double x = attenuation_exponent(Kd->y[i], z.fw);
    Ed->y[i] = (1 - rho_Ed) * surface[i] / d * std::exp(x);
  }
  note_written_Ed();
}

void private_model() {
  if (flag_above)
    calc_private_model();
  else
    calc_private_model_attenuated();
}

void calc_L_sky_ratio() {
  finish(Stest, "L_sky/Ed [1/sr]");
  y_axis_caption = Stest->ParText;
  calc_atmosphere();
  for (int i = 1; i <= Nchannels; ++i)
    Stest->y[i] =
        sky_ratio(T_r->y[i], T_as->y[i], F_a, f_dd.fw, f_ds.fw, g_dd.fw, g_dsr.fw, g_dsa.fw);
}

void calc_Stest() {
  calc_L_sky_ratio();
}

// ---- fit ----

double private_term(int ch) {
  const auto& c = par.c;
  return c[41] * tA->y[ch] + c[42] * tR->y[ch] + c[43] * dust(ch, c[19]) + c[44] * tC->y[ch];
}

double private_fit_function(int ch) {
  if (mixture_is_Ed()) return private_term(ch) * E0->y[ch] * sun_distance_factor;
  // Below the surface with a measurement, this returns the kept copy, not the Ed record.
  return measured_Ed.y[ch];
}

double private_fit_function_2(int ch) {
  const double r = flag_use_R ? R->y[ch] : fit_R(ch);
  const double d = clamp_divisor(1 - rho_u * r);
  // The fitted depth c[25] stands in for z.fw.
  const double x = attenuation_exponent(fit_Kd(ch), par.c[25]);
  return (1 - rho_Ed) * private_fit_function(ch) / d * std::exp(x);
}

double private_fit_function_3(int ch) {
  const auto& c = par.c;
  // c[27] is the sun zenith in degrees, converted to radians here.
  const double s = c[27] * pi / 180;
  const double M = fit_airmass(s);
  const double Tr = fit_T_r(M, pressure, ch);
  const double Ta = fit_T_as(fit_taua(ch), M);
  return sky_ratio(Tr, Ta, fit_F_a(s), c[20], c[21], c[37], c[38], c[39]);
}

void invert_private_1() {
  // The components and the measurement are inputs of this fit, fixed while it runs.
  calc_private_components();
  // Taken before the fit so that measured_Ed holds the current measurement.
  if (flag_use_Ed) private_measured_Ed();
  run_fit_step(1, select_private_1);
}

void invert_private_4() {
  run_fit_step(4, select_private_4);
}

std::span<const fit_rule> private_fit_rules(int type) {
  // Types other than 8 and 9 get an empty span.
  if (type == 8) return private_1_rules;
  if (type == 9) return private_4_rules;
  return {};
}

}  // namespace kemu
