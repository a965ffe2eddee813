// Conversion between the Windows-1252 text of the program's files and the UTF-8 of the toolkit.
// No global state.
#pragma once

#include <string>
#include <string_view>

namespace kemu {

// Every byte maps to one character; the five bytes that Windows-1252 leaves undefined map to the
// control characters U+0081, U+008D, U+008F, U+0090 and U+009D, so that any byte string
// round-trips.
std::string cp1252_to_utf8(std::string_view s);
// Characters outside Windows-1252 and malformed UTF-8 sequences become '?'.
std::string utf8_to_cp1252(std::string_view s);

}  // namespace kemu
