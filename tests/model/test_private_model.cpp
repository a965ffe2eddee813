// The private model variants on the bundled data set: forward -> fit round trips of types 8 and 9
// recover their parameters (forward and fit are one model), the component spectra are the
// atmosphere's, and a measured Ed that type 8 attenuates stays the measurement.

#include <gtest/gtest.h>

#include <cmath>

#include "core/state.h"
#include "model/atmosphere.h"
#include "model/fit_engine.h"
#include "model/fit_steps.h"
#include "model/forward.h"
#include "model/private_model.h"
#include "tests/model/bundled_model_fixture.h"

namespace kemu::testing {
namespace {

class private_model_test : public bundled_model_test {
 protected:
  void SetUp() override {
    bundled_model_test::SetUp();
    flag_fluo = false;
    flag_use_R = false;
    flag_use_Ed = false;
    dsmpl = 0;
    for (int i = 1; i <= n_parameters; ++i) parameter(i).fit = 0;
    for (int k = 1; k <= 4; ++k) MaxIter[k] = 2000;
    spec_index = 1;
  }
};

struct value {
  const char* name;
  Fitparameters* p;
  double truth, start;
};

// Forward with the true values, fit the parameters from their start values, compare.
void round_trip(std::initializer_list<value> values, void (*fit)(), double tolerance) {
  for (const value& v : values) v.p->fw = v.truth;
  forward_routine(spec_type)();
  *spec[1] = *forward_spectrum(spec_type);
  for (const value& v : values) {
    v.p->actual = v.start;
    v.p->fit = 1;
    v.p->min = 0;
    v.p->max = 10 * v.truth;
  }
  select_model_function();
  fit();
  for (const value& v : values)
    EXPECT_NEAR(v.p->actual, v.truth, tolerance * std::fabs(v.truth)) << v.name;
}

TEST_F(private_model_test, MixtureAboveWaterRoundTripRecoversWeightsAndDustExponent) {
  spec_type = 8;
  flag_above = true;
  C[0].actual = 3;
  round_trip({{"alpha_d", &alpha_d, 0.9, 0.5},
              {"beta_d", &beta_d, 0.6, 0.2},
              {"gamma_d", &gamma_d, 0.05, 0.2},
              {"delta_d", &delta_d, 0.2, 0.05},
              {"alpha", &alpha, 1.3, 0.8}},
             invert_private_1, 0.01);
  EXPECT_EQ(fit_mode, 1);
  EXPECT_EQ(model_function, private_fit_function);
  EXPECT_EQ(C[0].actual, 3);  // not freed above water
}

TEST_F(private_model_test, AttenuatedMixtureRoundTripRecoversDepthAndWeights) {
  spec_type = 8;
  flag_above = false;
  zB.fw = 10;  // the light is attenuated over its depth z, not over zB - z
  round_trip({{"z", &z, 2, 0.5}, {"alpha_d", &alpha_d, 0.9, 0.5}, {"beta_d", &beta_d, 0.6, 0.3}},
             invert_private_1, 0.01);
  EXPECT_EQ(model_function, private_fit_function_2);
}

TEST_F(private_model_test, SkyRatioRoundTripRecoversSkyFractionsWithTheirWeights) {
  spec_type = 9;
  f_dd.fw = f_dd.actual = 0.7;
  f_ds.fw = f_ds.actual = 0.8;
  g_dsa.fw = g_dsa.actual = 0.2;
  round_trip({{"g_dd", &g_dd, 0.03, 0.01}, {"g_dsr", &g_dsr, 0.3, 0.1}}, invert_private_4, 0.01);
  EXPECT_EQ(fit_mode, 4);
  EXPECT_EQ(Stest->ParText, "L_sky/Ed [1/sr]");
}

TEST_F(private_model_test, ComponentSpectraAreTheDirectAndRayleighPartsOfTheAtmosphere) {
  flag_above = true;
  f_dd.fw = f_ds.fw = 1;
  calc_downwelling();
  calc_private_components();
  for (int ch = 1; ch <= Nchannels; ch += 50) {
    const double to_Ed = E0->y[ch] * sun_distance_factor;
    EXPECT_NEAR(tA->y[ch] * to_Ed, Edd->y[ch], 1e-12 * Edd->y[ch]) << ch;
    EXPECT_NEAR(tR->y[ch] * to_Ed, Edsr->y[ch], 1e-12 * Edsr->y[ch]) << ch;
    EXPECT_GT(tC->y[ch], tA->y[ch]) << ch;  // clouds: the gases' transmittance only
  }
  EXPECT_TRUE(tA->sim && tR->sim && tC->sim);
}

TEST_F(private_model_test, DustTermIsOneAtEveryChannelWithExponentZero) {
  for (int i = 1; i <= n_parameters; ++i) par.c[i] = 0;
  par.c[43] = 1;
  for (int ch = 1; ch <= Nchannels; ch += 37) EXPECT_EQ(private_term(ch), 1) << ch;
}

// A series of type 8 below water with a measured Ed: each spectrum is the measurement attenuated
// once, whatever ran before, and the measurement stays what was read.
TEST_F(private_model_test, MeasuredEdIsAttenuatedOnceAndKeptThroughASeries) {
  spec_type = 8;
  flag_above = false;
  flag_use_Ed = true;
  for (int ch = 1; ch <= Nchannels; ++ch) Ed->y[ch] = 1000 + ch;
  const spektrum measured = Ed->y;
  z.fw = 1;
  private_model();
  const spektrum first = Ed->y;
  EXPECT_NE(first, measured);
  for (double depth : {3.0, 0.5, 1.0}) {
    z.fw = depth;
    private_model();
  }
  EXPECT_EQ(Ed->y, first);
  EXPECT_EQ(private_measured_Ed().y, measured);

  // The fit attenuates the measurement too: the depth comes back.
  *spec[1] = *Ed;
  z.actual = 3;
  z.fit = 1;
  z.min = 0;
  z.max = 10;
  select_model_function();
  invert_private_1();
  EXPECT_NEAR(z.actual, 1, 0.01);
  EXPECT_EQ(private_measured_Ed().y, measured);

  // A measurement read anew is taken as such.
  for (int ch = 1; ch <= Nchannels; ++ch) Ed->y[ch] = 500;
  private_model();
  EXPECT_LT(Ed->y[100], 500);
  EXPECT_EQ(private_measured_Ed().y[100], 500);
}

}  // namespace
}  // namespace kemu::testing
