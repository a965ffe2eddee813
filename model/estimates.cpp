/*
 * Derives start values for the reflectance fits from the measured spectrum, either by inverting
 * the model relations in closed form or by searching channel by channel. zB_analytical,
 * C_X_analytical_sh, prefit_nested_sh and the two deep-water C_X estimates first copy the records
 * into par. They then evaluate the per-channel fit functions, which read par, and write each
 * estimate to both a record's actual value and its par slot, so later estimates see earlier ones.
 * Deep-water estimates invert R = f bb / (a + bb), or f bb / a when Model_R is not 0.
 * Shallow-water ones invert the reflectance over a bottom at depth zB. Scope guards put back the
 * state changed on the way: flag_aW, flag_above, the measurement slot, model_function and the
 * depth slot.
 */
#include "model/estimates.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/optics.h"
#include "core/spectrum_files.h"
#include "core/state.h"
#include "model/constants.h"
#include "model/fit_engine.h"
#include "model/fit_functions.h"
#include "model/fit_steps.h"
#include "model/guards.h"

namespace kemu {

namespace {

// A value whose magnitude is below 1e-12 becomes +1e-12.
inline double floored(double v) {
  return clamp_divisor(v);
}

// The measured value at channel ch.
inline double measured(int ch) {
  return spec[spec_index]->y[ch];
}

// The measured value at channel ch on the side of the surface where the shallow-water relations
// hold: a remote sensing reflectance above the surface is taken below it.
double measured_below(int ch) {
  const double m = measured(ch);
  // Only a remote sensing reflectance measured above the surface is converted; R and below-surface
  // Rrs pass unchanged.
  return spec_type == 2 && flag_above ? fit_Rrs_below_of_above(ch, m) : m;
}

// Cosine of the in-water angle of parameter slot k of par (degrees), floored.
inline double in_water_cos(int k) {
  return floored(cos_w(par.c[k]));
}

inline bool fitted(const Fitparameters& p) {
  return p.fit == 1;
}

// Pure water absorption at channel ch with the forward water temperature.
inline double water_absorption(int ch) {
  // A linear temperature correction: T_W.fw 5 degrees above T_W0 adds 5 dawdT to aW.
  return aW->y[ch] + (T_W.fw - T_W0) * dawdT->y[ch];
}

inline double clamped_exp(double x) {
  // The exponent is limited to [-100, 30], so the result stays finite (e^30 ≈ 1.07e13) and
  // positive.
  return std::exp(std::clamp(x, -100.0, 30.0));
}

// Channels nearest to centre - half and centre + half, in ascending order.
struct channel_range {
  int first, last;
  int count() const { return last - first + 1; }
};
channel_range range_around(double centre, double half) {
  int a = nearest_channel(centre - half);
  int b = nearest_channel(centre + half);
  // The swap keeps the range ascending whatever order the wavelengths map to channels in.
  if (a > b) std::swap(a, b);
  return {a, b};
}

template <class F>
double mean_over(channel_range r, F value) {
  double sum = 0;
  for (int ch = r.first; ch <= r.last; ++ch) sum += value(ch);
  // first never exceeds last, so count is at least 1 and the division is defined.
  return sum / r.count();
}

// The constituents' absorption at channel c from the measurement of slot 1 and f (deep water).
double constituent_absorption(int c) {
  const double X = flag_CLisCP ? par.c[1] : par.c[7];
  double b;
  // Particle backscattering per unit X is either linear (bbX) or the power law bbL_A X^bbL_B; X
  // near zero takes bbL_A.
  if (flag_bX_linear)
    b = bbX;
  else if (X <= tiny_value)
    b = bbL_A;
  else
    b = bbL_A * std::exp(bbL_B * std::log(X));
  const double bbv = bbW->y[c] + C_X.actual * b * bbL->y[c] + C_Mie.actual * bbS->y[c];
  // Inverts R = f bb / (a + bb) for a, then removes water: f = 0.33, bb = 0.01 and R = 0.02 give
  // 0.165 - 0.01 - aW.
  return f.actual * bbv / floored(spec[1]->y[c]) - aW->y[c] - bbv;
}

// Lower bound `low` when the value is not above it, upper bound `high` when it is not below it.
inline double clamp_estimate(double v, double low, double high) {
  // If low exceeds high the result is high.
  if (v <= low) v = low;
  if (v >= high) v = high;
  return v;
}

}  // namespace

// ---- shallow water ----

double zB_analytical_channel(int ch) {
  double Rb, Rinf, A1, A2, K;
  if (spec_type == 2) {
    Rb = fit_bottom_Rrs(ch);
    Rinf = fit_Rrs_deep(ch);
    A1 = A1_rs;
    A2 = A2_rs;
  } else if (spec_type == 3) {
    Rb = fit_bottom_albedo(ch);
    Rinf = fit_R_deep(ch);
    A1 = A1_R;
    A2 = A2_R;
  } else {
    return 0;
  }
  // From R = Rinf + (A2 Rb - A1 Rinf) e^(-K z), z = ln(v) / K. Example: Rinf 0.02, Rb 0.05,
  // measured 0.025, type 3 give v = 5.537, and Kd = 0.2 then gives z = 1.711 / 0.4 = 4.28 m.
  const double d = Rinf - measured_below(ch);
  if (std::fabs(d) < tiny_value) return zB_an_min;
  const double v = (A1 * Rinf - A2 * Rb) / d;
  // |v| near zero takes ln(1e-12) ≈ -27.6, and |v| below 1 gives a negative depth.
  const double L = std::fabs(v) < tiny_value ? std::log(tiny_value) : std::log(std::fabs(v));
  // The light path goes down and back up: Kd plus Kd / cos(view) for radiance, 2 Kd for
  // irradiance.
  if (spec_type == 2)
    K = floored(fit_Kd(ch) * (1 + 1 / in_water_cos(28)));
  else
    K = floored(2 * fit_Kd(ch));
  return L / K;
}

void zB_analytical(std::uint8_t mode, int ch1, int ch2) {
  // The model functions read par: the start values of this fit, not what the last fit left.
  fitpars_to_par();
  if (mode == 0) {
    double x = C_X.min;
    bool reached = false;
    // Each channel restarts the scan at C_X.min, so x and reached end up as those of ch2.
    for (int ch = ch1; ch <= ch2; ++ch) {
      x = C_X.min;
      double z;
      do {
        par.c[7] = x;
        z = zB_analytical_channel(ch);
        x = x + 0.5;
      } while (!(z >= zB.max || x > C_X.max));
      reached = z >= zB.max;
    }
    // A scan that ran to the end of C_X's range without reaching the depth limit gives a value
    // of the bound, not of the measurement: the start value stays.
    if (reached) {
      // x is 0.5 past the value tested last: reaching zB.max at 2.0 from C_X.min = 0 leaves x =
      // 2.5 and C_X.actual = 0.75.
      C_X.actual = (x - 1) / 2;
      if (C_X.actual < C_X_an_min) C_X.actual = C_X_an_min;
    }
    // The scan wrote trial values into par.c[7]; this puts the chosen or kept value there.
    par.c[7] = C_X.actual;
  } else if (mode == 1) {
    double sum = 0, last_valid = 0;
    for (int ch = ch1; ch <= ch2; ++ch) {
      double z = zB_analytical_channel(ch);
      // A negative depth takes the last non-negative one, or 0 before any.
      if (z < 0)
        z = last_valid;
      else
        last_valid = z;
      sum += z;
    }
    // With ch1 above ch2 no channel is added, the mean is 0 and the clamp applies.
    zB.actual = clamp_estimate(sum / (std::abs(ch2 - ch1) + 1), zB_an_min, zB.max);
    fitpar_to_par(26, zB);
  }
}

void C_X_analytical_sh() {
  fitpars_to_par();
  const channel_range r = range_around(LambdaLfsh, dLambdaLfsh);
  const double cos_s = in_water_cos(27), cos_v = in_water_cos(28);
  const bool rrs = spec_type == 2;
  const double zb = zB.actual;
  double sum = 0;
  for (int ch = r.first; ch <= r.last; ++ch) {
    const double bw = bbW->y[ch];
    // Attenuation by pure water alone, along the sun path in the water.
    const double Kw = ld * (water_absorption(ch) + bw) / cos_s;
    const double a_ = fit_a(ch);
    const double w = bw / floored(a_ + bw);
    const double b = floored(bb->y[ch]);
    double F, B, k, X;
    if (rrs) {
      F = f_rs_factor(w, bw / b, par.c[27], par.c[28], par.c[13]);
      B = A2_rs * fit_bottom_Rrs(ch);
      k = 1 + 1 / cos_v;
      X = 1 - A1_rs * std::exp(-Kw * k * zb);
    } else {
      F = f_factor(w, bw / b, par.c[27]);
      B = A2_R * fit_bottom_albedo(ch);
      k = 2;
      X = 1 - A1_R * std::exp(-2 * Kw * zb);
    }
    X = floored(X);
    // The spectrum being fitted, also in a series of files (the measurement record holds the
    // spectrum last loaded through the File menu).
    const double rm = measured_below(ch);
    // wm solves rm = F wm X + B e^(-k Kw zb) for the backscattering ratio.
    const double wm = (rm - B * std::exp(-k * Kw * zb)) / floored(F * X);
    const double e = floored(bbX * (1 - wm));
    // The term of each channel is the C_X that solves wm = (bw + C_X bbX) / (Kw + C_X bbX).
    sum += (wm * Kw - bw) / e;
  }
  C_X.actual = clamp_estimate(sum / r.count(), C_X_an_min, C_X.max);
  fitpar_to_par(7, C_X);
}

double nested_intervals_a(double a0, double step, double target, int ch) {
  const double bbv = fit_bb(ch);
  const double W = water_absorption(ch) + bbv;
  const double cos_s = in_water_cos(27), cos_v = in_water_cos(28);
  const bool rrs = spec_type == 2;
  const double e = bbW->y[ch] / floored(bb->y[ch]);
  const double Rb = rrs ? fit_bottom_Rrs(ch) : fit_bottom_albedo(ch);
  const double zb = zB.actual;
  const double s = par.c[27], v = par.c[28], q = par.c[13];

  // Forward shallow-water reflectance for constituent absorption a_, with the KEu or kLu exponents
  // and sun terms of constants.h.
  auto model = [&](double a_) {
    const double Wa = W + a_;
    const double w = bbv / floored(Wa);
    double u = 1 + w;
    if (u < tiny_value) u = tiny_value;
    const double lu = std::log(u);
    const double K = ld * Wa / cos_s;
    if (rrs) {
      const double F = f_rs_factor(w, e, s, v, q);
      const double kW = Wa / cos_v * clamped_exp(kLuW_exp * lu) * (1 + kLuW_sun / cos_s);
      const double kB = Wa / cos_v * clamped_exp(kLuB_exp * lu) * (1 + kLuB_sun / cos_s);
      return F * w * (1 - A1_rs * clamped_exp(-(K + kW) * zb)) +
             A2_rs * Rb * clamped_exp(-(K + kB) * zb);
    }
    const double F = f_factor(w, e, s);
    const double kW = Wa * clamped_exp(KEuW_exp * lu) * (1 + KEuW_sun / cos_s);
    const double kB = Wa * clamped_exp(KEuB_exp * lu) * (1 + KEuB_sun / cos_s);
    return F * w * (1 - A1_R * clamped_exp(-(K + kW) * zb)) +
           A2_R * Rb * clamped_exp(-(K + kB) * zb);
  };

  const double t = floored(target);
  int i = 1;
  double a_ = a0;
  double delta;
  do {
    // delta is the relative deviation of model from measurement; a zero measurement is floored to
    // 1e-12.
    delta = model(a_) / t - 1;
    // A model below the measurement means too much absorption.
    if (delta < 0)
      a_ = a_ - step / i;
    else
      a_ = a_ + step / i;
    delta = model(a_) / t - 1;
    // Steps shrink as step / i. Their sum diverges, so any distance is reachable within enough
    // iterations.
    ++i;
  } while (!(std::fabs(delta) < ni_tolerance || i > MaxItersh[1]));
  return a_;
}

void prefit_nested_sh() {
  fit_mode = 1;
  fit_channel_step = channel_step_of(fitsh_min[1], fitsh_dL[1]);
  fitpars_to_par();

  spektrum A{};
  // Total absorption: the constituents' part found per channel plus pure water.
  for (int ch = 1; ch <= Nchannels; ++ch)
    A[ch] =
        nested_intervals_a(ni_a_start, ni_a_step, measured_below(ch), ch) + water_absorption(ch);

  // The reflectance function comes back also when the fit raises an error.
  struct model_back {
    fit_model_function previous = model_function;
    ~model_back() {
      if (spec_type == 3)
        model_function = fit_R;
      else if (spec_type == 2)
        model_function = flag_above ? fit_Rrs_above : fit_Rrs_below;
      else
        model_function = previous;
    }
  } back;
  // While fit_a is the model, the simplex fits the absorption spectrum A held in fit_data.
  model_function = fit_a;
  for (int ch = 1; ch <= Nchannels; ++ch) fit_data[ch].measured = A[ch];
  static constexpr fit_rule rules[] = {{1, 1}, {9, 9}};
  apply_fit_rules(rules);
  set_fit_steps();
  par_to_simplex();
  simplex();
  par_to_fitpars();
  // Only fitted records are clamped, to their analytical minimum and upper bound.
  if (fitted(C[0])) C[0].actual = clamp_estimate(C[0].actual, C0_an_min, C[0].max);
  if (fitted(C_Y)) C_Y.actual = clamp_estimate(C_Y.actual, C_Y_an_min, C_Y.max);
}

// ---- deep water ----

double bbp_from_R(int ch) {
  const double m = measured(ch);
  const double d = floored(f.actual - m);
  // bb = a R / (f - R), less water: a = 0.5, R = 0.02, f = 0.33 give 0.0323 - bbW.
  return fit_a(ch) * m / d - bbW->y[ch];
}

void bb_to_C_X_C_Mie(double bbp) {
  if (fitted(C_X)) {
    // A ratio of -1 marks a C_Mie too small to form C_X / C_Mie.
    const double ratio = C_Mie.actual > tiny_value ? C_X.actual / C_Mie.actual : -1;
    if (ratio > tiny_value && fitted(C_Mie)) {
      // s scales bbMie from Lambda_S to LambdaLf[1] by the exponent in par.c[11].
      const double s = par.c[7] < tiny_value ? 1 : std::pow(LambdaLf[1] / Lambda_S, par.c[11]);
      // Both are fitted: bbp is split so that C_X / C_Mie keeps its current ratio.
      par.c[7] = bbp / floored(bbX + s * bbMie / ratio);
      par.c[8] = par.c[7] / ratio;
      C_Mie.actual = par.c[8];
    } else if (ratio > tiny_value) {
      // C_Mie is fixed: C_X takes what its backscattering leaves.
      par.c[7] = (bbp - C_Mie.actual * bbMie) / floored(bbX);
    } else {
      // No usable C_Mie: all of bbp goes to C_X.
      par.c[7] = bbp / floored(bbX);
    }
    C_X.actual = par.c[7];
  } else if (fitted(C_Mie)) {
    // Only C_Mie is fitted; with neither fitted nothing changes.
    par.c[8] = (bbp - C_X.actual * bbX) / floored(bbMie);
    C_Mie.actual = par.c[8];
  }
}

void calc_acalc() {
  for (int ch = 1; ch <= Nchannels; ++ch) {
    double s = 0;
    for (int k = 0; k <= 5; ++k) s += C[k].actual * aP[k]->y[ch];
    aPhcalc->y[ch] = s;
    acalc->y[ch] = aPhcalc->y[ch] + C_D.actual * aD_star * aD->y[ch] + C_Y.actual * aY->y[ch];
  }
}

void f_factor_spectrum() {
  calc_acalc();
  Attr_spec& out = *spec[spec_index];
  fit_channel_loop loop;
  for (int ch = 1; ch <= Nchannels; ++ch) {
    // The bb record itself is floored here, not a copy.
    bb->y[ch] = floored(bb->y[ch]);
    const double b = fit_bb(ch);
    // w is bb / (a + bb) for Model_R 0, else bb / a, with a = acalc + aW.
    const double w = Model_R == 0 ? b / floored(acalc->y[ch] + aW->y[ch] + b)
                                  : b / floored(acalc->y[ch] + aW->y[ch]);
    out.y[ch] = Model_f > 0 ? f_factor(w, bbW->y[ch] / bb->y[ch], sun.actual) : f.actual;
  }
}

void C_X_analytical() {
  fitpars_to_par();
  const channel_range r = range_around(LambdaLf[1], dLambdaLf[1]);
  const double Rm = mean_over(r, measured);
  const double Wm = mean_over(r, [](int ch) { return bbW->y[ch]; });
  double Am;
  {
    // fit_a is evaluated with water absorption included; the guard restores flag_aW.
    restore_on_exit<bool> keep_aW(flag_aW);
    flag_aW = true;
    fit_channel_loop loop;
    Am = mean_over(r, fit_a);
  }
  double Fm;
  {
    Attr_spec& slot = *spec[spec_index];
    // f_factor_spectrum writes into the measurement slot, so a copy is taken and put back after
    // the mean.
    restore_on_exit<Attr_spec> keep_slot(slot);
    f_factor_spectrum();
    Fm = mean_over(r, [&slot](int ch) { return slot.y[ch]; });
  }
  const double d = floored(Model_R == 0 ? Fm - Rm : Fm);
  // For Model_R 0 this is bb = a R / (f - R) less water over the band means, as in bbp_from_R.
  const double bbp = Am * Rm / d - Wm;
  bb_to_C_X_C_Mie(bbp);
  f.actual = Fm;
  // par.c[24] carries f, as in C_X_f_analytical.
  par.c[24] = Fm;
}

void C_X_f_analytical() {
  fitpars_to_par();
  const channel_range b1 = range_around(LambdaLf[1], dLambdaLf[1]);
  const channel_range b2 = range_around(LambdaLf[2], dLambdaLf[2]);
  // bL is the band whose last channel is higher.
  const channel_range bL = b1.last > b2.last ? b1 : b2;
  const double R1 = mean_over(b1, measured), R2 = mean_over(b2, measured);
  const auto water_bb = [](int ch) { return bbW->y[ch]; };
  const double W1 = mean_over(b1, water_bb), W2 = mean_over(b2, water_bb);
  double A1, A2, AL;
  {
    restore_on_exit<bool> keep_aW(flag_aW);
    flag_aW = true;
    fit_channel_loop loop;
    A1 = mean_over(b1, fit_a) + W1;
    A2 = mean_over(b2, fit_a) + W2;
    AL = mean_over(bL, fit_a);
  }
  double bbp;
  // Equal reflectances make qa zero and the quadratic degenerate, so the one-band inversion with
  // f.actual is used.
  if (std::fabs(R1 - R2) < tiny_value) {
    bbp = mean_over(b1, bbp_from_R);
  } else {
    // Equating f = R_i (A_i + x) / (W_i + x) for both bands removes f and leaves qa x² + qb x + qc
    // = 0 in x = bbp.
    const double qa = R1 - R2;
    const double qb = R1 * (A1 + W2) - R2 * (A2 + W1);
    const double qc = R1 * A1 * W2 - R2 * A2 * W1;
    double D = qb * qb - 4 * qa * qc;
    // A negative discriminant is taken as zero, a double root.
    if (D < 0) D = 0;
    const double x1 = (-qb + std::sqrt(D)) / (2 * qa);
    const double x2 = (-qb - std::sqrt(D)) / (2 * qa);
    // The larger root is taken as bbp.
    bbp = std::max(x1, x2);
  }
  if (fitted(f)) {
    // f from band 2; when bL is b2, AL + W2 equals A2.
    par.c[24] = R2 * (AL + W2 + bbp) / floored(W2 + bbp);
    f.actual = par.c[24];
  }
  bb_to_C_X_C_Mie(bbp);
}

double CY_to_C0_ratio(int c1, int c2) {
  // With a = C0 aP0 + C_Y aY at both channels and their ratio q, C_Y / C0 = (q aP0(c2) - aP0(c1))
  // / (aY(c1) - q aY(c2)).
  const double q = constituent_absorption(c1) / floored(constituent_absorption(c2));
  const double den = floored(aY->y[c1] - q * aY->y[c2]);
  return std::fabs((q * aP[0]->y[c2] - aP[0]->y[c1]) / den);
}

double C0_analytical_channel(int ch, double ratio) {
  // The constituents' absorption divided by the absorption per unit C0 at the given C_Y / C0
  // ratio.
  const double den = floored(aP[0]->y[ch] + ratio * aY->y[ch]);
  return std::fabs(constituent_absorption(ch) / den);
}

void scale_C_classes() {
  double s = 0;
  for (int i = 1; i <= 6; ++i) s += par.c[i];
  if (s < tiny_value) s = tiny_value;
  // Keeps the proportions: 1, 1, 2, 0, 0, 0 with C[0] = 8 become 2, 2, 4, 0, 0, 0.
  for (int i = 1; i <= 6; ++i) par.c[i] = par.c[i] * C[0].actual / s;
}

void C0_CY_analytical() {
  const double ratio = CY_to_C0_ratio(nearest_channel(LambdaPY[1]), nearest_channel(LambdaPY[2]));
  if (fitted(C[0])) C[0].actual = C0_analytical_channel(nearest_channel(LambdaPY[3]), ratio);
  if (fitted(C_Y)) {
    // C_Y follows the C[0] just estimated, or the current one when C[0] is not fitted.
    par.c[9] = C[0].actual * ratio;
    C_Y.actual = par.c[9];
  }
  scale_C_classes();
}

// ---- fluorescence helpers ----

void model_Kd_kLuW() {
  {
    fit_channel_loop loop;
    for (int ch = 1; ch <= Nchannels; ++ch) {
      Kd->y[ch] = fit_Kd(ch);
      // kLuW reads omega_b of its channel, which fit_Kd does not compute.
      fit_omega_b(ch);
      kLuW->y[ch] = fit_kLuW(ch);
    }
  }
  double sum = 0;
  int count = 0;
  for (int ch = 1; ch <= Nchannels; ++ch) {
    const double lambda = x_axis->y[ch];
    if (PAR_min <= lambda && lambda <= PAR_max && std::fabs(Kd->y[ch]) > tiny_value) {
      sum += Kd->y[ch];
      ++count;
    }
  }
  // avg is 0 when no channel in PAR has attenuation.
  Kd->avg = count > 0 ? sum / count : 0;
}

void model_Ed0() {
  restore_on_exit<bool> keep_above(flag_above);
  restore_on_exit<double> keep_z(par.c[25]);
  // Below the surface at depth 0, fit_Ed gives the irradiance just beneath it.
  flag_above = false;
  par.c[25] = 0;
  fit_channel_loop loop;
  for (int ch = 1; ch <= Nchannels; ++ch) Ed0->y[ch] = fit_Ed(ch);
}

}  // namespace kemu
