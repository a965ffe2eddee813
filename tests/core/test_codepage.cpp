#include <gtest/gtest.h>

#include "core/codepage.h"

namespace kemu {
namespace {

TEST(Codepage, Cp1252AndUtf8) {
  // e-acute, euro sign, micro sign, left double quote
  EXPECT_EQ(cp1252_to_utf8("caf\xE9 \x80 \xB5m \x93"), "caf\u00E9 \u20AC \u00B5m \u201C");
  EXPECT_EQ(utf8_to_cp1252("caf\u00E9 \u20AC \u00B5m \u201C"), "caf\xE9 \x80 \xB5m \x93");
  // every byte survives the round trip, the undefined ones included
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(utf8_to_cp1252(cp1252_to_utf8(all)), all);
  // not in the code page, and malformed sequences
  EXPECT_EQ(utf8_to_cp1252("\u4E2D|\U0001F600|\u0080"), "?|?|?");
  EXPECT_EQ(utf8_to_cp1252("a\xC3"), "a?");
  EXPECT_EQ(utf8_to_cp1252("\xBF\xC0\xAFz"), "??z");
  EXPECT_EQ(utf8_to_cp1252("\xED\xA0\x80"), "?");  // surrogate
}

}  // namespace
}  // namespace kemu
