/*
 * Parses and formats numbers without any locale, working on decimal digit strings rather than on
 * printf. Formatting first expands a finite double into 18 correctly rounded significant digits
 * (expand18), rounds that expansion half away from zero at the place it needs (round_to_digits),
 * and then reads off one digit per decimal weight (digit_of_weight). format_number picks fixed or
 * exponent form from decimal_exponent and the requested digit count. Parsing checks the syntax by
 * hand, so that it can report a 1-based error position, and leaves the value itself to
 * std::from_chars.
 */
#include "core/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

#include "core/errors.h"

namespace kemu {

namespace {

// Only space and tab count as blanks, so a line break or any other whitespace around a token makes
// a parse fail.
bool is_blank(char c) {
  return c == ' ' || c == '\t';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// A decimal expansion: digit[0] has the weight 10^exp10, digit[i] the weight 10^(exp10 - i);
// digits beyond `count` are zero.
struct decimal_digits {
  char digit[20];
  int count;
  int exp10;
};

// The 18 significant digits of |x| (finite), correctly rounded from the binary value.
decimal_digits expand18(double x) {
  char buf[40];
  // Scientific form with 17 digits after the point gives 18 significant digits; e.g. 1234.5
  // becomes "1.23450000000000000e+03", which is read into digit[] as 123450000000000000 with exp10
  // = 3. fabs drops the sign, so callers add it themselves.
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 17);
  decimal_digits d{};
  const char* p = buf;
  d.digit[d.count++] = *p++;
  if (p < res.ptr && *p == '.') ++p;
  while (p < res.ptr && is_digit(*p)) d.digit[d.count++] = *p++;
  // p now at 'e'
  ++p;
  bool neg = *p == '-';
  ++p;
  int e = 0;
  while (p < res.ptr) e = e * 10 + (*p++ - '0');
  d.exp10 = neg ? -e : e;
  return d;
}

// Keeps the first `keep` digits, rounding halves away from zero on the next digit.
void round_to_digits(decimal_digits& d, int keep) {
  if (keep >= d.count) return;
  if (keep < 0) {  // below half a unit of the last kept place
    d.count = 0;
    return;
  }
  // With keep 0 only digit[0] decides. For 0.6 rounded to 0 decimals, keep is -1 + 0 + 1 = 0 and
  // up is true. No kept digit is left to take the carry, so the expansion becomes the single digit
  // 1 at exp10 0.
  bool up = d.digit[keep] >= '5';
  d.count = keep;
  if (!up) return;
  int i = keep - 1;
  while (i >= 0 && d.digit[i] == '9') d.digit[i--] = '0';
  if (i >= 0) {
    ++d.digit[i];
  } else {
    // carry into a new leading digit
    for (int k = d.count; k > 0; --k) d.digit[k] = d.digit[k - 1];
    // Example: 996 kept to 2 digits. The 99 turns into 00, is shifted to 100, and exp10 goes up by
    // one, which gives 1000.
    d.digit[0] = '1';
    ++d.count;
    ++d.exp10;
  }
}

char digit_of_weight(const decimal_digits& d, int weight) {
  // The weight 10^w sits at digit[exp10 - w]. Weights outside the stored digits read as '0', which
  // supplies the leading and trailing zeros of fixed form.
  int i = d.exp10 - weight;
  return (i >= 0 && i < d.count) ? d.digit[i] : '0';
}

std::string non_finite_text(double x) {
  if (std::isnan(x)) return "NaN";
  return x < 0 ? "-Inf" : "Inf";
}

std::string pad_left(std::string s, int width) {
  // Only pads: a text longer than width comes back whole.
  if (width > static_cast<int>(s.size())) s.insert(0, width - s.size(), ' ');
  return s;
}

}  // namespace

// Scans the syntax first to find the error position, then converts the checked span. Any value
// that from_chars rejects other than by range gives error_pos at the token start.
parsed_number parse_number(std::string_view s) {
  const int n = static_cast<int>(s.size());
  auto fail = [](int pos) { return parsed_number{false, 0.0, pos}; };
  int i = 0;
  while (i < n && is_blank(s[i])) ++i;
  const int start = i;
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  int mantissa_digits = 0;
  while (i < n && is_digit(s[i])) ++i, ++mantissa_digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && is_digit(s[i])) ++i, ++mantissa_digits;
  }
  // "-" and "." end here with error_pos at length + 1. "x" gives 1.
  if (mantissa_digits == 0) return fail(i + 1);
  const int mantissa_end = i;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    int exp_digits = 0;
    while (i < n && is_digit(s[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return fail(i + 1);
  }
  const int end = i;
  while (i < n && is_blank(s[i])) ++i;
  // For "12x", end is 2, so error_pos is 3, pointing at the x.
  if (i < n) return fail(end + 1);

  const bool negative = s[start] == '-';
  // from_chars accepts no leading '+', so it is skipped. A '-' stays in the span and gives the
  // sign of v.
  const char* first = s.data() + start + ((s[start] == '+') ? 1 : 0);
  const char* last = s.data() + end;
  double v = 0.0;
  auto res = std::from_chars(first, last, v, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // Beyond the Double range or below its smallest value: tell the two apart by the position of
    // the first non-zero digit and the exponent.
    int m = 0;  // decimal exponent of the leading non-zero digit, before the explicit exponent
    int int_digits = 0;
    bool found = false;
    int k = start + ((s[start] == '+' || s[start] == '-') ? 1 : 0);
    for (; k < mantissa_end && s[k] != '.'; ++k) {
      if (!found && s[k] != '0') found = true;
      if (found) ++int_digits;
    }
    if (found) {
      m = int_digits - 1;
    } else if (k < mantissa_end) {
      int zeros = 0;
      for (++k; k < mantissa_end && s[k] == '0'; ++k) ++zeros;
      m = -zeros - 1;
    }
    long long ex = 0;
    bool ex_neg = false;
    for (k = mantissa_end + 1; k < end; ++k) {
      if (s[k] == '-') ex_neg = true;
      // The cap keeps an exponent with very many digits from overflowing ex. Such a value is
      // decided by its sign alone.
      if (is_digit(s[k]) && ex < 1000000000LL) ex = ex * 10 + (s[k] - '0');
    }
    // Examples: "1e400" gives 0 + 400 > 0 and fails. "0.001e-320" has m = -3 (two zeros after the
    // point) and a magnitude of -323, so it reads as zero.
    long long magnitude = m + (ex_neg ? -ex : ex);
    if (magnitude > 0) return fail(start + 1);
    // A negative underflow keeps its sign as -0.0.
    return parsed_number{true, negative ? -0.0 : 0.0, 0};
  }
  if (res.ec != std::errc() || res.ptr != last) return fail(start + 1);
  return parsed_number{true, v, 0};
}

parsed_integer parse_integer(std::string_view s) {
  const int n = static_cast<int>(s.size());
  auto fail = [](int pos) { return parsed_integer{false, 0, pos}; };
  int i = 0;
  while (i < n && is_blank(s[i])) ++i;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // The magnitude of a negative value may reach 2^63, one more than the largest positive int64.
  const unsigned long long limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
  unsigned long long acc = 0;
  int digits = 0;
  while (i < n && is_digit(s[i])) {
    unsigned d = static_cast<unsigned>(s[i] - '0');
    // This tests acc * 10 + d <= limit without overflowing. E.g. for a positive value,
    // 922337203685477580 followed by 8 fails at that digit.
    if (acc > (limit - d) / 10) return fail(i + 1);
    acc = acc * 10 + d;
    ++i;
    ++digits;
  }
  if (digits == 0) return fail(i + 1);
  const int end = i;
  while (i < n && is_blank(s[i])) ++i;
  if (i < n) return fail(end + 1);
  // 0 - acc wraps in unsigned arithmetic, so acc = 2^63 with a minus sign gives the smallest
  // int64.
  long long v = negative ? static_cast<long long>(0 - acc) : static_cast<long long>(acc);
  return parsed_integer{true, v, 0};
}

int decimal_exponent(double x) {
  if (!std::isfinite(x)) return 0;
  double a = std::fabs(x);
  if (a == 0) a = 1;
  if (a >= 1) return static_cast<int>(std::trunc(std::log(a) / std::log(10.0)));
  // Below 1 the logarithm is lowered by one before truncation. E.g. 0.05 gives -1.30 - 1 = -2.30,
  // truncated to -2.
  return static_cast<int>(std::trunc(std::log(a) / std::log(10.0) - 1));
}

std::string tidy_exponent(std::string_view t) {
  std::string out;
  if (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  size_t e = t.find('E');
  if (e == std::string_view::npos) return std::string(t);
  out.assign(t.substr(0, e + 1));
  size_t i = e + 1;
  // The exponent's sign is kept, '+' included, and only the leading zeros after it are removed.
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) out += t[i++];
  size_t digits_begin = i;
  while (i < t.size() && is_digit(t[i])) ++i;
  std::string_view digits = t.substr(digits_begin, i - digits_begin);
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  // At most four exponent digits are kept, matching the fixed four digits of format_exponent.
  out.append(digits.substr(0, 4));
  out.append(t.substr(i));
  return out;
}

std::string format_fixed(double x, int width, int decimals) {
  if (!std::isfinite(x)) return pad_left(non_finite_text(x), width);
  if (decimals < 0) decimals = 0;
  decimal_digits d = expand18(x);
  // exp10 + decimals + 1 digits reach the 10^-decimals place. E.g. 123.456 with 1 decimal keeps 4
  // digits, and the next digit 5 rounds up to 123.5.
  round_to_digits(d, d.exp10 + decimals + 1);
  std::string s;
  if (x < 0) s += '-';
  // The loop starts at the highest weight or at the units place, so there is always at least one
  // digit before the point.
  const int top = (d.count > 0 && d.exp10 > 0) ? d.exp10 : 0;
  for (int w = top; w >= 0; --w) s += digit_of_weight(d, w);
  if (decimals > 0) {
    s += '.';
    for (int w = -1; w >= -decimals; --w) s += digit_of_weight(d, w);
  }
  return pad_left(std::move(s), width);
}

std::string format_exponent(double x, int width) {
  if (width < 10) width = 10;
  if (!std::isfinite(x)) return pad_left(non_finite_text(x), width);
  // One digit before the point plus width - 9 after it leaves 8 characters for sign, point, 'E',
  // exponent sign and four exponent digits.
  const int significant = width - 8;
  decimal_digits d = expand18(x);
  round_to_digits(d, significant);
  std::string s;
  s.reserve(width);
  s += x < 0 ? '-' : ' ';
  s += digit_of_weight(d, d.exp10);
  s += '.';
  for (int k = 1; k < significant; ++k) s += digit_of_weight(d, d.exp10 - k);
  s += 'E';
  int e = d.exp10;
  s += e < 0 ? '-' : '+';
  if (e < 0) e = -e;
  // The exponent is always written with four digits, zero-padded.
  char exp_digits[4] = {char('0' + e / 1000 % 10), char('0' + e / 100 % 10),
                        char('0' + e / 10 % 10), char('0' + e % 10)};
  s.append(exp_digits, 4);
  return s;
}

std::string format_int(long long v, int width) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return pad_left(std::string(buf, res.ptr), width);
}

std::string message_number(double x, int digits) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.*g", digits, x);
  return buf;
}

std::string format_number(double x, int digits) {
  if (!std::isfinite(x)) return non_finite_text(x);
  if (x == 0) return "0";
  const int c = digits;
  // Example of the branches below: 123.456 with 4 digits has e = 2 < 4, so format_fixed(x, 2, 1)
  // gives "123.5". 1234567 with 3 digits has e = 6, which is not below 3 + 3, so it goes to
  // exponent form, " 1.23E+0006", tidied to "1.23E+6".
  if (x == 1 && c >= 3) return "1";
  const int e = decimal_exponent(x);
  if (e < 0) {
    if (c + e < 0) {
      if (e <= -4) return tidy_exponent(format_exponent(x, c + 8));
      // Small numbers not yet in exponent form keep one significant place: 0.05 with 1 digit gives
      // format_fixed(x, 5, 3) = "0.050".
      return format_fixed(x, 3 - e, 1 - e);
    }
    return format_fixed(x, -e, c - e - 1);
  }
  if (e < c) return format_fixed(x, e, c - e - 1);
  if (e < c + 3) return format_fixed(x, 2 * e - c, 0);
  return tidy_exponent(format_exponent(x, c + 8));
}

double round_half_even(double x) {
  if (!std::isfinite(x)) return x;
  // On the magnitude, so that the fraction a - floor(a) is exact.
  double a = std::fabs(x);
  double f = std::floor(a);
  double diff = a - f;
  double r = f;
  // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2 through copysign.
  if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0)) r = f + 1;
  return std::copysign(r, x);
}

long long round_to_integer(double x) {
  double r = round_half_even(x);
  // The accepted range is [-2^63, 2^63); NaN also fails this test and throws.
  if (!(r >= -0x1p63 && r < 0x1p63))
    throw range_error("Number out of integer range: " + format_number(x, 6));
  return static_cast<long long>(r);
}

double to_single(double x) {
  // The double-to-float conversion is undefined beyond the float range; IEEE rounding gives an
  // infinity from half an ulp above FLT_MAX on.
  if (std::isfinite(x) && std::fabs(x) >= 0x1.ffffffp+127)
    return std::copysign(std::numeric_limits<double>::infinity(), x);
  return static_cast<double>(static_cast<float>(x));
}

}  // namespace kemu
