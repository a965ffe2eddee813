#include "core/spectrum_operations.h"

#include <cmath>
#include <random>

#include "core/numbers.h"

namespace kemu {

namespace {

// The uniform source is std::mt19937_64, whose sequence is fixed by the standard; the normal
// numbers come from the polar method, which needs only sqrt and log, so that 32- and 64-bit builds
// draw the same numbers (std::normal_distribution is not specified exactly).
struct noise_source {
  std::mt19937_64 engine;
  bool seeded = false;
  bool has_spare = false;
  double spare = 0;
};

noise_source& source() {
  static noise_source s;
  return s;
}

// Uniform in [-1, 1) from the top 53 bits.
double uniform_pm1(std::mt19937_64& e) {
  return static_cast<double>(e() >> 11) * 0x1p-52 - 1.0;
}

double gaussian(double v, double sigma) {
  return v + sigma * standard_normal();
}

}  // namespace

void seed_noise(std::uint64_t seed) {
  noise_source& s = source();
  s.engine.seed(seed);
  s.seeded = true;
  s.has_spare = false;
}

double standard_normal() {
  noise_source& s = source();
  if (!s.seeded) {
    std::random_device rd;
    seed_noise((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
  }
  if (s.has_spare) {
    s.has_spare = false;
    return s.spare;
  }
  double u, v, r;
  do {
    u = uniform_pm1(s.engine);
    v = uniform_pm1(s.engine);
    r = u * u + v * v;
  } while (r >= 1 || r == 0);
  const double m = std::sqrt(-2 * std::log(r) / r);
  s.spare = v * m;
  s.has_spare = true;
  return u * m;
}

void apply_offset_scale(spektrum& values) {
  if (fl_offset) {
    for (int i = 1; i <= max_channels; ++i)
      values[i] = values[i] + (fl_offset_c ? ofs_value : offset->y[i]);
  }
  if (fl_scale) {
    for (int i = 1; i <= max_channels; ++i)
      values[i] = values[i] * (fl_scale_c ? scale_value : scale->y[i]);
  }
}

void manipulate_measurement(spektrum& values) {
  if (fl_offset)
    for (int i = 1; i <= max_channels; ++i) values[i] = values[i] - offset->y[i];
  if (fl_scale)
    for (int i = 1; i <= max_channels; ++i) values[i] = values[i] * scale->y[i];
}

void apply_noise_resolution(spektrum& values) {
  if (!fl_radiom && !fl_noise) return;
  const bool quantise = dynamics > 1e-12;
  for (int i = 1; i <= max_channels; ++i) {
    double v = values[i];
    if (fl_noise) {
      const double sigma = fl_noise_c ? noise_value : noise->y[i];
      v = gaussian(v, sigma);
    }
    if (fl_radiom && quantise) v = dynamics * round_half_even(v / dynamics);
    values[i] = v;
  }
}

void complete_fractions() {
  if (tbottom_fill < 0) return;
  double s = 0;
  for (int k = 0; k <= 5; ++k) s += fA[k].fw;
  if (std::fabs(s - 1) > 1e-12) fA[tbottom_fill].fw = fA[tbottom_fill].fw - s + 1;
}

}  // namespace kemu
