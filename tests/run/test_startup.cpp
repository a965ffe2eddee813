// Start-up and shut-down without windows: the window scaling table, the screen fit, and the
// preparation's reactions to good and bad settings files.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <utility>

#include "core/errors.h"
#include "core/paths.h"
#include "core/settings_layout.h"
#include "core/settings_reader.h"
#include "core/state.h"
#include "main/startup.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

using testing::state_test;
using testing::temp_folder;

struct scaling_case {
  int ppi;
  int height, width;
  // panel_width, private_rows_height, param_frame_height, plot_margin_left, plot_margin_bottom,
  // plot_margin_right, plot_margin_top, control_gap, bottom_panel_height, batch_frame_height,
  // x_caption_offset, y_caption_raise, y_caption_shift
  std::array<int, 13> sizes;
};

class window_scaling : public state_test, public ::testing::WithParamInterface<scaling_case> {};

TEST_P(window_scaling, scales_every_layout_size_halves_to_even) {
  const scaling_case& c = GetParam();
  const window_geometry g = scale_window_layout(c.ppi, 1080);
  EXPECT_DOUBLE_EQ(dpi_factor, c.ppi / 96.0);
  EXPECT_EQ(g.height, c.height);
  EXPECT_EQ(g.width, c.width);
  EXPECT_FALSE(g.align_top);
  // The smallest size is not scaled.
  EXPECT_EQ(g.min_width, 992);
  EXPECT_EQ(g.min_height, 512);
  const std::array<int, 13> got = {panel_width,        private_rows_height, param_frame_height,
                                   plot_margin_left,   plot_margin_bottom,  plot_margin_right,
                                   plot_margin_top,    control_gap,         bottom_panel_height,
                                   batch_frame_height, x_caption_offset,    y_caption_raise,
                                   y_caption_shift};
  EXPECT_EQ(got, c.sizes);
}

const std::array<int, 13> unscaled = {315, 114, 552, 70, 64, 16, 48, 6, 170, 130, 20, 6, 40};

INSTANTIATE_TEST_SUITE_P(
    ppi, window_scaling,
    ::testing::Values(
        // 315 x 1.5 = 472.5 goes to the even 472.
        scaling_case{144, 1056, 1488, {472, 171, 828, 105, 96, 24, 72, 9, 255, 195, 30, 9, 60}},
        // 1.25: 87.5 -> 88, 7.5 -> 8, 162.5 -> 162, 212.5 -> 212, 142.5 -> 142.
        scaling_case{120, 880, 1240, {394, 142, 690, 88, 80, 20, 60, 8, 212, 162, 25, 8, 50}},
        scaling_case{96, 704, 992, unscaled}, scaling_case{72, 704, 992, unscaled}));

TEST_F(state_test, window_fits_a_low_screen_aligned_to_the_top) {
  const struct {
    int screen;
    int height;
    bool top;
  } cases[] = {{700, 672, true}, {731, 703, true}, {732, 704, false}, {1080, 704, false}};
  for (const auto& c : cases) {
    const window_geometry g = scale_window_layout(96, c.screen);
    EXPECT_EQ(g.height, c.height) << c.screen;
    EXPECT_EQ(g.align_top, c.top) << c.screen;
    EXPECT_EQ(g.width, 992);
  }
}

// The bundled settings with some rows replaced (testing::write_settings_variant); the row
// numbers of these tests are those of its rows.
std::string settings_file(const temp_folder& folder, std::map<int, std::string> rows = {}) {
  EXPECT_EQ(
      testing::crlf_lines(testing::read_file(std::string(KEMU_SOURCE_DIR) + "/data/KEMU4.INI"))
          .size(),
      static_cast<std::size_t>(extended_settings_rows));
  return testing::write_settings_variant(folder, std::move(rows));
}

class preparation : public state_test {
 protected:
  void TearDown() override {
    program_arguments.clear();
    program_folder.clear();
  }
  void prepare(const std::string& settings) {
    program_arguments = {settings};
    // A program folder of its own: the automatic save at the end writes KEMU4.INI there.
    prepare_model_state(tmp.file("kemu4"));
  }
  temp_folder tmp;
};

TEST_F(preparation, reads_the_settings_of_the_argument_and_frees_the_records_at_the_end) {
  const std::string ini = settings_file(tmp, {{259, "1        fl_ini"}, {364, "1.5  n_W"}});
  // The automatic save overlays KEMU4.INI of the program's folder, which becomes the backup.
  std::filesystem::copy_file(ini, tmp.file("KEMU4.INI"));
  prepare(ini);
  EXPECT_EQ(program_folder, tmp.path() + "/");
  EXPECT_TRUE(hide_main_form);
  EXPECT_DOUBLE_EQ(n_W, 1.5);
  EXPECT_TRUE(std::filesystem::is_directory(tmp.file("results_images")));
  // The bitness tag went in once, before the settings were read.
  const std::string tag = bitness_tag();
  ASSERT_NE(version_text.find(tag), std::string::npos) << version_text;
  EXPECT_EQ(version_text.find(tag, version_text.find(tag) + 1), std::string::npos);
  EXPECT_TRUE(settings_read_completely());
  EXPECT_TRUE(settings_save_due());
  ASSERT_NE(x_axis, nullptr);
  shut_down();
  EXPECT_EQ(x_axis, nullptr);
  EXPECT_EQ(spec[1], nullptr);
  // fl_ini: the settings of the run went to KEMU4.INI in the program's folder.
  EXPECT_TRUE(std::filesystem::is_regular_file(tmp.file("KEMU4.INI")));
  EXPECT_TRUE(std::filesystem::is_regular_file(tmp.file("KEMU4.INI.bak")));
  shut_down();  // a second end changes nothing
}

TEST_F(preparation, a_missing_settings_file_ends_the_program_and_saves_nothing) {
  const std::string missing = tmp.file("none.ini");
  try {
    prepare(missing);
    FAIL() << "no end";
  } catch (const program_end& e) {
    EXPECT_EQ(e.caption, "ERROR: FILE NOT FOUND");
    EXPECT_EQ(e.text, missing);
    EXPECT_NE(e.exit_code, 0);
  }
  EXPECT_TRUE(preparation_began());
  EXPECT_FALSE(settings_save_due());
  shut_down();
  EXPECT_EQ(x_axis, nullptr);
}

TEST_F(preparation, a_folder_that_cannot_be_created_ends_the_program) {
  testing::write_file(tmp.file("plain_file"), "x");
  const std::string bad = tmp.file("plain_file") + "/fits";
  try {
    prepare(settings_file(tmp, {{213, bad}}));
    FAIL() << "no end";
  } catch (const program_end& e) {
    EXPECT_EQ(e.caption, "Cannot create directory");
    EXPECT_EQ(e.text, bad);
  }
  EXPECT_FALSE(settings_save_due());
}

TEST_F(preparation, a_settings_file_read_half_way_is_never_saved_over_the_previous_one) {
  // fl_ini (row 259) is read as on before the bad number further down ends the reading.
  const std::string ini = settings_file(tmp, {{259, "1        fl_ini"}, {364, "1.3x3  n_W"}});
  try {
    prepare(ini);
    FAIL() << "no error";
  } catch (const run_error& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find(ini), std::string::npos) << m;
    EXPECT_NE(m.find("row 364"), std::string::npos) << m;
  }
  EXPECT_TRUE(fl_ini);
  EXPECT_FALSE(settings_read_completely());
  EXPECT_FALSE(settings_save_due());
  shut_down();
  EXPECT_EQ(x_axis, nullptr);
}

TEST_F(preparation, a_settings_file_that_ends_early_is_read_with_a_warning) {
  testing::scoped_platform shown;
  std::vector<std::string> rows = testing::crlf_lines(testing::read_file(settings_file(tmp)));
  rows.resize(476);
  std::string text;
  for (const std::string& r : rows) text += r + "\r\n";
  testing::write_file(tmp.file("short.ini"), text);
  prepare(tmp.file("short.ini"));
  ASSERT_EQ(shown.p.messages.size(), 1u);
  EXPECT_EQ(shown.p.messages[0].kind, message_kind::warning);
  EXPECT_NE(shown.p.messages[0].text.find(tmp.file("short.ini") + " ends after row 476"),
            std::string::npos)
      << shown.p.messages[0].text;
  EXPECT_FALSE(settings_read_completely());
  shut_down();
}

TEST_F(state_test, the_first_request_to_end_keeps_its_exit_code) {
  static int handled = -1;
  set_termination_handler([](int code) { handled = code; });
  EXPECT_FALSE(termination_requested());
  request_termination(3);
  request_termination(0);
  set_termination_handler(nullptr);
  EXPECT_TRUE(termination_requested());
  EXPECT_EQ(requested_exit_code(), 3);
  EXPECT_EQ(handled, 3);
}

}  // namespace
}  // namespace kemu
