// The reflection factors that follow an angle (rho_L the viewing angle under flag_Fresnel, rho_dd
// the sun zenith angle under flag_fresnel_sun), for forward and fit values alike, and that only
// taking them writes the records.
#include <gtest/gtest.h>

#include "core/optics.h"
#include "core/state.h"
#include "main/reflection_factors.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

class reflection_factors : public testing::state_test {};

TEST_F(reflection_factors, follow_their_angles_only_under_their_switches) {
  const struct {
    bool fresnel, fresnel_sun;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const auto& c : cases) {
    reset_state();
    flag_Fresnel = c.fresnel;
    flag_fresnel_sun = c.fresnel_sun;
    rho_L.fw = 0.1, rho_L.actual = 0.2, rho_dd.fw = 0.3, rho_dd.actual = 0.4;
    view.fw = 10, view.actual = 20, sun.fw = 30, sun.actual = 40;
    const double L_fw = c.fresnel ? fresnel_reflectance(10) : 0.1;
    const double L_fit = c.fresnel ? fresnel_reflectance(20) : 0.2;
    const double dd_fw = c.fresnel_sun ? fresnel_reflectance(30) : 0.3;
    const double dd_fit = c.fresnel_sun ? fresnel_reflectance(40) : 0.4;
    SCOPED_TRACE(::testing::Message() << c.fresnel << c.fresnel_sun);
    EXPECT_EQ(rho_L_in_use(false), L_fw);
    EXPECT_EQ(rho_L_in_use(true), L_fit);
    EXPECT_EQ(rho_dd_in_use(false), dd_fw);
    EXPECT_EQ(rho_dd_in_use(true), dd_fit);
    // Asking stores nothing; taking them does.
    EXPECT_EQ(rho_L.fw, 0.1);
    EXPECT_EQ(rho_dd.actual, 0.4);
    take_reflection_factors_from_angles();
    EXPECT_EQ(rho_L.fw, L_fw);
    EXPECT_EQ(rho_L.actual, L_fit);
    EXPECT_EQ(rho_dd.fw, dd_fw);
    EXPECT_EQ(rho_dd.actual, dd_fit);
    EXPECT_EQ(view.actual, 20);
    EXPECT_EQ(sun.fw, 30);
  }
}

}  // namespace
}  // namespace kemu
