// Fuzz harness of the settings-file parser: any bytes as the text of a settings file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/settings_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The layout points into the records, which reset_state allocates.
  static const bool ready = (kemu::reset_state(), true);
  (void)ready;
  kemu::parse_settings(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.ini");
  return 0;
}
