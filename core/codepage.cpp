/*
 * Converts between Windows-1252 bytes and UTF-8 by hand. Bytes below 0x80 pass through, bytes
 * 0xA0..0xFF equal their code points, and bytes 0x80..0x9F go through one 32-entry table that both
 * directions share. single_byte_check keeps three flags across calls to add, so a file can be fed
 * whole or in pieces and problem asked afterwards.
 */
#include "core/codepage.h"

#include <cstdint>

namespace kemu {

namespace {

// Code points of the bytes 0x80 to 0x9F; the undefined bytes keep their own value.
constexpr char32_t high_table[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Callers pass only table entries and bytes up to 0xFF, all below U+10000, so one to three bytes
// suffice; 0xE9 gives 0xC3 (0xC0 | 0xE9 >> 6) and 0xA9 (0x80 | 0x29).
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char to_cp1252(char32_t c) {
  // Other code points are looked up among the 32 table entries, so 0x81 maps back to byte 0x81
  // while 0x82, not listed, becomes '?'.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i)
    if (high_table[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

std::string cp1252_to_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    auto b = static_cast<unsigned char>(ch);
    if (b < 0x80)
      out += ch;
    else if (b < 0xA0)
      append_utf8(out, high_table[b - 0x80]);
    else
      append_utf8(out, b);
  }
  return out;
}

std::string utf8_to_cp1252(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += s[i++];
      continue;
    }
    int extra;
    char32_t c;
    char32_t min;
    // min is the smallest code point that needs this length, so overlong forms fail: C0 80 decodes
    // to 0, below 0x80, and gives '?'.
    if ((b & 0xE0) == 0xC0) {
      extra = 1, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, c = b & 0x07, min = 0x10000;
    } else {  // stray continuation byte or invalid lead byte
      out += '?';
      ++i;
      continue;
    }
    size_t j = i + 1;
    int got = 0;
    // A byte that is not a continuation byte stops the sequence without being consumed, so a
    // truncated sequence gives one '?' and decoding resumes at that byte.
    while (got < extra && j < n && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) {
      c = (c << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
      ++j;
      ++got;
    }
    if (got < extra || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
      out += '?';
    else
      out += to_cp1252(c);
    i = j;
  }
  return out;
}

void single_byte_check::add(std::string_view bytes) {
  // Only the first chunk can start the file, so the mark is looked for once; the NUL flag stays
  // set once any chunk held a NUL.
  if (!started_) byte_order_mark_ = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  started_ = true;
  holds_nul_ = holds_nul_ || bytes.find('\0') != std::string_view::npos;
}

std::string single_byte_check::problem() const {
  // A byte order mark is named in preference to NUL bytes when both were seen.
  const char* why = byte_order_mark_ ? "it starts with a UTF-16 byte order mark"
                    : holds_nul_     ? "it holds NUL bytes, as UTF-16 text does"
                                     : nullptr;
  if (why == nullptr) return {};
  return std::string("not single-byte text (") + why + "); save it as ANSI text (Windows-1252)";
}

}  // namespace kemu
