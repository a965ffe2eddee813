#include "image/envi_header.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

#include "core/codepage.h"
#include "core/errors.h"
#include "core/input_spectra_update.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/platform.h"
#include "core/run_inputs.h"
#include "core/settings_layout.h"
#include "core/spectrum_files.h"
#include "core/state.h"
#include "core/text_file.h"
#include "image/band_grid.h"
#include "model/state_preparation.h"

namespace kemu {

double map_ref_E = 0, map_ref_N = 0;
double map_dx = 0, map_dy = 0;
int map_digits = 3;
bool flag_mapinfo = false;
std::string map_info_line;
std::string projection_info_line, coordinate_system_line;
std::string band_name;
std::string last_image_file;
bool flag_lambda = false;
checked_array<bool, 1, 12> ENVI_info;
int hsi_byte_order = 0;

namespace {

void reset_header_state() {
  map_ref_E = map_ref_N = 0;
  map_dx = map_dy = 0;
  map_digits = 3;
  flag_mapinfo = false;
  map_info_line.clear();
  projection_info_line.clear();
  coordinate_system_line.clear();
  band_name.clear();
  last_image_file.clear();
  flag_lambda = false;
  ENVI_info.fill(false);
  hsi_byte_order = 0;
}
const bool hooked = add_reset_hook(reset_header_state);

// The keys 1..12, lower-cased. A line is read for the key it assigns (key_of) only: a value on
// one line, as a description or a history, may name other keys.
constexpr std::string_view envi_keywords[12] = {
    "samples",          "lines",      "bands", "header offset", "data type", "interleave",
    "wavelength units", "wavelength", "fwhm",  "default bands", "map info",  "band names"};

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_list_char(char c) {
  return is_digit(c) || c == '.';
}
bool is_map_char(char c) {
  return is_digit(c) || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E';
}

std::string lower_case(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}
std::string upper_case(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Position of the extension's point in a path ("" extension: npos).
std::size_t extension_start(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t sep = path.find_last_of("/\\");
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return std::string::npos;
  return dot;
}

// Value text of a key line: everything after the first "=" from the line's second character on.
bool value_text(const std::string& Zeile, std::string& V) {
  const std::size_t eq = Zeile.size() > 1 ? Zeile.find('=', 1) : std::string::npos;
  if (eq == std::string::npos) return false;
  V = Zeile.substr(eq + 1);
  return true;
}

bool take_int(const std::string& V, long long lo, long long hi, int& target) {
  const parsed_integer p = parse_integer(V);
  if (!p.ok || p.value < lo || p.value > hi) return false;
  target = static_cast<int>(p.value);
  return true;
}

void warn(const std::string& text) {
  the_platform().show_message(message_kind::warning, "WARNING", text);
}

// The header reader works on the header's lines with a position inside the current line.
struct envi_header_text {
  std::string path;  // the header file
  std::vector<std::string> lines;
  std::size_t next_line = 0;  // the line read_line returns next
  std::size_t column = 0;     // position in lines[next_line] where reading goes on
  int list_values = 0;        // values the list read last held before its closing brace
  // Line (0-based) of each value of the list read last, from value 1 on.
  std::vector<std::size_t> list_lines;
  bool at_end() const { return next_line >= lines.size(); }
  // Rest of the current line; moves to the next line.
  std::string read_line() {
    if (at_end()) return {};
    const std::string& l = lines[next_line];
    std::string rest = column < l.size() ? l.substr(column) : std::string();
    ++next_line;
    column = 0;
    return rest;
  }
};

// The next number of a list on the line Zeile: skips to the next digit or point, removes the run of
// digits and points and what stood before it. ok is false when the run does not convert (value -1).
double take_list_value(std::string& Zeile, bool& ok) {
  std::size_t start = 0;
  while (start < Zeile.size() && !is_list_char(Zeile[start])) ++start;
  std::size_t end = start;
  while (end < Zeile.size() && is_list_char(Zeile[end])) ++end;
  const parsed_number p = parse_number(std::string_view(Zeile).substr(start, end - start));
  Zeile.erase(0, end);
  ok = p.ok;
  return p.ok ? p.value : -1.0;
}

// The next number of a list in the following header lines: skips to the next digit or point (also
// over line ends), takes the run of digits and points and consumes the character that ended it.
// -1 when the run does not convert or the header ends. The value's line goes into list_lines.
double read_list_value(envi_header_text& text) {
  // Line ends between values are passed over like the commas.
  while (true) {
    if (text.at_end()) return -1.0;
    const std::string& l = text.lines[text.next_line];
    while (text.column < l.size() && !is_list_char(l[text.column])) ++text.column;
    if (text.column < l.size()) break;
    ++text.next_line;
    text.column = 0;
  }
  text.list_lines.push_back(text.next_line);
  const std::string& l = text.lines[text.next_line];
  const std::size_t start = text.column;
  while (text.column < l.size() && is_list_char(l[text.column])) ++text.column;
  const parsed_number p = parse_number(std::string_view(l).substr(start, text.column - start));
  if (text.column < l.size()) {
    ++text.column;  // the character that ended the value
  } else {
    ++text.next_line;  // the line end
    text.column = 0;
  }
  return p.ok ? p.value : -1.0;
}

// True when the header's next list character, from the reading position on, is the closing brace
// of a list, or when the header ends first.
bool list_closed(const envi_header_text& text) {
  for (std::size_t l = text.next_line, c = text.column; l < text.lines.size(); ++l, c = 0)
    for (; c < text.lines[l].size(); ++c) {
      if (text.lines[l][c] == '}') return true;
      if (is_list_char(text.lines[l][c])) return false;
    }
  return true;
}

// The numbers (runs of digits and points holding a digit) of a list's text.
int list_numbers(const std::string& Zeile) {
  int numbers = 0;
  bool digit = false;
  for (std::size_t k = 0; k <= Zeile.size(); ++k) {
    if (k < Zeile.size() && is_list_char(Zeile[k])) {
      digit = digit || is_digit(Zeile[k]);
      continue;
    }
    numbers += digit ? 1 : 0;
    digit = false;
  }
  return numbers;
}

// A value in braces that its key line leaves open goes on to the line that closes it: the lines
// between belong to that value (a description may hold "lines = 7"), not to keys of their own.
// The lines a key reader took already count; a block that never closes leaves its lines to be
// read as keys.
void skip_open_block(envi_header_text& text, std::size_t key_line) {
  if (text.column != 0) return;
  int depth = 0;
  const auto count = [&depth](std::string_view l) {
    for (char c : l) depth += c == '{' ? 1 : c == '}' ? -1 : 0;
  };
  const std::string& first = text.lines[key_line];
  count(std::string_view(first).substr(first.find('=') + 1));
  if (depth <= 0) return;
  for (std::size_t l = key_line + 1; l < text.next_line; ++l) count(text.lines[l]);
  for (std::size_t l = text.next_line; depth > 0 && l < text.lines.size(); ++l) {
    count(text.lines[l]);
    if (depth <= 0) text.next_line = l + 1;
  }
}

// Keys 8 and 9: h.bands numbers from the key line or from the following lines. The list ends at
// its closing brace: what follows belongs to other keys. text.list_values counts the values.
void read_list(std::string& Zeile, const std::string& V, envi_header_text& text, envi_header& h,
               spektrum& target) {
  int j = 1;
  text.list_lines.clear();
  Zeile = lower_case(V);
  // A list left open on a key line of several values goes on in the following lines.
  const bool open_on_key_line = Zeile.find('}') == std::string::npos;
  // Whole numbers stand on the key line too: band centres that users write are often integers.
  if (Zeile.find('.') != std::string::npos || list_numbers(Zeile) >= 1) {
    bool ok = true;
    while (Zeile.size() >= 2 && ok && j <= h.bands) {
      const double v = take_list_value(Zeile, ok);
      target[j] = ok ? to_single(v) : -1.0;
      if (ok) {
        ++j;
        text.list_lines.push_back(text.next_line - 1);  // the key line, already read
      }
    }
  }
  if ((j < 3 && Zeile != "}") || open_on_key_line) {
    bool closed = list_closed(text);
    for (; j <= h.bands && !closed; ++j) {
      target[j] = to_single(read_list_value(text));
      // The brace that ended the value ends the list.
      closed = (text.column > 0 && text.lines[text.next_line][text.column - 1] == '}') ||
               list_closed(text);
    }
  }
  text.list_values = j - 1;
  h.channels = h.bands;
}

// Key 10: up to three band numbers for red, green and blue.
bool read_default_bands(const std::string& V, envi_header& h) {
  int* const bands[3] = {&h.band_R, &h.band_G, &h.band_B};
  bool taken = false;
  std::size_t pos = 0;
  for (int* band : bands) {
    std::size_t start = pos;
    while (start < V.size() && !is_digit(V[start])) ++start;
    if (start >= V.size()) break;
    std::size_t end = start;
    while (end < V.size() && is_digit(V[end])) ++end;
    const parsed_integer p = parse_integer(std::string_view(V).substr(start, end - start));
    if (p.ok && p.value > 0 && p.value < h.bands) {
      *band = static_cast<int>(p.value);
      taken = true;
    }
    pos = end + 1;
  }
  return taken;
}

// Round(log10 q) of a coordinate-to-pixel-size quotient; a quotient without logarithm counts 0.
double digits_term(double q) {
  const double a = std::fabs(q);
  if (!(a > 0) || !std::isfinite(a)) return 0;
  return round_half_even(std::log10(a));
}

// Key 11: reference pixel, reference coordinates and pixel sizes.
void read_map_info(const std::string& line, const std::string& V, envi_header& h) {
  h.mapinfo = true;
  h.map_line = line;
  double values[6] = {0, 0, 0, 0, 0, 0};
  std::size_t pos = 0;
  for (double& value : values) {
    std::size_t start = pos;
    while (start < V.size() && !is_digit(V[start])) ++start;
    if (start >= V.size()) break;
    // A sign (and a point) standing right before the first digit belong to the number.
    if (start > pos && V[start - 1] == '.') --start;
    if (start > pos && (V[start - 1] == '-' || V[start - 1] == '+')) --start;
    std::size_t end = start;
    while (end < V.size() && is_map_char(V[end])) ++end;
    const parsed_number p = parse_number(std::string_view(V).substr(start, end - start));
    value = p.ok ? p.value : 0;
    pos = end + 1;
  }
  h.ref_E = values[2];
  h.ref_N = values[3];
  h.dx = values[4];
  h.dy = values[5];
  if (std::fabs(h.dx) < 1e-12) {
    h.dx = 1;
    h.mapinfo = false;
  }
  if (std::fabs(h.dy) < 1e-12) {
    h.dy = 1;
    h.mapinfo = false;
  }
  h.digits =
      1 + static_cast<int>(std::max(digits_term(h.ref_N / h.dy), digits_term(h.ref_E / h.dx)));
}

// Key 12: the name of band h.band_B from the next header line.
bool read_band_name(envi_header_text& text, envi_header& h) {
  if (text.at_end()) return false;
  std::string names = text.read_line();
  // The list's opening brace or the blank ENVI writes before the names; GDAL starts the line with
  // the first name itself, whose first letter must stay.
  std::size_t first = !names.empty() && (names[0] == '{' || names[0] == ' ') ? 1 : 0;
  while (first < names.size() && names[first] == ' ') ++first;
  names = first < names.size() ? names.substr(first, names.size() - first - 1) : std::string();
  std::size_t start = 0;
  for (int k = 1; k < h.band_B; ++k) {
    const std::size_t comma = names.find(',', start);
    if (comma == std::string::npos) return false;
    start = comma + 1;
  }
  if (start > names.size()) return false;
  const std::size_t comma = names.find(',', start);
  h.band_name = names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
  return !h.band_name.empty();
}

// The text before a line's first "=", without blanks around it: the key the line assigns.
std::string key_of(const std::string& line) {
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos) return {};
  const std::size_t first = line.find_first_not_of(" \t");
  const std::size_t last = line.find_last_not_of(" \t", eq == 0 ? 0 : eq - 1);
  if (first == std::string::npos || first >= eq || last == std::string::npos) return {};
  return line.substr(first, last - first + 1);
}

std::string trimmed(const std::string& s) {
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// An entry passed on to result headers: the line and, while its braces are open, the lines after.
std::string entry_with_continuation(const std::string& line, envi_header_text& text) {
  std::string entry = line;
  int depth = 0;
  const auto count = [&depth](const std::string& l) {
    for (char c : l) depth += c == '{' ? 1 : c == '}' ? -1 : 0;
  };
  count(line);
  while (depth > 0 && !text.at_end()) {
    const std::string next = text.read_line();
    entry += "\r\n" + next;
    count(next);
  }
  return entry;
}

// A header that describes the image in a way this reader cannot follow is refused: taking the
// rest of it would read the samples in a wrong layout or type.
[[noreturn]] void refuse(const std::string& header, const std::string& line,
                         const std::string& supported) {
  throw io_error("The ENVI header " + header + " cannot be used: \"" + trimmed(line) +
                 "\" is not supported; " + supported + ".");
}

// A list value that the list reader would take in pieces or pass over: one without a digit ("NaN",
// "inf"), or whose digits follow a sign or are broken by an exponent ("-5", "1e6", "1e999").
bool misread_list_value(std::string_view v) {
  const std::size_t first = v.find_first_of("0123456789.");
  if (v.find_first_of("0123456789") == std::string_view::npos) return true;
  if (first > 0 && (v[first - 1] == '-' || v[first - 1] == '+')) return true;
  const std::size_t end = v.find_first_not_of("0123456789.", first);
  return end != std::string_view::npos && end + 1 < v.size() && (v[end] == 'e' || v[end] == 'E') &&
         (is_digit(v[end + 1]) || v[end + 1] == '-' || v[end + 1] == '+');
}

// Refuses the list of `key` that starts on line key_line (raw_line, its text) when one of its
// values up to band h.bands would be misread, naming the line, the band and the value.
void refuse_misread_values(const envi_header_text& text, std::size_t key_line,
                           const std::string& raw_line, const std::string& key,
                           const envi_header& h) {
  std::string_view rest = raw_line;
  rest.remove_prefix(std::min(rest.size(), rest.find('=') + 1));
  const bool braced = rest.find('{') != std::string_view::npos;
  if (braced) rest.remove_prefix(rest.find('{') + 1);
  int band = 0;
  std::string value;
  for (std::size_t l = key_line; l < text.lines.size() && band < h.bands;) {
    bool closed = false;
    for (std::size_t c = 0; c <= rest.size() && !closed; ++c) {
      const char ch = c < rest.size() ? rest[c] : ',';
      closed = ch == '}';
      if (ch != ',' && ch != ' ' && ch != '\t' && ch != '{' && !closed) {
        value += ch;
        continue;
      }
      if (value.empty()) continue;
      if (++band <= h.bands && misread_list_value(value))
        throw io_error("The ENVI header " + text.path + " cannot be used: line " +
                       std::to_string(l + 1) + " gives \"" + value + "\" for band " +
                       std::to_string(band) + " in its \"" + key +
                       "\" list, whose values are read as numbers of digits and a decimal point, "
                       "without sign or exponent.");
      value.clear();
    }
    if (closed || !braced || ++l >= text.lines.size()) break;
    rest = text.lines[l];
  }
}

// The refusals of one header line (raw_line, line key_line of the header), after its keys were
// read. wavelength_values and bandwidth_values get the values of the lists (for the check against
// the final band count).
void check_supported(const std::string& line, const std::string& raw_line, std::size_t key_line,
                     const envi_header_text& text, const envi_header& h, int& wavelength_values,
                     int& bandwidth_values) {
  const std::string key = key_of(line);
  // The image would be read in the size of the settings instead.
  if ((key == "samples" && !h.info[1]) || (key == "lines" && !h.info[2]))
    refuse(text.path, raw_line, "an image is read with at least 2 samples and 2 lines");
  if (key == "header offset" && !h.info[4])
    refuse(text.path, raw_line, "the header offset is read as a whole number of bytes");
  if (key == "data type" && !h.info[5])
    refuse(text.path, raw_line, "the data types read are 1, 2, 3, 4 and 12");
  if (key == "interleave" && !h.info[6])
    refuse(text.path, raw_line, "the interleaves read are bil and bsq");
  if (key == "wavelength" || key == "fwhm") refuse_misread_values(text, key_line, raw_line, key, h);
  if (key == "wavelength") wavelength_values = text.list_values;
  if (key == "fwhm") {
    bandwidth_values = text.list_values;
    // The bandwidths turn the Gaussian resampling on, which has no band response of width 0.
    for (int j = 1; j <= text.list_values && j <= static_cast<int>(text.list_lines.size()); ++j)
      if (h.bandwidths[j] == 0)
        throw io_error("The ENVI header " + text.path + " cannot be used: line " +
                       std::to_string(text.list_lines[static_cast<std::size_t>(j - 1)] + 1) +
                       " gives the bandwidth 0 for band " + std::to_string(j) +
                       " in its \"fwhm\" list; the resampling of the input spectra needs "
                       "bandwidths above 0.");
  }
}

void refuse_short_list(const std::string& header, const char* key, int values, int bands) {
  if (values < 0 || values >= bands) return;
  throw io_error("The ENVI header " + header + " cannot be used: its \"" + key + "\" list holds " +
                 std::to_string(values) + " values for " + std::to_string(bands) +
                 " bands; one value per band is needed.");
}

// A band response wider than all the image's wavelengths together describes no band: the
// resampling would average the input spectra over far more than the grid.
void refuse_wide_bandwidths(const std::string& header, const std::vector<std::size_t>& lines,
                            const envi_header& h) {
  const double range = h.wavelengths[h.bands] - h.wavelengths[1];
  if (!(range > 0)) return;
  for (int j = 1; j <= h.bands && j <= static_cast<int>(lines.size()); ++j)
    if (h.bandwidths[j] > range)
      throw io_error("The ENVI header " + header + " cannot be used: line " +
                     std::to_string(lines[static_cast<std::size_t>(j - 1)] + 1) +
                     " gives the bandwidth " + message_number(h.bandwidths[j]) + " for band " +
                     std::to_string(j) + " in its \"fwhm\" list, wider than the image's whole " +
                     "wavelength range from " + message_number(h.wavelengths[1]) + " to " +
                     message_number(h.wavelengths[h.bands]) +
                     "; the resampling of the input spectra needs bandwidths above 0 and at most "
                     "that range.");
}

// Takes the value of key (1..12) from Zeile (the lower-cased header line); lists and band names
// read further lines of `text`. True when the value was taken.
bool set_par(int key, std::string& Zeile, envi_header_text& text, envi_header& h) {
  std::string V;
  if (!value_text(Zeile, V)) return false;
  switch (key) {
    case 1:
      return take_int(V, 2, INT_MAX, h.samples);
    case 2:
      return take_int(V, 2, INT_MAX, h.lines);
    case 3: {
      const parsed_integer p = parse_integer(V);
      if (!p.ok || p.value < 1) return false;
      if (p.value > max_channels) {
        h.warnings.push_back("The ENVI header " + text.path + " gives " + std::to_string(p.value) +
                             " bands; at most " + std::to_string(max_channels) +
                             " bands can be read.");
        return false;
      }
      h.bands = static_cast<int>(p.value);
      h.channels = h.bands;
      fit_bands(h.bands, h.band_R, h.band_G, h.band_B, h.band_mask, h.rgb_mode);
      return true;
    }
    case 4:
      return take_int(V, INT_MIN, INT_MAX, h.offset);
    case 5: {
      const parsed_integer p = parse_integer(V);
      if (!p.ok) return false;
      switch (p.value) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 12:
          h.data_type = static_cast<std::uint8_t>(p.value);
          return true;
        default:
          return false;
      }
    }
    case 6: {
      Zeile = lower_case(V);
      bool taken = false;
      if (Zeile.find("bil") != std::string::npos) {
        h.interleave = 0;
        taken = true;
      }
      if (Zeile.find("bsq") != std::string::npos) {
        h.interleave = 1;
        taken = true;
      }
      return taken;
    }
    case 7: {
      bool taken = false;
      if (Zeile.find("nanometers") != std::string::npos) {
        h.lambda_factor = 1;
        taken = true;
      }
      if (Zeile.find("micrometers") != std::string::npos) {
        h.lambda_factor = 1000;
        taken = true;
      }
      return taken;
    }
    case 8:
      read_list(Zeile, V, text, h, h.wavelengths);
      return true;
    case 9:
      read_list(Zeile, V, text, h, h.bandwidths);
      h.fwhm = true;
      return true;
    case 10:
      Zeile = V;
      return read_default_bands(V, h);
    case 11: {
      const std::string line = Zeile;
      Zeile = V;
      read_map_info(line, V, h);
      return true;
    }
    case 12:
      if (h.rgb_mode) return false;
      return read_band_name(text, h);
    default:
      return false;
  }
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t k = 0; k < items.size(); ++k)
    text += (k == 0 ? "" : k + 1 == items.size() ? " and " : ", ") + items[k];
  return text;
}

// The keys of the layout that no line of the header gave (`given`, per key) are the settings'
// rows: said once, naming them, since the image is read wrongly when those rows do not describe it.
void warn_missing_layout_keys(const std::string& path, const checked_array<bool, 1, 12>& given,
                              envi_header& h) {
  const struct {
    int key;
    const void* row;
    std::string value;
  } layout[] = {{1, &hsi_samples, std::to_string(h.samples)},
                {2, &hsi_lines, std::to_string(h.lines)},
                {3, &hsi_bands, std::to_string(h.bands)},
                {4, &hsi_header_offset, std::to_string(h.offset)},
                {5, &hsi_data_type, std::to_string(h.data_type)},
                {6, &hsi_interleave, h.interleave == 1 ? "bsq" : "bil"}};
  std::vector<std::string> keys, values, rows;
  for (const auto& l : layout) {
    if (given[l.key]) continue;
    const std::string key(envi_keywords[l.key - 1]);
    keys.push_back("\"" + key + "\"");
    values.push_back(key + " = " + l.value);
    const std::optional<int> row = settings_row_of(l.row);
    rows.push_back(row ? std::to_string(*row) : "?");
  }
  if (keys.empty()) return;
  h.warnings.push_back("The ENVI header " + path + " does not give " + listed(keys) +
                       ": the image is read with " + listed(values) + " of Options > 2D (" +
                       (rows.size() == 1 ? "row " : "rows ") + listed(rows) +
                       " of the settings file).");
}

// The keys of every header line into h, with the refusals.
void read_keys(envi_header_text& text, envi_header& h) {
  h.byte_order = 0;
  h.projection.clear();
  h.coordinates.clear();
  int wavelength_values = -1, bandwidth_values = -1;
  std::vector<std::size_t> bandwidth_lines;  // the line of each value of the fwhm list
  checked_array<bool, 1, 12> given;          // a line of the key was taken
  given.fill(false);
  while (!text.at_end()) {
    const std::size_t key_line = text.next_line;
    const std::string raw_line = text.read_line();
    const std::string line = lower_case(raw_line);
    // The reference system of other projections than UTM; passed on as it stands.
    const std::string key = key_of(line);
    if (key == "projection info" || key == "coordinate system string") {
      (key == "projection info" ? h.projection : h.coordinates) =
          entry_with_continuation(raw_line, text);
      continue;
    }
    std::string Zeile = line;
    for (int j = 1; j <= 12; ++j)
      if (key == envi_keywords[j - 1]) {
        h.info[j] = set_par(j, Zeile, text, h);
        given[j] = given[j] || h.info[j];
      }
    check_supported(line, raw_line, key_line, text, h, wavelength_values, bandwidth_values);
    if (key == "fwhm") bandwidth_lines = text.list_lines;
    if (key == "byte order") {
      std::string V;
      int order = 0;
      if (!value_text(line, V) || !take_int(V, 0, 1, order))
        refuse(text.path, raw_line,
               "the byte orders read are 0 (little-endian) and 1 (big-endian)");
      h.byte_order = order;
    }
    // The lists read up to their own closing brace.
    if (!key.empty() && key != "wavelength" && key != "fwhm") skip_open_block(text, key_line);
  }
  refuse_short_list(text.path, "wavelength", wavelength_values, h.bands);
  refuse_short_list(text.path, "fwhm", bandwidth_values, h.bands);
  if (wavelength_values > 0 && bandwidth_values > 0)
    refuse_wide_bandwidths(text.path, bandwidth_lines, h);
  warn_missing_layout_keys(text.path, given, h);
}

}  // namespace

void fit_bands(int bands, int& band_R, int& band_G, int& band_B, int& band_mask, bool& rgb_mode) {
  if (bands == 1) rgb_mode = false;
  // What a red band beyond the image brings, each band beyond it takes alone: a band that is not
  // there cannot be read.
  const int last = bands, middle = bands / 2, second = bands == 1 ? 1 : 2;
  if (band_R > bands) {
    band_R = last;
    band_G = middle;
    band_B = second;
  }
  if (band_G > bands) band_G = middle;
  if (band_B > bands) band_B = second;
  if (band_R < 1) band_R = 1;
  if (band_G < 1) band_G = 1;
  if (band_B < 1) band_B = 1;
  // After the clamp, so that a one-band image does not get mask band 0 (green is 1 div 2).
  if (band_mask > bands) band_mask = band_G;
}

void check_bands_preview() {
  fit_bands(hsi_bands, hsi_band_R, hsi_band_G, hsi_band_B, hsi_band_mask, hsi_RGB_mode);
}

envi_header envi_header_in_use() {
  envi_header h;
  h.samples = hsi_samples;
  h.lines = hsi_lines;
  h.bands = hsi_bands;
  h.offset = hsi_header_offset;
  h.data_type = hsi_data_type;
  h.interleave = hsi_interleave;
  h.lambda_factor = hsi_lambda_factor;
  h.band_R = hsi_band_R;
  h.band_G = hsi_band_G;
  h.band_B = hsi_band_B;
  h.band_mask = hsi_band_mask;
  h.rgb_mode = hsi_RGB_mode;
  h.fwhm = fl_fwhm;
  h.channels = Nchannels;
  h.byte_order = hsi_byte_order;
  h.wavelengths = lambda_read->y;
  h.bandwidths = FWHM->y;
  h.mapinfo = flag_mapinfo;
  h.ref_E = map_ref_E;
  h.ref_N = map_ref_N;
  h.dx = map_dx;
  h.dy = map_dy;
  h.digits = map_digits;
  h.map_line = map_info_line;
  h.projection = projection_info_line;
  h.coordinates = coordinate_system_line;
  h.band_name = band_name;
  h.info = ENVI_info;
  return h;
}

envi_header parse_envi_header(std::string_view text, const std::string& path, envi_header start) {
  envi_header h = std::move(start);
  // What a header reads anew: a header without them must not keep those of an earlier image.
  h.fwhm = false;
  h.band_name.clear();
  h.map_line.clear();
  h.info.fill(false);
  // Its keys could not be read: the image would be read in the layout of the settings.
  single_byte_check single_byte;
  single_byte.add(text);
  if (const std::string problem = single_byte.problem(); !problem.empty()) {
    h.problems.push_back({read_problem::kind::io,
                          "The ENVI header " + path + " cannot be used: it is " + problem + "."});
    return h;
  }
  envi_header_text lines;
  lines.path = path;
  // An editor that changed one line of a CR LF header may have ended it in LF alone.
  lines.lines = split_lines(text, line_ends::each_line);
  try {
    read_keys(lines, h);
  } catch (const io_error& e) {
    h.problems.push_back({read_problem::kind::io, e.what()});
  }
  return h;
}

void show_header_warnings(const envi_header& h) {
  for (const std::string& w : h.warnings) warn(w);
}

void apply_envi_header(const envi_header& h) {
  show_header_warnings(h);
  if (!h.problems.empty()) throw_problem(h.problems.front());
  hsi_samples = h.samples;
  hsi_lines = h.lines;
  hsi_bands = h.bands;
  hsi_header_offset = h.offset;
  hsi_data_type = h.data_type;
  hsi_interleave = h.interleave;
  hsi_lambda_factor = h.lambda_factor;
  hsi_band_R = h.band_R;
  hsi_band_G = h.band_G;
  hsi_band_B = h.band_B;
  hsi_band_mask = h.band_mask;
  hsi_RGB_mode = h.rgb_mode;
  fl_fwhm = h.fwhm;
  Nchannels = h.channels;
  hsi_byte_order = h.byte_order;
  lambda_read->y = h.wavelengths;
  FWHM->y = h.bandwidths;
  flag_mapinfo = h.mapinfo;
  map_ref_E = h.ref_E;
  map_ref_N = h.ref_N;
  map_dx = h.dx;
  map_dy = h.dy;
  map_digits = h.digits;
  map_info_line = h.map_line;
  projection_info_line = h.projection;
  coordinate_system_line = h.coordinates;
  band_name = h.band_name;
  ENVI_info = h.info;
}

std::string lambda_table_file() {
  // An installed program may not write into its own folder; the user's data folder takes it then.
  const std::string folder = writable_folder(join_path("data", "resample"));
  return folder.empty() ? std::string() : join_path(folder, "lambda.txt");
}

namespace {

// The lines of the wavelength table of image FileName.
std::string wavelength_table(const std::string& FileName) {
  std::string t;
  const auto line = [&t](const std::string& s) { t += s + "\r\n"; };
  line("This file was created by KEMU-2D");
  line(version_text);
  line("");
  line("Input image: " + FileName);
  line(fl_fwhm ? "band\twavel.\tFWHM" : "band\twavelength");
  for (int i = 1; i <= Nchannels; ++i) {
    const double bandwidth = fl_fwhm ? FWHM->y[i] : fwhm0;
    line(std::to_string(i) + "\t" + format_number(lambda_read->y[i], 4) + "\t" +
         format_number(bandwidth, 3));
  }
  line("");
  return t;
}

// Writes `table` (wavelength_table of image FileName) to `file` (lambda_table_file(), "" when no
// folder can take it), or warns why it was not written.
void write_wavelength_table(const std::string& file, const std::string& table,
                            const std::string& FileName) {
  std::string problem;
  if (file.empty()) {
    problem = unwritable_folder_reason(join_path("data", "resample"));
  } else {
    // The table of the grid in use is replaced by design; any other file the run reads is not.
    std::vector<run_input> inputs = run_inputs();
    std::erase_if(inputs, [&file](const run_input& in) { return in.path == file; });
    problem = replaced_input(file, inputs);
  }
  if (problem.empty()) {
    try {
      text_writer w(file);
      w.write(table);
      w.commit();
    } catch (const io_error& e) {
      problem = e.what();
    }
  }
  if (!problem.empty())
    warn("The wavelength table " + (file.empty() ? std::string("lambda.txt") : file) + " of " +
         FileName + " was not written: " + problem +
         ". It only records the image's wavelengths, which become the grid as they are.");
}

}  // namespace

void save_wavelengths(const std::string& FileName) {
  write_wavelength_table(lambda_table_file(), wavelength_table(FileName), FileName);
}

namespace {

// The header's wavelengths (lambda_read, after the x scale) as the grid: at least two, increasing.
void refuse_unusable_grid(const std::string& header) {
  const std::string refused = "The ENVI header " + header + " cannot be used: ";
  if (hsi_bands < 2)
    throw io_error(refused +
                   "it gives one band (bands = 1), whose wavelength cannot make a "
                   "wavelength grid; the grid needs at least two wavelengths.");
  for (int k = 2; k <= hsi_bands; ++k)
    if (!(lambda_read->y[k] > lambda_read->y[k - 1]))
      throw io_error(refused + "its wavelengths do not increase: band " + std::to_string(k) +
                     " lies at " + nm_text(lambda_read->y[k]) + ", band " + std::to_string(k - 1) +
                     " at " + nm_text(lambda_read->y[k - 1]) +
                     ". The wavelength grid needs wavelengths that increase from band to "
                     "band.");
}

}  // namespace

void adjust_x_scales(const std::string& image_file) {
  const bool show = image_file != last_image_file;
  auto warning = [show](const std::string& text) {
    if (show) warn(text);
  };
  const double factor = hsi_lambda_factor;
  for (int i = 1; i <= Nchannels; ++i) {
    lambda_read->y[i] = lambda_read->y[i] * factor;
    FWHM->y[i] = FWHM->y[i] * factor;
  }
  const double first = lambda_read->y[1];
  if (!ENVI_info[8]) {
    // The values at hand are those of the last spectrum file read, which must neither be judged
    // as the header's nor become the image's grid.
    flag_lambda = false;
    warning(
        "Could not read wavelengths from ENVI header: it holds none, thus wavelengths are taken "
        "from \"Options - Data format\"");
  } else if (first > lambda_min_limit && first < lambda_max_limit) {
    flag_lambda = true;
  } else if (first / factor > lambda_min_limit && first / factor < lambda_max_limit) {
    for (int i = 1; i <= hsi_bands; ++i) {
      lambda_read->y[i] = lambda_read->y[i] / factor;
      FWHM->y[i] = FWHM->y[i] / factor;
    }
    hsi_lambda_factor = 1;
    flag_lambda = true;
    warning("Wrong x scale was corrected. Check x scale and y scale in \"Options - 2D\".");
  } else {
    flag_lambda = false;
    warning(
        "Wavelengths of ENVI header are outside valid range, thus wavelengths are taken from "
        "file lambda.txt. Check \"Options - 2D - x scale\".");
  }
  if (!ENVI_info[9])
    warning(
        "Could not read bandwidths from ENVI header, thus bandwidths are taken from \"Options - "
        "Data format\"");
}

std::vector<std::string> envi_header_candidates(const std::string& image) {
  const std::size_t dot = extension_start(image);
  std::vector<std::string> names{(dot == std::string::npos ? image : image.substr(0, dot)) +
                                 ".hdr"};
  if (dot != std::string::npos) names.push_back(image + ".hdr");
  return names;
}

std::string read_envi_header_file(const std::string& image, std::string& text) {
  for (const std::string& name : envi_header_candidates(image))
    if (read_file_bytes(name, text)) return name;
  return {};
}

std::string layout_source_text(const std::string& image) {
  const std::optional<int> row = settings_row_of(&fl_ENVI);
  if (!fl_ENVI)
    return "the layout is that of Options > 2D, as \"use settings from ENVI header\" is off" +
           (row ? ", row " + std::to_string(*row) + " of the settings file" : std::string());
  const std::vector<std::string> names = envi_header_candidates(image);
  for (const std::string& name : names) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(name, ec)) return "its ENVI header " + name + " was read";
  }
  const std::string none = names.size() == 1 ? "no ENVI header " + names.front() + " was found"
                                             : "no ENVI header was found, neither " +
                                                   names.front() + " nor " + names.back();
  return none + "; the layout is that of Options > 2D";
}

void Read_Envi_Header(const std::string& FileName) {
  const std::size_t dot = extension_start(FileName);
  const std::string extension =
      upper_case(dot == std::string::npos ? std::string() : FileName.substr(dot)).substr(0, 4);
  std::string text;
  const std::string header = read_envi_header_file(FileName, text);
  if (header.empty()) {
    // What a header reads anew is cleared also when there is none.
    flag_lambda = false;
    fl_fwhm = false;
    band_name.clear();
    map_info_line.clear();
    ENVI_info.fill(false);
    hsi_byte_order = 0;
    note_band_wavelengths(FileName, {});
    return;
  }
  // A refused header leaves the image settings as they were.
  const envi_header in_use = envi_header_in_use();
  apply_envi_header(parse_envi_header(text, header, in_use));
  flag_lambda = false;
  if (extension != ".FIT") adjust_x_scales(FileName);
  std::vector<double> wavelengths;
  if (ENVI_info[8])
    for (int k = 1; k <= hsi_bands; ++k) wavelengths.push_back(lambda_read->y[k]);
  note_band_wavelengths(FileName, std::move(wavelengths));
  if (!flag_lambda) return;

  // A header whose grid is refused gives back what it set: its layout, bands and grid would reach
  // the next image and the saved settings.
  const auto give_back = [&in_use] {
    apply_envi_header(in_use);
    flag_lambda = false;
  };
  try {
    refuse_unusable_grid(header);
  } catch (const io_error&) {
    give_back();
    throw;
  }
  const bool settings_x_file = fl_x_file;
  const spectrum_file settings_grid_file = file_of(*x_axis);
  const int bands = hsi_bands;
  const double first = lambda_read->y[1], last = lambda_read->y[hsi_bands];
  const std::string table_file = lambda_table_file();
  const std::string table = wavelength_table(FileName);
  write_wavelength_table(table_file, table, FileName);
  fl_x_file = true;
  x_axis->FName = table_file.empty()
                      ? resolve_path(join_path(join_path("data", "resample"), "lambda.txt"))
                      : table_file;
  x_axis->Header = 5;
  x_axis->XColumn = 2;
  x_axis->YColumn = 3;
  // Every input spectrum is prepared for the image's grid as at start. The grid is the table as
  // built here, whether or not the file could be written, and stays so while the image is shown.
  // The image's channels must not run on a grid that did not load.
  if (std::string problem = prepare_model({.image_grid = table}); !problem.empty()) {
    give_back();
    fl_x_file = settings_x_file;
    set_file(*x_axis, settings_grid_file);
    // The settings' grid and input spectra again, as when an image closes.
    if (const std::string again = prepare_model(); !again.empty() && again != problem)
      problem += "\n" + again;
    // The reader names an input spectrum; the cause is the image's wavelengths.
    throw io_error("The ENVI header " + header + " cannot be used: the input spectra cannot be " +
                   "prepared on its wavelengths (" + std::to_string(bands) + " bands from " +
                   nm_text(first) + " to " + nm_text(last) + "). " + problem);
  }
  fl_x_file = true;
}

}  // namespace kemu
