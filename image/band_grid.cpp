/*
 * Checks, before a run on an image's pixels, that band k of the image lies where channel k of the
 * wavelength grid lies, and words the refusal when it does not. The header reader notes the band
 * wavelengths per image name through note_band_wavelengths. bands_off_grid_problem compares them
 * channel by channel when they belong to hsi_file and give one per band; otherwise it accepts only
 * a whole settings grid no longer than the image's bands. refuse_bands_off_grid throws that text
 * as a run_error, and a reset hook clears the notes.
 */
#include "image/band_grid.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/settings_layout.h"
#include "core/spectrum_files.h"
#include "core/state.h"
#include "image/envi_header.h"

namespace kemu {

namespace {

// Compared only while the name equals hsi_file->FName, so the wavelengths of an earlier image are
// never taken.
std::string noted_image;
std::vector<double> noted_wavelengths;

// Clears the notes on each state reset; the constant exists only to run the registration at start.
const bool hooked = add_reset_hook([] {
  noted_image.clear();
  noted_wavelengths.clear();
});

// The channels of the grid the data-format settings give: a computed grid from lambda_min in
// lambda_step steps, or the channels of the wavelength file up to its last one (x_file_max).
// False when fewer channels are in use, as after a header that gave a band count but no
// wavelengths.
bool whole_grid_in_use() {
  if (Nchannels < 1 || Nchannels > max_channels) return false;
  // Compared at float precision with x_file_max, the file's last wavelength.
  if (fl_x_file) return static_cast<float>(x_axis->y[Nchannels]) == x_file_max;
  // For example lambda_min 400, lambda_max 700 and lambda_step 10 give 30 + 1 = 31 channels,
  // capped at max_channels.
  const double channels =
      std::min<double>(round_half_even((lambda_max - lambda_min) / lambda_step) + 1, max_channels);
  return Nchannels == channels;
}

std::string grid_text() {
  const std::string in_use = std::to_string(Nchannels) + " channels in use from " +
                             nm_text(x_axis->y[1]) + " to " + nm_text(x_axis->y[Nchannels]);
  if (fl_x_file) return "the wavelength grid of " + x_axis->FName + " (" + in_use + ")";
  return "the wavelength grid from " + nm_text(lambda_min) + " to " + nm_text(lambda_max) +
         " in steps of " + nm_text(lambda_step) + " (" + in_use + ")";
}

// The number of the settings row that stores `target`.
std::string row_number(const void* target) {
  // "?" when the target is no row of the settings file.
  const std::optional<int> row = settings_row_of(target);
  return row ? std::to_string(*row) : std::string("?");
}

}  // namespace

void note_band_wavelengths(const std::string& image, std::vector<double> wavelengths) {
  noted_image = image;
  noted_wavelengths = std::move(wavelengths);
}

std::string nm_text(double x) {
  std::string t = format_number(x, 7);
  // Trailing zeros go only from plain decimals, so "512.500" becomes "512.5" and "512.000" becomes
  // "512"; exponent forms are kept.
  if (t.find('.') != std::string::npos && t.find_first_of("eE") == std::string::npos) {
    t.erase(t.find_last_not_of('0') + 1);
    if (t.back() == '.') t.pop_back();
  }
  return t + " nm";
}

std::string bands_off_grid_problem() {
  const std::string image = "The image " + hsi_file->FName;
  const std::string bands = std::to_string(hsi_bands) + " bands";
  const std::string refused = ". Nothing was fitted.";
  // Counts outside the arrays are refused before any channel is read.
  if (Nchannels < 1 || Nchannels > max_channels || hsi_bands < 1)
    return image + " has " + bands + ", and the wavelength grid " + std::to_string(Nchannels) +
           " channels" + refused;
  // Known only when the header was read, for this very image, with one wavelength per band.
  const bool known = fl_ENVI && noted_image == hsi_file->FName &&
                     static_cast<int>(noted_wavelengths.size()) == hsi_bands;
  if (known) {
    // Wavelengths pass through the image's wavelength table with 4 significant digits.
    const int n = std::min(hsi_bands, Nchannels);
    for (int k = 1; k <= n; ++k) {
      const double w = noted_wavelengths[static_cast<std::size_t>(k - 1)];
      // Relative tolerance: at 500 nm a channel within 0.25 nm of the band matches.
      if (std::fabs(x_axis->y[k] - w) <= 5e-4 * std::fabs(w)) continue;
      return image + " has " + bands + " from " + nm_text(noted_wavelengths.front()) + " to " +
             nm_text(noted_wavelengths.back()) + ", which are fitted as channels 1 to " +
             std::to_string(n) + " of " + grid_text() + ": band " + std::to_string(k) +
             " lies at " + nm_text(w) + ", channel " + std::to_string(k) + " at " +
             nm_text(x_axis->y[k]) +
             ". Open the image again with the layout from its ENVI header (Options > 2D) to "
             "make its wavelengths the grid" +
             refused;
    }
    return {};
  }
  // Unknown wavelengths pass when the settings grid is whole and has no more channels than the
  // image has bands.
  if (whole_grid_in_use() && Nchannels <= hsi_bands) return {};
  const std::string source = layout_source_text(hsi_file->FName);
  return image + " has " + bands + " of unknown wavelength (" + source +
         (source.starts_with("its ENVI header") ? ", without a wavelength list" : "") +
         "), which are fitted as channels 1 to " + std::to_string(std::min(hsi_bands, Nchannels)) +
         " of " + grid_text() +
         ". Give the image an ENVI header with its wavelengths, the keys \"wavelength = {...}\" "
         "and \"fwhm = {...}\" with one value per band, read with the layout from the ENVI "
         "header (Options > 2D; row " +
         row_number(&fl_ENVI) +
         " of the settings file), or make the grid one channel per band (Options > Data format; "
         "the wavelength file of row " +
         row_number(&x_axis->FName) + " with row " + row_number(&fl_x_file) +
         " set to 1, or xmin, xmax and dx in rows " + row_number(&lambda_min) + " to " +
         row_number(&lambda_step) + ")" + refused;
}

// Throws only when the problem text is not empty.
void refuse_bands_off_grid() {
  if (const std::string problem = bands_off_grid_problem(); !problem.empty())
    throw run_error(problem);
}

}  // namespace kemu
