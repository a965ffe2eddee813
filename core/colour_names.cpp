/*
 * Maps colour texts to values and back through one table of names. colour_from_text trims blanks
 * and tabs, tries the names without regard to case, then parses a signed decimal or
 * '$'-hexadecimal number. colour_to_text gives the first name with the value, else a fixed
 * hexadecimal form that colour_from_text reads back. colour_to_rgb resolves values whose top byte
 * is 0xFF through a second table, indexed by the low byte, before splitting the bytes.
 */
#include "core/colour_names.h"

#include <cctype>
#include <cstdio>

#include "core/numbers.h"

namespace kemu {

namespace {

struct named_colour {
  const char* name;
  colour value;
};

// The platform's list of colour names: the sixteen basic colours, four extended ones, the two
// special values and the system colours of window elements.
constexpr named_colour colour_table[] = {
    {"clBlack", 0x000000},       {"clMaroon", 0x000080},     {"clGreen", 0x008000},
    {"clOlive", 0x008080},       {"clNavy", 0x800000},       {"clPurple", 0x800080},
    {"clTeal", 0x808000},        {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},         {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},        {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},       {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},       {"clMedGray", 0xA4A0A0},    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},   {"clScrollBar", 0xFF000000}, {"clBackground", 0xFF000001},
    {"clActiveCaption", 0xFF000002}, {"clInactiveCaption", 0xFF000003}, {"clMenu", 0xFF000004},
    {"clWindow", 0xFF000005},    {"clWindowFrame", 0xFF000006}, {"clMenuText", 0xFF000007},
    {"clWindowText", 0xFF000008}, {"clCaptionText", 0xFF000009}, {"clActiveBorder", 0xFF00000A},
    {"clInactiveBorder", 0xFF00000B}, {"clAppWorkSpace", 0xFF00000C}, {"clHighlight", 0xFF00000D},
    {"clHighlightText", 0xFF00000E}, {"clBtnFace", 0xFF00000F}, {"clBtnShadow", 0xFF000010},
    {"clGrayText", 0xFF000011},  {"clBtnText", 0xFF000012},  {"clInactiveCaptionText", 0xFF000013},
    {"clBtnHighlight", 0xFF000014}, {"cl3DDkShadow", 0xFF000015}, {"cl3DLight", 0xFF000016},
    {"clInfoText", 0xFF000017},  {"clInfoBk", 0xFF000018},
};

// Light-theme values of the system colours, by index.
constexpr colour system_colours[] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xFF9933, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xE1FFFF};

// Compares ASCII letters without regard to case against a NUL-terminated name; both must end
// together, so "clRedX" does not match "clRed".
bool same_name(std::string_view a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return i == a.size() && b[i] == 0;
}

}  // namespace

std::optional<colour> colour_from_text(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  for (const auto& c : colour_table)
    if (same_name(text, c.name)) return c.value;
  // Names are tried first, so a number is parsed only when no name matched; a text starting with
  // any other character is rejected.
  if (text.front() == '$' || text.front() == '-' || std::isdigit(static_cast<unsigned char>(text.front()))) {
    bool negative = false;
    std::string_view digits = text;
    if (digits.front() == '-') {
      negative = true;
      digits.remove_prefix(1);
    }
    int base = 10;
    if (!digits.empty() && digits.front() == '$') {
      base = 16;
      digits.remove_prefix(1);
    }
    // At most ten digits keep v far inside unsigned long long before the 32-bit check below:
    // "$1FFFFFFFF" passes here with nine digits, then fails at that check.
    if (digits.empty() || digits.size() > 10) return std::nullopt;
    unsigned long long v = 0;
    for (char ch : digits) {
      int d;
      if (ch >= '0' && ch <= '9') d = ch - '0';
      else if (base == 16 && ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
      else if (base == 16 && ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
      else return std::nullopt;
      v = v * base + d;
    }
    if (v > 0xFFFFFFFFull) return std::nullopt;
    // Negation is done in unsigned arithmetic, so "-1" wraps to 0xFFFFFFFF instead of failing.
    return static_cast<colour>(negative ? 0u - static_cast<colour>(v) : static_cast<colour>(v));
  }
  return std::nullopt;
}

std::string colour_to_text(colour c) {
  // A listed value comes back as its name, so named colours survive a write and read.
  for (const auto& n : colour_table)
    if (n.value == c) return n.name;
  char buf[16];
  // Eight digits with leading zeros: 255 becomes "$000000FF".
  std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(c));
  return buf;
}

void colour_to_rgb(colour c, int& r, int& g, int& b) {
  // A top byte of 0xFF selects the system colour table by the low byte, so 0xFF00000D takes entry
  // 13; an index past the table's end gives black (0).
  if ((c & 0xFF000000u) == 0xFF000000u) {
    const unsigned index = c & 0xFFu;
    c = index < std::size(system_colours) ? system_colours[index] : 0;
  }
  // Red is the lowest byte, green the next and blue the third; the top byte is ignored.
  r = static_cast<int>(c & 0xFF);
  g = static_cast<int>((c >> 8) & 0xFF);
  b = static_cast<int>((c >> 16) & 0xFF);
}

}  // namespace kemu
