// Fuzz harness of the image-file parsers: the first six bytes choose the layout (sizes, header
// offset, data type, interleave, byte order, scale), the rest is the image file. Every line of
// every band and every pixel's spectrum is read, as far as a bounded count of reads goes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "core/errors.h"
#include "image/image_file.h"

namespace {

// Small sizes mostly; with the high bit, one of the sizes at the edges.
int size_from(std::uint8_t b) {
  constexpr int edges[8] = {
      0, -1, 1, 2, 1300, 1301, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
  return (b & 0x80) ? edges[b & 7] : b & 0x3f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  constexpr int types[8] = {1, 2, 3, 4, 12, 0, 5, 6};
  constexpr float scales[8] = {1, 0, 1e-13f, 2.5f, -1, 1e30f, NAN, 10000};
  kemu::image_layout l;
  l.samples = size_from(data[0]);
  l.lines = size_from(data[1]);
  l.bands = size_from(data[2]);
  l.header_offset = (data[3] & 0x80) ? std::numeric_limits<int>::max() - (data[3] & 0x7f)
                                     : static_cast<std::int8_t>(data[3] << 1) / 2;
  l.data_type = types[data[4] & 7];
  l.interleave = (data[4] >> 3) & 1;
  l.big_endian = (data[4] >> 4) & 1;
  l.scale_factor = scales[data[5] & 7];
  const std::string_view image(reinterpret_cast<const char*>(data) + 6, size - 6);
  try {
    kemu::check_image_layout(l, "fuzz.bil", static_cast<std::int64_t>(image.size()));
  } catch (const kemu::io_error&) {
    return 0;
  }
  int reads = 0;
  for (int b = 1; b <= l.bands && reads < 2000; ++b)
    for (int z = 0; z < l.lines && reads < 2000; ++z, ++reads)
      kemu::parse_image_line(l, image, b, z);
  for (int z = 0; z < l.lines && reads < 4000; ++z)
    for (int x = 0; x < l.samples && reads < 4000; ++x, ++reads)
      kemu::parse_pixel_spectrum(l, image, x, z);
  return 0;
}
