// The image inversion without windows, on small images made with the forward model: the fitted
// parameters against the known ones, every pixel of the area, the masked pixels, the result files
// and PROGRESS.TXT, the abort with the Pause key, the cancelled file dialog, and the start values
// of an area run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/paths.h"
#include "core/spectra_tables.h"
#include "core/state.h"
#include "core/text_file.h"
#include "image/envi_header.h"
#include "image/image_file.h"
#include "image/image_view.h"
#include "image/result_image.h"
#include "main/image_inversion.h"
#include "main/inversion.h"
#include "main/run_helpers.h"
#include "main/start_dispatch.h"
#include "model/fit_engine.h"
#include "model/fit_functions.h"
#include "tests/run/image_run_fixture.h"
#include "tests/run/inversion_fixture.h"
#include "tests/support/null_view.h"
#include "tests/support/scripted_platform.h"

namespace kemu {
namespace {

namespace fs = std::filesystem;
using testing::pixel_water;

using testing::null_view;

// Records what the run shows in the image window.
class recording_image_view : public image_view {
 public:
  struct mark {
    int x, y, grey;
  };
  std::vector<mark> marks;
  std::vector<std::pair<int, int>> progress;  // position, maximum
  std::vector<std::vector<int>> rectangles;
  void mark_as_processed(int x, int f, int farbe) override { marks.push_back({x, f, farbe}); }
  void draw_rectangle(int xmin, int xmax, int ymin, int ymax, colour) override {
    rectangles.push_back({xmin, xmax, ymin, ymax});
  }
  void show_progress(int position, int maximum) override {
    progress.emplace_back(position, maximum);
  }
  void hide_progress() override {}
  void refresh() override {}
};

constexpr int samples = 5, lines = 4;

// "invert area" over the rectangle a drag marks: from (x1, y1) to one before (x2, y2).
void select_area(int x1, int x2, int y1, int y2) {
  flag_invert = false;
  flag_batch = true;
  sel_x1 = x1;
  sel_x2 = x2;
  sel_y1 = y1;
  sel_y2 = y2;
}

// Known water of every pixel; one land pixel in the first line.
pixel_water known(int x, int y) {
  if (x == 1 && y == 0) return {0, 0, 0, true};
  return {1 + 0.6 * x, 0.8 + 0.7 * y, 0.2 + 0.05 * (x + y), false};
}

class image_inversion : public testing::state_test {
 protected:
  // The demo settings on a small image; `unattended` as if named on the command line.
  void start(bool unattended, std::map<int, std::string> rows = {}, int w = samples, int h = lines,
             pixel_water (*water)(int, int) = known) {
    settings_ = testing::demo_settings_file(dir_, rows);
    ASSERT_TRUE(testing::load_settings_state(dir_, settings_, unattended));
    image_ = testing::write_model_image(dir_, "scene", w, h, water);
    open_image(settings_, unattended);
  }
  // A fresh start on `settings`, which opens the image, as the program does.
  void open_image(const std::string& settings, bool unattended) {
    reset_state();
    ASSERT_TRUE(testing::load_settings_state(dir_, settings, unattended));
    keep_grid_settings();
    hsi_file->FName = image_;
    Read_Envi_Header(image_);
    import_RGB();
    enter_image_mode();
    set_image_view(&window_);
    start_time = 0;
  }
  void TearDown() override {
    set_image_view(nullptr);
    program_folder = kept_folder_;
  }
  std::vector<std::string> progress_lines() {
    std::vector<std::string> l;
    EXPECT_TRUE(read_all_lines(dir_.file("results_fits/PROGRESS.TXT"), l));
    return l;
  }
  // The bands of pixel (x, y).
  line_single result(int x, int y) {
    line_single bands;
    for (int b = 0; b < cube_fitresult.planes(); ++b) bands.push_back(cube_fitresult(x, y, b));
    return bands;
  }

  std::string kept_folder_ = program_folder;
  testing::temp_folder dir_;
  testing::scoped_platform platform_;
  null_view view_;
  recording_image_view window_;
  std::string settings_, image_;
};

TEST_F(image_inversion, unattended_run_fits_every_pixel_close_to_its_known_parameters) {
  // Surface reflections from sky and sun, so that the fit models the atmosphere, with the modelled
  // Ed: the forward surface reflection divides the sky radiance by the modelled Ed and the fit's
  // by the measured one, which differ where the image's bands resample the measured Ed.txt.
  start(
      true,
      {{283, "1        flag_surf_inv"}, {284, "1        fl_surf"}, {286, "0        flag_use_Ed"}});
  const std::string folder_setting = dir_svFit;
  Invert_2D(view_);

  EXPECT_EQ(hsi_bands_out, 5);
  for (int y = 0; y < lines; ++y)
    for (int x = 0; x < samples; ++x) {
      const pixel_water w = known(x, y);
      const line_single r = result(x, y);
      ASSERT_EQ(r.size(), 5u);
      if (w.land) {
        for (float v : r) EXPECT_EQ(v, 0) << "masked pixel " << x << ", " << y;
        continue;
      }
      EXPECT_NEAR(r[0], w.C0, 0.002 * w.C0) << "C[0] of " << x << ", " << y;
      EXPECT_NEAR(r[1], w.CX, 0.002 * w.CX) << "C_X of " << x << ", " << y;
      EXPECT_NEAR(r[2], w.CY, 0.002 * w.CY) << "C_Y of " << x << ", " << y;
      EXPECT_LT(r[3], 1e-7) << "residual of " << x << ", " << y;
      EXPECT_GT(r[4], 0) << "iterations of " << x << ", " << y;
    }

  // The default name in the folder for fitted images, whose setting stays as it was.
  EXPECT_EQ(fitresult_filename, join_path(dir_.file("results_images"), "scene_3p.fit"));
  EXPECT_EQ(dir_svFit, folder_setting);
  const std::string bytes = testing::read_file(fitresult_filename);
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(samples * lines * 5 * 4));
  EXPECT_FLOAT_EQ(testing::result_value(bytes, samples, 5, 4, 3, 0), result(4, 3)[0]);
  EXPECT_TRUE(fs::exists(dir_.file("results_images/scene_3p.hdr")));
  EXPECT_TRUE(fs::exists(dir_.file("results_images/scene_3p.KEMU4.par")));
  // The progress file and the bar end full; a terminal sees each line as it starts and the end.
  const std::vector<std::string> progress = progress_lines();
  EXPECT_EQ(progress, (std::vector<std::string>{image_, "fit finished", "100"}));
  ASSERT_FALSE(window_.progress.empty());
  EXPECT_EQ(window_.progress.back(), std::make_pair(samples * lines, samples * lines));
  EXPECT_EQ(platform_.p.progress,
            (std::vector<std::string>{
                "scene.bil: 0 of 4 lines fitted (0 %)", "scene.bil: 1 of 4 lines fitted (25 %)",
                "scene.bil: 2 of 4 lines fitted (50 %)", "scene.bil: 3 of 4 lines fitted (75 %)",
                "scene.bil: 4 of 4 lines fitted (100 %)"}));
  // One line says what was done: the land pixel was not fitted.
  ASSERT_EQ(platform_.p.summaries.size(), 1u);
  const std::string& summary = platform_.p.summaries[0];
  EXPECT_TRUE(summary.starts_with("Pixels fitted: 19, not fitted: 1, time: ")) << summary;
  EXPECT_TRUE(summary.ends_with(" s, result: " + fitresult_filename)) << summary;
  // Nothing is marked in an unattended run; the start values are as before.
  EXPECT_TRUE(window_.marks.empty());
  EXPECT_DOUBLE_EQ(C[0].actual, 1);
  EXPECT_EQ(batch_par1, 1);
  EXPECT_EQ(batch_par2, 7);
}

// The settings beside the result are those the run started with, not the last pixel's fit as
// start values: a run on them gives the same result.
TEST_F(image_inversion, a_run_on_its_settings_copy_gives_the_same_result) {
  start(true);
  Invert_2D(view_);
  const std::string first = testing::read_file(fitresult_filename);
  ASSERT_FALSE(first.empty());
  const std::string again = dir_.file("again.ini");
  fs::copy_file(dir_.file("results_images/scene_3p.KEMU4.par"), again);
  // The copy names the input spectra of the program's settings as they stand there, in the
  // program's folder.
  for (const auto& e : fs::directory_iterator(testing::bin_dir() + "/data"))
    if (e.path().extension() == ".txt")
      fs::copy_file(e.path(), dir_.file("data/" + e.path().filename().string()));

  ASSERT_NO_FATAL_FAILURE(open_image(again, true));
  Invert_2D(view_);
  EXPECT_EQ(testing::read_file(fitresult_filename), first);
}

// Start on the image or on a pixel of it, after the grid was computed anew, would fit the bands
// at other wavelengths: it is refused before the first fit, and nothing is written.
TEST_F(image_inversion, start_refuses_bands_off_the_grid_for_the_image_and_a_pixel) {
  const struct mode_case {
    const char* name;
    bool invert, readfile;
  } cases[] = {{"invert image", true, false}, {"invert spectrum", false, true}};
  for (const mode_case& c : cases) {
    SCOPED_TRACE(c.name);
    start(true);
    fl_x_file = false;
    load_input_spectra();
    ASSERT_EQ(Nchannels, 651);
    flag_invert = c.invert;
    flag_batch = false;
    flag_readfile = c.readfile;
    if (c.readfile) choose_pixel_mode();
    hide_main_form = false;  // no end of the program after Start
    platform_.p.save_results.push_back(dir_.file("chosen"));
    try {
      StartButtonClick(view_);
      ADD_FAILURE() << "the run started";
    } catch (const run_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("The image " + image_ +
                                                " has 40 bands from 405 nm to "
                                                "795 nm, which are fitted as channels 1 to 40 of ",
                                            0),
                0u)
          << e.what();
    }
    EXPECT_EQ(iteration_count, 0);
    EXPECT_FALSE(fs::exists(dir_.file("chosen.fit")));
  }
}

// Samples that are not numbers, or infinite, within the fit range leave their pixel unfitted as
// a masked one; the end of the run says how many there were.
TEST_F(image_inversion, pixels_with_samples_that_are_not_numbers_are_left_out_and_counted) {
  start(false);
  const int bands = hsi_bands;
  const auto put = [&](int x, int y, int band, float value) {
    std::string bytes = testing::read_file(image_);
    std::memcpy(bytes.data() + ((static_cast<std::size_t>(y) * bands + band - 1) * samples + x) * 4,
                &value, 4);
    testing::write_file(image_, bytes);
  };
  ASSERT_NE(hsi_band_mask, 5);
  ASSERT_NE(hsi_band_mask, 30);
  put(3, 2, 5, std::numeric_limits<float>::quiet_NaN());
  put(0, 3, 30, std::numeric_limits<float>::infinity());
  platform_.p.save_results.push_back(dir_.file("chosen"));
  Invert_2D(view_);

  for (const auto& [x, y] : {std::pair{3, 2}, std::pair{0, 3}})
    for (float v : result(x, y)) EXPECT_EQ(v, 0) << x << ", " << y;
  EXPECT_GT(result(2, 2)[4], 0);
  EXPECT_EQ(window_.marks.size(), static_cast<std::size_t>(samples * lines - 3));
  const std::string said =
      "2 pixels were not fitted: their spectra hold values that are not numbers and infinite "
      "values in bands 5 (445.0 nm) and 30 (695.0 nm).";
  ASSERT_EQ(platform_.p.messages.size(), 1u);
  EXPECT_EQ(platform_.p.messages[0].text, said);
  EXPECT_EQ(progress_lines(), (std::vector<std::string>{image_, "fit finished", "100", said}));
}

TEST_F(image_inversion, pause_stops_after_the_current_pixel_and_what_was_fitted_is_written) {
  start(false);
  platform_.p.save_results.push_back(dir_.file("chosen"));
  // One query before the first pixel, then two after each pixel; pressed after the third pixel.
  for (int i = 0; i < 5; ++i) platform_.p.pause_script.push_back({});
  platform_.p.pause_script.push_back({false, true});
  platform_.p.answers.push_back(answer::yes);
  Invert_2D(view_);

  EXPECT_EQ(platform_.p.questions, (std::vector<std::string>{"Abort inversion?"}));
  EXPECT_EQ(fitresult_filename, dir_.file("chosen") + ".fit");
  EXPECT_EQ(dir_svFit, dir_.path());
  // Pixels (0, 0) and (2, 0) are fitted, (1, 0) is land, the rest not reached.
  for (int y = 0; y < lines; ++y)
    for (int x = 0; x < samples; ++x)
      EXPECT_EQ(result(x, y)[4] > 0, y == 0 && (x == 0 || x == 2)) << x << ", " << y;
  const std::string bytes = testing::read_file(dir_.file("chosen.fit"));
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(samples * lines * 5 * 4));
  EXPECT_GT(testing::result_value(bytes, samples, 5, 2, 0, 4), 0);
  EXPECT_EQ(testing::result_value(bytes, samples, 5, 3, 0, 4), 0);
  // The percentage stays where the stopped line began; the summary counts what was fitted.
  EXPECT_EQ(progress_lines(), (std::vector<std::string>{image_, "fit finished", "0"}));
  ASSERT_EQ(platform_.p.summaries.size(), 1u);
  EXPECT_TRUE(platform_.p.summaries[0].starts_with("Pixels fitted: 2, not fitted: 18, time: "))
      << platform_.p.summaries[0];
  EXPECT_TRUE(fs::exists(dir_.file("chosen.KEMU4.par")));
  // The window marked the two fitted pixels.
  ASSERT_EQ(window_.marks.size(), 2u);
  EXPECT_EQ(window_.marks[1].x, 2);
}

// A run of an area that fits no pixel writes no result, and an earlier result of the name stays
// as it was: an area that the mask leaves out, or whose pixels hold samples that are not finite, is
// refused before the first fit (after a drag over such pixels, say), and a run stopped before its
// first fit ended says so.
TEST_F(image_inversion, an_area_run_that_fits_no_pixel_writes_no_result) {
  const struct area_case {
    const char* cause;
    int x1, x2, y1, y2;  // as a drag selects: one beyond the last column and line
    bool stopped;        // Pause after the first pixel, the land one
    const char* said;
  } cases[] = {
      {"the mask", 1, 2, 0, 1, false,
       "No pixel can be fitted: the mask leaves out every pixel, as the values of the mask band"},
      {"an infinite mask band", 3, 5, 0, 1, false,
       "No pixel can be fitted: the mask leaves out every pixel, as the values of the mask band 40 "
       "are infinite, outside its limits"},
      {"samples that are not numbers", 3, 5, 2, 4, false,
       "No pixel can be fitted: the 4 pixels that the mask leaves in hold values that are not "
       "numbers in band 5 (445.0 nm), within the fit range of bands 1 to 40. Nothing was fitted or "
       "written, and an earlier result of the name is left as it was."},
      {"a stop", 1, 3, 0, 1, true,
       "The run was stopped before it fitted a pixel: no result was written, and an earlier result "
       "of the name is left as it was."},
  };
  for (const area_case& c : cases) {
    SCOPED_TRACE(c.cause);
    platform_.p.messages.clear();
    platform_.p.pause_script.clear();
    window_ = {};
    start(false);
    std::string bytes = testing::read_file(image_);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinite = std::numeric_limits<float>::infinity();
    const auto put = [&](int x, int y, int band, const float& v) {
      std::memcpy(
          bytes.data() + ((static_cast<std::size_t>(y) * hsi_bands + band - 1) * samples + x) * 4,
          &v, 4);
    };
    for (int y = 2; y <= 3; ++y)
      for (int x = 3; x <= 4; ++x) put(x, y, 5, nan);
    for (int x = 3; x <= 4; ++x) put(x, 0, hsi_band_mask, infinite);
    testing::write_file(image_, bytes);
    import_RGB();
    select_area(c.x1, c.x2, c.y1, c.y2);
    const char* files[] = {"chosen.fit", "chosen.hdr", "chosen.KEMU4.par"};
    for (const char* f : files) testing::write_file(dir_.file(f), std::string("earlier ") + f);
    platform_.p.save_results.push_back(dir_.file("chosen"));
    if (c.stopped) {
      platform_.p.pause_script.push_back({});
      platform_.p.pause_script.push_back({false, true});
      platform_.p.answers.push_back(answer::yes);
    }
    std::string refused;
    try {
      Invert_2D(view_);
    } catch (const run_error& e) {
      refused = e.what();
    }
    if (c.stopped) {
      EXPECT_EQ(refused, "");
      ASSERT_EQ(platform_.p.messages.size(), 1u);
      EXPECT_EQ(platform_.p.messages[0].kind, message_kind::warning);
      EXPECT_EQ(platform_.p.messages[0].text, c.said);
      EXPECT_EQ(progress_lines().at(1), "fit finished");
    } else {
      EXPECT_TRUE(refused.starts_with(c.said)) << refused;
      EXPECT_FALSE(fs::exists(dir_.file("results_fits/PROGRESS.TXT")));
      EXPECT_TRUE(window_.rectangles.empty());
    }
    for (const char* f : files)
      EXPECT_EQ(testing::read_file(dir_.file(f)), std::string("earlier ") + f) << f;
    EXPECT_EQ(sel_x2, c.x2);
    fs::remove_all(dir_.file("results_fits"));
  }
}

TEST_F(image_inversion, a_cancelled_file_dialog_fits_and_writes_nothing) {
  start(false);
  C[0].actual = 1.5;
  batch_par3 = 4;
  Invert_2D(view_);
  EXPECT_FALSE(fs::exists(dir_.file("results_fits/PROGRESS.TXT")));
  EXPECT_TRUE(fs::is_empty(dir_.file("results_images")));
  EXPECT_DOUBLE_EQ(C[0].actual, 1.5);
  EXPECT_EQ(batch_par3, 4);
  // Nothing is sized after the image before the run goes on.
  EXPECT_TRUE(cube_fitresult.empty());
}

// What would fail at the end of a run fails before its first pixel, so that no fitted work is lost.
TEST_F(image_inversion, a_result_that_cannot_be_written_stops_the_run_before_the_first_pixel) {
  const struct refused_case {
    const char* name;
    void (*prepare)(const testing::temp_folder& dir);
    const char* message;
  } cases[] = {
      {"read-only result folder",
       [](const testing::temp_folder& dir) {
         fs::create_directories(dir.file("locked"));
         fs::permissions(dir.file("locked"), fs::perms::owner_read | fs::perms::owner_exec);
         dir_svFit = dir.file("locked");
       },
       "locked/scene_3p.fit"},
      {"result folder inside a file",
       [](const testing::temp_folder& dir) {
         testing::write_file(dir.file("plain"), "x");
         dir_svFit = dir.file("plain/fits");
       },
       "plain/fits/scene_3p.fit"},
      {"result interleave 2", [](const testing::temp_folder&) { hsi_interleave_out = 2; },
       "The result interleave (hsi_interleave_out) is 2"},
  };
  for (const refused_case& c : cases) {
    SCOPED_TRACE(c.name);
    start(true);
    c.prepare(dir_);
    const auto clean_up = [this] {
      std::error_code ec;
      fs::permissions(dir_.file("locked"), fs::perms::owner_all, ec);
      fs::remove_all(dir_.file("locked"), ec);
      fs::remove(dir_.file("plain"), ec);
    };
    // A user who may write anywhere (root) has no read-only folders.
    if (fs::exists(dir_.file("locked")) && ::access(dir_.file("locked").c_str(), W_OK) == 0) {
      clean_up();
      continue;
    }
    std::string message;
    try {
      Invert_2D(view_);
    } catch (const run_error& e) {
      message = e.what();
    }
    clean_up();
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    // No pixel was fitted, the run never began.
    EXPECT_TRUE(cube_fitresult.empty());
    EXPECT_FALSE(fs::exists(dir_.file("results_fits/PROGRESS.TXT")));
    EXPECT_EQ(batch_par1, 1);
  }
}

// With "save analysed spectra" on, an image run writes its result image and nothing per pixel.
TEST_F(image_inversion, an_image_run_writes_no_fit_table_per_pixel) {
  start(true);
  fl_b_SaveInv = true;
  measurement->FName = dir_.file("loaded.txt");
  Invert_2D(view_);
  std::vector<std::string> written;
  for (const auto& e : fs::directory_iterator(dir_.file("results_fits")))
    written.push_back(e.path().filename().string());
  EXPECT_EQ(written, std::vector<std::string>{"PROGRESS.TXT"});
  EXPECT_TRUE(fs::exists(dir_.file("results_images/scene_3p.fit")));
}

// The window follows the fits at the update interval (row 428), not at every pixel, and shows the
// last fit at the end. The 5 x 4 image has one land pixel at (1, 0); the flag for a pixel is
// set by the one before it. The hidden window of an unattended run draws and shows the last fit
// only.
TEST_F(image_inversion, the_window_shows_fits_at_the_update_interval) {
  const struct {
    const char* interval;
    bool unattended;
    int drawn, panels;
  } cases[] = {
      // Every fitted pixel but the one after the land pixel, and the end.
      {"1        update_interval", false, 18 + 1, 18 + 1},
      {"1        update_interval", true, 1, 1},
      // The first pixel, those after the first column of lines 1 to 3, and the end.
      {"1000     update_interval", false, 4 + 1, 4 + 1},
      {"1000     update_interval", true, 1, 1},
  };
  for (const auto& c : cases) {
    start(c.unattended, {{428, c.interval}});
    if (!c.unattended) platform_.p.save_results.push_back(dir_.file("shown.fit"));
    testing::recording_window window;
    Invert_2D(window);
    EXPECT_EQ(window.repaints, c.drawn) << c.interval << c.unattended;
    EXPECT_EQ(window.gui, c.panels) << c.interval << c.unattended;
    EXPECT_EQ(window.actual_shown, c.panels) << c.interval << c.unattended;
  }
}

// A spectrum type whose fit leaves the concentrations alone: each pixel's result is the start
// value it was given. Its fit frees g_dd only, for a run with something to fit.
class start_values : public image_inversion {
 protected:
  void start_probe(std::map<int, std::string> rows, int w, int h) {
    rows.try_emplace(240, "9        spectrum type");
    rows.try_emplace(474, "    0.02     0.02     0.02        0        1   1  0   g_dd");
    start(false, rows, w, h, [](int, int) { return pixel_water{1, 1, 0.3, false}; });
    platform_.p.save_results.push_back(dir_.file("probe.fit"));
    // Type 9 selects no model function of its own: the fitted spectrum is computed with Rrs's.
    model_function = fit_Rrs_above;
  }
};

TEST_F(start_values, an_area_takes_start_values_only_from_pixels_fitted_in_this_run) {
  start_probe({{433, "1        neighbourhood size"}}, 6, 5);
  // Results of an earlier run in the whole image.
  cube_fitresult.resize(6, 5, 5, 100.0f);
  select_area(1, 4, 1, 4);
  Invert_2D(view_);
  // Columns 1..3 and lines 1..3, the last column and line of the rectangle included; the pixels
  // outside hold 0, not the earlier run's values.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 3;
      EXPECT_FLOAT_EQ(result(x, y)[0], inside ? 1.0f : 0.0f) << x << ", " << y;
    }
  EXPECT_EQ(window_.rectangles, (std::vector<std::vector<int>>{{1, 3, 1, 3}}));
  EXPECT_EQ(sel_x2, 4);  // the selection as it was
}

TEST_F(start_values, areas_of_one_line_or_column_and_zero_settings_run_to_the_end) {
  struct area_case {
    const char* what;
    int x1, x2, y1, y2;
    int fitted;
    std::vector<std::pair<int, int>> progress;
  } cases[] = {
      {"one line", 0, 4, 2, 3, 4, {{0, 4}, {0, 4}, {4, 4}}},
      {"one column", 3, 4, 0, 3, 3, {{0, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 3}}},
      {"a rectangle of no width", 2, 2, 1, 2, 1, {{0, 1}, {0, 1}, {1, 1}}},
      {"the example of the progress bar", 1, 3, 0, 2, 4, {{0, 4}, {0, 4}, {2, 4}, {4, 4}}},
  };
  for (const area_case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_state();
    window_ = {};
    start_probe({{428, "0        update interval"}, {430, "0        preview parameter"}}, 5, 4);
    select_area(c.x1, c.x2, c.y1, c.y2);
    ASSERT_NO_THROW(Invert_2D(view_));
    EXPECT_EQ(window_.marks.size(), static_cast<std::size_t>(c.fitted));
    for (const auto& m : window_.marks) EXPECT_EQ(m.grey, 0);
    EXPECT_EQ(window_.progress, c.progress);
    EXPECT_EQ(progress_lines().at(1), "fit finished");
  }
}

TEST(preview_grey_level, follows_the_preview_parameter_over_its_range) {
  reset_state();
  par.c[1] = 2.5;
  const struct {
    int parameter;
    double lo, hi;
    int grey;
  } cases[] = {{1, 0, 5, 128}, {1, 5, 0, 127}, {1, 3, 3, 0}, {1, 0, 1, 255},
               {1, 4, 5, 0},   {0, 0, 5, 0},   {51, 0, 5, 0}};
  for (const auto& c : cases) {
    prv_par = c.parameter;
    prv_min = c.lo;
    prv_max = c.hi;
    EXPECT_EQ(preview_grey_level(), c.grey) << c.parameter << " " << c.lo << ".." << c.hi;
  }
}

}  // namespace
}  // namespace kemu
