// Round trips on the bundled data set: a reflectance computed by the forward model is fitted with
// the estimates and fit steps of its spectrum type, starting from other values; the concentrations
// and the depth must come back. Forward and fit describe the same model here: no detritus, no
// non-water fraction, no fluorescence, no Rrs factor, surface reflection not wavelength dependent.

#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"
#include "core/parameters.h"
#include "core/paths.h"
#include "core/settings_reader.h"
#include "core/spectrum_files.h"
#include "core/state.h"
#include "model/atmosphere.h"
#include "model/estimates.h"
#include "model/fit_engine.h"
#include "model/fit_functions.h"
#include "model/fit_steps.h"
#include "model/forward.h"
#include "model/measured_Ed.h"
#include "tests/model/bundled_model_fixture.h"
#include "tests/support/test_support.h"

namespace kemu::testing {
namespace {

struct truth {
  double C0, C_X, C_Y, zB;
};

class inversion_roundtrip : public bundled_model_test {
 protected:
  void SetUp() override {
    bundled_model_test::SetUp();

    flag_fluo = false;
    fl_Rrs = false;
    fl_surf = false;
    flag_surf_inv = false;
    flag_use_R = false;
    C_D.fw = C_D.actual = 0;
    f_nw.fw = f_nw.actual = 0;
    z.fw = z.actual = 0;
    for (int i = 1; i <= n_parameters; ++i) parameter(i).fit = 0;
    spec_index = 1;
  }
  // Slot 1 := the forward spectrum of spec_type for the true values.
  void measure(const truth& t) {
    C[0].fw = t.C0;
    C_X.fw = t.C_X;
    C_Y.fw = t.C_Y;
    zB.fw = t.zB;
    forward_routine(spec_type)();
    *spec[1] = *forward_spectrum(spec_type);
  }

  static void start_from(const truth& s) {
    C[0].actual = s.C0;
    C_X.actual = s.C_X;
    C_Y.actual = s.C_Y;
    zB.actual = s.zB;
  }

  static int channel_of(double w) { return nearest_channel(w); }

  // The sequence of a remote sensing reflectance fit.
  static void fit_Rrs() {
    fitpars_to_par();
    select_model_function();
    iteration_count = 0;
    flag_aW = true;
    flag_L = true;
    fit_mode = 1;
    fluorescence_of_actual_values();
    if (flag_shallow) {
      const int ch1 = channel_of(LambdazB - dLambdazB), ch2 = channel_of(LambdazB + dLambdazB);
      if (zB.fit == 1) {
        if (C_X.fit == 1) zB_analytical(0, ch1, ch2);
        zB_analytical(1, ch1, ch2);
      }
      if (C_X.fit == 1 && MaxIter[2] > 1) C_X_analytical_sh();
      if (MaxIter[3] > 1) prefit_nested_sh();
    }
    for (std::uint8_t k = 2; k <= 4; ++k)
      if (MaxIter[k] > 1) invert_Rrs(k);
  }

  // The sequence of a deep-water irradiance reflectance fit.
  static void fit_R_deep() {
    fitpars_to_par();
    select_model_function();
    iteration_count = 0;
    flag_aW = true;
    flag_L = false;
    if (flag_anX_R) {
      if (Model_f > 0 || f.fit != 1)
        C_X_analytical();
      else
        C_X_f_analytical();
      if (Model_f == 2 || Model_f == 4) C_X_analytical();
    }
    if (flag_anCY_R) C0_CY_analytical();
    for (std::uint8_t k = 2; k <= 4; ++k)
      if (MaxIter[k] > 1) invert_R(k);
  }

  struct fluorescence_case {
    truth t, start;
  };
  // Deep water above the surface with fluorescence: each case measured at its truth and fitted
  // from its start.
  void fit_deep_with_fluorescence(std::initializer_list<fluorescence_case> cases);
};

// Relative tolerance of the fitted concentrations and depth.
constexpr double tolerance = 0.005;

void expect_concentrations(const truth& t) {
  EXPECT_NEAR(C[0].actual, t.C0, tolerance * t.C0);
  EXPECT_NEAR(C_X.actual, t.C_X, tolerance * t.C_X);
  EXPECT_NEAR(C_Y.actual, t.C_Y, tolerance * t.C_Y);
}

void inversion_roundtrip::fit_deep_with_fluorescence(
    std::initializer_list<fluorescence_case> cases) {
  spec_type = 2;
  flag_above = true;
  flag_shallow = false;
  flag_fluo = true;
  C[0].fit = C_X.fit = C_Y.fit = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t.C0);
    measure(c.t);
    start_from(c.start);
    fit_Rrs();
    expect_concentrations(c.t);
  }
}

TEST_F(inversion_roundtrip, DeepWaterRemoteSensingReflectanceAboveTheSurface) {
  spec_type = 2;
  flag_above = true;
  flag_shallow = false;
  const truth t{5, 3, 0.6, 3};
  measure(t);
  C[0].fit = C_X.fit = C_Y.fit = 1;
  start_from({1, 1, 0.2, 3});
  fit_Rrs();
  expect_concentrations(t);
  EXPECT_EQ(model_function, fit_Rrs_above);
}

TEST_F(inversion_roundtrip, ShallowWaterRemoteSensingReflectanceBelowTheSurface) {
  spec_type = 2;
  flag_above = false;
  flag_shallow = true;
  const truth t{2, 2, 0.2, 4};
  measure(t);
  C[0].fit = C_X.fit = C_Y.fit = zB.fit = 1;
  start_from({1, 1, 0.5, 10});
  fit_Rrs();
  expect_concentrations(t);
  EXPECT_NEAR(zB.actual, t.zB, tolerance * t.zB);
  EXPECT_EQ(model_function, fit_Rrs_below);
}

TEST_F(inversion_roundtrip, DeepWaterIrradianceReflectanceWithItsEstimates) {
  spec_type = 3;
  flag_above = false;
  flag_shallow = false;
  const truth t{4, 2, 0.5, 3};
  measure(t);
  C[0].fit = C_X.fit = C_Y.fit = 1;
  start_from({1, 1, 0.2, 3});
  fit_R_deep();
  expect_concentrations(t);
}

// The fluorescence term is the fit's own: a spectrum fits to its concentrations whatever the
// forward values are.
TEST_F(inversion_roundtrip, FluorescenceTermFollowsTheFitNotTheForwardValues) {
  spec_type = 2;
  flag_above = true;
  flag_shallow = false;
  flag_fluo = true;
  const truth t{10, 3, 0.6, 3};
  C[0].fit = C_X.fit = C_Y.fit = 1;
  for (double forward_C0 : {1.0, 10.0, 30.0}) {
    SCOPED_TRACE(forward_C0);
    measure(t);
    C[0].fw = forward_C0;
    C_X.fw = 1;
    C_Y.fw = 0.3;
    start_from({1, 1, 0.2, 3});
    fit_Rrs();
    expect_concentrations(t);
  }
}

// Each step fits against the fluorescence term of the values it starts from: from a start far from
// the spectrum the final step runs again with the term of its values until they settle.
TEST_F(inversion_roundtrip, FluorescenceTermOfAFarStartDoesNotStayInTheResult) {
  fit_deep_with_fluorescence({
      {{15, 0.5, 0.2, 3}, {1, 5, 1, 3}},
      {{2, 1.5, 0.4, 3}, {20, 10, 2, 3}},
  });
}

// Where the fluorescence weighs much against weakly determined concentrations (much phytoplankton
// and Gelbstoff, little suspended matter), each round of the final step moves the values only part
// of the way to where they settle; the rounds still end at the concentrations.
TEST_F(inversion_roundtrip, SlowFluorescenceRoundsEndAtTheConcentrations) {
  fit_deep_with_fluorescence({
      {{2.6679, 0.32789, 1.8146, 3}, {4.3142, 14.105, 0.11704, 3}},
      {{4.9639, 0.33937, 1.3625, 3}, {1.5189, 9.2505, 0.5194, 3}},
      {{5.082, 0.36073, 1.8293, 3}, {0.73895, 0.57949, 0.35755, 3}},
  });
}

// The fluorescence computes the irradiance below the surface on its way; the fit's sky radiance
// keeps the irradiance parts above it, so the fit's model equals the forward model.
TEST_F(inversion_roundtrip, FluorescenceKeepsTheSkyRadianceOfTheFit) {
  spec_type = 2;
  flag_above = true;
  flag_shallow = false;
  flag_fluo = true;
  flag_surf_inv = true;
  fl_surf = true;
  measure({2, 1.5, 0.3, 3});
  start_from({2, 1.5, 0.3, 3});
  {
    measured_Ed_scope keep_measured_Ed;
    calc_downwelling();
  }
  fitpars_to_par();
  fluorescence_of_actual_values();
  for (double nm : {400.0, 500.0, 600.0, 800.0}) {
    const int ch = channel_of(nm);
    EXPECT_NEAR(fit_Rrs_above(ch), spec[1]->y[ch], 1e-6 * spec[1]->y[ch]) << nm << " nm";
  }
}

// A detritus spectrum fits in the forward model's units.
TEST_F(inversion_roundtrip, DetritusConcentrationInTheForwardUnits) {
  spec_type = 2;
  flag_above = true;
  flag_shallow = false;
  const truth t{2, 1.5, 0.3, 3};
  C_D.fw = 0.5;
  measure(t);
  // Gelbstoff is given: its absorption is too like that of detritus to tell them apart.
  C[0].fit = C_X.fit = C_D.fit = 1;
  start_from({1, 1, t.C_Y, 3});
  C_D.actual = 0.2;
  C_D.max = 10;
  fit_Rrs();
  EXPECT_NEAR(C_D.actual, 0.5, 0.02 * 0.5);
  EXPECT_NEAR(C[0].actual, t.C0, 0.02 * t.C0);
}

// An irradiance fit with a measured Ed fits the model to the measurement (it compared the
// measurement with itself); the measured Ed stays and the fitted spectrum is the model's.
TEST_F(inversion_roundtrip, IrradianceFitWithAMeasuredEdFitsTheModel) {
  spec_type = 0;
  flag_above = true;
  flag_use_Ed = true;
  beta.fw = 0.1;
  forward_routine(0)();
  const Attr_spec measured = *Ed;
  *spec[1] = measured;
  beta.fit = 1;
  beta.actual = 0.3;
  fitpars_to_par();
  select_model_function();
  iteration_count = 0;
  invert_Ed(2);
  invert_Ed(4);
  EXPECT_NEAR(beta.actual, 0.1, 0.001);
  EXPECT_EQ(Ed->y, measured.y);
  EXPECT_EQ(model_function, fit_Ed);
  beta.fw = 0.3;
  forward_routine(0)();
  *Ed = measured;
  calc_model_spectrum();
  const int ch = channel_of(500);
  EXPECT_NEAR(spec[2]->y[ch], measured.y[ch], 1e-3 * measured.y[ch]);
}

// A sun below the horizon or Q = 0 where the model divides by it stops the fit with an error
// that names the parameter and its value.
TEST_F(inversion_roundtrip, MeaninglessInputsOfAFitAreReported) {
  struct input_case {
    const char* name;
    void (*set)();
    const char* names;
  };
  const input_case cases[] = {
      {"sun 90", [] { sun.actual = 90; }, "sun = 90"},
      {"sun 120", [] { sun.actual = 120; }, "sun = 120"},
      {"Q 0, f_rs = f/Q",
       [] {
         Q.actual = 0;
         Model_f_rs = 1;
       },
       "Q = 0"},
  };
  spec_type = 2;
  flag_above = true;
  flag_shallow = false;
  measure({2, 1.5, 0.3, 3});
  C[0].fit = 1;
  for (const input_case& c : cases) {
    SCOPED_TRACE(c.name);
    const double sun_before = sun.actual, Q_before = Q.actual;
    c.set();
    try {
      fitpars_to_par();
      invert_Rrs(4);
      ADD_FAILURE() << "no error reported";
    } catch (const run_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << e.what();
    }
    sun.actual = sun_before;
    Q.actual = Q_before;
    Model_f_rs = 0;
  }
}

}  // namespace
}  // namespace kemu::testing
