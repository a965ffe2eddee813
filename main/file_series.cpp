#include "main/file_series.h"

#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/abort_query.h"
#include "core/direct_diffuse.h"
#include "core/errors.h"
#include "core/fit_table.h"
#include "core/parameters.h"
#include "core/paths.h"
#include "core/platform.h"
#include "core/run_inputs.h"
#include "core/spectra_tables.h"
#include "core/spectrum_files.h"
#include "core/spectrum_operations.h"
#include "main/inversion.h"
#include "main/run_helpers.h"
#include "model/fit_engine.h"

namespace kemu {

namespace {

constexpr int max_column = 255;  // columns are bytes

// Puts back what the run changed for its duration, also when a fit or a write fails. The sun
// zenith and day of year read from a file are that file's own: the reader writes them into every
// value of the sun and of the reflection factors that follow it, its saved start value included,
// so that each spectrum of the file is fitted with them.
class series_scope {
 public:
  series_scope()
      : par1_(batch_par1),
        par2_(batch_par2),
        par3_(batch_par3),
        day_(day_of_year),
        sun_distance_(sun_distance_factor) {
    batch_par1 = batch_par2 = batch_par3 = 0;
    remember_actual();
    sun_ = sun;
    rho_dd_ = rho_dd;
    rho_ds_ = rho_ds;
  }
  series_scope(const series_scope&) = delete;
  series_scope& operator=(const series_scope&) = delete;
  ~series_scope() {
    if (fitpars_file.is_open()) {
      try {
        fitpars_file.close();
      } catch (const std::exception&) {
      }
    }
    restore_settings();
    fitted_file.clear();
    fitted_column = 0;
    restore_actual();
  }
  // The batch rows, the sun zenith with its reflection factors and the day of year as the run
  // found them.
  void restore_settings() {
    batch_par1 = par1_;
    batch_par2 = par2_;
    batch_par3 = par3_;
    sun = sun_;
    rho_dd = rho_dd_;
    rho_ds = rho_ds_;
    day_of_year = day_;
    sun_distance_factor = sun_distance_;
  }

 private:
  int par1_, par2_, par3_;
  int day_;
  double sun_distance_;
  Fitparameters sun_, rho_dd_, rho_ds_;
};

}  // namespace

std::string series_folder(const std::string& mask) {
  const std::string folder = folder_of(mask);
  return folder.empty() ? program_folder : resolve_path(folder);
}

std::vector<std::string> series_files(const std::string& mask) {
  return find_files(series_folder(mask), file_name_of(mask));
}

std::string column_suffix(int column) {
  if (!fl_multi) return {};
  return (column >= 1 && column <= 9 ? "_0" : "_") + std::to_string(column);
}

namespace {

// The outputs of the series may not replace what it reads: the measurements of the series and the
// files every run reads. FITPARS.TXT and the settings copy are checked as every run's outputs are;
// the fit tables, which may be many, by their resolved names. Throws before the first fit, naming
// the output and the input.
void refuse_outputs_over_inputs(const std::string& folder, const std::string& results,
                                const std::vector<std::string>& names, bool copy_due) {
  std::vector<run_input> inputs = run_inputs();
  for (const std::string& name : names)
    inputs.push_back({join_path(folder, name), "a measurement of the series"});
  std::vector<std::string> outputs = {results + "FITPARS.TXT"};
  if (copy_due) outputs.push_back(results + "KEMU4.INI");
  for (const std::string& out : outputs)
    if (const std::string replaced = replaced_input(out, inputs); !replaced.empty())
      throw io_error("Cannot write " + out + ": " + replaced +
                     "; choose another folder for fit results. Nothing was fitted.");
  if (!fl_b_SaveInv) return;
  namespace fs = std::filesystem;
  std::map<fs::path, const run_input*> resolved;
  for (const run_input& in : inputs) resolved.emplace(fs::weakly_canonical(in.path), &in);
  for (const std::string& name : names) {
    const std::string base = without_extension(name);
    for (int j = 0; j < YColMax && measurement->YColumn + j <= max_column;
         j = fl_multi ? j + 1 : YColMax) {
      const int column = measurement->YColumn + j;
      for (const std::string& table : {results + base + column_suffix(column) + "." + inv_ext,
                                       fit_table_name(join_path(folder, name), column)})
        if (const auto in = resolved.find(fs::weakly_canonical(table)); in != resolved.end())
          throw run_error("The analysed spectrum " + table + " would replace " + in->second->path +
                          ", " + in->second->what +
                          "; choose another folder or extension for analysed spectra. Nothing "
                          "was fitted.");
    }
  }
}

// "path: covers 400.0 to 700.0 nm; " and the ranges, for the listing of the series.
std::string coverage_line(const std::string& path, const wavelength_span& covered,
                          const std::vector<int>& ranges) {
  std::string line = path + ": covers " + span_text(covered) + "; ";
  for (std::size_t i = 0; i < ranges.size(); ++i)
    line += (i == 0 ? "" : ", ") + fit_range_text(ranges[i]);
  return line;
}

// What the wavelengths of the series' files say before the first fit: the files that a fit range
// lies wholly outside, which are not fitted, and the warning that names them and the files that a
// range reaches beyond, once each. A file is read as its first spectrum is; one that cannot be
// read is left to the fits, which skip and list it.
struct series_coverage {
  std::vector<bool> outside;  // by the index of the file in the listing
  std::string warning;
};

series_coverage scan_coverage(const std::string& folder, const std::vector<std::string>& names) {
  series_coverage scan{std::vector<bool>(names.size(), false), {}};
  const auto read = std::make_unique<Attr_spec>();
  std::vector<std::string> outside, beyond;
  int fittable = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string path = join_path(folder, names[i]);
    int count = 0;
    if (read_spectrum_file(*read, path, measurement->XColumn, measurement->YColumn,
                           measurement->Header, count, fl_tab) != spectrum_read)
      continue;
    const wavelength_span covered = read_wavelength_span(count);
    const fit_ranges_beyond ranges = ranges_beyond(covered);
    if (!ranges.outside.empty()) {
      scan.outside[i] = true;
      outside.push_back(coverage_line(path, covered, ranges.outside));
      continue;
    }
    ++fittable;
    if (!ranges.beyond.empty()) beyond.push_back(coverage_line(path, covered, ranges.beyond));
  }
  const auto list = [](std::string heading, const std::vector<std::string>& lines) {
    for (const std::string& l : lines) heading += "\n" + l;
    return heading;
  };
  const std::string choose = "Choose fit ranges within the measurements (Options > Fit tuning)";
  if (fittable == 0 && !outside.empty())
    throw run_error(list("No spectrum of " + mask_ldBatch +
                             " can be fitted: a fit range lies wholly outside the wavelengths of "
                             "each file that could be read. " +
                             choose + ". Nothing was fitted.",
                         outside));
  if (!outside.empty())
    add_paragraph(scan.warning,
                  list("These files will not be fitted: a fit range lies wholly outside the "
                       "wavelengths they cover. " +
                           choose + ".",
                       outside));
  if (!beyond.empty())
    add_paragraph(scan.warning,
                  list("These files cover less than the fit ranges: beyond their wavelengths "
                       "their channels repeat their nearest value, which the fit takes for "
                       "measured values. " +
                           choose + " to fit measured values only.",
                       beyond));
  return scan;
}

}  // namespace

void Invert_Files(main_view& view) {
  check_fit_ranges();
  const std::string held = check_free_parameters();
  series_scope scope;
  const std::string folder = series_folder(mask_ldBatch);
  const std::string results = results_folder(dir_svInv);
  const std::vector<std::string> names = series_files(mask_ldBatch);
  // The program's own settings file is saved only at exit or on request: the copy is not written
  // over it.
  const bool copy_due = !settings_copy_is_program_settings(results);
  refuse_outputs_over_inputs(folder, results, names, copy_due);
  const series_coverage coverage = scan_coverage(folder, names);
  if (!held.empty()) the_platform().show_message(message_kind::warning, "Warning", held);
  if (!coverage.warning.empty())
    the_platform().show_message(message_kind::warning, "Warning", coverage.warning);
  // A failed read must not reach slot 1: the next fit would take it for a measurement.
  const auto read = std::make_unique<Attr_spec>();
  std::vector<std::string> unreadable, not_finite;
  int fitted = 0;
  Ed_tmp_log Ed_log;
  const bool separate_Ed = spec_type == 0 && fl_separate_Ed;
  if (separate_Ed) open_Ed_tmp(Ed_log, results);

  for (std::size_t i = 0; i < names.size(); ++i) {
    if (coverage.outside[i]) continue;
    const std::string& name = names[i];
    // The fit's preparation may name the plot after a loaded measurement: the series reads and
    // names its files by their own path.
    const std::string path = join_path(folder, name);
    meas_name = path;
    bool readable = true;
    try {
      if (fl_read_day) read_day_of_year(path);
      if (fl_read_sun) read_sun_zenith(path);
    } catch (const io_error&) {
      readable = false;
    }
    const std::string base = without_extension(name);
    for (int j = 0; readable && j < YColMax; j = fl_multi ? j + 1 : YColMax) {
      const int column = measurement->YColumn + j;
      if (column > max_column) break;
      int count = 0;
      const int status = read_spectrum_file(*read, path, measurement->XColumn, column,
                                            measurement->Header, count, fl_tab);
      if (status != spectrum_read) {
        // Past the first column this is the end of a file with several spectra.
        if (j == 0) readable = false;
        break;
      }
      read->FName = path;
      read->Header = measurement->Header;
      read->XColumn = measurement->XColumn;
      read->YColumn = static_cast<std::uint8_t>(column);
      *spec[1] = *read;
      resample_to_grid(spec[1]->y, count);
      manipulate_measurement(spec[1]->y);

      fitted_file = path;
      fitted_column = column;
      try {
        Run_Invers(view);
      } catch (const fit_not_finite&) {
        // No result: no line, no fit table; the next spectrum starts as this one did.
        not_finite.push_back(path + ", column " + std::to_string(column));
        continue;
      }
      if (fitted == 0) write_FITPARS_header(results);
      write_FITPARS_line(base, column, 0, 0, 0, iteration_count, fit_resid);
      if (fl_b_SaveInv) write_fit_spectra(results + base + column_suffix(column) + "." + inv_ext);
      if (separate_Ed) write_Ed_tmp_line(Ed_log, path, column, par.c[20], par.c[21]);
      ++fitted;
      if (fl_b_Reset) restore_actual();
    }
    if (!readable) unreadable.push_back(path);
    if (ask_abort("Abort inversion?")) break;
  }

  if (fitted > 0) {
    if (fl_fit_statistics)
      write_FITPARS_summary();
    else
      close_FITPARS();
  }
  if (separate_Ed && fitted > 0) separate_direct_diffuse(Ed_log);
  scope.restore_settings();
  if (fitted > 0) write_start_settings_copy(results);

  std::string text;
  if (!unreadable.empty()) {
    text = "These files could not be read and were skipped:";
    for (const std::string& f : unreadable) text += "\n" + f;
  }
  if (!not_finite.empty()) add_paragraph(text, not_finite_paragraph(not_finite));
  if (fitted == 0) {
    add_paragraph(
        text, "No spectrum was fitted from " + mask_ldBatch + "; no settings copy was written.");
  } else if (!copy_due) {
    add_paragraph(text, "No settings copy was written: the folder for fit results, " + results +
                            ", is the program's folder, whose KEMU4.INI is the program's own "
                            "settings file.");
  }
  if (!text.empty()) the_platform().show_message(message_kind::warning, "Warning", text);
}

}  // namespace kemu
