/*
 * Tests the spectrum routines that read and write global state: a wavelength grid in x_axis->y
 * with Nchannels channels in the 1-based slots, scalar parameters, and records such as bbW, aY,
 * bbS, bMie_spectrum, bbL, E0, tM and spec[1]. Each test builds a grid with set_grid and fills the
 * parameters and input records the routine reads. It then calls the routine, often twice with one
 * setting changed, and checks single slots. Some of those slots lie above Nchannels to show that a
 * routine leaves them alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/component_spectra.h"
#include "core/spectrum_files.h"
#include "core/state.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

// The grid of the given wavelengths; the slots above stay 0.
void set_grid(const std::vector<double>& w) {
  // Clearing first keeps wavelengths from an earlier, longer grid out of the slots above the new
  // Nchannels.
  x_axis->y.fill(0);
  Nchannels = static_cast<int>(w.size());
  for (int k = 1; k <= Nchannels; ++k) x_axis->y[k] = w[k - 1];
}
// v[0] goes to slot 1, matching the grid. Slots past v.size() keep whatever they held.
void set_values(Attr_spec& r, const std::vector<double>& v) {
  for (size_t k = 0; k < v.size(); ++k) r.y[static_cast<int>(k) + 1] = v[k];
}

using ComponentSpectra = testing::state_test;

// The curve is anchored at 500 nm, where it equals bbW500 exactly, and scales as (λ/500)^-4.32. So
// 400 nm takes 0.8^-4.32 and 1000 nm takes 2^-4.32.
TEST_F(ComponentSpectra, PureWaterBackscattering) {
  set_grid({400, 500, 1000});
  calc_bbW();
  EXPECT_EQ(bbW->y[2], bbW500);
  EXPECT_DOUBLE_EQ(bbW->y[1], bbW500 * std::pow(0.8, -4.32));
  EXPECT_DOUBLE_EQ(bbW->y[3], bbW500 * std::pow(2.0, -4.32));
  EXPECT_EQ(bbW->ParText, "Backscattering of pure water (1/m)");
  EXPECT_TRUE(bbW->sim);
}

// With slope 0.1 and Lambda_0 = 440, the exponent -0.1·(λ-440) is 40 at 40 nm and -200 at 2440 nm.
// These are expected to be held at 30 and -100, while 1 at 430 nm passes unchanged.
TEST_F(ComponentSpectra, GelbstoffExponentIsClamped) {
  set_grid({40, 430, 440, 2440});
  Lambda_0 = 440;
  calc_aY_exp(0.1);
  EXPECT_EQ(aY->y[1], std::exp(30.0));  // exponent 40
  EXPECT_DOUBLE_EQ(aY->y[2], std::exp(1.0));
  EXPECT_EQ(aY->y[3], 1);
  EXPECT_EQ(aY->y[4], std::exp(-100.0));  // exponent -200
  EXPECT_EQ(aY->ParText, "Normalised Gelbstoff absorption");
}

TEST_F(ComponentSpectra, ParticlesTypeIIUseForwardOrFitExponent) {
  set_grid({250, 1000});
  n.fw = 1;
  n.actual = 2;
  flag_fw_values = true;
  calc_bbS();
  calc_bMie();
  EXPECT_DOUBLE_EQ(bbS->y[2], bbMie * 2);
  EXPECT_DOUBLE_EQ(bMie_spectrum->y[1], bMie * 0.5);
  flag_fw_values = false;
  calc_bbS();
  calc_bMie();
  EXPECT_DOUBLE_EQ(bbS->y[2], bbMie * 4);
  EXPECT_DOUBLE_EQ(bMie_spectrum->y[1], bMie * 0.25);
  EXPECT_TRUE(bbS->sim && bMie_spectrum->sim);
}

// With flag_bX_file the file spectrum is divided by its value at the second channel, 4. So 1
// becomes 0.25 and 8 becomes 2. A zero there leaves the spectrum as it was.
TEST_F(ComponentSpectra, TypeIScatteringShape) {
  set_grid({500, 550, 600, 750});
  flag_bX_file = true;
  set_values(*bbL, {1, 4, 2, 8});
  calc_bbL_shape();
  EXPECT_EQ(bbL->y[1], 0.25);
  EXPECT_EQ(bbL->y[2], 1);
  EXPECT_EQ(bbL->y[4], 2);
  set_values(*bbL, {1, 0, 2, 8});  // nothing to divide by at Lambda_L
  calc_bbL_shape();
  EXPECT_EQ(bbL->y[3], 2);

  // Without the file, the shape is taken from aP[0] as the reference value over each channel's
  // value: 0.02/0.04 = 0.5. A tiny absorption and channels beyond 700 nm give 0.
  flag_bX_file = false;
  set_values(*aP[0], {0.04, 0.02, 0.0005, 0.01});
  calc_bbL_shape();
  EXPECT_EQ(bbL->y[1], 0.5);
  EXPECT_EQ(bbL->y[2], 1);
  EXPECT_EQ(bbL->y[3], 0);  // absorption too small
  EXPECT_EQ(bbL->y[4], 0);  // beyond 700 nm
}

// Lambda_M is chosen so that the sum over channels 2 to 4 of E0·(λ/Lambda_M)^-1.2 times the 100 nm
// channel width comes to 10000. tM instead uses the fixed 534.1 nm and stays 0 above the grid.
TEST_F(ComponentSpectra, AerosolSpectrumIntegratesTo10000) {
  set_grid({400, 500, 600, 700, 800});
  set_values(*E0, {1000, 1500, 1800, 1600, 1200});
  alpha.fw = 1.2;
  range_ch_min = 2;
  range_ch_max = 4;
  normalise_aerosol_spectrum();
  // the new reference wavelength makes the integral 10000
  double s = 0;
  for (int i = 2; i <= 4; ++i) s += E0->y[i] * std::pow(x_axis->y[i] / Lambda_M, -1.2) * 100;
  EXPECT_NEAR(s, 10000, 1e-8);
  EXPECT_DOUBLE_EQ(tM->y[1], std::pow(400 / 534.1, -1.2));
  EXPECT_EQ(tM->y[6], 0);
  EXPECT_EQ(tM->y[1300], 0);
}

// range_ch_max of 1300 reaches far past the three grid channels. Only those three may enter, so
// the 1e9 placed above them must not count.
TEST_F(ComponentSpectra, AerosolSpectrumStaysOnTheGrid) {
  // slots above the grid hold values that must not enter the integral
  set_grid({400, 500, 600});
  for (int k = 4; k <= 1300; ++k) E0->y[k] = 1e9;
  set_values(*E0, {1000, 1000, 1000});
  alpha.fw = 1;
  range_ch_min = 1;
  range_ch_max = 1300;  // the built-in range before a grid is loaded
  normalise_aerosol_spectrum();
  double integral = 0;
  for (int i = 1; i <= 3; ++i) integral += 1000 * std::pow(x_axis->y[i] / Lambda_M, -1.0) * 100;
  EXPECT_NEAR(integral, 10000, 1e-8);

  // one channel and no irradiance: no width, no integral, the reference wavelength stays
  set_grid({500});
  E0->y.fill(0);
  range_ch_min = 1;
  range_ch_max = 1;
  Lambda_M = 549.66;
  EXPECT_NO_THROW(normalise_aerosol_spectrum());
  EXPECT_EQ(Lambda_M, 549.66);
  EXPECT_DOUBLE_EQ(tM->y[1], std::pow(500 / 534.1, -1.0));
}

// A request at 510 nm divides by the 500 nm value, 4, giving 0.5 and 2. When that value is 0 the
// spectrum stays unchanged.
TEST_F(ComponentSpectra, NormaliseAt) {
  set_grid({400, 500, 600});
  set_values(*aD, {2, 4, 8});
  normalise_at(*aD, 510);
  EXPECT_EQ(aD->y[1], 0.5);
  EXPECT_EQ(aD->y[3], 2);
  set_values(*aD, {2, 0, 8});
  normalise_at(*aD, 500);
  EXPECT_EQ(aD->y[1], 2);
}

// The divisor is the largest magnitude inside 400 to 600 nm, here |-4|, yet every channel is
// scaled: 10 becomes 2.5. An all-zero spectrum stays zero.
TEST_F(ComponentSpectra, NormaliseToMax) {
  set_grid({400, 500, 600, 700});
  spektrum v;
  auto fill = [&v] { set_values(*spec[1], {1, -4, 2, 10}), v = spec[1]->y; };
  fill();
  normalise_to_max(v, 400, 600);  // largest magnitude 4 (a negative value)
  EXPECT_EQ(v[2], -1);
  EXPECT_EQ(v[4], 2.5);
  fill();
  normalise_to_max(v, 600, 400);  // reversed: only the first channel counts
  EXPECT_EQ(v[3], 1);
  v.fill(0);
  normalise_to_max(v, 400, 700);
  EXPECT_EQ(v[1], 0);
}

// The sum of the values in the band is multiplied by one width: the step from the first channel to
// the next, 430-410 = 20, so (2+3+4)·20. On a 1300-channel grid where 1600 nm is the last channel,
// the step back (1 nm) is used.
TEST_F(ComponentSpectra, BandIntegralUsesTheWidthOfTheFirstChannel) {
  set_grid({400, 410, 430, 460});
  set_values(*spec[1], {1, 2, 3, 4});
  EXPECT_DOUBLE_EQ(band_integral(*spec[1], 410, 460), (2 + 3 + 4) * 20.0);
  EXPECT_EQ(band_integral(*spec[1], 460, 400), 0);
  // at the end of the grid the width is the step to the channel before
  EXPECT_DOUBLE_EQ(band_integral(*spec[1], 460, 460), 4 * 30.0);
  set_grid({500});
  EXPECT_EQ(band_integral(*spec[1], 500, 500), 0);
  // the full grid of 1300 channels has no channel after the last
  x_axis->y.fill(0);
  Nchannels = 1300;
  for (int k = 1; k <= 1300; ++k) x_axis->y[k] = 300 + k;
  spec[1]->y.fill(1);
  EXPECT_DOUBLE_EQ(band_integral(*spec[1], 1600, 2000), 1);
}

// With dsmpl = 1 each channel averages itself and one neighbour on each side, with fewer at the
// ends: (1+2)/2, (1+2+6)/3, (2+6)/2.
TEST_F(ComponentSpectra, SmoothingShrinksTheWindowAtTheEnds) {
  set_grid({400, 401, 402});
  set_values(*spec[1], {1, 2, 6});
  dsmpl = 1;
  smooth_spectrum(*spec[1]);
  EXPECT_DOUBLE_EQ(spec[1]->y[1], 1.5);
  EXPECT_DOUBLE_EQ(spec[1]->y[2], 3);
  EXPECT_DOUBLE_EQ(spec[1]->y[3], 4);
  dsmpl = -2;  // no window at all: the spectrum stays
  smooth_spectrum(*spec[1]);
  EXPECT_DOUBLE_EQ(spec[1]->y[2], 3);
}

// avg becomes the mean of the channels from E_min to E_max, (2+3+4)/3 = 3, replacing the old 100.
// Calling again gives the same result, and a reversed range gives 0.
TEST_F(ComponentSpectra, AverageRange) {
  set_grid({400, 500, 600, 700, 800});
  set_values(*spec[1], {1, 2, 3, 4, 5});
  E_min = 500;
  E_max = 700;
  spec[1]->avg = 100;
  average_range(*spec[1]);
  EXPECT_EQ(spec[1]->avg, 3);
  average_range(*spec[1]);
  EXPECT_EQ(spec[1]->avg, 3);
  E_min = 800;
  E_max = 400;
  average_range(*spec[1]);
  EXPECT_EQ(spec[1]->avg, 0);
}

// Only slots 1 to Nchannels are cleared; slot 3, above the two-channel grid, keeps its 3.
TEST_F(ComponentSpectra, ZeroSpectrumClearsTheGridAndTheCaption) {
  set_grid({400, 500});
  spec[1]->y.fill(3);
  spec[1]->ParText = "x";
  zero_spectrum(*spec[1]);
  EXPECT_EQ(spec[1]->y[2], 0);
  EXPECT_EQ(spec[1]->y[3], 3);
  EXPECT_EQ(spec[1]->ParText, "");
}

}  // namespace
}  // namespace kemu
