// Inputs at which the model's formulas divide by zero or take the logarithm of a non-positive
// number: the routines stay finite instead of spreading NaN into later spectra.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/forward.h"
#include "tests/model/forward_fixture.h"

namespace kemu::testing {
namespace {

::testing::AssertionResult all_finite(const Attr_spec* r) {
  for (int i = 1; i <= Nchannels; ++i)
    if (!std::isfinite(r->y[i]))
      return ::testing::AssertionFailure() << "channel " << i << " is " << r->y[i];
  return ::testing::AssertionSuccess();
}

using Faults = forward_test;

TEST_F(Faults, SunBelowTheHorizon) {
  for (double s : {96.0, 96.07995, 97.0, 120.0, 180.0}) {
    for (bool above : {true, false}) {
      SCOPED_TRACE("sun " + std::to_string(s) + (above ? " above" : " below"));
      sun.fw = s;
      flag_above = above;
      calc_downwelling();
      EXPECT_TRUE(std::isfinite(airmass));
      EXPECT_TRUE(std::isfinite(Ed_cos_ratio));
      for (const Attr_spec* r : {T_r, T_as, T_aa, TO2, T_wv, Edd, Edsr, Edsa, Eds, Ed, r_d})
        EXPECT_TRUE(all_finite(r)) << r->ParText;
    }
  }
  // A following run is unaffected.
  sun.fw = 30;
  flag_above = true;
  calc_downwelling();
  const spektrum after = Ed->y;
  reset_state();
  ASSERT_NO_FATAL_FAILURE(load_forward_fixture());
  calc_downwelling();
  EXPECT_EQ(Ed->y, after);
}

TEST_F(Faults, OmegaBAtOrBelowMinusOne) {
  calc_a();
  calc_bb();
  for (double w : {-1.0, -1.5, -3.0}) {
    SCOPED_TRACE(w);
    omegab->y.fill(w);
    calc_KEuW(sun.fw);
    calc_KEuB(sun.fw);
    calc_kLuW();
    calc_kLuB();
    for (const Attr_spec* r : {KEuW, KEuB, kLuW, kLuB}) EXPECT_TRUE(all_finite(r)) << r->ParText;
  }
}

TEST_F(Faults, QOfZero) {
  Q.fw = 0;
  struct setup {
    const char* what;
    bool above;
    int rsA, rsB, f_rs;
  } setups[] = {{"below, R/Q", false, 0, 2, 0},
                {"below, f/Q", false, 0, 0, 1},
                {"above, model 0", true, 0, 0, 0},
                {"above, model 1", true, 1, 0, 0},
                {"above, model 2 with R/Q", true, 2, 2, 0}};
  for (const setup& s : setups) {
    SCOPED_TRACE(s.what);
    flag_above = s.above;
    Model_R_rsA = s.rsA;
    Model_R_rsB = s.rsB;
    Model_f_rs = s.f_rs;
    calc_Rrs();
    EXPECT_TRUE(all_finite(Rrs));
  }
}

TEST_F(Faults, NoAbsorptionAndNoScattering) {
  for (int i = 1; i <= Nchannels; ++i) aW->y[i] = dawdT->y[i] = bbW->y[i] = 0;
  for (int k = 0; k <= 5; ++k) C[k].fw = 0;
  C_X.fw = C_Mie.fw = C_Y.fw = C_D.fw = 0;
  for (int model : {0, 1}) {
    Model_R = model;
    calc_omega_b();
    EXPECT_TRUE(all_finite(omegab)) << "Model_R " << model;
  }
}

}  // namespace
}  // namespace kemu::testing
