/*
 * Resamples input spectra onto the channel grid. Each channel value is a Gaussian-weighted sum
 * over the file's wavelengths using that channel's FWHM, and a copy may be written below a
 * resample folder that mirrors the source's path. resample_input_spectra walks a fixed list of
 * records, stops at the first that cannot be read, warns once about unwritten copies and then
 * derives the dependent spectra. A copy that cannot be written never fails the resampling.
 */
#include "core/resample.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/component_spectra.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/optics.h"
#include "core/paths.h"
#include "core/platform.h"
#include "core/run_inputs.h"
#include "core/spectrum_files.h"
#include "core/text_file.h"

namespace kemu {

namespace {

// sigma of a Gaussian from its full width at half maximum, and the half width of the window
// (3 sigma) in units of the full width.
constexpr double fwhm_per_sigma = 2.35;
constexpr double window_per_fwhm = 1.276595744680851;
// The area argument of the band's Gaussian.
constexpr double band_area = 1.0025;

// The copy of a resampled spectrum in `file`; "" when written, else why not.
std::string write_resampled_copy(const Attr_spec& record, const std::string& file,
                                 const std::vector<run_input>& inputs) {
  if (const std::string replaced = replaced_input(file, inputs); !replaced.empty())
    return file + ": " + replaced;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(fs::path(file).parent_path(), ec);
  try {
    text_writer out(file);
    out.write_line("This file was created by KEMU.2D");
    out.write_line(version_text);
    out.write_line("Input spectrum: " + resolve_path(record.FName));
    for (int i = 1; i <= Nchannels; ++i)
      out.write_line(format_number(x_axis->y[i], 4) + "\t" + format_number(record.y[i], 4));
    out.commit_after_removing();
  } catch (const io_error& e) {
    return e.what();
  }
  return {};
}

// resample_spectrum_file, with why a copy was not written added to `unwritten`.
bool resample_into(Attr_spec& record, const std::string& folder,
                   const std::vector<run_input>& inputs, std::vector<std::string>& unwritten) {
  // The file is read into a copy, so on failure the record keeps its values and only
  // load_error_text changes; every failure other than not found gets the same message.
  Attr_spec source = record;
  int n = 0;
  const int status = read_spectrum_file(source, record.FName, record.XColumn, record.YColumn,
                                        record.Header, n, false);
  if (status != spectrum_read) {
    load_error_text =
        "ERROR reading file " + record.FName +
        (status == spectrum_not_found ? ": not found" : ": fewer than two wavelengths to resample");
    return false;
  }
  const spektrum& wavelengths = lambda_read->y;
  record.ParText = source.ParText;
  record.sim = false;
  // Clears every element, also those past Nchannels, before the channels are filled.
  record.y.fill(0);
  for (int i = 1; i <= Nchannels; ++i)
    record.y[i] = band_response(wavelengths, source.y, n, x_axis->y[i], FWHM->y[i]);
  average_range(record);
  // An empty folder means no copy is written.
  if (!folder.empty()) {
    const std::string problem =
        write_resampled_copy(record, resampled_file_name(folder, record.FName), inputs);
    if (!problem.empty()) unwritten.push_back(problem);
  }
  return true;
}

// The copies only record what was used: the model goes on with the values in memory, and a
// warning says which copies are missing.
void warn_unwritten_copies(const std::string& folder, const std::vector<std::string>& unwritten) {
  std::string text;
  if (folder.empty()) {
    text = "The resampled copies of the input spectra were not written: " +
           unwritable_folder_reason(join_path("data", "resample")) + ".";
  } else if (!unwritten.empty()) {
    text = "Resampled copies of the input spectra were not written:";
    for (const std::string& u : unwritten) text += "\n" + u;
  } else {
    return;
  }
  the_platform().show_message(message_kind::warning, "Warning",
                              text +
                                  "\nThey only record the resampled spectra, which are used "
                                  "as computed.");
}

}  // namespace

double band_response(const spektrum& wavelengths, const spektrum& values, int n, double centre,
                     double fwhm) {
  // Samples at or beyond 3 sigma are skipped: fwhm 10 gives sigma ≈ 4.26 and a half window ≈
  // 12.77, so with 1 nm sampling the 25 samples from centre - 12 to centre + 12 contribute.
  const double sigma = fwhm / fwhm_per_sigma;
  const double window = fwhm * window_per_fwhm;
  double sum = 0;
  for (int j = 1; j <= n; ++j) {
    const double d = wavelengths[j] - centre;
    if (std::fabs(d) >= window) continue;
    // Each sample is weighted by its distance to the previous wavelength, the first by that to the
    // second, giving a rectangle-rule integral; this reads wavelengths[2], so n must be at least
    // 2.
    const double spacing = j == 1 ? std::fabs(wavelengths[2] - wavelengths[1])
                                  : std::fabs(wavelengths[j] - wavelengths[j - 1]);
    sum += values[j] * gauss(d, sigma, band_area) * spacing;
  }
  // A sum of exactly 0, as for a channel whose window holds no sample, falls back to the value at
  // the nearest wavelength; ties keep the lower index.
  if (sum != 0) return sum;
  int nearest = 1;
  for (int j = 2; j <= n; ++j)
    if (std::fabs(wavelengths[j] - centre) < std::fabs(wavelengths[nearest] - centre)) nearest = j;
  return values[nearest];
}

std::string resampled_file_name(const std::string& folder, const std::string& source) {
  namespace fs = std::filesystem;
  // Example: program_folder "/opt/k/" and source "data/E0.txt" give folder + "data/E0.txt";
  // "/home/u/x.txt" starts with ".." relative to it and so gives folder + "home/u/x.txt".
  const fs::path full = fs::path(resolve_path(source)).lexically_normal();
  fs::path below = full.lexically_relative(fs::path(program_folder).lexically_normal());
  if (below.empty() || *below.begin() == "..") below = full.relative_path();
  return join_path(folder, below.string());
}

bool resample_spectrum_file(Attr_spec& record, const std::string& folder) {
  std::vector<std::string> unwritten;
  const bool resampled = resample_into(record, folder, run_inputs(), unwritten);
  // After a failed read the warning is skipped; the reason is in load_error_text.
  if (resampled) warn_unwritten_copies(folder, unwritten);
  return resampled;
}

std::vector<Attr_spec*> resampled_inputs() {
  return {E0,        aO2,       aO3,       aWV, aW, dawdT, aP[0],     aP[1],     aP[2],
          aP[3],     aP[4],     aP[5],     aD,  aY, bbL,   albedo[0], albedo[1], albedo[2],
          albedo[3], albedo[4], albedo[5], Rnw, Ed, Ls,    Kd,        R};
}

bool is_resampled_input(const Attr_spec& record) {
  const std::vector<Attr_spec*> inputs = resampled_inputs();
  return std::find(inputs.begin(), inputs.end(), &record) != inputs.end();
}

void resample_input_spectra(const std::string& folder) {
  const std::vector<run_input> inputs = run_inputs();
  std::vector<std::string> unwritten;
  for (Attr_spec* r : resampled_inputs())
    if (!(r == aY && flag_Y_exp) && !resample_into(*r, folder, inputs, unwritten)) return;
  warn_unwritten_copies(folder, unwritten);
  derive_input_spectra();
}

std::string resample_folder() {
  // An installed program may not write into its own folder; the user's data folder takes it then.
  const std::string folder = writable_folder(join_path("data", "resample"));
  // The trailing separator is added only to a found folder; "" makes resample_into write no copies
  // and warn_unwritten_copies give the reason.
  return folder.empty() ? std::string() : native_separators(folder + path_separator);
}

}  // namespace kemu
