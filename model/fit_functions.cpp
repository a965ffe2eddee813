#include "model/fit_functions.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

#include "core/optics.h"
#include "core/state.h"
#include "model/atmosphere.h"
#include "model/constants.h"
#include "model/fit_engine.h"
#include "model/guards.h"
#include "model/vector_state.h"

namespace kemu {

double fit_Ed_cos_ratio = 1;

namespace {

constexpr double pi = std::numbers::pi;

// The per-channel kernels of the hot path are merged into the channel loop.
#define KEMU_HOT [[gnu::always_inline]] inline

// Channel i of a record; i has been checked against the spectrum bounds by the caller.
inline double& at(Attr_spec* r, int i) {
  return r->y.raw()[i - 1];
}
// Parameter k (1..50) of the fit.
inline double c(int k) {
  return par.c.raw()[k - 1];
}

void write_pending_records();

// Entry of a model function: its range check, and the records of a fast evaluation written first,
// since it may read them.
inline void check_channel(int i) {
  write_pending_records();
  if (i < spektrum::low || i > spektrum::high) throw_index_error(i, spektrum::low, spektrum::high);
}

// Bitwise equality: a key that did not change gives exactly the memoised values.
inline bool same(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// What the model functions need that does not depend on the channel. The groups with
// transcendental functions are kept while their inputs stay the same (in a fit most of them never
// change); the cheap rest is recomputed for every evaluation.
struct channel_terms {
  // Sun zenith angle c[27] with n_W.
  bool sun_ok = false;
  double sun_in = 0, sun_nW = 0;
  double theta = 0, cos_t = 1, cw_s = 1, fresnel = 0, rho_ds_poly = 0, M = 1, Moz = 1;
  // Viewing angle c[28] with n_W.
  bool view_ok = false;
  double view_in = 0, view_nW = 0;
  double cw_v = 1;
  // Aerosol forward scattering from alpha c[19] and the sun angle.
  bool aer_ok = false;
  double aer_sun = 0, aer_alpha = 0;
  double F = 0;
  // X^bbL_B of the type I backscattering.
  bool bx_ok = false;
  double bx_X = 0, bx_A = 0, bx_B = 0;
  double bx_value = 0;

  // Per evaluation.
  double cos_ratio = 1, rd = 0, rs = 0, Mp = 1, dT = 0, Xb = 0;
  double cBRDF[6] = {};
  double f1 = 0, f3 = 0, f4_tail = 0, frs_s = 0, frs_v = 0;
  double KEuW_s = 0, KEuB_s = 0, kLuW_s = 0, kLuB_s = 0;
  double kdd_cw = 1, kds_factor = 0;
  double rho_u_Q = 0, surf_k = 0, Lu_k = 0, rho_L_pi = 0;
  bool with_water = true, fit_S_exp = false, fit_n = false;
  // Captions are set once per evaluation, not for every channel.
  bool aPh_caption = false, bb_caption = false;
  // Terms kept across the evaluations of a simplex (kept_terms): how this evaluation uses them.
  std::uint8_t surf_keep = 0, bottom_Rrs_keep = 0, bottom_albedo_keep = 0, atmosphere_keep = 0;
  // The phytoplankton classes that add to the absorption, in class order.
  int n_aP = 6;
  int aP_class[6] = {0, 1, 2, 3, 4, 5};
};

channel_terms ev;
int loop_depth = 0;
// Set while an evaluation has stored a, bb and omega_b of every channel of its range (acalc,
// bbcalc, omegab) in a pass of its own, so that the loop over the rest of the model overlaps
// channels instead of waiting on each channel's long chain: the kernels then take the stored
// values, which are the ones they would compute again (par and the settings stay as they are).
bool iops_stored = false;

// How an evaluation uses a term kept across evaluations.
enum keep_mode : std::uint8_t { keep_off, keep_fill, keep_use };

// What the modelled irradiance of a channel takes from the atmosphere: its three parts above the
// surface and the terms of the direct-to-diffuse ratio below it.
struct atmosphere_parts {
  double d, sr, sa, T_r, p95, p15, T_as;
};

// Terms of the model that depend only on input spectra and on a few parameters, kept per channel
// across the evaluations of one simplex (fit_terms_scope), in which the input spectra stay as they
// are. A term is taken again only while its parameters have exactly the values it was computed
// with, so it is the value the model would compute anew. The zero classes of phytoplankton are
// left out of the sum only where their spectrum is finite: 0 times a finite value adds nothing,
// not even to the sign of a zero sum (which starts at +0).
struct kept_terms {
  int depth = 0;  // open scopes
  bool enabled = false;
  int lo = 0, last = -1, step = 0;  // the channels the kept values belong to
  // Specular reflection, by rho_L, the three sky weights, flag_use_sky and flag_use_Ed, with a
  // modelled Ed also by the parameters of its atmosphere and its factors f_dd and f_ds (the
  // irradiance above the surface; the Ed records keep the values of the evaluation that filled it).
  bool surf_ok = false, surf_sky = false, surf_measured_Ed = false;
  double surf_key[13] = {};
  // Bottom remote sensing reflectance and bottom albedo, by their six weights.
  bool bottom_Rrs_ok = false, bottom_albedo_ok = false;
  double bottom_Rrs_key[6] = {}, bottom_albedo_key[6] = {};
  // The atmosphere of a modelled Ed, by the parameters of the aerosol, ozone, water vapour and sun
  // and by omega_a and the pressure.
  bool atmosphere_ok = false;
  double atmosphere_key[7] = {};
  atmosphere_parts atmosphere[max_channels] = {};
  bool aP_checked = false;
  bool aP_finite[6] = {};
  double surf[max_channels] = {}, bottom_Rrs[max_channels] = {}, bottom_albedo[max_channels] = {};

  void forget() {
    lo = 0;
    last = -1;
    step = 0;
    surf_ok = bottom_Rrs_ok = bottom_albedo_ok = atmosphere_ok = aP_checked = false;
  }
};
kept_terms kept;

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

double type_I_factor(double X) {
  if (flag_bX_linear) return bbX;
  if (!(X > tiny_value)) return bbL_A;
  if (!ev.bx_ok || !same(ev.bx_X, X) || !same(ev.bx_A, bbL_A) || !same(ev.bx_B, bbL_B)) {
    ev.bx_value = bbL_A * std::exp(bbL_B * std::log(X));
    ev.bx_X = X;
    ev.bx_A = bbL_A;
    ev.bx_B = bbL_B;
    ev.bx_ok = true;
  }
  return ev.bx_value;
}

void prepare_terms() {
  const double s = c(27), v = c(28), al = c(19);
  if (!ev.sun_ok || !same(ev.sun_in, s) || !same(ev.sun_nW, n_W)) {
    ev.theta = s * pi / 180;
    ev.cos_t = std::cos(ev.theta);
    ev.cw_s = std::cos(std::asin(std::sin(ev.theta) / n_W));
    ev.fresnel = fresnel_reflectance(s);
    ev.rho_ds_poly = angular_polynomial(ev.theta);
    ev.M = airmass_of(ev.theta, ev.cos_t);
    ev.Moz = airmass_oz_of(ev.cos_t);
    ev.sun_in = s;
    ev.sun_nW = n_W;
    ev.sun_ok = true;
    ev.aer_ok = false;
  }
  if (!ev.view_ok || !same(ev.view_in, v) || !same(ev.view_nW, n_W)) {
    ev.cw_v = cos_w(v);
    ev.view_in = v;
    ev.view_nW = n_W;
    ev.view_ok = true;
  }
  if (!ev.aer_ok || !same(ev.aer_sun, s) || !same(ev.aer_alpha, al)) {
    ev.F = F_a_of(al, ev.cos_t);
    ev.aer_sun = s;
    ev.aer_alpha = al;
    ev.aer_ok = true;
  }
  const double cw = ev.cw_s;
  ev.cos_ratio = sun.actual < 90 && view.actual == -1 ? cw / ev.cos_t : 1;
  ev.rd = flag_fresnel_sun ? ev.fresnel : c(16);
  ev.rs = flag_calc_rho_ds ? ev.rho_ds_poly : c(17);
  ev.Mp = ev.M * pressure / 1013.25;
  ev.dT = c(12) - T_W0;
  const double X = flag_CLisCP ? c(1) : c(7);
  ev.Xb = X * type_I_factor(X);
  for (int k = 0; k <= 5; ++k) ev.cBRDF[k] = c(30 + k) * BRDF[k];
  ev.f1 = 0.975 - 0.629 * cw;
  ev.f3 = 0.5 / (cw + 0.5);
  ev.f4_tail = 1 + f_coefficients::p5 / clamp_divisor(cw);
  ev.frs_s = 1 + f_rs_coefficients::q5 / clamp_divisor(cw);
  ev.frs_v = 1 + f_rs_coefficients::q6 / clamp_divisor(ev.cw_v);
  ev.KEuW_s = 1 + KEuW_sun / cw;
  ev.KEuB_s = 1 + KEuB_sun / cw;
  ev.kLuW_s = 1 + kLuW_sun / cw;
  ev.kLuB_s = 1 + kLuB_sun / cw;
  ev.kdd_cw = clamp_divisor(cw);
  ev.kds_factor = lds0 + lds1 * (1 - cw);
  ev.rho_u_Q = rho_u * c(13);
  const double n2 = n_W * n_W;
  ev.surf_k = (1 - rho_Ed) * (1 - rho_Lu) / n2 * ev.cos_ratio;
  ev.Lu_k = (1 - rho_Lu) / n2;
  ev.rho_L_pi = c(15) / pi;
  ev.with_water = !(spec_type == 5 && !flag_aW);
  ev.fit_S_exp = par.fit.raw()[10 - 1] == 1 && flag_Y_exp;
  ev.fit_n = par.fit.raw()[11 - 1] == 1;
  ev.aPh_caption = false;
  ev.bb_caption = false;
  ev.surf_keep = ev.bottom_Rrs_keep = ev.bottom_albedo_keep = ev.atmosphere_keep = keep_off;
  ev.n_aP = 6;
  for (int k = 0; k <= 5; ++k) ev.aP_class[k] = k;
}

inline void ensure_terms() {
  if (loop_depth == 0) prepare_terms();
}

// ---- atmosphere of one channel ----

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

// Part e below the surface (ratio = fit_Ed_cos_ratio) and with Model_Ed 1 times its factor f.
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

// ---- inherent optical properties of one channel ----

inline double aY_exp_of(double S, int i) {
  const double x = -S * (at(x_axis, i) - Lambda_0);
  return x < -100 ? std::exp(-100.0) : x > 30 ? std::exp(30.0) : std::exp(x);
}

inline double k_bbS(double n, int i) {
  const double x =
      std::clamp(n * std::log(std::max(at(x_axis, i) / Lambda_S, tiny_value)), -100.0, 30.0);
  return at(bbS, i) = bbMie * std::exp(x);
}

KEMU_HOT double k_a_constituents(int i) {
  if (ev.fit_S_exp) at(aY, i) = aY_exp_of(c(10), i);
  Attr_spec* const* P = aP.raw();
  double s = 0;
  if (ev.n_aP == 6) {
    for (int k = 0; k <= 5; ++k) s += c(1 + k) * at(P[k], i);
  } else if (ev.n_aP == 1) {
    const int k = ev.aP_class[0];
    s += c(1 + k) * at(P[k], i);
  } else {
    for (int j = 0; j < ev.n_aP; ++j) {
      const int k = ev.aP_class[j];
      s += c(1 + k) * at(P[k], i);
    }
  }
  at(aPhcalc, i) = s;
  if (!ev.aPh_caption) {
    aPhcalc->ParText = "Phytoplankton absorption (1/m)";
    ev.aPh_caption = true;
  }
  return s + c(9) * at(aY, i) + c(36) * aD_star * at(aD, i);
}

KEMU_HOT double k_a(int i) {
  if (iops_stored) return at(acalc, i);
  double v = k_a_constituents(i);
  if (ev.with_water) v = v + (at(aW, i) + ev.dT * at(dawdT, i));
  return at(acalc, i) = v;
}

KEMU_HOT double k_bb(int i) {
  if (iops_stored) return at(bbcalc, i);
  if (ev.fit_n) k_bbS(c(11), i);
  const double v = at(bbW, i) + ev.Xb * at(bbL, i) + c(8) * at(bbS, i);
  at(bbcalc, i) = v;
  if (!ev.bb_caption) {
    bbcalc->ParText = "Backscattering of water + constituents (1/m)";
    bbcalc->sim = true;
    ev.bb_caption = true;
  }
  return v;
}

// omega_b from the absorption av and backscattering bv of channel i.
KEMU_HOT double k_omega(int i, double av, double bv) {
  if (iops_stored) return at(omegab, i);
  const double d = clamp_divisor(Model_R == 0 ? av + bv : av);
  return at(omegab, i) = std::min(bv / d, 1.0);
}

KEMU_HOT double k_omega_full(int i) {
  if (iops_stored) return at(omegab, i);
  const double bv = k_bb(i);
  const double av = k_a(i);
  return k_omega(i, av, bv);
}

inline double k_Kd(int i, double av, double bv) {
  Kd->sim = true;
  return at(Kd, i) = ld * (av + bv) / ev.cw_s;
}

inline double kdd_of(int i, double av, double bv, double cw) {
  Kdd->sim = true;
  return at(Kdd, i) = Model_Kdd == 0 ? (av + bv) * ldd / cw : ldda * av / cw + lddb * bv;
}

inline double kds_of(int i, double av, double bv, double factor) {
  Kds->sim = true;
  return at(Kds, i) = (av + bv) * factor;
}

// ---- downwelling irradiance ----

atmosphere_parts atmosphere_of(int i) {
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
  if (ev.atmosphere_keep == keep_fill) kept.atmosphere[i - 1] = p;
  return p;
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
  const double d = Ed_part(p.d, K1, depth, rd, ratio, c(20));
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

// ---- reflectances ----

// f factor of Model_f (model 0 and unknown models: the forward value of f, as f_factor does).
KEMU_HOT double f_of(double w, int i) {
  switch (Model_f) {
    case 1:
      return ev.f1;
    case 2: {
      const double e = at(bbW, i) / at(bbcalc, i);
      return 0.6279 - 0.2227 * e - 0.0513 * e * e + (0.2465 * e - 0.3119) * ev.cos_t;
    }
    case 3:
      return ev.f3;
    case 4: {
      using namespace f_coefficients;
      return p1 * (1 + p2 * w + p3 * w * w + p4 * w * w * w) * ev.f4_tail;
    }
    default:
      return f.fw;
  }
}

KEMU_HOT double frs_of(double w, int i) {
  if (Model_f_rs == 0) {
    using namespace f_rs_coefficients;
    return q1 * (1 + q2 * w + q3 * w * w + q4 * w * w * w) * ev.frs_s * ev.frs_v;
  }
  // A Q factor of 0 would divide by zero.
  return f_of(w, i) / clamp_divisor(c(13));
}

KEMU_HOT double k_R_deep(int i, double w) {
  const double fv = Model_f > 0 ? f_of(w, i) : c(24);
  at(f_spectrum, i) = fv;
  return fv * w + c(13) * at(Rrsf, i);
}

inline double omega_log(int i) {
  return std::log(log_argument(1 + at(omegab, i)));
}

// The attenuation of the upwelling light from its base (a + bb, divided by the in-water viewing
// cosine for radiances), which the water and the bottom term of a channel share.
inline double KEuW_of(int i, double base, double lw) {
  return at(KEuW, i) = base * std::exp(KEuW_exp * lw) * ev.KEuW_s;
}
inline double KEuB_of(int i, double base, double lw) {
  return at(KEuB, i) = base * std::exp(KEuB_exp * lw) * ev.KEuB_s;
}
inline double kLuW_of(int i, double base, double lw) {
  return at(kLuW, i) = base * std::exp(kLuW_exp * lw) * ev.kLuW_s;
}
inline double kLuB_of(int i, double base, double lw) {
  return at(kLuB, i) = base * std::exp(kLuB_exp * lw) * ev.kLuB_s;
}
inline double KEu_base(int i) {
  return at(acalc, i) + at(bbcalc, i);
}
inline double kLu_base(int i) {
  return (at(acalc, i) + at(bbcalc, i)) / ev.cw_v;
}
inline double k_KEuW(int i, double lw) {
  return KEuW_of(i, KEu_base(i), lw);
}
inline double k_KEuB(int i, double lw) {
  return KEuB_of(i, KEu_base(i), lw);
}
inline double k_kLuW(int i, double lw) {
  return kLuW_of(i, kLu_base(i), lw);
}
inline double k_kLuB(int i, double lw) {
  return kLuB_of(i, kLu_base(i), lw);
}

inline double k_bottom_albedo(int i) {
  if (ev.bottom_albedo_keep == keep_use) return kept.bottom_albedo[i - 1];
  Attr_spec* const* A = albedo.raw();
  double s = 0;
  for (int k = 0; k <= 5; ++k) s += c(30 + k) * at(A[k], i);
  if (ev.bottom_albedo_keep == keep_fill) kept.bottom_albedo[i - 1] = s;
  return s;
}

inline double k_bottom_Rrs(int i) {
  if (ev.bottom_Rrs_keep == keep_use) return kept.bottom_Rrs[i - 1];
  Attr_spec* const* A = albedo.raw();
  double s = 0;
  for (int k = 0; k <= 5; ++k) s += ev.cBRDF[k] * at(A[k], i);
  if (ev.bottom_Rrs_keep == keep_fill) kept.bottom_Rrs[i - 1] = s;
  return s;
}

inline double shallow_dz() {
  const double dz = c(26) - c(25);
  return dz > 0.001 ? dz : 0.001;
}

double k_R_shallow(int i) {
  const double av = k_a(i);
  const double bv = k_bb(i);
  const double K = k_Kd(i, av, bv);
  const double dz = shallow_dz();
  const double Rd = k_R_deep(i, k_omega(i, av, bv));
  const double lw = omega_log(i);
  const double base = KEu_base(i);
  const double kw = KEuW_of(i, base, lw);
  const double kb = KEuB_of(i, base, lw);
  return Rd * (1 - A1_R * std::exp(-(K + kw) * dz)) +
         A2_R * k_bottom_albedo(i) * std::exp(-(K + kb) * dz);
}

double k_R(int i) {
  if (flag_shallow) return k_R_shallow(i);
  return k_R_deep(i, k_omega_full(i));
}

KEMU_HOT double k_Rrs_deep(int i, double w) {
  if (Model_R_rsB < 2) {
    const double fr = std::fabs(at(bbcalc, i)) > tiny_value ? frs_of(w, i) : 0;
    at(frs, i) = fr;
    const double r = fr * w + at(Rrsf, i);
    if (R->sim) {
      const double fs = at(f_spectrum, i);
      at(Q_spectrum, i) = std::fabs(fr) <= tiny_value ? Q.fw : fs / fr;
    }
    return r;
  }
  const double Rv = flag_use_R ? at(R, i) : k_R(i);
  // A Q factor of 0 would divide by zero.
  return Rv / clamp_divisor(c(13));
}

KEMU_HOT double k_Rrs_shallow(int i) {
  const double av = k_a(i);
  const double bv = k_bb(i);
  const double K = k_Kd(i, av, bv);
  const double dz = shallow_dz();
  const double Rd = k_Rrs_deep(i, k_omega(i, av, bv));
  const double lw = omega_log(i);
  const double base = kLu_base(i);
  const double kw = kLuW_of(i, base, lw);
  const double kb = kLuB_of(i, base, lw);
  return Rd * (1 - A1_rs * std::exp(-(K + kw) * dz)) +
         A2_rs * k_bottom_Rrs(i) * std::exp(-(K + kb) * dz);
}

KEMU_HOT double k_Rrs_below(int i) {
  if (flag_shallow) return k_Rrs_shallow(i);
  return k_Rrs_deep(i, k_omega_full(i));
}

// Intermediate values of the staged shallow-water Rrs, by channel - 1.
struct shallow_stage_values {
  double K[max_channels], Rd[max_channels], lw[max_channels], kw[max_channels], kb[max_channels];
};
shallow_stage_values stage;

// k_Rrs_below in shallow water into fd over the channels, in three stages (attenuation and deep
// Rrs, the attenuations of the upwelling light, the water column), so that each channel's long
// chain of exponentials becomes three short ones that overlap with other channels. The same
// expressions as k_Rrs_shallow on the same values.
void Rrs_shallow_stages(int lo, int last, int step, fit_pair* fd) {
  for (int ch = lo; ch <= last; ch += step) {
    const double av = k_a(ch);
    const double bv = k_bb(ch);
    stage.K[ch - 1] = k_Kd(ch, av, bv);
    stage.Rd[ch - 1] = k_Rrs_deep(ch, k_omega(ch, av, bv));
    stage.lw[ch - 1] = omega_log(ch);
  }
  for (int ch = lo; ch <= last; ch += step) {
    const double lw = stage.lw[ch - 1];
    const double base = kLu_base(ch);
    stage.kw[ch - 1] = kLuW_of(ch, base, lw);
    stage.kb[ch - 1] = kLuB_of(ch, base, lw);
  }
  const double dz = shallow_dz();
  for (int ch = lo; ch <= last; ch += step) {
    const double K = stage.K[ch - 1];
    fd[ch - 1].modelled = stage.Rd[ch - 1] * (1 - A1_rs * std::exp(-(K + stage.kw[ch - 1]) * dz)) +
                          A2_rs * k_bottom_Rrs(ch) * std::exp(-(K + stage.kb[ch - 1]) * dz);
  }
}

// k_Rrs_below over the channels into fd.
void Rrs_below_channels(int lo, int last, int step, fit_pair* fd) {
  if (flag_shallow)
    Rrs_shallow_stages(lo, last, step, fd);
  else
    for (int ch = lo; ch <= last; ch += step)
      fd[ch - 1].modelled = k_Rrs_deep(ch, k_omega_full(ch));
}

// Model_R_rsA 0 from the below-surface Rrs r.
KEMU_HOT double Rrs_above_0_of(double r) {
  return r / clamp_divisor(1 - ev.rho_u_Q * r);
}

KEMU_HOT double k_Rrs_above_0(int i) {
  return Rrs_above_0_of(k_Rrs_below(i));
}

inline double k_Rrs_above_1(int i) {
  const double Rv = flag_use_R ? at(R, i) : k_R(i);
  return Rv / clamp_divisor(c(13) * (1 - rho_u * Rv));
}

inline double k_Rrs_above_2(int i) {
  // R first, as in the forward model, so that Q_spectrum sees this evaluation's f.
  const double Rv = flag_use_R ? at(R, i) : k_R(i);
  const double r = k_Rrs_below(i);
  return r / clamp_divisor(1 - rho_u * Rv);
}

// ---- surface, sky and radiance ----

KEMU_HOT double k_Ls(int i) {
  if (flag_use_sky) return at(Ls, i);
  return c(37) * at(Edd, i) + c(38) * at(Edsr, i) + c(39) * at(Edsa, i);
}

inline double k_Lf(int i) {
  return flag_fluo ? at(Lf, i) : 0;
}

KEMU_HOT double k_Rsurf(int i) {
  double v;
  if (ev.surf_keep == keep_use) {
    v = kept.surf[i - 1];
  } else if (flag_surf_inv) {
    double E;
    if (flag_use_Ed) {
      E = at(Ed, i);
    } else {
      // The irradiance above the surface; only k_Ed reads flag_above.
      restore_on_exit<bool> keep_above(flag_above);
      flag_above = true;
      E = k_Ed(i);
    }
    E = clamp_divisor(E);
    const double L = flag_use_sky ? at(Ls, i) : k_Ls(i);
    v = c(15) * L / E;
    if (ev.surf_keep == keep_fill) kept.surf[i - 1] = v;
  } else {
    v = ev.rho_L_pi;
  }
  at(Rsurf, i) = v;
  Rsurf->sim = true;
  return v;
}

// Rrs above the surface from the water's part r just above it.
KEMU_HOT double Rrs_above_of(int i, double r) {
  fit_Ed_cos_ratio = ev.cos_ratio;
  double v = ev.surf_k * r + k_Rsurf(i);
  const double fnw = c(50);
  if (std::fabs(fnw) > tiny_value) v = (1 - fnw) * v + fnw * at(Rnw, i) / pi;
  return v;
}

KEMU_HOT double k_Rrs_above(int i) {
  double r;
  if (Model_R_rsA == 0)
    r = k_Rrs_above_0(i);
  else if (Model_R_rsA == 1)
    r = k_Rrs_above_1(i);
  else
    r = k_Rrs_above_2(i);
  return Rrs_above_of(i, r);
}

double k_Lu_below(int i) {
  const double r = k_Rrs_below(i);
  const double e = k_Ed(i);
  return r * e + k_Lf(i);
}

double k_Lr(int i) {
  restore_on_exit<bool> keep_above(flag_above);
  flag_above = true;
  const double v = flag_surf_inv ? c(15) * k_Ls(i) : c(15) * k_Ed(i) / pi;
  return at(Lr, i) = v;
}

double k_Lu_above(int i) {
  const double u = k_Lu_below(i);
  const double l = k_Lr(i);
  double v = ev.Lu_k * u + l;
  const double fnw = c(50);
  if (std::fabs(fnw) > tiny_value) v = (1 - fnw) * v + fnw * k_Ed(i) * at(Rnw, i) / pi;
  return v;
}

inline double k_Kd_full(int i) {
  const double av = k_a(i);
  const double bv = k_bb(i);
  return k_Kd(i, av, bv);
}

template <double (*K)(int)>
void run_channels(int lo, int last, int step, fit_pair* fd) {
  for (int ch = lo; ch <= last; ch += step) fd[ch - 1].modelled = K(ch);
}

bool is_kernel(double (*mf)(int)) {
  for (double (*k)(int) : {fit_Rrs_above, fit_Rrs_below, fit_R, fit_Lu_above, fit_Lu_below, fit_Ed,
                           fit_Rsurf, fit_a, fit_Kd, fit_bottom_Rrs, fit_bottom_albedo})
    if (mf == k) return true;
  return false;
}

// True when model function mf computes a, bb and omega_b at every channel with the current
// settings (every reflectance and radiance model that does not take a measured R instead).
bool computes_iops(double (*mf)(int)) {
  if (mf == fit_Rrs_above) return !(Model_R_rsA == 1 && flag_use_R);
  return mf == fit_Rrs_below || mf == fit_R || mf == fit_Lu_above || mf == fit_Lu_below;
}

// Keys equal to the kept ones (and `also`): the kept values are used; otherwise they are filled
// anew under the new keys.
keep_mode choose_keep(bool& ok, double* kept_key, const double* key, int n, bool also) {
  bool equal = ok && also;
  for (int k = 0; k < n && equal; ++k) equal = same(kept_key[k], key[k]);
  if (equal) return keep_use;
  ok = false;
  for (int k = 0; k < n; ++k) kept_key[k] = key[k];
  return keep_fill;
}

bool all_finite(const Attr_spec* r, int lo, int last, int step) {
  const double* y = r->y.raw();
  for (int ch = lo; ch <= last; ch += step)
    if (!std::isfinite(y[ch - 1])) return false;
  return true;
}

// How one evaluation over the channels lo..last (step) uses the kept terms; what it filled counts
// as kept once the whole range is done. Everything is off again when it ends.
class kept_evaluation {
 public:
  kept_evaluation(int lo, int last, int step) {
    if (kept.lo != lo || kept.last != last || kept.step != step) {
      kept.forget();
      kept.lo = lo;
      kept.last = last;
      kept.step = step;
    }
    if (flag_surf_inv) {
      const double key[13] = {c(15), c(37), c(38), c(39), c(18),   c(19),   c(22),
                              c(23), c(27), c(20), c(21), omega_a, pressure};
      ev.surf_keep =
          choose_keep(kept.surf_ok, kept.surf_key, key, flag_use_Ed ? 4 : 13,
                      kept.surf_sky == flag_use_sky && kept.surf_measured_Ed == flag_use_Ed);
      kept.surf_sky = flag_use_sky;
      kept.surf_measured_Ed = flag_use_Ed;
    }
    if (!flag_use_Ed) {
      const double key[7] = {c(18), c(19), c(22), c(23), c(27), omega_a, pressure};
      ev.atmosphere_keep = choose_keep(kept.atmosphere_ok, kept.atmosphere_key, key, 7, true);
    }
    ev.bottom_Rrs_keep = choose_keep(kept.bottom_Rrs_ok, kept.bottom_Rrs_key, ev.cBRDF, 6, true);
    double fA_key[6];
    for (int k = 0; k <= 5; ++k) fA_key[k] = c(30 + k);
    ev.bottom_albedo_keep =
        choose_keep(kept.bottom_albedo_ok, kept.bottom_albedo_key, fA_key, 6, true);
    if (!kept.aP_checked) {
      for (int k = 0; k <= 5; ++k) kept.aP_finite[k] = all_finite(aP[k], lo, last, step);
      kept.aP_checked = true;
    }
    ev.n_aP = 0;
    for (int k = 0; k <= 5; ++k)
      if (c(1 + k) != 0 || !kept.aP_finite[k]) ev.aP_class[ev.n_aP++] = k;
  }
  void done() {
    if (ev.surf_keep == keep_fill) kept.surf_ok = true;
    if (ev.bottom_Rrs_keep == keep_fill) kept.bottom_Rrs_ok = true;
    if (ev.bottom_albedo_keep == keep_fill) kept.bottom_albedo_ok = true;
    // A model computes the irradiance of every channel or of none.
    if (ev.atmosphere_keep == keep_fill) kept.atmosphere_ok = true;
  }
  ~kept_evaluation() {
    ev.surf_keep = ev.bottom_Rrs_keep = ev.bottom_albedo_keep = ev.atmosphere_keep = keep_off;
    ev.n_aP = 6;
    for (int k = 0; k <= 5; ++k) ev.aP_class[k] = k;
  }
  kept_evaluation(const kept_evaluation&) = delete;
  kept_evaluation& operator=(const kept_evaluation&) = delete;
};

// The IOP pass of an evaluation; the kernels take its values until the scope ends.
class iops_pass {
 public:
  iops_pass(int lo, int last, int step) {
    for (int ch = lo; ch <= last; ch += step) k_omega_full(ch);
    iops_stored = true;
  }
  ~iops_pass() { iops_stored = false; }
  iops_pass(const iops_pass&) = delete;
  iops_pass& operator=(const iops_pass&) = delete;
};

// ---- the fit channels in contiguous arrays ----

// The inputs of the reflectance at the channels of a simplex run, lo + j step for j < n, gathered
// once per run (the input spectra stay as they are within it), so that the loops over them run
// side by side on plain arrays.
struct channel_block {
  bool ok = false;
  int lo = 0, step = 1, n = 0;
  double aP[6][max_channels];
  double aY[max_channels], aD[max_channels], aW[max_channels], dawdT[max_channels];
  double bbW[max_channels], bbL[max_channels], bbS[max_channels];
  double Rrsf[max_channels], Rnw[max_channels], f[max_channels];
};
channel_block block;

void gather(double* to, const Attr_spec* r) {
  const double* y = r->y.raw();
  for (int j = 0; j < block.n; ++j) to[j] = y[block.lo - 1 + j * block.step];
}

void gather_block(int lo, int last, int step) {
  block.lo = lo;
  block.step = step;
  block.n = (last - lo) / step + 1;
  for (int k = 0; k <= 5; ++k) gather(block.aP[k], aP[k]);
  gather(block.aY, aY);
  gather(block.aD, aD);
  gather(block.aW, aW);
  gather(block.dawdT, dawdT);
  gather(block.bbW, bbW);
  gather(block.bbL, bbL);
  gather(block.bbS, bbS);
  gather(block.Rrsf, Rrsf);
  gather(block.Rnw, Rnw);
  gather(block.f, f_spectrum);
  block.ok = true;
}

// What an evaluation over the block computed, by j, and the records it belongs in. The records
// are written when anything may read them (records_pending): before any other evaluation or model
// function and when the simplex run ends. Within the run nothing reads them between its points, so
// they end as the channel-by-channel evaluation leaves them.
struct block_values {
  double aY[max_channels], bbS[max_channels];
  double aPh[max_channels], a[max_channels], bb[max_channels], w[max_channels];
  double fr[max_channels], Q[max_channels], Rd[max_channels], Rsurf[max_channels];
  double K[max_channels], lw[max_channels], kw[max_channels], kb[max_channels];
  double bottom[max_channels];
};
block_values out;

struct pending_records {
  bool any = false;
  int lo = 0, step = 1, n = 0;
  bool Q = false, surface = false, shallow = false;
};
pending_records pending;

void put(Attr_spec* r, const double* from) {
  double* y = r->y.raw();
  for (int j = 0; j < pending.n; ++j) y[pending.lo - 1 + j * pending.step] = from[j];
}

void write_pending_records() {
  if (!pending.any) return;
  pending.any = false;
  put(aPhcalc, out.aPh);
  put(acalc, out.a);
  put(bbcalc, out.bb);
  put(omegab, out.w);
  put(frs, out.fr);
  aPhcalc->ParText = "Phytoplankton absorption (1/m)";
  bbcalc->ParText = "Backscattering of water + constituents (1/m)";
  bbcalc->sim = true;
  if (pending.Q) put(Q_spectrum, out.Q);
  if (pending.surface) {
    put(Rsurf, out.Rsurf);
    Rsurf->sim = true;
  }
  if (pending.shallow) {
    put(Kd, out.K);
    put(kLuW, out.kw);
    put(kLuB, out.kb);
    Kd->sim = true;
  }
}

// The fast evaluation covers the remote sensing reflectance below the surface with f_rs of its
// polynomial (Model_R_rsB 0 or 1, Model_f_rs 0), and above the surface after Model_R_rsA 0.
bool block_evaluation_applies(double (*mf)(int)) {
  if (!(kept.depth > 0 && kept.enabled)) return false;
  if (!(Model_R_rsB < 2 && Model_f_rs == 0)) return false;
  return mf == fit_Rrs_below || (mf == fit_Rrs_above && Model_R_rsA == 0);
}

// k_Rrs_above (Model_R_rsA 0) or k_Rrs_below over the channels of the block into fd: the same
// expressions on the same values, loop by loop.
void evaluate_block(bool above, int lo, int last, int step, fit_pair* fd) {
  if (!block.ok || block.lo != lo || block.step != step || block.n != (last - lo) / step + 1)
    gather_block(lo, last, step);
  const bool shallow = flag_shallow, with_Q = R->sim;
  if (pending.any &&
      (pending.lo != lo || pending.step != step || pending.n != block.n || pending.Q != with_Q ||
       pending.surface != above || pending.shallow != shallow))
    write_pending_records();
  const int n = block.n;

  const double* aYv = block.aY;
  if (ev.fit_S_exp) {
    for (int j = 0; j < n; ++j) {
      const int ch = lo + j * step;
      out.aY[j] = at(aY, ch) = aY_exp_of(c(10), ch);
    }
    aYv = out.aY;
  }
  const double* bbSv = block.bbS;
  if (ev.fit_n) {
    for (int j = 0; j < n; ++j) out.bbS[j] = k_bbS(c(11), lo + j * step);
    bbSv = out.bbS;
  }

  // The phytoplankton classes one after the other, so that each channel adds them in class order.
  double* __restrict s = out.aPh;
  for (int j = 0; j < n; ++j) s[j] = 0;
  for (int m = 0; m < ev.n_aP; ++m) {
    const int k = ev.aP_class[m];
    const double ck = c(1 + k);
    const double* __restrict P = block.aP[k];
    for (int j = 0; j < n; ++j) s[j] += ck * P[j];
  }

  // Short loops without branches inside, which run two channels at a time. Where a value is taken
  // or not, it is stored first and replaced where it is not: the compiler keeps such loops free of
  // branches.
  const double* __restrict Y = aYv;
  const double* __restrict bS = bbSv;
  double* __restrict A = out.a;
  double* __restrict B = out.bb;
  double* __restrict O = out.w;
  double* __restrict Fr = out.fr;
  {
    const double c9 = c(9), cD = c(36) * aD_star;
    const double* __restrict D = block.aD;
    for (int j = 0; j < n; ++j) A[j] = s[j] + c9 * Y[j] + cD * D[j];
  }
  if (ev.with_water) {
    const double dT = ev.dT;
    const double* __restrict W = block.aW;
    const double* __restrict dW = block.dawdT;
    for (int j = 0; j < n; ++j) A[j] = A[j] + (W[j] + dT * dW[j]);
  }
  {
    const double Xb = ev.Xb, c8 = c(8);
    const double* __restrict bW = block.bbW;
    const double* __restrict bL = block.bbL;
    for (int j = 0; j < n; ++j) B[j] = bW[j] + Xb * bL[j] + c8 * bS[j];
  }
  if (Model_R == 0)
    for (int j = 0; j < n; ++j) O[j] = std::min(B[j] / clamp_divisor(A[j] + B[j]), 1.0);
  else
    for (int j = 0; j < n; ++j) O[j] = std::min(B[j] / clamp_divisor(A[j]), 1.0);
  {
    using namespace f_rs_coefficients;
    const double fs = ev.frs_s, fv = ev.frs_v;
    for (int j = 0; j < n; ++j) {
      const double w = O[j];
      Fr[j] = q1 * (1 + q2 * w + q3 * w * w + q4 * w * w * w) * fs * fv;
      if (!(std::fabs(B[j]) > tiny_value)) Fr[j] = 0;
    }
    const double* __restrict F = block.Rrsf;
    double* __restrict Rd = out.Rd;
    for (int j = 0; j < n; ++j) Rd[j] = Fr[j] * O[j] + F[j];
  }
  if (with_Q) {
    const double q = Q.fw;
    const double* __restrict f = block.f;
    double* __restrict Qv = out.Q;
    for (int j = 0; j < n; ++j) {
      Qv[j] = f[j] / Fr[j];
      if (std::fabs(Fr[j]) <= tiny_value) Qv[j] = q;
    }
  }

  double* r = out.Rd;  // the reflectance below the surface, shallow water included
  if (shallow) {
    const double cw_s = ev.cw_s, cw_v = ev.cw_v;
    for (int j = 0; j < n; ++j) {
      out.K[j] = ld * (out.a[j] + out.bb[j]) / cw_s;
      out.lw[j] = std::log(log_argument(1 + out.w[j]));
    }
    const double sW = ev.kLuW_s, sB = ev.kLuB_s;
    for (int j = 0; j < n; ++j) {
      const double base = (out.a[j] + out.bb[j]) / cw_v;
      const double lw = out.lw[j];
      out.kw[j] = base * std::exp(kLuW_exp * lw) * sW;
      out.kb[j] = base * std::exp(kLuB_exp * lw) * sB;
    }
    for (int j = 0; j < n; ++j) out.bottom[j] = k_bottom_Rrs(lo + j * step);
    const double dz = shallow_dz();
    for (int j = 0; j < n; ++j) {
      const double K = out.K[j];
      out.Rd[j] = out.Rd[j] * (1 - A1_rs * std::exp(-(K + out.kw[j]) * dz)) +
                  A2_rs * out.bottom[j] * std::exp(-(K + out.kb[j]) * dz);
    }
  }

  if (above) {
    fit_Ed_cos_ratio = ev.cos_ratio;
    if (!flag_surf_inv) {
      for (int j = 0; j < n; ++j) out.Rsurf[j] = ev.rho_L_pi;
    } else if (ev.surf_keep == keep_use) {
      for (int j = 0; j < n; ++j) out.Rsurf[j] = kept.surf[lo - 1 + j * step];
    } else {
      for (int j = 0; j < n; ++j) out.Rsurf[j] = k_Rsurf(lo + j * step);
    }
    const double k = ev.surf_k, rq = ev.rho_u_Q, fnw = c(50);
    const bool nw = std::fabs(fnw) > tiny_value;
    const double* __restrict Rs = out.Rsurf;
    const double* __restrict N = block.Rnw;
    double* __restrict v = out.lw;  // free again
    for (int j = 0; j < n; ++j) {
      const double x = r[j];
      const double v0 = k * (x / clamp_divisor(1 - rq * x)) + Rs[j];
      const double v1 = (1 - fnw) * v0 + fnw * N[j] / pi;
      v[j] = nw ? v1 : v0;
    }
    for (int j = 0; j < n; ++j) fd[lo - 1 + j * step].modelled = v[j];
  } else {
    for (int j = 0; j < n; ++j) fd[lo - 1 + j * step].modelled = r[j];
  }

  pending.any = true;
  pending.lo = lo;
  pending.step = step;
  pending.n = n;
  pending.Q = with_Q;
  pending.surface = above;
  pending.shallow = shallow;
}

void reset_fit_functions() {
  ev = channel_terms{};
  kept.forget();
  // The records are new ones: nothing pending belongs to them.
  block.ok = false;
  pending.any = false;
  fit_Ed_cos_ratio = 1;
}
const bool reset_hook_added = add_reset_hook(reset_fit_functions);

}  // namespace

void evaluate_model_channels(double (*mf)(int), int lo, int last, int step, fit_pair* fd) {
  clear_upper_vector_state();
  if (lo < spektrum::low) throw_index_error(lo, spektrum::low, spektrum::high);
  if (last > spektrum::high) throw_index_error(last, spektrum::low, spektrum::high);
  if (step < 1) step = 1;
  fit_channel_loop loop;
  // The kept terms serve the kernels of this file only: another model function might change the
  // input spectra between its channels.
  std::optional<kept_evaluation> keep;
  if (kept.depth > 0 && kept.enabled && is_kernel(mf)) keep.emplace(lo, last, step);
  if (block_evaluation_applies(mf)) {
    evaluate_block(mf == fit_Rrs_above, lo, last, step, fd);
    keep->done();
    return;
  }
  write_pending_records();
  std::optional<iops_pass> iops;
  if (!iops_stored && computes_iops(mf)) iops.emplace(lo, last, step);
  if (mf == fit_Rrs_above && Model_R_rsA == 0) {
    // Below the surface first, then the surface: two short chains per channel instead of one
    // long one.
    Rrs_below_channels(lo, last, step, fd);
    for (int ch = lo; ch <= last; ch += step)
      fd[ch - 1].modelled = Rrs_above_of(ch, Rrs_above_0_of(fd[ch - 1].modelled));
  } else if (mf == fit_Rrs_above)
    run_channels<k_Rrs_above>(lo, last, step, fd);
  else if (mf == fit_Rrs_below)
    Rrs_below_channels(lo, last, step, fd);
  else if (mf == fit_R)
    run_channels<k_R>(lo, last, step, fd);
  else if (mf == fit_Lu_above)
    run_channels<k_Lu_above>(lo, last, step, fd);
  else if (mf == fit_Lu_below)
    run_channels<k_Lu_below>(lo, last, step, fd);
  else if (mf == fit_Ed)
    run_channels<k_Ed>(lo, last, step, fd);
  else if (mf == fit_Rsurf)
    run_channels<k_Rsurf>(lo, last, step, fd);
  else if (mf == fit_a)
    run_channels<k_a>(lo, last, step, fd);
  else if (mf == fit_Kd)
    run_channels<k_Kd_full>(lo, last, step, fd);
  else if (mf == fit_bottom_Rrs)
    run_channels<k_bottom_Rrs>(lo, last, step, fd);
  else if (mf == fit_bottom_albedo)
    run_channels<k_bottom_albedo>(lo, last, step, fd);
  else
    for (int ch = lo; ch <= last; ch += step) fd[ch - 1].modelled = mf(ch);
  if (keep) keep->done();
}

fit_terms_scope::fit_terms_scope(bool enabled) {
  if (kept.depth++ == 0) {
    write_pending_records();
    kept.enabled = enabled;
    kept.forget();
    block.ok = false;
  }
}

fit_terms_scope::~fit_terms_scope() {
  if (--kept.depth == 0) {
    write_pending_records();
    kept.enabled = false;
    kept.forget();
    block.ok = false;
  }
}

fit_channel_loop::fit_channel_loop() {
  if (loop_depth == 0) prepare_terms();
  ++loop_depth;
}

fit_channel_loop::~fit_channel_loop() {
  --loop_depth;
}

// ---- model functions ----

double fit_Ed(int i) {
  check_channel(i);
  ensure_terms();
  return k_Ed(i);
}

double fit_Lu_above(int i) {
  check_channel(i);
  ensure_terms();
  return k_Lu_above(i);
}

double fit_Lu_below(int i) {
  check_channel(i);
  ensure_terms();
  return k_Lu_below(i);
}

double fit_Rrs_above(int i) {
  check_channel(i);
  ensure_terms();
  return k_Rrs_above(i);
}

double fit_Rrs_below(int i) {
  check_channel(i);
  ensure_terms();
  return k_Rrs_below(i);
}

double fit_Rrs_below_of_above(int i, double above) {
  check_channel(i);
  ensure_terms();
  double v = above;
  const double fnw = c(50);
  if (std::fabs(fnw) > tiny_value)
    v = (v - fnw * at(Rnw, i) / std::numbers::pi) / clamp_divisor(1 - fnw);
  const double x = (v - k_Rsurf(i)) / clamp_divisor(ev.surf_k);
  return x / clamp_divisor(1 + ev.rho_u_Q * x);
}

double fit_R(int i) {
  check_channel(i);
  ensure_terms();
  return k_R(i);
}

double fit_Rsurf(int i) {
  check_channel(i);
  ensure_terms();
  return k_Rsurf(i);
}

double fit_a(int i) {
  check_channel(i);
  ensure_terms();
  return k_a(i);
}

double fit_Kd(int i) {
  check_channel(i);
  ensure_terms();
  return k_Kd_full(i);
}

double fit_bottom_Rrs(int i) {
  check_channel(i);
  ensure_terms();
  return k_bottom_Rrs(i);
}

double fit_bottom_albedo(int i) {
  check_channel(i);
  ensure_terms();
  return k_bottom_albedo(i);
}

// ---- atmosphere ----

double fit_F_a(double theta) {
  return F_a_of(c(19), std::cos(theta));
}

double fit_airmass(double theta) {
  return airmass_of(theta, std::cos(theta));
}

double fit_T_r(double M, double p, int i) {
  check_channel(i);
  return T_r_at(M * p / 1013.25, i);
}

double fit_taua(int i) {
  check_channel(i);
  return taua_at(i);
}

double fit_T_as(double taua, double M) {
  return T_as_of(taua, M);
}

double fit_T_aa(double taua, double M) {
  return T_aa_of(taua, M);
}

double fit_TO2(double Mp, int i) {
  check_channel(i);
  return TO2_at(Mp, i);
}

double fit_TO3(double Moz, double H, int i) {
  check_channel(i);
  return TO3_at(Moz, H, i);
}

double fit_T_wv(double W, double M, int i) {
  check_channel(i);
  return T_wv_at(W, M, i);
}

double fit_Edd(double theta, const fit_transmittances& t, double K, double depth, double rho,
               int i) {
  check_channel(i);
  return Edd_of(std::cos(theta), t, K, depth, rho, fit_Ed_cos_ratio, i);
}

double fit_Edsr(double theta, const fit_transmittances& t, double K, double depth, double rho,
                int i) {
  check_channel(i);
  return Edsr_of(std::cos(theta), t, std::pow(t.T_r, 0.95), K, depth, rho, fit_Ed_cos_ratio, i);
}

double fit_Edsa(double theta, const fit_transmittances& t, double K, double depth, double rho,
                int i) {
  check_channel(i);
  const double cos_t = std::cos(theta);
  return Edsa_of(cos_t, t, std::pow(t.T_r, 1.5), F_a_of(c(19), cos_t), K, depth, rho,
                 fit_Ed_cos_ratio, i);
}

double fit_Eds_reflected(double E, double Rv, double rd, int i) {
  check_channel(i);
  return Eds_reflected_of(E, Rv, rd);
}

double fit_r_d_below(double T_r, double T_as, double F, double rho_s, double rho_d, int i) {
  check_channel(i);
  return r_d_below_of(T_r, std::pow(T_r, 0.95), std::pow(T_r, 1.5), T_as, F, rho_s, rho_d);
}

double fit_Kdd(int i, double cw) {
  check_channel(i);
  ensure_terms();
  const double av = k_a(i);
  const double bv = k_bb(i);
  return kdd_of(i, av, bv, clamp_divisor(cw));
}

double fit_Kds(int i, double cw) {
  check_channel(i);
  ensure_terms();
  const double av = k_a(i);
  const double bv = k_bb(i);
  return kds_of(i, av, bv, lds0 + lds1 * (1 - cw));
}

// ---- inherent optical properties ----

double fit_aY_exp(double S, int i) {
  check_channel(i);
  return aY_exp_of(S, i);
}

double fit_bbS(double n, int i) {
  check_channel(i);
  return k_bbS(n, i);
}

double fit_a_constituents(int i) {
  check_channel(i);
  ensure_terms();
  return k_a_constituents(i);
}

double fit_bb(int i) {
  check_channel(i);
  ensure_terms();
  return k_bb(i);
}

double fit_omega_b(int i) {
  check_channel(i);
  ensure_terms();
  return k_omega_full(i);
}

// ---- reflectances ----

double fit_R_deep(int i) {
  check_channel(i);
  ensure_terms();
  return k_R_deep(i, k_omega_full(i));
}

double fit_R_shallow(int i) {
  check_channel(i);
  ensure_terms();
  return k_R_shallow(i);
}

double fit_Rrs_deep(int i) {
  check_channel(i);
  ensure_terms();
  return k_Rrs_deep(i, k_omega_full(i));
}

double fit_Rrs_shallow(int i) {
  check_channel(i);
  ensure_terms();
  return k_Rrs_shallow(i);
}

double fit_Rrs_above_0(int i) {
  check_channel(i);
  ensure_terms();
  return k_Rrs_above_0(i);
}

double fit_Rrs_above_1(int i) {
  check_channel(i);
  ensure_terms();
  return k_Rrs_above_1(i);
}

double fit_Rrs_above_2(int i) {
  check_channel(i);
  ensure_terms();
  return k_Rrs_above_2(i);
}

double fit_KEuW(int i) {
  check_channel(i);
  ensure_terms();
  return k_KEuW(i, omega_log(i));
}

double fit_KEuB(int i) {
  check_channel(i);
  ensure_terms();
  return k_KEuB(i, omega_log(i));
}

double fit_kLuW(int i) {
  check_channel(i);
  ensure_terms();
  return k_kLuW(i, omega_log(i));
}

double fit_kLuB(int i) {
  check_channel(i);
  ensure_terms();
  return k_kLuB(i, omega_log(i));
}

double fit_Ls(int i) {
  check_channel(i);
  return k_Ls(i);
}

double fit_Lf(int i) {
  check_channel(i);
  return k_Lf(i);
}

double fit_Lr(int i) {
  check_channel(i);
  ensure_terms();
  return k_Lr(i);
}

// ---- bottom fractions ----

void limit_fA_sum() {
  double* cf = par.c.raw() + (30 - 1);
  const std::uint8_t* fit = par.fit.raw() + (30 - 1);
  // Only the fitted fractions take up a difference, the others are given; with none fitted, all.
  bool any_fitted = false;
  for (int k = 0; k <= 5; ++k) any_fitted = any_fitted || fit[k] == 1;
  bool fitted[6];
  for (int k = 0; k <= 5; ++k) fitted[k] = !any_fitted || fit[k] == 1;
  double s = 0;
  for (int k = 0; k <= 5; ++k) s += cf[k];
  if (std::fabs(s) < tiny_value) {
    int chosen = 5;
    for (int k = 0; k <= 5; ++k)
      if (fit[k] == 1) {
        chosen = k;
        break;
      }
    cf[chosen] = SfA_min;
    s = SfA_min;
  }
  const double target = s < SfA_min ? SfA_min : s > SfA_max ? SfA_max : s;
  if (target == s) return;
  double fixed = 0;
  for (int k = 0; k <= 5; ++k)
    if (!fitted[k]) fixed += cf[k];
  const double free_sum = s - fixed;
  const double free_target = std::max(target - fixed, 0.0);
  if (std::fabs(free_sum) < tiny_value) {
    for (int k = 0; k <= 5; ++k)
      if (fitted[k]) {
        cf[k] = free_target;
        break;
      }
    return;
  }
  const double g = free_target / free_sum;
  for (int k = 0; k <= 5; ++k)
    if (fitted[k]) cf[k] = cf[k] * g;
}

}  // namespace kemu
