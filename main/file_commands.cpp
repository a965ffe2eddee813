#include "main/file_commands.h"

#include <algorithm>
#include <cctype>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/plot_helpers.h"
#include "core/spectrum_files.h"
#include "core/spectrum_operations.h"
#include "model/forward.h"

namespace kemu {

std::optional<measurement_coverage> loaded_measurement_coverage;

namespace {

const bool reset_registered = add_reset_hook([] { loaded_measurement_coverage.reset(); });

// The model record that a measurement of spectrum type t stands for; a measured R is R, also
// while the forward R has a record of its own.
Attr_spec* model_record(int t) {
  if (t == 8) return Ed;
  if (t == 9) return Stest;
  if (t == 3) return R;
  return forward_spectrum(t);
}

std::string lower_extension(const std::string& path) {
  const std::string name = file_name_of(path);
  const std::size_t dot = name.rfind('.');
  std::string e = dot == std::string::npos ? std::string() : name.substr(dot);
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

}  // namespace

void load_measurement(const std::string& path) {
  // Read into a copy first: a file that fails leaves measurement, grid pairs and mode as they were.
  Attr_spec read = *measurement;
  const Attr_spec kept_pairs = *lambda_read;
  int count = 0;
  const int status = read_spectrum_file(read, path, measurement->XColumn, measurement->YColumn,
                                        measurement->Header, count, fl_tab);
  if (status != spectrum_read) {
    *lambda_read = kept_pairs;
    throw io_error(
        status == spectrum_not_found
            ? "The spectrum file " + path + " cannot be opened."
            : "The spectrum file " + path + " has fewer than two data lines in columns " +
                  std::to_string(measurement->XColumn) + " and " +
                  std::to_string(measurement->YColumn) + " after " +
                  std::to_string(measurement->Header) + " header lines: " + read_failure + ".");
  }
  const wavelength_span covered = read_wavelength_span(count);
  resample_to_grid(read.y, count);
  loaded_measurement_coverage = measurement_coverage{covered, {}};
  read.FName = path;
  *measurement = read;
  mask_ldBatch = path;
  manipulate_measurement(measurement->y);
  meas_name = legend_name(path);
  if (fl_read_day) read_day_of_year(path);
  if (fl_read_sun) read_sun_zenith(path);

  spec_index = 1;
  nspectra = 1;
  flag_batch = false;
  flag_invert = true;
  meas_loaded = true;
  flag_readfile = false;
  flag_fw_values = false;
  // The plot no longer shows a pixel or a rectangle of an image: a saved table names the file.
  flag_from_image = false;
  flag_image_avg = false;

  set_y_caption();
  if (spec_type == 2 && fl_Rrs)
    for (int k = 1; k <= max_channels; ++k) measurement->y[k] *= mult_Rrs;
  if (Attr_spec* record = model_record(spec_type)) {
    record->y = measurement->y;
    record->ParText = y_axis_caption;
    record->sim = false;
    if ((spec_type == 0 || spec_type == 8) && fl_Ed)
      for (int k = 1; k <= max_channels; ++k) record->y[k] *= mult_Ed;
  }
  *spec[1] = *measurement;
  if (fl_autoscale) autoscale_y();
}

void Plot_Spectrum(const Attr_spec& S, main_view& view) {
  spec_index = 1;
  nspectra = 1;
  y_axis_caption = S.ParText;
  meas_name = S.sim ? "Calculated spectrum" : legend_name(S.FName);
  *spec[1] = S;
  // The record, not an image's pixel or rectangle, is what a saved table then holds.
  flag_from_image = false;
  flag_image_avg = false;
  if (fl_autoscale) autoscale_y();
  Farben1();
  view.show_counter("", false);  // the count of a series goes with its curves
  view.Zeichne();
}

image_kind kind_of_image(const std::string& path) {
  const std::string e = lower_extension(path);
  if (e == ".jpg" || e == ".jpeg" || e == ".bmp" || e == ".ico") return image_kind::picture;
  if (e == ".emf" || e == ".wmf") return image_kind::metafile;
  if (e == ".fit") return image_kind::result;
  return image_kind::samples;
}

std::string proposed_image_name() {
  std::string name = file_name_of(hsi_file->FName);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  name += "_";
  if (hsi_RGB_mode) {
    name += "ch_" + std::to_string(hsi_band_B) + "-" + std::to_string(hsi_band_G) + "-" +
            std::to_string(hsi_band_R);
  } else if (flag_EEM) {
    name += std::to_string(round_to_integer(x_axis->y[1])) + "-" +
            std::to_string(round_to_integer(x_axis->y[std::clamp(Nchannels, 1, max_channels)])) +
            "nm";
  } else {
    name += "_par" + std::to_string(hsi_band_B);
  }
  return join_path(dir_svFit.empty() ? program_folder : resolve_path(dir_svFit), name + ".bmp");
}

}  // namespace kemu
