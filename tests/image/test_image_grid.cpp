// The wavelength grid that an image header brings: the wavelength table it writes and the grid
// loaded from it.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/spectrum_files.h"
#include "core/text_file.h"
#include "image/band_grid.h"
#include "image/envi_header.h"
#include "tests/image/image_fixture.h"

namespace kemu {
namespace {

// The image tests' state, every model input spectrum flat, and XDG_DATA_HOME as the test sets it.
class ImageGrid : public testing::image_test {
 protected:
  void SetUp() override {
    image_test::SetUp();
    for (Attr_spec* r :
         {offset,    scale,     noise,     E0,        aO2,   aO3, aWV, aW,  dawdT,     aP[0],
          aP[1],     aP[2],     aP[3],     aP[4],     aP[5], aD,  aY,  bbL, albedo[0], albedo[1],
          albedo[2], albedo[3], albedo[4], albedo[5], Rnw,   Ed,  Ls,  Kd,  R,         gew})
      r->FName = testing::test_data("spectra/flat_300_950.txt");
    if (const char* v = std::getenv("XDG_DATA_HOME")) saved_data_home_ = v;
  }
  void TearDown() override {
    if (saved_data_home_)
      ::setenv("XDG_DATA_HOME", saved_data_home_->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
    image_test::TearDown();
  }
  // A header of `bands` bands with wavelengths first, first + step, ...
  void read_header_with(int bands, double first, double step) {
    std::string list;
    for (int k = 0; k < bands; ++k) list += (k ? ", " : "") + format_number(first + k * step, 7);
    write_header("scene.hdr", "ENVI\nsamples = 4\nlines = 3\nbands = " + std::to_string(bands) +
                                  "\nwavelength units = Nanometers\nwavelength = {" + list + "}\n");
    Read_Envi_Header(dir.file("scene.bil"));
  }
  std::optional<std::string> saved_data_home_;
};

TEST_F(ImageGrid, HeaderOf1300BandsGivesA1300ChannelGrid) {
  read_header_with(1300, 350, 0.5);
  EXPECT_EQ(load_error_text, "");
  ASSERT_EQ(Nchannels, 1300);
  EXPECT_EQ(x_axis->y[1], 350);
  EXPECT_EQ(x_axis->y[1300], 999.5);
}

// Wavelengths that cannot make a grid stop the run, naming the user's header and why.
TEST_F(ImageGrid, GridThatDoesNotLoadStopsTheRunWithItsMessage) {
  const std::string refused = "The ENVI header " + dir.file("scene.hdr") + " cannot be used: ";
  const struct grid_case {
    int bands;
    double step;
    std::string message;
  } cases[] = {
      {3, -50,
       refused + "its wavelengths do not increase: band 2 lies at 450 nm, band 1 at 500 nm. The "
                 "wavelength grid needs wavelengths that increase from band to band."},
      {1, 10,
       refused + "it gives one band (bands = 1), whose wavelength cannot make a wavelength grid; "
                 "the grid needs at least two wavelengths."},
  };
  for (const grid_case& c : cases) {
    SCOPED_TRACE(c.bands);
    try {
      read_header_with(c.bands, 500, c.step);
      ADD_FAILURE() << "the run went on";
    } catch (const io_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST_F(ImageGrid, WavelengthTableGoesToTheUsersFolderWhenTheProgramsCannotBeWritten) {
  // A program folder below a file can take no folder, for any user.
  testing::write_file(dir.file("program"), "");
  program_folder = dir.file("program") + "/";
  ::setenv("XDG_DATA_HOME", dir.file("user").c_str(), 1);
  read_header_with(3, 450, 10);
  const std::string table = dir.file("user") + "/KEMU4/data/resample/lambda.txt";
  EXPECT_EQ(x_axis->FName, table);
  EXPECT_TRUE(file_exists(table));
  EXPECT_EQ(Nchannels, 3);
  EXPECT_EQ(x_axis->y[3], 470);

  // Neither folder can be written: the table only records the grid, so the run goes on with the
  // header's wavelengths and a warning says why the table is missing.
  ::setenv("XDG_DATA_HOME", (dir.file("program") + "/user").c_str(), 1);
  platform.p.messages.clear();
  read_header_with(3, 500, 10);
  EXPECT_EQ(load_error_text, "");
  EXPECT_EQ(Nchannels, 3);
  EXPECT_EQ(x_axis->y[3], 520);
  const std::vector<std::string> shown = message_texts();
  EXPECT_NE(std::find(shown.begin(), shown.end(),
                      "The wavelength table lambda.txt of " + dir.file("scene.bil") +
                          " was not written: neither " + dir.file("program") +
                          "/data/resample nor " + dir.file("program") +
                          "/user/KEMU4/data/resample can be written. It only records the "
                          "image's wavelengths, which become the grid as they are."),
            shown.end());
}

// A full disk: the table is not written, the grid is the header's all the same.
TEST_F(ImageGrid, WavelengthTableThatCannotBeWrittenLeavesTheGridAsTheHeaderGivesIt) {
  read_header_with(3, 450, 10);
  const std::string table = lambda_table_file();
  const std::string before = testing::read_file(table);
  platform.p.messages.clear();
  {
    const struct full_disk {
      file_system_calls saved = writer_calls();
      ~full_disk() { writer_calls() = saved; }
    } disk;
    writer_calls().write = [](const void*, std::size_t, std::FILE*) -> std::size_t {
      errno = ENOSPC;
      return 0;
    };
    read_header_with(4, 600, 20);
  }
  EXPECT_EQ(load_error_text, "");
  ASSERT_EQ(Nchannels, 4);
  EXPECT_EQ(x_axis->y[1], 600);
  EXPECT_EQ(x_axis->y[4], 660);
  EXPECT_EQ(testing::read_file(table), before);
  const std::vector<std::string> shown = message_texts();
  EXPECT_NE(std::find_if(shown.begin(), shown.end(),
                         [&](const std::string& m) {
                           return m.starts_with("The wavelength table " + table + " of " +
                                                dir.file("scene.bil") + " was not written: ");
                         }),
            shown.end());
}

// A pixel's band k is fitted as channel k: the image's own grid, or bands of unknown wavelength
// on a grid of no more channels than bands, let a run start; else it is refused, naming the
// image, its bands and the grid.
TEST_F(ImageGrid, BandsOffTheGridAreRefused) {
  const std::string image = dir.file("scene.bil");
  const Attr_spec wavelength_file = *x_axis;
  const auto computed_grid = [&wavelength_file] {
    fl_x_file = false;
    x_axis->FName = testing::test_data("spectra/flat_300_950.txt");
    x_axis->Header = wavelength_file.Header;
    x_axis->XColumn = wavelength_file.XColumn;
    x_axis->YColumn = wavelength_file.YColumn;
    lambda_min = 400;
    lambda_max = 500;
    lambda_step = 10;
    load_input_spectra();
    ASSERT_EQ(Nchannels, 11);
  };
  const struct grid_case {
    const char* name;
    std::function<void()> open;
    std::string problem;  // "" when the run may start
  } cases[] = {
      {"the header's wavelengths as the grid", [&] { read_header_with(3, 450, 10); }, ""},
      {"the grid computed anew after the header",
       [&] {
         read_header_with(3, 450, 10);
         computed_grid();
       },
       "band 1 lies at 450 nm, channel 1 at 400 nm"},
      {"a header without wavelengths",
       [&] {
         write_header("scene.hdr", "ENVI\nsamples = 4\nlines = 3\nbands = 3\n");
         Read_Envi_Header(image);
       },
       "has 3 bands of unknown wavelength"},
      {"no header, one band per channel", [] { hsi_bands = 11; }, ""},
      {"no header, fewer bands than channels", [] { hsi_bands = 3; },
       "has 3 bands of unknown wavelength (no ENVI header was found, neither " +
           dir.file("scene.hdr") + " nor " + dir.file("scene.bil.hdr") +
           "; the layout is that of Options > 2D), which are fitted as channels 1 to 3 of the "
           "wavelength grid from 400 nm to 500 nm in steps "
           "of 10 nm (11 channels in use from 400 nm to 500 nm)"},
  };
  for (const grid_case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(computed_grid());
    hsi_file->FName = image;
    std::filesystem::remove(dir.file("scene.hdr"));
    c.open();
    const std::string problem = bands_off_grid_problem();
    if (c.problem.empty()) {
      EXPECT_EQ(problem, "");
      EXPECT_NO_THROW(refuse_bands_off_grid());
    } else {
      EXPECT_EQ(problem.rfind("The image " + image + " has 3 bands", 0), 0u) << problem;
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
      EXPECT_THROW(refuse_bands_off_grid(), run_error);
    }
  }
}

}  // namespace
}  // namespace kemu
