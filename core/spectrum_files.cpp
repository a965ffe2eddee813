#include "core/spectrum_files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>
#include <set>

#include "core/codepage.h"
#include "core/component_spectra.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/platform.h"
#include "core/reflection_factors.h"
#include "core/settings_reader.h"

namespace kemu {

float x_file_min = 0, x_file_max = 0, x_file_step = 0;
std::string read_failure;

namespace {

[[maybe_unused]] const bool reset_registered = add_reset_hook([] {
  x_file_min = x_file_max = x_file_step = 0;
  read_failure.clear();
});

constexpr double empty_channel = -9999;
constexpr int max_normalised_lines = 10001;  // lines of the normalised copy
// Up to 999 unreadable lines are passed over before the first pair.
constexpr int max_lines_tried = 1000;

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::string trimmed_name(std::string_view name) {
  while (!name.empty() && static_cast<unsigned char>(name.front()) <= ' ') name.remove_prefix(1);
  while (!name.empty() && static_cast<unsigned char>(name.back()) <= ' ') name.remove_suffix(1);
  return std::string(name);
}

// The number that starts field `pos` (blanks before it allowed); it ends at the first character at
// or below the blank.
bool parse_field(std::string_view line, std::size_t pos, double& value) {
  while (pos < line.size() && line[pos] == ' ') ++pos;
  std::size_t end = pos;
  while (end < line.size() && static_cast<unsigned char>(line[end]) > ' ') ++end;
  if (end == pos) return false;
  const parsed_number p = parse_number(line.substr(pos, end - pos));
  if (!p.ok) return false;
  value = p.value;
  return true;
}

// Start of field `column` (from 1) of a tab-separated line, or npos when the line has fewer fields.
std::size_t field_start(std::string_view line, int column, std::size_t from = 0,
                        int from_column = 1) {
  std::size_t pos = from;
  for (int k = from_column; k < column; ++k) {
    pos = line.find('\t', pos);
    if (pos == std::string_view::npos) return pos;
    ++pos;
  }
  return pos;
}

}  // namespace

bool parse_xy(std::string_view line, int x_column, int y_column, double& x, double& y) {
  const int lo = std::max(1, std::min(x_column, y_column));
  const int hi = std::max(1, std::max(x_column, y_column));
  const std::size_t lo_pos = field_start(line, lo);
  if (lo_pos == std::string_view::npos) return false;
  double first = 0;
  if (!parse_field(line, lo_pos, first)) return false;
  double second = first;
  if (hi > lo) {
    const std::size_t hi_pos = field_start(line, hi, lo_pos, lo);
    if (hi_pos == std::string_view::npos || !parse_field(line, hi_pos, second)) return false;
  }
  const bool x_first = x_column <= y_column;
  x = x_first ? first : second;
  y = x_first ? second : first;
  return true;
}

namespace {

// The lines of a spectrum file as the reader sees them: either the file itself, or its normalised
// form (header lines unchanged, data lines with blanks collapsed, short ones dropped, at most
// max_normalised_lines lines), produced while reading instead of through a temporary copy.
class spectrum_lines {
 public:
  spectrum_lines(bool normalise, int header_lines)
      : normalise_(normalise), header_lines_(std::max(1, header_lines)) {}
  bool open(const std::string& path) { return in_.open(path); }
  void open_text(std::string_view text) { in_.open_text(std::string(text)); }
  // No line follows.
  bool eof() { return !fetch(); }
  std::string read_line() {
    if (!fetch()) return {};
    std::string s = std::move(*next_);
    next_.reset();
    line_number_ = next_number_;
    file_text_ = std::move(next_file_text_);
    return s;
  }
  // The number in the file of the line last read, and its text as the file holds it.
  int line_number() const { return line_number_; }
  const std::string& file_text() const { return file_text_; }
  // That the lines read so far are not single-byte text, as a file saved as UTF-16 is not, and
  // why: "" when nothing tells so.
  std::string not_single_byte() const { return single_byte_.problem(); }

 private:
  bool fetch() {
    if (next_) return true;
    while (!in_.eof()) {
      if (normalise_ && delivered_ >= max_normalised_lines) return false;
      std::string line = in_.read_line();
      next_file_text_ = line;
      single_byte_.add(line);
      if (normalise_ && in_.line_number() > header_lines_) {
        line = collapse_blanks(line);
        if (line.size() < 2) continue;
      }
      ++delivered_;
      next_ = std::move(line);
      next_number_ = in_.line_number();
      return true;
    }
    return false;
  }

  text_reader in_;
  bool normalise_;
  int header_lines_;
  int delivered_ = 0;
  int next_number_ = 0, line_number_ = 0;
  single_byte_check single_byte_;
  std::optional<std::string> next_;
  std::string next_file_text_, file_text_;
};

// A number written with a decimal comma, as some locales write them ("405,0").
bool decimal_comma_number(std::string_view text) {
  std::string pointed(text);
  std::replace(pointed.begin(), pointed.end(), ',', '.');
  return pointed != text && parse_number(pointed).ok;
}

// A text between digits that holds a comma or a semicolon, as files whose columns are separated
// by them hold ("400.5,1", "950;0,000991"): the separator it holds, else 0.
char column_separator(std::string_view text) {
  for (std::size_t k = 1; k + 1 < text.size(); ++k)
    if ((text[k] == ',' || text[k] == ';') && is_digit(text[k - 1]) && is_digit(text[k + 1]))
      return text[k];
  return 0;
}

// What keeps data line `number` (`line` as read, `file_text` as the file holds it) from giving its
// pair: a missing column or a text that is no number. A number with a decimal comma, a text of
// columns separated by commas or semicolons, and any line with `with_text` name the line's text
// too.
std::string line_problem(int number, std::string_view line, std::string_view file_text,
                         int x_column, int y_column, bool with_text = false) {
  const std::string at_text =
      "line " + std::to_string(number) + " (\"" + std::string(file_text) + "\"): ";
  const std::string at = with_text ? at_text : "line " + std::to_string(number) + ": ";
  const int lo = std::max(1, std::min(x_column, y_column));
  const int hi = std::max(1, std::max(x_column, y_column));
  for (const int column : {lo, hi}) {
    std::size_t pos = field_start(line, column);
    if (pos == std::string_view::npos) return at + "no column " + std::to_string(column);
    while (pos < line.size() && line[pos] == ' ') ++pos;
    std::size_t end = pos;
    while (end < line.size() && static_cast<unsigned char>(line[end]) > ' ') ++end;
    if (end == pos) return at + "column " + std::to_string(column) + " is empty";
    const std::string_view text = line.substr(pos, end - pos);
    if (parse_number(text).ok) continue;
    const std::string problem =
        "\"" + std::string(text) + "\" in column " + std::to_string(column) + " is not a number";
    if (decimal_comma_number(text))
      return at_text + problem + "; numbers take a decimal point, not a comma";
    if (const char separator = column_separator(text))
      return at_text + problem + "; columns are separated by blanks or tabs, not by \"" +
             separator + "\"";
    return at + problem;
  }
  return at + "no line follows it";
}

// The message of a spectrum file that could not be read (status 3 or 4): the text of its status,
// then why. `name` is the record's FName itself: an empty one is named by its settings row.
std::string failure_text(const char* reading_text, const std::string& name, int status) {
  if (trimmed_name(name).empty()) return no_file_name_text(name);
  if (status == spectrum_not_found)
    return read_failure == file_not_found
               ? "ERROR: File " + name + " not found"
               : "ERROR: File " + name + " cannot be read: " + read_failure;
  return reading_text + name + ": " + read_failure;
}

// The channel of the grid (1 to Nchannels) nearest to w, and its distance. The slots above the
// grid hold wavelengths of earlier grids or of the y column of the wavelength file.
int nearest_channel_at(double w, double& distance) {
  const double* grid = x_axis->y.raw();
  const int channels = std::clamp(Nchannels, 1, max_channels);
  int best = 0;
  double best_d = std::fabs(grid[0] - w);
  for (int k = 1; k < channels; ++k) {
    const double d = std::fabs(grid[k] - w);
    if (d < best_d) {
      best_d = d;
      best = k;
    }
  }
  distance = best_d;
  return best + 1;
}

// nearest_channel_at on a grid known to rise strictly: the same channel and distance by bisection.
// The distances fall to the crossing of w and rise after it, so the nearest channel is one of the
// two around it; of equally near channels the first one wins, as in the scan.
int nearest_channel_on_rising_grid(double w, double& distance) {
  const double* grid = x_axis->y.raw();
  const int channels = std::clamp(Nchannels, 1, max_channels);
  if (std::isnan(w)) return nearest_channel_at(w, distance);
  // The first channel at or above w (channels when there is none).
  const int above = static_cast<int>(std::lower_bound(grid, grid + channels, w) - grid);
  int best = std::min(above, channels - 1);
  double best_d = std::fabs(grid[best] - w);
  for (int k = best - 1; k >= 0; --k) {
    const double d = std::fabs(grid[k] - w);
    if (!(d <= best_d)) break;
    best = k;
    best_d = d;
  }
  distance = best_d;
  return best + 1;
}

bool grid_rises_strictly() {
  const double* grid = x_axis->y.raw();
  const int channels = std::clamp(Nchannels, 1, max_channels);
  for (int k = 1; k < channels; ++k)
    if (!(grid[k] > grid[k - 1])) return false;
  return true;
}

// The number in line `line_no`, column `column` of the lines of `in`; false when there is none.
bool single_value_of(text_reader& in, int line_no, int column, double& value) {
  for (int k = 1; k < line_no; ++k) {
    if (in.eof()) return false;
    in.read_line();
  }
  if (in.eof()) return false;
  double x = 0;
  return parse_xy(in.read_line(), column, column, x, value);
}

// The number in line `line_no`, column `column` of a file without normalising it; false when the
// file cannot be opened (opened false) or has no such number.
bool read_single_value(const std::string& file_name, int line_no, int column, double& value,
                       bool& opened) {
  text_reader in;
  opened = in.open(resolve_path(trimmed_name(file_name)));
  return opened && single_value_of(in, line_no, column, value);
}

// The pairs of a spectrum file's lines, as parse_spectrum describes.
parsed_spectrum parse_spectrum_lines(spectrum_lines& in, const spectrum_format& format) {
  const int x_column = format.x_column, y_column = format.y_column;
  parsed_spectrum out;
  out.caption = in.read_line();
  // A header count beyond the file must not go on skipping lines that are not there.
  for (int k = 2; k <= format.header_lines && !in.eof(); ++k) in.read_line();
  out.x.assign(max_channels + 1, 0);
  out.y.assign(max_channels + 1, 0);
  int i = 1;                  // next index
  int tried = 0;              // lines tried
  bool count_filled = false;  // index i holds the pair of the last line of the file
  bool good = true;
  std::string stop;                       // what the line that ended the reading lacked
  std::string stop_line, stop_file_text;  // that line as read and as the file holds it
  // The first line passed over before the first pair that holds a digit, as data lines do.
  std::string first_passed;
  while (good && i < max_channels) {
    if (in.eof()) break;
    const std::string line = in.read_line();
    const bool last = in.eof();
    double x = 0, y = 0;
    const bool valid = parse_xy(line, x_column, y_column, x, y);
    if (valid) {
      out.x[i] = x;
      out.y[i] = y;
    }
    good = valid && !last;
    count_filled = valid && last;
    if (good) ++i;
    ++tried;
    // Leading text lines are passed over.
    const bool passed = !good && !last && i == 1 && tried < max_lines_tried;
    if (passed) good = true;
    const bool first_data_like =
        passed && first_passed.empty() && line.find_first_of("0123456789") != std::string::npos;
    if (!valid && (!good || first_data_like)) {
      std::string problem =
          line_problem(in.line_number(), line, in.file_text(), x_column, y_column);
      if (first_data_like) first_passed = problem;
      if (!good) {
        stop = std::move(problem);
        stop_line = line;
        stop_file_text = in.file_text();
      }
    }
  }
  // A file none of whose lines gives a pair is named by its first line that looks like data, not
  // by the last line tried.
  if (i == 1 && !first_passed.empty()) stop = first_passed;
  // Reading that stopped at a line before the end leaves the data lines after it unread: the
  // first of them is named.
  if (!good && i > 1) {
    const std::string stopped_at =
        line_problem(in.line_number(), stop_line, stop_file_text, x_column, y_column, true);
    while (!in.eof()) {
      double x = 0, y = 0;
      if (!parse_xy(in.read_line(), x_column, y_column, x, y)) continue;
      out.read_in_part = "is read in part: the reading stops at " + stopped_at + ". Only the " +
                         std::to_string(i - 1) + " pairs before it are taken, up to x = " +
                         message_number(out.x[i - 1], 10) + "; the data lines from line " +
                         std::to_string(in.line_number()) + " on are not read";
      break;
    }
  }
  // At the pair limit the last index takes the next line, so that a grid of max_channels
  // channels is read whole.
  if (good && i == max_channels && !in.eof()) {
    double x = 0, y = 0;
    if (parse_xy(in.read_line(), x_column, y_column, x, y)) {
      out.x[i] = x;
      out.y[i] = y;
      count_filled = true;
    }
  }
  out.count = i;
  // Reading that stopped at a line without a pair leaves nothing at index count; repeating the
  // last pair there keeps it from placing a stale wavelength or a zero.
  if (!count_filled && out.count >= 2) {
    out.x[out.count] = out.x[out.count - 1];
    out.y[out.count] = out.y[out.count - 1];
  }
  const int filled = count_filled || out.count >= 2 ? out.count : 0;
  out.x.resize(static_cast<std::size_t>(filled) + 1);
  out.y.resize(static_cast<std::size_t>(filled) + 1);
  out.status = out.count < 3 ? spectrum_too_short : spectrum_read;
  if (out.status == spectrum_too_short) {
    const int lines = count_filled ? out.count : out.count - 1;
    out.failure = lines == 0 ? "no data line with numbers in columns " + std::to_string(x_column) +
                                   " and " + std::to_string(y_column)
                             : "too few data lines (" + std::to_string(lines) + ")";
    if (!stop.empty()) out.failure += "; " + stop;
    // The lines of such a file say nothing of its columns.
    if (const std::string why = in.not_single_byte(); !why.empty())
      out.failure = "the file is " + why;
  }
  return out;
}

// Degrees from the file's unit, folded into 0..90 when above 90.
double zenith_angle_value(double v) {
  if (!fl_sun_unit) v = v * 180 / std::numbers::pi;
  if (v > 90) v = std::fmod(round_half_even(v), 90.0);
  return v;
}

bool read_angle(const std::string& file_name, int line_no, int column, Fitparameters& p) {
  double v = 0;
  bool opened = false;
  if (!read_single_value(file_name, line_no, column, v, opened)) return false;
  v = zenith_angle_value(v);
  p.actual = v;
  p.fw = v;
  p.merk = v;
  return true;
}

}  // namespace

std::string collapse_blanks(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && is_blank(text[start])) ++start;
  std::string runs;
  runs.reserve(text.size() - start);
  for (std::size_t i = start; i < text.size(); ++i) {
    if (text[i] == ' ') {
      runs += '\t';
      while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
    } else {
      runs += text[i];
    }
  }
  std::string out;
  out.reserve(runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    out += runs[i];
    if (runs[i] == '\t' && i + 1 < runs.size() && runs[i + 1] == '\t') ++i;
  }
  return out;
}

bool read_xy_columns(text_reader& file, int x_column, int y_column, double& x, double& y) {
  if (file.eof()) return false;
  const std::string line = file.read_line();
  if (!parse_xy(line, x_column, y_column, x, y)) return false;
  return !file.eof();
}

parsed_spectrum parse_spectrum(std::string_view text, const spectrum_format& format) {
  spectrum_lines in(!format.tab_separated, format.header_lines);
  in.open_text(text);
  return parse_spectrum_lines(in, format);
}

bool parse_single_value(std::string_view text, int line_no, int column, double& value) {
  text_reader in;
  in.open_text(std::string(text));
  return single_value_of(in, line_no, column, value);
}

namespace {

struct cached_parse {
  std::string path;
  spectrum_format format;
  std::uintmax_t size = 0;
  std::filesystem::file_time_type time;
  parsed_spectrum parsed;
};
// The files parsed while a spectrum_file_cache exists.
std::optional<std::vector<cached_parse>> parse_cache;

bool same_format(const spectrum_format& a, const spectrum_format& b) {
  return a.x_column == b.x_column && a.y_column == b.y_column && a.header_lines == b.header_lines &&
         a.tab_separated == b.tab_separated;
}

// What the file at `path` gives in `format`; nothing when it cannot be opened.
std::optional<parsed_spectrum> parsed_file(const std::string& path, const spectrum_format& format) {
  namespace fs = std::filesystem;
  std::error_code size_error, time_error;
  const std::uintmax_t size = parse_cache ? fs::file_size(path, size_error) : 0;
  const fs::file_time_type time =
      parse_cache ? fs::last_write_time(path, time_error) : fs::file_time_type();
  const bool cacheable = parse_cache && !size_error && !time_error;
  if (cacheable)
    for (const cached_parse& c : *parse_cache)
      if (c.path == path && same_format(c.format, format) && c.size == size && c.time == time)
        return c.parsed;
  spectrum_lines in(!format.tab_separated, format.header_lines);
  if (!in.open(path)) return std::nullopt;
  parsed_spectrum p = parse_spectrum_lines(in, format);
  if (cacheable) parse_cache->push_back({path, format, size, time, p});
  return p;
}

}  // namespace

spectrum_file_cache::spectrum_file_cache() : owner_(!parse_cache) {
  if (owner_) parse_cache.emplace();
}

spectrum_file_cache::~spectrum_file_cache() {
  if (owner_) parse_cache.reset();
}

namespace {

// The files read in part that were named, with what stopped them: the input spectra are read again
// for the image's grid and to resample them, which says nothing new.
std::set<std::string> named_part_reads;
[[maybe_unused]] const bool part_reads_reset = add_reset_hook([] { named_part_reads.clear(); });

void warn_read_in_part(const std::string& path, const std::string& what) {
  if (!named_part_reads.insert(path + '\n' + what).second) return;
  the_platform().show_message(message_kind::warning, "Warning",
                              "The spectrum file " + path + " " + what + ".");
}

// What read_spectrum_file does with the lines of a file, or with none when it cannot be opened.
int take_spectrum(Attr_spec& record, const std::optional<parsed_spectrum>& parsed,
                  const std::string& path, int& count) {
  record.y.fill(0);
  read_failure.clear();
  int status = spectrum_not_found;
  count = 1;
  if (parsed) {
    const parsed_spectrum& p = *parsed;
    record.ParText = p.caption;
    record.sim = false;
    for (std::size_t k = 1; k < p.x.size(); ++k) {
      lambda_read->y[static_cast<int>(k)] = p.x[k];
      record.y[static_cast<int>(k)] = p.y[k];
    }
    count = p.count;
    status = p.status;
    read_failure = p.failure;
    if (status == spectrum_read && !p.read_in_part.empty()) warn_read_in_part(path, p.read_in_part);
  } else {
    read_failure = open_failure(path);
  }
  average_range(record);
  return status;
}

}  // namespace

int read_spectrum_file(Attr_spec& record, const std::string& file_name, int x_column, int y_column,
                       int header_lines, int& count, bool tab_separated) {
  const std::string path = resolve_path(trimmed_name(file_name));
  return take_spectrum(record, parsed_file(path, {x_column, y_column, header_lines, tab_separated}),
                       path, count);
}

int nearest_channel(double w) {
  double d = 0;
  return nearest_channel_at(w, d);
}

bool resample_to_grid(spektrum& values, int count) {
  count = std::clamp(count, 1, max_channels);
  std::array<double, max_channels + 1> v;  // index = channel
  std::array<double, max_channels + 1> dist;
  v.fill(empty_channel);
  dist.fill(0);
  const double* w = lambda_read->y.raw();
  // A scan of the grid per value made most of the start-up's reading time.
  const bool rising = grid_rises_strictly();
  int lowest = 0, highest = 0;
  for (int k = 1; k <= count; ++k) {
    double d = 0;
    const int c =
        rising ? nearest_channel_on_rising_grid(w[k - 1], d) : nearest_channel_at(w[k - 1], d);
    if (v[c] == empty_channel || dist[c] > d) {
      v[c] = values[k];
      dist[c] = d;
    }
    if (k == 1 || c < lowest) lowest = c;
    if (k == 1 || c > highest) highest = c;
  }
  const int n = Nchannels;
  if (v[1] == empty_channel) v[1] = values[1];
  if (v[n] == empty_channel) v[n] = values[count];
  for (int k = 2; k <= n / 2; ++k)
    if (v[k] == empty_channel) v[k] = v[k - 1];
  // A grid of one channel has no channel 0 to fill from.
  for (int k = n - 1; k >= std::max(1, n / 2); --k)
    if (v[k] == empty_channel) v[k] = v[k + 1];
  for (int k = 1; k <= n; ++k) values[k] = v[k];
  return lowest != highest;
}

wavelength_span read_wavelength_span(int count) {
  count = std::clamp(count, 1, max_channels);
  wavelength_span s{lambda_read->y[1], lambda_read->y[1]};
  for (int k = 2; k <= count; ++k) {
    s.first = std::min(s.first, lambda_read->y[k]);
    s.last = std::max(s.last, lambda_read->y[k]);
  }
  return s;
}

bool load_spectrum(Attr_spec& record) {
  int count = 0;
  int status = read_spectrum_file(record, record.FName, record.XColumn, record.YColumn,
                                  record.Header, count, false);
  read_status = static_cast<std::uint8_t>(status);
  if (status < spectrum_too_short) {
    load_error_text.clear();
    if (!resample_to_grid(record.y, count)) {
      status = spectrum_too_short;
      read_failure = "all its wavelengths fall into one channel of the wavelength grid (" +
                     std::to_string(Nchannels) + (Nchannels == 1 ? " channel)" : " channels)");
    }
  }
  if (status >= spectrum_too_short)
    load_error_text = failure_text("ERROR reading file ", record.FName, status);
  return status < spectrum_too_short;
}

void load_input_spectra(std::optional<std::string_view> wavelength_text) {
  // The wavelength file is read aside, so that a file that fails keeps the grid in use.
  Attr_spec file_grid = *x_axis;
  int count = 0;
  const spectrum_format grid_format{x_axis->XColumn, x_axis->YColumn, x_axis->Header, false};
  const int status = wavelength_text
                         ? take_spectrum(file_grid, parse_spectrum(*wavelength_text, grid_format),
                                         x_axis->FName, count)
                         : read_spectrum_file(file_grid, x_axis->FName, x_axis->XColumn,
                                              x_axis->YColumn, x_axis->Header, count, false);
  read_status = static_cast<std::uint8_t>(status);
  auto grid_error = [](const std::string& why) {
    load_error_text = "Error reading file " + x_axis->FName + ": " + why;
  };
  if (status != spectrum_read) {
    load_error_text = failure_text("Error reading file ", x_axis->FName, status);
    return;
  }
  const spektrum& w = lambda_read->y;
  while (w[count] < 1e-12 && count > 2) --count;
  int k1 = 1;
  while (k1 <= count && w[k1] < lambda_min_limit) ++k1;
  if (k1 > count) {
    grid_error("no wavelength at or above lambda_min_limit, " + std::to_string(lambda_min_limit) +
               " nm (row 217 of the settings file)");
    return;
  }
  int k2 = count;
  while (w[k2] > lambda_max_limit && k2 > 2) --k2;
  const int file_channels = k2 - k1 + 1;
  if (fl_x_file) {
    // The grid must have a channel and increase.
    if (file_channels < 1) {
      grid_error("no wavelength from lambda_min_limit to lambda_max_limit, " +
                 std::to_string(lambda_min_limit) + " to " + std::to_string(lambda_max_limit) +
                 " nm (rows 217 and 218 of the settings file)");
      return;
    }
    for (int k = k1 + 1; k <= k2; ++k)
      if (!(w[k] > w[k - 1])) {
        grid_error("the wavelengths do not increase: " + message_number(w[k], 10) + " nm follows " +
                   message_number(w[k - 1], 10) + " nm");
        return;
      }
  } else if (!(lambda_step > 0)) {
    load_error_text =
        "ERROR: the wavelength grid needs a step above 0; lambda_step (row 228 of "
        "the settings file) is " +
        format_number(lambda_step, 7);
    return;
  }
  x_file_min = static_cast<float>(w[k1]);
  x_file_max = static_cast<float>(w[k2]);
  x_file_step = k1 < count ? static_cast<float>(w[k1 + 1] - w[k1]) : 0.0f;
  *x_axis = file_grid;

  if (fl_x_file) {
    Nchannels = file_channels;
    if (fl_fwhm) {
      for (int k = 1; k <= Nchannels; ++k) {
        double b = x_axis->y[k1 + k - 1];
        if (b < fwhm_min) b = fwhm_min;
        if (b > fwhm_max) b = fwhm_max;
        FWHM->y[k] = b;
      }
    }
    for (int k = 1; k <= Nchannels; ++k) x_axis->y[k] = w[k1 + k - 1];
  } else {
    const double steps = round_half_even((lambda_max - lambda_min) / lambda_step) + 1;
    // Settings that give no channel (or no number) still give a grid of one channel.
    Nchannels = !(steps >= 1) ? 1 : steps > max_channels ? max_channels : static_cast<int>(steps);
    for (int k = 1; k <= Nchannels; ++k) x_axis->y[k] = lambda_min + (k - 1) * lambda_step;
    if (fwhm0 < fwhm_min)
      fwhm0 = fwhm_min;
    else if (fwhm0 > fwhm_max)
      fwhm0 = fwhm_max;
    if (fl_fwhm)
      for (int k = 1; k <= Nchannels; ++k) FWHM->y[k] = fwhm0;
  }

  for (Attr_spec* r : {offset, scale, noise, E0, aO2, aO3, aWV, aW, dawdT, aP[0], aP[1], aP[2],
                       aP[3], aP[4], aP[5], aD})
    if (!load_spectrum(*r)) return;
  if (!flag_Y_exp && !load_spectrum(*aY)) return;
  for (Attr_spec* r : {bbL, albedo[0], albedo[1], albedo[2], albedo[3], albedo[4], albedo[5], Rnw,
                       Ed, Ls, Kd, R, gew})
    if (!load_spectrum(*r)) return;
  derive_input_spectra();
}

void finish_input_spectrum(Attr_spec& record) {
  if (&record == aY && !flag_Y_exp && flag_norm_Y) normalise_at(*aY, Lambda_0);
  if (&record == aD && flag_norm_D) normalise_at(*aD, Lambda_0);
  if (&record == E0 && fl_E0)
    for (int k = 1; k <= Nchannels; ++k) E0->y[k] *= mult_E0;
  if (&record == Ed && fl_Ed)
    for (int k = 1; k <= Nchannels; ++k) Ed->y[k] *= mult_Ed;
}

void derive_input_spectra() {
  for (Attr_spec* r : {aY, aD, E0, Ed}) finish_input_spectrum(*r);
  range_ch_min = nearest_channel(lambda_range_min);
  range_ch_max = nearest_channel(lambda_range_max);
  if (flag_Y_exp) calc_aY_exp(flag_fw_values ? S.fw : S.actual);
  calc_bbL_shape();
  calc_bbW();
  calc_bMie();
  calc_bbS();
}

bool read_day_of_year(const std::string& file_name) {
  double v = 0;
  bool opened = false;
  const bool read = read_single_value(file_name, Xday, Yday, v, opened);
  if (!opened) throw io_error("Cannot open file " + trimmed_name(file_name));
  if (read && v > 0 && v <= 365) day_of_year = static_cast<int>(round_half_even(v));
  const double c = 1 + 0.0167 * std::cos(2 * std::numbers::pi * (day_of_year - 3) / 365.0);
  sun_distance_factor = c * c;
  return read;
}

bool read_sun_zenith(const std::string& file_name) {
  if (!read_angle(file_name, Xsun, Ysun, sun)) return false;
  for (const value_kind kind : {&Fitparameters::actual, &Fitparameters::fw, &Fitparameters::merk})
    follow_sun(kind);
  return true;
}

bool read_view_angle(const std::string& file_name) {
  return read_angle(file_name, Xview, Yview, view);
}

bool read_dphi(const std::string& file_name) {
  return read_angle(file_name, Xdphi, Ydphi, dphi);
}

}  // namespace kemu
