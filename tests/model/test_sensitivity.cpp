#include <gtest/gtest.h>

#include <cmath>

#include "core/parameters.h"
#include "model/sensitivity.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

using testing::state_test;

int forward_calls = 0;

// A stand-in forward model: Rrs = 1 + C_X * channel, with its caption and sim flag.
void fake_calc_Rrs() {
  ++forward_calls;
  for (int i = 1; i <= Nchannels; ++i) Rrs->y[i] = 1 + C_X.fw * i;
  Rrs->ParText = "computed";
  Rrs->sim = true;
}

class Sensitivity : public state_test {
 protected:
  void SetUp() override {
    state_test::SetUp();
    forward_calls = 0;
    Nchannels = 3;
    x_axis->y[1] = 400;
    x_axis->y[2] = 500;
    x_axis->y[3] = 600;
    Rrs->y[1] = 0.5;
    Rrs->ParText = "measured";
    par_index = 26;
    spec_type = 2;
  }
};

TEST_F(Sensitivity, NormalisedRelativeChange) {
  spektrum out{};
  sensitivity_spectrum(out, 7, 1, 2, 400, 600, fake_calc_Rrs, *Rrs);
  // s = (1 + 2i)/(1 + i) - 1 = i/(1 + i): 1/2, 2/3, 3/4, divided by 3/4
  EXPECT_DOUBLE_EQ(out[1], 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(out[2], 8.0 / 9.0);
  EXPECT_DOUBLE_EQ(out[3], 1.0);
  EXPECT_EQ(forward_calls, 2);
  // the model record and par_index are put back; the parameter keeps value2
  EXPECT_EQ(Rrs->y[1], 0.5);
  EXPECT_EQ(Rrs->ParText, "measured");
  EXPECT_FALSE(Rrs->sim);
  EXPECT_EQ(par_index, 26);
  EXPECT_EQ(C_X.fw, 2);
}

TEST_F(Sensitivity, DecreaseCountsAsPositiveChange) {
  spec_type = 3;  // the R model takes the same path
  spektrum out{};
  sensitivity_spectrum(out, 7, 2, 1, 400, 600, fake_calc_Rrs, *Rrs);
  // s = (1 + 2i)/(1 + i) - 1 as well
  EXPECT_DOUBLE_EQ(out[3], 1.0);
  EXPECT_DOUBLE_EQ(out[1], 2.0 / 3.0);
}

TEST_F(Sensitivity, ValuesPassThroughSinglePrecision) {
  spektrum out{};
  sensitivity_spectrum(out, 7, 0.1, 0.3, 400, 600, fake_calc_Rrs, *Rrs);
  EXPECT_EQ(C_X.fw, static_cast<double>(0.3f));
}

TEST_F(Sensitivity, VanishingModelStaysFinite) {
  spektrum out{};
  // C_X = -1 makes channel 1 of the model 0 at value2
  sensitivity_spectrum(out, 7, 1, -1, 400, 600, fake_calc_Rrs, *Rrs);
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(std::isfinite(out[i])) << i;
  EXPECT_EQ(out[1], 1.0);  // the largest change
}

TEST_F(Sensitivity, OtherTypesComputeNothing) {
  for (int t : {0, 1, 4, 5, 6, 7, 8, 9}) {
    spec_type = static_cast<std::uint8_t>(t);
    spektrum out;
    out.fill(-5);
    sensitivity_spectrum(out, 7, 1, 2, 400, 600, fake_calc_Rrs, *Rrs);
    EXPECT_EQ(out[1], -5) << t;
    EXPECT_EQ(par_index, 26);
    EXPECT_EQ(C_X.fw, 0);
  }
  EXPECT_EQ(forward_calls, 0);
}

}  // namespace
}  // namespace kemu
