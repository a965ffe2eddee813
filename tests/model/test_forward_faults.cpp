// Inputs at which the model's formulas divide by zero or take the logarithm of a non-positive
// number: the routines stay finite instead of spreading NaN into later spectra, or, where the
// input itself has no meaning (sun below the horizon, Q = 0 as a divisor, a specular reflectance
// below the surface), report it.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "core/errors.h"
#include "core/numbers.h"
#include "model/attenuation.h"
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

// routine() reports a run_error whose message contains `names`.
void expect_input_error(void (*routine)(), const std::string& names) {
  try {
    routine();
    ADD_FAILURE() << "no error reported";
  } catch (const run_error& e) {
    EXPECT_NE(std::string(e.what()).find(names), std::string::npos) << e.what();
  }
}

// A sun at or below the horizon is an error of the input that names the angle; it computes
// nothing, and a following run is unaffected.
TEST_F(Faults, SunAtOrBelowTheHorizonIsReported) {
  calc_downwelling();
  const spektrum before = Ed->y;
  for (double s : {90.0, 96.07995, 120.0, 180.0}) {
    for (bool above : {true, false}) {
      SCOPED_TRACE("sun " + std::to_string(s) + (above ? " above" : " below"));
      sun.fw = s;
      flag_above = above;
      expect_input_error(calc_downwelling, "sun = " + format_number(s, 6));
      expect_input_error(calc_Lu, "sun = " + format_number(s, 6));
      EXPECT_EQ(Ed->y, before);
    }
  }
  sun.fw = 89.9;
  flag_above = true;
  calc_downwelling();
  EXPECT_TRUE(all_finite(Ed));
  sun.fw = 30;
  calc_downwelling();
  EXPECT_EQ(Ed->y, before);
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

// Q = 0 where the reflectance models divide by it is an error of the input; where they do not,
// the reflectance is computed.
TEST_F(Faults, QOfZero) {
  Q.fw = 0;
  struct setup {
    const char* what;
    bool above;
    int rsA, rsB, f_rs;
    bool divides;
  } setups[] = {{"below, R/Q", false, 0, 2, 0, true},
                {"below, f/Q", false, 0, 0, 1, true},
                {"above, model 0", true, 0, 0, 0, false},
                {"above, model 1", true, 1, 0, 0, true},
                {"above, model 2 with R/Q", true, 2, 2, 0, true},
                {"below, model 1 above is not used", false, 1, 0, 0, false}};
  for (const setup& s : setups) {
    SCOPED_TRACE(s.what);
    flag_above = s.above;
    Model_R_rsA = s.rsA;
    Model_R_rsB = s.rsB;
    Model_f_rs = s.f_rs;
    if (s.divides) {
      expect_input_error(calc_Rrs, "Q = 0");
      expect_input_error(calc_Lu, "Q = 0");
    } else {
      calc_Rrs();
      EXPECT_TRUE(all_finite(Rrs));
    }
  }
}

// The specular reflectance made of the irradiance has no meaning below the surface: reported,
// naming the box, and nothing computed; made of rho_L alone it is computed on either side.
TEST_F(Faults, SpecularReflectanceBelowTheSurface) {
  flag_above = false;
  fl_surf = true;
  const spektrum before = Rsurf->y;
  expect_input_error(calc_Rsurf, "\"above water\"");
  EXPECT_EQ(Rsurf->y, before);
  fl_surf = false;
  calc_Rsurf();
  EXPECT_DOUBLE_EQ(Rsurf->y[4], rho_L.fw / std::numbers::pi);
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
