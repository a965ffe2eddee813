// The ENVI header of a hyperspectral image: reading its keys into the image settings (hsi_*), the
// map information and the band name, making the header's wavelengths the wavelength grid
// (lambda.txt in data/resample/ of the program's folder), and fitting the display and mask band
// numbers to the image. Reads and writes the image settings of core/state.h, lambda_read, FWHM,
// x_axis and Nchannels; wavelengths in nm after the x scale (hsi_lambda_factor).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/checked_array.h"
#include "core/errors.h"
#include "core/state.h"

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
// Byte order of the samples from the header's "byte order" (0 little-endian, 1 big-endian). An
// image without a header of its own, or whose header gives none, is little-endian.
extern int hsi_byte_order;

// The header files of an image, in the order they are looked for: its name with the extension
// replaced by ".hdr", then the whole name followed by ".hdr" ("img.bil.hdr").
std::vector<std::string> envi_header_candidates(const std::string& image);
// Reads the first of them that can be read into `text` and returns its name; "" when none can.
std::string read_envi_header_file(const std::string& image, std::string& text);
// Where the layout of `image` comes from, for messages about it: the ENVI header that is read,
// or that none was found and where it was looked for, or that the layout of the options is used.
std::string layout_source_text(const std::string& image);

// Reads the header of the image FileName (the first of envi_header_candidates that can be read).
// An image without a header changes only what a header reads anew (hsi_byte_order becomes 0) and
// reports nothing. Each header line ends in CR LF, CR or LF, whatever the other lines use, and
// is read for its own key only (a value in braces, on one line or several, is its key's). A header
// that is not single-byte text (UTF-16), or whose samples or lines (below 2), header offset, data
// type or interleave cannot be read, or whose wavelength or bandwidth list holds fewer values than
// bands, or a bandwidth of 0 (its line named), is refused with a kemu::io_error naming the header,
// the key, its value and what is supported; the image settings are then as before. A layout key
// that the header does not give stays the settings', in a warning naming the keys and rows.
// Unless the image is a result image (".fit"), checks the x scale; when the header's wavelengths
// are usable they become the wavelength grid (written as the table lambda.txt, save_wavelengths)
// and the model input spectra are loaded (or resampled with the header's bandwidths) anew. Such
// wavelengths must be at least two and increase, else the header is refused naming it and the
// bands.
void Read_Envi_Header(const std::string& FileName);

// The image settings a header reads, with the warnings and the refusal of its reading.
struct envi_header {
  int samples = 0, lines = 0, bands = 0, offset = 0;
  std::uint8_t data_type = 0, interleave = 0;
  float lambda_factor = 1;
  int band_R = 1, band_G = 1, band_B = 1, band_mask = 1;
  bool rgb_mode = false, fwhm = false;
  int channels = 1, byte_order = 0;
  spektrum wavelengths, bandwidths;  // the header's lists over those in use before
  bool mapinfo = false;
  double ref_E = 0, ref_N = 0, dx = 0, dy = 0;
  int digits = 3;
  std::string map_line, projection, coordinates, band_name;
  checked_array<bool, 1, 12> info;
  std::vector<std::string> warnings;   // shown when applied (title "WARNING")
  std::vector<read_problem> problems;  // the refusal: the header cannot be used
};
// The settings in use (hsi_*, map information, lambda_read, FWHM and the like): what a header
// starts from.
envi_header envi_header_in_use();
// Reads the text of a header over `start`, touching no state; `path` names it in messages.
envi_header parse_envi_header(std::string_view text, const std::string& path, envi_header start);
// Shows the warnings of a header read (title "WARNING").
void show_header_warnings(const envi_header& h);
// Shows the warnings; then throws the refusal, the settings untouched, or puts the values into
// the settings.
void apply_envi_header(const envi_header& h);

// Applies the x scale to the header's wavelengths (lambda_read) and bandwidths (FWHM), decides
// flag_lambda and warns (title "WARNING") unless image_file is the image last closed. A header
// without wavelengths (ENVI_info[8] clear) keeps the grid and says that it holds none.
void adjust_x_scales(const std::string& image_file);
// Writes the wavelength table "lambda.txt" of image FileName into the folder lambda_table_file()
// names. The table only records the grid: one that cannot be written, or that would replace
// another file the run reads (core/run_inputs.h), is not written, and a warning says why.
void save_wavelengths(const std::string& FileName);
// Fits the display bands (hsi_band_R/G/B), the mask band and hsi_RGB_mode to hsi_bands: a red
// band beyond them makes red the last band, green the band at half of them and blue band 2; a
// green or blue band beyond them alone takes that band; a mask band beyond them the green one.
void check_bands_preview();
// The same for any band settings.
void fit_bands(int bands, int& band_R, int& band_G, int& band_B, int& band_mask, bool& rgb_mode);

// Full name of the image's wavelength table: in data/resample/ of the program's folder, or of the
// user's data folder when the program's folder cannot be written ("" when neither can).
std::string lambda_table_file();

}  // namespace kemu
