// Fuzz harness of the spectrum-file parser and of the single-value readers: the first four bytes
// choose the columns, the header lines and the separators (the whole range of their settings), the
// rest is the file's text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/spectrum_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  kemu::spectrum_format format;
  format.x_column = data[0];
  format.y_column = data[1];
  // Header lines come from an int of the settings: small counts are the usual, any is possible.
  format.header_lines = (data[2] & 0x80) ? (data[2] & 0x7f) * 16777259 : data[2];
  format.tab_separated = data[3] & 1;
  const std::string_view text(reinterpret_cast<const char*>(data) + 4, size - 4);
  kemu::parse_spectrum(text, format);
  double value = 0;
  kemu::parse_single_value(text, format.header_lines, format.y_column, value);
  return 0;
}
