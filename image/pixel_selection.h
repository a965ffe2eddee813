// What the user selects in the image window, without the window: the pixel under a point of the
// preview, the rectangle that a drag marks, its mean and standard-deviation spectra over the used
// pixels, the texts of the two lines below the preview, and the bands the band explorer shows.
// A rectangle runs from its first column and line to one before its end, as the image inversion
// takes the selection. Reads the image settings (hsi_*), image_left, image_top, mask_2D, cube_RGB
// and the map information; writes rect_*, the selection sel_*, hsi_file, flag_image_avg,
// flag_from_image (set only by a pixel or mean the plot takes) and band_offset_*.
#pragma once

#include <string>

#include "core/state.h"

namespace kemu {

// The rectangle last dragged, in image pixels: first column and line, and one beyond the last.
extern int rect_x1, rect_y1, rect_x2, rect_y2;
// The band explorer's distances of the green and red band from the blue band.
extern int band_offset_G, band_offset_R;

// The pixel under point (x, y) of the scrolled client area; false when the point is not on the
// preview.
bool pixel_at(int x, int y, int& column, int& line);

// rect_* from a drag between client points a and b: the smaller ends, and one beyond the larger.
void mark_rectangle(int ax, int ay, int bx, int by);

// Mean (into mean) and standard deviation (into stddev) of bands 1..hsi_bands over the used
// pixels of columns x1..x2 - 1 and lines y1..y2 - 1 of the image hsi_file->FName. A variance that
// rounding makes negative counts as 0; with no used pixel both are 0. Returns the pixels counted.
int rectangle_statistics(int x1, int y1, int x2, int y2, spektrum& mean, spektrum& stddev);

// "values that are not numbers or infinite between A and B nm (bands first to last)": the words
// for bands that no plot and no fit can take.
std::string not_finite_values_text(int first_band, int last_band);

// The same words for the bands of y (1 to hsi_bands, within the grid) from its first to its last
// value that is not finite; empty when all of them are finite.
std::string not_finite_bands_text(const spektrum& y);

// The statistics of the marked rectangle: nothing (false) unless rect_x1 and rect_y1 lie in the
// image; the end is limited to the image. A mean with values that are not numbers or infinite,
// or a rectangle without a used pixel where a pixel holds such values, changes nothing more and is
// named in not_finite (else emptied); otherwise the selection becomes the rectangle, the means go
// into hsi_file and the standard deviations into stddev.
bool average_rectangle(spektrum& stddev, std::string& not_finite);

// The clicked pixel becomes the selection (first and last column and line alike), the plot no
// longer shows a rectangle's mean (flag_image_avg cleared), and its spectrum is read into
// hsi_file. A spectrum with values that are not numbers or infinite (of an image, not of a result
// image) changes nothing more and is named in not_finite (else emptied).
void select_pixel(int column, int line, std::string& not_finite);

// The two lines below the preview for pixel (column, line): while flag_image_avg the mean (from
// hsi_file) and deviation (from stddev) of the shown bands, else the position (pixel, map or
// matrix coordinates) and the shown bands' values (of a result image's pixel without a fit, that
// it is masked).
struct position_texts {
  std::string xy;
  std::string values;
};
position_texts describe_pixel(int column, int line, const spektrum& stddev);

// ---- band explorer ----
// Remembers the distances of the green and red band from the blue band.
void start_band_explorer();
// Shows band `position` in blue and the others at their distances (in three-band mode; else all
// three at it), each within 1..hsi_bands.
void explore_band(int position);
// The band animation shows position (it runs from 2 in steps of 2) while the red band stays in
// the image.
bool animation_shows(int position);
// "N nm": the wavelength of band b on the grid, rounded.
std::string band_wavelength_text(int b);

}  // namespace kemu
