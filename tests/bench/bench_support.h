// Set-up shared by the benchmarks: the bundled settings and data set loaded as the program loads
// them at start, the bundled example measurement in curve slot 1, and the folders of the build.
// Writes the global model state (core/state.h).
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace kemu::bench {

// The source tree and the build's program folder (bin/, where the build copies data/).
std::string source_dir();
std::string bin_dir();

// reset_state, program_folder := bin_dir() + "/", the bundled KEMU4.INI, the input spectra, the fit
// ranges and the parameter table. On failure the benchmark is skipped with the message; false then.
bool load_bundled_state(benchmark::State& state);

// Slot 1, the Rrs record and the measurement record := data/example_Rrs.txt; meas_loaded and
// nspectra = 1, as File > Load leaves them.
bool load_example_measurement(benchmark::State& state);

// The path of the built program, or "" when it was not built.
std::string program_path();

}  // namespace kemu::bench
