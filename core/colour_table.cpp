/*
 * Holds the three 256-entry channel tables that turn a curve index into a colour. They start as a
 * rainbow interpolated between anchor points, and the reset hook rebuilds that rainbow. read_LUT
 * overwrites the tables with a file's bytes through parse_colour_table, which copies them, and
 * apply_colour_table, which spreads them over the channels. value_to_colour scales an index onto
 * 0..255 and packs the three channel values.
 */
#include "core/colour_table.h"

#include <algorithm>
#include <fstream>

#include "core/numbers.h"
#include "core/paths.h"
#include "core/platform.h"

namespace kemu {

namespace {

// The anchors of the bundled rainbow.lut (index, red, green, blue); linear between them, rounded
// halves to even, as data/make_colour_table.py writes the file.
constexpr int anchors[][4] = {{0, 0, 0, 128},   {48, 0, 0, 255},    {96, 0, 255, 255},
                              {144, 0, 255, 0}, {192, 255, 255, 0}, {240, 255, 0, 0},
                              {255, 160, 0, 0}};

// The search stops at the segment whose upper anchor reaches i; the last anchor sits at 255, so it
// stays in range. For i = 72, between 48 and 96, t is 0.5 and green goes 0 to 255, giving 127.5,
// which rounds to the even 128.
checked_array<std::uint8_t, 0, 255> built_in_channel(int c) {
  checked_array<std::uint8_t, 0, 255> table;
  for (int i = 0; i <= 255; ++i) {
    int a = 0;
    while (anchors[a + 1][0] < i) ++a;
    const double t = static_cast<double>(i - anchors[a][0]) / (anchors[a + 1][0] - anchors[a][0]);
    const double v0 = anchors[a][c + 1], v1 = anchors[a + 1][c + 1];
    table[i] = static_cast<std::uint8_t>(round_half_even(v0 + (v1 - v0) * t));
  }
  return table;
}

}  // namespace

checked_array<std::uint8_t, 0, 255> LUT_R = built_in_channel(0), LUT_G = built_in_channel(1),
                                    LUT_B = built_in_channel(2);

namespace {

// The lambda rebuilds the built-in rainbow and is handed to add_reset_hook during static
// initialisation; the stored bool exists only so that the call runs.
const bool reset_registered = add_reset_hook([] {
  LUT_R = built_in_channel(0);
  LUT_G = built_in_channel(1);
  LUT_B = built_in_channel(2);
});

}  // namespace

colour_table_entries parse_colour_table(std::string_view bytes) {
  colour_table_entries t;
  // Bytes past 768 are ignored, and count records how many were copied.
  const std::size_t n = std::min(bytes.size(), t.values.size());
  for (std::size_t k = 0; k < n; ++k) t.values[k] = static_cast<std::uint8_t>(bytes[k]);
  t.count = static_cast<int>(n);
  return t;
}

void apply_colour_table(const colour_table_entries& t) {
  int k = 0;
  // k runs on from red through green to blue, so a 300-byte file rewrites all 256 red entries and
  // the first 44 green ones.
  for (auto* table : {&LUT_R, &LUT_G, &LUT_B})
    for (int i = 0; i <= 255 && k < t.count; ++i, ++k) (*table)[i] = t.values[k];
}

bool read_LUT() {
  const std::string path = resolve_path(LUT_file);
  std::ifstream in;
  // A missing file leaves the stream closed, so the message branch below handles both missing and
  // unopenable files.
  if (file_exists(path)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    const std::string name = LUT_file.empty() ? path : LUT_file;
    const std::string why = open_failure(path);
    const std::string problem = why == file_not_found ? "File " + name + " not found"
                                                      : "File " + name + " cannot be read: " + why;
    // An unattended run shows no preview: it goes on with the built-in table and succeeds.
    if (hide_main_form)
      the_platform().show_message(message_kind::warning, "Colour table",
                                  "WARNING: " + problem +
                                      ". An unattended run shows no image preview; the built-in "
                                      "colour table is used.");
    else
      the_platform().show_message(message_kind::error, "Colour table", "ERROR: " + problem);
    return false;
  }
  // Only the table's bytes are read: a file that is no table may be of any size.
  std::string bytes(768, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // gcount is the number of bytes actually read, so a short file yields only its own entries.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  apply_colour_table(parse_colour_table(bytes));
  return true;
}

colour value_to_colour(int i, int n) {
  if (n <= 0) return 0xFF0000;
  // The product is 64-bit so that large i cannot overflow; i = 3, n = 8 gives 765 / 8 = 95.625,
  // entry 96, and the clamp covers i outside 0..n.
  const long long product = 255LL * i;
  double entry = round_half_even(static_cast<double>(product) / n);
  if (entry < 0) entry = 0;
  if (entry > 255) entry = 255;
  const int e = static_cast<int>(entry);
  return static_cast<colour>(LUT_R[e]) + 256u * LUT_G[e] + 65536u * LUT_B[e];
}

}  // namespace kemu
