/*
 * Provides the per-channel model functions of the fit and evaluates one of them over a fit range
 * into fit_data. Each public fit_ function checks its channel, makes sure the shared terms are
 * ready (ensure_terms), and calls its kernel from the included headers. evaluate_model_channels
 * chooses among three paths: the block evaluation, a loop over channels after one IOP pass, or a
 * staged shallow-water Rrs. fit_terms_scope and fit_channel_loop count their nesting, so only the
 * outermost level prepares, keeps or forgets the shared terms. limit_fA_sum keeps the sum of the
 * six bottom fractions within SfA_min..SfA_max.
 */
#include "model/fit_functions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

#include "core/optics.h"
#include "core/state.h"
#include "model/constants.h"
#include "model/fit_engine.h"
#include "model/guards.h"
#include "model/vector_state.h"

// The kernels, their memo and the fast evaluation, parts of this unit.
#define KEMU_FIT_FUNCTIONS_UNIT
#include "model/fit_atmosphere.h"
#include "model/fit_iop.h"
#include "model/fit_memo.h"
#include "model/fit_reflectance.h"
#include "model/fit_rrs_fast.h"

namespace kemu {

// Set by k_Ed from ev.cos_ratio and read by fit_Edd, fit_Edsr and fit_Edsa, so those give the same
// underwater parts as the last k_Ed; it is 1 after a reset.
double fit_Ed_cos_ratio = 1;

namespace {

// Entry of a model function: its range check, and the records of a fast evaluation written first,
// since it may read them.
inline void check_channel(int i) {
  write_pending_records();
  // The range check comes before any kernel indexes a channel array, so a bad channel throws
  // instead of reading out of range.
  if (i < spektrum::low || i > spektrum::high) throw_index_error(i, spektrum::low, spektrum::high);
}

// Intermediate values of the staged shallow-water Rrs, by channel - 1.
struct shallow_stage_values {
  // Each array is indexed by channel - 1. One call writes only the channels lo, lo + step, ...
  // last and reads them back in that same call.
  double K[max_channels], Rd[max_channels], lw[max_channels], kw[max_channels], kb[max_channels];
};
shallow_stage_values stage;

// k_Rrs_below in shallow water into fd over the channels, in three stages (attenuation and deep
// Rrs, the attenuations of the upwelling light, the water column), so that each channel's long
// chain of exponentials becomes three short ones that overlap with other channels. The same
// expressions as k_Rrs_shallow on the same values.
void Rrs_shallow_stages(int lo, int last, int step, fit_pair* fd) {
  // Stage 1 needs a and bb of each channel only; it keeps Kd, the deep Rrs and omega_log for the
  // later stages.
  for (int ch = lo; ch <= last; ch += step) {
    const double av = k_a(ch);
    const double bv = k_bb(ch);
    stage.K[ch - 1] = k_Kd(ch, av, bv);
    stage.Rd[ch - 1] = k_Rrs_deep(ch, k_omega(ch, av, bv));
    stage.lw[ch - 1] = omega_log(ch);
  }
  // Stage 2 reads the omega_log of stage 1, so it must run after the whole first loop.
  for (int ch = lo; ch <= last; ch += step) {
    const double lw = stage.lw[ch - 1];
    const double base = kLu_base(ch);
    stage.kw[ch - 1] = kLuW_of(ch, base, lw);
    stage.kb[ch - 1] = kLuB_of(ch, base, lw);
  }
  // The water-column term is the same for every channel, so it is taken once.
  const double dz = shallow_dz();
  for (int ch = lo; ch <= last; ch += step) {
    const double K = stage.K[ch - 1];
    // Deep Rrs minus the part that the column of depth dz does not produce, plus the bottom Rrs
    // damped by the downward and upward attenuations.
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

// The kernel is a template argument, so each instantiation calls its kernel directly instead of
// through a pointer.
template <double (*K)(int)>
void run_channels(int lo, int last, int step, fit_pair* fd) {
  for (int ch = lo; ch <= last; ch += step) fd[ch - 1].modelled = K(ch);
}

// The eleven model functions whose kernels may use the kept terms; any other function passed to
// evaluate_model_channels runs without them.
bool is_kernel(double (*mf)(int)) {
  for (double (*k)(int) : {fit_Rrs_above, fit_Rrs_below, fit_R, fit_Lu_above, fit_Lu_below, fit_Ed,
                           fit_Rsurf, fit_a, fit_Kd, fit_bottom_Rrs, fit_bottom_albedo})
    if (mf == k) return true;
  return false;
}

// True when model function mf computes a, bb and omega_b at every channel with the current
// settings (every reflectance and radiance model that does not take a measured R instead).
bool computes_iops(double (*mf)(int)) {
  // With Model_R_rsA 1 and a measured R in use, Rrs above the surface does not need a, bb or
  // omega_b.
  if (mf == fit_Rrs_above) return !(Model_R_rsA == 1 && flag_use_R);
  return mf == fit_Rrs_below || mf == fit_R || mf == fit_Lu_above || mf == fit_Lu_below;
}

// The IOP pass of an evaluation; the kernels take its values until the scope ends.
class iops_pass {
 public:
  // Computes omega (and with it a and bb) for each channel of the range, then marks them stored,
  // so the kernels take these values instead of computing them again.
  iops_pass(int lo, int last, int step) {
    for (int ch = lo; ch <= last; ch += step) k_omega_full(ch);
    iops_stored = true;
  }
  // Clearing the flag keeps calls after the evaluation from reading values of an older point;
  // copies are deleted so that only one object clears it.
  ~iops_pass() { iops_stored = false; }
  iops_pass(const iops_pass&) = delete;
  iops_pass& operator=(const iops_pass&) = delete;
};

// Restores the memo to its built-in state when the program state is reset.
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
  // Clears the upper vector state before any channel is computed.
  clear_upper_vector_state();
  if (lo < spektrum::low) throw_index_error(lo, spektrum::low, spektrum::high);
  if (last > spektrum::high) throw_index_error(last, spektrum::low, spektrum::high);
  // A step below 1 would never move past lo.
  if (step < 1) step = 1;
  // The outermost loop object prepares the terms of the current par.c before any channel is
  // computed.
  fit_channel_loop loop;
  // The kept terms serve the kernels only (rule 3 of fit_memo.h).
  std::optional<kept_evaluation> keep;
  // Terms are kept only inside an enabled fit_terms_scope and only for kernels.
  if (kept.depth > 0 && kept.enabled && is_kernel(mf)) keep.emplace(lo, last, step);
  if (block_evaluation_applies(mf)) {
    evaluate_block(mf == fit_Rrs_above, lo, last, step, fd);
    keep->done();
    return;
  }
  // Pending records are written before the kernels read them.
  write_pending_records();
  std::optional<iops_pass> iops;
  // An outer pass that already holds the IOPs is left alone: an IOP pass is opened only when none
  // is stored and the model needs them.
  if (!iops_stored && computes_iops(mf)) iops.emplace(lo, last, step);
  if (mf == fit_Rrs_above && Model_R_rsA == 0) {
    // Below the surface first, then the surface: two short chains per channel instead of one
    // long one.
    Rrs_below_channels(lo, last, step, fd);
    // The second chain turns the below-surface Rrs in fd into the above-surface value in place, so
    // fd holds the final result.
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

// Only the outermost scope writes pending records, sets whether terms are kept and drops the kept
// terms and block; nested scopes only count.
fit_terms_scope::fit_terms_scope(bool enabled) {
  if (kept.depth++ == 0) {
    write_pending_records();
    kept.enabled = enabled;
    kept.forget();
    block.ok = false;
  }
}

// Leaving the outermost scope drops what it kept, so no later evaluation outside a fit reads terms
// of an earlier point.
fit_terms_scope::~fit_terms_scope() {
  if (--kept.depth == 0) {
    write_pending_records();
    kept.enabled = false;
    kept.forget();
    block.ok = false;
  }
}

fit_channel_loop::fit_channel_loop() {
  // prepare_terms runs only for the outermost loop, so nested evaluations reuse the prepared
  // terms.
  if (loop_depth == 0) prepare_terms();
  ++loop_depth;
}

fit_channel_loop::~fit_channel_loop() {
  --loop_depth;
}

// ---- model functions ----

double fit_Ed(int i) {
  // Each model function follows the same order: range check, ensure_terms, then its kernel.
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
  // Inverts the above-surface Rrs. The share c(50) of Rnw / pi is removed and the rest scaled by 1
  // / (1 - c(50)); for example, with c(50) = 0.5 the value becomes 2 * above - Rnw / pi. The
  // surface term is then taken away, and the result is turned into Rrs below the surface.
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
  // The air mass is scaled by the pressure relative to 1013.25, so p = 1013.25 gives Mp = M.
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
  // Edsr_of takes T_r^0.95 precomputed, so it is derived here from the given transmittances.
  return Edsr_of(std::cos(theta), t, std::pow(t.T_r, 0.95), K, depth, rho, fit_Ed_cos_ratio, i);
}

double fit_Edsa(double theta, const fit_transmittances& t, double K, double depth, double rho,
                int i) {
  check_channel(i);
  const double cos_t = std::cos(theta);
  // The aerosol forward scattering comes from c(19) at this sun angle, not from ev.F, so the
  // caller's theta decides it.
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
  // cf[k] and fit[k] are parameter slots 30 + k, because slot i of par is raw()[i - 1].
  double* cf = par.c.raw() + (30 - 1);
  const std::uint8_t* fit = par.fit.raw() + (30 - 1);
  // Only the fitted fractions take up a difference, the others are given; with none fitted, all.
  bool any_fitted = false;
  for (int k = 0; k <= 5; ++k) any_fitted = any_fitted || fit[k] == 1;
  bool fitted[6];
  // When no fraction is fitted, all six count as free and take up the difference.
  for (int k = 0; k <= 5; ++k) fitted[k] = !any_fitted || fit[k] == 1;
  double s = 0;
  for (int k = 0; k <= 5; ++k) s += cf[k];
  // A zero sum gives no ratio to scale by. The first fitted fraction, or slot 35 when none is
  // fitted, is set to SfA_min instead.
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
  // A sum already within SfA_min..SfA_max leaves every fraction unchanged.
  if (target == s) return;
  double fixed = 0;
  for (int k = 0; k <= 5; ++k)
    if (!fitted[k]) fixed += cf[k];
  const double free_sum = s - fixed;
  // The given fractions stay as they are. If they already exceed the target, the free ones get 0
  // in total.
  const double free_target = std::max(target - fixed, 0.0);
  // Free fractions that sum to zero cannot be scaled, so the first of them takes the whole free
  // target.
  if (std::fabs(free_sum) < tiny_value) {
    for (int k = 0; k <= 5; ++k)
      if (fitted[k]) {
        cf[k] = free_target;
        break;
      }
    return;
  }
  // A worked case with SfA_max = 1: fitted 0.6 and 0.8 and one given 0.2 make s = 1.6, so g = 0.8
  // / 1.4. The fitted fractions become 0.343 and 0.457, and the sum becomes 1.
  const double g = free_target / free_sum;
  for (int k = 0; k <= 5; ++k)
    if (fitted[k]) cf[k] = cf[k] * g;
}

}  // namespace kemu
