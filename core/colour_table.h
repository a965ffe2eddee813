// The colour look-up table of series curves and image previews: 256 entries of red, green and blue
// read from the 768-byte file LUT_file (all red bytes, then all green, then all blue).
#pragma once

#include <cstdint>

#include "core/checked_array.h"
#include "core/state.h"

namespace kemu {

// The table in use; until a file is read (and after reset_state), a built-in copy of the bundled
// data/rainbow.lut, so that a missing table file still gives coloured curves and previews.
extern checked_array<std::uint8_t, 0, 255> LUT_R, LUT_G, LUT_B;

// Fills the table from LUT_file (relative names start in the program's folder). A file shorter than
// 768 bytes leaves the entries it does not reach as they were. A file that cannot be opened leaves
// the whole table as it was and shows an error message naming it; the result is then false.
bool read_LUT();

// The colour of curve i of n (red + 256 green + 65536 blue): table entry round(255 i / n), halves
// to even, clamped to 0..255; pure blue when n <= 0.
colour value_to_colour(int i, int n);

}  // namespace kemu
