// Spectrum text files and the wavelength grid: the reader of one spectrum file (caption, x values
// into lambda_read, y values into a record), the placement of read pairs onto the channels, the
// building of the grid and the loading of every model input spectrum named in the settings, and
// the readers of single values (day of year, sun zenith, viewing angle, azimuth) of a measurement
// file. Wavelengths in nm. Reads x_axis, Nchannels and the file settings; writes the records, the
// grid (x_axis, FWHM, Nchannels, range_ch_min/max), read_status and load_error_text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/state.h"
#include "core/text_file.h"

namespace kemu {

// First and last wavelength of the wavelength file within the allowed range, and its first step
// (set by load_input_spectra; shown by the directories dialog).
extern float x_file_min, x_file_max, x_file_step;

// Why the last read_spectrum_file or load_spectrum failed ("" after a good read): "not found",
// "it is a folder", the system's reason, "too few data lines (2); line 4: ..." and the like; a
// number with a decimal comma gives the line's text too and says that numbers take a point.
extern std::string read_failure;

// Status of read_spectrum_file.
constexpr int spectrum_read = 1;       // read
constexpr int spectrum_too_short = 3;  // fewer than two data lines taken (count below 3)
constexpr int spectrum_not_found = 4;  // the file cannot be opened

// A data line of a blank-separated file as the reader wants it: blanks at the start removed, every
// run of blanks one tab, then each pair of adjacent tabs one tab (in a single pass).
std::string collapse_blanks(std::string_view text);

// The numbers of columns x_column and y_column (from 1) of one data line, separated by single tabs;
// false (x and y untouched) when a column is missing or a number does not parse.
bool parse_xy(std::string_view line, int x_column, int y_column, double& x, double& y);
// Reads the numbers of columns x_column and y_column (from 1; equal columns give the same number)
// of the next line of `file`, separated by single tabs. False when the line lacks a column, a
// number cannot be parsed, or no line follows this one (x and y are still set then).
bool read_xy_columns(text_reader& file, int x_column, int y_column, double& x, double& y);

// How a spectrum file is read: columns from 1, header lines (the first is the caption), and whether
// only tabs separate columns (else runs of blanks too).
struct spectrum_format {
  int x_column = 1, y_column = 2, header_lines = 1;
  bool tab_separated = false;
};
// What the lines of a spectrum file give, without touching any state.
struct parsed_spectrum {
  std::string caption;              // the first line
  std::vector<double> x, y;         // index 1..: the pairs taken (index 0 unused)
  int count = 1;                    // as read_spectrum_file's count
  int status = spectrum_too_short;  // spectrum_read or spectrum_too_short
  std::string failure;              // why the spectrum is too short ("" when read)
  // When the reading stopped at a line that data lines follow: what was taken and which line
  // stopped it, to follow the file's name ("" when the whole file was read).
  std::string read_in_part;
};
// Reads the text of a spectrum file as read_spectrum_file reads the file.
parsed_spectrum parse_spectrum(std::string_view text, const spectrum_format& format);
// The number in line `line_no`, column `column` (from 1, tabs separate columns) of a text, as the
// single-value readers below take it from their file; false when there is none.
bool parse_single_value(std::string_view text, int line_no, int column, double& value);

// Reads a spectrum file: its first line becomes the caption, the x column of up to 1300 data lines
// goes to lambda_read, the y column to record.y (all 1300 values cleared first); sets record.sim
// false and record.avg. Unless `tab_separated`, runs of blanks separate columns as well as tabs.
// `count` is one more than the number of pairs taken before the last; index `count` holds the
// last line's pair (or repeats the previous pair when the reading stopped at a line that gave
// none); at the limit the 1300th line fills index 1300. Relative file names resolve against the
// program's folder. Returns spectrum_read, spectrum_too_short or spectrum_not_found, with the
// reason in read_failure; never throws for bad content (a failing read of an open file is
// io_error). A file read in part (parsed_spectrum::read_in_part) gives a warning, once for each
// file and reason while the program runs.
int read_spectrum_file(Attr_spec& record, const std::string& file_name, int x_column, int y_column,
                       int header_lines, int& count, bool tab_separated);

// While one exists, read_spectrum_file parses each file once: a file read again with the same
// columns, header count and separators, and unchanged in size and modification time, gives what
// it gave before. The unattended run keeps one: its start-up reads the input spectra for the
// settings' grid, again for the image's grid and once more to resample them. Nested ones share
// the first.
class spectrum_file_cache {
 public:
  spectrum_file_cache();
  ~spectrum_file_cache();
  spectrum_file_cache(const spectrum_file_cache&) = delete;
  spectrum_file_cache& operator=(const spectrum_file_cache&) = delete;

 private:
  bool owner_ = false;
};

// The channel 1..Nchannels whose x_axis wavelength is nearest to w (the lowest on ties).
int nearest_channel(double w);

// Places the pairs 1..count (wavelengths in lambda_read, values in `values`) onto the channels
// 1..Nchannels of `values`: the pair nearest to a channel's wavelength wins, channels without a
// pair repeat their neighbour towards the middle. True when the pairs fell into more than one
// channel.
bool resample_to_grid(spektrum& values, int count);

// The wavelengths (nm) that the pairs 1..count of lambda_read cover: the first and the last of
// them, as the file just read gives them. Channels beyond them repeat the nearest pair's value.
struct wavelength_span {
  double first = 0, last = 0;
};
wavelength_span read_wavelength_span(int count);

// Reads the record's configured file (blanks or tabs), places it onto the grid, sets read_status
// and, on failure, load_error_text: "ERROR reading file " or "ERROR: File " with the name, then
// why; for an empty name, the settings row that gives none (no_file_name_text). True on success.
bool load_spectrum(Attr_spec& record);

// Builds the wavelength grid from the wavelength file (x_axis) or from lambda_min/max/step, loads
// every model input spectrum, applies the E0 and Ed factors and derives the computed component
// spectra. A failure leaves its message in load_error_text and the later records untouched.
// `wavelength_text`, when given, holds the lines of the wavelength file (read as x_axis's settings
// say) in place of the file x_axis names, which keeps naming it.
void load_input_spectra(std::optional<std::string_view> wavelength_text = std::nullopt);
// What loading does to one input spectrum once it is read: E0 and Ed times their factors (while
// fl_E0, fl_Ed), aY (read from its file) and aD normalised at Lambda_0 (while flag_norm_Y,
// flag_norm_D); other records are left as they are.
void finish_input_spectrum(Attr_spec& record);
// What loading does after the input spectra are read: each finished (finish_input_spectrum), the
// fit range's channels, and the computed component spectra.
void derive_input_spectra();

// Single values of a measurement file (line and column counted from 1, tabs separate columns).
// Day of year from line Xday, column Yday into day_of_year (when 0 < value <= 365), and
// sun_distance_factor from it; a file that cannot be opened is an io_error.
bool read_day_of_year(const std::string& file_name);
// Sun zenith (line Xsun, column Ysun), viewing angle (Xview, Yview), azimuth difference (Xdphi,
// Ydphi) in degrees (from radians unless fl_sun_unit) into actual, fw and merk of sun, view, dphi;
// those of rho_dd and rho_ds follow the sun. A file that cannot be opened is passed over. False,
// with the parameter unchanged, when the file or its number could not be read.
bool read_sun_zenith(const std::string& file_name);
bool read_view_angle(const std::string& file_name);
bool read_dphi(const std::string& file_name);

}  // namespace kemu
