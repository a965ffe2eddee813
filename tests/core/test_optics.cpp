#include <gtest/gtest.h>

#include <cmath>

#include "core/optics.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

using testing::state_test;

class Optics : public state_test {};

TEST_F(Optics, FresnelReflectance) {
  // n_W = 1.33
  EXPECT_NEAR(fresnel_reflectance(0), 0.020059312199524774, 1e-15);
  EXPECT_EQ(fresnel_reflectance(1e-13), fresnel_reflectance(0));
  EXPECT_NEAR(fresnel_reflectance(1e-6), 0.020059312199524774, 1e-12);
  EXPECT_NEAR(fresnel_reflectance(40), 0.02415196238211726, 1e-14);
  EXPECT_NEAR(fresnel_reflectance(-40), 0.02415196238211726, 1e-14);
  EXPECT_NEAR(fresnel_reflectance(89), 0.8960465052144355, 1e-12);
  // At and beyond the horizon the light grazes the surface: it is all reflected, never more.
  for (const double t : {90.0, 97.0, 135.0, 180.0, -97.0})
    EXPECT_EQ(fresnel_reflectance(t), 1) << t;
}

TEST_F(Optics, AngularPolynomial) {
  EXPECT_DOUBLE_EQ(angular_polynomial(0), 0.05825);
  // c = 1 - cos(pi/2) = 1
  EXPECT_NEAR(angular_polynomial(std::acos(0.0)), 0.05825 + 0.04405 + 0.1722, 1e-15);
}

TEST_F(Optics, FFactorModels) {
  kemu::f.fw = 0.33;
  Model_f = 0;
  EXPECT_EQ(f_factor(0.7, 0.2, 60), 0.33);
  Model_f = 9;
  EXPECT_EQ(f_factor(0.7, 0.2, 60), 0.33);
  Model_f = 1;
  EXPECT_NEAR(f_factor(0.1, 0.5, 30), 0.39214088098870814, 1e-14);
  Model_f = 4;
  EXPECT_NEAR(f_factor(0.1, 0.5, 30), 0.47506974659407464, 1e-14);
  Model_f = 2;
  const double e = 0.5;
  EXPECT_NEAR(f_factor(0.1, e, 60),
              0.6279 - 0.2227 * e - 0.0513 * e * e + (0.2465 * e - 0.3119) * 0.5, 1e-14);
  Model_f = 3;
  const double cw = std::cos(std::asin(0.5 / 1.33));
  EXPECT_NEAR(f_factor(0.1, e, 30), 0.5 / (cw + 0.5), 1e-15);
}

TEST_F(Optics, FRsFactor) {
  const double w = 0.1, cw = std::cos(std::asin(0.5 / 1.33));
  Model_f_rs = 0;
  EXPECT_NEAR(f_rs_factor(w, 0.5, 30, 0, 3),
              0.0512 * (1 + 4.6659 * w - 7.8387 * w * w + 5.4571 * w * w * w) * (1 + 0.1098 / cw) *
                  (1 + 0.4021),
              1e-15);
  Model_f_rs = 1;
  Model_f = 1;
  EXPECT_NEAR(f_rs_factor(w, 0.5, 30, 0, 4), 0.39214088098870814 / 4, 1e-14);
  // a Q factor of 0 gives a large finite value, not an infinity
  EXPECT_TRUE(std::isfinite(f_rs_factor(w, 0.5, 30, 0, 0)));
}

TEST_F(Optics, SafeRatioAndMaxAbs) {
  Q.fw = 3.14;
  EXPECT_EQ(safe_ratio(0, 5), 3.14);
  EXPECT_EQ(safe_ratio(1e-12, 5), 3.14);
  EXPECT_EQ(safe_ratio(2, 5), 2.5);
  EXPECT_EQ(max_abs_or(-0.5, 0.1), -0.5);
  EXPECT_EQ(max_abs_or(0.05, 0.1), 0.1);
  EXPECT_EQ(max_abs_or(-0.1, 0.1), 0.1);
}

TEST_F(Optics, Gaussian) {
  EXPECT_NEAR(gauss(0, 1, 1), 0.3989422804014327, 1e-15);
  EXPECT_NEAR(gauss(10.6, 10.6, 2), 2 / 10.6 * 0.3989422804014327 * std::exp(-0.5), 1e-15);
  // 0.5 (d/sigma)^2 reaching 30 gives exactly 0
  EXPECT_EQ(gauss(std::sqrt(60.0), 1, 1), 0);
  EXPECT_GT(gauss(std::sqrt(59.9), 1, 1), 0);
  // a zero width does not divide by zero
  EXPECT_EQ(gauss(1, 0, 1), 0);
  EXPECT_TRUE(std::isfinite(gauss(0, 0, 1)));
}

TEST_F(Optics, SecchiDepth) {
  double z = 0;
  flag_Y_exp = true;
  calc_Secchi_depth(1, 0.014, 10, z);  // raw result 3.33 stays as it is
  EXPECT_NEAR(z, 3.3336538917810845, 1e-12);
  calc_Secchi_depth(0.1, 0.014, 1, z);  // raw 22.3 takes the logarithmic branch
  EXPECT_NEAR(z, 10.34048720541767, 1e-12);

  // Gelbstoff from a file: the ratio of aY at 375 nm to aY at Lambda_0
  Nchannels = 2;
  x_axis->y[1] = 375;
  x_axis->y[2] = 440;
  aY->y[1] = 2 * std::exp(0.014 * 65);
  aY->y[2] = 2;
  flag_Y_exp = false;
  calc_Secchi_depth(0.1, 0.014, 1, z);
  EXPECT_NEAR(z, 10.34048720541767, 1e-12);

  // negative fit values give a finite depth
  flag_Y_exp = true;
  calc_Secchi_depth(-1, 0.014, -3, z);
  EXPECT_TRUE(std::isfinite(z));
}

}  // namespace
}  // namespace kemu
