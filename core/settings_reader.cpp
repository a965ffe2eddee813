#include "core/settings_reader.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <numbers>

#include "core/colour_names.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/platform.h"
#include "core/settings_layout.h"
#include "core/text_file.h"

namespace kemu {

std::vector<std::string> program_arguments;

namespace {

// The settings file read last and the text rows that the settings applied last left blank, for
// the message of a file name that is missing when its spectrum is read.
std::string settings_file_read;
std::vector<int> rows_without_text;
[[maybe_unused]] const bool reset_registered = add_reset_hook([] {
  settings_file_read.clear();
  rows_without_text.clear();
});

bool blank_text(const std::string& s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// The file ends before a row that the reader needs.
struct file_ended {};

// Reads values from the rows of the settings file as the positional format wants: a number skips
// blanks, tabs and line ends before it and ends at the first character at or below the blank, and
// the rest of its row is skipped; a text takes the rest of the current row.
class settings_cursor {
 public:
  settings_cursor(std::string path, std::vector<std::string> lines)
      : path_(std::move(path)), lines_(std::move(lines)) {}

  int row() const { return row_ + 1; }
  // The rows of the file.
  int rows() const { return static_cast<int>(lines_.size()); }
  // The file ends before the current row, or the row holds nothing from the current column.
  bool at_end() const { return row_ >= lines_.size(); }
  bool row_blank() const {
    if (at_end()) return true;
    const std::string& l = lines_[row_];
    for (std::size_t i = col_; i < l.size(); ++i)
      if (static_cast<unsigned char>(l[i]) > ' ') return false;
    return true;
  }
  void skip_row() { next_row(); }

  std::string text() {
    if (at_end()) throw file_ended{};
    std::string s = lines_[row_].substr(std::min(col_, lines_[row_].size()));
    next_row();
    return s;
  }

  // The current row holds `n` numbers: the first may stand on a later row (an empty row takes the
  // next row's number), the others follow it on its row.
  void expect_numbers(int n) { expected_ = n; }

  // The next number token.
  std::string token(const char* what) {
    if (taken_ == 0) {
      for (;;) {
        if (row_ >= lines_.size()) throw file_ended{};
        const std::string& l = lines_[row_];
        while (col_ < l.size() && static_cast<unsigned char>(l[col_]) <= ' ') ++col_;
        if (col_ < l.size()) break;
        next_row();
      }
    } else {
      const std::string& l = lines_[row_];
      while (col_ < l.size() && static_cast<unsigned char>(l[col_]) <= ' ') ++col_;
      if (col_ == l.size())
        throw conversion_error("Row " + std::to_string(row_ + 1) + " (" + what +
                               ") of the settings file " + path_ + " holds " +
                               std::to_string(taken_) + " of its " + std::to_string(expected_) +
                               " numbers");
    }
    const std::string& l = lines_[row_];
    const std::size_t start = col_;
    while (col_ < l.size() && static_cast<unsigned char>(l[col_]) > ' ') ++col_;
    token_row_ = row_ + 1;
    ++taken_;
    last_token_ = l.substr(start, col_ - start);
    return last_token_;
  }

  double real(const char* what) {
    const std::string t = token(what);
    const parsed_number p = parse_number(t);
    if (!p.ok) bad(t, what);
    return p.value;
  }

  // A number for a single-precision variable: beyond its range it would become an infinity.
  float single(const char* what) {
    const double v = real(what);
    if (std::fabs(v) > FLT_MAX)
      outside(what, "is outside the range of a single-precision number (" +
                        format_number(-FLT_MAX, 3) + " to " + format_number(FLT_MAX, 3) + ")");
    return static_cast<float>(v);
  }

  // An integer within min..max: a value beyond its variable must not wrap into another number.
  long long integer(const char* what, long long min = INT_MIN, long long max = INT_MAX) {
    const std::string t = token(what);
    const parsed_integer p = parse_integer(t);
    if (!p.ok) bad(t, what);
    if (p.value < min || p.value > max)
      outside(what, "is outside the range of its variable, " + std::to_string(min) + " to " +
                        std::to_string(max));
    return p.value;
  }

  // Reports the last number read as a value its variable cannot hold or its setting does not
  // allow; `why` says which.
  [[noreturn]] void outside(const char* what, const std::string& why) {
    throw range_error("Value " + last_token_ + " in row " + std::to_string(token_row_) + " (" +
                      what + ") of the settings file " + path_ + " " + why);
  }

  void end_row() { next_row(); }
  // The text of the last number read, as it stands in the file.
  const std::string& last_token() const { return last_token_; }

 private:
  void next_row() {
    ++row_;
    col_ = 0;
    taken_ = 0;
  }
  [[noreturn]] void bad(const std::string& t, const char* what) {
    throw conversion_error("Invalid numeric input \"" + t + "\" in row " +
                           std::to_string(token_row_) + " (" + what + ") of the settings file " +
                           path_);
  }

  std::string path_;
  std::vector<std::string> lines_;
  std::size_t row_ = 0;
  std::size_t col_ = 0;
  std::size_t token_row_ = 0;
  int taken_ = 0;     // numbers read from the current row
  int expected_ = 1;  // numbers the row being read holds
  std::string last_token_;
};

void ensure_folder(const std::string& folder, const std::string& shown) {
  if (folder.empty()) return;
  const std::string p = resolve_path(folder);
  if (folder_exists(p)) return;
  if (!create_folder(p)) throw program_end("Cannot create directory", shown);
}

parameter_value read_fitparameter_line(settings_cursor& in) {
  parameter_value p;
  in.expect_numbers(7);
  p.fw = in.real("parameter");
  p.default_ = in.real("parameter");
  p.actual = in.real("parameter");
  p.min = in.real("parameter");
  const std::string min_text = in.last_token();
  p.max = in.real("parameter");
  // A fit would end on its bound whatever the measurement.
  if (p.min > p.max)
    in.outside("parameter", "is not allowed as the maximum: it lies below the minimum " + min_text);
  p.fit = static_cast<std::uint8_t>(in.integer("parameter", 0, UINT8_MAX));
  p.sv = static_cast<std::uint8_t>(in.integer("parameter", 0, UINT8_MAX));
  in.end_row();
  return p;
}

std::string allowed_text(const settings_row& r) {
  if (r.allowed_list.empty())
    return r.allowed_max == INT32_MAX
               ? std::to_string(r.allowed_min) + " or more"
               : std::to_string(r.allowed_min) + " to " + std::to_string(r.allowed_max);
  std::string s;
  for (const int v : r.allowed_list) s += (s.empty() ? "" : ", ") + std::to_string(v);
  return s;
}

// Reports the number just read when the row's setting does not allow it.
void check_allowed(settings_cursor& in, const settings_row& r, double v, const char* what) {
  const bool listed =
      r.allowed_list.empty()
          ? r.allowed_min > r.allowed_max || (v >= r.allowed_min && v <= r.allowed_max)
          : std::find(r.allowed_list.begin(), r.allowed_list.end(), v) != r.allowed_list.end();
  if (!listed) in.outside(what, "is not allowed; allowed values: " + allowed_text(r));
}

// An integer of its variable's range that the row's setting allows.
long long setting_integer(settings_cursor& in, const settings_row& r, long long min,
                          long long max) {
  const char* what = r.kind == row_kind::boolean ? "switch" : "integer";
  const long long v = in.integer(what, min, max);
  check_allowed(in, r, static_cast<double>(v), what);
  return v;
}

settings_value read_row(settings_cursor& in, const settings_row& r) {
  settings_value v;
  switch (r.kind) {
    case row_kind::comment:
      in.skip_row();
      return v;
    case row_kind::text:
      return in.text();
    case row_kind::integer:
      v = setting_integer(in, r, INT_MIN, INT_MAX);
      break;
    case row_kind::byte:
      v = setting_integer(in, r, 0, UINT8_MAX);
      break;
    case row_kind::signed_byte:
      v = setting_integer(in, r, INT8_MIN, INT8_MAX);
      break;
    case row_kind::word:
      v = setting_integer(in, r, 0, UINT16_MAX);
      break;
    case row_kind::boolean:
      v = setting_integer(in, r, INT_MIN, INT_MAX);
      break;
    case row_kind::real: {
      const double d = in.real("number");
      check_allowed(in, r, d, "number");
      v = d;
      break;
    }
    case row_kind::single: {
      const float f = in.single("number");
      check_allowed(in, r, f, "number");
      v = f;
      break;
    }
    case row_kind::colour_value: {
      const int row = in.row();
      const std::string t = in.text().substr(0, 9);
      const auto c = colour_from_text(t);
      if (!c)
        throw conversion_error("'" + t + "' is not a valid colour value (row " +
                               std::to_string(row) + " of the settings file)");
      return *c;
    }
    case row_kind::fit_range: {
      fit_range_value f;
      in.expect_numbers(4);
      f.min = in.real("fit range");
      f.max = in.real("fit range");
      f.dL = in.integer("fit range", 0, UINT8_MAX);
      f.iterations = in.integer("fit range");
      v = f;
      break;
    }
    case row_kind::reals: {
      std::vector<double> values;
      in.expect_numbers(r.index);
      for (int k = 0; k < r.index; ++k) values.push_back(in.real("wavelength"));
      v = std::move(values);
      break;
    }
    case row_kind::parameter:
      return read_fitparameter_line(in);
  }
  in.end_row();
  return v;
}

// The value of a row after the end of the file: 0, the empty text, off.
settings_value missing_value(const settings_row& r) {
  switch (r.kind) {
    case row_kind::comment:
      return {};
    case row_kind::text:
      return std::string{};
    case row_kind::integer:
    case row_kind::byte:
    case row_kind::signed_byte:
    case row_kind::word:
    case row_kind::boolean:
      return 0LL;
    case row_kind::real:
      return 0.0;
    case row_kind::single:
      return 0.0f;
    case row_kind::colour_value:
      return colour{0};
    case row_kind::fit_range:
      return fit_range_value{};
    case row_kind::reals:
      return std::vector<double>(static_cast<std::size_t>(r.index), 0.0);
    case row_kind::parameter:
      return parameter_value{};
  }
  return {};
}

void apply_row(const settings_row& r, const settings_value& v) {
  const auto integer = [&v] { return std::get<long long>(v); };
  switch (r.kind) {
    case row_kind::comment:
      return;
    case row_kind::text:
      *static_cast<std::string*>(r.target) = std::get<std::string>(v);
      return;
    case row_kind::integer:
      *static_cast<int*>(r.target) = static_cast<int>(integer());
      return;
    case row_kind::byte:
      *static_cast<std::uint8_t*>(r.target) = static_cast<std::uint8_t>(integer());
      return;
    case row_kind::signed_byte:
      *static_cast<std::int8_t*>(r.target) = static_cast<std::int8_t>(integer());
      return;
    case row_kind::word:
      *static_cast<std::uint16_t*>(r.target) = static_cast<std::uint16_t>(integer());
      return;
    case row_kind::boolean:
      *static_cast<bool*>(r.target) = integer() == 1;
      return;
    case row_kind::real:
      *static_cast<double*>(r.target) = std::get<double>(v);
      return;
    case row_kind::single:
      *static_cast<float*>(r.target) = std::get<float>(v);
      return;
    case row_kind::colour_value:
      *static_cast<colour*>(r.target) = std::get<colour>(v);
      return;
    case row_kind::fit_range: {
      const fit_range_value& f = std::get<fit_range_value>(v);
      const bool shallow = r.target == static_cast<void*>(&fitsh_min);
      const int k = r.index;
      (shallow ? fitsh_min : fit_min)[k] = f.min;
      (shallow ? fitsh_max : fit_max)[k] = f.max;
      (shallow ? fitsh_dL : fit_dL)[k] = static_cast<std::uint8_t>(f.dL);
      (shallow ? MaxItersh : MaxIter)[k] = static_cast<int>(f.iterations);
      return;
    }
    case row_kind::reals: {
      const std::vector<double>& values = std::get<std::vector<double>>(v);
      std::copy(values.begin(), values.end(), static_cast<double*>(r.target));
      return;
    }
    case row_kind::parameter: {
      const parameter_value& p = std::get<parameter_value>(v);
      Fitparameters& t = *static_cast<Fitparameters*>(r.target);
      t.fw = p.fw;
      t.default_ = p.default_;
      t.actual = p.actual;
      t.min = p.min;
      t.max = p.max;
      t.fit = static_cast<std::uint8_t>(p.fit);
      t.sv = static_cast<std::uint8_t>(p.sv);
      return;
    }
  }
}

}  // namespace

std::string settings_file_path() {
  if (!program_arguments.empty()) return program_arguments.front();
  return join_path(program_folder, "KEMU4.INI");
}

bool read_INI() {
  return read_INI_file(settings_file_path(), !program_arguments.empty());
}

parsed_settings parse_settings(std::string_view text, const std::string& path) {
  parsed_settings out;
  settings_cursor in(path, split_lines(text, line_ends::each_line));
  const std::vector<settings_row> layout = settings_layout();
  try {
    for (const settings_row& r : layout) {
      // Files written before the later rows existed end here; those settings keep their values.
      if (r.row > settings_rows && (in.at_end() || (r.kind != row_kind::comment && in.row_blank())))
        break;
      try {
        out.rows.push_back(read_row(in, r));
      } catch (const file_ended&) {
        if (r.row > settings_rows) break;
        const std::string missing =
            r.row == settings_rows
                ? "row " + std::to_string(r.row)
                : "rows " + std::to_string(r.row) + " to " + std::to_string(settings_rows);
        out.warning = "The settings file " + path + " ends after row " + std::to_string(in.rows()) +
                      ": the settings of " + missing +
                      " are missing and read as 0, empty text or off.";
        break;
      }
    }
  } catch (const range_error& e) {
    out.problems.push_back({read_problem::kind::range, e.what()});
  } catch (const conversion_error& e) {
    out.problems.push_back({read_problem::kind::conversion, e.what()});
  } catch (const io_error& e) {
    out.problems.push_back({read_problem::kind::io, e.what()});
  }
  // What the rows that the file lacks read as.
  if (!out.warning.empty()) {
    for (std::size_t i = out.rows.size(); i < static_cast<std::size_t>(settings_rows); ++i)
      out.rows.push_back(missing_value(layout[i]));
  }
  return out;
}

void apply_settings(const parsed_settings& settings) {
  const std::vector<settings_row> layout = settings_layout();
  rows_without_text.clear();
  for (std::size_t i = 0; i < settings.rows.size(); ++i) {
    const settings_row& r = layout[i];
    apply_row(r, settings.rows[i]);
    if (r.kind == row_kind::text && blank_text(*static_cast<const std::string*>(r.target)))
      rows_without_text.push_back(r.row);
    if (r.row == 209) ensure_folder(folder_of(mask_ldBatch), mask_ldBatch);
    if (r.row == 212 || r.row == 213 || r.row == 214) {
      const std::string& folder = *static_cast<std::string*>(r.target);
      ensure_folder(folder, folder);
    }
    if (r.row == 362) {
      const double c = 1 + 0.0167 * std::cos(2 * std::numbers::pi * (day_of_year - 3) / 365.0);
      sun_distance_factor = c * c;
    }
  }
  if (!settings.problems.empty()) throw_problem(settings.problems.front());
}

bool read_INI_file(const std::string& path, bool unattended) {
  hide_main_form = unattended;
  std::string text;
  if (!read_file_bytes(path, text)) {
    no_run = 1;
    throw program_end("ERROR: FILE NOT FOUND", path);
  }
  no_run = 0;
  const parsed_settings settings = parse_settings(text, path);
  // A failed read must not leave half the colours of the previous file.
  curve_colour.fill(0xFF0000);
  settings_file_read = path;
  apply_settings(settings);
  if (settings.warning.empty()) return true;
  // Settings not read in full are never saved automatically (the shut-down asks for the result).
  std::string warning = settings.warning;
  if (fl_ini)
    warning += " They are not saved automatically at exit, which would write these values into " +
               join_path(program_folder, "KEMU4.INI") + ".";
  // In the window a message box, in the unattended run a line on standard error.
  the_platform().show_message(message_kind::warning, "Warning", warning);
  return false;
}

std::string no_file_name_text(const std::string& FName) {
  const std::optional<int> r = settings_row_of(&FName);
  if (!r) return "ERROR: No file name is given";
  const std::string row = std::to_string(*r);
  if (std::find(rows_without_text.begin(), rows_without_text.end(), *r) != rows_without_text.end())
    return "ERROR: Row " + row + " of the settings file " + settings_file_read +
           " gives no file name";
  return "ERROR: No file name is given for the file of row " + row + " of the settings file";
}

std::string bitness_tag() {
  return sizeof(void*) == 8 ? " (64bit) - " : " (32bit) - ";
}

void add_bitness_to_version() {
  const std::string tag = bitness_tag();
  std::string out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = version_text.find(" - ", from);
    if (at == std::string::npos) break;
    out.append(version_text, from, at - from).append(tag);
    from = at + 3;
  }
  out.append(version_text, from, std::string::npos);
  version_text = out;
}

}  // namespace kemu
