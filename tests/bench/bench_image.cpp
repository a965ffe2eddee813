// (4) The unattended inversion of the demo image: the built program started on the demo settings
// file, which loads the image, fits every pixel, writes the result image and ends. Measured for
// the whole process; pixels per second over the pixels of the image.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "core/paths.h"
#include "core/settings_reader.h"
#include "core/state.h"
#include "image/envi_header.h"
#include "tests/bench/bench_process.h"
#include "tests/bench/bench_support.h"

namespace kemu::bench {
namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The demo settings file of data/: the settings file whose name holds "demo", "" when none.
std::string demo_settings() {
  const std::filesystem::path data = source_dir() + "/data";
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(data, ec)) {
    const std::string name = lower(e.path().filename().string());
    if (name.find("demo") != std::string::npos && name.ends_with(".ini")) return e.path().string();
  }
  return {};
}

// Pixels of the image the settings name (its ENVI header), 0 when unknown.
long long demo_pixels(benchmark::State& state, const std::string& settings) {
  if (!load_bundled_state(state)) return 0;
  if (!read_INI_file(settings, true)) return 0;
  hsi_samples = hsi_lines = 0;
  Read_Envi_Header(resolve_path(hsi_file->FName));
  return static_cast<long long>(hsi_samples) * hsi_lines;
}

void invert_demo_image(benchmark::State& state) {
  const std::string program = program_path();
  if (program.empty()) {
    state.SkipWithError("the program kemu4 was not built (KEMU_GUI off)");
    return;
  }
  const std::string settings = demo_settings();
  if (settings.empty()) {
    state.SkipWithError("no demo image: data/ holds no demo settings file (*demo*.ini)");
    return;
  }
  const long long pixels = demo_pixels(state, settings);
  const unattended_runs runs =
      time_unattended_runs(state, program, settings, bin_dir() + "/bench_demo_image_stderr.txt");
  const double seconds = runs.seconds;
  state.counters["pixels"] = static_cast<double>(pixels);
  // The parent only waits: the rate is over the measured wall time, not this process's CPU time.
  if (seconds > 0)
    state.counters["pixels_per_s"] =
        static_cast<double>(pixels) * static_cast<double>(state.iterations()) / seconds;
}

BENCHMARK(invert_demo_image)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kemu::bench
