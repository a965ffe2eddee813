// Fuzz harness of the point-table parsers (CalVal points and x/y tables): the first three bytes
// choose the header lines and the two columns, the rest is the table's text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_file.h"
#include "image/analysis_tools.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int header = static_cast<std::int8_t>(data[0]);
  const std::vector<std::string> lines =
      kemu::split_lines(std::string_view(reinterpret_cast<const char*>(data) + 3, size - 3));
  kemu::parse_CalVal_lines(lines, header);
  kemu::parse_xy_table_lines(lines, header, data[1], data[2]);
  return 0;
}
