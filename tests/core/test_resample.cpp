#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/paths.h"
#include "core/resample.h"
#include "core/settings_reader.h"
#include "core/spectrum_files.h"
#include "core/state.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

using Resample = testing::state_test;

// Source entries every `step` nm from `first` to `last` with values f(wavelength).
template <class F>
int fill_source(spektrum& w, spektrum& v, double first, double last, double step, F f) {
  int n = 0;
  for (double x = first; x <= last + 1e-9; x += step) {
    ++n;
    w[n] = x;
    v[n] = f(x);
  }
  return n;
}

TEST_F(Resample, BandResponseOfConstantAndGaussianSources) {
  spektrum w{}, v{};
  // A constant of 1 sampled every nm under a 10 nm band centred on an entry: the entries from
  // -12 to +12 nm contribute, and the Gaussian's area is 1.0025 cut at 3 sigma.
  int n = fill_source(w, v, 400, 600, 1, [](double) { return 1.0; });
  EXPECT_NEAR(band_response(w, v, n, 500, 10), 0.99925, 5e-6);

  // A Gaussian line of sigma 8 nm at 500 nm seen through a 10 nm band at 505 nm: the convolution
  // of two Gaussians, less what lies beyond 3 sigma of the band.
  const double S = 8, sigma = 10 / 2.35;
  n = fill_source(w, v, 400, 600, 0.5,
                  [&](double x) { return std::exp(-0.5 * (x - 500) * (x - 500) / (S * S)); });
  const double analytic =
      1.0025 * S / std::sqrt(S * S + sigma * sigma) * std::exp(-0.5 * 25 / (S * S + sigma * sigma));
  EXPECT_NEAR(band_response(w, v, n, 505, 10) / analytic, 1, 3e-3);
}

TEST_F(Resample, ChannelsWithoutWeightTakeTheNearestEntry) {
  spektrum w{}, v{};
  const int n = fill_source(w, v, 400, 440, 10, [](double x) { return x / 100; });
  // No entry within 3 sigma of a 1 nm band at 413 nm: the nearest entry, 410 nm.
  EXPECT_EQ(band_response(w, v, n, 413, 1), 4.1);
  // Equally near entries: the first wins.
  EXPECT_EQ(band_response(w, v, n, 415, 1), 4.1);
  // Zeros throughout the window also fall back to the nearest entry.
  spektrum zeros{};
  EXPECT_EQ(band_response(w, zeros, n, 420, 10), 0);
}

TEST_F(Resample, SourcesOfTheSameNameInDifferentFoldersKeepCopiesOfTheirOwn) {
  program_folder = "/opt/kemu/";
  const std::string folder = "/opt/kemu/data/resample/";
  const std::string a = resampled_file_name(folder, "data/aW.txt");
  const std::string b = resampled_file_name(folder, "/home/user/water/aW.txt");
  const std::string c = resampled_file_name(folder, "data\\other\\aW.txt");
  EXPECT_EQ(a, native_separators("/opt/kemu/data/resample/data/aW.txt"));
  EXPECT_EQ(b, native_separators("/opt/kemu/data/resample/home/user/water/aW.txt"));
  EXPECT_NE(a, c);
  EXPECT_NE(b, c);
}

class ResampleInputSpectra : public testing::state_test {
 protected:
  void SetUp() override {
    state_test::SetUp();
    program_folder = program.path();
    ASSERT_TRUE(read_INI_file(program_folder + "KEMU4.INI", false));
    // A grid of 10 nm bands from 405 to 795 nm, as the demo image has.
    fl_x_file = false;
    lambda_min = 405;
    lambda_max = 795;
    lambda_step = 10;
    fl_fwhm = true;
    fwhm0 = 10;
    load_input_spectra();
    ASSERT_EQ(load_error_text, "");
  }
  testing::program_folder_copy program;
  testing::temp_folder work;
};

TEST_F(ResampleInputSpectra, BandValuesDifferFromCentreValuesWhereSpectraHaveStructure) {
  const spektrum centre_E0 = E0->y, centre_aO2 = aO2->y, centre_aW = aW->y;
  const std::string folder = work.path() + path_separator;
  resample_input_spectra(folder);
  ASSERT_EQ(load_error_text, "");
  // Fraunhofer lines near 495 nm and the oxygen A band change under a 10 nm band; the smooth
  // water absorption at 445 nm hardly does.
  const int ch495 = nearest_channel(495), ch765 = nearest_channel(765),
            ch445 = nearest_channel(445);
  EXPECT_GT(std::fabs(E0->y[ch495] / centre_E0[ch495] - 1), 0.005);
  EXPECT_GT(std::fabs(aO2->y[ch765] / centre_aO2[ch765] - 1), 0.05);
  EXPECT_NEAR(aW->y[ch445] / centre_aW[ch445], 1, 0.01);
  // The copy records what was used, channel by channel.
  const auto lines =
      testing::crlf_lines(testing::read_file(resampled_file_name(folder, aW->FName)));
  ASSERT_EQ(static_cast<int>(lines.size()), 3 + Nchannels);
  EXPECT_EQ(lines[0], "This file was created by KEMU.2D");
  EXPECT_EQ(lines[2], "Input spectrum: " + resolve_path(aW->FName));
  EXPECT_EQ(lines[3].substr(0, 6), "405.0\t");
}

TEST_F(ResampleInputSpectra, ASourceThatCannotBeReadStopsWithItsMessage) {
  const spektrum before = aW->y;
  aW->FName = "data/no_such_water.txt";
  resample_input_spectra(work.path() + path_separator);
  EXPECT_EQ(load_error_text, "ERROR reading file data/no_such_water.txt: not found");
  EXPECT_EQ(aW->y, before);

  load_error_text.clear();
  const std::string one_line = work.file("one_line.txt");
  testing::write_file(one_line, "caption\r\n500\t0.1\r\n");
  aW->FName = one_line;
  aW->Header = 1;
  resample_input_spectra(work.path() + path_separator);
  EXPECT_NE(load_error_text.find("fewer than two wavelengths"), std::string::npos);
  EXPECT_EQ(aW->y, before);
}

// An installed program whose folder cannot be written (a folder below a file stands for one, for
// any user) writes its copies into the user's data folder; with neither it resamples and writes
// nothing.
TEST_F(ResampleInputSpectra, ACopyGoesToTheUsersDataFolderWhenTheProgramsCannotBeWritten) {
  aW->FName = resolve_path(aW->FName);
  std::ofstream(work.file("file")) << "x";
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string saved_home = saved ? saved : "";
  program_folder = join_path(work.path(), "file/prog") + path_separator;
  const struct {
    const char* data_home;
    std::string expected;
  } cases[] = {
      {"user", join_path(work.path(), "user/KEMU4/data/resample") + path_separator},
      {"file/user", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data_home);
    ::setenv("XDG_DATA_HOME", work.file(c.data_home).c_str(), 1);
    const std::string folder = resample_folder();
    EXPECT_EQ(folder, c.expected);
    EXPECT_TRUE(resample_spectrum_file(*aW, folder));
    if (!folder.empty()) {
      EXPECT_TRUE(file_exists(resampled_file_name(folder, aW->FName)));
    }
  }
  EXPECT_FALSE(folder_exists(work.file("file/prog")));
  if (saved)
    ::setenv("XDG_DATA_HOME", saved_home.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace kemu
