#include "model/atmosphere.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/component_spectra.h"
#include "core/optics.h"
#include "core/reflection_factors.h"
#include "core/state.h"
#include "model/attenuation.h"
#include "model/constants.h"
#include "model/guards.h"
#include "model/input_checks.h"
#include "model/reflectance.h"

namespace kemu {

double omega_a = 0;
double F_a = 0;
double airmass = 0;
double airmass_oz = 0;
double Ed_cos_ratio = 1;

namespace {

// Captions of the transmittance records.
constexpr const char* T_r_caption = "Transmittance of the atmosphere after Rayleigh scattering";
constexpr const char* taua_caption = "Aerosol optical thickness";
constexpr const char* T_as_caption = "Transmittance of the atmosphere after aerosol scattering";
constexpr const char* T_aa_caption = "Transmittance of the atmosphere after aerosol absorption";
constexpr const char* TO2_caption = "Transmittance of the atmosphere after oxygen absorption";
constexpr const char* TO3_caption = "Transmittance of the atmosphere after ozone absorption";
constexpr const char* T_wv_caption = "Transmittance of the atmosphere after water vapor absorption";

double sun_theta() {
  return sun.fw * pi / 180;
}

// Air mass corrected for the air pressure.
double pressure_airmass() {
  return airmass * pressure / 1013.25;
}

// exp(-K z), the attenuation over depth z: at the surface (-K z a zero) exactly 1 without the call.
double depth_attenuation(double K, double depth) {
  const double x = -K * depth;
  return x == 0 ? 1 : std::exp(x);
}

double capped_exp(double x) {
  return std::exp(std::min(x, max_transmittance_exponent));
}

// T_r^0.95 and T_r^1.5 of every channel, which the diffuse parts and r_d below the surface share.
struct Rayleigh_powers {
  double p95[max_channels], p15[max_channels];
  void compute() {
    for (int i = 1; i <= Nchannels; ++i) {
      p95[i - 1] = std::pow(T_r->y[i], 0.95);
      p15[i - 1] = std::pow(T_r->y[i], 1.5);
    }
  }
};
// The powers of the transmittances in the records: the memo's after calc_transmittances, else
// the scratch that calc_Eds and calc_r_d_below fill.
Rayleigh_powers scratch_powers;
const Rayleigh_powers* powers = &scratch_powers;

// The transmittances and the powers of T_r depend only on the inputs listed in key and on the
// wavelengths and gas absorption spectra. The chain runs them again with all of these bitwise
// the same whenever only the water changes (a forward series of concentrations; the irradiance
// below the surface that the fluorescence computes twice), so the last ones are taken again then.
struct transmittance_memo {
  bool ok = false;
  int n = 0;
  double key[9] = {};
  spektrum x, gO2, gO3, gWV;
  spektrum r, ta, as, aa, o2, o3, wv;
  Rayleigh_powers pw;
};
transmittance_memo memo;

bool same_bits(const double* a, const double* b, int n) {
  return std::memcmp(a, b, sizeof(double) * static_cast<std::size_t>(n)) == 0;
}

void copy_channels(spektrum& to, const spektrum& from) {
  std::memcpy(to.raw(), from.raw(), sizeof(double) * static_cast<std::size_t>(Nchannels));
}

void calc_transmittances() {
  const double key[9] = {airmass, pressure, beta.fw, alpha.fw, lambda_a,
                         omega_a, sun.fw,   H_oz.fw, WV.fw};
  const int n = Nchannels;
  const bool hit =
      memo.ok && memo.n == n && same_bits(memo.key, key, 9) &&
      same_bits(memo.x.raw(), x_axis->y.raw(), n) && same_bits(memo.gO2.raw(), aO2->y.raw(), n) &&
      same_bits(memo.gO3.raw(), aO3->y.raw(), n) && same_bits(memo.gWV.raw(), aWV->y.raw(), n);
  if (!hit) {
    calc_T_r();
    calc_taua();
    calc_T_as();
    calc_T_aa();
    calc_TO2();
    calc_TO3();
    calc_T_wv();
    memo.pw.compute();
    powers = &memo.pw;
    memo.ok = true;
    memo.n = n;
    std::memcpy(memo.key, key, sizeof key);
    copy_channels(memo.x, x_axis->y);
    copy_channels(memo.gO2, aO2->y);
    copy_channels(memo.gO3, aO3->y);
    copy_channels(memo.gWV, aWV->y);
    copy_channels(memo.r, T_r->y);
    copy_channels(memo.ta, taua->y);
    copy_channels(memo.as, T_as->y);
    copy_channels(memo.aa, T_aa->y);
    copy_channels(memo.o2, TO2->y);
    copy_channels(memo.o3, TO3->y);
    copy_channels(memo.wv, T_wv->y);
    return;
  }
  calc_airmass_oz();
  copy_channels(T_r->y, memo.r);
  copy_channels(taua->y, memo.ta);
  copy_channels(T_as->y, memo.as);
  copy_channels(T_aa->y, memo.aa);
  copy_channels(TO2->y, memo.o2);
  copy_channels(TO3->y, memo.o3);
  copy_channels(T_wv->y, memo.wv);
  powers = &memo.pw;
  finish(T_r, T_r_caption);
  finish(taua, taua_caption);
  finish(T_as, T_as_caption);
  finish(T_aa, T_aa_caption);
  finish(TO2, TO2_caption);
  finish(TO3, TO3_caption);
  finish(T_wv, T_wv_caption);
}

void Eds_from_powers() {
  const double rs = rho_ds_in_use(false);
  const double cos_t = std::cos(sun_theta());
  for (int i = 1; i <= Nchannels; ++i) {
    const double G = E0->y[i] * sun_distance_factor * cos_t;
    const double T = T_aa->y[i] * TO2->y[i] * TO3->y[i] * T_wv->y[i];
    Edsr->y[i] = 0.5 * G * T * (1 - powers->p95[i - 1]);
    Edsa->y[i] = G * T * powers->p15[i - 1] * (1 - T_as->y[i]) * F_a;
  }
  // The parts are smoothed before the below-surface factors, unlike Edd.
  if (dsmpl > 0) {
    smooth_spectrum(*Edsr);
    smooth_spectrum(*Edsa);
  }
  const bool below = !flag_above;
  const double fds = f_ds.fw;
  for (int i = 1; i <= Nchannels; ++i) {
    if (below) {
      const double t = depth_attenuation(Kds->y[i], z.fw) * Ed_cos_ratio * (1 - rs);
      Edsa->y[i] = Edsa->y[i] * t;
      Edsr->y[i] = Edsr->y[i] * t;
    }
    double e = fds * Edsr->y[i] + fds * Edsa->y[i];
    if (below) e = e * (1 + fds * rho_u * R->y[i] * (1 + r_d->y[i]));
    Eds->y[i] = e;
  }
  finish(Edsr, "Downwelling irradiance due to Rayleigh scattering (mW m^-2 nm^-1)");
  finish(Edsa, "Downwelling irradiance due to aerosol scattering (mW m^-2 nm^-1)");
  finish(Eds, "Downwelling diffuse irradiance (mW m^-2 nm^-1)");
}

// The reflection factors of the sun that Edd and Eds take, so that one sun gives one irradiance
// whichever way it was set.
void r_d_below_from_powers() {
  const double rd = rho_dd_in_use(false), rs = rho_ds_in_use(false);
  for (int i = 1; i <= Nchannels; ++i) {
    const double tr = T_r->y[i];
    const double tas = T_as->y[i];
    const double D = clamp_divisor(
        f_ds.fw * (1 - powers->p95[i - 1] + 2 * powers->p15[i - 1] * (1 - tas) * F_a) * (1 - rs));
    r_d->y[i] = 2 * f_dd.fw * tr * tas * (1 - rd) / D;
  }
  finish(r_d, "Ratio of direct to diffuse downwelling irradiance just below water surface");
}

void reset_atmosphere_scalars() {
  omega_a = 0;
  F_a = 0;
  airmass = 0;
  airmass_oz = 0;
  Ed_cos_ratio = 1;
  memo.ok = false;
}
const bool reset_hook_added = add_reset_hook(reset_atmosphere_scalars);

}  // namespace

void calc_omega_a() {
  omega_a = (-0.0032 * airmass_type + 0.972) * std::exp(3.06e-4 * rel_humidity);
}

void calc_F_a() {
  const double al = alpha.fw;
  double B;
  if (al < 0)
    B = 0.18;
  else if (al > 1.2)
    B = 0.35;
  else
    B = 0.1417 * al + 0.18;
  if (B < tiny_value) B = tiny_value;
  const double L = std::log(B);
  const double B1 = L * (1.459 + L * (0.1595 + 0.4129 * L));
  const double B2 = L * (0.0783 + L * (-0.3824 - 0.5874 * L));
  const double c = std::cos(sun_theta());
  F_a = 1 - 0.5 * std::exp((B1 + B2 * c) * c);
}

void calc_airmass() {
  // Past 96.08 degrees the base of the power turns negative (NaN) or zero (infinity).
  const double base = log_argument(96.07995 - sun.fw);
  airmass = 1 / clamp_divisor(std::cos(sun_theta()) + 0.50572 * std::pow(base, -1.6364));
}

void calc_airmass_oz() {
  const double c = std::cos(sun_theta());
  airmass_oz = 1.0035 / clamp_divisor(std::sqrt(c * c + 0.007));
}

void calc_T_r() {
  const double Mp = pressure_airmass();
  for (int i = 1; i <= Nchannels; ++i) {
    const double l = x_axis->y[i] / 1000;
    const double l2 = l * l;
    T_r->y[i] = std::exp(-Mp / clamp_divisor(115.6406 * (l2 * l2) - 1.335 * l2));
  }
  finish(T_r, T_r_caption);
}

void calc_taua() {
  for (int i = 1; i <= Nchannels; ++i)
    taua->y[i] = beta.fw * std::pow(x_axis->y[i] / lambda_a, -alpha.fw);
  finish(taua, taua_caption);
}

void calc_T_as() {
  for (int i = 1; i <= Nchannels; ++i) T_as->y[i] = std::exp(-omega_a * taua->y[i] * airmass);
  finish(T_as, T_as_caption);
}

void calc_T_aa() {
  for (int i = 1; i <= Nchannels; ++i) T_aa->y[i] = std::exp(-(1 - omega_a) * taua->y[i] * airmass);
  finish(T_aa, T_aa_caption);
}

void calc_TO2() {
  const double Mp = pressure_airmass();
  for (int i = 1; i <= Nchannels; ++i) {
    const double a = aO2->y[i];
    const double x = -1.41 * a * Mp / std::pow(1 + 118.3 * a * Mp, 0.45);
    TO2->y[i] = capped_exp(x);
  }
  finish(TO2, TO2_caption);
}

void calc_TO3() {
  calc_airmass_oz();
  for (int i = 1; i <= Nchannels; ++i) TO3->y[i] = capped_exp(-aO3->y[i] * airmass_oz * H_oz.fw);
  finish(TO3, TO3_caption);
}

void calc_T_wv() {
  for (int i = 1; i <= Nchannels; ++i) {
    const double u = aWV->y[i] * WV.fw * airmass;
    const double x = -0.2385 * u / std::pow(1 + 20.07 * u, 0.45);
    T_wv->y[i] = capped_exp(x);
  }
  finish(T_wv, T_wv_caption);
}

void calc_Edd() {
  const double rd = rho_dd_in_use(false);
  const double cos_t = std::cos(sun_theta());
  const bool below = !flag_above;
  for (int i = 1; i <= Nchannels; ++i) {
    const double G = E0->y[i] * sun_distance_factor * cos_t;
    const double T = T_aa->y[i] * TO2->y[i] * TO3->y[i] * T_wv->y[i];
    double e = f_dd.fw * G * T_r->y[i] * T * T_as->y[i];
    if (below) e = e * (depth_attenuation(Kdd->y[i], z.fw) * Ed_cos_ratio * (1 - rd));
    Edd->y[i] = e;
  }
  if (dsmpl > 0) smooth_spectrum(*Edd);
  finish(Edd, "Downwelling direct irradiance (mW m^-2 nm^-1)");
}

void calc_Eds() {
  scratch_powers.compute();
  powers = &scratch_powers;
  Eds_from_powers();
}

void calc_Ed() {
  for (int i = 1; i <= Nchannels; ++i) Ed->y[i] = Edd->y[i] + Eds->y[i];
  finish(Ed, "Downwelling irradiance (mW m^-2 nm^-1)");
}

void calc_r_d_below() {
  scratch_powers.compute();
  powers = &scratch_powers;
  r_d_below_from_powers();
}

void calc_r_d() {
  for (int i = 1; i <= Nchannels; ++i) r_d->y[i] = Edd->y[i] / clamp_divisor(Eds->y[i]);
  finish(r_d, "Ratio of direct to diffuse downwelling irradiance");
}

void calc_atmosphere() {
  calc_omega_a();
  calc_F_a();
  calc_airmass();
  calc_transmittances();
}

void calc_downwelling() {
  check_sun_zenith(sun.fw);
  // The reflectance below must carry no fluorescence: fluorescence needs this irradiance and
  // would call back into the chain. Only calc_R could touch Rrsf.
  restore_on_exit<bool> keep_fluo(flag_fluo);
  flag_fluo = false;
  if (!flag_above) calc_Kd();
  calc_atmosphere();
  if (!flag_use_R) {
    // Nor the fluorescence that a radiance or reflectance computed just before: the irradiance
    // below the surface is the same with and without it.
    restore_on_exit<Attr_spec> keep_Rrsf(*Rrsf);
    zero_spectrum(*Rrsf);
    calc_R();
  }
  r_d_below_from_powers();
  calc_Edd();
  Eds_from_powers();
  calc_Ed();
  calc_r_d();
}

}  // namespace kemu
