// Calibration and validation points over the image: their pixels from the map information, their
// dots in the preview coloured through the colour table by value (range prv_min..prv_max), and the
// table "cmp_<CalVal file>" that sets each point's measured value beside the bands of its pixel in
// a result image. Reads CalVal, map_ref_E/N, map_dx/dy, map_digits, prv_min, prv_max,
// CalVal_dot_radius, the LUT and the image settings; writes preview_image, hsi_file and slot 1.
#pragma once

#include <string>

#include "core/state.h"

namespace kemu {

// The pixel of position (E, N): column (E - map_ref_E) / map_dx and line (map_ref_N - N) / map_dy,
// rounded (halves to even). False when the position lies outside the image (column and line are
// then still set, clamped to the int range).
bool CalVal_pixel(double E, double N, int& column, int& line);
// Colour table index 0..255 of a measured value.
int CalVal_colour_index(double value);

// Paints the points of CalVal into preview_image (only with positive pixel sizes); the caller
// repaints the window afterwards in every case.
void plot_CalVal_data();
// Name of the comparison table of the CalVal file: "cmp_" + its name, in its folder.
std::string CalVal_table_file();
// For a shown result image (".fit") with positive pixel sizes writes the comparison table; points
// whose pixel lies outside the image get no row. A table that cannot be written is an io_error.
void compare_CalVal_data();

}  // namespace kemu
