/*
 * Tests the number helpers: format_number, format_fixed, format_exponent, tidy_exponent,
 * format_int, the parsers parse_number and parse_integer, and the rounding helpers. Most tests are
 * tables of inputs with expected text or results, checked in one loop that prints the input on
 * failure. Failed parses are checked through error_pos, a 1-based character position.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/errors.h"
#include "core/numbers.h"

namespace kemu {
namespace {

struct format_case {
  double x;
  int digits;
  const char* text;
};

// The table pins the switch between fixed and exponent form. 12345 prints as is, 123456 gets a
// leading space, and 1234567 at 3 digits becomes 1.23E+6, whose exponent has no sign padding or
// leading zeros.
TEST(FormatNumber, ExamplesAndEdgeCases) {
  const format_case cases[] = {
      {0, 3, "0"},
      {0, 1, "0"},
      {0, 8, "0"},
      {1, 3, "1"},
      {1, 6, "1"},
      {1, 2, "1.0"},
      {3.14159265, 3, "3.14"},
      {12.345, 3, "12.3"},
      {5, 3, "5.00"},
      {0.5, 3, "0.500"},
      {0.05, 3, "0.0500"},
      {-0.05, 3, "-0.0500"},
      {0.05, 1, "0.050"},
      {0.0012345, 3, "0.00123"},
      {0.00012345, 3, "1.23E-4"},
      {0.00012345, 6, "0.000123450"},
      {1234, 3, "1234"},
      {12345, 3, "12345"},
      {123456, 3, " 123456"},
      {-123456, 3, "-123456"},
      {1234, 1, " 1234"},
      {1234567, 3, "1.23E+6"},
      {-1234567, 3, "-1.23E+6"},
      {1234567, 1, "1.2E+6"},
      {2.5e-7, 2, "2.5E-7"},
      {99.96, 3, "100.0"},
      // the exponent comes from natural logarithms: ln(1e6)/ln(10) falls just below 6
      {1e6, 3, "1000000"},
      // e from -3 to -1 never takes the exponent form, however few digits are asked for
      {0.001234, 1, "0.0012"},
      {0.5, 0, "0.50"},
      {-0.0012345, 1, "-0.0012"},
      // exponent form with a carry into the exponent
      {9.9996e-5, 3, "1.00E-4"},
      {1.5e300, 3, "1.50E+300"},
      {-2.5e-300, 4, "-2.500E-300"},
      {std::numeric_limits<double>::infinity(), 3, "Inf"},
      {-std::numeric_limits<double>::infinity(), 3, "-Inf"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_number(c.x, c.digits), c.text) << "x=" << c.x << " digits=" << c.digits;
  // NaN formats as the text NaN.
  EXPECT_EQ(format_number(std::nan(""), 3), "NaN");
}

// The result is the power of ten of the leading digit: 0.05 gives -2 and 12.3 gives 1. Zero gives
// 0, and the extremes down to the subnormal 5e-324 give -324.
TEST(FormatNumber, DecimalExponent) {
  EXPECT_EQ(decimal_exponent(12.3), 1);
  EXPECT_EQ(decimal_exponent(-12.3), 1);
  EXPECT_EQ(decimal_exponent(0.05), -2);
  EXPECT_EQ(decimal_exponent(0.1), -1);
  EXPECT_EQ(decimal_exponent(0.5), -1);
  EXPECT_EQ(decimal_exponent(0), 0);
  EXPECT_EQ(decimal_exponent(1), 0);
  EXPECT_EQ(decimal_exponent(5e-324), -324);
  EXPECT_EQ(decimal_exponent(1.7e308), 308);
}

// Leading zeros of the exponent and a leading space are dropped, while the signs stay. An all-zero
// exponent keeps one digit: E+0.
TEST(FormatNumber, TidyExponent) {
  EXPECT_EQ(tidy_exponent(" 1.23E+0006"), "1.23E+6");
  EXPECT_EQ(tidy_exponent("-4.5E-0012"), "-4.5E-12");
  EXPECT_EQ(tidy_exponent(" 1.0E+0000"), "1.0E+0");
  EXPECT_EQ(tidy_exponent(" 1.0E+0300"), "1.0E+300");
}

// format_fixed(x, width, decimals) rounds the exact binary value half away from zero and pads on
// the left to width. It never cuts: 123.456 at width 2 still gives 123.5.
TEST(FormatNumber, FixedRoundsHalvesAwayFromZero) {
  EXPECT_EQ(format_fixed(0.125, 0, 2), "0.13");
  EXPECT_EQ(format_fixed(-0.125, 0, 2), "-0.13");
  EXPECT_EQ(format_fixed(2.5, 0, 0), "3");
  EXPECT_EQ(format_fixed(-2.5, 0, 0), "-3");
  EXPECT_EQ(format_fixed(0.5, 0, 0), "1");
  // 2.675 and 9.995 lie just below the half in binary
  EXPECT_EQ(format_fixed(2.675, 0, 2), "2.67");
  EXPECT_EQ(format_fixed(9.995, 8, 2), "    9.99");
  EXPECT_EQ(format_fixed(9.9951, 0, 2), "10.00");
  EXPECT_EQ(format_fixed(0.004, 0, 2), "0.00");
  EXPECT_EQ(format_fixed(0.0049, 6, 1), "   0.0");
  EXPECT_EQ(format_fixed(123.456, 2, 1), "123.5");  // never cut
  EXPECT_EQ(format_fixed(1e20, 0, 0), "100000000000000000000");
  // digits beyond the 18th significant are zeros
  EXPECT_EQ(format_fixed(0.1, 0, 20), "0.10000000000000000600");
  EXPECT_EQ(format_fixed(500.0, 7, 2), " 500.00");
}

TEST(FormatNumber, ExponentForm) {
  EXPECT_EQ(format_exponent(1234567, 11), " 1.23E+0006");
  EXPECT_EQ(format_exponent(-4.5e-12, 10), "-4.5E-0012");
  EXPECT_EQ(format_exponent(1, 3), " 1.0E+0000");  // width raised to 10
  EXPECT_EQ(format_exponent(0, 10), " 0.0E+0000");
  EXPECT_EQ(format_exponent(9.96, 10), " 1.0E+0001");
  EXPECT_EQ(format_exponent(1.25, 10), " 1.3E+0000");
  EXPECT_EQ(format_exponent(5e-324, 12), " 4.941E-0324");
}

// The width only pads and never truncates. The smallest long long prints in full.
TEST(FormatNumber, Int) {
  EXPECT_EQ(format_int(42, 5), "   42");
  EXPECT_EQ(format_int(-7), "-7");
  EXPECT_EQ(format_int(123456, 3), "123456");
  EXPECT_EQ(format_int(std::numeric_limits<long long>::min()), "-9223372036854775808");
}

// error_pos is the 1-based position of the first character that breaks the number; it is unused
// when ok.
struct parse_case {
  const char* text;
  bool ok;
  double value;
  int error_pos;
};

// A comma fails at its own position 2, and empty text fails at 1. Text of only blanks fails one
// past its end (3 for two blanks). An overflow like 1e400 points at the number's first character,
// after any leading blanks. An underflow such as 1e-400 is accepted as 0.
TEST(ParseNumber, GoodAndBadTokens) {
  const parse_case cases[] = {
      {"1.5", true, 1.5, 0},  {"-2e-3", true, -2e-3, 0},
      {" 7 ", true, 7, 0},    {"\t+4.25E+2\t", true, 425, 0},
      {".5", true, 0.5, 0},   {"5.", true, 5, 0},
      {"1e-400", true, 0, 0},  // below the Double range
      {"1,5", false, 0, 2},   {"abc", false, 0, 1},
      {"1e", false, 0, 3},    {"1e+", false, 0, 4},
      {"1ex", false, 0, 3},   {"", false, 0, 1},
      {"  ", false, 0, 3},    {"-", false, 0, 2},
      {".", false, 0, 2},     {"e5", false, 0, 1},
      {"1.5.3", false, 0, 4}, {"1 2", false, 0, 2},
      {" 12x", false, 0, 4},  {"inf", false, 0, 1},
      {"nan", false, 0, 1},   {"0x10", false, 0, 2},
      {"1e400", false, 0, 1}, {" -1e309", false, 0, 2},
  };
  for (const auto& c : cases) {
    parsed_number r = parse_number(c.text);
    EXPECT_EQ(r.ok, c.ok) << '"' << c.text << '"';
    if (c.ok)
      EXPECT_EQ(r.value, c.value) << '"' << c.text << '"';
    else
      EXPECT_EQ(r.error_pos, c.error_pos) << '"' << c.text << '"';
  }
}

// Formats each value with 17 significant digits: 17 - decimal_exponent(x) decimals, for example 15
// for 550.5. The parsed value must equal x to within EXPECT_DOUBLE_EQ's tolerance.
TEST(ParseNumber, RoundTripsFormattedText) {
  const double xs[] = {0.1, 1.0 / 3.0, 6.02214076e23, -1.6e-19, 550.5};
  for (double x : xs) {
    parsed_number r = parse_number(format_fixed(x, 0, 17 - decimal_exponent(x)));
    ASSERT_TRUE(r.ok);
    EXPECT_DOUBLE_EQ(r.value, x);
  }
}

// An overflow reports the position of the digit that takes the value out of range. That is 19 both
// for 2^63 and for a 20-digit run of nines. A decimal point or exponent is rejected at its
// position.
TEST(ParseInteger, GoodBadAndOverflow) {
  struct int_case {
    const char* text;
    bool ok;
    long long value;
    int error_pos;
  };
  const int_case cases[] = {
      {"42", true, 42, 0},
      {" -17\t", true, -17, 0},
      {"+3", true, 3, 0},
      {"9223372036854775807", true, std::numeric_limits<long long>::max(), 0},
      {"-9223372036854775808", true, std::numeric_limits<long long>::min(), 0},
      {"9223372036854775808", false, 0, 19},
      {"99999999999999999999", false, 0, 19},
      {"1.0", false, 0, 2},
      {"1e3", false, 0, 2},
      {"", false, 0, 1},
      {"-", false, 0, 2},
      {"x1", false, 0, 1},
  };
  for (const auto& c : cases) {
    parsed_integer r = parse_integer(c.text);
    EXPECT_EQ(r.ok, c.ok) << '"' << c.text << '"';
    if (c.ok)
      EXPECT_EQ(r.value, c.value) << '"' << c.text << '"';
    else
      EXPECT_EQ(r.error_pos, c.error_pos) << '"' << c.text << '"';
  }
}

// Exact halves go to the even neighbour. 2.4999999999999996 lies below the half, and 2^52+1 is
// already whole and stays. round_to_integer keeps that rule and throws range_error for NaN and for
// anything outside long long, though -2^63 itself is accepted.
TEST(Rounding, HalvesToEven) {
  EXPECT_EQ(round_half_even(0.5), 0);
  EXPECT_EQ(round_half_even(1.5), 2);
  EXPECT_EQ(round_half_even(2.5), 2);
  EXPECT_EQ(round_half_even(-2.5), -2);
  EXPECT_EQ(round_half_even(-3.5), -4);
  EXPECT_EQ(round_half_even(2.4999999999999996), 2);
  EXPECT_EQ(round_half_even(-0.49999999999999994), 0);
  EXPECT_EQ(round_half_even(-1.2), -1);
  EXPECT_EQ(round_half_even(4503599627370497.0), 4503599627370497.0);
  EXPECT_EQ(round_to_integer(2.5), 2);
  EXPECT_EQ(round_to_integer(3.5), 4);
  EXPECT_EQ(round_to_integer(-3.5), -4);
  EXPECT_EQ(round_to_integer(-0x1p63), std::numeric_limits<long long>::min());
  EXPECT_THROW(round_to_integer(0x1p63), range_error);
  EXPECT_THROW(round_to_integer(-1e19), range_error);
  EXPECT_THROW(round_to_integer(std::nan("")), range_error);
}

// The value is rounded to float precision but returned as a double. Beyond the float range it
// becomes ±infinity, while 3.4e38 is still finite.
TEST(Rounding, ToSingle) {
  EXPECT_EQ(to_single(0.1), static_cast<double>(0.1f));
  EXPECT_NE(to_single(0.1), 0.1);
  EXPECT_EQ(to_single(0.5), 0.5);
  EXPECT_EQ(to_single(1e39), std::numeric_limits<double>::infinity());
  EXPECT_EQ(to_single(-1e39), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(to_single(3.4e38), static_cast<double>(3.4e38f));
}

}  // namespace
}  // namespace kemu
