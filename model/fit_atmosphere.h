// The atmosphere and the downwelling irradiance of channel i for the fit kernels: air masses, the
// aerosol forward scattering, the transmittances of one channel, and Ed with its direct and diffuse
// parts (mW m^-2 nm^-1) above or below the surface. They read par.c, ev (fit_memo.h), omega_a,
// x_axis, E0, aO2, aO3, aWV and R; k_Ed stores Ed, Edd, Eds, Edsr, Edsa and r_d at channel i (and
// Kdd, Kds, acalc, bbcalc below the surface; Kdd, acalc and bbcalc also at the neighbours over
// which an averaged irradiance takes the direct part).
// A part of the unit of fit_functions.cpp (see fit_memo.h).
#pragma once

#include <algorithm>
#include <cmath>

#include "core/optics.h"
#include "core/state.h"
#include "model/atmosphere.h"
#include "model/fit_functions.h"
#include "model/fit_iop.h"
#include "model/fit_memo.h"
#include "model/guards.h"

namespace kemu {
namespace {

double F_a_of(double a, double cos_t) {
  double B;
  if (a < 0)
    B = 0.18;
  else if (a > 1.2)
    B = 0.35;
  else
    B = 0.1417 * a + 0.18;
  if (B < tiny_value) B = tiny_value;
  const double L = std::log(B);
  const double B1 = L * (1.459 + L * (0.1595 + 0.4129 * L));
  const double B2 = L * (0.0783 + L * (-0.3824 - 0.5874 * L));
  const double x = std::min((B1 + B2 * cos_t) * cos_t, 30.0);
  return 1 - 0.5 * std::exp(x);
}

double airmass_of(double theta, double cos_t) {
  const double s = 96.07995 - theta * 180 / pi;
  const double d = s > tiny_value ? cos_t + 0.50572 * std::pow(s, -1.6364) : cos_t;
  return 1 / clamp_divisor(d);
}

double airmass_oz_of(double cos_t) {
  return 1.0035 / std::sqrt(cos_t * cos_t + 0.007);
}

inline double T_r_at(double Mp, int i) {
  const double l = at(x_axis, i) / 1000;
  const double l2 = l * l;
  const double D = 115.6406 * (l2 * l2) - 1.335 * l2;
  const double x = -Mp / D;
  return std::fabs(D) > tiny_value && x < 30 ? std::exp(x) : 0;
}

inline double taua_at(int i) {
  const double r = at(x_axis, i) / lambda_a;
  return r > tiny_value ? c(18) * std::pow(r, -c(19)) : 0;
}

inline double T_as_of(double ta, double M) {
  return std::exp(-omega_a * ta * M);
}
inline double T_aa_of(double ta, double M) {
  return std::exp(-(1 - omega_a) * ta * M);
}

inline double TO2_at(double Mp, int i) {
  const double a = at(aO2, i);
  const double x = -1.41 * a * Mp / std::pow(1 + 118.3 * a * Mp, 0.45);
  return std::exp(std::min(x, 30.0));
}

inline double TO3_at(double Moz, double H, int i) {
  return std::exp(std::min(-at(aO3, i) * Moz * H, 30.0));
}

inline double T_wv_at(double W, double M, int i) {
  const double u = at(aWV, i) * W * M;
  const double x = -0.2385 * u / std::pow(1 + 20.07 * u, 0.45);
  return std::exp(std::min(x, 30.0));
}

// The three irradiance parts above the surface and outside Model_Ed 1; p95 = T_r^0.95,
// p15 = T_r^1.5.
inline double Edd_above(double cos_t, const fit_transmittances& t, int i) {
  const double G = at(E0, i) * sun_distance_factor * cos_t;
  return G * t.T_r * t.T_aa * t.T_as * t.TO3 * t.TO2 * t.T_wv;
}

inline double Edsr_above(double cos_t, const fit_transmittances& t, double p95, int i) {
  const double G = at(E0, i) * sun_distance_factor * cos_t;
  return 0.5 * G * t.T_aa * t.TO3 * t.TO2 * t.T_wv * (1 - p95);
}

inline double Edsa_above(double cos_t, const fit_transmittances& t, double p15, double F, int i) {
  const double G = at(E0, i) * sun_distance_factor * cos_t;
  return G * t.T_aa * t.TO3 * t.TO2 * t.T_wv * p15 * (1 - t.T_as) * F;
}

// The irradiance part e below the surface (ratio = fit_Ed_cos_ratio) and with Model_Ed 1 times its
// factor f.
inline double Ed_part(double e, double K, double depth, double rho, double ratio, double f) {
  if (!flag_above) e = e * (std::exp(-K * depth) * ratio * (1 - rho));
  if (Model_Ed == 1) e = e * f;
  return e;
}

inline double Edd_of(double cos_t, const fit_transmittances& t, double K, double depth, double rho,
                     double ratio, int i) {
  return Ed_part(Edd_above(cos_t, t, i), K, depth, rho, ratio, c(20));
}

inline double Edsr_of(double cos_t, const fit_transmittances& t, double p95, double K, double depth,
                      double rho, double ratio, int i) {
  return Ed_part(Edsr_above(cos_t, t, p95, i), K, depth, rho, ratio, c(21));
}

inline double Edsa_of(double cos_t, const fit_transmittances& t, double p15, double F, double K,
                      double depth, double rho, double ratio, int i) {
  return Ed_part(Edsa_above(cos_t, t, p15, F, i), K, depth, rho, ratio, c(21));
}

inline double Eds_reflected_of(double E, double Rv, double rd) {
  if (flag_above) return 0;
  return c(21) * rho_u * Rv * (1 + rd) * E;
}

inline double r_d_below_of(double T_r, double p95, double p15, double T_as, double F, double rho_s,
                           double rho_d) {
  const double D = clamp_divisor(c(21) * (1 - p95 + 2 * p15 * (1 - T_as) * F) * (1 - rho_s));
  return 2 * c(20) * T_r * T_as * (1 - rho_d) / D;
}

// ---- downwelling irradiance ----

atmosphere_parts atmosphere_at(int i) {
  fit_transmittances t;
  t.T_r = T_r_at(ev.Mp, i);
  const double ta = taua_at(i);
  t.T_as = T_as_of(ta, ev.M);
  t.T_aa = T_aa_of(ta, ev.M);
  t.TO2 = TO2_at(ev.Mp, i);
  t.TO3 = TO3_at(ev.Moz, c(22), i);
  t.T_wv = T_wv_at(c(23), ev.M, i);
  const double p95 = std::pow(t.T_r, 0.95);
  const double p15 = std::pow(t.T_r, 1.5);
  const atmosphere_parts p{Edd_above(ev.cos_t, t, i),
                           Edsr_above(ev.cos_t, t, p95, i),
                           Edsa_above(ev.cos_t, t, p15, ev.F, i),
                           t.T_r,
                           p95,
                           p15,
                           t.T_as};
  return p;
}

// The forward model averages the irradiance parts over +-dsmpl channels (calc_downwelling). The
// fit takes the same averages wherever it models the irradiance: in the fits of Ed (also the
// pre-fit to a measured Ed, which itself is never averaged) and of Lu, and in the surface
// reflection Ls / Ed of Rrs and Rsurf.
// The parts of channel i above the surface, averaged where the forward model averages them
// there: the diffuse parts always, the direct part above water only (below, direct_below_of).
atmosphere_parts atmosphere_of(int i) {
  atmosphere_parts p = atmosphere_at(i);
  if (dsmpl > 0) {
    const int lo = std::max(1, i - dsmpl), hi = std::min(Nchannels, i + dsmpl);
    double d = 0, sr = 0, sa = 0;
    for (int j = lo; j <= hi; ++j) {
      const atmosphere_parts q = j == i ? p : atmosphere_at(j);
      d += q.d;
      sr += q.sr;
      sa += q.sa;
    }
    const int n = hi - lo + 1;
    if (flag_above) p.d = d / n;
    p.sr = sr / n;
    p.sa = sa / n;
  }
  if (ev.atmosphere_keep == keep_fill) kept.atmosphere[i - 1] = p;
  return p;
}

// The direct irradiance of channel i below the surface (own: that of its channel alone) averaged
// over +-dsmpl channels, as the forward model averages it: after its way down through the water,
// whose attenuation changes from channel to channel.
double direct_below_of(int i, double own, double depth, double rd, double ratio) {
  // The neighbours' absorption and backscattering of this evaluation, which its IOP pass may not
  // hold.
  restore_on_exit<bool> fresh_iops(iops_stored);
  iops_stored = false;
  const int lo = std::max(1, i - dsmpl), hi = std::min(Nchannels, i + dsmpl);
  double sum = 0;
  for (int j = lo; j <= hi; ++j) {
    if (j == i) {
      sum += own;
      continue;
    }
    const double K = kdd_of(j, k_a(j), k_bb(j), ev.kdd_cw);
    sum += Ed_part(atmosphere_at(j).d, K, depth, rd, ratio, c(20));
  }
  return sum / (hi - lo + 1);
}

double k_Ed(int i) {
  if (flag_use_Ed) return at(Ed, i);
  // The forward chain switches fluorescence off here because its reflectance would otherwise
  // call back into the irradiance; nothing below reads flag_fluo or writes Rrsf.
  fit_Ed_cos_ratio = ev.cos_ratio;
  double depth = 0, K1 = 0, K2 = 0, rd = 0, rs = 0;
  if (!flag_above) {
    depth = c(25);
    const double av = k_a(i);
    const double bv = k_bb(i);
    K1 = kdd_of(i, av, bv, ev.kdd_cw);
    K2 = kds_of(i, av, bv, ev.kds_factor);
    rd = ev.rd;
    rs = ev.rs;
  }
  const atmosphere_parts p =
      ev.atmosphere_keep == keep_use ? kept.atmosphere[i - 1] : atmosphere_of(i);
  const double ratio = ev.cos_ratio;
  double d = Ed_part(p.d, K1, depth, rd, ratio, c(20));
  if (!flag_above && dsmpl > 0) d = direct_below_of(i, d, depth, rd, ratio);
  const double sr = Ed_part(p.sr, K2, depth, rs, ratio, c(21));
  const double sa = Ed_part(p.sa, K2, depth, rs, ratio, c(21));
  double x = 0;
  if (!flag_above) {
    const double r = r_d_below_of(p.T_r, p.p95, p.p15, p.T_as, ev.F, rs, rd);
    x = Eds_reflected_of(sr + sa, at(R, i), r);
  }
  const double e = d + sr + sa + x;
  at(Ed, i) = e;
  at(Edd, i) = d;
  at(Eds, i) = sr + sa + x;
  at(Edsr, i) = sr;
  at(Edsa, i) = sa;
  at(r_d, i) = d / clamp_divisor(sr + sa + x);
  return e;
}

}  // namespace
}  // namespace kemu
