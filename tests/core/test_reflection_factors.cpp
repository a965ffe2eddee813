// The reflection factors that follow an angle (rho_L the viewing angle under flag_Fresnel, rho_dd
// and rho_ds the sun zenith angle under flag_fresnel_sun and flag_calc_rho_ds), for forward and fit
// values alike, and that only taking them writes the records.
#include <gtest/gtest.h>

#include <numbers>

#include "core/optics.h"
#include "core/reflection_factors.h"
#include "core/state.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

class reflection_factors : public testing::state_test {};

double empirical(double sun_zenith) {
  return angular_polynomial(sun_zenith * std::numbers::pi / 180);
}

TEST_F(reflection_factors, follow_their_angles_only_under_their_switches) {
  const struct {
    bool fresnel, fresnel_sun, calc_rho_ds;
  } cases[] = {{false, false, false},
               {true, false, false},
               {false, true, false},
               {false, false, true},
               {true, true, true}};
  for (const auto& c : cases) {
    reset_state();
    flag_Fresnel = c.fresnel;
    flag_fresnel_sun = c.fresnel_sun;
    flag_calc_rho_ds = c.calc_rho_ds;
    rho_L.fw = 0.1, rho_L.actual = 0.2, rho_dd.fw = 0.3, rho_dd.actual = 0.4;
    rho_ds.fw = 0.5, rho_ds.actual = 0.6, rho_ds.merk = 0.7;
    view.fw = 10, view.actual = 20, sun.fw = 30, sun.actual = 40, sun.merk = 50;
    const double L_fw = c.fresnel ? fresnel_reflectance(10) : 0.1;
    const double L_fit = c.fresnel ? fresnel_reflectance(20) : 0.2;
    const double dd_fw = c.fresnel_sun ? fresnel_reflectance(30) : 0.3;
    const double dd_fit = c.fresnel_sun ? fresnel_reflectance(40) : 0.4;
    const double ds_fw = c.calc_rho_ds ? empirical(30) : 0.5;
    const double ds_fit = c.calc_rho_ds ? empirical(40) : 0.6;
    SCOPED_TRACE(::testing::Message() << c.fresnel << c.fresnel_sun << c.calc_rho_ds);
    EXPECT_EQ(rho_L_in_use(false), L_fw);
    EXPECT_EQ(rho_L_in_use(true), L_fit);
    EXPECT_EQ(rho_dd_in_use(false), dd_fw);
    EXPECT_EQ(rho_dd_in_use(true), dd_fit);
    EXPECT_EQ(rho_ds_in_use(false), ds_fw);
    EXPECT_EQ(rho_ds_in_use(true), ds_fit);
    // Asking stores nothing; taking them does.
    EXPECT_EQ(rho_L.fw, 0.1);
    EXPECT_EQ(rho_dd.actual, 0.4);
    EXPECT_EQ(rho_ds.fw, 0.5);
    take_reflection_factors_from_angles();
    EXPECT_EQ(rho_L.fw, L_fw);
    EXPECT_EQ(rho_L.actual, L_fit);
    EXPECT_EQ(rho_dd.fw, dd_fw);
    EXPECT_EQ(rho_dd.actual, dd_fit);
    EXPECT_EQ(rho_ds.fw, ds_fw);
    EXPECT_EQ(rho_ds.actual, ds_fit);
    EXPECT_EQ(view.actual, 20);
    EXPECT_EQ(sun.fw, 30);
    // The saved fit value follows the saved sun only when asked, and alone.
    EXPECT_EQ(rho_ds.merk, 0.7);
    follow_sun(&Fitparameters::merk);
    EXPECT_EQ(rho_ds.merk, c.calc_rho_ds ? empirical(50) : 0.7);
    EXPECT_EQ(rho_ds.actual, ds_fit);
  }
}

}  // namespace
}  // namespace kemu
