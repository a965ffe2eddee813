/*
 * Neighbour helpers of the image inversion: set_ranges_avg_2D picks the window of columns,
 * average_fitparameters_2D takes start values from the fit results of line f - 1 and of the
 * columns left of the pixel, and zB_analytical_2D estimates the depth from the mean spectrum of
 * line f.
 */
#include "image/neighbours.h"

#include <algorithm>

#include "core/spectra_tables.h"
#include "core/state.h"
#include "image/image_file.h"
#include "model/estimates.h"
#include "model/fit_engine.h"

namespace kemu {

void set_ranges_avg_2D(int f, int x, int& pixmin, int& pixmax) {
  const int n = avg_window_2D;
  if (n > 1) {
    // Example with integer division: n = 7 and x = 10 give 8..12; n of 1 or less gives only column
    // x - 1.
    pixmin = x - 1 - (n - 3) / 3;
    pixmax = x + 1 + (n - 4) / 3;
  } else {
    pixmin = pixmax = x - 1;
  }
  // The window is shifted back into 0..sel_x2 one column at a time, its other end following
  // while it can; in closed form, so that a window far wider than the image costs nothing.
  if (pixmin < 0) {
    // Example: x = 0 and n = 7 give -2..2, which is shifted to 0..4 when sel_x2 is at least 4.
    const long long shift = -static_cast<long long>(pixmin);
    pixmin = 0;
    if (pixmax < sel_x2) pixmax = static_cast<int>(std::min<long long>(pixmax + shift, sel_x2));
  }
  if (pixmax > sel_x2) {
    const long long shift = static_cast<long long>(pixmax) - sel_x2;
    pixmax = sel_x2;
    if (pixmin > 0) pixmin = static_cast<int>(std::max<long long>(pixmin - shift, 0));
  }
  int count = 0;
  if (f >= 2)
    for (int c = pixmin; c <= pixmax - 1; ++c)
      if (pixel_used(c, f - 1)) ++count;
  for (int c = pixmin; c <= pixmax; ++c)
    if (pixel_used(c, f)) ++count;
  // Two lines were counted, so the count is halved to one line's share; the window then grows
  // right by it if that fits, else left, and is clamped to 0..sel_x2.
  if (f >= 2) count /= 2;
  if (pixmax + count <= sel_x2)
    pixmax += count;
  else
    pixmin -= count;
  pixmin = std::max(pixmin, 0);
  pixmax = std::min(pixmax, sel_x2);
}

void average_fitparameters_2D(int f, int x, int xmin, int xmax) {
  f = std::min(f, hsi_lines - 1);
  xmax = std::min(xmax, hsi_samples - 1);
  int k = 0;
  for (int i = 1; i <= n_parameters; ++i) {
    if (par.fit[i] != 1) continue;
    // k is the position among the fitted parameters, which is the third index of cube_fitresult.
    ++k;
    double sum = 0;
    int count = 0;
    if (f >= 1)
      for (int c = xmin; c <= xmax; ++c)
        if (pixel_used(c, f - 1)) {
          sum += cube_fitresult(c, f - 1, k - 1);
          ++count;
        }
    for (int c = xmin; c <= x - 1; ++c)
      if (pixel_used(c, f)) {
        sum += cube_fitresult(c, f, k - 1);
        ++count;
      }
    if (count > 0) par.c[i] = sum / count;
  }
}

void zB_analytical_2D(int f, int x, int kzB1, int kzB2, int xmin, int xmax) {
  fitpars_to_par();
  // Slot 2 gathers the sums, and slot 1 takes each pixel's spectrum in turn and ends as the mean;
  // without a used pixel, slot 1 keeps its contents.
  Attr_spec& sum = *spec[2];
  Attr_spec& mean = *spec[1];
  for (int k = kzB1; k <= kzB2; ++k) sum.y[k] = 0;
  int count = 0;
  for (int c = xmin; c <= xmax; ++c) {
    if (!pixel_used(c, f)) continue;
    extract_spektrum(mean, c, f);
    for (int k = kzB1; k <= kzB2; ++k) sum.y[k] = sum.y[k] + mean.y[k];
    ++count;
  }
  if (count > 0)
    for (int k = kzB1; k <= kzB2; ++k) mean.y[k] = sum.y[k] / count;
  zB_analytical(1, kzB1, kzB2);
}

}  // namespace kemu
