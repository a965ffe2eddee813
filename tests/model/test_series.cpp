#include <gtest/gtest.h>

#include <cmath>

#include "core/numbers.h"
#include "core/state.h"
#include "model/series.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

// One channel at 440 nm where the absorption (spectrum type 5) is C[0] + C_Y aY, so that each
// slot shows which values the preview set.
class SeriesPreview : public testing::state_test {
 protected:
  void SetUp() override {
    testing::state_test::SetUp();
    Nchannels = 1;
    x_axis->y[1] = 440;
    aP[0]->y[1] = 1;
    aY->y[1] = 10;
    flag_Y_exp = false;
    spec_type = 5;
    batch_par1 = batch_par2 = batch_par3 = 0;
    batch_steps1 = batch_steps2 = batch_steps3 = 1;
  }
  static double slot(int k) { return spec[k]->y[1]; }
};

TEST_F(SeriesPreview, EndsOfTwoLinearRows) {
  batch_par1 = 1;  // C[0] from 1 to 3
  batch_start1 = 1, batch_end1 = 3, batch_steps1 = 5;
  batch_par2 = 9;  // C_Y from 0 to 2
  batch_start2 = 0, batch_end2 = 2, batch_steps2 = 3;
  batch_par3 = 0;  // not in use: one pass
  batch_start3 = 5, batch_end3 = 50, batch_steps3 = 11;
  simulate_series();
  EXPECT_EQ(slot(1), 1);
  EXPECT_EQ(slot(2), 21);
  EXPECT_EQ(slot(3), 3);
  EXPECT_EQ(slot(4), 23);
  EXPECT_EQ(slot(5), 0);
  EXPECT_EQ(spec[2]->avg, 21);
  EXPECT_EQ(spec[4]->ParText, a->ParText);
  EXPECT_EQ(nspectra, 0);
  EXPECT_EQ(spec_index, 1u);
  EXPECT_EQ(meas_name, "simulated spectra");
  EXPECT_DOUBLE_EQ(plot_ymin, 1 - 0.05 * 23);
  EXPECT_DOUBLE_EQ(plot_ymax, 23 * 1.05);
  // The forward values stay at the last values set.
  EXPECT_EQ(C[0].fw, 3);
  EXPECT_EQ(C_Y.fw, 2);
}

TEST_F(SeriesPreview, LogarithmicThirdRowStepsLinearly) {
  batch_par3 = 1;
  batch_start3 = 1, batch_end3 = 100, batch_steps3 = 3;
  batch_log3 = true;
  fl_autoscale = false;
  plot_ymin = 7, plot_ymax = 8;
  simulate_series();
  const double step = std::log(100.0) / 2;  // 2.3026
  EXPECT_DOUBLE_EQ(slot(2), to_single(1 + step));
  EXPECT_NEAR(slot(3), 5.61, 0.005);
  // values up to the last not above 100 + step / 10
  EXPECT_NEAR(slot(44), 1 + 43 * step, 1e-4);
  EXPECT_EQ(slot(45), 0);
  EXPECT_EQ(plot_ymin, 7);  // no autoscale
  EXPECT_EQ(plot_ymax, 8);
}

TEST_F(SeriesPreview, MoreThan130SpectraShareTheLastSlot) {
  aY->y[1] = 1000;
  batch_par1 = 7;  // C_X: no absorption of its own
  batch_start1 = 0, batch_end1 = 1, batch_steps1 = 2;
  batch_par2 = 9;
  batch_start2 = 0, batch_end2 = 1, batch_steps2 = 2;
  batch_par3 = 1;
  batch_start3 = 1, batch_end3 = 100, batch_steps3 = 3;
  batch_log3 = true;
  simulate_series();  // 2 x 2 x 44 = 176 spectra
  const double step = std::log(100.0) / 2;
  EXPECT_NEAR(slot(129), 1 + 40 * step, 1e-4);         // spectrum 129: C_X 1, C_Y 0, 41st value
  EXPECT_NEAR(slot(130), 1000 + 1 + 43 * step, 1e-3);  // the last spectrum, number 176
  EXPECT_EQ(spec_index, 1u);
  EXPECT_EQ(nspectra, 0);
}

TEST_F(SeriesPreview, RemoteSensingReflectanceWithTheRadianceSensor) {
  spec_type = 2;
  flag_L = false;
  simulate_series();
  EXPECT_TRUE(flag_L);
  EXPECT_FALSE(Rrs->ParText.empty());
  EXPECT_EQ(spec[1]->ParText, Rrs->ParText);
}

}  // namespace
}  // namespace kemu
