/*
 * Tests the preview raster: byte conversion, the contrast stretch over a column range or a
 * selection, mask colouring, the one-band colour table and clipped marks. Each case fills the
 * shared image state through the fixture and calls create_RGB, determine_range_RGB or
 * build_preview. It then reads back the stretch maxima, the byte planes or the packed raster,
 * where a colour is red + 256 green + 65536 blue.
 */
#include <cmath>

#include "core/colour_table.h"
#include "core/spectra_tables.h"
#include "image/image_file.h"
#include "image/preview.h"
#include "tests/image/image_fixture.h"

namespace kemu {
namespace {

using testing::image_test;

// Fixture whose three planes differ only by the factors 1, 2 and 3, so the maxima of planes 1 and
// 2 follow from plane 0.
class Preview : public image_test {
 protected:
  // A 4 x 3 image whose three display planes all hold value(x, z); every pixel used.
  template <class F>
  void planes(F value) {
    hsi_samples = 4;
    hsi_lines = 3;
    hsi_bands = 3;
    cube_RGB.resize(4, 3, 4);
    for (int x = 0; x < 4; ++x)
      for (int z = 0; z < 3; ++z)
        for (int p = 0; p < 3; ++p) cube_RGB(x, z, p) = static_cast<float>(value(x, z) * (p + 1));
    mask_2D.assign(4, line_bool(3, true));
  }
};

TEST_F(Preview, ToByte) {
  // The expected bytes take the magnitude, round half to even and cap at 255: -3.5 gives 4, 2.5
  // gives 2, -1e300 gives 255, and NaN gives 0.
  const std::pair<double, int> cases[] = {{0, 0},       {0.5, 0},      {1.5, 2},     {2.5, 2},
                                          {-3.5, 4},    {254.4, 254},  {254.5, 254}, {255, 255},
                                          {1e300, 255}, {-1e300, 255}, {NAN, 0}};
  for (auto [x, b] : cases) EXPECT_EQ(to_byte(x), b) << x;
}

TEST_F(Preview, ContrastStretchAndMaskColour) {
  planes([](int x, int z) { return x + 4 * z; });  // plane 0 up to 11, plane 1 to 22, plane 2 to 33
  mask_2D[1][0] = false;
  color_mask = 0x00332211;  // red 0x11, green 0x22, blue 0x33
  // A byte is to_byte(255 * contrast * value / maximum), capped at 255.
  contrast = 2;
  create_RGB(0, hsi_lines - 1);
  // The stretch looks at the first hsi_lines columns only (0..2): maximum 2 + 8 = 10 on plane 0.
  EXPECT_EQ(stretch_max_R, 10);
  EXPECT_EQ(stretch_max_G, 20);
  EXPECT_EQ(stretch_max_B, 30);
  // Contrast 2 saturates halfway: value 5 of 10 gives 255, value 2 gives 102.
  EXPECT_EQ(preview_R[1][1], 255);  // 1 + 4
  EXPECT_EQ(preview_R[2][0], 102);
  // Plane 2 at (2, 0) holds 3 * 2 = 6 of maximum 30, the same ratio as plane 0.
  EXPECT_EQ(preview_B[2][0], 102);
  EXPECT_EQ(preview_R[1][0], 0x11);
  EXPECT_EQ(preview_G[1][0], 0x22);
  EXPECT_EQ(preview_B[1][0], 0x33);
  build_preview(4, 3);
  // A masked pixel shows color_mask unchanged in the packed raster.
  EXPECT_EQ(preview_image.at(1, 0), 0x00332211u);
  EXPECT_EQ(preview_image.at(2, 0), 102u + 256u * 102 + 65536u * 102);
}

TEST_F(Preview, NoColumnRangeStretchesOverEveryColumnOfAWideImage) {
  planes([](int x, int z) { return x + 4 * z; });  // 4 columns, 3 lines: maximum 3 + 8 = 11
  // With both column bounds 0, the stretch spans all four columns rather than the first hsi_lines.
  create_RGB(0, 0);
  EXPECT_EQ(stretch_max_R, 11);
  EXPECT_EQ(stretch_max_B, 33);
}

TEST_F(Preview, ValuesBelowTheMaskMinimumShowByTheirDistance) {
  planes([](int x, int z) { return x == 0 && z == 0 ? -5.0 : 10.0; });
  create_RGB(0, 2);
  // The maximum is 10, so 10 gives 255, and -5 gives to_byte(127.5) = 128.
  EXPECT_EQ(preview_R[1][0], 255);
  EXPECT_EQ(preview_R[0][0], 128);  // |255 (-5 - 0) / 10|
}

TEST_F(Preview, StretchFollowsTheSelection) {
  planes([](int x, int z) { return x + 4 * z; });  // maximum 11 at (3, 2); (0, 0) holds 0
  mask_2D[3][0] = false;
  const struct {
    const char* what;
    int x1, y1, x2, y2;
    float maximum;
  } cases[] = {
      {"a dragged rectangle ends one before its ends", 0, 0, 2, 2, 5},
      {"no selection", 0, 0, 0, 0, 11},
      {"the corner a click sets", 2, 1, 0, 0, 11},
      {"a selection of unused pixels", 3, 0, 4, 1, 11},
  };
  for (const auto& c : cases) {
    sel_x1 = c.x1;
    sel_y1 = c.y1;
    sel_x2 = c.x2;
    sel_y2 = c.y2;
    // Set to 99 so that each case shows a fresh maximum; a selection holding only masked pixels
    // gives the whole image's maximum.
    stretch_max_R = 99;
    determine_range_RGB(0, 3);
    EXPECT_EQ(stretch_max_R, c.maximum) << c.what;
  }
}

TEST_F(Preview, PlaneOfZerosKeepsItsMaximum) {
  planes([](int, int) { return 0.0; });
  stretch_max_R = 7;
  stretch_max_G = 0;
  determine_range_RGB(0, 3);
  EXPECT_EQ(stretch_max_R, 7);
  // A zero maximum becomes 1e-12, while a plane with a nonzero earlier maximum keeps it.
  EXPECT_EQ(stretch_max_G, 1e-12f);
}

TEST_F(Preview, OneBandThroughTheColourTable) {
  planes([](int x, int) { return x; });
  hsi_RGB_mode = false;
  hsi_band_B = 3;
  fl_LUT = true;
  // Table of 256 red, then 256 green, then 256 blue bytes: red falls from 255, green rises at half
  // rate, and blue stays at 7.
  std::string table(768, '\0');
  for (int i = 0; i < 256; ++i) {
    table[i] = static_cast<char>(255 - i);
    table[256 + i] = static_cast<char>(i / 2);
    table[512 + i] = static_cast<char>(7);
  }
  LUT_file = dir.file("ramp.lut");
  testing::write_file(LUT_file, table);
  create_RGB(0, 2);
  EXPECT_EQ(hsi_band_R, 3);
  EXPECT_EQ(hsi_band_G, 3);
  // x = 1 of maximum 2 (plane 0): byte 128.
  EXPECT_EQ(preview_R[1][0], 255 - 128);
  EXPECT_EQ(preview_G[1][0], 64);  // plane 1: 2 of 4
  EXPECT_EQ(preview_B[1][0], 7);
  const std::vector<colour> scale = colour_scale(100);
  ASSERT_EQ(scale.size(), 100u);
  // Entry 0 maps byte 0: red 255, green 0, blue 7.
  EXPECT_EQ(scale[0], 255u + 65536u * 7);
  EXPECT_EQ(scale[50], 127u + 256u * 64 + 65536u * 7);  // entry to_byte(127.5) = 128

  // Three-band mode shows the bytes as they are and leaves the shared table alone: the plot's
  // curves and the CalVal points keep their colours.
  hsi_RGB_mode = true;
  create_RGB(0, 2);
  EXPECT_EQ(preview_R[1][0], 128);
  EXPECT_EQ(preview_G[1][0], 128);
  EXPECT_EQ(LUT_R[200], 55);
  EXPECT_EQ(LUT_G[200], 100);
  EXPECT_EQ(LUT_B[3], 7);
}

TEST_F(Preview, MarksStayInsideTheRaster) {
  preview_image.resize(3, 2);
  mark_preview_pixel(2, 1, 128);
  // A grey mark puts one byte in all three colours: 65793 is 1 + 256 + 65536.
  EXPECT_EQ(preview_image.at(2, 1), 128u * 65793);
  mark_preview_pixel(3, 1, 255);
  outline_preview_rectangle(-1, 1, 0, 5, 0xFF);
  EXPECT_EQ(preview_image.at(1, 0), 0xFFu);
  EXPECT_EQ(preview_image.at(1, 1), 0xFFu);
  EXPECT_EQ(preview_image.at(0, 1), 0u);
  EXPECT_THROW(preview_image.at(3, 0), range_error);
}

}  // namespace
}  // namespace kemu
