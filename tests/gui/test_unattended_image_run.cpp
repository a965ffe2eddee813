// The real program inverting a small image unattended: started with a settings file that names
// the image, it loads it, fits every used pixel, writes the result image with its header, the
// settings beside it, PROGRESS.TXT and the plot bitmap of the last fit, and ends with status 0;
// stopped by a signal, it ends as an aborted run.
#include <gtest/gtest.h>
#include <signal.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/state.h"
#include "core/text_file.h"
#include "gui/colour_qt.h"
#include "tests/run/image_run_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

namespace fs = std::filesystem;
using testing::program_outcome;
using testing::run_program;
using testing::temp_folder;

constexpr int samples = 4, lines = 4, bands = 5;

testing::pixel_water known(int x, int y) {
  if (x == 2 && y == 1) return {0, 0, 0, true};
  return {1 + 0.5 * x, 0.6 + 0.8 * y, 0.15 + 0.1 * x, false};
}

// The pixels of colour c in a bitmap.
int pixels_of(const QImage& image, const QColor& c) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == c;
  return n;
}

// The environment that makes a started program preload `library`: through the emulator, for the
// program it runs.
std::string preloading(const std::string& library) {
  const std::string emulator = KEMU_TEST_EMULATOR;
  return (emulator.empty() ? "LD_PRELOAD=" : "QEMU_SET_ENV=LD_PRELOAD=") + library;
}

// A result as a reader sees it: the header without the time the run took.
std::vector<std::string> seen(std::vector<std::string> f) {
  const std::size_t at = f[2].find("  CPU time:");
  if (at != std::string::npos) f[2].erase(at, f[2].find("\r\n", at) - at);
  return f;
}

// The environment of a run under the faults of the preload library that `faults` set, on a file
// system with or without hard links.
std::vector<std::string> with_faults(std::vector<std::string> faults, bool hard_links) {
  faults.insert(faults.begin(), {"QT_QPA_PLATFORM=offscreen", preloading(KEMU_RENAME_FAULTS)});
  if (!hard_links) faults.push_back("KEMU_FAIL_LINK=1");
  return faults;
}

// The files below `folder` whose names hold `mark` ("" when none).
std::string marked_files(const std::string& folder, std::string_view mark) {
  std::string found;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.path().filename().string().find(mark) != std::string::npos)
      found += e.path().string() + " ";
  return found;
}

// A copy of the program with its settings template in a folder of its own, so that what it writes
// beside itself stays in the test; the demo settings name the image scene.bil there.
class unattended_image_run : public ::testing::Test {
 protected:
  // The program, and the image of `w` x `h` pixels of known water.
  void prepare(int w, int h) {
    fs::copy_file(testing::bin_dir() + "/kemu4", program);
    reset_state();
    ASSERT_TRUE(testing::load_settings_state(tmp, settings, true));
    testing::write_model_image(tmp, "scene", w, h, known);
  }

  // The files of the result in the order in which a run replaces them: the settings copy, the
  // data, the header; "" for one that is missing.
  std::vector<std::string> result_files() const {
    std::vector<std::string> f;
    for (const std::string& n : result_names)
      f.push_back(fs::exists(results + n) ? testing::read_file(results + n) : std::string());
    return f;
  }
  // The standard error of a run on the demo settings with `rows` that ends before its first pixel,
  // with a status other than 0 and no result image.
  std::string refused_run(const std::map<int, std::string>& rows) {
    const std::string variant = testing::demo_settings_file(tmp, rows, "variant.ini");
    const program_outcome o = run_program(program, {variant}, tmp);
    EXPECT_NE(o.status, 0);
    if (fs::exists(results))
      for (const auto& f : fs::directory_iterator(results))
        EXPECT_NE(f.path().extension(), ".fit") << f.path();
    return o.err;
  }
  // Settings whose run fits S in place of C_Y: other band names, other values, another copy.
  std::string other_settings() {
    return testing::demo_settings_file(
        tmp,
        {{203, image},
         {446, "     0.3      0.3      0.3        0       10   0  1   C_Y"},
         {447, "   0.014    0.014    0.014    0.005     0.03   1  1   S"}},
        "other.ini");
  }

  // The result files of a run on other_settings() as a reader sees them (`newer`), then those of a
  // run on the settings (`earlier`), which differ in every file.
  void two_results(std::vector<std::string>& newer, std::vector<std::string>& earlier) {
    ASSERT_EQ(run_program(program, {other_settings()}, tmp).status, 0);
    newer = seen(result_files());
    ASSERT_EQ(run_program(program, {settings}, tmp).status, 0);
    earlier = result_files();
    for (std::size_t k = 0; k < result_names.size(); ++k)
      ASSERT_NE(seen(earlier)[k], newer[k]) << result_names[k];
  }
  // The results folder holding the files of `earlier` alone.
  void lay_out(const std::vector<std::string>& earlier) const {
    fs::remove_all(results);
    fs::create_directories(results);
    for (std::size_t k = 0; k < result_names.size(); ++k)
      testing::write_file(results + result_names[k], earlier[k]);
  }
  // The next run on other_settings() puts back what was set aside before its first fit: killed at
  // its first progress write, it leaves `earlier` whole; run to its end, `newer`, and no file of
  // the program's marks.
  void expect_next_runs_put_back(const std::vector<std::string>& earlier,
                                 const std::vector<std::string>& newer, bool hard_links) {
    const std::string other = other_settings();
    const program_outcome next = run_program(
        program, {other}, tmp, {},
        with_faults({"KEMU_KILL_BEFORE_RENAME_TO=/results_fits/PROGRESS.TXT"}, hard_links));
    EXPECT_EQ(next.status, -1) << "the next run was not killed: " << next.err;
    EXPECT_TRUE(result_files() == earlier) << "the earlier result is not whole";
    EXPECT_EQ(marked_files(results, set_aside_mark), "");

    const program_outcome last =
        run_program(program, {other}, tmp, {}, with_faults({}, hard_links));
    EXPECT_EQ(last.status, 0) << last.err;
    EXPECT_TRUE(seen(result_files()) == newer) << "the new result is not whole";
    EXPECT_EQ(marked_files(tmp.path(), set_aside_mark) + marked_files(tmp.path(), temporary_mark),
              "");
  }

  temp_folder tmp;
  const std::string program = tmp.file("kemu4");
  const std::string image = tmp.file("scene.bil");
  const std::string settings = testing::demo_settings_file(tmp, {{203, image}});
  const std::string results = tmp.file("results_images/");
  const std::vector<std::string> result_names = {"scene_3p.KEMU4.par", "scene_3p.fit",
                                                 "scene_3p.hdr"};
};

TEST_F(unattended_image_run, inverts_the_image_named_by_the_settings_and_ends) {
  ASSERT_NO_FATAL_FAILURE(prepare(samples, lines));

  const program_outcome o = run_program(program, {settings}, tmp);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err.find("rror"), std::string::npos) << o.err;

  // The result under its default name in the folder for fitted images.
  const std::string result = tmp.file("results_images/scene_3p.fit");
  const std::string bytes = testing::read_file(result);
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(samples * lines * bands * 4)) << result;
  const std::string header = testing::read_file(tmp.file("results_images/scene_3p.hdr"));
  EXPECT_NE(header.find("\r\nbands = 5\r\n"), std::string::npos) << header;
  EXPECT_NE(header.find("  C[0], C_X, C_Y, Resid, NIter }"), std::string::npos) << header;
  // The masked pixel keeps zeros; a fitted one, here the last of the last line, its parameters.
  for (int b = 0; b < bands; ++b)
    EXPECT_EQ(testing::result_value(bytes, samples, bands, 2, 1, b), 0);
  const testing::pixel_water w = known(samples - 1, lines - 1);
  EXPECT_NEAR(testing::result_value(bytes, samples, bands, 3, 3, 0), w.C0, 0.01 * w.C0);
  EXPECT_NEAR(testing::result_value(bytes, samples, bands, 3, 3, 1), w.CX, 0.01 * w.CX);
  EXPECT_NEAR(testing::result_value(bytes, samples, bands, 3, 3, 2), w.CY, 0.01 * w.CY);
  EXPECT_GT(testing::result_value(bytes, samples, bands, 3, 3, 4), 0);

  // The settings beside the result keep the folder for fitted images as the run found it.
  std::vector<std::string> copy;
  ASSERT_TRUE(read_all_lines(tmp.file("results_images/scene_3p.KEMU4.par"), copy));
  ASSERT_GE(copy.size(), 214u);
  EXPECT_EQ(copy[213], tmp.file("results_images"));

  std::vector<std::string> progress;
  ASSERT_TRUE(read_all_lines(tmp.file("results_fits/PROGRESS.TXT"), progress));
  EXPECT_EQ(progress, (std::vector<std::string>{image, "fit finished", "100"}));
  // The plot of the last fit: the measurement (blue) and its fit (red) are drawn in the bitmap.
  QImage plot;
  ASSERT_TRUE(plot.load(QString::fromStdString(tmp.file("results_forward/KEMU_plot.bmp")), "BMP"));
  EXPECT_GT(pixels_of(plot, to_qcolor(0xFF0000)), 100);
  EXPECT_GT(pixels_of(plot, to_qcolor(0x0000FF)), 100);

  // One line on standard output says what was done; standard error, not a terminal here, gets no
  // progress.
  EXPECT_EQ(o.out.find('\n'), o.out.size() - 1) << o.out;
  EXPECT_TRUE(o.out.starts_with("Pixels fitted: 15, not fitted: 1, time: ")) << o.out;
  EXPECT_TRUE(o.out.ends_with(" s, result: " + result + "\n")) << o.out;
  EXPECT_EQ(o.err.find("lines fitted"), std::string::npos) << o.err;
}

// On a terminal, standard error shows the progress by image line, each line's text over the one
// before; the summary still goes to standard output.
TEST_F(unattended_image_run, a_terminal_sees_the_progress_by_image_line) {
  ASSERT_NO_FATAL_FAILURE(prepare(samples, lines));
  const program_outcome o = testing::run_program_on_terminal(program, {settings}, tmp);
  ASSERT_EQ(o.status, 0) << o.err;
  for (const char* line :
       {"0 of 4 lines fitted (0 %)", "1 of 4 lines fitted (25 %)", "2 of 4 lines fitted (50 %)",
        "3 of 4 lines fitted (75 %)", "4 of 4 lines fitted (100 %)"})
    EXPECT_NE(o.err.find(std::string("\rscene.bil: ") + line), std::string::npos) << o.err;
  EXPECT_TRUE(o.out.starts_with("Pixels fitted: 15, not fitted: 1, time: ")) << o.out;
}

constexpr int demo_w = 48, demo_h = 32, demo_result_bands = 5;

// The demo image's result holds the image's stated values (data/README.md) in its 1,440 water
// pixels within median errors of 3 %.
void expect_the_demo_values(const std::string& bytes) {
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(demo_w * demo_h * demo_result_bands * 4));
  std::vector<double> errors[3];
  for (int y = 0; y < demo_h; ++y)
    for (int x = 0; x < demo_w; ++x) {
      if (testing::result_value(bytes, demo_w, demo_result_bands, x, y, 4) == 0) continue;  // land
      const double dx = x - 4.0, dy = y - 22.0;
      const double truth[3] = {0.5 + 4.5 * x / 47.0, 0.5 + 3.5 * y / 31.0,
                               0.1 + 0.6 * std::exp(-(dx * dx + dy * dy) / 288.0)};
      for (int b = 0; b < 3; ++b)
        errors[b].push_back(std::fabs(
            testing::result_value(bytes, demo_w, demo_result_bands, x, y, b) / truth[b] - 1));
    }
  const char* names[3] = {"C[0]", "C_X", "C_Y"};
  for (int b = 0; b < 3; ++b) {
    ASSERT_EQ(errors[b].size(), 1440u);
    std::nth_element(errors[b].begin(), errors[b].begin() + 720, errors[b].end());
    EXPECT_LT(errors[b][720], 0.03) << "median error of " << names[b];
  }
}

// The result of the demo run on a copy of the program in `tmp` with one settings row replaced.
std::string demo_result_with_row(const temp_folder& tmp, int row, const std::string& text) {
  fs::remove_all(tmp.file("results_images"));
  const program_outcome o =
      run_program(tmp.file("kemu4"), {testing::demo_settings_file(tmp, {{row, text}})}, tmp);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(o.out.starts_with("Pixels fitted: 1440, not fitted: 96, time: ")) << o.out;
  return testing::read_file(tmp.file("results_images/demo_image_3p.fit"));
}

// The demo of the bundled data, as the README runs it: `kemu4 data/demo.ini` fits the 1,440 water
// pixels of the demo image to their stated values (data/README.md) within median errors of 3 %,
// says so in one line and leaves PROGRESS.TXT at 100 %.
TEST(unattended_demo, fits_the_demo_image_to_its_stated_values) {
  temp_folder tmp;
  testing::copy_program(tmp);
  const program_outcome o = run_program(tmp.file("kemu4"), {tmp.file("data/demo.ini")}, tmp);
  ASSERT_EQ(o.status, 0) << o.err;

  const std::string result = tmp.file("results_images/demo_image_3p.fit");
  EXPECT_TRUE(o.out.starts_with("Pixels fitted: 1440, not fitted: 96, time: ")) << o.out;
  EXPECT_TRUE(o.out.ends_with(" s, result: " + result + "\n")) << o.out;
  std::vector<std::string> progress;
  ASSERT_TRUE(read_all_lines(tmp.file("results_fits/PROGRESS.TXT"), progress));
  EXPECT_EQ(progress,
            (std::vector<std::string>{tmp.file("data/demo_image.bil"), "fit finished", "100"}));

  expect_the_demo_values(testing::read_file(result));
}

// A header of the demo image whose lists stand on their key lines as whole numbers, as users
// write band centres, gives the demo's result byte for byte.
TEST(unattended_demo, a_header_of_whole_numbers_on_the_key_lines_gives_the_demo_result) {
  temp_folder tmp;
  testing::copy_program(tmp);
  const std::string result = tmp.file("results_images/demo_image_3p.fit");
  const program_outcome demo = run_program(tmp.file("kemu4"), {tmp.file("data/demo.ini")}, tmp);
  ASSERT_EQ(demo.status, 0) << demo.err;
  const std::string expected = testing::read_file(result);
  ASSERT_FALSE(expected.empty());
  fs::remove_all(tmp.file("results_images"));

  const std::string hdr = tmp.file("data/demo_image.hdr");
  std::string header = testing::read_file(hdr);
  std::string wavelengths = "wavelength = {", bandwidths = "fwhm = {";
  for (int b = 0; b < 40; ++b) {
    wavelengths += (b == 0 ? "" : ", ") + std::to_string(405 + 10 * b);
    bandwidths += (b == 0 ? "" : ", ") + std::string("10");
  }
  header =
      header.substr(0, header.find("wavelength = {")) + wavelengths + "}\n" + bandwidths + "}\n";
  testing::write_file(hdr, header);
  const program_outcome o = run_program(tmp.file("kemu4"), {tmp.file("data/demo.ini")}, tmp);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(o.out.starts_with("Pixels fitted: 1440, not fitted: 96, time: ")) << o.out;
  EXPECT_TRUE(testing::read_file(result) == expected) << "the result differs from the demo's";
}

// A huge maximum of C[0] leaves its fit as it is: from the demo's start of 1, maxima of 1e8, 1e39
// and 1e308 give the result of the maximum 100, whose values all stay below 100.
TEST(unattended_demo, a_huge_maximum_gives_the_result_of_a_maximum_of_100) {
  temp_folder tmp;
  testing::copy_program(tmp);
  const auto run_with_maximum = [&](const std::string& maximum) {
    return demo_result_with_row(
        tmp, 437, "       1        1        1        0 " + maximum + "   1  1   C[0]");
  };
  const std::string expected = run_with_maximum("100");
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(demo_w * demo_h * demo_result_bands * 4));
  for (int y = 0; y < demo_h; ++y)
    for (int x = 0; x < demo_w; ++x)
      ASSERT_LT(testing::result_value(expected, demo_w, demo_result_bands, x, y, 0), 100);
  for (const char* maximum : {"1e8", "1e39", "1e308"}) {
    SCOPED_TRACE(maximum);
    EXPECT_TRUE(run_with_maximum(maximum) == expected) << "the result differs";
  }
}

// A start of exactly 0 with a huge maximum fits as with the maximum 100: C[0] from 0 with the
// maximum 1e30 and C_Y from 0 with 1e20 give the result of the maximum 100, the stated values.
TEST(unattended_demo, a_start_of_0_with_a_huge_maximum_gives_the_result_of_a_maximum_of_100) {
  temp_folder tmp;
  testing::copy_program(tmp);
  struct start_case {
    int row;
    const char* name;
    const char* values_before_maximum;  // forward, default, start 0, minimum
    const char* huge_maximum;
  };
  const start_case cases[] = {
      {437, "C[0]", "       1        1        0        0 ", "1e30"},
      {446, "C_Y", "     0.3      0.3        0        0 ", "1e20"},
  };
  for (const start_case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " from 0, maximum " + c.huge_maximum);
    const auto run_with_maximum = [&](const std::string& maximum) {
      return demo_result_with_row(tmp, c.row,
                                  c.values_before_maximum + maximum + "   1  1   " + c.name);
    };
    const std::string expected = run_with_maximum("100");
    expect_the_demo_values(expected);
    const std::string huge = run_with_maximum(c.huge_maximum);
    EXPECT_TRUE(huge == expected) << "the result differs";
    expect_the_demo_values(huge);
  }
}

// A settings file that ends before the name of the wavelength file (row 7) ends the run with a
// message that names the file and the row.
TEST(unattended_settings, a_file_that_ends_before_the_wavelength_file_names_it_and_its_row) {
  temp_folder tmp;
  testing::copy_program(tmp);
  const std::vector<std::string> rows =
      testing::crlf_lines(testing::read_file(tmp.file("KEMU4.INI")));
  for (const std::size_t kept : {0u, 1u, 5u}) {
    SCOPED_TRACE(std::to_string(kept) + " rows");
    std::string text;
    for (std::size_t k = 0; k < kept; ++k) text += rows.at(k) + "\r\n";
    const std::string settings = tmp.file("short.ini");
    testing::write_file(settings, text);
    const program_outcome o = run_program(tmp.file("kemu4"), {settings}, tmp);
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find("ERROR: Row 7 of the settings file " + settings + " gives no file name"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(o.err.find("not found"), std::string::npos) << o.err;
  }
}

// With "save the settings automatically at exit" the program's KEMU4.INI gets the settings of the
// run, not the grid that the inverted image's header gave: the image window closes first.
TEST_F(unattended_image_run, the_save_at_exit_writes_the_grid_of_the_settings_not_of_the_image) {
  ASSERT_NO_FATAL_FAILURE(prepare(2, 2));
  const std::string saving = testing::demo_settings_file(
      tmp, {{203, image}, {259, "1        save the settings automatically at exit (fl_ini)"}},
      "saving.ini");
  const program_outcome o = run_program(program, {saving}, tmp);
  ASSERT_EQ(o.status, 0) << o.err;

  std::vector<std::string> given, saved;
  ASSERT_TRUE(read_all_lines(saving, given));
  ASSERT_TRUE(read_all_lines(tmp.file("KEMU4.INI"), saved));
  ASSERT_GE(saved.size(), 278u);
  const auto value = [](const std::string& row) { return row.substr(0, row.find(' ')); };
  EXPECT_EQ(saved[6], given[6]);  // the wavelength file
  for (int row : {8, 9, 10, 259, 265, 266, 273, 276, 278})
    EXPECT_EQ(value(saved[row - 1]), value(given[row - 1])) << "row " << row;
}

// SIGTERM while pixels are fitted: the run stops after the current pixel, writes the result as an
// aborted run does, leaves no temporary file and ends with status 128 + 15.
TEST_F(unattended_image_run, a_stop_signal_ends_the_run_as_an_abort_with_its_results_written) {
  // Large enough that the signal arrives while the pixels are fitted.
  constexpr int wide = 32, high = 128;
  ASSERT_NO_FATAL_FAILURE(prepare(wide, high));

  const testing::started_program run = testing::start_program(program, {settings}, tmp);
  ASSERT_GT(run.pid, 0);
  // The progress file says "fit running" from the first line of pixels on.
  const std::string progress_file = tmp.file("results_fits/PROGRESS.TXT");
  bool running = false;
  for (int i = 0; i < 30000 && !running; ++i) {
    std::vector<std::string> progress;
    running = read_all_lines(progress_file, progress) && progress.size() == 3 &&
              progress[1] == "fit running";
    if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(running) << "the run never began to fit";
  ASSERT_EQ(::kill(run.pid, SIGTERM), 0);
  const program_outcome o = run.wait();

  EXPECT_EQ(o.status, 128 + SIGTERM) << o.err;
  EXPECT_NE(o.err.find("stopped by signal 15"), std::string::npos) << o.err;
  const std::string bytes = testing::read_file(tmp.file("results_images/scene_3p.fit"));
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(wide * high * bands * 4));
  // The first pixel was fitted, the last one never reached.
  EXPECT_GT(testing::result_value(bytes, wide, bands, 0, 0, 4), 0);
  EXPECT_EQ(testing::result_value(bytes, wide, bands, wide - 1, high - 1, 4), 0);
  EXPECT_TRUE(fs::exists(tmp.file("results_images/scene_3p.hdr")));
  EXPECT_TRUE(fs::exists(tmp.file("results_images/scene_3p.KEMU4.par")));
  std::vector<std::string> progress;
  ASSERT_TRUE(read_all_lines(progress_file, progress));
  ASSERT_EQ(progress.size(), 3u);
  EXPECT_EQ(progress[1], "fit finished");
  for (const auto& e : fs::recursive_directory_iterator(tmp.path()))
    EXPECT_EQ(e.path().string().find(temporary_mark), std::string::npos) << e.path();
}

// A run killed while its result replaces an earlier one of the name leaves the earlier result
// whole, the new one whole, or a result without header, which no reader takes for complete:
// never files of two runs side by side. What it set aside of the earlier result, with or without
// hard links, the next run puts back before its first fit: killed at its first progress write, it
// leaves the earlier result whole; run to its end, the new one. Killed before each rename of the
// result's files in turn, the earlier files' setting aside included.
TEST_F(unattended_image_run, a_kill_while_the_result_is_replaced_never_mixes_two_runs) {
  ASSERT_NO_FATAL_FAILURE(prepare(samples, lines));
  std::vector<std::string> newer, earlier;
  ASSERT_NO_FATAL_FAILURE(two_results(newer, earlier));

  const struct kill_step {
    const char* before;  // the end of the name the rename gives
    bool without_links;  // only without hard links do the earlier copy and data leave their names
  } steps[] = {{"scene_3p.hdr.kemu4-kept", false},
               {"scene_3p.KEMU4.par.kemu4-kept", true},
               {"scene_3p.KEMU4.par", false},
               {"scene_3p.fit.kemu4-kept", true},
               {"scene_3p.fit", false},
               {"scene_3p.hdr", false}};
  for (const bool hard_links : {true, false})
    for (const kill_step& step : steps) {
      if (hard_links && step.without_links) continue;
      SCOPED_TRACE(std::string("killed before the rename to ") + step.before +
                   (hard_links ? ", hard links" : ", no hard links"));
      lay_out(earlier);
      const program_outcome o = run_program(
          program, {other_settings()}, tmp, {},
          with_faults({std::string("KEMU_KILL_BEFORE_RENAME_TO=/results_images/") + step.before},
                      hard_links));
      EXPECT_EQ(o.status, -1) << "the run was not killed: " << o.err;
      const std::vector<std::string> left = result_files();
      if (!left[2].empty()) {
        EXPECT_TRUE(seen(left) == seen(earlier) || seen(left) == newer)
            << "a header beside the files of another run";
      }
      expect_next_runs_put_back(earlier, newer, hard_links);
    }
}

// A rename that fails while the result replaces an earlier one, and then a second one that puts an
// earlier file back: the run names where that file lies, leaves it there, and the next run puts it
// back before its first fit (killed at its first progress write, it leaves the earlier result
// whole; run to its end, the new one). Every rename to the header's name failing included, with
// and without hard links.
TEST_F(unattended_image_run, a_failed_put_back_names_where_the_earlier_file_lies_for_the_next_run) {
  ASSERT_NO_FATAL_FAILURE(prepare(samples, lines));
  std::vector<std::string> newer, earlier;
  ASSERT_NO_FATAL_FAILURE(two_results(newer, earlier));
  const struct put_back_case {
    const char* faults;
    const char* lies;  // the earlier file that is not put back
  } cases[] = {
      {"/results_images/scene_3p.hdr#1,/results_images/scene_3p.fit#2", "scene_3p.fit"},
      {"/results_images/scene_3p.hdr#1,/results_images/scene_3p.KEMU4.par#2", "scene_3p.KEMU4.par"},
      {"/results_images/scene_3p.hdr#*", "scene_3p.hdr"},
  };
  for (const bool hard_links : {true, false})
    for (const put_back_case& c : cases) {
      SCOPED_TRACE(std::string(c.faults) + (hard_links ? ", hard links" : ", no hard links"));
      lay_out(earlier);
      const program_outcome o =
          run_program(program, {other_settings()}, tmp, {},
                      with_faults({std::string("KEMU_FAIL_RENAME_TO=") + c.faults}, hard_links));
      EXPECT_EQ(o.status, 1) << o.err;
      const std::string lies = results + c.lies;
      EXPECT_NE(o.err.find("Error: Cannot replace file " + tmp.file("results_images/scene_3p.hdr") +
                           ": Input/output error. The earlier " + lies +
                           " could not be put back (Input/output error): it lies at " + lies +
                           ".kemu4-kept, and the next run of the same result puts it back first."),
                std::string::npos)
          << o.err;
      const std::size_t k = static_cast<std::size_t>(
          std::find(result_names.begin(), result_names.end(), c.lies) - result_names.begin());
      EXPECT_FALSE(fs::exists(lies));
      EXPECT_TRUE(fs::exists(lies + ".kemu4-kept") &&
                  testing::read_file(lies + ".kemu4-kept") == earlier[k]);
      expect_next_runs_put_back(earlier, newer, hard_links);
    }
}

// A rename that fails while the result replaces an earlier one of the name (an input/output error)
// ends the run with its message and status 1 and leaves the earlier result as it was, its header
// included; where there was none, the run leaves none of the result's files. Failed at each rename
// of the result's files in turn; no temporary file is left.
TEST_F(unattended_image_run, a_failed_rename_while_the_result_is_replaced_leaves_the_earlier_one) {
  ASSERT_NO_FATAL_FAILURE(prepare(samples, lines));
  const std::string other = other_settings();
  ASSERT_EQ(run_program(program, {settings}, tmp).status, 0);
  const std::vector<std::string> earlier = result_files();
  for (const bool earlier_result : {true, false})
    for (const std::string& failed_at : result_names) {
      SCOPED_TRACE("the rename to " + failed_at + " fails" +
                   (earlier_result ? ", an earlier result" : ", no earlier result"));
      for (std::size_t k = 0; k < result_names.size(); ++k) {
        fs::remove(results + result_names[k]);
        if (earlier_result) testing::write_file(results + result_names[k], earlier[k]);
      }
      const program_outcome o =
          run_program(program, {other}, tmp, {},
                      {"QT_QPA_PLATFORM=offscreen", preloading(KEMU_RENAME_FAULTS),
                       "KEMU_FAIL_RENAME_TO=/results_images/" + failed_at});
      EXPECT_EQ(o.status, 1) << o.err;
      EXPECT_NE(
          o.err.find("Error: Cannot replace file " + results + failed_at + ": Input/output error"),
          std::string::npos)
          << o.err;
      EXPECT_TRUE(result_files() == (earlier_result ? earlier : std::vector<std::string>(3)))
          << "the result's files changed";
      for (const auto& e : fs::directory_iterator(results))
        EXPECT_EQ(e.path().string().find(temporary_mark), std::string::npos) << e.path();
    }
}

// Images the run cannot read end it at once with a message naming the file, status non-zero.
TEST_F(unattended_image_run, an_image_that_cannot_be_read_ends_the_run_with_its_name) {
  ASSERT_NO_FATAL_FAILURE(prepare(samples, lines));
  const std::string header = testing::read_file(tmp.file("scene.hdr"));
  const std::string bytes = testing::read_file(image);
  const auto with_header_line = [&](const std::string& from, const std::string& to) {
    std::string h = header;
    h.replace(h.find(from), from.size(), to);
    testing::write_file(tmp.file("scene.hdr"), h);
  };
  const struct refused_case {
    const char* name;
    std::function<void()> make;
    std::string message;
  } cases[] = {
      {"more lines than an integer can count",
       [&] { with_header_line("lines = 4", "lines = 2147483647"); },
       "Image file " + image + " is shorter than its header says"},
      {"a folder as the image",
       [&] {
         fs::remove(image);
         fs::create_directory(image);
       },
       "Cannot open image file " + image + ": it is a folder"},
      {"pixel-interleaved", [&] { with_header_line("interleave = bil", "interleave = bip"); },
       "The ENVI header " + tmp.file("scene.hdr") + " cannot be used: \"interleave = bip\""},
      // The settings' size (48 x 32 pixels) must not stand in for the header's.
      {"one sample", [&] { with_header_line("samples = 4", "samples = 1"); },
       "The ENVI header " + tmp.file("scene.hdr") +
           " cannot be used: \"samples = 1\" is not supported; an image is read with at least 2 "
           "samples and 2 lines."},
      {"one line", [&] { with_header_line("lines = 4", "lines = 1"); },
       "The ENVI header " + tmp.file("scene.hdr") + " cannot be used: \"lines = 1\""},
      {"one band", [&] { with_header_line("bands = 40", "bands = 1"); },
       "The ENVI header " + tmp.file("scene.hdr") + " cannot be used: it gives one band"},
      {"falling wavelengths", [&] { with_header_line("415.0", "400.0"); },
       "The ENVI header " + tmp.file("scene.hdr") +
           " cannot be used: its wavelengths do not increase: band 2 lies at 400 nm, band 1 at "
           "405 nm."},
      {"a bandwidth with an exponent", [&] { with_header_line("10.0,", "1e6,"); },
       "The ENVI header " + tmp.file("scene.hdr") +
           " cannot be used: line 52 gives \"1e6\" for band 1 in its \"fwhm\" list"},
  };
  for (const refused_case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::write_file(tmp.file("scene.hdr"), header);
    fs::remove_all(image);
    testing::write_file(image, bytes);
    c.make();
    const program_outcome o = run_program(program, {settings}, tmp);
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(tmp.file("results_images/scene_3p.fit")));
  }
}

// Pixels with samples that are not numbers, or infinite, are left out; the run ends with status 0
// and says on standard error and in PROGRESS.TXT how many there were, also when that is every
// pixel the mask uses (the land pixel (2, 1) is masked): none is shown as the measurement.
TEST_F(unattended_image_run, pixels_with_samples_that_are_not_numbers_are_counted_on_stderr) {
  ASSERT_NO_FATAL_FAILURE(prepare(samples, lines));
  const std::string model = testing::read_file(image);
  using pixel = std::pair<int, int>;
  std::vector<pixel> every_pixel;
  for (int y = 0; y < lines; ++y)
    for (int x = 0; x < samples; ++x) every_pixel.push_back({x, y});
  const struct bad_samples_case {
    const char* name;
    float value;
    std::vector<pixel> pixels;
    int first_band, last_band;
    int left_out;
    const char* held;
  } cases[] = {
      {"not a number in band 20 of two pixels",
       std::numeric_limits<float>::quiet_NaN(),
       {{0, 0}, {3, 2}},
       20,
       20,
       2,
       "their spectra hold values that are not numbers in band 20 (595.0 nm)."},
      {"infinite in bands 6 to 30 of every pixel but one", std::numeric_limits<float>::infinity(),
       std::vector<pixel>(every_pixel.begin() + 1, every_pixel.end()), 6, 30, samples * lines - 2,
       "their spectra hold infinite values in bands 6 to 30 (455.0 to 695.0 nm)."},
  };
  for (const bad_samples_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = model;
    for (const auto& [x, y] : c.pixels)
      for (int b = c.first_band; b <= c.last_band; ++b)
        std::memcpy(bytes.data() + ((static_cast<std::size_t>(y) * 40 + b - 1) * samples + x) * 4,
                    &c.value, 4);
    testing::write_file(image, bytes);

    const program_outcome o = run_program(program, {settings}, tmp);
    EXPECT_EQ(o.status, 0) << o.err;
    const std::string said = std::to_string(c.left_out) + " pixels were not fitted: " + c.held;
    EXPECT_NE(o.err.find("Warning: " + said), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("rror"), std::string::npos) << o.err;
    std::vector<std::string> progress;
    ASSERT_TRUE(read_all_lines(tmp.file("results_fits/PROGRESS.TXT"), progress));
    EXPECT_EQ(progress, (std::vector<std::string>{image, "fit finished", "100", said}));
    const std::string result = testing::read_file(tmp.file("results_images/scene_3p.fit"));
    ASSERT_EQ(result.size(), static_cast<std::size_t>(samples * lines * bands * 4));
    for (const auto& [x, y] : every_pixel) {
      const bool fitted =
          std::find(c.pixels.begin(), c.pixels.end(), pixel{x, y}) == c.pixels.end() &&
          !known(x, y).land;
      EXPECT_EQ(testing::result_value(result, samples, bands, x, y, 4) > 0, fitted)
          << "pixel " << x << ", " << y;
    }
  }
}

// Bands whose wavelengths the run does not know, on a grid of more channels than bands, would be
// fitted at the grid's first wavelengths: the run ends before its first fit, naming the image,
// its bands, where its layout came from and the grid, the header keys that give wavelengths and
// the settings rows that stand for the dialogs, with status non-zero.
TEST_F(unattended_image_run, bands_off_the_wavelength_grid_end_the_run_before_its_first_fit) {
  ASSERT_NO_FATAL_FAILURE(prepare(samples, lines));
  const std::string header = testing::read_file(tmp.file("scene.hdr"));
  const struct off_grid_case {
    const char* name;
    std::string settings;
    std::string header;  // "": none
    std::string source;  // where the layout came from
  } cases[] = {
      {"layout not from the ENVI header",
       testing::demo_settings_file(tmp, {{203, image}, {411, "0"}, {412, "4"}, {413, "4"}},
                                   "no_header.ini"),
       header,
       "the layout is that of Options > 2D, as \"use settings from ENVI header\" is off, row "
       "411 of the settings file"},
      {"a header without a wavelength list", settings,
       header.substr(0, header.find("wavelength = {")) + header.substr(header.find("fwhm = {")),
       "its ENVI header " + tmp.file("scene.hdr") + " was read, without a wavelength list"},
      {"no header",
       testing::demo_settings_file(tmp, {{203, image}, {412, "4"}, {413, "4"}}, "four_by_four.ini"),
       "",
       "no ENVI header was found, neither " + tmp.file("scene.hdr") + " nor " +
           tmp.file("scene.bil.hdr") + "; the layout is that of Options > 2D"},
  };
  for (const off_grid_case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(tmp.file("scene.hdr"));
    if (!c.header.empty()) testing::write_file(tmp.file("scene.hdr"), c.header);
    const program_outcome o = run_program(program, {c.settings}, tmp);
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find("The image " + image + " has 40 bands of unknown wavelength (" + c.source +
                         "), which are fitted as channels 1 to 40 of the wavelength grid from "
                         "300 nm to 950 nm in steps of 1 nm"),
              std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find("the keys \"wavelength = {...}\" and \"fwhm = {...}\" with one value "
                         "per band, read with the layout from the ENVI header (Options > 2D; row "
                         "411 of the settings file), or make the grid one channel per band "
                         "(Options > Data format; the wavelength file of row 7 with row 265 set "
                         "to 1, or xmin, xmax and dx in rows 226 to 228)"),
              std::string::npos)
        << o.err;
    EXPECT_FALSE(fs::exists(tmp.file("results_images/scene_3p.fit")));
  }
}

// A fit range without any weighted channel ends the run before its first pixel, naming the range
// and the weights file: nothing is written and the status is non-zero.
TEST_F(unattended_image_run, a_fit_range_without_weighted_channels_ends_the_run_before_a_pixel) {
  ASSERT_NO_FATAL_FAILURE(prepare(samples, lines));
  std::string zero_weights = "Fit weights: 0\r\n";
  for (int nm = 300; nm <= 950; ++nm) zero_weights += std::to_string(nm) + "\t0\r\n";
  testing::write_file(tmp.file("gew0.txt"), zero_weights);
  std::map<int, std::string> outside = {{203, image}};
  for (int k = 1; k <= 4; ++k)
    outside[332 + k] = "1000   1100    1   100     fit range " + std::to_string(k);
  const struct {
    const char* name;
    std::map<int, std::string> rows;
    std::string message;
  } cases[] = {
      {"weights 0",
       {{203, image}, {197, tmp.file("gew0.txt")}},
       "has no channel whose weight is not 0 in the weights file " + tmp.file("gew0.txt")},
      {"outside", outside, "lies outside the wavelengths of the measurement, 405.0 to 795.0 nm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string err = refused_run(c.rows);
    EXPECT_NE(err.find("Fit range"), std::string::npos) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

// Settings that leave no ticked parameter free end the run before its first pixel, naming what
// holds them: nothing is written and the status is non-zero.
TEST_F(unattended_image_run, ticked_parameters_that_no_step_frees_end_the_run_before_a_pixel) {
  ASSERT_NO_FATAL_FAILURE(prepare(samples, lines));
  const struct {
    const char* name;
    std::map<int, std::string> rows;
    std::string message;
  } cases[] = {
      {"no step runs",
       {{203, image},
        {334, "700    800     1     1     fit range 2 (deep water)"},
        {335, "400    800     1     1     fit range 3 (deep water)"},
        {336, "400    800     1     1     fit range 4 (deep water)"}},
       "C[0], C_Y (held by max. Iterations of fit range 3 at 1 or less, max. Iterations of fit "
       "range 4 at 1 or less)"},
      {"nothing ticked",
       {{203, image},
        {437, "       1        1        1        0      100   0  1   C[0]"},
        {443, "       1        1        1        0      100   0  1   C_X"},
        {446, "     0.3      0.3      0.3        0       10   0  1   C_Y"}},
       "Nothing to fit: no parameter that acts on this spectrum type is ticked"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string err = refused_run(c.rows);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

// An output whose name leads to a file the run reads (through a link the user or another program
// made) ends the run before its first fit, naming both files; the file is left as it was.
TEST_F(unattended_image_run, an_output_that_leads_to_an_input_ends_the_run_before_its_first_fit) {
  ASSERT_NO_FATAL_FAILURE(prepare(samples, lines));
  const std::string aW_copy = tmp.file("aW.txt"), lut_copy = tmp.file("rainbow.lut");
  fs::copy_file(testing::bin_dir() + "/data/aW.txt", aW_copy);
  fs::copy_file(testing::bin_dir() + "/data/rainbow.lut", lut_copy);
  const std::string linked = testing::demo_settings_file(
      tmp, {{203, image}, {55, aW_copy}, {206, lut_copy}}, "linked.ini");
  for (const char* folder : {"results_images", "results_fits", "results_forward"})
    fs::create_directories(tmp.file(folder));
  const struct linked_case {
    std::string output, input, what;
  } cases[] = {
      {"results_images/scene_3p.hdr", aW_copy, "the input spectrum aW"},
      {"results_images/scene_3p.KEMU4.par", linked, "the settings file"},
      {"results_fits/PROGRESS.TXT", tmp.file("KEMU4.INI"), "the program's settings file"},
      {"results_forward/KEMU_plot.bmp", lut_copy, "the colour table"},
  };
  for (const linked_case& c : cases) {
    SCOPED_TRACE(c.output);
    const std::string input = testing::read_file(c.input);
    fs::create_symlink(c.input, tmp.file(c.output));
    const program_outcome o = run_program(program, {linked}, tmp);
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find("Cannot write " + tmp.file(c.output) + ": it leads to " + c.input + ", " +
                         c.what +
                         ", which this run reads and no output may replace. Nothing "
                         "was written."),
              std::string::npos)
        << o.err;
    EXPECT_EQ(testing::read_file(c.input), input);
    EXPECT_FALSE(fs::exists(tmp.file("results_images/scene_3p.fit")));
    fs::remove(tmp.file(c.output));
  }
}

// A run on the settings copy of an earlier run, by its own path or through a linked folder,
// writes its result again and leaves the copy, the file it started from, as it is.
TEST_F(unattended_image_run, a_run_on_its_own_settings_copy_leaves_the_copy_as_it_is) {
  ASSERT_NO_FATAL_FAILURE(prepare(samples, lines));
  // The template of the copy names the data beside the built program, as the settings do.
  testing::write_settings_variant(tmp, {}, "KEMU4.INI");
  ASSERT_EQ(run_program(program, {settings}, tmp).status, 0);
  const std::string copy = tmp.file("results_images/scene_3p.KEMU4.par");
  // A copy edited by hand keeps what its reader passes over.
  testing::write_file(copy, testing::read_file(copy) + "a note of the user\r\n");
  const std::string before = testing::read_file(copy);
  fs::create_directory_symlink("results_images", tmp.file("linked_results"));

  for (const std::string& named : {copy, tmp.file("linked_results/scene_3p.KEMU4.par")}) {
    SCOPED_TRACE(named);
    fs::remove(tmp.file("results_images/scene_3p.fit"));
    const program_outcome o = run_program(program, {named}, tmp);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(testing::read_file(copy), before);
    EXPECT_EQ(testing::read_file(tmp.file("results_images/scene_3p.fit")).size(),
              static_cast<std::size_t>(samples * lines * bands * 4));
  }
}

// The resampled copies of the input spectra and the image's wavelength table only record what the
// run uses: when they cannot be written (here the folder is a file, as a full disk would refuse
// them) or would replace an input through a linked folder, a warning says so and the run goes on.
TEST_F(unattended_image_run, records_that_cannot_be_written_are_warned_about_and_the_run_goes_on) {
  ASSERT_NO_FATAL_FAILURE(prepare(samples, lines));
  const std::string aW_copy = tmp.file("aW.txt");
  fs::copy_file(testing::bin_dir() + "/data/aW.txt", aW_copy);
  const std::string aW = testing::read_file(aW_copy);
  const std::string own =
      testing::demo_settings_file(tmp, {{203, image}, {55, aW_copy}}, "own.ini");
  const std::string resample = tmp.file("data/resample");
  const struct record_case {
    const char* name;
    std::function<void()> make;
    std::vector<std::string> warnings;
  } cases[] = {
      {"a file where the folder belongs",
       [&] { testing::write_file(resample, ""); },
       {"The wavelength table lambda.txt of " + image + " was not written: neither " + resample +
            " nor " + program +
            "/KEMU4/data/resample can be written. It only records the "
            "image's wavelengths, which become the grid as they are.",
        "The resampled copies of the input spectra were not written: neither " + resample +
            " nor " + program + "/KEMU4/data/resample can be written."}},
      {"a folder that leads to the program's folder",
       [&] { fs::create_directory_symlink("..", resample); },
       {"Resampled copies of the input spectra were not written:\n" + resample +
        "/aW.txt: it leads to " + aW_copy +
        ", the input spectrum aW, which this run reads and no output may replace"}},
  };
  for (const record_case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(resample);
    fs::remove_all(tmp.file("results_images"));
    c.make();
    // The user's data folder below a file cannot be written either.
    const program_outcome o = run_program(
        program, {own}, tmp, {}, {"QT_QPA_PLATFORM=offscreen", "XDG_DATA_HOME=" + program});
    EXPECT_EQ(o.status, 0) << o.err;
    for (const std::string& w : c.warnings) EXPECT_NE(o.err.find(w), std::string::npos) << o.err;
    EXPECT_EQ(testing::read_file(aW_copy), aW);
    EXPECT_EQ(testing::read_file(tmp.file("results_images/scene_3p.fit")).size(),
              static_cast<std::size_t>(samples * lines * bands * 4));
  }
}

// The temporary files a killed run left beside its outputs are removed by the next run of the same
// result, which leaves none of its own; files of other names stay, a user's scene_3p.fit.tmp too.
TEST_F(unattended_image_run, a_later_run_removes_the_temporaries_a_killed_run_left) {
  // A run killed while it fits leaves the temporary of its result.
  ASSERT_NO_FATAL_FAILURE(prepare(32, 128));
  const testing::started_program killed = testing::start_program(program, {settings}, tmp);
  ASSERT_GT(killed.pid, 0);
  bool running = false;
  for (int i = 0; i < 30000 && !running; ++i) {
    std::vector<std::string> progress;
    running = read_all_lines(tmp.file("results_fits/PROGRESS.TXT"), progress) &&
              progress.size() == 3 && progress[1] == "fit running";
    if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(running) << "the run never began to fit";
  ASSERT_EQ(::kill(killed.pid, SIGKILL), 0);
  killed.wait();
  ASSERT_TRUE(fs::exists(tmp.file("results_images/scene_3p.fit.kemu4-tmp")));

  // The next run of the same result, on a smaller image of the same name.
  testing::write_model_image(tmp, "scene", samples, lines, known);
  const char* stale[] = {
      "results_images/scene_3p.fit.kemu4-tmp", "results_images/scene_3p.fit.kemu4-tmp1",
      "results_images/scene_3p.hdr.kemu4-tmp", "results_images/scene_3p.KEMU4.par.kemu4-tmp99",
      "results_fits/PROGRESS.TXT.kemu4-tmp"};
  for (const char* f : stale)
    if (!fs::exists(tmp.file(f))) testing::write_file(tmp.file(f), "");
  const char* others[] = {
      "results_images/scene_3p.fit.tmp", "results_images/scene_3p.fit.tmp1",
      "results_images/scene_3p.hdr.tmp", "results_images/scene_3p.KEMU4.par.tmp",
      "results_fits/PROGRESS.TXT.tmp",   "results_images/scene_3p.fit.kemu4-tmpx",
      "results_images/scene_3p.fit.bak", "results_images/scene_2p.fit.kemu4-tmp"};
  for (const char* f : others) testing::write_file(tmp.file(f), "keep");

  const program_outcome o = run_program(program, {settings}, tmp);
  ASSERT_EQ(o.status, 0) << o.err;
  for (const char* f : stale) EXPECT_FALSE(fs::exists(tmp.file(f))) << f;
  for (const char* f : others) EXPECT_EQ(testing::read_file(tmp.file(f)), "keep") << f;
  std::vector<std::string> temporaries;
  for (const auto& e : fs::recursive_directory_iterator(tmp.path())) {
    const std::string name = e.path().filename().string();
    const std::size_t at = name.rfind(temporary_mark);
    if (at != std::string::npos &&
        name.find_first_not_of("0123456789", at + temporary_mark.size()) == std::string::npos)
      temporaries.push_back(e.path().string());
  }
  EXPECT_EQ(temporaries,
            std::vector<std::string>{tmp.file("results_images/scene_2p.fit.kemu4-tmp")});
}

}  // namespace
}  // namespace kemu
