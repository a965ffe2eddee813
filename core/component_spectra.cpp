/*
 * Fills global spectrum records channel by channel from settings, using the y values of x_axis as
 * wavelengths in nm, and offers in-place operations on records. Computed records get a caption in
 * ParText and their sim flag set. Channel look-ups go through nearest_channel, so the grid must be
 * loaded first. calc_bbL_shape reads bbL or the absorption of aP[0] as filled before, and
 * normalise_aerosol_spectrum reads E0 over the settings' channel range.
 */
#include "core/component_spectra.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/spectrum_files.h"

namespace kemu {

namespace {

constexpr double tiny = 1e-12;
constexpr double dust_integral = 10000;
constexpr double dust_reference_wavelength = 534.1;

// Channels are 1-based; channel k's wavelength is x_axis->y[k].
double wavelength(int k) {
  return x_axis->y[k];
}

// Exponent of the particles of type II.
double particle_exponent() {
  return flag_fw_values ? n.fw : n.actual;
}

// Width of channel k of the grid: the step to the next channel, at the last channel the step from
// the one before, and 0 on a grid of one channel.
double channel_width(int k) {
  if (k < Nchannels) return wavelength(k + 1) - wavelength(k);
  if (k > 1) return wavelength(k) - wavelength(k - 1);
  return 0;
}

}  // namespace

void calc_bbW() {
  for (int k = 1; k <= Nchannels; ++k) {
    const double r = wavelength(k) / 500;
    // The power is taken as exp of a log, which needs r > 0, so channels at or below tiny get 0;
    // at 400 nm, r = 0.8 and 0.8^-4.32 is about 2.62.
    bbW->y[k] = r > tiny ? bbW500 * std::exp(-4.32 * std::log(r)) : 0;
  }
  bbW->ParText = "Backscattering of pure water (1/m)";
  bbW->sim = true;
}

void calc_aY_exp(double S) {
  for (int k = 1; k <= Nchannels; ++k) {
    const double x = -S * (wavelength(k) - Lambda_0);
    // Clamping the exponent keeps exp finite; with S = 0.014, a channel 50 nm below Lambda_0 gives
    // exp(0.7), about 2.01.
    aY->y[k] = x < -100 ? std::exp(-100.0) : x > 30 ? std::exp(30.0) : std::exp(x);
  }
  aY->ParText = "Normalised Gelbstoff absorption";
  aY->sim = true;
}

void calc_bbS() {
  const double e = particle_exponent();
  for (int k = 1; k <= Nchannels; ++k) {
    const double r = wavelength(k) / Lambda_S;
    bbS->y[k] = r > tiny ? bbMie * std::exp(e * std::log(r)) : 0;
  }
  bbS->ParText = "Specific backscattering coeff. of suspended particles Type II (m^2/g)";
  bbS->sim = true;
}

void calc_bMie() {
  const double e = particle_exponent();
  for (int k = 1; k <= Nchannels; ++k) {
    const double r = wavelength(k) / Lambda_S;
    bMie_spectrum->y[k] = r > tiny ? bMie * std::exp(e * std::log(r)) : 0;
  }
  bMie_spectrum->ParText = "Specific scattering coeff. of suspended particles Type II (m^2/g)";
  bMie_spectrum->sim = true;
}

void calc_bbL_shape() {
  const int L = nearest_channel(Lambda_L);
  // bbL already holds the file's values; dividing by its value at Lambda_L makes that channel 1,
  // and a near-zero divisor becomes 1, leaving the spectrum as it is.
  if (flag_bX_file) {
    double d = bbL->y[L];
    if (std::fabs(d) < tiny) d = 1;
    for (int k = 1; k <= Nchannels; ++k) bbL->y[k] /= d;
  } else {
    const spektrum& a0 = aP[0]->y;
    const double at_L = a0[L];
    for (int k = 1; k <= Nchannels; ++k)
      bbL->y[k] = (std::fabs(a0[k]) > 0.001 && wavelength(k) <= 700) ? at_L / a0[k] : 0;
  }
}

void normalise_aerosol_spectrum() {
  const double a = alpha.fw;
  for (int k = 1; k <= Nchannels; ++k) tM->y[k] = std::exp(-a * std::log(wavelength(k) / Lambda_M));
  // The integral stays on the grid whatever range the settings hold.
  const int first = std::max(range_ch_min, 1);
  const int m = std::min(range_ch_max, Nchannels);
  double s = 0;
  // A rectangle sum using the step to the next channel as width.
  for (int i = first; i <= m - 1; ++i)
    s += E0->y[i] * tM->y[i] * (wavelength(i + 1) - wavelength(i));
  if (m >= 1) {
    // The last channel's width is the step from the one before (on a one-channel grid: none).
    const double width = m > 1 ? wavelength(m) - wavelength(m - 1) : channel_width(m);
    s += E0->y[m] * tM->y[m] * width;
  }
  // b is the factor that brings the integral to 10000; since (lambda/Lambda_M)^-a scales by b when
  // Lambda_M is multiplied by b^(1/a), alpha 1 and b = 2 double Lambda_M.
  const double b = s == 0 ? 0 : dust_integral / s;
  if (b != 1) {
    // Only a positive ratio has a reference wavelength; 0 (no integral) leaves Lambda_M alone.
    if (std::fabs(a) > tiny && b > 0) Lambda_M = Lambda_M * std::exp(std::log(b) / a);
    for (int k = 1; k <= Nchannels; ++k)
      tM->y[k] = std::exp(-a * std::log(wavelength(k) / dust_reference_wavelength));
  }
  // Channels above the grid are zeroed so no stale values remain.
  for (int k = Nchannels + 1; k <= max_channels; ++k) tM->y[k] = 0;
}

void normalise_at(Attr_spec& record, double lambda) {
  const double v = record.y[nearest_channel(lambda)];
  if (std::fabs(v) > tiny)
    for (int k = 1; k <= Nchannels; ++k) record.y[k] /= v;
}

void normalise_to_max(spektrum& values, double lambda1, double lambda2) {
  const int c1 = nearest_channel(lambda1);
  const int c2 = nearest_channel(lambda2);
  double m = std::fabs(values[c1]);
  // Only c1..c2 is searched (just c1 when c2 < c1), but every channel 1..Nchannels is divided.
  for (int i = c1 + 1; i <= c2; ++i)
    if (std::fabs(values[i]) > m) m = std::fabs(values[i]);
  if (std::fabs(m) < tiny) m = 1;
  for (int k = 1; k <= Nchannels; ++k) values[k] /= m;
}

double band_integral(const Attr_spec& record, double lambda1, double lambda2) {
  const int c1 = nearest_channel(lambda1);
  // Only the upper channel is capped at Nchannels; a reversed range returns 0.
  const int c2 = std::min(nearest_channel(lambda2), Nchannels);
  if (c2 < c1) return 0;
  double sum = 0;
  for (int k = c1; k <= c2; ++k) sum += record.y[k];
  // Channels 10..12 holding 1, 2 and 3, with a first-channel width of 5, give 30.
  return sum * channel_width(c1);
}

void smooth_spectrum(Attr_spec& record) {
  // A negative dsmpl counts as 0, which leaves the record unchanged; with dsmpl 1, channel 1
  // averages channels 1 and 2 only.
  const int half = std::max(dsmpl, 0);
  std::array<double, max_channels> means;
  for (int i = 1; i <= Nchannels; ++i) {
    const int lo = std::max(1, i - half);
    const int hi = std::min(Nchannels, i + half);
    double sum = 0;
    for (int j = lo; j <= hi; ++j) sum += record.y[j];
    means[i - 1] = sum / (hi - lo + 1);
  }
  // Means are buffered first so that every window reads unsmoothed values.
  for (int i = 1; i <= Nchannels; ++i) record.y[i] = means[i - 1];
}

void average_range(Attr_spec& record) {
  const int c1 = nearest_channel(E_min);
  const int c2 = nearest_channel(E_max);
  // The range is empty when E_max's nearest channel lies below E_min's.
  if (c2 < c1) {
    record.avg = 0;
    return;
  }
  double sum = 0;
  for (int k = c1; k <= c2; ++k) sum += record.y[k];
  record.avg = sum / (c2 - c1 + 1);
}

void zero_spectrum(Attr_spec& record) {
  for (int k = 1; k <= Nchannels; ++k) record.y[k] = 0;
  record.ParText.clear();
}

}  // namespace kemu
