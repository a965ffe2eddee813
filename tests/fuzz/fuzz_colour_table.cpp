// Fuzz harness of the colour-table parser: any bytes as a table file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/colour_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kemu::parse_colour_table(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
