// (7) The unattended inversion of a large image as a process: 500 x 500 pixels of shallow water
// (bottom depth free over sand) with the modelled irradiance, written by the bench with the
// forward model on the demo image's 40 bands (remote sensing reflectance above the surface,
// concentrations and depth varying over the image), then fitted by `kemu4` on the demo settings
// changed for shallow water. Counters: pixels per second over the run (start-up included), the
// largest resident set of the program and its ratio to the sizes of the image and the result.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/reflection_factors.h"
#include "core/settings_reader.h"
#include "core/spectrum_files.h"
#include "core/state.h"
#include "image/envi_header.h"
#include "model/reflectance.h"
#include "tests/bench/bench_process.h"
#include "tests/bench/bench_support.h"

namespace kemu::bench {
namespace {

constexpr int samples = 500, lines = 500, bands = 40;
constexpr int first_band_nm = 405, band_step_nm = 10;
// Bands of the result: C[0], C_X, C_Y, zB, residual, iterations.
constexpr int result_bands = 6;

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool write_text(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The demo settings with data rows pointing at the data beside the built program and `rows`
// replaced.
std::string settings_variant(const std::map<int, std::string>& rows) {
  const std::string text = read_text(source_dir() + "/data/demo.ini");
  std::vector<std::string> lines_of;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string l = text.substr(start, end - start);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines_of.push_back(l);
    start = end + 1;
  }
  for (std::string& l : lines_of)
    if (l.rfind("data\\", 0) == 0) l = bin_dir() + "/" + l;
  for (const auto& [row, content] : rows)
    if (row >= 1 && row <= static_cast<int>(lines_of.size())) lines_of[row - 1] = content;
  std::string out;
  for (const std::string& l : lines_of) out += l + "\r\n";
  return out;
}

std::string image_header() {
  std::string h = "ENVI\nsamples = " + std::to_string(samples) +
                  "\nlines = " + std::to_string(lines) + "\nbands = " + std::to_string(bands) +
                  "\nheader offset = 0\ndata type = 4\ninterleave = bil\nbyte order = 0\n"
                  "wavelength units = Nanometers\nwavelength = {\n";
  std::string fwhm = "fwhm = {\n";
  for (int b = 0; b < bands; ++b) {
    const std::string end = b + 1 < bands ? ",\n" : "}\n";
    h += std::to_string(first_band_nm + band_step_nm * b) + ".0" + end;
    fwhm += std::to_string(band_step_nm) + ".0" + end;
  }
  return h + fwhm;
}

// The image, band-interleaved by line: pixel (x, y) is the remote sensing reflectance of water
// whose concentrations rise across the image and whose depth rises down it, over sand.
bool write_image(benchmark::State& state, const std::string& settings, const std::string& image) {
  if (!load_bundled_state(state)) return false;
  if (!read_INI_file(settings, true)) {
    state.SkipWithError("cannot read the settings of the large image");
    return false;
  }
  load_input_spectra();
  // As the program starts: the reflection factors that follow an angle take their values.
  take_reflection_factors_from_angles();
  Read_Envi_Header(image);
  if (Nchannels != bands) {
    state.SkipWithError("the image header does not give the grid of its bands");
    return false;
  }
  // Written line by line: the program's largest resident set, as wait4 reports it, starts from
  // the bench's own (posix_spawn runs the child in the bench's memory until it executes the
  // program), so the bench must never hold the image.
  std::ofstream out(image, std::ios::binary);
  std::vector<float> line(static_cast<std::size_t>(samples) * bands);
  for (int y = 0; y < lines && out; ++y) {
    for (int x = 0; x < samples; ++x) {
      C[0].fw = 0.5 + 4.5 * x / (samples - 1);
      C_X.fw = 0.5 + 3.5 * y / (lines - 1);
      C_Y.fw = 0.1 + 0.5 * (x + y) / (samples + lines - 2);
      zB.fw = 1 + 3.0 * y / (lines - 1);
      calc_Rrs();
      for (int b = 0; b < bands; ++b)
        line[static_cast<std::size_t>(b) * samples + x] = static_cast<float>(Rrs->y[b + 1]);
    }
    out.write(reinterpret_cast<const char*>(line.data()),
              static_cast<std::streamsize>(line.size() * sizeof(float)));
  }
  out.close();
  if (!out) {
    state.SkipWithError("cannot write the large image");
    return false;
  }
  return true;
}

void invert_large_image(benchmark::State& state) {
  const std::string program = program_path();
  if (program.empty()) {
    state.SkipWithError("the program kemu4 was not built (KEMU_GUI off)");
    return;
  }
  char pattern[] = "/tmp/kemu_bench_image_XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    state.SkipWithError("cannot make a folder for the large image");
    return;
  }
  const std::filesystem::path dir = pattern;
  const std::string image = (dir / "shallow.bil").string();
  const std::string hdr = (dir / "shallow.hdr").string();
  for (const char* sub : {"results_forward", "results_fits", "results_images"})
    std::filesystem::create_directory(dir / sub);
  const std::string settings = (dir / "shallow.ini").string();
  const std::string bottom_depth_free = "       3        3        3      0.1       30   1  0   zB";
  const bool written =
      write_text(hdr, image_header()) &&
      write_text(settings, settings_variant({{203, image},
                                             {209, (dir / "results_forward/*.fwd").string()},
                                             {212, (dir / "results_forward").string()},
                                             {213, (dir / "results_fits").string()},
                                             {214, (dir / "results_images").string()},
                                             {299, "1        shallow water (flag_shallow)"},
                                             {413, std::to_string(samples)},
                                             {414, std::to_string(lines)},
                                             {462, bottom_depth_free}}));
  if (!written) {
    state.SkipWithError("cannot write the settings of the large image");
  } else if (write_image(state, settings, image)) {
    const unattended_runs runs =
        time_unattended_runs(state, program, settings, bin_dir() + "/bench_large_image_stderr.txt");
    const double seconds = runs.seconds;
    const long peak_kib = runs.peak_kib;
    const double pixels = static_cast<double>(samples) * lines;
    const double data_mib = pixels * (bands + result_bands) * sizeof(float) / (1 << 20);
    state.counters["pixels"] = pixels;
    if (seconds > 0)
      state.counters["pixels_per_s"] = pixels * static_cast<double>(state.iterations()) / seconds;
    state.counters["peak_MiB"] = static_cast<double>(peak_kib) / 1024;
    state.counters["image_result_MiB"] = data_mib;
    state.counters["peak_ratio"] = static_cast<double>(peak_kib) / 1024 / data_mib;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

BENCHMARK(invert_large_image)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace kemu::bench
