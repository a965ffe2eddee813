// The ENVI header of a hyperspectral image: reading its keys into the image settings (hsi_*), the
// map information and the band name, making the header's wavelengths the wavelength grid
// (lambda.txt in data/resample/ of the program's folder), and fitting the display and mask band
// numbers to the image. Reads and writes the image settings of core/state.h, lambda_read, FWHM,
// x_axis and Nchannels; wavelengths in nm after the x scale (hsi_lambda_factor).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/checked_array.h"

namespace kemu {

// ---- state of the header reader (reset by reset_state) ----
extern double map_ref_E, map_ref_N;  // easting and northing of the reference pixel
extern double map_dx, map_dy;        // pixel sizes (both positive when usable)
extern int map_digits;               // significant digits for showing coordinates (default 3)
extern bool flag_mapinfo;            // a usable map information was read
extern std::string map_info_line;    // the header's map-info line, lower-cased ("" when none)
// The header's "projection info" and "coordinate system string" entries as they stand (with their
// continuation lines, joined by CR LF; "" when none): the result header passes them on, so that a
// result keeps the reference system of an image in any projection.
extern std::string projection_info_line, coordinate_system_line;
extern std::string band_name;        // name of the shown band from the header's band names
extern std::string last_image_file;  // image shown when the image window last closed
extern bool flag_lambda;             // the header's wavelengths are to become the grid
// Per key 1..12: the last header line that held the key had a value that was taken.
extern checked_array<bool, 1, 12> ENVI_info;
// Byte order of the samples from the header's "byte order" (0 little-endian, 1 big-endian). Set to
// 0 by every header that opens, so it describes the image of the last header read.
extern int hsi_byte_order;

// Reads the header of the image FileName (extension replaced by ".hdr"). A header that cannot be
// opened changes nothing and reports nothing. A header whose data type or interleave cannot be
// read, or whose wavelength or bandwidth list holds fewer values than bands, is refused with a
// kemu::io_error naming the header, the key, its value and what is supported; the image settings
// are then as before. Unless the image is a result image (".fit"), checks the x scale; when the
// header's wavelengths are usable they become the wavelength grid and the model input spectra are
// loaded (or resampled with the header's bandwidths) anew.
void Read_Envi_Header(const std::string& FileName);

// The header reader works on the header's lines with a position inside the current line.
struct envi_header_text {
  std::string path;  // the header file
  std::vector<std::string> lines;
  std::size_t next_line = 0;  // the line read_line returns next
  std::size_t column = 0;     // position in lines[next_line] where reading goes on
  int list_values = 0;        // values the list read last held before its closing brace
  bool at_end() const { return next_line >= lines.size(); }
  std::string read_line();  // rest of the current line; moves to the next line
};

// Takes the value of key (1..12) from Zeile (the lower-cased header line); lists and band names
// read further lines of `text`. True when the value was taken.
bool set_par(int key, std::string& Zeile, envi_header_text& text);
// The next number of a list on the line Zeile: skips to the next digit or point, removes the run of
// digits and points and what stood before it. ok is false when the run does not convert (value -1).
double take_list_value(std::string& Zeile, bool& ok);
// The next number of a list in the following header lines: skips to the next digit or point (also
// over line ends), takes the run of digits and points and consumes the character that ended it.
// -1 when the run does not convert or the header ends.
double read_list_value(envi_header_text& text);

// Applies the x scale to the header's wavelengths (lambda_read) and bandwidths (FWHM), decides
// flag_lambda and warns (title "WARNING") unless image_file is the image last closed.
void adjust_x_scales(const std::string& image_file);
// Writes the wavelength table "lambda.txt" of image FileName into the folder lambda_table_file()
// names; a table that cannot be written is an io_error.
void save_wavelengths(const std::string& FileName);
// Fits the display bands (hsi_band_R/G/B), the mask band and hsi_RGB_mode to hsi_bands.
void check_bands_preview();

// Full name of the image's wavelength table: in data/resample/ of the program's folder, or of the
// user's data folder when the program's folder cannot be written ("" when neither can).
std::string lambda_table_file();

}  // namespace kemu
