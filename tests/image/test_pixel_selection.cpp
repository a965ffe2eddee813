// The selection of the image window without a window: the pixel under a point, the rectangle of a
// drag (its end one beyond, as the image inversion takes it), its mean and deviation against
// hand-computed values of a small image, the texts below the preview and the band explorer.
#include <gtest/gtest.h>

#include <cmath>

#include "core/spectra_tables.h"
#include "core/state.h"
#include "image/envi_header.h"
#include "image/image_file.h"
#include "image/image_view.h"
#include "image/pixel_selection.h"
#include "tests/image/image_fixture.h"

namespace kemu {
namespace {

// 4 columns x 3 lines x 2 bands, float, BIL: band 1 is x + 10 z, band 2 a constant 0.1.
class pixel_selection : public testing::image_test {
 protected:
  void SetUp() override {
    image_test::SetUp();
    hsi_samples = 4;
    hsi_lines = 3;
    hsi_bands = 2;
    hsi_data_type = 4;
    hsi_interleave = 0;
    hsi_header_offset = 0;
    hsi_file->FName = write_image("small.bil", 4, 3, 2, 4, false,
                                  [](int x, int z, int b) { return b == 1 ? x + 10.0 * z : 0.1; });
    mask_2D.assign(4, line_bool(3, true));
  }
  spektrum mean, deviation;
};

TEST_F(pixel_selection, the_rectangle_mean_takes_the_used_pixels_before_its_end) {
  // Columns 1 and 2, lines 0 and 1: 1, 2, 11, 12.
  EXPECT_EQ(rectangle_statistics(1, 0, 3, 2, mean, deviation), 4);
  EXPECT_DOUBLE_EQ(mean[1], 6.5);
  EXPECT_NEAR(deviation[1], std::sqrt(25.25), 1e-12);
  // Identical values: a variance that rounding makes slightly negative is 0, never NaN.
  EXPECT_NEAR(mean[2], 0.1, 1e-7);
  EXPECT_EQ(deviation[2], 0.0);

  mask_2D[2][1] = false;  // 12 left out
  EXPECT_EQ(rectangle_statistics(1, 0, 3, 2, mean, deviation), 3);
  EXPECT_DOUBLE_EQ(mean[1], 14.0 / 3);

  // No used pixel: means and deviations 0.
  mask_2D.assign(4, line_bool(3, false));
  mean[1] = deviation[1] = 7;
  EXPECT_EQ(rectangle_statistics(0, 0, 4, 3, mean, deviation), 0);
  EXPECT_EQ(mean[1], 0.0);
  EXPECT_EQ(deviation[1], 0.0);
}

TEST_F(pixel_selection, a_drag_marks_its_pixels_and_the_selection_ends_one_beyond) {
  // From column 10, line 10 to column 5, line 20 of an unscrolled preview.
  image_left = 0;
  image_top = 0;
  mark_rectangle(10, 10, 5, 20);
  EXPECT_EQ(rect_x1, 5);
  EXPECT_EQ(rect_y1, 10);
  EXPECT_EQ(rect_x2, 11);
  EXPECT_EQ(rect_y2, 21);

  // Within the small image, from (1, 1) beyond its last column and line.
  image_left = 20;
  image_top = 45;
  mark_rectangle(21, 46, 30, 60);
  std::string not_finite = "left over";
  ASSERT_TRUE(average_rectangle(deviation, not_finite));
  EXPECT_EQ(not_finite, "");
  EXPECT_EQ(rect_x2, 4);
  EXPECT_EQ(rect_y2, 3);
  EXPECT_EQ(sel_x1, 1);
  EXPECT_EQ(sel_y1, 1);
  EXPECT_EQ(sel_x2, 4);
  EXPECT_EQ(sel_y2, 3);
  // Columns 1..3, lines 1..2: mean of x + 10 z is 2 + 15.
  EXPECT_DOUBLE_EQ(hsi_file->y[1], 17.0);

  // A rectangle that starts outside the image changes nothing.
  sel_x1 = 9;
  mark_rectangle(10, 46, 12, 50);
  EXPECT_FALSE(average_rectangle(deviation, not_finite));
  EXPECT_EQ(sel_x1, 9);
}

TEST_F(pixel_selection, a_point_is_on_the_preview_only_within_its_pixels) {
  image_left = 20;
  image_top = 45;
  const struct {
    int x, y;
    bool on;
    int column, line;
  } cases[] = {{20, 45, true, 0, 0},   {23, 47, true, 3, 2},  {24, 45, false, 4, 0},
               {19, 45, false, -1, 0}, {20, 48, false, 0, 3}, {20, 44, false, 0, -1}};
  for (const auto& c : cases) {
    int column = 0, line = 0;
    EXPECT_EQ(pixel_at(c.x, c.y, column, line), c.on) << c.x << "," << c.y;
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(line, c.line);
  }
  std::string not_finite;
  select_pixel(3, 2, not_finite);
  EXPECT_EQ(sel_x1, 3);
  EXPECT_EQ(sel_y1, 2);
  EXPECT_DOUBLE_EQ(hsi_file->y[1], 23.0);
  EXPECT_TRUE(flag_from_image);
}

TEST_F(pixel_selection, the_texts_below_the_preview_show_position_and_values) {
  cube_RGB.resize(4, 3, 4);
  cube_RGB(2, 1, 0) = 0.25f;
  cube_RGB(2, 1, 1) = 12.5f;
  cube_RGB(2, 1, 2) = 3;
  hsi_band_R = 11;
  hsi_band_G = 7;
  hsi_band_B = 2;
  hsi_file->y[2] = 0.5;
  hsi_file->y[7] = 1.5;
  hsi_file->y[11] = 2;
  deviation[2] = 0.01;
  deviation[7] = 0.02;
  deviation[11] = 0.03;
  map_ref_E = 500000;
  map_ref_N = 6000000;
  map_dx = map_dy = 30;
  map_digits = 7;
  const struct {
    const char* what;
    bool rgb, map, eem, average;
    const char* name;
    const char* xy;
    const char* values;
  } cases[] = {
      {"pixel, three bands", true, false, false, false, "", "x=2, y=1", "11=0.25, 7=13, 2=3.0"},
      {"map", true, true, false, false, "", "5999970 N, 500060.0 E", "11=0.25, 7=13, 2=3.0"},
      {"matrix", true, true, true, false, "", "ex = 500060.0 nm, em = 6000030 nm",
       "11=0.25, 7=13, 2=3.0"},
      {"one band, named", false, false, false, false, "blue", "x=2, y=1", "blue=3.0"},
      {"one band", false, false, false, false, "", "x=2, y=1", "Band 2=3.0"},
      {"rectangle, three bands", true, false, false, true, "", "Mean 11=2.0, 7=1.5, 2=0.50",
       "Sigma 11=0.030, 7=0.020, 2=0.010"},
      {"rectangle, one band", false, false, false, true, "", "Mean = 0.50", "Sigma = 0.010"},
  };
  for (const auto& c : cases) {
    hsi_RGB_mode = c.rgb;
    flag_mapinfo = c.map;
    flag_EEM = c.eem;
    flag_image_avg = c.average;
    band_name = c.name;
    const position_texts t = describe_pixel(2, 1, deviation);
    EXPECT_EQ(t.xy, c.xy) << c.what;
    EXPECT_EQ(t.values, c.values) << c.what;
  }
}

TEST_F(pixel_selection, the_band_explorer_keeps_the_distances_within_the_bands) {
  hsi_bands = 40;
  x_axis->y[9] = 484.6;
  EXPECT_EQ(band_wavelength_text(9), "485 nm");
  hsi_RGB_mode = true;
  hsi_band_R = 27;
  hsi_band_G = 16;
  hsi_band_B = 9;
  start_band_explorer();
  explore_band(20);
  EXPECT_EQ(hsi_band_B, 20);
  EXPECT_EQ(hsi_band_G, 27);
  EXPECT_EQ(hsi_band_R, 38);
  explore_band(30);  // red clipped to the last band
  EXPECT_EQ(hsi_band_G, 37);
  EXPECT_EQ(hsi_band_R, 40);
  EXPECT_TRUE(animation_shows(22));
  EXPECT_FALSE(animation_shows(24));

  hsi_RGB_mode = false;  // one band moves all three together
  explore_band(33);
  EXPECT_EQ(hsi_band_G, 33);
  EXPECT_EQ(hsi_band_R, 33);
  EXPECT_TRUE(animation_shows(40));
  EXPECT_FALSE(animation_shows(42));
}

}  // namespace
}  // namespace kemu
