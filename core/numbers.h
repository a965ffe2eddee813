// Locale-free parsing and formatting of numbers as the settings file, the edit boxes and the output
// tables need them, and the rounding helpers. Pure functions: no global state.
#pragma once

#include <string>
#include <string_view>

namespace kemu {

// Parse of a whole number token: optional sign, digits, optional '.' fraction, optional exponent
// (e/E, optional sign, digits); at least one digit before or after the point. Blanks and tabs may
// stand before and after the token. On failure ok is false, value is 0 and error_pos is the 1-based
// position of the first character that cannot belong to the number; when the text ends where a
// digit is still required (empty or blank text, "-", ".", "1e") it is the length + 1, so ""
// gives 1. A value beyond the Double range fails with error_pos at the token's first character; a
// value too small for a Double reads as zero.
struct parsed_number {
  bool ok;
  double value;
  int error_pos;
};
parsed_number parse_number(std::string_view text);

// Integer variant: decimal digits only, optional sign, blanks and tabs around. A value beyond int64
// fails with error_pos at the digit where it leaves the range.
struct parsed_integer {
  bool ok;
  long long value;
  int error_pos;
};
parsed_integer parse_integer(std::string_view text);

// The text of x with about `digits` significant digits, in fixed or exponent form. Infinities and
// NaN give "Inf", "-Inf" and "NaN".
std::string format_number(double x, int digits);
// floor(log10 |x|) as computed through natural logarithms (0 for x = 0 and non-finite x).
int decimal_exponent(double x);
// " 1.23E+0006" -> "1.23E+6": drops a leading blank and the leading zeros of the exponent.
std::string tidy_exponent(std::string_view t);

// x rounded to `decimals` decimals, left-padded with blanks to at least `width` characters.
// Rounding takes halves away from zero on the 18-significant-digit decimal expansion of x.
std::string format_fixed(double x, int width, int decimals);
// Exponent form of length max(width, 10): blank or '-', one digit, '.', width - 9 digits, 'E', sign
// and four exponent digits, e.g. format_exponent(1234567, 11) = " 1.23E+0006". Rounded as above.
std::string format_exponent(double x, int width);
// v in decimal, right-aligned with blanks to at least `width` characters.
std::string format_int(long long v, int width = 0);
// x with up to `digits` significant digits and no trailing zeros ("%g"), for messages.
std::string message_number(double x, int digits = 7);

// x to the nearest whole number, halves to the even neighbour (non-finite x is returned as is).
double round_half_even(double x);
// Same rounding to an integer; throws kemu::range_error when the result does not fit in int64.
long long round_to_integer(double x);
// x rounded to single precision and back (beyond the float range it becomes an infinity).
double to_single(double x);

}  // namespace kemu
