/*
 * Maps plot values to pixels inside the area left free by the panels and margins, and derives
 * ticks, the automatic y range, legend text and the y caption from the shared plot settings.
 */
#include "core/plot_helpers.h"

#include <cmath>
#include <iterator>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/state.h"

namespace kemu {

namespace {

int to_pixel(double offset, double fraction, int span) {
  // Equal plot range ends make the fraction 0/0, which is caught here before rounding.
  if (!std::isfinite(fraction))
    throw run_error("Invalid floating point operation: empty plot range");
  const double p = offset + round_half_even(fraction * span);
  if (!(p >= 0 && p <= 65535))
    throw range_error("Range check error: pixel " + format_number(p, 6) + " outside 0..65535");
  return static_cast<int>(p);
}

}  // namespace

int x_to_pixel(double x, int width) {
  if (x <= plot_xmin) {
    x = plot_xmin;
  } else if (x >= plot_xmax) {
    x = plot_xmax;
  }
  const int span = width - panel_width - plot_margin_left - plot_margin_right;
  return to_pixel(panel_width + plot_margin_left, (x - plot_xmin) / (plot_xmax - plot_xmin), span);
}

int y_to_pixel(double y, int height) {
  if (y <= plot_ymin) {
    y = plot_ymin;
  } else if (y >= plot_ymax) {
    y = plot_ymax;
  }
  const int span = height - plot_margin_top - plot_margin_bottom - bottom_panel_height;
  // The fraction is measured down from plot_ymax, so plot_ymax maps to row plot_margin_top and
  // plot_ymin to plot_margin_top + span.
  return to_pixel(plot_margin_top, (plot_ymax - y) / (plot_ymax - plot_ymin), span);
}

void tick_spacing(double lo, double hi, double& first, double& step, int& count) {
  const double raw = (hi - lo) / 3;
  const int e = decimal_exponent(raw);
  const double power = std::pow(10.0, e);
  const double m = raw / power;
  // Example: if m comes out 3.3 the step is 2 times 10^e; 7.1 gives 5 times 10^e.
  const double multiplier = m >= 5 ? 5 : m >= 2 ? 2 : 1;
  step = multiplier * power;
  // trunc rounds toward zero, so lo 0.35 with step 0.2 gives 0.2, stepped up to 0.4, while lo
  // -0.35 gives -0.2 directly.
  first = step * std::trunc(lo / step);
  if (first < lo) first += step;
  count = 0;
  double sum = first;
  // count is the number of ticks first, first + step, ... within hi, at least 1 even when first
  // exceeds hi; the cap stops a tiny step.
  do {
    sum += step;
    ++count;
  } while (sum <= hi && count < 1000000);
}

void autoscale_y() {
  double lo = plot_ymin, hi = plot_ymax;
  bool first = true;
  for (int k = 1; k <= nspectra; ++k) {
    const Attr_spec& s = *spec[k];
    for (int ch = 1; ch <= Nchannels; ++ch) {
      const double lambda = x_axis->y[ch];
      if (lambda < plot_xmin || lambda > plot_xmax) continue;
      const double v = s.y[ch];
      // When no channel lies within the x range, lo and hi keep the current range, which is then
      // only widened.
      if (first) {
        lo = hi = v;
        first = false;
      } else if (v < lo) {
        lo = v;
      } else if (v > hi) {
        hi = v;
      }
    }
  }
  // Example: lo -2 and hi 10 give margin 0.5 and the range -2.5..10.5.
  const double margin = 0.05 * (std::fabs(hi) > std::fabs(lo) ? std::fabs(hi) : std::fabs(lo));
  plot_ymin = lo - margin;
  plot_ymax = hi + margin;
  // All zeros would leave equal ends, which y_to_pixel rejects.
  if (lo == 0 && hi == 0) {
    plot_ymin = -0.1;
    plot_ymax = 0.1;
  }
}

std::string legend_name(const std::string& file_name) {
  if (!fl_ShowFilename) return {};
  return fl_path ? file_name : file_name_of(file_name);
}

void set_y_caption() {
  // By spectrum type; type 7 depends on the radiance sensor.
  static const char* const captions[] = {
      "Downwelling irradiance (mW m^-2 nm^-1)",
      "Upwelling radiance (mW m^-2 nm^-1 sr^-1)",
      "Remote sensing reflectance (sr^-1)",
      "Irradiance reflectance",
      "Surface reflectance (sr^-1)",
      "Absorption (m^-1)",
      "Attenuation of downwelling irradiance (m^-1)",
      nullptr,
      "Downwelling irradiance (mW m^-2 nm^-1)",
      "Remote sensing reflectance (sr^-1)",
  };
  if (spec_type == 7) {
    y_axis_caption = flag_L ? "Bottom reflectance (sr^-1)" : "Bottom reflectance";
  } else if (spec_type < std::size(captions)) {
    y_axis_caption = captions[spec_type];
  }
}

void empty_plot() {
  nspectra = 0;
  meas_name.clear();
  set_y_caption();
}

}  // namespace kemu
