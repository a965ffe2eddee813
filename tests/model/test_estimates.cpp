// Start-value estimates on the 9-channel forward fixture: the depth estimate and its two modes, the
// nested-interval absorption search, the deep-water estimates recovering the values of a spectrum
// made by the fit's own model, and the fluorescence helpers.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/optics.h"
#include "core/spectrum_files.h"
#include "core/state.h"
#include "model/constants.h"
#include "model/estimates.h"
#include "model/fit_engine.h"
#include "model/fit_functions.h"
#include "tests/model/forward_fixture.h"

namespace kemu::testing {
namespace {

class estimate_test : public forward_test {
 protected:
  void SetUp() override {
    forward_test::SetUp();
    set_fit_ranges();
    for (int i = 1; i <= n_parameters; ++i) {
      Fitparameters& p = parameter(i);
      p.actual = p.fw;
      p.min = p.fw - 100;
      p.max = p.fw + 100;
      p.fit = 0;
    }
    zB.min = 0;
    spec_index = 1;
    for (int ch = 1; ch <= max_channels; ++ch) gew->y[ch] = 1;
    fitpars_to_par();
  }

  // Slot 1 := model(ch) over the grid with the values now in par.
  static void measure(double (*model)(int)) {
    for (int ch = 1; ch <= Nchannels; ++ch) spec[1]->y[ch] = model(ch);
  }
};

// ---- depth ----

TEST_F(estimate_test, DepthWhereTheMeasurementEqualsDeepWaterIsTheMinimum) {
  zB_an_min = 0.25;
  flag_above = false;
  spec_type = 2;
  spec[1]->y[3] = fit_Rrs_deep(3);
  EXPECT_EQ(zB_analytical_channel(3), 0.25);
  spec_type = 3;
  spec[1]->y[3] = fit_R_deep(3);
  EXPECT_EQ(zB_analytical_channel(3), 0.25);
  spec_type = 1;
  EXPECT_EQ(zB_analytical_channel(3), 0);
}

// The measurement at ch for which the Rrs depth estimate gives `depth`.
void measure_depth(int ch, double depth) {
  const double Rb = fit_bottom_Rrs(ch);
  const double Rinf = fit_Rrs_deep(ch);
  const double K = fit_Kd(ch) * (1 + 1 / cos_w(par.c[28]));
  spec[1]->y[ch] = Rinf - (A1_rs * Rinf - A2_rs * Rb) / std::exp(depth * K);
}

TEST_F(estimate_test, DepthOverARangeReplacesNegativeEstimates) {
  flag_above = false;
  spec_type = 2;
  zB.max = 100;
  zB_an_min = 0.1;
  const double depths[] = {4, -1, 6};
  for (int k = 0; k < 3; ++k) measure_depth(4 + k, depths[k]);
  EXPECT_NEAR(zB_analytical_channel(5), -1, 1e-9);
  zB_analytical(1, 4, 6);
  EXPECT_NEAR(zB.actual, (4 + 4 + 6) / 3.0, 1e-9);
  EXPECT_EQ(par.c[26], zB.actual);

  // A negative first estimate counts as 0; the mean is raised to zB_an_min.
  for (int k = 0; k < 3; ++k) measure_depth(4 + k, -2);
  zB_analytical(1, 4, 6);
  EXPECT_EQ(zB.actual, 0.1);
  // And lowered to zB.max.
  for (int k = 0; k < 3; ++k) measure_depth(4 + k, 8);
  zB.max = 5;
  zB_analytical(1, 4, 6);
  EXPECT_EQ(zB.actual, 5);
}

TEST_F(estimate_test, DepthFromAboveTheSurfaceEqualsTheDepthFromBelowIt) {
  spec_type = 2;
  flag_shallow = true;
  zB.actual = 4;
  zB.max = 100;
  fitpars_to_par();
  flag_above = false;
  measure(fit_Rrs_below);
  zB_analytical(1, 3, 7);
  const double below = zB.actual;
  EXPECT_GT(below, 1);

  flag_above = true;
  zB.actual = 4;
  fitpars_to_par();
  measure(fit_Rrs_above);
  zB_analytical(1, 3, 7);
  EXPECT_NEAR(zB.actual, below, 1e-9 * below);
}

TEST_F(estimate_test, ShallowEstimatesStartFromTheRecordsNotFromTheLastFit) {
  spec_type = 2;
  flag_shallow = true;
  flag_above = false;
  zB.max = 100;
  fitpars_to_par();
  measure(fit_Rrs_below);
  const auto estimates = [] {
    zB_analytical(1, 3, 7);
    C_X_analytical_sh();
    return std::pair{zB.actual, C_X.actual};
  };
  const double start_zB = zB.actual, start_C_X = C_X.actual;
  const auto first = estimates();
  // Another spectrum's fit leaves other values in par.
  for (int i : {1, 7, 9, 26}) par.c[i] *= 3;
  zB.actual = start_zB;
  C_X.actual = start_C_X;
  EXPECT_EQ(estimates(), first);
}

TEST_F(estimate_test, SuspendedMatterFromTheDepthLimit) {
  spec_type = 2;
  C_X.min = 0;
  C_X.max = 2;
  const double start = C_X.actual;
  // Reached at once: x = 0.5 gives -0.25, raised to C_X_an_min.
  zB.max = -1e9;
  C_X_an_min = 0.1;
  zB_analytical(0, 4, 6);
  EXPECT_EQ(C_X.actual, 0.1);
  EXPECT_EQ(par.c[7], 0.1);
  // Never reached: the scan ends at the bound of C_X, which tells nothing of the measurement, and
  // C_X keeps its start value.
  C_X.actual = start;
  zB.max = 1e9;
  zB_analytical(0, 4, 6);
  EXPECT_EQ(C_X.actual, start);
  EXPECT_EQ(par.c[7], start);
}

// ---- shallow-water suspended matter and absorption ----

TEST_F(estimate_test, ShallowSuspendedMatterReadsTheSpectrumBeingFitted) {
  spec_type = 3;
  flag_shallow = true;
  par.c[25] = 0;
  measure(fit_R_shallow);
  LambdaLfsh = 700;
  dLambdaLfsh = 60;  // channels 650 to 760 nm
  C_X_analytical_sh();
  const double estimate = C_X.actual;
  EXPECT_GT(estimate, C_X_an_min);
  EXPECT_EQ(par.c[7], estimate);

  // In a series of files the spectrum being fitted is in slot 1, not in the measurement record.
  flag_batch = true;
  flag_readfile = true;
  for (int ch = 1; ch <= Nchannels; ++ch) measurement->y[ch] = 0.5;
  C_X_analytical_sh();
  EXPECT_EQ(C_X.actual, estimate);

  for (int ch = 1; ch <= Nchannels; ++ch) spec[1]->y[ch] = 0;
  C_X_analytical_sh();
  EXPECT_EQ(C_X.actual, C_X_an_min);
}

TEST_F(estimate_test, NestedIntervalsMoveByTheHarmonicSteps) {
  spec_type = 3;
  MaxItersh[1] = 100;
  // Every model value lies above the target: a grows by 1 + 1/2 + ... + 1/100.
  double harmonic = 0;
  for (int i = 1; i <= 100; ++i) harmonic += 1.0 / i;
  EXPECT_NEAR(nested_intervals_a(5, 1, 1e-30, 4), 5 + harmonic, 1e-12);
  EXPECT_NEAR(harmonic, 5.19, 0.005);
}

TEST_F(estimate_test, NestedIntervalsFindTheAbsorptionOfAShallowReflectance) {
  // The search model is the fit's shallow-water R for a sensor at the surface.
  spec_type = 3;
  flag_shallow = true;
  par.c[25] = 0;
  T_W.fw = par.c[12] = T_W0;
  zB.actual = par.c[26];
  ni_tolerance = 1e-6;
  MaxItersh[1] = 1000;
  for (int ch : {2, 5, 8}) {
    SCOPED_TRACE(ch);
    const double target = fit_R_shallow(ch);
    const double constituents = fit_a(ch) - aW->y[ch];
    const double found = nested_intervals_a(constituents + 0.3, 0.2, target, ch);
    EXPECT_NEAR(found, constituents, 1e-3 * constituents + 1e-4);
  }
}

TEST_F(estimate_test, ShallowPreFitRecoversPhytoplanktonAndGelbstoff) {
  spec_type = 3;
  flag_shallow = true;
  C[1].actual = 0;
  T_W.fw = T_W.actual = T_W0;
  z.actual = 0;
  C[0].fit = C_Y.fit = 1;
  fitpars_to_par();
  measure(fit_R_shallow);
  ni_tolerance = 1e-7;
  MaxItersh[1] = 2000;
  MaxIter[1] = 500;
  C[0].actual = 0.5;
  C_Y.actual = 1;
  model_function = fit_a;
  prefit_nested_sh();
  EXPECT_NEAR(C[0].actual, 2, 0.01);
  EXPECT_NEAR(C_Y.actual, 0.3, 0.005);
  EXPECT_EQ(model_function, fit_R);
  EXPECT_EQ(fit_mode, 1);
}

TEST_F(estimate_test, ShallowPreFitPutsTheReflectanceFunctionBack) {
  struct back_case {
    std::uint8_t type;
    bool above;
    fit_model_function expected;
  };
  MaxItersh[1] = 3;
  MaxIter[1] = 2;
  for (const back_case& c : {back_case{2, true, fit_Rrs_above}, back_case{2, false, fit_Rrs_below},
                             back_case{3, true, fit_R}}) {
    spec_type = c.type;
    flag_above = c.above;
    model_function = fit_Kd;
    prefit_nested_sh();
    EXPECT_EQ(model_function, c.expected);
  }
  // C[0] and C_Y are kept within their lower estimate bounds.
  C[0].fit = C_Y.fit = 1;
  for (int ch = 1; ch <= Nchannels; ++ch) spec[1]->y[ch] = 10;  // far above any model value
  prefit_nested_sh();
  EXPECT_GE(C[0].actual, C0_an_min);
  EXPECT_GE(C_Y.actual, C_Y_an_min);
}

// ---- deep water: spectra made by the fit's own model with f fixed (Model_f 0) ----

class deep_estimate_test : public estimate_test {
 protected:
  void SetUp() override {
    estimate_test::SetUp();
    spec_type = 3;
    flag_shallow = false;
    Model_f = 0;
    Model_R = 0;
    // Flat type I scattering, one phytoplankton class, no detritus, water at T_W0: the assumptions
    // under which the estimates are exact.
    for (int ch = 1; ch <= Nchannels; ++ch) bbL->y[ch] = 1;
    C[1].actual = C_D.actual = C_Mie.actual = 0;
    T_W.actual = T_W0;
    C_X.actual = 2.5;
    C[0].actual = 3;
    C_Y.actual = 0.4;
    f.actual = 0.33;
    fitpars_to_par();
    measure(fit_R_deep);
    for (int ch = 1; ch <= Nchannels; ++ch) bb->y[ch] = fit_bb(ch);
  }
};

TEST_F(deep_estimate_test, SuspendedMatterFromOneBand) {
  C_X.fit = 1;
  C_X.actual = 1;
  dLambdaLf[1] = 0;
  C_X_analytical();
  EXPECT_NEAR(C_X.actual, 2.5, 1e-9);
  EXPECT_EQ(par.c[7], C_X.actual);
  EXPECT_EQ(f.actual, 0.33);
  EXPECT_EQ(par.c[24], 0.33);
  // With a half width of 0 the band is the single nearest channel (760 nm for 800 nm).
  spec[1]->y[8] *= 3;
  const spektrum measured = spec[1]->y;
  C_X.actual = 1;
  C_X_analytical();
  EXPECT_NEAR(C_X.actual, 2.5, 1e-9);
  // The f spectrum went into slot spec_index only for the time of the estimate.
  EXPECT_EQ(spec[1]->y, measured);
}

TEST_F(deep_estimate_test, SuspendedMatterAndFFromTwoBands) {
  C_X.fit = f.fit = 1;
  C_X.actual = 1;
  f.actual = 0.2;
  LambdaLf[1] = 650;
  LambdaLf[2] = 760;
  C_X_f_analytical();
  EXPECT_NEAR(C_X.actual, 2.5, 1e-6);
  EXPECT_NEAR(f.actual, 0.33, 1e-9);
  EXPECT_EQ(par.c[24], f.actual);
}

TEST_F(deep_estimate_test, TwoBandsOnTheSameChannelUseOneBand) {
  C_X.fit = 1;
  C_X.actual = 1;
  LambdaLf[1] = 800;
  LambdaLf[2] = 900;  // both nearest to 760 nm
  C_X_f_analytical();
  EXPECT_NEAR(C_X.actual, 2.5, 1e-9);
  EXPECT_EQ(f.actual, 0.33);
}

TEST_F(deep_estimate_test, PhytoplanktonAndGelbstoffFromThreeWavelengths) {
  C[0].fit = C_Y.fit = 1;
  C[0].actual = 1;
  C_Y.actual = 0.1;
  C0_CY_analytical();
  EXPECT_NEAR(C[0].actual, 3, 1e-9);
  EXPECT_NEAR(C_Y.actual, 0.4, 1e-9);
  EXPECT_EQ(par.c[9], C_Y.actual);
  EXPECT_NEAR(par.c[1], 3, 1e-9);
}

TEST_F(estimate_test, ParticleBackscatteringIsSharedByTheFittedTypes) {
  struct share_case {
    const char* name;
    bool fit_X, fit_Mie;
    double X, Mie;
    double expect_c7, expect_c8;  // NaN: slot unchanged
  };
  const double bbp = 0.05, unchanged = std::nan("");
  const double s = std::pow(800.0 / 500.0, -1.0);
  const share_case cases[] = {
      {"both, ratio 2", true, true, 2, 1, bbp / (bbX + s * bbMie / 2),
       bbp / (bbX + s * bbMie / 2) / 2},
      {"C_X only", true, false, 2, 1, (bbp - bbMie) / bbX, unchanged},
      {"no C_Mie present", true, true, 2, 0, bbp / bbX, unchanged},
      {"C_Mie only", false, true, 2, 1, unchanged, (bbp - 2 * bbX) / bbMie},
  };
  for (const share_case& c : cases) {
    SCOPED_TRACE(c.name);
    C_X.fit = c.fit_X;
    C_Mie.fit = c.fit_Mie;
    C_X.actual = par.c[7] = c.X;
    C_Mie.actual = par.c[8] = c.Mie;
    par.c[11] = -1;
    LambdaLf[1] = 800;
    Lambda_S = 500;
    bb_to_C_X_C_Mie(bbp);
    EXPECT_NEAR(par.c[7], std::isnan(c.expect_c7) ? c.X : c.expect_c7, 1e-12);
    EXPECT_NEAR(par.c[8], std::isnan(c.expect_c8) ? c.Mie : c.expect_c8, 1e-12);
    EXPECT_EQ(C_X.actual, par.c[7]);
    EXPECT_EQ(C_Mie.actual, par.c[8]);
  }
}

TEST_F(estimate_test, PhytoplanktonClassesScaledToC0) {
  const double values[] = {1, 1, 2, 0, 0, 0};
  for (int i = 1; i <= 6; ++i) par.c[i] = values[i - 1];
  C[0].actual = 8;
  scale_C_classes();
  EXPECT_EQ(par.c[1], 2);
  EXPECT_EQ(par.c[3], 4);
  for (int i = 1; i <= 6; ++i) par.c[i] = 0;
  scale_C_classes();
  EXPECT_EQ(par.c[1], 0);
}

// ---- fluorescence helpers ----

TEST_F(estimate_test, AttenuationSpectraUseTheCurrentOmegaB) {
  for (int ch = 1; ch <= Nchannels; ++ch) omegab->y[ch] = 0.9;  // left by an earlier fit
  model_Kd_kLuW();
  const spektrum Kd_out = Kd->y, kLuW_out = kLuW->y;
  double sum = 0;
  int count = 0;
  for (int ch = 1; ch <= Nchannels; ++ch) {
    const double kd = fit_Kd(ch);
    EXPECT_EQ(Kd_out[ch], kd);
    fit_omega_b(ch);
    EXPECT_EQ(kLuW_out[ch], fit_kLuW(ch));
    if (x_axis->y[ch] >= PAR_min && x_axis->y[ch] <= PAR_max) {
      sum += kd;
      ++count;
    }
  }
  EXPECT_EQ(count, 8);
  EXPECT_NEAR(Kd->avg, sum / count, 1e-15);
}

TEST_F(estimate_test, IrradianceJustBelowTheSurface) {
  flag_use_Ed = false;
  flag_above = true;
  par.c[25] = 1.5;
  model_Ed0();
  EXPECT_TRUE(flag_above);
  EXPECT_EQ(par.c[25], 1.5);
  flag_above = false;
  par.c[25] = 0;
  for (int ch = 1; ch <= Nchannels; ++ch) EXPECT_EQ(Ed0->y[ch], fit_Ed(ch));
}

}  // namespace
}  // namespace kemu::testing
