// Fuzz harness of the ENVI-header parser: the first byte sets the band settings the header starts
// from (bit 0 three-band mode off, so that band names are read; the rest the blue band), the rest
// is the header's text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "image/envi_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The settings in use come from the records, which reset_state allocates.
  static const kemu::envi_header built_in = (kemu::reset_state(), kemu::envi_header_in_use());
  kemu::envi_header start = built_in;
  start.rgb_mode = !(data[0] & 1);
  start.band_B = data[0] >> 1;
  kemu::parse_envi_header(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1),
                          "fuzz.hdr", start);
  return 0;
}
