/*
 * Computes the in-water attenuation spectra, the bottom reflectance, the sky radiance and the
 * surface reflectance, each into its record and closed by finish with a caption. calc_Kd and
 * calc_kLuW return at once while run_term_current reports their term current, and they mark it
 * computed at the end. calc_Kd runs calc_a, calc_b and calc_bb itself, while the four upwelling
 * attenuations read a, bb and omegab as their callers left them. calc_Rsurf runs the downwelling
 * chain and calc_Ls before it divides by Ed.
 */
#include "model/attenuation.h"

#include <cmath>
#include <numbers>
#include <string>

#include "core/numbers.h"
#include "core/optics.h"
#include "core/state.h"
#include "model/atmosphere.h"
#include "model/constants.h"
#include "model/guards.h"
#include "model/input_checks.h"
#include "model/iop.h"
#include "model/measured_Ed.h"

namespace kemu {

namespace {

// A number in fixed notation with two decimals and at most five significant digits, the form of
// the mean depth in the caption of kz90.
std::string depth_text(double x) {
  // digits is decimal_exponent(x) + 1, or 1 for zero, infinite or NaN input; four digits round to
  // one decimal and get a zero appended, so two decimals stay within five significant digits.
  const int digits = std::isfinite(x) && x != 0 ? decimal_exponent(x) + 1 : 1;
  if (digits > 5) return format_number(x, 5);
  if (digits == 5) return format_fixed(x, 0, 0) + ".00";
  if (digits == 4) return format_fixed(x, 0, 1) + "0";
  return format_fixed(x, 0, 2);
}

// (1 + omega_b)^c; omega_b at or below -1 has no power, its logarithm argument is guarded.
double omega_power(double w, double c) {
  return std::exp(c * std::log(log_argument(1 + w)));
}

}  // namespace

void calc_Kd() {
  if (run_term_current(run_term::Kd)) return;
  calc_a();
  calc_b();
  calc_bb();
  const double cw = cos_w(sun.fw);
  // Direct light travels 1/cw metres of path per metre of depth; a cosine near zero falls back to
  // a factor of 1 instead of dividing by it.
  const double g = std::fabs(cw) > tiny_value ? 1 / cw : 1;
  Ed_cos_ratio = sun.fw < 90 && view.fw == -1 ? cw / std::cos(sun.fw * pi / 180) : 1;
  // Ed(z) = Ed(0) exp(-Kd z) leaves pEd % at z = -ln(pEd/100) / Kd: pEd = 1 gives L = 4.605, and
  // Kd = 0.2 1/m then gives kz90 = 23.0 m. A pEd of 0 or less gives L = 0.
  const double L = pEd > 0 ? -std::log(pEd / 100.0) : 0;
  const int n = grid_channels();
  const double* __restrict av = a->y.raw();
  const double* __restrict bv = bb->y.raw();
  double* __restrict kd = Kd->y.raw();
  double* __restrict kdd = Kdd->y.raw();
  double* __restrict kds = Kds->y.raw();
  double* __restrict k90 = kz90->y.raw();
  // The diffuse factor is lds0 with the sun at zenith (cw = 1) and grows by lds1 as the in-water
  // sun angle widens.
  const double ldg = ld, sd = lds0 + lds1 * (1 - cw);
  for (int i = 0; i < n; ++i) {
    const double ab = av[i] + bv[i];
    kd[i] = ab * ldg * g;
    kds[i] = ab * sd;
  }
  if (Model_Kdd == 0)
    for (int i = 0; i < n; ++i) kdd[i] = (av[i] + bv[i]) * ldd * g;
  else
    for (int i = 0; i < n; ++i) kdd[i] = ldda * av[i] * g + lddb * bv[i];
  // Stored first and replaced where unusable: the compiler keeps such a loop free of branches.
  for (int i = 0; i < n; ++i) {
    k90[i] = L / kd[i];
    // The negated test also catches NaN. The 999 marks a channel without attenuation, and the same
    // test keeps such channels out of the PAR means below.
    if (!(std::fabs(kd[i]) > tiny_value)) k90[i] = 999;
  }
  // The averages over PAR add the channels in their order.
  const double* x = x_axis->y.raw();
  double kd_sum = 0;
  int count = 0;
  double depth_sum = 0;
  for (int i = 0; i < n; ++i) {
    if (PAR_min <= x[i] && x[i] <= PAR_max && std::fabs(kd[i]) > tiny_value) {
      ++count;
      depth_sum += k90[i];
      kd_sum += kd[i];
    }
  }
  // With no channel in the PAR range, avg stays 0 and the caption gets no depth.
  Kd->avg = kd_sum;
  if (count > 0) {
    depth_sum /= count;
    Kd->avg /= count;
  }
  finish(Kd, "Diffuse attenuation coefficient (1/m)");
  finish(Kdd, "Attenuation coefficient of direct irradiance (1/m)");
  finish(Kds, "Attenuation coefficient of diffuse irradiance (1/m)");
  // std::to_string writes pEd with six decimals.
  std::string caption =
      "Depth (m) where " + std::to_string(pEd) + " % of downwelling irradiance remains.";
  // With pEd = 1 the mean depth is named the euphotic depth.
  if (count > 0)
    caption +=
        (pEd == 1 ? " Euphotic depth: " : " Average over PAR: ") + depth_text(depth_sum) + " m";
  kz90->ParText = caption;
  run_term_computed(run_term::Kd);
}

void calc_KEuW(double t) {
  const double s = 1 + KEuW_sun / cos_w(t);
  // The sun term uses the angle passed in, not sun.fw. Example: omega_b = 0.1 gives 1.1^1.9991 ≈
  // 1.21 times a + bb. No run_term cache applies here.
  for (int i = 1; i <= Nchannels; ++i)
    KEuW->y[i] = (a->y[i] + bb->y[i]) * omega_power(omegab->y[i], KEuW_exp) * s;
  finish(KEuW, "Diffuse attenuation of upwelling irradiance backscattered in water (1/m)");
}

void calc_KEuB(double t) {
  const double s = 1 + KEuB_sun / cos_w(t);
  for (int i = 1; i <= Nchannels; ++i)
    KEuB->y[i] = (a->y[i] + bb->y[i]) * omega_power(omegab->y[i], KEuB_exp) * s;
  finish(KEuB, "Diffuse attenuation of upwelling irradiance reflected from the bottom (1/m)");
}

void calc_kLuW() {
  if (run_term_current(run_term::kLuW)) return;
  const double cv = cos_w(view.fw);
  const double s = 1 + kLuW_sun / cos_w(sun.fw);
  for (int i = 1; i <= Nchannels; ++i)
    kLuW->y[i] = (a->y[i] + bb->y[i]) / cv * omega_power(omegab->y[i], kLuW_exp) * s;
  finish(kLuW, "Attenuation of upwelling radiance backscattered in water (1/m)");
  run_term_computed(run_term::kLuW);
}

void calc_kLuB() {
  const double cv = cos_w(view.fw);
  const double s = 1 + kLuB_sun / cos_w(sun.fw);
  for (int i = 1; i <= Nchannels; ++i)
    kLuB->y[i] = (a->y[i] + bb->y[i]) / cv * omega_power(omegab->y[i], kLuB_exp) * s;
  finish(kLuB, "Attenuation of upwelling radiance reflected from the bottom (1/m)");
}

void calc_bottom() {
  const bool radiance = flag_L;
  for (int i = 1; i <= Nchannels; ++i) {
    double s = 0;
    // The six bottom types are mixed by their area fractions fA. For a radiance reflectance each
    // albedo is also weighted by BRDF[k].
    for (int k = 0; k <= 5; ++k)
      s += radiance ? fA[k].fw * BRDF[k] * albedo[k]->y[i] : fA[k].fw * albedo[k]->y[i];
    bottom->y[i] = s;
  }
  finish(bottom, radiance ? "Bottom remote sensing reflectance (1/sr)" : "Bottom albedo");
}

void calc_Ls() {
  // A measured sky radiance is left in Ls as it is.
  if (flag_use_sky) return;
  for (int i = 1; i <= Nchannels; ++i)
    Ls->y[i] = g_dd.fw * Edd->y[i] + g_dsr.fw * Edsr->y[i] + g_dsa.fw * Edsa->y[i];
  finish(Ls, "Sky radiance (mW m^-2 nm^-1 sr^-1)");
}

void calc_Rsurf() {
  check_specular_above_water(fl_surf);
  if (fl_surf) {
    // calc_downwelling overwrites Ed; the scope puts a measured Ed back when it ends.
    measured_Ed_scope keep_measured_Ed;
    calc_downwelling();
    calc_Ls();
    // clamp_divisor keeps a zero Ed from dividing.
    for (int i = 1; i <= Nchannels; ++i)
      Rsurf->y[i] = rho_L.fw * Ls->y[i] / clamp_divisor(Ed->y[i]);
  } else {
    // Without the sky term the reflectance is the constant rho_L / pi: rho_L = 0.02 gives 0.00637
    // 1/sr in every channel.
    const double r = rho_L.fw / pi;
    for (int i = 1; i <= Nchannels; ++i) Rsurf->y[i] = r;
  }
  finish(Rsurf, "Surface reflectance (1/sr)");
}

}  // namespace kemu
