// How an unattended image run ends, the real program on a copy of its folder: its status agrees
// with what it says. A colour table it does not need is a warning; a start value that a result
// image cannot hold ends it before its first fit, and so does a missing template of the settings
// copy or a folder at a result file's name, leaving an earlier result of the name as it was; a
// PROGRESS.TXT that cannot be written is a warning; pixels whose fits end with values that are not
// finite are left out and counted, and a run that fits no pixel, whatever the cause, is an error
// that writes no result.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/state.h"
#include "core/text_file.h"
#include "tests/run/image_run_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

namespace fs = std::filesystem;
using testing::program_outcome;

constexpr int samples = 4, lines = 3, bands = 5;

testing::pixel_water water(int x, int y) {
  return {1 + 0.5 * x, 0.6 + 0.8 * y, 0.15 + 0.1 * x, false};
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The program and its settings template in a folder of their own, the demo settings on a small
// image there, the results in its subfolders.
class unattended_run_ends : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(testing::bin_dir() + "/kemu4", program);
    reset_state();
    ASSERT_TRUE(testing::load_settings_state(tmp, settings, true));
    testing::write_model_image(tmp, "scene", samples, lines, water);
  }
  // The run on the settings with `rows` replaced.
  program_outcome run(std::map<int, std::string> rows = {}) {
    rows.emplace(203, image);
    return testing::run_program(program, {testing::demo_settings_file(tmp, rows, "run.ini")}, tmp);
  }
  // The result files under their default names.
  std::vector<std::string> results() const {
    return {tmp.file("results_images/scene_3p.fit"), tmp.file("results_images/scene_3p.hdr"),
            tmp.file("results_images/scene_3p.KEMU4.par")};
  }
  // Files of an earlier result of the same names, which no failed run may change.
  void write_earlier_result() {
    fs::create_directories(tmp.file("results_images"));
    for (const std::string& f : results()) testing::write_file(f, "earlier result " + f);
  }
  void expect_earlier_result() const {
    for (const std::string& f : results())
      EXPECT_TRUE(testing::read_file(f) == "earlier result " + f) << f << " was replaced";
    for (const auto& e : fs::recursive_directory_iterator(tmp.path()))
      EXPECT_EQ(e.path().string().find(temporary_mark), std::string::npos) << e.path();
  }

  testing::temp_folder tmp;
  const std::string program = tmp.file("kemu4");
  const std::string image = tmp.file("scene.bil");
  const std::string settings = testing::demo_settings_file(tmp, {{203, image}});
};

// A run shows no preview: a colour table that is missing is said on standard error, and the run
// succeeds with the built-in table.
TEST_F(unattended_run_ends, a_missing_colour_table_is_a_warning_and_the_run_succeeds) {
  const std::string table = tmp.file("missing.lut");
  const program_outcome o = run({{206, table}});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("Colour table: WARNING: File " + table +
                       " not found. An unattended run shows no image preview; the built-in "
                       "colour table is used."),
            std::string::npos)
      << o.err;
  EXPECT_EQ(o.err.find("ERROR"), std::string::npos) << o.err;
  EXPECT_TRUE(o.out.starts_with("Pixels fitted: 12, not fitted: 0, time: ")) << o.out;
}

// A fitted parameter that starts beyond what a 32-bit result holds would give every pixel an
// infinite value, and one the fit keeps fixed at such a value leaves the model no finite spectrum:
// the run ends before its first fit, naming the row, the parameter and the value, and writes
// nothing. A bound that large alone is no reason to refuse, nor such a fixed value that the model
// does not read (the bottom depth of deep water).
TEST_F(unattended_run_ends, a_start_value_beyond_a_result_image_ends_the_run_before_its_first_fit) {
  const std::string said =
      ", lies beyond what a result image holds (32-bit values, at most 3.40282E+38 in magnitude): "
      "its fit gives no finite result. Give C[0] a start value within that range.";
  const struct refused_case {
    const char* name;
    const char* row;
    std::string message;
  } cases[] = {
      {"start, minimum and maximum 1e308",
       "   1e308    1e308    1e308    1e308    1e308   1  1   C[0]",
       "The start value of C[0] (settings row 437), 1.00000E+308" + said},
      {"a start value taken into bounds of 1e308",
       "       1        1        1    1e308    1e308   1  1   C[0]",
       "The start value of C[0] (settings row 437), 1, taken into its bounds 1.00000E+308 to "
       "1.00000E+308, becomes 1.00000E+308" +
           said},
      {"a value of 1e308 that the fit keeps fixed",
       "   1e308    1e308    1e308    1e308    1e308   0  1   C[0]",
       "The value of C[0] (settings row 437), 1.00000E+308, which the fit keeps fixed, lies beyond "
       "single precision (at most 3.40282E+38 in magnitude): the model gives no finite spectrum "
       "with it. Give C[0] a value within that range."},
  };
  write_earlier_result();
  for (const refused_case& c : cases) {
    SCOPED_TRACE(c.name);
    const program_outcome o = run({{437, c.row}});
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(tmp.file("results_fits/PROGRESS.TXT")));
    expect_earlier_result();
  }
  const program_outcome o =
      run({{437, "       1        1        1        0    1e308   1  1   C[0]"},
           {462, "   1e308    1e308    1e308    1e308    1e308   0  0   zB"}});
  EXPECT_EQ(o.status, 0) << o.err;
}

// The settings copy is made from the program's KEMU4.INI: without it the run ends before its first
// fit, naming the template and the copy, with the result of the name as it was before.
TEST_F(unattended_run_ends, a_missing_settings_template_ends_the_run_before_its_first_fit) {
  write_earlier_result();
  fs::remove(tmp.file("KEMU4.INI"));
  const program_outcome o = run();
  EXPECT_NE(o.status, 0);
  EXPECT_NE(
      o.err.find("Cannot open the settings template " + tmp.file("KEMU4.INI") +
                 ", from which the settings copy " + tmp.file("results_images/scene_3p.KEMU4.par") +
                 " is made. Nothing was fitted or written."),
      std::string::npos)
      << o.err;
  EXPECT_FALSE(fs::exists(tmp.file("results_fits/PROGRESS.TXT")));
  EXPECT_EQ(o.out.find("Pixels fitted"), std::string::npos) << o.out;
  expect_earlier_result();
}

// PROGRESS.TXT only records the run: when it cannot be written (here a folder of that name, as a
// full disk refuses it) a warning says so once, the run goes on and its result is written.
TEST_F(unattended_run_ends, a_progress_file_that_cannot_be_written_is_a_warning_said_once) {
  fs::create_directories(tmp.file("results_fits/PROGRESS.TXT/inside"));
  const program_outcome o = run();
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(count_of(o.err, "PROGRESS.TXT only records how far the run has come"), 1u) << o.err;
  EXPECT_NE(o.err.find("Warning: Cannot replace file " + tmp.file("results_fits/PROGRESS.TXT")),
            std::string::npos)
      << o.err;
  EXPECT_TRUE(o.out.starts_with("Pixels fitted: 12, not fitted: 0, time: ")) << o.out;
  EXPECT_EQ(testing::read_file(results()[0]).size(),
            static_cast<std::size_t>(samples * lines * bands * 4));
  for (const std::string& f : results()) EXPECT_TRUE(fs::exists(f)) << f;
}

// A pixel whose fit ends with a value that the result image cannot hold (infinite, not a number,
// beyond single precision) has no result: it keeps the 0 of an unfitted pixel, with 0 iterations,
// and such pixels are counted in the summary line and said on standard error. Here C[0] starts at
// 3.4e38 with a maximum of 1e39 on the demo image.
TEST(unattended_not_finite_fits, are_left_out_of_the_result_counted_and_said) {
  testing::temp_folder tmp;
  testing::copy_program(tmp);
  const program_outcome o = testing::run_program(
      tmp.file("kemu4"),
      {testing::demo_settings_file(
          tmp, {{437, "  3.4e38   3.4e38   3.4e38        0     1e39   1  1   C[0]"}})},
      tmp);
  ASSERT_EQ(o.status, 0) << o.err;
  constexpr int w = 48, h = 32, result_bands = 5, land = 96;
  const std::string bytes = testing::read_file(tmp.file("results_images/demo_image_3p.fit"));
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(w * h * result_bands * 4));
  int unfitted = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool zero = true;
      for (int b = 0; b < result_bands; ++b) {
        const float v = testing::result_value(bytes, w, result_bands, x, y, b);
        EXPECT_TRUE(std::isfinite(v)) << "pixel " << x << ", " << y << ", band " << b;
        zero = zero && v == 0;
      }
      if (testing::result_value(bytes, w, result_bands, x, y, 4) == 0) {
        EXPECT_TRUE(zero) << "pixel " << x << ", " << y;
        ++unfitted;
      }
    }
  const int not_finite = unfitted - land;
  ASSERT_GT(not_finite, 0);
  ASSERT_LT(not_finite, w * h - land);
  const std::string count = std::to_string(not_finite);
  EXPECT_TRUE(o.out.starts_with("Pixels fitted: " + std::to_string(w * h - unfitted) +
                                ", not fitted: " + std::to_string(unfitted) + " (" + count +
                                " fits not finite), time: "))
      << o.out;
  const std::string said = count +
                           " pixels were not fitted: their fits ended with values that are not "
                           "finite (infinite, not a number or beyond single precision); their "
                           "result holds 0 and 0 iterations. Check the start values and the "
                           "bounds of the fitted parameters.";
  EXPECT_NE(o.err.find("Warning: " + said), std::string::npos) << o.err;
  std::vector<std::string> progress;
  ASSERT_TRUE(read_all_lines(tmp.file("results_fits/PROGRESS.TXT"), progress));
  ASSERT_EQ(progress.size(), 4u);
  EXPECT_EQ(progress[3], said);
}

// A run that fits no pixel has no result, whatever the cause: the mask leaves out every pixel,
// the samples of every pixel it leaves in are not finite in the fit range (known before the first
// fit, which the run then refuses), or every fit ends not finite. It says why in one error, ends
// with a status that is not 0 and writes no result; an earlier result of the name stays as it was.
TEST_F(unattended_run_ends,
       a_run_that_fits_no_pixel_ends_in_an_error_and_keeps_the_earlier_result) {
  const std::string model = testing::read_file(image);
  // Every sample of bands 1 to 39 set to `value`; band 40, the mask band, stays.
  const auto bands_1_to_39 = [&](float value) {
    std::string bytes = model;
    for (int y = 0; y < lines; ++y)
      for (int b = 1; b <= 39; ++b)
        for (int x = 0; x < samples; ++x)
          std::memcpy(bytes.data() + ((static_cast<std::size_t>(y) * 40 + b - 1) * samples + x) * 4,
                      &value, 4);
    return bytes;
  };
  const struct no_pixel_case {
    const char* cause;
    std::map<int, std::string> rows;
    std::string image_bytes;
    const char* said;
    const char* summary;  // "" when the run is refused before its first fit
  } cases[] = {
      {"the mask",
       {{426, "1        lower limit of the mask band"},
        {427, "2        upper limit of the mask band"}},
       model,
       "Error: No pixel can be fitted: the mask leaves out every pixel, as the values of the mask "
       "band 40 range from ",
       ""},
      {"samples that are not numbers",
       {},
       bands_1_to_39(std::nanf("")),
       "Error: No pixel can be fitted: the 12 pixels that the mask leaves in hold values that are "
       "not numbers in bands 1 to 39 (405.0 to 785.0 nm), within the fit range of bands 1 to 40. "
       "Nothing was fitted or written, and an earlier result of the name is left as it was.",
       ""},
      {"infinite samples",
       {},
       bands_1_to_39(-std::numeric_limits<float>::infinity()),
       "Error: No pixel can be fitted: the 12 pixels that the mask leaves in hold infinite values "
       "in bands 1 to 39 (405.0 to 785.0 nm), within the fit range of bands 1 to 40.",
       ""},
      {"fits not finite",
       {{437, "    3e38     3e38     3e38     3e38     1e39   1  1   C[0]"}},
       model,
       "Error: 12 pixels were not fitted: their fits ended with values that are not finite "
       "(infinite, not a number or beyond single precision); no result was written, and an "
       "earlier result of the name is left as it was.",
       "Pixels fitted: 0, not fitted: 12 (12 fits not finite), time: "},
  };
  for (const no_pixel_case& c : cases)
    for (const bool earlier : {true, false}) {
      SCOPED_TRACE(std::string(c.cause) +
                   (earlier ? ", an earlier result" : ", no earlier result"));
      testing::write_file(image, c.image_bytes);
      if (earlier) write_earlier_result();
      const program_outcome o = run(c.rows);
      EXPECT_EQ(o.status, 1);
      EXPECT_EQ(count_of(o.err, "Error: "), 1u) << o.err;
      EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;
      EXPECT_EQ(o.err.find("Warning"), std::string::npos) << o.err;
      if (*c.summary == '\0') {
        EXPECT_EQ(o.out, "");
        EXPECT_FALSE(fs::exists(tmp.file("results_fits/PROGRESS.TXT")));
      } else {
        EXPECT_TRUE(o.out.starts_with(c.summary)) << o.out;
        EXPECT_TRUE(o.out.ends_with(" s, no result written\n")) << o.out;
      }
      if (earlier) {
        expect_earlier_result();
        for (const std::string& f : results()) fs::remove(f);
      } else {
        for (const std::string& f : results()) EXPECT_FALSE(fs::exists(f)) << f;
      }
      fs::remove_all(tmp.file("results_fits"));
    }
}

// A folder at the name of a result file cannot be replaced by the file: the run ends before its
// first fit, naming it, and the earlier result's other files and the folder stay as they were.
TEST_F(unattended_run_ends, a_folder_at_a_result_name_ends_the_run_before_its_first_fit) {
  for (const std::string& folder : results()) {
    SCOPED_TRACE(folder);
    write_earlier_result();
    fs::remove(folder);
    fs::create_directories(folder);
    testing::write_file(folder + "/inside", "kept");
    const program_outcome o = run();
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find("Error: Cannot write the result file " + folder +
                         ": it is a folder, which no file can replace. Nothing was fitted or "
                         "written."),
              std::string::npos)
        << o.err;
    EXPECT_FALSE(fs::exists(tmp.file("results_fits/PROGRESS.TXT")));
    EXPECT_EQ(testing::read_file(folder + "/inside"), "kept");
    for (const std::string& f : results())
      if (f != folder)
        EXPECT_TRUE(testing::read_file(f) == "earlier result " + f) << f << " was replaced";
    fs::remove_all(folder);
  }
}

}  // namespace
}  // namespace kemu
