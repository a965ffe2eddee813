// The File menu's commands without the window: loading a measurement (and what a failed load
// keeps), Plot_Spectrum, the kind of an image file, the proposed bitmap name, and reading the
// settings file again (what a missing or broken file keeps, what a good one prepares).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/paths.h"
#include "core/settings_reader.h"
#include "main/file_commands.h"
#include "main/settings_reload.h"
#include "model/fit_engine.h"
#include "tests/run/inversion_fixture.h"
#include "tests/support/null_view.h"

namespace kemu {
namespace {

// Starts like the program on the bundled settings; the cases write their own files into `tmp`, and
// `ui` answers the platform calls that loading and reloading make.
class file_commands : public testing::bundled_state {
 protected:
  std::string example() const { return program_folder + "data/example_Rrs.txt"; }
  testing::temp_folder tmp;
  testing::scoped_platform ui;
};

TEST_F(file_commands, a_loaded_spectrum_becomes_the_measurement_to_fit) {
  spec_type = 2;
  fl_Rrs = true;
  mult_Rrs = 2;
  hsi_bands = 40;
  const int kept_channels = Nchannels;
  load_measurement(example());
  EXPECT_EQ(measurement->FName, example());
  EXPECT_EQ(mask_ldBatch, example());
  EXPECT_TRUE(flag_invert);
  EXPECT_FALSE(flag_batch);
  EXPECT_FALSE(flag_readfile);
  EXPECT_TRUE(meas_loaded);
  EXPECT_EQ(nspectra, 1);
  EXPECT_EQ(hsi_bands, 40);  // an image setting, not the spectrum's length
  EXPECT_EQ(Nchannels, kept_channels);
  // Rrs: the measurement itself is scaled, so the plot shows the scaled curve.
  const int k = nearest_channel(550);
  EXPECT_GT(measurement->y[k], 0.0);
  EXPECT_EQ(Rrs->y[k], measurement->y[k]);
  EXPECT_EQ(spec[1]->y[k], measurement->y[k]);
  EXPECT_EQ(Rrs->ParText, y_axis_caption);
  // With mult_Rrs = 2 this is twice the file's value v at 550 nm, so the Ed load below, which
  // leaves the measurement unscaled, must give v = scaled / 2.
  const double scaled = measurement->y[k];

  // Ed: only the model record is scaled.
  spec_type = 0;
  fl_Ed = true;
  mult_Ed = 3;
  load_measurement(example());
  // For example, if v = 0.004, then the Rrs load gives 0.008, and the Ed load gives a measurement
  // of 0.004 and Ed = 3 × 0.004 = 0.012.
  EXPECT_DOUBLE_EQ(measurement->y[k], scaled / 2);
  EXPECT_DOUBLE_EQ(Ed->y[k], 3 * measurement->y[k]);
}

// "Manipulate measurements": the offset spectrum is subtracted and the scale spectrum multiplies,
// each under its own switch, as for the measurements of a file series.
TEST_F(file_commands, a_loaded_spectrum_is_manipulated_as_the_measurements_of_a_series) {
  spec_type = 2;
  fl_Rrs = false;
  // Constant spectra, so that each row's expected value follows from `plain` alone.
  offset->y.fill(0.001);
  scale->y.fill(2);
  load_measurement(example());
  const int k = nearest_channel(550);
  const double plain = measurement->y[k];
  const struct {
    bool offset_on, scale_on;
    double expected;
  } rows[] = {
      {true, false, plain - 0.001}, {false, true, 2 * plain}, {true, true, 2 * (plain - 0.001)}};
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::Message() << "offset " << r.offset_on << " scale " << r.scale_on);
    fl_offset = r.offset_on;
    fl_scale = r.scale_on;
    load_measurement(example());
    EXPECT_NEAR(measurement->y[k], r.expected, 1e-12);
    EXPECT_EQ(spec[1]->y[k], measurement->y[k]);
  }
}

TEST_F(file_commands, a_spectrum_that_fails_to_load_keeps_measurement_plot_and_mode) {
  load_measurement(example());
  // A copy of the good measurement, taken before any bad load, so that each case can compare
  // against it.
  const Attr_spec kept = *measurement;
  const std::string kept_mask = mask_ldBatch;
  testing::write_file(tmp.file("one_line.txt"), "caption\r\n400\t0.1\r\n");
  testing::write_file(tmp.file("decimal_commas.txt"),
                      "caption\r\n405,0\t0,00403\r\n415,0\t0,00412\r\n425,0\t0,00398\r\n");
  const struct {
    const char* what;
    std::string file;
    const char* reason;
  } cases[] = {{"missing", tmp.file("missing.txt"), "cannot be opened"},
               {"one data line", tmp.file("one_line.txt"), "fewer than two data lines"},
               {"decimal commas", tmp.file("decimal_commas.txt"),
                "line 2 (\"405,0\t0,00403\"): \"405,0\" in column 1 is not a number; numbers "
                "take a decimal point, not a comma."}};
  for (const auto& c : cases) {
    flag_invert = false;
    flag_batch = true;
    meas_loaded = false;
    try {
      load_measurement(c.file);
      // Reached only if load_measurement returned without throwing.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const io_error& e) {
      // The message must name both the file and why it failed.
      EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    EXPECT_EQ(measurement->FName, kept.FName) << c.what;
    EXPECT_EQ(measurement->y, kept.y) << c.what;
    EXPECT_EQ(spec[1]->y, kept.y) << c.what;
    EXPECT_EQ(mask_ldBatch, kept_mask) << c.what;
    EXPECT_FALSE(flag_invert) << c.what;
    EXPECT_TRUE(flag_batch) << c.what;
    EXPECT_FALSE(meas_loaded) << c.what;
  }
}

TEST_F(file_commands, plot_spectrum_shows_one_record_under_its_caption) {
  testing::null_view view;
  fl_ShowFilename = true;
  // Five curves before the call; Plot_Spectrum must leave exactly one, the record passed in.
  nspectra = 5;
  aW->sim = false;
  Plot_Spectrum(*aW, view);
  EXPECT_EQ(nspectra, 1);
  EXPECT_EQ(spec[1]->y, aW->y);
  EXPECT_EQ(y_axis_caption, aW->ParText);
  // A record with sim false is captioned with the name of its file.
  EXPECT_EQ(meas_name, file_name_of(aW->FName));
  Rrs->sim = true;
  Plot_Spectrum(*Rrs, view);
  // A record with sim true is captioned as calculated instead of with a file name.
  EXPECT_EQ(meas_name, "Calculated spectrum");
}

TEST_F(file_commands, the_whole_extension_tells_the_kind_of_an_image) {
  const struct {
    const char* file;
    image_kind kind;
  } cases[] = {{"a.jpg", image_kind::picture},        {"a.JPEG", image_kind::picture},
               {"a.jpeg", image_kind::picture},       {"a.Bmp", image_kind::picture},
               {"a.ico", image_kind::picture},        {"a.emf", image_kind::metafile},
               {"a.WMF", image_kind::metafile},       {"a.fit", image_kind::result},
               {"dir.jpg/a.FIT", image_kind::result}, {"a.bil", image_kind::samples},
               {"a.jpgx", image_kind::samples},       {"a.jpeg.bil", image_kind::samples},
               {"noextension", image_kind::samples}};
  // Only the last extension counts, and its case is ignored. "dir.jpg/a.FIT" is a result because
  // the folder's ".jpg" is skipped. "a.jpgx", "a.jpeg.bil" and a name with no extension fall to
  // samples.
  for (const auto& c : cases) EXPECT_EQ(kind_of_image(c.file), c.kind) << c.file;
}

TEST_F(file_commands, the_proposed_bitmap_name_says_what_is_shown) {
  dir_svFit = tmp.path();
  hsi_file->FName = "/images/scene.bil";
  hsi_band_B = 30;
  hsi_band_G = 20;
  hsi_band_R = 10;
  hsi_RGB_mode = true;
  // In RGB mode the name lists the blue, green and red bands in that order after the image's base
  // name, inside dir_svFit.
  EXPECT_EQ(proposed_image_name(), tmp.file("scene_ch_30-20-10.bmp"));
  hsi_RGB_mode = false;
  hsi_band_B = 5;
  // Outside RGB mode only hsi_band_B is named, after "_par".
  EXPECT_EQ(proposed_image_name(), tmp.file("scene__par5.bmp"));
  flag_EEM = true;
  // With flag_EEM set, the name gives the first and last channel wavelengths rounded to whole
  // nanometres.
  EXPECT_EQ(proposed_image_name(),
            tmp.file("scene_" + std::to_string(std::lround(x_axis->y[1])) + "-" +
                     std::to_string(std::lround(x_axis->y[Nchannels])) + "nm.bmp"));
}

TEST_F(file_commands, a_settings_file_that_fails_keeps_every_setting) {
  // Row 364 is a valid value that is read before the failure; row 420 uses a decimal comma, which
  // stops the reading there.
  const std::string broken = testing::write_settings_variant(
      tmp, {{364, "1.5      n_W"}, {420, "1,5      interleave"}}, "broken.ini");
  const struct {
    const char* what;
    std::string file;
    const char* expected;
  } cases[] = {{"missing", tmp.file("missing.ini"), "ERROR: FILE NOT FOUND"},
               {"bad number in row 420", broken, "row 420"}};
  // Values taken before any reload; after a failed reload each must be back, including n_W, which
  // the broken file did change before row 420.
  const double kept_n_W = n_W;
  const double kept_fit_min = fit_min[1];
  const std::string kept_Ed = Ed->FName;
  const spektrum kept_aW = aW->y;
  for (const auto& c : cases) {
    try {
      reload_settings(c.file);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const run_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
    EXPECT_EQ(n_W, kept_n_W) << c.what;  // read before the bad row, and given back
    EXPECT_EQ(fit_min[1], kept_fit_min) << c.what;
    EXPECT_EQ(Ed->FName, kept_Ed) << c.what;
    EXPECT_EQ(aW->y, kept_aW) << c.what;
    // A failed reload leaves the window visible.
    EXPECT_FALSE(hide_main_form) << c.what;
  }
}

TEST_F(file_commands, a_good_settings_file_prepares_grid_spectra_and_fit_ranges) {
  // A coarser grid and another first fit range.
  const std::string good = testing::write_settings_variant(
      tmp,
      {{228, "10       wavelength step (nm)"}, {333, "450    700     1   100     fit range 1"}},
      "good.ini");
  // The grid must come from lambda_step, not from a wavelength file, for the new step to take
  // effect.
  ASSERT_FALSE(fl_x_file);
  const double aW_700 = aW->y[nearest_channel(700)];
  reload_settings(good);
  EXPECT_EQ(lambda_step, 10);
  // At a step of 10 nm, 66 channels span 650 nm, from x_axis->y[1] to x_axis->y[1] + 650.
  EXPECT_EQ(Nchannels, 66);
  EXPECT_EQ(x_axis->y[2] - x_axis->y[1], 10);
  EXPECT_EQ(fit_min[1], 450);
  EXPECT_EQ(fit_ch_min[1], nearest_channel(450));
  EXPECT_EQ(fit_ch_max[1], nearest_channel(700));
  // The input spectra are on the new grid.
  EXPECT_EQ(x_axis->y[nearest_channel(700)], 700);
  // The same water absorption at 700 nm shows that aW was read again onto the new grid, not left
  // on the old channel numbering.
  EXPECT_DOUBLE_EQ(aW->y[nearest_channel(700)], aW_700);
}

}  // namespace
}  // namespace kemu
