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

// Tells text that is not single-byte, as a file saved as UTF-16 is not. Fed a file's bytes from its
// start, its lines in turn or all of it at once.
class single_byte_check {
 public:
  void add(std::string_view bytes);
  // "" when nothing tells so, else "not single-byte text (why); save it as ANSI text
  // (Windows-1252)".
  std::string problem() const;

 private:
  bool started_ = false, byte_order_mark_ = false, holds_nul_ = false;
};

}  // namespace kemu
