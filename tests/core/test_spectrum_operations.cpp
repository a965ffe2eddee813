#include <gtest/gtest.h>

#include <cmath>

#include "core/spectrum_operations.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

using testing::state_test;

class SpectrumOperations : public state_test {};

spektrum filled(double v) {
  spektrum s;
  s.fill(v);
  return s;
}

TEST_F(SpectrumOperations, OffsetThenScaleOverAllChannels) {
  Nchannels = 3;
  spektrum s = filled(2);
  fl_offset = true;
  fl_offset_c = true;
  ofs_value = 0.5;
  fl_scale = true;
  fl_scale_c = true;
  scale_value = 2;
  apply_offset_scale(s);
  EXPECT_EQ(s[1], 5);
  EXPECT_EQ(s[max_channels], 5);

  // the spectra instead of the constants
  s = filled(2);
  fl_offset_c = false;
  fl_scale_c = false;
  offset->y[1] = 1;
  offset->y[max_channels] = -1;
  scale->y[1] = 3;
  scale->y[max_channels] = 10;
  apply_offset_scale(s);
  EXPECT_EQ(s[1], 9);
  EXPECT_EQ(s[2], 0);  // scale spectrum 0 there
  EXPECT_EQ(s[max_channels], 10);

  s = filled(2);
  fl_offset = false;
  fl_scale = false;
  apply_offset_scale(s);
  EXPECT_EQ(s, filled(2));
}

// A measurement: the offset spectrum is subtracted, the scale spectrum multiplies, each switch on
// its own; the constants of forward calculations play no part.
TEST_F(SpectrumOperations, MeasurementSubtractsTheOffsetAndMultipliesByTheScale) {
  struct row {
    bool offset_on, scale_on;
    double expected;
  };
  const row rows[] = {{false, false, 5}, {true, false, 4}, {false, true, 15}, {true, true, 12}};
  offset->y.fill(1);
  scale->y.fill(3);
  fl_offset_c = fl_scale_c = true;
  ofs_value = 100;
  scale_value = 100;
  for (const row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "offset " << r.offset_on << " scale " << r.scale_on);
    fl_offset = r.offset_on;
    fl_scale = r.scale_on;
    spektrum s = filled(5);
    manipulate_measurement(s);
    EXPECT_EQ(s[1], r.expected);
    EXPECT_EQ(s[max_channels], r.expected);
  }
}

TEST_F(SpectrumOperations, RadiometricResolutionRoundsHalvesToEven) {
  fl_radiom = true;
  fl_noise = false;
  dynamics = 0.5;
  spektrum s = filled(0);
  s[1] = 1.25;   // 2.5 steps -> 2
  s[2] = 1.75;   // 3.5 steps -> 4
  s[3] = -1.25;  // -2.5 steps -> -2
  s[max_channels] = 0.3;
  apply_noise_resolution(s);
  EXPECT_EQ(s[1], 1.0);
  EXPECT_EQ(s[2], 2.0);
  EXPECT_EQ(s[3], -1.0);
  EXPECT_EQ(s[max_channels], 0.5);

  dynamics = 0;  // no resolution to round to
  s[1] = 1.25;
  apply_noise_resolution(s);
  EXPECT_EQ(s[1], 1.25);
}

TEST_F(SpectrumOperations, NoiseIsReproducibleWithASeed) {
  fl_noise = true;
  fl_noise_c = true;
  noise_value = 0.01;
  seed_noise(42);
  spektrum a = filled(1);
  apply_noise_resolution(a);
  seed_noise(42);
  spektrum b = filled(1);
  apply_noise_resolution(b);
  EXPECT_EQ(a, b);
  // the same numbers on every build: mt19937_64 seeded with 42, polar method
  EXPECT_NEAR(a[1], 1 + 0.01 * 1.2938204232729367, 1e-14);
  EXPECT_NEAR(a[2], 1 + 0.01 * 0.7049882664208599, 1e-14);

  seed_noise(43);
  spektrum c = filled(1);
  apply_noise_resolution(c);
  EXPECT_NE(a, c);

  // mean and spread over the 1300 channels match the asked-for sigma
  double sum = 0, sum2 = 0;
  for (int i = 1; i <= max_channels; ++i) {
    sum += a[i] - 1;
    sum2 += (a[i] - 1) * (a[i] - 1);
  }
  const double mean = sum / max_channels;
  const double sd = std::sqrt(sum2 / max_channels - mean * mean);
  EXPECT_NEAR(mean, 0, 0.001);
  EXPECT_NEAR(sd, 0.01, 0.001);
}

TEST_F(SpectrumOperations, NoiseFromTheNoiseSpectrumThenResolution) {
  fl_noise = true;
  fl_noise_c = false;
  fl_radiom = true;
  dynamics = 0.25;
  seed_noise(7);
  spektrum s = filled(3);
  apply_noise_resolution(s);  // the noise spectrum is 0: only the rounding remains
  EXPECT_EQ(s, filled(3));
  noise->y[5] = 10;
  apply_noise_resolution(s);
  EXPECT_NE(s[5], 3);
  EXPECT_EQ(std::fmod(s[5], 0.25), 0);
  EXPECT_EQ(s[4], 3);
}

TEST_F(SpectrumOperations, CompleteFractions) {
  const double start[6] = {0.5, 0.4, 0.3, 0, 0, 0};
  for (int k = 0; k <= 5; ++k) fA[k].fw = start[k];
  tbottom_fill = 2;
  complete_fractions();
  EXPECT_NEAR(fA[2].fw, 0.1, 1e-15);
  EXPECT_EQ(fA[0].fw, 0.5);
  EXPECT_EQ(fA[1].fw, 0.4);

  // the filled fraction may turn negative
  fA[0].fw = 0.9;
  fA[2].fw = 0.3;
  complete_fractions();
  EXPECT_NEAR(fA[2].fw, -0.3, 1e-15);

  tbottom_fill = -1;
  fA[2].fw = 0.3;
  complete_fractions();
  EXPECT_EQ(fA[2].fw, 0.3);
}

}  // namespace
}  // namespace kemu
