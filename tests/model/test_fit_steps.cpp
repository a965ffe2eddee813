// Fit steps: which parameters each step of each spectrum type frees (seen from what the fit moves),
// the model function by spectrum type, the channel step, the fitted spectrum, the sensitivity
// weights of the deep-water R fit and the handling of a measured Ed by the Ed pre-fit and by fits.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/component_spectra.h"
#include "core/state.h"
#include "model/atmosphere.h"
#include "model/fit_engine.h"
#include "model/fit_functions.h"
#include "model/fit_steps.h"
#include "model/forward.h"
#include "model/private_model.h"
#include "tests/model/forward_fixture.h"
#include "tests/support/test_support.h"

namespace kemu::testing {
namespace {

using parameter_set = std::set<int>;

parameter_set span_of(int first, int last) {
  parameter_set s;
  for (int i = first; i <= last; ++i) s.insert(i);
  return s;
}
parameter_set operator+(parameter_set a, const parameter_set& b) {
  a.insert(b.begin(), b.end());
  return a;
}
parameter_set operator-(parameter_set a, const parameter_set& b) {
  for (int i : b) a.erase(i);
  return a;
}
const parameter_set all_parameters = span_of(1, 50);

std::string text_of(const parameter_set& s) {
  std::string t;
  for (int i : s) t += std::to_string(i) + " ";
  return t;
}

// Every parameter acts on every channel, each in a way of its own.
double all_parameters_model(int ch) {
  const double x = ch * 0.1;
  double s = 0;
  for (int i = 1; i <= n_parameters; ++i) s += par.c[i] * std::sin(i * 0.7 + x * (1 + 0.13 * i));
  return s;
}

double start_value(int i) {
  // Bottom fractions stay inside [SfA_min, SfA_max] so that only a fit moves them.
  return i >= 30 && i <= 35 ? 0.1 : 1 + 0.01 * i;
}

// 40 channels from 400 to 790 nm, all 50 parameters fitted, the measurement made by the model
// with every parameter 0.5 above its start value.
void prepare_all_parameters_fit() {
  Nchannels = 40;
  for (int ch = 1; ch <= Nchannels; ++ch) x_axis->y[ch] = 400.0 + 10.0 * (ch - 1);
  for (int ch = 1; ch <= max_channels; ++ch) gew->y[ch] = 1;
  set_fit_ranges();
  flag_fluo = false;
  for (int i = 1; i <= n_parameters; ++i) {
    Fitparameters& p = parameter(i);
    p.actual = start_value(i) + 0.5;
    p.min = -100;
    p.max = 100;
    p.fit = 1;
  }
  fitpars_to_par();
  for (int ch = 1; ch <= Nchannels; ++ch) spec[1]->y[ch] = all_parameters_model(ch);
  for (int i = 1; i <= n_parameters; ++i) parameter(i).actual = start_value(i);
  model_function = all_parameters_model;
}

parameter_set moved_parameters() {
  parameter_set s;
  for (int i = 1; i <= n_parameters; ++i)
    if (parameter(i).actual != start_value(i)) s.insert(i);
  return s;
}

parameter_set mapped_parameters() {
  parameter_set s;
  for (int i = 1; i <= n_parameters; ++i)
    if (par.map[i] == i) s.insert(i);
  return s;
}

struct step_case {
  const char* name;
  std::uint8_t type;
  std::function<void()> settings;
  std::function<void()> run;
  parameter_set freed;
  bool model_fixed = false;  // the step fits its own model function: check par.map only
};

void set_flags(bool shallow, bool surf_inv, bool above) {
  flag_shallow = shallow;
  flag_surf_inv = surf_inv;
  flag_above = above;
}

TEST(FitStepTables, EachStepMovesExactlyTheParametersItFrees) {
  const parameter_set Lu_surface = span_of(37, 39);
  const parameter_set Ed_below = span_of(1, 17) + parameter_set{24, 25, 36, 46};
  const step_case cases[] = {
      {"Lu 2", 1, [] { set_flags(false, false, true); }, [] { invert_Lu(2); }, {7, 13, 15, 16, 17}},
      {"Lu 2 surf", 1, [] { set_flags(false, true, true); }, [] { invert_Lu(2); },
       parameter_set{7, 13, 15, 16, 17} + Lu_surface},
      {"Lu 3", 1, [] { set_flags(false, false, true); }, [] { invert_Lu(3); }, {1, 9, 10, 13}},
      {"Lu 3 surf", 1, [] { set_flags(false, true, true); }, [] { invert_Lu(3); },
       parameter_set{1, 9, 10, 13} + Lu_surface},
      {"Lu 4", 1, [] { set_flags(false, false, true); }, [] { invert_Lu(4); },
       all_parameters - Lu_surface},
      {"Lu 4 surf", 1, [] { set_flags(false, true, true); }, [] { invert_Lu(4); }, all_parameters},
      {"Rrs 2 deep", 2, [] { set_flags(false, false, true); }, [] { invert_Rrs(2); }, {7, 15}},
      {"Rrs 2 shallow",
       2,
       [] { set_flags(true, false, true); },
       [] { invert_Rrs(2); },
       {7, 15, 26}},
      {"Rrs 3 deep",
       2,
       [] { set_flags(false, false, true); },
       [] { invert_Rrs(3); },
       {1, 9, 10, 13}},
      {"Rrs 3 shallow",
       2,
       [] { set_flags(true, false, true); },
       [] { invert_Rrs(3); },
       {1, 9, 10, 13, 26}},
      {"Rrs 4", 2, [] { set_flags(false, false, true); }, [] { invert_Rrs(4); },
       all_parameters - parameter_set{19} - span_of(37, 44)},
      {"Rrs surf 2 deep",
       2,
       [] { set_flags(false, true, true); },
       [] { invert_Rrs_surf(2); },
       {7, 8, 13, 15}},
      {"Rrs surf 2 shallow",
       2,
       [] { set_flags(true, true, true); },
       [] { invert_Rrs_surf(2); },
       {7, 8, 13, 15, 26}},
      {"Rrs surf 3 shallow", 2, [] { set_flags(true, true, true); }, [] { invert_Rrs_surf(3); },
       span_of(1, 6) + parameter_set{9, 13, 26}},
      {"Rrs surf 4", 2, [] { set_flags(true, true, true); }, [] { invert_Rrs_surf(4); },
       all_parameters},
      {"R shallow 2", 3, [] { set_flags(true, false, false); }, [] { invert_R(2); }, {7, 8, 9, 26}},
      {"R shallow 3",
       3,
       [] { set_flags(true, false, false); },
       [] { invert_R(3); },
       {1, 9, 10, 26}},
      {"R shallow 4", 3, [] { set_flags(true, false, false); }, [] { invert_R(4); },
       all_parameters - span_of(13, 23) - parameter_set{29}},
      {"R deep 2", 3, [] { set_flags(false, false, false); }, [] { invert_R(2); }, {7, 8, 9}},
      {"R deep 3", 3, [] { set_flags(false, false, false); }, [] { invert_R(3); }, {1, 9, 10}},
      {"R deep 4", 3, [] { set_flags(false, false, false); }, [] { invert_R(4); },
       all_parameters - span_of(13, 23) - parameter_set{25, 26} - span_of(28, 35)},
      {"specular", 4, [] {}, [] { invert_specular(); },
       span_of(15, 23) + Lu_surface + parameter_set{50}},
      {"absorption with water", 5, [] { flag_aW = true; }, [] { invert_absorption(); },
       span_of(1, 6) + parameter_set{9, 10, 12}},
      {"absorption without water", 5, [] { flag_aW = false; }, [] { invert_absorption(); },
       span_of(1, 6) + parameter_set{9, 10}},
      {"attenuation", 6, [] {}, [] { invert_attenuation(); }, span_of(1, 12) + parameter_set{27}},
      {"bottom", 7, [] {}, [] { invert_bottom(); }, span_of(30, 35)},
      {"Ed 2", 0, [] { flag_above = true; }, [] { invert_Ed(2); }, {20}, true},
      {"Ed 3", 0, [] { flag_above = true; }, [] { invert_Ed(3); }, {}, true},
      {"Ed 4 above", 0, [] { flag_above = true; }, [] { invert_Ed(4); },
       parameter_set{27} + span_of(18, 23), true},
      {"Ed 4 below, computed Ed", 0,
       [] {
         flag_above = false;
         flag_use_Ed = false;
         Model_Ed = 1;
       },
       [] { invert_Ed(4); }, parameter_set{27} + span_of(18, 23) + Ed_below, true},
      {"Ed 4 below, computed Ed, no fractions", 0,
       [] {
         flag_above = false;
         flag_use_Ed = false;
         Model_Ed = 0;
       },
       [] { invert_Ed(4); }, parameter_set{18, 19, 22, 23, 27} + Ed_below, true},
      {"Ed 4 below, measured Ed", 0,
       [] {
         flag_above = false;
         flag_use_Ed = true;
       },
       [] { invert_Ed(4); }, parameter_set{27} + Ed_below, true},
      // The pre-fit of another type fits the modelled irradiance, as without a measured Ed.
      {"Ed pre-fit 4 below", 2,
       [] {
         flag_above = false;
         flag_use_Ed = true;
         Model_Ed = 1;
       },
       [] { invert_Ed(4); }, parameter_set{27} + span_of(18, 23) + Ed_below, true},
  };
  for (const step_case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_state();
    spec_type = c.type;
    c.settings();
    prepare_all_parameters_fit();
    c.run();
    EXPECT_EQ(text_of(mapped_parameters()), text_of(c.freed));
    if (!c.model_fixed) {
      // A freed sun moves the reflection factors that follow it.
      parameter_set moved = c.freed;
      if (c.freed.contains(27) && flag_fresnel_sun) moved.insert(16);
      if (c.freed.contains(27) && flag_calc_rho_ds) moved.insert(17);
      EXPECT_EQ(text_of(moved_parameters()), text_of(moved));
    }
  }
}

TEST(FitStepTables, AParameterThatIsNotFittedIsNeverFreed) {
  reset_state();
  spec_type = 2;
  set_flags(true, true, true);
  prepare_all_parameters_fit();
  for (int i : {7, 13, 26}) parameter(i).fit = 0;
  invert_Rrs_surf(2);
  EXPECT_EQ(text_of(moved_parameters()), text_of({8, 15}));
}

TEST(FitStepTables, AStepThatFreesNothingRunsAndChangesNothing) {
  reset_state();
  spec_type = 0;
  prepare_all_parameters_fit();
  const int before = iteration_count;
  invert_Ed(3);
  EXPECT_EQ(n_fit, 0);
  EXPECT_GE(iteration_count - before, 1);
  EXPECT_TRUE(moved_parameters().empty());
}

// ---- model function by spectrum type ----

double unchanged_marker(int) {
  return -7;
}

TEST(SelectModelFunction, FollowsSpectrumTypeAndSwitches) {
  struct choice {
    std::uint8_t type;
    bool above, L;
    fit_model_function expected;
  };
  const choice cases[] = {
      {0, true, true, fit_Ed},
      {1, true, true, fit_Lu_above},
      {1, false, true, fit_Lu_below},
      {2, true, false, fit_Rrs_above},
      {2, false, false, fit_Rrs_below},
      {3, true, true, fit_R},
      {4, false, true, fit_Rsurf},
      {5, true, true, fit_a},
      {6, true, true, fit_Kd},
      {7, true, true, fit_bottom_Rrs},
      {7, true, false, fit_bottom_albedo},
      {8, true, true, private_fit_function},
      {8, false, true, private_fit_function_2},
      {9, true, true, private_fit_function_3},
      // Unknown types: unchanged.
      {10, true, true, unchanged_marker},
  };
  for (const choice& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    reset_state();
    spec_type = c.type;
    flag_above = c.above;
    flag_L = c.L;
    model_function = unchanged_marker;
    select_model_function();
    EXPECT_EQ(model_function, c.expected);
  }
}

// ---- channel step and fitted spectrum ----

TEST(FitStepDrivers, ChannelIntervalInNanometresBecomesAChannelStep) {
  struct interval_case {
    std::uint8_t dL;
    int expected;
  };
  for (const interval_case c : {interval_case{1, 1}, interval_case{5, 1}, interval_case{10, 2}}) {
    reset_state();
    spec_type = 2;
    prepare_all_parameters_fit();
    for (int ch = 1; ch <= Nchannels; ++ch) x_axis->y[ch] = 400.0 + 5.0 * (ch - 1);
    fit_dL[3] = c.dL;
    invert_Rrs(3);
    EXPECT_EQ(fit_mode, 3);
    EXPECT_EQ(fit_channel_step, c.expected) << "fit_dL " << int(c.dL);
  }
}

double channel_number_model(int ch) {
  return ch * ch;
}

// The curve of the fit is the model at the fitted values, channel by channel: the smoothing half
// width, which the model applies to the irradiance parts itself, does not average it once more.
TEST(FitStepDrivers, FittedSpectrumCoversTheGridAsTheModelGivesItAndAveraged) {
  reset_state();
  Nchannels = 3;
  for (int ch = 1; ch <= 3; ++ch) x_axis->y[ch] = 400.0 + 100.0 * (ch - 1);
  model_function = channel_number_model;
  dsmpl = 1;
  E_min = 400;
  E_max = 500;
  calc_model_spectrum();
  for (int ch = 1; ch <= 3; ++ch) EXPECT_EQ(spec[2]->y[ch], ch * ch);
  EXPECT_DOUBLE_EQ(spec[2]->avg, (1 + 4) / 2.0);
}

TEST(FitStepDrivers, UpwellingRadianceAboveWaterCaptionsTheReflectedRadiance) {
  reset_state();
  spec_type = 1;
  flag_above = true;
  prepare_all_parameters_fit();
  invert_Lu(2);
  EXPECT_EQ(Lr->ParText, "Radiance reflected at the water surface (mW m^-2 nm^-1 sr^-1)");
}

// ---- weights of the deep-water R fit ----

class deep_R_weights : public forward_test {
 protected:
  void SetUp() override {
    forward_test::SetUp();
    spec_type = 3;
    flag_shallow = false;
    flag_above = false;
    set_fit_ranges();
    for (int i = 1; i <= n_parameters; ++i) {
      Fitparameters& p = parameter(i);
      p.actual = p.fw;
      p.min = p.fw - 10;
      p.max = p.fw + 10;
      p.fit = 0;
    }
    for (int ch = 1; ch <= max_channels; ++ch) gew->y[ch] = 1;
    calc_R();
    *spec[1] = *R;
    select_model_function();
  }
};

TEST_F(deep_R_weights, StepTwoReplacesTheWeightsByTheSensitivity) {
  C_X.fit = 1;
  C_Y.fit = 1;
  invert_R(2);
  double largest = 0;
  bool changed = false;
  for (int ch = 1; ch <= Nchannels; ++ch) {
    largest = std::max(largest, std::fabs(gew->y[ch]));
    changed = changed || gew->y[ch] != 1;
  }
  EXPECT_TRUE(changed);
  EXPECT_DOUBLE_EQ(largest, 1);
  // The replaced weights serve the following fits too.
  const spektrum weights = gew->y;
  spec_type = 2;
  select_model_function();
  invert_Rrs(3);
  EXPECT_EQ(gew->y, weights);
}

TEST_F(deep_R_weights, ZeroSensitivityLeavesTheWeightsForTheNextFit) {
  // No sensitivity: C_X fitted from 0 (0 and twice 0 give the same model), the others not fitted.
  C_X.fit = 1;
  C_X.actual = 0;
  const spektrum weights = gew->y;
  invert_R(2);
  EXPECT_EQ(gew->y, weights);
  C[0].fit = 1;
  invert_R(3);
  EXPECT_FALSE(fit_unweighted);
  EXPECT_TRUE(std::isfinite(fit_resid));
}

TEST_F(deep_R_weights, NoParameterOfTheWeightsFittedLeavesTheWeights) {
  C[0].fit = 1;
  const spektrum weights = gew->y;
  invert_R(2);
  EXPECT_EQ(gew->y, weights);
}

TEST_F(deep_R_weights, WeightsKeepAMeasuredEdAndTheFluorescenceTerm) {
  flag_fluo = true;
  flag_use_Ed = true;
  for (int ch = 1; ch <= Nchannels; ++ch) {
    Ed->y[ch] = 1000 + ch;
    Rrsf->y[ch] = 1e-4 * ch;
  }
  const Attr_spec measured_Ed = *Ed, fluorescence = *Rrsf;
  C_X.fit = 1;
  select_fitpars_R_deep(2);
  EXPECT_EQ(Ed->y, measured_Ed.y);
  EXPECT_EQ(Rrsf->y, fluorescence.y);
}

// ---- the Ed pre-fit and a measured Ed ----

class measured_Ed_test : public forward_test {
 protected:
  void SetUp() override {
    forward_test::SetUp();
    set_fit_ranges();
    for (int i = 1; i <= n_parameters; ++i) {
      Fitparameters& p = parameter(i);
      p.actual = p.fw;
      p.min = p.fw - 10;
      p.max = p.fw + 10;
      p.fit = 0;
    }
    for (int ch = 1; ch <= max_channels; ++ch) gew->y[ch] = 1;
    // The measured irradiance, above water, with a direct fraction of 0.8.
    flag_above = true;
    f_dd.fw = 0.8;
    calc_downwelling();
    f_dd.fw = 1;
    flag_use_Ed = true;
    measured = *Ed;
  }
  Attr_spec measured;
};

TEST_F(measured_Ed_test, PreFitFitsTheIrradianceModelAndKeepsTheMeasurement) {
  spec_type = 2;
  select_model_function();
  ASSERT_EQ(model_function, fit_Rrs_above);
  for (int ch = 1; ch <= Nchannels; ++ch) spec[1]->y[ch] = 0.01 * ch;  // the Rrs measurement
  const Attr_spec slot1 = *spec[1];
  f_dd.fit = 1;
  f_dd.actual = 0.5;
  f_dd.min = 0;
  f_dd.max = 1;
  MaxIter[2] = MaxIter[4] = 200;
  prefit_Ed();
  EXPECT_NEAR(f_dd.actual, 0.8, 1e-3);
  EXPECT_EQ(Ed->y, measured.y);
  EXPECT_TRUE(flag_use_Ed);
  EXPECT_EQ(model_function, fit_Rrs_above);
  EXPECT_EQ(spec[1]->y, slot1.y);
}

// The pre-fit of the radiance and of the reflectance fits the model's irradiance as the forward
// model computes it, its parts averaged over neighbouring channels: the forward model's own Ed,
// taken as the measurement, gives back its atmosphere.
TEST_F(measured_Ed_test, PreFitOfTheModelsOwnIrradianceGivesBackItsAtmosphere) {
  ASSERT_GT(dsmpl, 0);
  // The irradiance, some hundred times a radiance, stops on its curve only at a residual below
  // that of the settings.
  res_max = 1e-7;
  const double beta_truth = beta.fw, alpha_truth = alpha.fw;
  for (const int type : {1, 2}) {
    SCOPED_TRACE(type);
    spec_type = static_cast<std::uint8_t>(type);
    select_model_function();
    f_dd.fit = beta.fit = alpha.fit = 1;
    f_dd.actual = 0.5;
    beta.actual = 1.5 * beta_truth;
    alpha.actual = 0.7 * alpha_truth;
    MaxIter[2] = MaxIter[4] = 300;
    prefit_Ed();
    EXPECT_NEAR(f_dd.actual, 0.8, 1e-4 * 0.8);
    EXPECT_NEAR(beta.actual, beta_truth, 1e-4 * beta_truth);
    EXPECT_NEAR(alpha.actual, alpha_truth, 1e-4 * alpha_truth);
  }
}

// The surface reflection of the remote sensing reflectance above water and of type 4, sky radiance
// over the modelled irradiance, takes the irradiance parts averaged as the forward model does: at
// the forward values the fit's model is the forward spectrum.
TEST_F(measured_Ed_test, SurfaceReflectionOfTheModelledIrradianceIsTheForwardOne) {
  flag_use_Ed = false;
  flag_surf_inv = fl_surf = true;
  for (const int type : {2, 4})
    for (const int smoothing : {1, 2}) {
      SCOPED_TRACE(::testing::Message() << "type " << type << ", smoothing " << smoothing);
      spec_type = static_cast<std::uint8_t>(type);
      dsmpl = smoothing;
      forward_routine(spec_type)();
      const Attr_spec forward = *forward_spectrum(spec_type);
      select_model_function();
      fitpars_to_par();
      fit_channel_loop loop;
      for (int ch = 1; ch <= Nchannels; ++ch)
        ASSERT_NEAR(model_function(ch), forward.y[ch], 1e-12 * std::fabs(forward.y[ch])) << ch;
    }
}

TEST_F(measured_Ed_test, PreFitStepsRunOnlyAboveTheirIterationLimit) {
  spec_type = 1;
  f_dd.fit = 1;
  f_dd.actual = 0.5;
  MaxIter[2] = 1;
  MaxIter[4] = 1;
  prefit_Ed();
  EXPECT_EQ(f_dd.actual, 0.5);
}

// With the quantum yield free, the cost of each trial point recomputes the fluorescence with the
// forward model, which computes Ed into the record of the measurement. The model function of the
// fit is wrapped so that every channel of every evaluation checks that the record still holds the
// measurement.
const Attr_spec* expected_Ed = nullptr;
fit_model_function checked_twin = nullptr;
int checked_channels = 0, overwritten_channels = 0;

double twin_seeing_the_measurement(int ch) {
  ++checked_channels;
  if (Ed->y != expected_Ed->y || Ed->ParText != expected_Ed->ParText) ++overwritten_channels;
  return checked_twin(ch);
}

struct fluorescence_fit_case {
  const char* name;
  std::uint8_t type;
  bool above;
  forward_fn forward;
  Attr_spec* (*record)();
  void (*step)(std::uint8_t);
};

const fluorescence_fit_case fluorescence_fit_cases[] = {
    // fit_Lu_below multiplies by the measured Ed.
    {"Lu below water", 1, false, calc_Lu, [] { return Lu; }, invert_Lu},
    // fit_Rsurf divides the sky radiance by the measured Ed.
    {"Rrs above water", 2, true, calc_Rrs, [] { return Rrs; }, invert_Rrs_surf},
    // fit_Rrs_below reads no Ed, but what follows the fit does.
    {"Rrs below water", 2, false, calc_Rrs, [] { return Rrs; }, invert_Rrs},
};

TEST_F(measured_Ed_test, EveryEvaluationOfAFluorescenceFitSeesTheMeasuredEd) {
  for (const fluorescence_fit_case& t : fluorescence_fit_cases) {
    SCOPED_TRACE(t.name);
    spec_type = t.type;
    flag_above = t.above;
    flag_fluo = true;
    flag_surf_inv = fl_surf = true;
    *Ed = measured;
    t.forward();
    *spec[1] = *t.record();
    *Ed = measured;
    select_model_function();
    checked_twin = model_function;
    model_function = twin_seeing_the_measurement;
    expected_Ed = &measured;
    checked_channels = overwritten_channels = 0;
    fluo.fit = 1;
    fluo.actual = 0.02;
    C_X.fit = 1;
    MaxIter[4] = 5;
    t.step(4);
    EXPECT_GT(checked_channels, 0);
    EXPECT_EQ(overwritten_channels, 0) << "of " << checked_channels;
    EXPECT_EQ(Ed->y, measured.y);
    EXPECT_EQ(Ed->ParText, measured.ParText);
  }
}

}  // namespace
}  // namespace kemu::testing
