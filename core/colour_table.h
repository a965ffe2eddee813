// The colour look-up table of series curves and image previews: 256 entries of red, green and blue
// read from the 768-byte file LUT_file (all red bytes, then all green, then all blue).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/checked_array.h"
#include "core/state.h"

namespace kemu {

// The table in use; until a file is read (and after reset_state), a built-in copy of the bundled
// data/rainbow.lut, so that a missing table file still gives coloured curves and previews.
extern checked_array<std::uint8_t, 0, 255> LUT_R, LUT_G, LUT_B;

// The entries a table file gives: its first bytes, up to 768 (all red, then green, then blue).
struct colour_table_entries {
  std::array<std::uint8_t, 768> values{};
  int count = 0;  // bytes the file held, at most 768
};
colour_table_entries parse_colour_table(std::string_view bytes);
// Puts the entries into LUT_R, LUT_G and LUT_B; those a short file does not reach stay.
void apply_colour_table(const colour_table_entries& t);

// Fills the table from LUT_file (relative names start in the program's folder). A file shorter than
// 768 bytes leaves the entries it does not reach as they were. A file that cannot be opened leaves
// the whole table as it was and shows an error message naming it and why ("not found", a folder,
// the system's reason), in an unattended run (hide_main_form) a warning; the result is then false.
bool read_LUT();

// The colour of curve i of n (red + 256 green + 65536 blue): table entry round(255 i / n), halves
// to even, clamped to 0..255; pure blue when n <= 0.
colour value_to_colour(int i, int n);

}  // namespace kemu
