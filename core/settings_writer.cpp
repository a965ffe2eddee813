#include "core/settings_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/colour_names.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/text_file.h"

namespace kemu {

namespace {

constexpr std::size_t value_columns = 7;           // the value field of a value row
constexpr std::size_t parameter_comment = 54;      // 0-based column 55 of a parameter row
constexpr std::size_t parameter_numbers_end = 51;  // the seven numbers fill columns 1-51

bool blank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

std::string points(std::string s) {
  for (char& c : s)
    if (c == ',') c = '.';
  return s;
}

std::string pad_left(const std::string& s, std::size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

std::string pad_right(const std::string& s, std::size_t width) {
  return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

// A right-aligned field that always keeps a blank before its text, so that a number wider than its
// field does not join the number in front of it.
std::string field(const std::string& s, std::size_t width) {
  return s.size() >= width ? " " + s : pad_left(s, width);
}

// Characters left over from a longer old value directly behind the new one would read as part of
// it; they are blanked.
void separate(std::string& row, std::size_t end) {
  for (std::size_t i = end; i < row.size() && !blank(row[i]); ++i) row[i] = ' ';
}

bool reads_back(double v, const std::string& text, number_texts texts) {
  const parsed_number p = parse_number(text);
  if (!p.ok) return false;
  return texts == number_texts::held ? p.value == v : to_single(p.value) == to_single(v);
}

// `formatted` when it reads back to v as `texts` asks, else the shortest text that does.
std::string exact_text(double v, const std::string& formatted, number_texts texts) {
  if (reads_back(v, formatted, texts)) return formatted;
  return texts == number_texts::held ? shortest_double_text(v) : shortest_single_text(v);
}

// Significant digits and the decimal exponent of the first one, from a to_chars scientific text.
void split_scientific(const char* first, const char* last, std::string& digits, int& exp10) {
  digits.clear();
  const char* p = first;
  if (p < last && *p == '-') ++p;
  for (; p < last && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  exp10 = 0;
  if (p < last) std::from_chars(p + (p[1] == '+' ? 2 : 1), last, exp10);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

// The shorter of the fixed and the exponent form of the significant `digits` with the decimal
// exponent `exp10` of the first one.
std::string decimal_text(const std::string& digits, int exp10, bool negative) {
  const int count = static_cast<int>(digits.size());
  std::string fixed;
  if (exp10 >= count - 1) {
    fixed = digits + std::string(static_cast<std::size_t>(exp10 - count + 1), '0');
  } else if (exp10 >= 0) {
    fixed = digits.substr(0, exp10 + 1) + "." + digits.substr(exp10 + 1);
  } else {
    fixed = "0." + std::string(static_cast<std::size_t>(-exp10 - 1), '0') + digits;
  }
  std::string exponent = digits.substr(0, 1);
  if (count > 1) exponent += "." + digits.substr(1);
  exponent += "E" + std::to_string(exp10);
  std::string s = exponent.size() < fixed.size() ? exponent : fixed;
  return negative ? "-" + s : s;
}

// A whole number as the rounded integer text of v (no range limit).
std::string rounded_text(double v, number_texts texts) {
  return exact_text(v, format_fixed(round_half_even(v), 0, 0), texts);
}

long long integer_of(const settings_row& r) {
  switch (r.kind) {
    case row_kind::integer:
      return *static_cast<const int*>(r.target);
    case row_kind::byte:
      return *static_cast<const std::uint8_t*>(r.target);
    case row_kind::signed_byte:
      return *static_cast<const std::int8_t*>(r.target);
    case row_kind::word:
      return *static_cast<const std::uint16_t*>(r.target);
    case row_kind::boolean:
      return *static_cast<const bool*>(r.target) ? 1 : 0;
    default:
      throw range_error("Settings row " + std::to_string(r.row) + " holds no integer");
  }
}

double real_of(const settings_row& r) {
  if (r.kind == row_kind::single) return *static_cast<const float*>(r.target);
  if (r.kind == row_kind::real) return *static_cast<const double*>(r.target);
  throw range_error("Settings row " + std::to_string(r.row) + " holds no number");
}

std::string colour_text(colour c) {
  std::string s = colour_to_text(c);
  // The reader takes nine characters: a longer name would not read back.
  if (s.size() > 9) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(c));
    s = buf;
  }
  return pad_left(s, 9);
}

std::string fit_range_text(const settings_row& r, number_texts texts) {
  const bool shallow = r.target == static_cast<const void*>(&fitsh_min);
  const int k = r.index;
  const double lo = (shallow ? fitsh_min : fit_min)[k];
  const double hi = (shallow ? fitsh_max : fit_max)[k];
  const int dl = (shallow ? fitsh_dL : fit_dL)[k];
  const int iterations = (shallow ? MaxItersh : MaxIter)[k];
  return rounded_text(lo, texts) + field(rounded_text(hi, texts), 7) + field(format_int(dl), 6) +
         field(format_int(iterations), 6);
}

std::string reals_text(const settings_row& r, number_texts texts) {
  const double* v = static_cast<const double*>(r.target);
  std::string s = rounded_text(v[0], texts);
  for (int k = 1; k < r.index; ++k) s += field(rounded_text(v[k], texts), 7);
  return s;
}

// A row of several numbers: the row's values over the template row, the template's comment kept.
std::string numbers_row(const settings_row& r, const std::string& template_row,
                        number_texts texts) {
  switch (r.kind) {
    case row_kind::fit_range:
      return write_value_in_line(template_row, fit_range_text(r, texts), 0, 4);
    case row_kind::reals:
      return write_value_in_line(template_row, reals_text(r, texts), 0, r.index);
    default:
      throw range_error("Settings row " + std::to_string(r.row) + " is no overlay row");
  }
}

// End of the n-th blank-separated token of a row (npos when the row has fewer).
std::size_t token_end(const std::string& row, int n) {
  std::size_t i = 0;
  for (int k = 0; k < n; ++k) {
    while (i < row.size() && blank(row[i])) ++i;
    if (i == row.size()) return std::string::npos;
    while (i < row.size() && !blank(row[i])) ++i;
  }
  return i;
}

// Where the comment of a template row starts: behind the `values` numbers at its start, or, on a
// row that starts with no number (a row lacking its value, the standard comments of the later
// rows), behind its first `width` columns. npos when the row has no comment.
std::size_t comment_column(const std::string& row, int values, std::size_t width) {
  std::size_t end = 0;
  for (int k = 0; k < values; ++k) {
    std::size_t start = end;
    while (start < row.size() && blank(row[start])) ++start;
    std::size_t stop = start;
    while (stop < row.size() && !blank(row[stop])) ++stop;
    if (stop == start || !parse_number(row.substr(start, stop - start)).ok) break;
    end = stop;
  }
  if (end == 0) end = std::min(width, row.size());
  while (end < row.size() && blank(row[end])) ++end;
  return end < row.size() ? end : std::string::npos;
}

std::string read_bytes(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  if (!ok) return {};
  std::ostringstream s;
  s << in.rdbuf();
  ok = !in.bad();
  return s.str();
}

// An exclusive lock on a file, while it exists; none when the file cannot be opened.
class file_lock {
 public:
  explicit file_lock(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  file_lock(const file_lock&) = delete;
  file_lock& operator=(const file_lock&) = delete;
  ~file_lock() {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  int fd_;
};

// The previous settings file becomes the backup under a second name of the same file, which needs
// no room on the disk, and replaces the old backup in one rename; where the file system has no
// such names (or the settings file lies on another one through a link), a copy. Throws io_error,
// the old backup intact, when neither works.
void keep_as_backup(const std::string& file, const std::string& backup) {
  // The lock on the file, held until its second name has replaced the backup, tells that name of a
  // running save from one a killed program left (remove_stale_temporaries).
  const file_lock held(file);
  const file_system_calls& calls = writer_calls();
  std::string fresh;
  int err = EEXIST;
  for (int n = 0; n < max_temporaries && err == EEXIST; ++n) {
    fresh = temporary_name(backup, n);
    err = calls.link(file, fresh);
  }
  if (err == 0) {
    err = calls.rename(fresh, backup);
    if (err == 0) return;
    std::remove(fresh.c_str());
  } else {
    bool readable = false;
    const std::string previous = read_bytes(file, readable);
    if (readable) {
      try {
        text_writer copy(backup);
        copy.write(previous);
        copy.commit();
        return;
      } catch (const io_error& e) {
        throw io_error(std::string(e.what()) + "; the settings were not saved, " + file +
                       " is unchanged.");
      }
    }
  }
  throw io_error("Cannot keep " + file + " as backup " + backup + ": " + std::strerror(err) +
                 "; the settings were not saved, " + file + " is unchanged.");
}

}  // namespace

std::vector<std::string> read_settings_template(const std::string& name) {
  std::vector<std::string> rows;
  if (!read_all_lines(name, rows, line_ends::each_line))
    throw io_error("Cannot open the settings template " + name +
                   "; the settings file was not written.");
  return rows;
}

std::string settings_text(const std::vector<std::string>& template_rows, number_texts texts) {
  std::string s;
  for (const std::string& r : settings_rows_from(template_rows, texts)) s.append(r).append("\r\n");
  return s;
}

// ---- value texts ----

std::string shortest_single_text(double v) {
  const double target = to_single(v);
  if (!std::isfinite(v) || !std::isfinite(target)) return format_number(v, 7);
  if (target == 0) return "0";
  char buf[64];
  // The single's shortest digits; the same number of digits taken from v itself is preferred when
  // it reads back alike, as it stays nearer to the value held.
  auto res = std::to_chars(buf, buf + sizeof buf, static_cast<float>(target),
                           std::chars_format::scientific);
  std::string digits;
  int exp10 = 0;
  split_scientific(buf, res.ptr, digits, exp10);
  const int n = static_cast<int>(digits.size());
  res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, n - 1);
  double back = 0;
  std::from_chars(buf, res.ptr, back);
  if (to_single(back) == target) split_scientific(buf, res.ptr, digits, exp10);
  return decimal_text(digits, exp10, v < 0);
}

std::string shortest_double_text(double v) {
  if (!std::isfinite(v)) return format_number(v, 7);
  if (v == 0) return "0";
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string digits;
  int exp10 = 0;
  split_scientific(buf, res.ptr, digits, exp10);
  return decimal_text(digits, exp10, v < 0);
}

std::string settings_value_text(double v, const std::string& formatted, number_texts texts) {
  return exact_text(v, points(formatted.substr(0, value_columns)), texts);
}

std::string fixed_or_scientific(double v, int precision, int decimals) {
  std::string s = format_fixed(v, 0, decimals);
  const std::size_t start = (!s.empty() && s[0] == '-') ? 1 : 0;
  const std::size_t point = s.find('.');
  const std::size_t int_digits = (point == std::string::npos ? s.size() : point) - start;
  if (!std::isfinite(v) || int_digits <= static_cast<std::size_t>(precision)) return s;
  // " 1.23E+0004" -> "1.23E4"
  std::string e = tidy_exponent(format_exponent(v, precision + 8));
  const std::size_t at = e.find('E');
  std::string mantissa = e.substr(0, at), exponent = e.substr(at + 1);
  if (mantissa.find('.') != std::string::npos) {
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  if (!exponent.empty() && exponent[0] == '+') exponent.erase(0, 1);
  return mantissa + "E" + exponent;
}

// ---- row helpers ----

std::string write_value_in_line(const std::string& template_row, const std::string& value,
                                int width, int values) {
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  std::string out = pad_right(points(value), w);
  const std::size_t comment = comment_column(template_row, values, w);
  if (comment == std::string::npos) return out;
  // The comment keeps its column where the value leaves room, else follows one blank behind it.
  if (out.empty() || !blank(out.back())) out += ' ';
  return pad_right(out, comment) + template_row.substr(comment);
}

std::string write_string_in_line(const std::string& template_row, const std::string& text) {
  const std::string t = points(text);
  std::string out = template_row;
  if (out.size() < t.size()) out.resize(t.size(), ' ');
  out.replace(0, t.size(), t);
  separate(out, t.size());
  return out;
}

std::string write_fitparameter_line(const std::string& template_row, const Fitparameters& p,
                                    number_texts texts) {
  std::string s;
  for (double v : {p.fw, p.default_, p.actual, p.min, p.max})
    s += pad_left(exact_text(v, format_number(v, 3), texts), 8) + " ";
  s += pad_left(format_int(p.fit), 3) + pad_left(format_int(p.sv), 3) + "   ";
  // The comment stands from column 55. A template whose numbers do not have the standard widths
  // (they end after column 51, or the comment starts before column 55) keeps its comment whole
  // instead of passing on the tail of its numbers or losing the head of its comment.
  const std::size_t numbers_end = token_end(template_row, 7);
  std::size_t comment = numbers_end;
  if (comment != std::string::npos)
    while (comment < template_row.size() && blank(template_row[comment])) ++comment;
  if (numbers_end == std::string::npos ||
      (numbers_end <= parameter_numbers_end && comment >= parameter_comment)) {
    if (template_row.size() > parameter_comment) s += template_row.substr(parameter_comment);
  } else {
    s += template_row.substr(comment);
  }
  return s;
}

// ---- rows and files ----

std::string settings_row_text(const settings_row& r, const std::string& template_row,
                              number_texts texts) {
  // A single-precision setting reads back as single precision whatever the text's digits beyond.
  const number_texts real_texts = r.kind == row_kind::single ? number_texts::settings : texts;
  switch (r.form) {
    case write_form::copy:
      return template_row;
    case write_form::program_line:
      return "KEMU4.EXE " + version_text;
    case write_form::text:
      // File and folder names and masks are written as they are (names may hold commas).
      return *static_cast<const std::string*>(r.target);
    case write_form::value_int:
      // Integers are never cut: the reader takes no exponent, and a cut integer is another number.
      return write_value_in_line(template_row, format_int(integer_of(r)), r.width);
    case write_form::value_g: {
      const double v = real_of(r);
      return write_value_in_line(
          template_row, settings_value_text(v, format_number(v, r.digits), real_texts), r.width);
    }
    case write_form::value_f: {
      const double v = real_of(r);
      return write_value_in_line(
          template_row,
          settings_value_text(v, fixed_or_scientific(v, r.digits, r.decimals), real_texts),
          r.width);
    }
    case write_form::overlay:
      // The reader takes a colour from the first nine columns, which colour_text fills.
      if (r.kind == row_kind::colour_value)
        return write_string_in_line(template_row,
                                    colour_text(*static_cast<const colour*>(r.target)));
      return numbers_row(r, template_row, texts);
    case write_form::parameter:
      return write_fitparameter_line(template_row, *static_cast<const Fitparameters*>(r.target),
                                     texts);
  }
  return template_row;
}

std::vector<std::string> settings_rows_from(const std::vector<std::string>& template_rows,
                                            number_texts texts) {
  std::vector<std::string> out;
  out.reserve(extended_settings_rows);
  for (const settings_row& r : settings_layout()) {
    // A template that ends early (a file from before the later rows, a file cut short) lacks
    // rows: they get their standard comments, or none.
    const std::size_t i = static_cast<std::size_t>(r.row - 1);
    const std::string absent = r.absent_text != nullptr ? r.absent_text : "";
    out.push_back(
        settings_row_text(r, i < template_rows.size() ? template_rows[i] : absent, texts));
  }
  return out;
}

void write_INI(const std::string& template_name, const std::string& output_name,
               number_texts texts) {
  // Everything is made in memory first: a bad template or value leaves the output untouched.
  const std::string content = settings_text(read_settings_template(template_name), texts);
  text_writer out(output_name);
  out.write(content);
  out.commit();
}

void save_INI() {
  const std::string file = join_path(program_folder, "KEMU4.INI");
  const std::string backup = file + ".bak";
  const std::string content = settings_text(read_settings_template(file));
  // The backup is replaced as the settings file is: never where the user protected it.
  if (write_protected_file(backup))
    throw io_error("Cannot replace the backup " + backup +
                   ": the file is write-protected; the settings were not saved, " + file +
                   " is unchanged.");
  // A settings file the user linked elsewhere stays linked: its target takes the settings.
  text_writer out(file, symbolic_link::followed);
  // What saves that were killed left: temporaries of the file, and of the backup, which include
  // the second names of the file that were to become the backup.
  remove_stale_temporaries(out.target());
  remove_stale_temporaries(backup);
  out.write(content);
  // The new settings are whole on disk before the backup changes, and replace the file only once
  // the backup holds the previous settings.
  out.complete();
  keep_as_backup(out.target(), backup);
  out.commit();
}

}  // namespace kemu
