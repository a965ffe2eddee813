#include "image/preview.h"

#include <algorithm>
#include <cmath>

#include "core/colour_table.h"
#include "core/numbers.h"
#include "core/spectra_tables.h"
#include "image/image_file.h"

namespace kemu {

frame_byte preview_R, preview_G, preview_B;
float stretch_max_R = 0, stretch_max_G = 0, stretch_max_B = 0;
preview_raster preview_image;

namespace {

const bool hooked = add_reset_hook([] {
  preview_R.clear();
  preview_G.clear();
  preview_B.clear();
  stretch_max_R = stretch_max_G = stretch_max_B = 0;
  preview_image.resize(0, 0);
});

void size_plane(frame_byte& plane) {
  plane.assign(static_cast<std::size_t>(std::max(hsi_samples, 0)),
               line_byte(static_cast<std::size_t>(std::max(hsi_lines, 0)), 0));
}

// Raises each plane's maximum by the used pixels of columns x1..x2 and lines z1..z2 whose absolute
// value exceeds it (the value keeps its sign). False when none of them is used.
bool plane_maxima(int x1, int x2, int z1, int z2, float (&maximum)[3]) {
  bool any = false;
  for (int z = z1; z <= z2; ++z)
    for (int x = x1; x <= x2; ++x) {
      if (!pixel_used(x, z)) continue;
      any = true;
      for (int p = 0; p < 3; ++p) {
        const float v = cube_RGB(x, z, p);
        if (std::fabs(v) > maximum[p]) maximum[p] = v;
      }
    }
  return any;
}

}  // namespace

void preview_raster::resize(int w, int h) {
  if (w <= 0 || h <= 0) w = h = 0;
  width = w;
  height = h;
  pixels.assign(static_cast<std::size_t>(w) * h, 0);
}

colour preview_raster::at(int x, int y) const {
  if (x < 0 || x >= width) throw_index_error(x, 0, width - 1);
  if (y < 0 || y >= height) throw_index_error(y, 0, height - 1);
  return pixels[static_cast<std::size_t>(y) * width + x];
}

std::uint8_t to_byte(double x) {
  if (std::isnan(x)) return 0;
  const double a = std::fabs(x);
  if (a >= 255) return 255;
  return static_cast<std::uint8_t>(round_half_even(a));
}

void determine_range_RGB(int xmin, int xmax) {
  if (hsi_samples < 1 || hsi_lines < 1) return;
  xmin = std::clamp(xmin, 0, hsi_samples - 1);
  xmax = std::clamp(xmax, 0, hsi_samples - 1);
  float maximum[3];
  for (int p = 0; p < 3; ++p) maximum[p] = cube_RGB(xmin, 0, p);
  // The selection ends one beyond its last column and line, as a drag marks it. A click sets only
  // its first corner: a selection that holds no used pixel limits nothing.
  const bool limited = sel_x2 > sel_x1 && sel_y2 > sel_y1 &&
                       plane_maxima(std::max(xmin, sel_x1), std::min(xmax, sel_x2 - 1),
                                    std::max(sel_y1, 0), std::min(sel_y2, hsi_lines) - 1, maximum);
  if (!limited) plane_maxima(xmin, xmax, 0, hsi_lines - 1, maximum);
  float* const stretch[3] = {&stretch_max_R, &stretch_max_G, &stretch_max_B};
  for (int p = 0; p < 3; ++p) {
    if (std::fabs(maximum[p]) > 1e-12) *stretch[p] = maximum[p];
    if (std::fabs(*stretch[p]) < 1e-12) *stretch[p] = 1e-12f;
  }
}

void create_RGB(int xmin, int xmax) {
  if (!hsi_RGB_mode) hsi_band_R = hsi_band_G = hsi_band_B;
  size_plane(preview_R);
  size_plane(preview_G);
  size_plane(preview_B);
  // No column range given: the stretch comes from every column of the image (taking the line
  // count here would leave most of a wide image saturated).
  if (xmin == xmax) {
    xmin = 0;
    xmax = hsi_samples - 1;
  }
  determine_range_RGB(xmin, xmax);
  if (fl_join_bands) {
    const float m = std::max({stretch_max_R, stretch_max_G, stretch_max_B});
    stretch_max_R = stretch_max_G = stretch_max_B = m;
  }
  // Without the colour table the bytes are shown as they are. The table is shared with the plot's
  // curves and the CalVal points, so it is left as it is (an identity ramp would make them grey).
  const bool lut = !hsi_RGB_mode && fl_LUT;
  if (lut) read_LUT();
  const double m0 = mask_min;
  const double c = contrast;
  const double maxima[3] = {stretch_max_R, stretch_max_G, stretch_max_B};
  frame_byte* const planes[3] = {&preview_R, &preview_G, &preview_B};
  const std::uint8_t masked[3] = {static_cast<std::uint8_t>(color_mask & 0xFF),
                                  static_cast<std::uint8_t>((color_mask >> 8) & 0xFF),
                                  static_cast<std::uint8_t>((color_mask >> 16) & 0xFF)};
  for (int x = 0; x < hsi_samples; ++x)
    for (int z = 0; z < hsi_lines; ++z) {
      if (pixel_used(x, z)) {
        std::uint8_t bytes[3];
        for (int p = 0; p < 3; ++p)
          bytes[p] =
              to_byte(c * 255 * (static_cast<double>(cube_RGB(x, z, p)) - m0) / (maxima[p] - m0));
        if (lut) {
          bytes[0] = LUT_R[bytes[0]];
          bytes[1] = LUT_G[bytes[1]];
          bytes[2] = LUT_B[bytes[2]];
        }
        for (int p = 0; p < 3; ++p) (*planes[p])[x][z] = bytes[p];
      } else {
        for (int p = 0; p < 3; ++p) (*planes[p])[x][z] = masked[p];
      }
    }
}

void build_preview(int wPrv, int hPrv) {
  const int planes_w = static_cast<int>(preview_R.size());
  const int planes_h = planes_w > 0 ? static_cast<int>(preview_R[0].size()) : 0;
  if (wPrv > planes_w) throw_index_error(wPrv - 1, 0, planes_w - 1);
  if (hPrv > planes_h) throw_index_error(hPrv - 1, 0, planes_h - 1);
  preview_image.resize(wPrv, hPrv);
  for (int i = 0; i < preview_image.height; ++i)
    for (int j = 0; j < preview_image.width; ++j)
      preview_image.set(
          j, i,
          static_cast<colour>(preview_R[j][i]) + 256u * preview_G[j][i] + 65536u * preview_B[j][i]);
}

std::vector<colour> colour_scale(int width) {
  std::vector<colour> columns(static_cast<std::size_t>(std::max(width, 0)));
  for (int i = 0; i < width; ++i) {
    const std::uint8_t e = to_byte(static_cast<double>(i) * 255 * contrast / width);
    columns[i] = static_cast<colour>(LUT_R[e]) + 256u * LUT_G[e] + 65536u * LUT_B[e];
  }
  return columns;
}

void mark_preview_pixel(int x, int f, int farbe) {
  preview_image.set(x, f, static_cast<colour>(std::clamp(farbe, 0, 255)) * 65793u);
}

void release_image_data() {
  line_single().swap(HSI_4);
  frame_byte().swap(preview_R);
  frame_byte().swap(preview_G);
  frame_byte().swap(preview_B);
  preview_image = preview_raster();
  cube_fitresult = image_cube();
  frame_bool().swap(mask_2D);
}

void outline_preview_rectangle(int xmin, int xmax, int ymin, int ymax, colour farbe) {
  for (int x = xmin; x <= xmax; ++x) {
    preview_image.set(x, ymin, farbe);
    preview_image.set(x, ymax, farbe);
  }
  for (int y = ymin; y <= ymax; ++y) {
    preview_image.set(xmin, y, farbe);
    preview_image.set(xmax, y, farbe);
  }
}

}  // namespace kemu
