// The preview of a fit-result image: its few bands hold the fitted parameters, the residual and
// the iteration count, so the display bands and mask that suit the hyperspectral images would
// show nothing. While it is shown, blue, green and red are the first three fitted parameters and
// the used pixels those that were fitted; the settings of the other images come back when the
// window closes. Reads and writes hsi_band_R/G/B, hsi_band_mask, hsi_RGB_mode, hsi_scale_factor,
// mask_2D and n_masked.
#pragma once

namespace kemu {

// Keeps the display bands, the mask band, the three-band switch and the divisor of raw samples
// (before the header is read, which fits the bands to the image's).
void keep_display_bands();
// After the header: blue, green, red := fitted parameters 1, 2, 3 (as far as there are), the mask
// band := the iteration count (the last band).
void choose_result_bands();
// After import_RGB: the pixels with an iteration count of at least 1 are used.
void mask_fitted_pixels();
// Gives back what keep_display_bands kept (nothing when nothing is kept).
void restore_display_bands();

}  // namespace kemu
