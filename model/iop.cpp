#include "model/iop.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "core/component_spectra.h"
#include "core/optics.h"
#include "core/state.h"
#include "model/atmosphere.h"
#include "model/attenuation.h"
#include "model/constants.h"
#include "model/guards.h"
#include "model/measured_Ed.h"
#include "model/vector_state.h"

namespace kemu {

namespace {

// Concentration of suspended particles of type I.
double type_I_concentration() {
  return flag_CLisCP ? C[0].fw : C_X.fw;
}

struct run_terms_state {
  int depth = 0;
  bool current[static_cast<int>(run_term::kLuW) + 1] = {};
};
run_terms_state run_terms;

}  // namespace

run_terms_scope::run_terms_scope(bool enabled) : enabled_(enabled) {
  if (enabled_) ++run_terms.depth;
}

run_terms_scope::~run_terms_scope() {
  if (enabled_ && --run_terms.depth == 0) run_terms = run_terms_state{};
}

bool run_term_current(run_term t) {
  return run_terms.depth > 0 && run_terms.current[static_cast<int>(t)];
}

void run_term_computed(run_term t) {
  if (run_terms.depth > 0) run_terms.current[static_cast<int>(t)] = true;
}

int grid_channels() {
  if (Nchannels > spektrum::high) throw_index_error(Nchannels, spektrum::low, spektrum::high);
  return Nchannels;
}

void calc_a_constituents() {
  const double cD = C_D.fw * aD_star;
  const double cY = C_Y.fw;
  const int n = grid_channels();
  double* __restrict ph = aPhcalc->y.raw();
  double* __restrict av = a->y.raw();
  const double c0 = C[0].fw, c1 = C[1].fw, c2 = C[2].fw, c3 = C[3].fw, c4 = C[4].fw, c5 = C[5].fw;
  const double* __restrict P0 = aP[0]->y.raw();
  const double* __restrict P1 = aP[1]->y.raw();
  const double* __restrict P2 = aP[2]->y.raw();
  const double* __restrict P3 = aP[3]->y.raw();
  const double* __restrict P4 = aP[4]->y.raw();
  const double* __restrict P5 = aP[5]->y.raw();
  const double* __restrict D = aD->y.raw();
  const double* __restrict Y = aY->y.raw();
  for (int i = 0; i < n; ++i) {
    double s = 0;
    s += c0 * P0[i];
    s += c1 * P1[i];
    s += c2 * P2[i];
    s += c3 * P3[i];
    s += c4 * P4[i];
    s += c5 * P5[i];
    ph[i] = s;
    av[i] = s + cD * D[i] + cY * Y[i];
  }
  finish(aPhcalc, "Phytoplankton absorption (m^-1)");
  finish(a, "Absorption of water constituents (m^-1)");
}

void calc_a() {
  if (run_term_current(run_term::a)) return;
  calc_a_constituents();
  if (!(spec_type == 5 && !flag_aW)) {
    const double dT = T_W.fw - T_W0;
    const int n = grid_channels();
    double* __restrict av = a->y.raw();
    const double* __restrict W = aW->y.raw();
    const double* __restrict dW = dawdT->y.raw();
    for (int i = 0; i < n; ++i) av[i] += W[i] + dT * dW[i];
    a->ParText = "Absorption coefficient (m^-1)";
  }
  run_term_computed(run_term::a);
}

void calc_bb() {
  if (run_term_current(run_term::bb)) return;
  const double X = type_I_concentration();
  double b_X;
  if (flag_bX_linear)
    b_X = bbX;
  else if (X > tiny_value)
    b_X = bbL_A * std::exp(bbL_B * std::log(X));
  else
    b_X = bbL_A;
  const double XbX = X * b_X, cM = C_Mie.fw;
  const int n = grid_channels();
  double* __restrict bv = bb->y.raw();
  const double* __restrict W = bbW->y.raw();
  const double* __restrict L = bbL->y.raw();
  const double* __restrict S = bbS->y.raw();
  for (int i = 0; i < n; ++i) bv[i] = W[i] + XbX * L[i] + cM * S[i];
  finish(bb, "Backscattering coefficient (m^-1)");
  run_term_computed(run_term::bb);
}

void calc_b() {
  if (run_term_current(run_term::b)) return;
  const double XbX = type_I_concentration() * bX, cM = C_Mie.fw;
  const int n = grid_channels();
  double* __restrict bv = b->y.raw();
  const double* __restrict W = bbW->y.raw();
  const double* __restrict L = bbL->y.raw();
  const double* __restrict M = bMie_spectrum->y.raw();
  for (int i = 0; i < n; ++i) bv[i] = 2 * W[i] + XbX * L[i] + cM * M[i];
  finish(b, "Scattering coefficient (m^-1)");
  run_term_computed(run_term::b);
}

void calc_omega_b() {
  if (run_term_current(run_term::omega_b)) return;
  calc_a();
  calc_bb();
  const int n = grid_channels();
  const double* __restrict av = a->y.raw();
  const double* __restrict bv = bb->y.raw();
  double* __restrict w = omegab->y.raw();
  // Without water or constituents the divisor vanishes; guarded like the model's other divisors.
  if (Model_R == 0)
    for (int i = 0; i < n; ++i) w[i] = bv[i] / clamp_divisor(av[i] + bv[i]);
  else
    for (int i = 0; i < n; ++i) w[i] = bv[i] / clamp_divisor(av[i]);
  finish(omegab, "omega_b = bb / (a+bb)");
  run_term_computed(run_term::omega_b);
}

void calc_f_Q() {
  calc_omega_b();
  const double s = sun.fw;
  for (int i = 1; i <= Nchannels; ++i)
    f_spectrum->y[i] = f_factor(omegab->y[i], bbW->y[i] / bb->y[i], s);
  finish(f_spectrum, "f factor");
  if (frs->sim) {
    for (int i = 1; i <= Nchannels; ++i) Q_spectrum->y[i] = safe_ratio(frs->y[i], f_spectrum->y[i]);
    finish(Q_spectrum, "Q factor (sr)");
  }
}

void calc_Ed0(double d) {
  restore_on_exit<bool> keep_above(flag_above);
  restore_on_exit<double> keep_z(z.fw);
  flag_above = false;
  z.fw = 0;
  calc_downwelling();
  *Ed0 = *Ed;
  finish(Ed0, "Downwelling irradiance just beneath water surface (mW m^-2 nm^-1)");
  z.fw = d;
  // At the surface itself the chain would compute the same again: it reads nothing it writes
  // before writing it.
  if (std::bit_cast<std::uint64_t>(d) != std::bit_cast<std::uint64_t>(0.0)) calc_downwelling();
}

double fluorescence_term(int i, int j, double q) {
  const double li = x_axis->y[i];
  const double lj = x_axis->y[j];
  double g = 0;
  if (q > 0 && PAR_min <= li && li <= PAR_max) g = gauss(lj - chl_0, chl_sig, q);
  const double D = clamp_divisor(4 * pi * lj * (Kd->y[i] + kLuW->y[j]));
  return g * fluo_pair_factor * Ed0->y[i] * li / D;
}

namespace {

bool finite_over_grid(const Attr_spec* r) {
  // An exponent field of all ones (infinity or NaN) carries into the sign bit when one more is
  // added to it: a loop without branches.
  constexpr std::uint64_t exponent = 0x7ff0000000000000, one = 0x0010000000000000;
  const double* y = r->y.raw();
  const int n = grid_channels();
  std::uint64_t carry = 0;
  for (int i = 0; i < n; ++i) carry |= (std::bit_cast<std::uint64_t>(y[i]) & exponent) + one;
  return (carry >> 63) == 0;
}

// The emission channels whose Gaussian weight is not 0, in ascending channel order, with what of
// fluorescence_term depends on the emission channel alone; S sums their terms.
struct emission_channels {
  int n = 0;
  int channel[max_channels];
  double shape[max_channels], divisor_factor[max_channels], kLu[max_channels], S[max_channels];
};
emission_channels emission;

// The terms of excitation channel i (A, E, K, li, dx its factors) added to the sums of the emission
// channels first..n-1. Without the guard the divisor is taken as it is: the caller knows that it
// is at least tiny_value.
template <bool guarded>
void add_excitation_terms(emission_channels& e, int first, double A, double E, double K, double li,
                          double dx) {
  const double* __restrict shape = e.shape;
  const double* __restrict factor = e.divisor_factor;
  const double* __restrict kLu = e.kLu;
  double* __restrict S = e.S;
  for (int m = first; m < e.n; ++m) {
    const double g = A * shape[m];
    const double d = factor[m] * (K + kLu[m]);
    const double D = guarded ? clamp_divisor(d) : d;
    S[m] += g * fluo_pair_factor * E * li / D * dx;
  }
}

// The sums of the emission channels are independent: with AVX2 four of them run at a time.
KEMU_AVX2_CLONE void add_excitation_terms_to(emission_channels& e, bool guarded, int first,
                                             double A, double E, double K, double li, double dx) {
  if (guarded)
    add_excitation_terms<true>(e, first, A, E, K, li, dx);
  else
    add_excitation_terms<false>(e, first, A, E, K, li, dx);
}

// fluorescence_term summed over the excitation channels, the loops turned round: for each
// excitation channel the terms of every emission channel above it, whose sums are independent,
// so that they run side by side. Each sum takes the same terms in the same order as the pair loop
// does; the terms it leaves out are exact zeros (a Gaussian weight of 0 times finite factors),
// which leave a sum as it is.
void sum_fluorescence_by_excitation(double w) {
  const double sigma = clamp_divisor(chl_sig);  // as gauss raises it
  const double* x = x_axis->y.raw();            // x[i - 1] is channel i
  emission_channels& e = emission;
  e.n = 0;
  for (int j = 1; j <= Nchannels; ++j) {
    Lf->y[j] = 0;
    // gauss(lj - chl_0, chl_sig, q) split into its factor of q and its shape in lj.
    const double r = (x[j - 1] - chl_0) / sigma;
    const double t = 0.5 * (r * r);
    if (!(t < 30)) continue;
    e.channel[e.n] = j;
    e.shape[e.n] = std::exp(-t);
    e.divisor_factor[e.n] = 4 * pi * x[j - 1];
    e.kLu[e.n] = kLuW->y[j];
    e.S[e.n] = 0;
    ++e.n;
  }
  // Where every emission factor and kLu is at least 0 and their smallest are f_min and kLu_min, a
  // divisor factor (K + kLu) is at least f_min (K + kLu_min) (rounding keeps the order): when that
  // reaches tiny_value, the guard never acts.
  double f_min = std::numeric_limits<double>::infinity(), kLu_min = f_min;
  for (int m = 0; m < e.n; ++m) {
    f_min = std::min(f_min, e.divisor_factor[m]);
    kLu_min = std::min(kLu_min, e.kLu[m]);
  }
  const bool unguarded_possible = f_min >= 0 && kLu_min >= 0;
  const double root_2pi = std::sqrt(2 * pi);
  int first = 0;  // the first emission channel above excitation channel i
  for (int i = 1; i <= Nchannels - 1; ++i) {
    while (first < e.n && e.channel[first] <= i) ++first;
    if (first == e.n) break;
    const double li = x[i - 1];
    const double q = w * aPhcalc->y[i];
    if (!(q > 0 && PAR_min <= li && li <= PAR_max)) continue;
    const double A = q / sigma / root_2pi;
    const double E = Ed0->y[i];
    const double K = Kd->y[i];
    const double dx = x[i] - x[i - 1];
    const bool guarded = !(unguarded_possible && K >= 0 && f_min * (K + kLu_min) >= tiny_value);
    add_excitation_terms_to(e, guarded, first, A, E, K, li, dx);
  }
  for (int m = 0; m < e.n; ++m) Lf->y[e.channel[m]] = e.S[m];
}

}  // namespace

void calc_Lf(double zs, double phi) {
  calc_Ed0(zs);
  if (!kLuW->sim) calc_kLuW();
  if (!Kd->sim) calc_Kd();
  const double w = phi * fluo_factor;
  // Leaving out the zero terms needs finite factors (0 times an infinity is no zero).
  if (finite_over_grid(x_axis) && finite_over_grid(Ed0) && finite_over_grid(Kd) &&
      finite_over_grid(kLuW)) {
    sum_fluorescence_by_excitation(w);
  } else {
    for (int j = 1; j <= Nchannels; ++j) {
      double s = 0;
      for (int i = 1; i <= j - 1; ++i)
        s += fluorescence_term(i, j, w * aPhcalc->y[i]) * (x_axis->y[i + 1] - x_axis->y[i]);
      Lf->y[j] = s;
    }
  }
  finish(Lf, "Fluorescence component of upwelling radiance (mW m^-2 nm^-1 sr^-1)");
}

void calc_Rrsf(double zs, double phi) {
  zero_spectrum(*Rrsf);
  if (flag_fluo) {
    // Divides by the Ed that calc_Lf computes at zs; a measured Ed is back afterwards.
    measured_Ed_scope keep_measured_Ed;
    if (spec_type >= 1 && spec_type <= 3) {
      // calc_Lf takes kLuW as it finds it: kLuW of an earlier run would make the fluorescence
      // depend on what was computed before.
      calc_omega_b();
      calc_kLuW();
      calc_Lf(zs, phi);
    }
    const int n = grid_channels();
    const double* __restrict L = Lf->y.raw();
    const double* __restrict E = Ed->y.raw();
    double* __restrict r = Rrsf->y.raw();
    for (int i = 0; i < n; ++i) r[i] = std::min(L[i] / clamp_divisor(E[i]), 10.0);
    Rrsf->ParText = "Fluorescence component of remote sensing reflectance (1/sr)";
  }
  Rrsf->sim = true;
}

}  // namespace kemu
