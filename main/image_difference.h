// "Subtract HSI": the difference of two images of one layout, second minus first, band by band,
// written as a result image of 32-bit floats (order hsi_interleave_out) named after both images,
// "<first without extension>-<second's name without folder and extension>.DIF", with its ENVI
// header. The layout is that of the image settings or, with fl_ENVI, of the first image's header;
// the second image must have the same (its header, when it has one, and its length). Leaves the
// image settings, hsi_file, fitresult_filename, hsi_bands_out and cube_fitresult as they were;
// curve slots 1 and 2 hold the last pixel's spectra of the first and the second image.
#pragma once

#include <string>

namespace kemu {

std::string difference_file_name(const std::string& first, const std::string& second);

// Writes the difference of the images `first` and `second` (full names) and returns its name; ""
// when the Pause key stopped it, and nothing is written then. An image that does not fit the
// layout, or a result that cannot be written, is a kemu::io_error naming the file; nothing is
// written then either.
std::string subtract_images(const std::string& first, const std::string& second);

// The Tools command: asks for the first and the second image (starting at hsi_file), stops at a
// Cancel, and subtracts them with the busy cursor; a run stopped by the Pause key says so.
void Subtract1Click();

}  // namespace kemu
