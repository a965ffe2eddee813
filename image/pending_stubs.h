// Calls of the image header reader into modules that are still being written. Each stub is
// replaced by a call of the real routine when its module lands.
#pragma once

#include <string>

namespace kemu::pending {

// Writes the input spectra resampled to the image's bandwidths into `folder` and reads them back
// for `count` channels. Until the resampling of input spectra lands, the input spectra are loaded
// onto the image's grid without resampling (load_input_spectra).
void resample_input_spectra_for_image(const std::string& folder, int count);

}  // namespace kemu::pending
