#include "core/colour_table.h"

#include <fstream>

#include "core/numbers.h"
#include "core/paths.h"
#include "core/platform.h"

namespace kemu {

checked_array<std::uint8_t, 0, 255> LUT_R, LUT_G, LUT_B;

namespace {

const bool reset_registered = add_reset_hook([] {
  LUT_R.fill(0);
  LUT_G.fill(0);
  LUT_B.fill(0);
});

}  // namespace

bool read_LUT() {
  const std::string path = resolve_path(LUT_file);
  std::ifstream in;
  if (file_exists(path)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    the_platform().show_message(
        message_kind::error, "Colour table",
        "ERROR: File " + (LUT_file.empty() ? path : LUT_file) + " not found");
    return false;
  }
  for (auto* table : {&LUT_R, &LUT_G, &LUT_B}) {
    for (int k = 0; k <= 255; ++k) {
      const int c = in.get();
      if (c == std::char_traits<char>::eof()) return true;
      (*table)[k] = static_cast<std::uint8_t>(c);
    }
  }
  return true;
}

colour value_to_colour(int i, int n) {
  if (n <= 0) return 0xFF0000;
  const long long product = 255LL * i;
  double entry = round_half_even(static_cast<double>(product) / n);
  if (entry < 0) entry = 0;
  if (entry > 255) entry = 255;
  const int e = static_cast<int>(entry);
  return static_cast<colour>(LUT_R[e]) + 256u * LUT_G[e] + 65536u * LUT_B[e];
}

}  // namespace kemu
