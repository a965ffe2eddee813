// Whether the bands of the open image have their place on the wavelength grid. A pixel's band k
// is fitted as channel k of the grid, which is meaningful only when channel k lies at the band's
// wavelength (the grid is the image's own, made from its header's wavelengths, or one whose first
// channels are its bands) or, for bands of unknown wavelength, when the grid of the data format
// has no more channels than the image has bands. Reads hsi_file, hsi_bands, fl_ENVI, the grid
// (x_axis, Nchannels and its settings); wavelengths in nm.
#pragma once

#include <string>
#include <vector>

namespace kemu {

// Kept by the header reader: the band wavelengths (after the x scale) of the image whose header
// it read last, none when that header held no wavelength list or the image has no header.
void note_band_wavelengths(const std::string& image, std::vector<double> wavelengths);

// A wavelength with up to 7 significant digits, without trailing zeros, and " nm".
std::string nm_text(double x);

// "" when every band of the image hsi_file names has its place on the grid; else why not,
// naming the image, its bands and the grid.
std::string bands_off_grid_problem();
// Refuses a run on the image's pixels with that problem (a kemu::run_error).
void refuse_bands_off_grid();

}  // namespace kemu
