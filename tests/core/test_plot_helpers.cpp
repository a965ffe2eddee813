/*
 * Tests the plot helpers and the colour table: value-to-pixel mapping with clamping and rounding,
 * tick spacing, y autoscaling from the spectra inside the x range, legend names and y-axis
 * captions, value-to-colour lookup, and loading a 768-byte table file. The colour-table fixture
 * adds a temporary folder and a scripted platform that records messages, so the reports of
 * read_LUT can be checked.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/colour_table.h"
#include "core/errors.h"
#include "core/plot_helpers.h"
#include "core/state.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

using PlotHelpers = testing::state_test;

TEST_F(PlotHelpers, PixelMapping) {
  // The built-in layout: the plot area starts at panel_width + plot_margin_left = 385.
  const int width = panel_width + plot_margin_left + plot_margin_right + 4;  // 4 pixels wide
  plot_xmin = 0;
  plot_xmax = 2;
  // Values are clamped to the plot range before mapping: -7 lands on the left edge at 385 and 99
  // on the right edge at 389. The area spans two pixels per unit.
  EXPECT_EQ(x_to_pixel(-7, width), 385);
  EXPECT_EQ(x_to_pixel(0, width), 385);
  EXPECT_EQ(x_to_pixel(0.25, width), 385);  // 0.5 -> 0: halves to the even pixel
  EXPECT_EQ(x_to_pixel(0.75, width), 387);  // 1.5 -> 2
  EXPECT_EQ(x_to_pixel(1.25, width), 387);  // 2.5 -> 2
  EXPECT_EQ(x_to_pixel(1.75, width), 389);  // 3.5 -> 4
  EXPECT_EQ(x_to_pixel(99, width), 389);

  // The plot area is 100 pixels tall: ymax maps to 48, ymin and anything below clamp to 148, and
  // 0.5 lies a quarter of the way down, at 73.
  const int height = plot_margin_top + plot_margin_bottom + bottom_panel_height + 100;
  plot_ymin = -1;
  plot_ymax = 1;
  EXPECT_EQ(y_to_pixel(1, height), 48);  // larger values higher
  EXPECT_EQ(y_to_pixel(-5, height), 148);
  EXPECT_EQ(y_to_pixel(0.5, height), 73);

  // A width that is too large or zero is a range error; an empty x range is a run error.
  EXPECT_THROW(x_to_pixel(2, 70000), range_error);
  EXPECT_THROW(x_to_pixel(2, 0), range_error);
  plot_xmax = plot_xmin;
  EXPECT_THROW(x_to_pixel(0, width), run_error);
}

TEST(TickSpacing, StepFirstAndCount) {
  struct tick_case {
    double lo, hi;
    double step, first;
    int count;
  };
  // Counts include both ends: 0 to 1 by 0.2 gives six ticks, from 0 to 1.0; 0.5 to 3.5 by 1 gives
  // the ticks 1, 2 and 3.
  const tick_case cases[] = {
      {0, 1, 0.2, 0, 6},                           // raw step 0.333, m = 3.33 -> 2
      {400, 800, 100, 400, 5},                     // m = 1.33 -> 1
      {395, 905, 100, 400, 6},                     // first multiple of the step not below lo
      {-2, 1, 1, -2, 4},       {0, 30, 10, 0, 4},  // m = 1 exactly
      {0, 1500, 500, 0, 4},                        // m = 5 exactly
      {0.5, 3.5, 1, 1, 3},                         // below lo after truncation: one step up
      {-2.5, 0.5, 1, -2, 3},                       // truncation toward zero
  };
  for (const tick_case& c : cases) {
    // Outputs start at -1 so that a value tick_spacing leaves unwritten shows up.
    double first = -1, step = -1;
    int count = -1;
    tick_spacing(c.lo, c.hi, first, step, count);
    EXPECT_DOUBLE_EQ(step, c.step) << c.lo << ".." << c.hi;
    EXPECT_DOUBLE_EQ(first, c.first) << c.lo << ".." << c.hi;
    EXPECT_EQ(count, c.count) << c.lo << ".." << c.hi;
  }
}

TEST_F(PlotHelpers, AutoscaleY) {
  Nchannels = 4;
  for (int i = 1; i <= 4; ++i) x_axis->y[i] = 400 + 100 * i;  // 500 .. 800
  plot_xmin = 550;
  plot_xmax = 800;
  nspectra = 2;
  const double a[] = {-50, -2, 0.5, 1}, b[] = {99, 0, -1, 0.25};
  for (int i = 1; i <= 4; ++i) spec[1]->y[i] = a[i - 1], spec[2]->y[i] = b[i - 1];
  autoscale_y();  // channel 1 (500 nm) lies outside
  // Inside the x range the extremes are -2 and 1. Both ends move out by 5 % of the larger
  // magnitude, which is 0.1, giving -2.1 and 1.1.
  EXPECT_DOUBLE_EQ(plot_ymin, -2.1);
  EXPECT_DOUBLE_EQ(plot_ymax, 1.1);

  for (int i = 1; i <= 4; ++i) spec[1]->y[i] = spec[2]->y[i] = 0;
  autoscale_y();
  // All zeros give no magnitude to take 5 % of, so the range becomes -0.1 to 0.1.
  EXPECT_EQ(plot_ymin, -0.1);
  EXPECT_EQ(plot_ymax, 0.1);

  plot_xmin = 900, plot_xmax = 950, plot_ymin = 0, plot_ymax = 3;
  autoscale_y();  // nothing inside: the previous range widened by 5 % of its larger end
  EXPECT_DOUBLE_EQ(plot_ymin, -0.15);
  EXPECT_DOUBLE_EQ(plot_ymax, 3.15);
}

TEST_F(PlotHelpers, LegendNameAndCaption) {
  fl_ShowFilename = true;
  fl_path = false;
  // fl_path false strips the folder; fl_ShowFilename false hides the name entirely.
  EXPECT_EQ(legend_name("data\\meas\\R1.txt"), "R1.txt");
  fl_path = true;
  EXPECT_EQ(legend_name("data\\meas\\R1.txt"), "data\\meas\\R1.txt");
  fl_ShowFilename = false;
  EXPECT_EQ(legend_name("data\\meas\\R1.txt"), "");

  struct caption_case {
    int type;
    bool radiance;
    const char* caption;
  };
  const caption_case cases[] = {
      {0, true, "Downwelling irradiance (mW m^-2 nm^-1)"},
      {8, true, "Downwelling irradiance (mW m^-2 nm^-1)"},
      {1, true, "Upwelling radiance (mW m^-2 nm^-1 sr^-1)"},
      {9, true, "Remote sensing reflectance (sr^-1)"},
      {4, true, "Surface reflectance (sr^-1)"},
      {6, true, "Attenuation of downwelling irradiance (m^-1)"},
      {7, true, "Bottom reflectance (sr^-1)"},
      {7, false, "Bottom reflectance"},
      {12, true, "Bottom reflectance"},  // unknown type: unchanged
  };
  // Rows run in order, and an unknown type keeps the caption before it, so the type 12 row depends
  // on the type 7 row above it.
  for (const caption_case& c : cases) {
    spec_type = static_cast<std::uint8_t>(c.type);
    flag_L = c.radiance;
    set_y_caption();
    EXPECT_EQ(y_axis_caption, c.caption) << c.type;
  }
}

// Adds a temporary folder for table files and a scripted platform whose messages the tests
// inspect.
class ColourTable : public testing::state_test {
 protected:
  testing::temp_folder dir_;
  testing::scoped_platform platform_;
};

TEST_F(ColourTable, ValueToColour) {
  for (int k = 0; k <= 255; ++k) {
    LUT_R[k] = static_cast<std::uint8_t>(k);
    LUT_G[k] = static_cast<std::uint8_t>(255 - k);
    LUT_B[k] = static_cast<std::uint8_t>(k / 2);
  }
  // Colours pack red in the low byte, green in the next and blue in the third, built here from the
  // test table R = k, G = 255 - k, B = k/2.
  const auto entry = [](int e) { return colour(e + 256 * (255 - e) + 65536 * (e / 2)); };
  EXPECT_EQ(value_to_colour(0, 10), entry(0));
  EXPECT_EQ(value_to_colour(10, 10), entry(255));
  // The value is scaled as value over maximum times 255 and rounded half to even; values above the
  // maximum clamp to 255, values below 0 clamp to 0.
  EXPECT_EQ(value_to_colour(5, 10), entry(128));  // 127.5 goes to the even 128
  EXPECT_EQ(value_to_colour(1, 2), entry(128));
  EXPECT_EQ(value_to_colour(3, 10), entry(76));  // 76.5 -> 76
  EXPECT_EQ(value_to_colour(20, 10), entry(255));
  EXPECT_EQ(value_to_colour(-1, 10), entry(0));
  // A maximum of zero or less gives 0xFF0000, which under this packing is blue only.
  EXPECT_EQ(value_to_colour(3, 0), 0xFF0000u);  // pure blue
  EXPECT_EQ(value_to_colour(3, -1), 0xFF0000u);
}

TEST_F(ColourTable, ReadLUT) {
  std::string bytes(768, '\0');
  // The file holds 256 red bytes, then 256 green, then 256 blue; byte k is (k*7) mod 256, so every
  // position can be told apart.
  for (int k = 0; k < 768; ++k) bytes[k] = static_cast<char>((k * 7) & 0xFF);
  LUT_file = dir_.file("t.lut");
  testing::write_file(LUT_file, bytes);
  EXPECT_TRUE(read_LUT());
  EXPECT_EQ(LUT_R[1], 7);
  // G[0] is byte 256 and B[255] is byte 767.
  EXPECT_EQ(LUT_G[0], (256 * 7) & 0xFF);
  EXPECT_EQ(LUT_B[255], (767 * 7) & 0xFF);

  // A short file leaves the entries it does not reach.
  testing::write_file(LUT_file, std::string(300, '\x01'));
  EXPECT_TRUE(read_LUT());
  EXPECT_EQ(LUT_R[255], 1);
  // 300 bytes fill all red entries and green 0 to 43. G[44] is byte 300 of the earlier file, so it
  // keeps 300*7 mod 256.
  EXPECT_EQ(LUT_G[43], 1);
  EXPECT_EQ(LUT_G[44], (300 * 7) & 0xFF);
  EXPECT_TRUE(platform_.p.messages.empty());

  // A missing table is a message naming the file, and the table stays.
  LUT_file = dir_.file("none.lut");
  EXPECT_FALSE(read_LUT());
  ASSERT_EQ(platform_.p.messages.size(), 1u);
  EXPECT_EQ(platform_.p.messages[0].kind, message_kind::error);
  EXPECT_NE(platform_.p.messages[0].text.find("none.lut"), std::string::npos);
  EXPECT_EQ(LUT_R[255], 1);
  LUT_file = dir_.path();  // a folder is no table either
  EXPECT_FALSE(read_LUT());
}

// A table that exists but cannot be read is reported with the reason, not as missing.
TEST_F(ColourTable, ATableThatCannotBeReadNamesTheCause) {
  testing::write_file(dir_.file("locked.lut"), std::string(768, '\x02'));
  // Removing every permission makes opening fail, except for a user who bypasses permissions,
  // handled below.
  std::filesystem::permissions(dir_.file("locked.lut"), std::filesystem::perms::none);
  const struct unreadable_case {
    std::string file;
    std::string message;
  } cases[] = {
      {dir_.path(), "ERROR: File " + dir_.path() + " cannot be read: it is a folder"},
      {dir_.file("locked.lut"),
       "ERROR: File " + dir_.file("locked.lut") + " cannot be read: Permission denied"},
  };
  for (const unreadable_case& c : cases) {
    SCOPED_TRACE(c.file);
    // A user who may read anything (root) has no file without read permission.
    if (c.file == dir_.file("locked.lut") && ::access(c.file.c_str(), R_OK) == 0) continue;
    platform_.p.messages.clear();
    LUT_file = c.file;
    EXPECT_FALSE(read_LUT());
    ASSERT_EQ(platform_.p.messages.size(), 1u);
    EXPECT_EQ(platform_.p.messages[0].text, c.message);
  }
  // Owner permissions are put back so the temporary folder can be removed.
  std::filesystem::permissions(dir_.file("locked.lut"), std::filesystem::perms::owner_all);
}

// After a failed read, the tables hold data/rainbow.lut from the source tree, laid out as 256-byte
// red, green and blue blocks.
TEST_F(ColourTable, WithoutATableFileTheBundledTableIsBuiltIn) {
  const std::string bundled =
      testing::read_file(std::string(KEMU_SOURCE_DIR) + "/data/rainbow.lut");
  ASSERT_EQ(bundled.size(), 768u);
  LUT_file = dir_.file("missing.lut");
  EXPECT_FALSE(read_LUT());
  for (int k = 0; k <= 255; ++k) {
    ASSERT_EQ(LUT_R[k], static_cast<std::uint8_t>(bundled[k])) << k;
    ASSERT_EQ(LUT_G[k], static_cast<std::uint8_t>(bundled[256 + k])) << k;
    ASSERT_EQ(LUT_B[k], static_cast<std::uint8_t>(bundled[512 + k])) << k;
  }
}

}  // namespace
}  // namespace kemu
