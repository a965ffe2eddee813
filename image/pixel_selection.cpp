#include "image/pixel_selection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/numbers.h"
#include "core/spectra_tables.h"
#include "image/envi_header.h"
#include "image/image_file.h"
#include "image/image_view.h"
#include "image/result_display.h"

namespace kemu {

int rect_x1 = 0, rect_y1 = 0, rect_x2 = 0, rect_y2 = 0;
int band_offset_G = 0, band_offset_R = 0;

namespace {

const bool hooked = add_reset_hook([] {
  rect_x1 = rect_y1 = rect_x2 = rect_y2 = 0;
  band_offset_G = band_offset_R = 0;
});

std::string number(double v) {
  return format_number(v, 2);
}

// "R=r, G=g, B=b" with the bands of the three-band preview (their numbers, or names in a result).
std::string three_bands(double r, double g, double b) {
  return band_label(hsi_band_R) + "=" + number(r) + ", " + band_label(hsi_band_G) + "=" +
         number(g) + ", " + band_label(hsi_band_B) + "=" + number(b);
}

// The sums of bands 1..hsi_bands over every pixel of columns x1..x2 - 1 and lines y1..y2 - 1, the
// mask aside: a band that is not finite in one of them is not finite in its sum.
spektrum every_pixel_sum(int x1, int y1, int x2, int y2) {
  const int bands = std::clamp(hsi_bands, 0, max_channels);
  spektrum sum{};
  Attr_spec pixel;
  pixel.FName = hsi_file->FName;
  for (int x = x1; x < x2; ++x)
    for (int z = y1; z < y2; ++z) {
      extract_spektrum(pixel, x, z);
      for (int k = 1; k <= bands; ++k) sum[k] += pixel.y[k];
    }
  return sum;
}

double band_value(const spektrum& s, int band) {
  return band >= 1 && band <= max_channels ? s[band] : 0.0;
}

}  // namespace

bool pixel_at(int x, int y, int& column, int& line) {
  column = x - image_left;
  line = y - image_top;
  return column >= 0 && column < hsi_samples && line >= 0 && line < hsi_lines;
}

void mark_rectangle(int ax, int ay, int bx, int by) {
  rect_x1 = std::min(ax, bx) - image_left;
  rect_y1 = std::min(ay, by) - image_top;
  rect_x2 = rect_x1 + std::abs(bx - ax) + 1;
  rect_y2 = rect_y1 + std::abs(by - ay) + 1;
}

int rectangle_statistics(int x1, int y1, int x2, int y2, spektrum& mean, spektrum& stddev) {
  const int bands = std::clamp(hsi_bands, 0, max_channels);
  std::vector<double> sum(static_cast<std::size_t>(bands) + 1, 0.0);
  std::vector<double> squares(sum.size(), 0.0);
  Attr_spec pixel;
  pixel.FName = hsi_file->FName;
  int count = 0;
  for (int x = x1; x < x2; ++x)
    for (int z = y1; z < y2; ++z) {
      if (!pixel_used(x, z)) continue;
      extract_spektrum(pixel, x, z);
      for (int k = 1; k <= bands; ++k) {
        sum[k] += pixel.y[k];
        squares[k] += pixel.y[k] * pixel.y[k];
      }
      ++count;
    }
  const double n = std::max(count, 1);
  for (int k = 1; k <= bands; ++k) {
    const double m = sum[k] / n;
    mean[k] = m;
    // Identical values can leave a difference just below 0.
    stddev[k] = std::sqrt(std::max(squares[k] / n - m * m, 0.0));
  }
  return count;
}

std::string not_finite_values_text(int first_band, int last_band) {
  return "values that are not numbers or infinite between " +
         format_number(x_axis->y[first_band], 4) + " and " +
         format_number(x_axis->y[last_band], 4) + " nm (bands " + std::to_string(first_band) +
         " to " + std::to_string(last_band) + ")";
}

std::string not_finite_bands_text(const spektrum& y) {
  int first = 0, last = 0;
  for (int b = 1; b <= std::min({hsi_bands, Nchannels, max_channels}); ++b)
    if (!std::isfinite(y[b])) {
      if (first == 0) first = b;
      last = b;
    }
  return first == 0 ? std::string() : not_finite_values_text(first, last);
}

bool average_rectangle(spektrum& stddev, std::string& not_finite) {
  if (rect_x1 < 0 || rect_x1 >= hsi_samples || rect_y1 < 0 || rect_y1 >= hsi_lines) return false;
  rect_x2 = std::min(rect_x2, hsi_samples);
  rect_y2 = std::min(rect_y2, hsi_lines);
  spektrum mean = hsi_file->y, deviation = stddev;
  const bool plotted_from_image = flag_from_image;
  // A pixel whose mask band is not finite fails the mask test: a rectangle that the mask leaves
  // empty while its pixels hold such values is named as they are, not a mean of 0 over nothing.
  not_finite = rectangle_statistics(rect_x1, rect_y1, rect_x2, rect_y2, mean, deviation) > 0
                   ? not_finite_bands_text(mean)
                   : not_finite_bands_text(every_pixel_sum(rect_x1, rect_y1, rect_x2, rect_y2));
  if (!not_finite.empty()) {
    flag_from_image = plotted_from_image;
    return true;
  }
  sel_x1 = rect_x1;
  sel_y1 = rect_y1;
  sel_x2 = rect_x2;
  sel_y2 = rect_y2;
  hsi_file->y = mean;
  stddev = deviation;
  return true;
}

void select_pixel(int column, int line, std::string& not_finite) {
  Attr_spec pixel;
  const bool plotted_from_image = flag_from_image;
  extract_spektrum(pixel, column, line);
  // A result pixel holds fitted values, which no plot takes.
  not_finite = result_image_shown() ? std::string() : not_finite_bands_text(pixel.y);
  // What a saved table names follows the plot, which this pixel joins only when plotted.
  if (!not_finite.empty() || result_image_shown()) flag_from_image = plotted_from_image;
  if (!not_finite.empty()) return;
  // The pixel alone, also after a rectangle: no width or height, and no rectangle's mean shown.
  sel_x1 = sel_x2 = column;
  sel_y1 = sel_y2 = line;
  flag_image_avg = false;
  hsi_file->y = pixel.y;
}

position_texts describe_pixel(int column, int line, const spektrum& stddev) {
  position_texts t;
  if (flag_image_avg) {
    const spektrum& m = hsi_file->y;
    if (hsi_RGB_mode) {
      t.xy = "Mean " + three_bands(band_value(m, hsi_band_R), band_value(m, hsi_band_G),
                                   band_value(m, hsi_band_B));
      t.values =
          "Sigma " + three_bands(band_value(stddev, hsi_band_R), band_value(stddev, hsi_band_G),
                                 band_value(stddev, hsi_band_B));
    } else {
      t.xy = "Mean = " + number(band_value(m, hsi_band_B));
      t.values = "Sigma = " + number(band_value(stddev, hsi_band_B));
    }
    return t;
  }
  if (flag_mapinfo && flag_EEM) {
    t.xy = "ex = " + format_number(map_ref_E + column * map_dx, map_digits) +
           " nm, em = " + format_number(map_ref_N + line * map_dy, map_digits) + " nm";
  } else if (flag_mapinfo) {
    t.xy = format_number(map_ref_N - line * map_dy, map_digits) + " N, " +
           format_number(map_ref_E + column * map_dx, map_digits) + " E";
  } else {
    t.xy = "x=" + std::to_string(column) + ", y=" + std::to_string(line);
  }
  // A result image's mask is its fitted pixels: the zeros of the others are no values.
  if (result_image_shown() && !pixel_used(column, line)) {
    t.values = masked_result_text;
    return t;
  }
  const bool has_planes = column < cube_RGB.samples() && line < cube_RGB.lines();
  const auto plane = [&](int p) { return has_planes ? cube_RGB(column, line, p) : 0.0f; };
  if (hsi_RGB_mode)
    t.values = three_bands(plane(0), plane(1), plane(2));
  else if (const std::string name = shown_band_name(); !name.empty())
    t.values = name + "=" + number(plane(2));
  else
    t.values = "Band " + std::to_string(hsi_band_B) + "=" + number(plane(2));
  return t;
}

void start_band_explorer() {
  band_offset_G = hsi_band_G - hsi_band_B;
  band_offset_R = hsi_band_R - hsi_band_B;
}

void explore_band(int position) {
  const int last = std::max(hsi_bands, 1);
  hsi_band_B = position;
  hsi_band_G = hsi_RGB_mode ? position + band_offset_G : position;
  hsi_band_R = hsi_RGB_mode ? position + band_offset_R : position;
  for (int* b : {&hsi_band_B, &hsi_band_G, &hsi_band_R}) *b = std::clamp(*b, 1, last);
}

bool animation_shows(int position) {
  return position + (hsi_RGB_mode ? band_offset_R : 0) <= hsi_bands;
}

std::string band_wavelength_text(int b) {
  const double w = b >= 1 && b <= max_channels ? x_axis->y[b] : 0.0;
  return std::to_string(round_to_integer(w)) + " nm";
}

}  // namespace kemu
