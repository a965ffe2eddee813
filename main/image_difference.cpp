/*
 * Subtracts one hyperspectral image from another, pixel by pixel, into a .DIF image.
 * Subtract1Click asks for the two files, then subtract_images settles one layout: from the ENVI
 * headers when fl_ENVI, otherwise from the image settings in use. It checks both file lengths
 * against that layout and then takes over the global image settings and the fit-result cube for
 * the run. borrowed_state gives these back on every exit, including exceptions. The difference
 * image and its header are written only when the run is not aborted.
 */
#include "main/image_difference.h"

#include <utility>

#include "core/abort_query.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/platform.h"
#include "core/state.h"
#include "core/text_file.h"
#include "image/envi_header.h"
#include "image/image_file.h"
#include "image/result_image.h"
#include "main/run_helpers.h"

namespace kemu {
namespace {

// Interleave 1 is shown as BSQ and any other value as BIL; this text only feeds the mismatch
// error.
std::string layout_text(const image_layout& l) {
  return std::to_string(l.samples) + " x " + std::to_string(l.lines) + " pixels, " +
         std::to_string(l.bands) + " bands, data type " + std::to_string(l.data_type) + ", " +
         (l.interleave == 1 ? "BSQ" : "BIL") + ", header offset " +
         std::to_string(l.header_offset) + (l.big_endian ? ", big-endian" : "");
}

bool same_layout(const image_layout& a, const image_layout& b) {
  return a.samples == b.samples && a.lines == b.lines && a.bands == b.bands &&
         a.header_offset == b.header_offset && a.data_type == b.data_type &&
         a.interleave == b.interleave && a.big_endian == b.big_endian;
}

// The layout of the image settings in use: little-endian, as the byte order is only a header's.
image_layout settings_layout() {
  image_layout l = image_layout_in_use();
  l.big_endian = false;
  return l;
}

// The layout the header of `image` gives over the settings in use; theirs when it has none.
image_layout layout_of(const std::string& image) {
  // Starting from the settings' layout means keys the header leaves out keep the settings' values;
  // an empty header name means the image has no header.
  image_layout l = settings_layout();
  std::string text;
  const std::string header = read_envi_header_file(image, text);
  if (header.empty()) return l;
  const envi_header h = parse_envi_header(text, header, envi_header_in_use());
  // Keys it leaves to the settings are said as when the image opens.
  show_header_warnings(h);
  // Only the first problem is thrown, after the warnings above have been shown.
  if (!h.problems.empty()) throw_problem(h.problems.front());
  l.samples = h.samples;
  l.lines = h.lines;
  l.bands = h.bands;
  l.header_offset = h.offset;
  l.data_type = h.data_type;
  l.interleave = h.interleave;
  l.big_endian = h.byte_order == 1;
  return l;
}

void use_layout(const image_layout& l) {
  hsi_samples = l.samples;
  hsi_lines = l.lines;
  hsi_bands = l.bands;
  hsi_header_offset = l.header_offset;
  hsi_data_type = static_cast<std::uint8_t>(l.data_type);
  hsi_interleave = static_cast<std::uint8_t>(l.interleave);
  hsi_byte_order = l.big_endian ? 1 : 0;
}

// What the subtraction borrows: the image settings and the result of an image inversion.
struct borrowed_state {
  // Each member is copied when keep is built, before subtract_images changes anything; the
  // destructor writes them back and swaps the earlier cube back into cube_fitresult, so the
  // difference cube is dropped with keep.
  image_layout layout = image_layout_in_use();
  std::string image = hsi_file->FName;
  std::string result_name = fitresult_filename;
  int bands_out = hsi_bands_out;
  image_cube result;
  borrowed_state() { std::swap(result, cube_fitresult); }
  ~borrowed_state() {
    use_layout(layout);
    hsi_file->FName = image;
    fitresult_filename = result_name;
    hsi_bands_out = bands_out;
    std::swap(result, cube_fitresult);
  }
};

void check_length(const image_layout& l, const std::string& path) {
  // The file length is checked against the layout before any pixel is read, so a short file stops
  // the run before the output is created.
  image_stream file(path, false);
  check_image_layout(l, path, file.size());
}

}  // namespace

std::string difference_file_name(const std::string& first, const std::string& second) {
  // The result goes into the first image's folder, e.g. img/a.raw and other/b.raw give
  // img/a-b.DIF.
  return without_extension(first) + "-" + without_extension(file_name_of(second)) + ".DIF";
}

std::string subtract_images(const std::string& first, const std::string& second) {
  const borrowed_state keep;
  // With ENVI the first header decides the layout and the second must match it in every field,
  // byte order included.
  const image_layout layout = fl_ENVI ? layout_of(first) : settings_layout();
  if (fl_ENVI)
    if (const image_layout l = layout_of(second); !same_layout(l, layout))
      throw io_error("Subtract HSI: the second image " + second + " (" + layout_text(l) +
                     ") does not have the layout of the first, " + first + " (" +
                     layout_text(layout) + ")");
  check_length(layout, first);
  check_length(layout, second);
  // The globals change only after both checks pass.
  use_layout(layout);

  pause_pressed();
  fitresult_filename = difference_file_name(first, second);
  hsi_bands_out = hsi_bands;
  cube_fitresult.resize(hsi_samples, hsi_lines, hsi_bands);
  // Created before the first pixel, so that a folder that cannot be written stops at once.
  result_image_file file;
  for (int f = 0; f < hsi_lines; ++f)
    for (int x = 0; x < hsi_samples; ++x) {
      // The single hsi_file is pointed at each image in turn, so slot 1 always holds the first
      // image's pixel and slot 2 the second's.
      hsi_file->FName = first;
      extract_spektrum(*spec[1], x, f);
      hsi_file->FName = second;
      extract_spektrum(*spec[2], x, f);
      // Bands are 1-based in y and 0-based in the cube; the value is second minus first, e.g. 0.30
      // and 0.42 give 0.12.
      for (int b = 1; b <= hsi_bands; ++b)
        cube_fitresult(x, f, b - 1) = static_cast<float>(spec[2]->y[b] - spec[1]->y[b]);
      // A part of the difference would read as the whole: an aborted run writes nothing.
      if (ask_abort("Abort inversion?")) return {};
    }
  file.write(hsi_lines - 1);
  calc_time = seconds_since_start();
  Write_Envi_Header(fitresult_filename, calc_time);
  // An empty name is returned only on abort; errors reach the caller as exceptions.
  return fitresult_filename;
}

void Subtract1Click() {
  const std::string current = resolve_path(hsi_file->FName);
  const std::string name = file_name_of(current);
  const std::size_t dot = name.rfind('.');
  // For "scene.bsq" ext is ".bsq"; a name without a dot gives an empty ext, and the first filter
  // then matches "*".
  const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  file_dialog d;
  d.filter = "Previous image (*" + ext + ")|*" + ext +
             "|Fit results (*.fit)|*.fit|"
             "Grafik files (*.jpg;*.bmp;*.ico;*.emf;*.wmf)|*.jpg;*.bmp;*.ico;*.emf;*.wmf|"
             "All files (*.*)|*.*";
  d.initial_folder = folder_of(current);
  d.proposed_name = name;
  platform& p = the_platform();
  std::string images[2];
  for (int k = 0; k < 2; ++k) {
    d.title = k == 0 ? "First image" : "Second image";
    const std::vector<std::string> chosen = p.open_files(d);
    // Cancelling either dialog ends the command before anything is read; only the first chosen
    // file is used.
    if (chosen.empty()) return;
    images[k] = chosen.front();
  }
  start_time = now_seconds();
  const busy_cursor busy;
  // The busy cursor stays for the whole subtraction.
  if (subtract_images(images[0], images[1]).empty())
    p.show_message(message_kind::information, "",
                   "Subtract HSI was stopped: no difference image was written.");
}

}  // namespace kemu
