// Computes the demo image of the bundled data set with the program's own forward model: a
// remote sensing reflectance image above deep water whose phytoplankton, suspended matter and
// Gelbstoff concentrations vary across the scene, with a little noise and some land pixels that
// the mask leaves out; data/demo.ini inverts it.
//
//   make_demo_image REPOSITORY_FOLDER
//
// Reads REPOSITORY_FOLDER/data/demo.ini and the input spectra it names, and writes
// data/demo_image.bil (ENVI, band-interleaved by line, 32-bit float, little-endian) and its header
// data/demo_image.hdr. The model runs on the image's wavelengths, loaded the way the program
// loads them when it opens the image (its ENVI header), in a scratch copy of data/. Each file is
// written under a temporary name and then renamed, so a failed run leaves the previous files.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "core/errors.h"
#include "core/parameters.h"
#include "core/paths.h"
#include "core/reflection_factors.h"
#include "core/settings_reader.h"
#include "core/spectrum_files.h"
#include "core/state.h"
#include "image/envi_header.h"
#include "model/forward.h"
#include "model/reflectance.h"

namespace fs = std::filesystem;
using namespace kemu;

namespace {

constexpr int samples = 48, lines = 32, bands = 40;
constexpr double first_wavelength = 405, band_step = 10;  // nm; the bands are 10 nm wide
constexpr double noise_sigma = 0.00005;                   // sr^-1, standard deviation
constexpr std::uint32_t noise_seed = 13;

// The known parameters of pixel (x, y): phytoplankton rising from west to east, suspended matter
// from north to south, and a Gelbstoff plume around a river mouth in the west.
struct water {
  double C0, CX, CY;
};
water known_water(int x, int y) {
  const double fx = x / double(samples - 1), fy = y / double(lines - 1);
  const double dx = x - 4.0, dy = y - 22.0;
  const double plume = std::exp(-(dx * dx + dy * dy) / (2 * 12.0 * 12.0));
  return {0.5 + 4.5 * fx, 0.5 + 3.5 * fy, 0.1 + 0.6 * plume};
}

// Land: an island in the north-east and a strip of coast along the south-west corner.
bool is_land(int x, int y) {
  const double dx = x - 36.0, dy = y - 8.0;
  return dx * dx + dy * dy <= 5.0 * 5.0 || x + (lines - 1 - y) < 5;
}

// Reflectance of the land: low in the visible, a red edge near 710 nm, high in the near infrared.
double land_Rrs(double lambda) {
  return 0.01 + 0.12 / (1 + std::exp(-(lambda - 710) / 15));
}

struct tool_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string header_text() {
  std::string h =
      "ENVI\r\n"
      "description = {\r\n"
      "  KEMU4 demo image: remote sensing reflectance (sr^-1) above deep water, computed by the\r\n"
      "  program's forward model from data/demo.ini (tool data/tools/make_demo_image.cpp)}\r\n";
  h += "samples = " + std::to_string(samples) + "\r\n";
  h += "lines = " + std::to_string(lines) + "\r\n";
  h += "bands = " + std::to_string(bands) + "\r\n";
  h += "header offset = 0\r\nfile type = ENVI Standard\r\ndata type = 4\r\ninterleave = bil\r\n"
       "byte order = 0\r\nwavelength units = Nanometers\r\ndefault bands = {27, 16, 9}\r\n"
       "map info = {UTM, 1, 1, 500000, 6000000, 30, 30, 33, North, WGS-84}\r\n";
  const auto list = [&h](const char* key, auto value) {
    h += std::string(key) + " = {\r\n";
    for (int b = 0; b < bands; ++b) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.1f", value(b));
      h += std::string(b % 8 == 0 ? " " : "") + buf + (b + 1 < bands ? "," : "}");
      h += (b % 8 == 7 || b + 1 == bands) ? "\r\n" : " ";
    }
  };
  list("wavelength", [](int b) { return first_wavelength + b * band_step; });
  list("fwhm", [](int) { return band_step; });
  return h;
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream o(path, std::ios::binary | std::ios::trunc);
  o << bytes;
  o.close();
  if (!o) throw tool_error("Cannot write file " + path.string());
}

// Fresh built-in state, the demo settings, and the image's wavelengths from its header, with the
// input spectra read from a scratch copy of data/ (the header reader writes its wavelength table
// there).
void load_demo_state(const std::string& repository, const fs::path& scratch,
                     const std::string& header) {
  reset_state();
  const std::string settings = repository + "data/demo.ini";
  if (!fs::exists(settings)) throw tool_error("Settings file " + settings + " not found");
  std::error_code ec;
  fs::create_directories(scratch / "data", ec);
  if (ec) throw tool_error("Cannot create a scratch folder " + scratch.string());
  for (const auto& e : fs::directory_iterator(repository + "data"))
    if (e.is_regular_file() && e.path().extension() == ".txt")
      fs::copy_file(e.path(), scratch / "data" / e.path().filename());
  program_folder = scratch.string() + "/";
  if (!read_INI_file(settings, true)) throw tool_error("Cannot read the settings file " + settings);
  clear_spectra();
  load_input_spectra();
  if (!load_error_text.empty()) throw tool_error(load_error_text);
  write_file(scratch / "demo_image.hdr", header);
  Read_Envi_Header((scratch / "demo_image.bil").string());
  if (!flag_lambda || Nchannels != bands)
    throw tool_error("The wavelengths of the demo header did not become the grid");
  if (!load_error_text.empty()) throw tool_error(load_error_text);
  take_reflection_factors_from_angles();
}

void set_parameter(const char* name, double value) {
  par_index = parameter_number(name);
  set_par_value(value);
}

// Gaussian noise of a fixed seed (Box-Muller on the fully specified mt19937).
class noise {
 public:
  double next() {
    if (has_spare_) {
      has_spare_ = false;
      return spare_;
    }
    double u1 = 0;
    while (u1 <= 0) u1 = uniform();
    const double u2 = uniform();
    const double r = std::sqrt(-2 * std::log(u1));
    spare_ = r * std::sin(2 * std::numbers::pi * u2);
    has_spare_ = true;
    return r * std::cos(2 * std::numbers::pi * u2);
  }

 private:
  double uniform() { return engine_() / 4294967296.0; }
  std::mt19937 engine_{noise_seed};
  double spare_ = 0;
  bool has_spare_ = false;
};

// The samples of the image, band-interleaved by line, as little-endian 32-bit floats.
std::string image_bytes() {
  std::vector<float> cube(static_cast<std::size_t>(samples) * lines * bands);
  const auto at = [](int x, int y, int b) {
    return (static_cast<std::size_t>(y) * bands + b) * samples + x;
  };
  noise n;
  flag_fw_values = true;
  for (int y = 0; y < lines; ++y)
    for (int x = 0; x < samples; ++x) {
      if (is_land(x, y)) {
        for (int b = 0; b < bands; ++b)
          cube[at(x, y, b)] =
              static_cast<float>(land_Rrs(x_axis->y[b + 1]) + noise_sigma * n.next());
        continue;
      }
      const water w = known_water(x, y);
      set_parameter("C[0]", w.C0);
      set_parameter("C_X", w.CX);
      set_parameter("C_Y", w.CY);
      calc_Rrs();
      for (int b = 0; b < bands; ++b) {
        const double v = Rrs->y[b + 1] + noise_sigma * n.next();
        if (!std::isfinite(v)) throw tool_error("The model gave a value that is not finite");
        cube[at(x, y, b)] = static_cast<float>(v);
      }
    }
  std::string bytes(cube.size() * 4, '\0');
  for (std::size_t i = 0; i < cube.size(); ++i) {
    std::uint32_t bits;
    std::memcpy(&bits, &cube[i], 4);
    for (int k = 0; k < 4; ++k) bytes[i * 4 + k] = static_cast<char>((bits >> (8 * k)) & 0xFF);
  }
  return bytes;
}

// Writes every file under a temporary name first; only when all are written are they renamed.
void write_all(const fs::path& folder,
               const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<fs::path> temporary;
  try {
    for (const auto& [name, bytes] : files) {
      temporary.push_back(folder / ("." + name + ".tmp"));
      write_file(temporary.back(), bytes);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
      std::error_code ec;
      fs::rename(temporary[i], folder / files[i].first, ec);
      if (ec) throw tool_error("Cannot replace file " + (folder / files[i].first).string());
    }
  } catch (...) {
    std::error_code ec;
    for (const fs::path& t : temporary) fs::remove(t, ec);
    throw;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr
        << "Usage: make_demo_image REPOSITORY_FOLDER\n"
           "Writes data/demo_image.bil and .hdr of REPOSITORY_FOLDER from its data/demo.ini.\n";
    return 2;
  }
  std::string repository = fs::absolute(argv[1]).lexically_normal().string();
  if (repository.empty() || repository.back() != '/') repository += '/';
  std::error_code ec;
  const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
  const fs::path scratch =
      fs::temp_directory_path(ec) / ("make_demo_image_" + std::to_string(tick));
  int status = 1;
  try {
    const std::string header = header_text();
    load_demo_state(repository, scratch, header);
    const std::string bytes = image_bytes();
    write_all(repository + "data", {{"demo_image.bil", bytes}, {"demo_image.hdr", header}});
    std::cout << "Wrote data/demo_image.bil and data/demo_image.hdr\n";
    free_spectra();
    status = 0;
  } catch (const program_end& e) {
    std::cerr << "make_demo_image: " << e.text << "\n";
  } catch (const std::exception& e) {
    std::cerr << "make_demo_image: " << e.what() << "\n";
  }
  fs::remove_all(scratch, ec);
  return status;
}
