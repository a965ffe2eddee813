// The preview of a fit-result image: its few bands hold the fitted parameters, the residual and
// the iteration count, so the display bands and mask that suit the hyperspectral images would
// show nothing. While it is shown, blue, green and red are the first three fitted parameters and
// the used pixels those that were fitted; its bands are named as its header names them, and a
// pixel's values are shown by those names instead of as a spectrum over the grid. The display
// bands and the layout that any image's header sets for it, and the divisor of a result image, are
// kept aside while it is shown and come back when the window closes, so that the settings' band
// numbers always lie inside their band count. Reads and writes hsi_band_R/G/B, hsi_band_mask,
// hsi_RGB_mode, hsi_scale_factor, the image layout (hsi_samples, hsi_lines, hsi_bands, offset,
// data type, interleave, x scale; hsi_byte_order when it closes), mask_2D and n_masked; reads
// band_name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/state.h"

namespace kemu {

// The display bands, the mask band and the three-band switch.
struct shown_bands {
  int red = 0, green = 0, blue = 0, mask = 0;
  bool rgb = false;
};
shown_bands shown_bands_now();
// What the image options dialog may change while an image is shown: the display bands and the
// x and y scales.
struct changeable_options {
  shown_bands bands;
  float lambda_factor = 1, scale_factor = 1;
};
changeable_options changeable_options_now();
// Keeps the display bands, the mask band, the three-band switch, the divisor of raw samples and
// the image layout (before the header of an image is read, which fits the bands to the image's
// and may bring its default bands): bands and layout are the image's own until it closes.
void keep_display_bands();
// Exchanges the display bands and layout in effect (the image's) with those kept, while an image
// is shown.
void swap_display_bands();
// After the image options dialog confirmed while an image is shown: the bands and scales it
// changed (against `before`) are the user's, kept for after the image, also over a result image
// (the y scale of the other images is not replaced, so it stays as it is).
void take_changed_options_as_kept(const changeable_options& before);
// After the header of the result image `image`: blue, green, red := fitted parameters 1, 2, 3 (as
// far as there are), the mask band := the iteration count (the last band); the band names are
// taken from its header. Its divisor is its own too.
void choose_result_bands(const std::string& image);
// After import_RGB: the pixels with an iteration count of at least 1 are used.
void mask_fitted_pixels();
// After an image (not a result image) is shown: says in a warning, once for each band set, that
// the display bands or the mask band of the settings (those keep_display_bands kept) lie beyond
// the image's bands and which bands fit_bands uses instead, naming the image and its band count.
// Nothing when they fit or when the image's header chose its own display bands.
void warn_bands_beyond_image();
// Gives back what keep_display_bands kept (nothing when nothing is kept) and forgets the names.
void restore_display_bands();
// Gives the kept display bands and layout back (nothing when nothing is kept) and keeps them.
void put_back_display_bands();
// Between choose_result_bands and restore_display_bands.
bool result_image_shown();
// Refuses to fit the pixels of a shown result image as spectra, in every mode of the image
// window (a kemu::run_error naming the image); nothing while none is shown.
void refuse_result_image();

// The names of the "band names = { ... }" list of a header text, in band order, without the
// blanks around them; empty when the header has no such list.
std::vector<std::string> parse_band_names(std::string_view header_text);

// How the texts below the preview name band b: by its name in a result image whose header names
// it, else by its number.
std::string band_label(int b);
// The name of the shown band (hsi_band_B): in a result image from its header, else band_name.
std::string shown_band_name();
// "name=value, ..." of bands 1..hsi_bands of a result pixel, "Band b" for a band without a name
// (values with 4 significant digits, the iteration count of the last band as a whole number);
// masked_result_text for a pixel that the result's mask leaves out (no iteration).
std::string result_pixel_text(const spektrum& values);
// What the texts below the preview show of a result pixel that holds no fit.
inline constexpr const char* masked_result_text = "Masked: not fitted";

}  // namespace kemu
