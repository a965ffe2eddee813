// The per-channel model functions of the fit against their forward twins on the 9-channel forward
// fixture (equal to 1e-12 where the two models agree, related by the known factor where they
// differ), and the fit-side guards, caps, flags and channel-independent terms.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/optics.h"
#include "core/state.h"
#include "model/fit_engine.h"
#include "model/fit_functions.h"
#include "model/forward.h"
#include "tests/model/forward_fixture.h"

namespace kemu::testing {
namespace {

// Besides the Rnw / pi term of one expected value, pi converts the degree angles of the airmass
// test to radians.
constexpr double pi = std::numbers::pi;
// Relative tolerance passed to near_relative for each parity check between a forward value and its
// fit twin.
constexpr double parity_tolerance = 1e-12;

// Fit values and the fit table from the forward values, as a fit of the same state starts.
void par_from_forward_values() {
  // Each parameter's forward value becomes its actual value, so the fit starts at exactly the
  // state the forward run used; fitpars_to_par then builds the fit table from those values.
  for (int i = 1; i <= n_parameters; ++i) parameter(i).actual = parameter(i).fw;
  fitpars_to_par();
}

// Settings under which forward and fit describe the same model: no smoothing of the irradiance
// parts, the reflection factors as the records hold them, detritus without its specific factor
// (the fit has none), irradiance modelled rather than measured.
void same_model_settings() {
  dsmpl = 0;
  flag_use_Ed = false;
  flag_fresnel_sun = false;
  flag_calc_rho_ds = false;
}

// One parity check: setup changes the loaded fixture, forward fills the record, and twin returns
// the fit value at one channel. When expected is set, it maps the forward value to the fit value
// the known difference predicts.
struct parity_case {
  const char* name;
  void (*setup)();
  forward_fn forward;
  Attr_spec* (*record)();
  double (*twin)(int);
  // Expected twin value from the forward value at channel ch; nullptr: equal.
  double (*expected)(double forward, int ch);
};

// The records are reached through functions so each case reads the record pointer when it runs,
// not when the table is initialised.
Attr_spec* rec_Ed() {
  return Ed;
}
Attr_spec* rec_Edd() {
  return Edd;
}
Attr_spec* rec_Edsr() {
  return Edsr;
}
Attr_spec* rec_R() {
  return R;
}
Attr_spec* rec_Rrs() {
  return Rrs;
}
Attr_spec* rec_Lu() {
  return Lu;
}
Attr_spec* rec_Rsurf() {
  return Rsurf;
}
Attr_spec* rec_a() {
  return a;
}
Attr_spec* rec_Kd() {
  return Kd;
}
Attr_spec* rec_bottom() {
  return bottom;
}
Attr_spec* rec_f() {
  return f_spectrum;
}
Attr_spec* rec_KEuW() {
  return KEuW;
}
Attr_spec* rec_kLuB() {
  return kLuB;
}
Attr_spec* rec_omegab() {
  return omegab;
}
Attr_spec* rec_bb() {
  return bb;
}

// fit_Ed fills the direct and diffuse parts in Edd and Edsr as a side effect, so these twins call
// it and read back the part under test.
double twin_Edd(int i) {
  fit_Ed(i);
  return Edd->y[i];
}
double twin_Edsr(int i) {
  fit_Ed(i);
  return Edsr->y[i];
}
// fit_R leaves the f factor and KEuW in their records; those are the values compared.
double twin_f(int i) {
  fit_R(i);
  return f_spectrum->y[i];
}
double twin_KEuW(int i) {
  fit_R(i);
  return KEuW->y[i];
}
double twin_kLuB(int i) {
  fit_Rrs_below(i);
  return kLuB->y[i];
}
double twin_omegab(int i) {
  fit_Rrs_below(i);
  return omegab->y[i];
}
// The forward run writes bb, but the fit writes its backscattering into bbcalc, so the twin reads
// bbcalc.
double twin_bb(int i) {
  fit_Rrs_below(i);
  return bbcalc->y[i];
}

// Each helper applies same_model_settings first, so a case's own changes come after it and are not
// undone.
void above() {
  same_model_settings();
  flag_above = true;
}
void below() {
  same_model_settings();
  flag_above = false;
}
void deep_below() {
  below();
  flag_shallow = false;
}
void shallow_below() {
  below();
  flag_shallow = true;
}
void deep_above() {
  above();
  flag_shallow = false;
}

// The first block must match within parity_tolerance as it stands. The second block holds the
// known differences, where expected rebuilds the fit value from the forward one.
const parity_case parity_cases[] = {
    // Equal.
    {"Ed above", above, calc_downwelling, rec_Ed, fit_Ed, nullptr},
    {"Ed below", below, calc_downwelling, rec_Ed, fit_Ed, nullptr},
    {"Ed below, refraction factor and fractions",
     [] {
       below();
       view.fw = -1;
       f_dd.fw = 0.8;
       f_ds.fw = 0.9;
     },
     calc_downwelling, rec_Ed, fit_Ed, nullptr},
    {"Edd below", below, calc_downwelling, rec_Edd, twin_Edd, nullptr},
    {"R deep", deep_below, calc_R, rec_R, fit_R, nullptr},
    {"R deep Model_R 1 Model_f 1",
     [] {
       deep_below();
       Model_R = 1;
       Model_f = 1;
     },
     calc_R, rec_R, fit_R, nullptr},
    {"R deep Model_f 2",
     [] {
       deep_below();
       Model_f = 2;
     },
     calc_R, rec_R, fit_R, nullptr},
    {"R deep Model_f 3",
     [] {
       deep_below();
       Model_f = 3;
     },
     calc_R, rec_R, fit_R, nullptr},
    {"R deep Model_f 0",
     [] {
       deep_below();
       Model_f = 0;
     },
     calc_R, rec_R, fit_R, nullptr},
    {"f factor", deep_below, calc_R, rec_f, twin_f, nullptr},
    {"R shallow", shallow_below, calc_R, rec_R, fit_R, nullptr},
    {"KEuW shallow", shallow_below, calc_R, rec_KEuW, twin_KEuW, nullptr},
    {"Rrs below deep", deep_below, calc_Rrs, rec_Rrs, fit_Rrs_below, nullptr},
    {"omega_b", deep_below, calc_Rrs, rec_omegab, twin_omegab, nullptr},
    {"bb", deep_below, calc_Rrs, rec_bb, twin_bb, nullptr},
    {"Rrs below deep Model_f_rs 1",
     [] {
       deep_below();
       Model_f_rs = 1;
     },
     calc_Rrs, rec_Rrs, fit_Rrs_below, nullptr},
    {"Rrs below deep Model_R_rsB 2",
     [] {
       deep_below();
       Model_R_rsB = 2;
     },
     calc_Rrs, rec_Rrs, fit_Rrs_below, nullptr},
    {"Rrs below shallow", shallow_below, calc_Rrs, rec_Rrs, fit_Rrs_below, nullptr},
    {"kLuB shallow", shallow_below, calc_Rrs, rec_kLuB, twin_kLuB, nullptr},
    {"Rrs above Model_R_rsA 0", deep_above, calc_Rrs, rec_Rrs, fit_Rrs_above, nullptr},
    {"Rrs above Model_R_rsA 1",
     [] {
       deep_above();
       Model_R_rsA = 1;
     },
     calc_Rrs, rec_Rrs, fit_Rrs_above, nullptr},
    {"Rrs above Model_R_rsA 2",
     [] {
       deep_above();
       Model_R_rsA = 2;
     },
     calc_Rrs, rec_Rrs, fit_Rrs_above, nullptr},
    {"Rrs above, surface reflection constant",
     [] {
       deep_above();
       fl_surf = flag_surf_inv = false;
     },
     calc_Rrs, rec_Rrs, fit_Rrs_above, nullptr},
    {"Rrs above, measured Ed, refraction factor, f_nw",
     [] {
       deep_above();
       view.fw = -1;
       f_nw.fw = 0.2;
       // The forward model's irradiance goes into Ed first; once flag_use_Ed is set, the fit reads
       // that record as the measured Ed, so both sides see the same irradiance.
       calc_downwelling();  // the measurement: the model's own irradiance
       flag_use_Ed = true;
     },
     calc_Rrs, rec_Rrs, fit_Rrs_above, nullptr},
    {"Rrs above shallow",
     [] {
       above();
       flag_shallow = true;
       z.fw = 0;
     },
     calc_Rrs, rec_Rrs, fit_Rrs_above, nullptr},
    {"Lu below", deep_below, calc_Lu, rec_Lu, fit_Lu_below, nullptr},
    {"Lu above", deep_above, calc_Lu, rec_Lu, fit_Lu_above, nullptr},
    // The fit reads the fluorescence spectra Rrsf and Lf that the forward run left.
    {"Lu above with fluorescence",
     [] {
       deep_above();
       flag_fluo = true;
     },
     calc_Lu, rec_Lu, fit_Lu_above, nullptr},
    {"Lu below with fluorescence",
     [] {
       deep_below();
       flag_fluo = true;
     },
     calc_Lu, rec_Lu, fit_Lu_below, nullptr},
    {"Lu above, f_nw, surface reflection from Ed",
     [] {
       deep_above();
       f_nw.fw = 0.3;
       fl_surf = flag_surf_inv = false;
     },
     calc_Lu, rec_Lu, fit_Lu_above, nullptr},
    {"Rsurf", above, calc_Rsurf, rec_Rsurf, fit_Rsurf, nullptr},
    {"a", below, calc_a, rec_a, fit_a, nullptr},
    {"a without water",
     [] {
       below();
       spec_type = 5;
       flag_aW = false;
     },
     calc_a, rec_a, fit_a, nullptr},
    {"Kd", below, calc_Kd, rec_Kd, fit_Kd, nullptr},
    {"bottom Rrs",
     [] {
       below();
       flag_L = true;
     },
     calc_bottom, rec_bottom, fit_bottom_Rrs, nullptr},
    {"bottom albedo",
     [] {
       below();
       flag_L = false;
     },
     calc_bottom, rec_bottom, fit_bottom_albedo, nullptr},

    // Known differences.
    {"Rrs above: no mult_Rrs in the fit",
     [] {
       deep_above();
       // With fl_Rrs set, the forward Rrs is multiplied by mult_Rrs and the fit's is not, so the
       // expected fit value is fw / mult_Rrs.
       fl_Rrs = true;
     },
     calc_Rrs, rec_Rrs, fit_Rrs_above, [](double fw, int) { return fw / mult_Rrs; }},
    {"Rrs below: no non-water mixing in the fit",
     [] {
       deep_below();
       // The forward value is 0.8 * fit + 0.2 * Rnw / pi, so the fit value is recovered by
       // inverting that. For example, fw = 0.005 with Rnw / pi = 0.005 gives (0.005 - 0.001) / 0.8
       // = 0.005.
       f_nw.fw = 0.2;
     },
     calc_Rrs, rec_Rrs, fit_Rrs_below,
     [](double fw, int ch) { return (fw - 0.2 * Rnw->y[ch] / pi) / 0.8; }},
    {"a: detritus with its specific absorption aD_star in both",
     [] {
       below();
       aD_star = 0.027;
     },
     calc_a, rec_a, fit_a, nullptr},
    {"Edd above, Model_Ed 0: no fraction f_dd in the fit",
     [] {
       above();
       Model_Ed = 0;
       // The forward Edd includes the 0.8 fraction and the fit's does not, so the expected fit
       // value is fw / 0.8.
       f_dd.fw = 0.8;
     },
     calc_downwelling, rec_Edd, twin_Edd, [](double fw, int) { return fw / 0.8; }},
    {"Edsr above, Model_Ed 0: equal (the forward Edsr carries no f_ds)",
     [] {
       above();
       Model_Ed = 0;
       f_ds.fw = 0.9;
     },
     calc_downwelling, rec_Edsr, twin_Edsr, nullptr},
    {"Edsr above, Model_Ed 1: the fit's part includes f_ds",
     [] {
       above();
       // Model_Ed keeps the value load_forward_fixture gave it. Here the fit's Edsr includes f_ds
       // and the forward one does not, so the expected value is 0.9 * fw.
       f_ds.fw = 0.9;
     },
     calc_downwelling, rec_Edsr, twin_Edsr, [](double fw, int) { return 0.9 * fw; }},
};

class fit_functions_test : public forward_test {};

TEST_F(fit_functions_test, ForwardParity) {
  for (const parity_case& t : parity_cases) {
    SCOPED_TRACE(t.name);
    // The state is reset and the fixture reloaded for every case, so no switch or spectrum set by
    // an earlier case leaks into this one.
    reset_state();
    ASSERT_NO_FATAL_FAILURE(load_forward_fixture());
    t.setup();
    // The value is saved so the check after the channels can show that the twins restore
    // flag_above.
    const bool above_before = flag_above;
    t.forward();
    std::vector<double> forward_values;
    // The forward values are copied out because par_from_forward_values and the twins write into
    // the same records, Edd for example.
    for (int ch = 1; ch <= fixture_channels; ++ch) forward_values.push_back(t.record()->y[ch]);
    par_from_forward_values();
    for (int ch = 1; ch <= fixture_channels; ++ch) {
      const double fw = forward_values[ch - 1];
      const double want = t.expected ? t.expected(fw, ch) : fw;
      const double got = t.twin(ch);
      EXPECT_TRUE(near_relative(got, want, parity_tolerance)) << "channel " << ch;
      // Inside a channel loop the terms computed once give the same values.
      fit_channel_loop loop;
      EXPECT_EQ(t.twin(ch), got) << "channel " << ch << " in a channel loop";
    }
    EXPECT_EQ(flag_above, above_before);
  }
}

// With rho_dd and rho_ds from the sun zenith angle, the records may still hold other factors (of
// another sun, or typed while the switches were off): the forward model takes those of the sun as
// the fit does, below the surface also in the ratio of direct to diffuse irradiance, with the
// irradiance parts averaged or not.
TEST_F(fit_functions_test, ForwardAndFitTakeTheReflectionFactorsOfTheSun) {
  const struct {
    const char* name;
    forward_fn forward;
    Attr_spec* (*record)();
    double (*twin)(int);
    bool above;
  } types[] = {
      {"Ed above", calc_downwelling, rec_Ed, fit_Ed, true},
      {"Ed below", calc_downwelling, rec_Ed, fit_Ed, false},
      {"Lu above", calc_Lu, rec_Lu, fit_Lu_above, true},
      {"Lu below", calc_Lu, rec_Lu, fit_Lu_below, false},
  };
  for (const auto& t : types)
    for (const int smoothing : {0, 2}) {
      SCOPED_TRACE(std::string(t.name) + ", smoothing " + std::to_string(smoothing));
      reset_state();
      ASSERT_NO_FATAL_FAILURE(load_forward_fixture());
      same_model_settings();
      flag_above = t.above;
      dsmpl = smoothing;
      // Both switches take rho_dd and rho_ds from the 45 degree sun rather than from what the
      // records hold.
      flag_fresnel_sun = flag_calc_rho_ds = true;
      sun.fw = 45;
      t.forward();
      // The spectrum is copied by value before the twins can overwrite the record.
      const spektrum forward = t.record()->y;
      par_from_forward_values();
      for (int ch = 1; ch <= fixture_channels; ++ch)
        EXPECT_TRUE(near_relative(t.twin(ch), forward[ch], parity_tolerance)) << "channel " << ch;
    }
}

// ---- differences, guards and side effects ----

TEST_F(fit_functions_test, MeasuredEdIsReturnedAndNothingStored) {
  par_from_forward_values();
  flag_use_Ed = true;
  // These distinct values on channel 3 act as sentinels. The fit must return the measured Ed and
  // leave the parts, r_d and the cosine ratio untouched.
  Ed->y[3] = 123.5;
  Edd->y[3] = 7;
  Eds->y[3] = 8;
  r_d->y[3] = 9;
  fit_Ed_cos_ratio = 0.5;
  EXPECT_EQ(fit_Ed(3), 123.5);
  EXPECT_EQ(Edd->y[3], 7);
  EXPECT_EQ(Eds->y[3], 8);
  EXPECT_EQ(r_d->y[3], 9);
  EXPECT_EQ(fit_Ed_cos_ratio, 0.5);
}

TEST_F(fit_functions_test, AirmassBeyondThePoleUsesTheCosineAlone) {
  // At 100 degrees the cosine is negative, and the airmass must be exactly 1 / cos with no
  // correction term.
  const double t100 = 100 * pi / 180;
  EXPECT_DOUBLE_EQ(fit_airmass(t100), 1 / std::cos(t100));
  // At zenith the airmass comes out slightly below 1, near 0.99971, not exactly 1.
  EXPECT_NEAR(fit_airmass(0), 0.99971, 5e-6);
  EXPECT_TRUE(std::isfinite(fit_airmass(96.07995 * pi / 180)));
}

TEST_F(fit_functions_test, OmegaBIsCappedAtOne) {
  par_from_forward_values();
  // a = -bb/2: bb / (a + bb) would be 2.
  const double a0 = fit_a(2);
  const double b0 = fit_bb(2);
  // Adding -a0 - b0 / 2 to water absorption makes a = -b0 / 2. Then bb / (a + bb) = b0 / (b0 / 2)
  // = 2, which must be capped to 1 both in the return value and in omegab.
  aW->y[2] += -a0 - b0 / 2;
  const double w = fit_omega_b(2);
  EXPECT_EQ(w, 1.0);
  EXPECT_EQ(omegab->y[2], 1.0);
}

TEST_F(fit_functions_test, UnknownAboveWaterModelIsModelTwo) {
  flag_use_Ed = false;
  par_from_forward_values();
  flag_shallow = false;
  Model_R_rsA = 2;
  const double two = fit_Rrs_above(4);
  // 5 is not a model number the code handles, and it must give exactly the model 2 value.
  Model_R_rsA = 5;
  EXPECT_EQ(fit_Rrs_above(4), two);
}

TEST_F(fit_functions_test, DeepRrsWithoutBackscatteringIsFluorescenceOnly) {
  // With particle and water backscattering both zero, bb is 0. Deep Rrs must then be only the
  // fluorescence term, with f_rs stored as 0.
  C_X.fw = C_Mie.fw = 0;
  for (int ch = 1; ch <= fixture_channels; ++ch) bbW->y[ch] = 0;
  par_from_forward_values();
  Model_R_rsB = 0;
  Rrsf->y[5] = 0.004;
  EXPECT_EQ(fit_Rrs_deep(5), 0.004);
  EXPECT_EQ(frs->y[5], 0);
}

TEST_F(fit_functions_test, BottomFractionLimits) {
  SfA_min = 0.5;
  SfA_max = 2;
  for (int i = 30; i <= 35; ++i) {
    // Indices 30 to 35 hold fA[0] to fA[5]. All are zeroed and unfitted, so the sum 0 lies below
    // SfA_min 0.5.
    par.c[i] = 0;
    par.fit[i] = 0;
  }
  par.fit[32] = 1;  // fA[2]
  // When some fractions are fitted, the shortfall goes to them: fA[2] rises to 0.5 while the
  // unfitted ones stay 0.
  limit_fA_sum();
  for (int i = 30; i <= 35; ++i) EXPECT_EQ(par.c[i], i == 32 ? 0.5 : 0) << i;
  // None fitted: the last one takes SfA_min.
  par.c[32] = 0;
  par.fit[32] = 0;
  limit_fA_sum();
  EXPECT_EQ(par.c[35], 0.5);
  // Sum 3 above SfA_max 2: all scaled by 2/3; sum 0.25 below SfA_min: all doubled.
  const double v[6] = {1, 0.5, 0.5, 0.5, 0.25, 0.25};
  for (int k = 0; k <= 5; ++k) par.c[30 + k] = v[k];
  limit_fA_sum();
  for (int k = 0; k <= 5; ++k) EXPECT_DOUBLE_EQ(par.c[30 + k], v[k] * 2 / 3);
  // v / 12 sums to 0.25. Doubling it to SfA_min 0.5 leaves each entry at v / 6.
  for (int k = 0; k <= 5; ++k) par.c[30 + k] = v[k] / 12;
  limit_fA_sum();
  for (int k = 0; k <= 5; ++k) EXPECT_DOUBLE_EQ(par.c[30 + k], v[k] / 6);
}

TEST_F(fit_functions_test, ParticleBackscatteringExponentClamped) {
  // At channel 1 (400 nm) the ratio to Lambda_S is 0.8, and fit_bbS returns bbMie * 0.8^n. For n =
  // -1 that is 0.01 * 1.25. The exponent n ln 0.8 is clamped to [-100, 30]: n = 1000 gives about
  // -223, which becomes -100, and n = -1000 gives about +223, which becomes 30.
  bbMie = 0.01;
  Lambda_S = 500;
  // 400 nm: n ln(0.8) with n = 1000 is below -100.
  EXPECT_EQ(fit_bbS(1000, 1), 0.01 * std::exp(-100.0));
  EXPECT_EQ(bbS->y[1], 0.01 * std::exp(-100.0));
  EXPECT_EQ(fit_bbS(-1000, 1), 0.01 * std::exp(30.0));
  EXPECT_DOUBLE_EQ(fit_bbS(-1, 1), 0.01 * 500 / 400);
}

TEST_F(fit_functions_test, FittedExponentsRefreshTheirSpectra) {
  par_from_forward_values();
  // Once S is fitted, fit_a must recompute aY from par.c[10] as exp(-S (lambda - Lambda_0)) rather
  // than reuse the stored spectrum. The computed records also get their captions.
  par.fit[10] = 1;  // S
  par.c[10] = 0.02;
  flag_Y_exp = true;
  fit_a(1);  // 400 nm
  EXPECT_DOUBLE_EQ(aY->y[1], std::exp(-0.02 * (400 - Lambda_0)));
  EXPECT_EQ(aPhcalc->ParText, "Phytoplankton absorption (1/m)");
  par.fit[11] = 1;  // n
  par.c[11] = -2;
  fit_bb(1);
  EXPECT_DOUBLE_EQ(bbS->y[1], bbMie * std::pow(400 / Lambda_S, -2));
  EXPECT_EQ(bbcalc->ParText, "Backscattering of water + constituents (1/m)");
  EXPECT_TRUE(bbcalc->sim);
}

TEST_F(fit_functions_test, ChangedAnglesAreSeenOutsideAChannelLoop) {
  par_from_forward_values();
  // Outside a channel loop nothing is kept between calls. Kd must follow the angle changed from 30
  // to 50 and, after that, the changed n_W, because cos_w is evaluated after both changes.
  par.c[27] = 30;
  fit_Kd(4);
  par.c[27] = 50;
  const double k50 = fit_Kd(4);
  EXPECT_NEAR(k50, ld * (acalc->y[4] + bbcalc->y[4]) / cos_w(50), 1e-15);
  n_W = 1.5;
  EXPECT_NEAR(fit_Kd(4), ld * (acalc->y[4] + bbcalc->y[4]) / cos_w(50), 1e-15);
  // The Fresnel factor follows the angle and n_W too.
  flag_use_Ed = false;
  flag_above = false;
  flag_fresnel_sun = true;
  Model_Ed = 0;
  fit_Ed(4);
  const double d1 = Edd->y[4];
  // Setting n_W back to 1.33 must change the Fresnel factor, so Edd on channel 4 differs from the
  // value computed with n_W 1.5.
  n_W = 1.33;
  fit_Ed(4);
  EXPECT_NE(Edd->y[4], d1);
}

TEST_F(fit_functions_test, SwitchesAreRestored) {
  par_from_forward_values();
  flag_use_Ed = false;
  flag_above = false;
  flag_fluo = true;
  // Each call may switch flags inside its own work, but flag_above and flag_fluo must come back as
  // set here, and Rsurf is marked simulated.
  fit_Rsurf(2);
  EXPECT_FALSE(flag_above);
  fit_Lr(2);
  EXPECT_FALSE(flag_above);
  fit_Ed(2);
  EXPECT_TRUE(flag_fluo);
  EXPECT_FALSE(flag_above);
  EXPECT_TRUE(Rsurf->sim);
}

TEST_F(fit_functions_test, ChannelOutsideTheSpectrumIsARangeError) {
  par_from_forward_values();
  // Channel 0 lies below the first channel and 1301 lies beyond the spectrum; both must throw
  // range_error rather than read outside it.
  EXPECT_THROW(fit_Rrs_above(0), range_error);
  EXPECT_THROW(fit_a(1301), range_error);
}

// A Q factor of 0 (a fitted Q at a bound of 0) must not divide by zero.
TEST_F(fit_functions_test, QOfZeroStaysFinite) {
  flag_use_Ed = false;
  par_from_forward_values();
  // Q is par.c[13]. Each Rrs path that divides by Q is checked with Q = 0: the below-water model
  // 2, f_rs model 1, and above-water model 1.
  par.c[13] = 0;
  flag_shallow = false;
  Model_R_rsB = 2;
  EXPECT_TRUE(std::isfinite(fit_Rrs_below(3)));
  Model_R_rsB = 0;
  Model_f_rs = 1;
  EXPECT_TRUE(std::isfinite(fit_Rrs_below(3)));
  Model_R_rsA = 1;
  EXPECT_TRUE(std::isfinite(fit_Rrs_above(3)));

  // A fit of Q held to [0, 0] ends with a finite residual.
  Model_R_rsB = 2;
  Model_R_rsA = 0;
  model_function = fit_Rrs_above;
  for (int ch = 1; ch <= fixture_channels; ++ch) {
    fit_data[ch].measured = 0.01;
    gew->y[ch] = 1;
  }
  fit_mode = 4;
  fit_ch_min[4] = 1;
  fit_ch_max[4] = fixture_channels;
  // Only parameters 13 and 7 are mapped into the simplex. Q is held to the bounds [0, 0] from a
  // start value of 3, parameter 7 is free in [0, 100], and the run is capped at 20 iterations.
  for (int i = 1; i <= n_parameters; ++i) par.map[i] = 0;
  par.map[13] = 13;
  par.c[13] = 3;
  par.cmin[13] = 0;
  par.cmax[13] = 0;
  par.map[7] = 7;
  par.cmin[7] = 0;
  par.cmax[7] = 100;
  MaxIter[4] = 20;
  set_fit_steps();
  par_to_simplex();
  simplex();
  // The simplex must leave Q at its bound of 0, and the final residual must be finite even though
  // every evaluation had Q = 0.
  EXPECT_EQ(par.c[13], 0);
  EXPECT_TRUE(std::isfinite(fit_resid));
}

}  // namespace
}  // namespace kemu::testing
