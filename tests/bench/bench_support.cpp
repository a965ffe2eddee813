/*
 * Prepares the global model state for the benchmarks the way the program does at start: the
 * bundled settings, the input spectra, the fit ranges and the parameter table. It also loads the
 * example measurement into curve slot 1 and finds the folders of the build.
 */
#include "tests/bench/bench_support.h"

#include <filesystem>

#include "core/parameters.h"
#include "core/paths.h"
#include "core/settings_reader.h"
#include "core/spectrum_files.h"
#include "core/state.h"
#include "model/fit_engine.h"

namespace kemu::bench {

std::string source_dir() {
  return KEMU_SOURCE_DIR;
}

std::string bin_dir() {
  return KEMU_BIN_DIR;
}

bool load_bundled_state(benchmark::State& state) {
  reset_state();
  // The trailing slash matters because program_folder has file names appended to it directly.
  program_folder = bin_dir() + "/";
  const std::string ini = source_dir() + "/data/KEMU4.INI";
  if (!read_INI_file(ini, false)) {
    state.SkipWithError(("cannot read " + ini).c_str());
    return false;
  }
  load_input_spectra();
  // load_input_spectra reports a failure only through load_error_text, so a non-empty text means
  // the data set did not load.
  if (!load_error_text.empty()) {
    state.SkipWithError(("bundled data set: " + load_error_text).c_str());
    return false;
  }
  // Fit ranges are set before fitpars_to_par copies the parameters, as in the program's own start.
  set_fit_ranges();
  fitpars_to_par();
  return true;
}

bool load_example_measurement(benchmark::State& state) {
  Attr_spec& m = *spec[1];
  m.FName = source_dir() + "/data/example_Rrs.txt";
  m.Header = 1;
  m.XColumn = 1;
  m.YColumn = 2;
  if (!load_spectrum(m)) {
    state.SkipWithError(load_error_text.c_str());
    return false;
  }
  *Rrs = m;
  *measurement = m;
  meas_loaded = true;
  nspectra = 1;
  return true;
}

std::string program_path() {
  const std::string p = bin_dir() + "/kemu4";
  // An empty path is the callers' signal to skip a benchmark that needs the built program.
  return std::filesystem::exists(p) ? p : std::string();
}

}  // namespace kemu::bench
