#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/paths.h"
#include "core/resample.h"
#include "core/settings_reader.h"
#include "core/spectrum_files.h"
#include "core/state.h"
#include "image/envi_header.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

using ImageBandwidths = testing::state_test;

// The demo image brings 10 nm bandwidths: opening it resamples the model's input spectra to its
// bands, which differs from the values at the band centres where the spectra have structure.
TEST_F(ImageBandwidths, OpeningAnImageWithBandwidthsResamplesTheInputSpectra) {
  testing::temp_folder dir;
  testing::scoped_platform platform;
  ASSERT_TRUE(read_INI_file(testing::write_settings_variant(dir), false));
  program_folder = dir.path() + path_separator;
  // The centre values on the image's grid.
  fl_x_file = false;
  lambda_min = 405;
  lambda_max = 795;
  lambda_step = 10;
  load_input_spectra();
  ASSERT_EQ(load_error_text, "");
  const spektrum centre_E0 = E0->y, centre_aO2 = aO2->y;

  Read_Envi_Header(testing::bin_dir() + "/data/demo_image.bil");
  ASSERT_EQ(load_error_text, "");
  ASSERT_TRUE(fl_fwhm);
  ASSERT_EQ(Nchannels, 40);
  EXPECT_EQ(FWHM->y[10], 10);
  const int ch495 = nearest_channel(495), ch765 = nearest_channel(765);
  EXPECT_EQ(x_axis->y[ch495], 495);
  EXPECT_GT(std::fabs(E0->y[ch495] / centre_E0[ch495] - 1), 0.005);
  EXPECT_GT(std::fabs(aO2->y[ch765] / centre_aO2[ch765] - 1), 0.05);
  EXPECT_TRUE(file_exists(resampled_file_name(resample_folder(), E0->FName)));
}

}  // namespace
}  // namespace kemu
