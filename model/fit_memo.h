// What the per-channel fit functions (fit_functions.h) compute once and take again, the keys that
// decide when, and the access to channels and parameters that all their kernels share. Reads par,
// the model settings and the input spectra.
//
// This header and fit_iop.h, fit_atmosphere.h, fit_reflectance.h and fit_rrs_fast.h are parts of
// one translation unit, that of fit_functions.cpp, and only it includes them. Their functions and
// state are local to that unit, as in a single file: the compiler weighs inlining the kernels into
// the loops over the channels over the whole unit, and no other unit can change the state behind
// its back.
#pragma once

#ifndef KEMU_FIT_FUNCTIONS_UNIT
#error "a part of the unit of model/fit_functions.cpp, with state of its own: include it only there"
#endif

#include <bit>
#include <cmath>
#include <cstdint>

#include "core/optics.h"
#include "core/state.h"
#include "model/atmosphere.h"
#include "model/constants.h"
#include "model/guards.h"

namespace kemu {
namespace {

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

// Bitwise equality: a key that did not change gives exactly the memoised values.
inline bool same(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The memo. Whatever is kept is taken again only while every input it was computed from has
// bitwise the value it had then (same), so it is exactly what the model would compute anew.
//
// 1. Per evaluation (channel_terms ev): prepare_terms computes what does not depend on the
//    channel when the outermost fit_channel_loop begins, or for each call of a model function
//    outside such a loop. Four groups of it with transcendental functions are kept from one
//    evaluation to the next until reset_state, each while its key stays:
//      sun      cosines, in-water cosine, Fresnel factor, rho_ds polynomial, air masses: c[27], n_W
//      view     in-water viewing cosine: c[28], n_W
//      aerosol  forward scattering F_a: c[27], c[19]; also taken anew with the sun group
//      type I   X^bbL_B of the backscattering: X, bbL_A, bbL_B
//    The cheap rest is computed for every evaluation.
// 2. Within one evaluation (iops_stored): when the model function computes a, bb and omega_b at
//    every channel (computes_iops), a pass of its own stores them first (acalc, bbcalc, omegab),
//    and the kernels take the stored values until the evaluation ends, so that the loop over the
//    rest of the model overlaps channels instead of waiting on each channel's long chain.
// 3. Across the evaluations of one simplex run (kept_terms kept): while an enabled
//    fit_terms_scope is open, in which the input spectra stay as they are and one model function
//    runs over one channel range, these are kept per channel of the range lo..last (step):
//      specular reflection (flag_surf_inv)  rho_L c[15], the sky weights c[37..39], flag_use_sky
//          and flag_use_Ed; with a modelled Ed also its atmosphere c[18], c[19], c[22], c[23],
//          c[27], omega_a, pressure and its factors f_dd c[20], f_ds c[21] (the irradiance above
//          the surface; the Ed records keep the values of the evaluation that filled it)
//      atmosphere of a modelled Ed  c[18], c[19], c[22], c[23], c[27], omega_a, pressure
//      bottom Rrs                   the six weights c[30..35] BRDF
//      bottom albedo                the six fractions c[30..35]
//      phytoplankton classes that add nothing: checked once per run; a class whose spectrum is
//          finite over the range is left out of the sum while its concentration is 0 (0 times a
//          finite value adds nothing, not even to the sign of a zero sum, which starts at +0)
//    An evaluation whose keys equal the kept ones uses the kept values (keep_use); else it fills
//    them under its keys (keep_fill), and they count as kept once its whole range is done
//    (kept_evaluation). Only the kernels use them (is_kernel): another model function might
//    change the input spectra between its channels. Everything is forgotten when the outermost
//    scope opens or closes, when an evaluation covers another range, and by reset_state. A scope
//    that is not enabled (a fit that computes input spectra anew for each point) keeps nothing.
// 4. The fast remote sensing reflectance (fit_rrs_fast.h) gathers the input spectra at the
//    channels of an enabled scope into plain arrays once, and again when the range changes, when
//    the outermost scope opens or closes, and after reset_state. The intermediate values it
//    computes reach their records only when anything may read them: before any other evaluation
//    or model function, and when the outermost scope opens or closes. Between the points of a run
//    nothing reads them, so the records end as the channel-by-channel evaluation leaves them.

// What the model functions need that does not depend on the channel (rule 1).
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
// Open fit_channel_loop objects.
int loop_depth = 0;
// Rule 2: acalc, bbcalc and omegab hold this evaluation's values at every channel of its range.
bool iops_stored = false;

// How an evaluation uses a term kept across evaluations.
enum keep_mode : std::uint8_t { keep_off, keep_fill, keep_use };

// What the modelled irradiance of a channel takes from the atmosphere: its three parts above the
// surface and the terms of the direct-to-diffuse ratio below it.
struct atmosphere_parts {
  double d, sr, sa, T_r, p95, p15, T_as;
};

// Terms kept per channel across the evaluations of one simplex run (rule 3).
struct kept_terms {
  int depth = 0;  // open scopes
  bool enabled = false;
  int lo = 0, last = -1, step = 0;  // the channels the kept values belong to
  // Each term with its key, the switches it was computed under and whether it is complete.
  bool surf_ok = false, surf_sky = false, surf_measured_Ed = false;
  double surf_key[13] = {};
  bool bottom_Rrs_ok = false, bottom_albedo_ok = false;
  double bottom_Rrs_key[6] = {}, bottom_albedo_key[6] = {};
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

// The terms of the sun angle that the atmosphere gives (fit_atmosphere.h).
double F_a_of(double a, double cos_t);
double airmass_of(double theta, double cos_t);
double airmass_oz_of(double cos_t);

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

}  // namespace
}  // namespace kemu
