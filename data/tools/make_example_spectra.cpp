// Computes the example spectra of the bundled data set with the program's own forward model:
// Ed, Ls, R and Kd with the bundled settings, and an example measured remote sensing reflectance
// (other concentrations, the bundled model options, Gaussian noise of a fixed seed) for a new user
// to fit with the bundled settings.
//
//   make_example_spectra REPOSITORY_FOLDER
//
// Reads REPOSITORY_FOLDER/data/KEMU4.INI and the input spectra it names, and writes data/Ed.txt,
// data/Ls.txt, data/R.txt, data/Kd.txt and data/example_Rrs.txt in the format of the other input
// files. Everything is computed before anything is written, and each file is written under a
// temporary name and then renamed, so a failed run leaves the previous files as they were.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/component_spectra.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/parameters.h"
#include "core/paths.h"
#include "core/reflection_factors.h"
#include "core/settings_reader.h"
#include "core/spectrum_files.h"
#include "core/spectrum_operations.h"
#include "core/state.h"
#include "model/forward.h"

namespace fs = std::filesystem;
using namespace kemu;

namespace {

// The example measurement: the concentrations that differ from the bundled start values, and its
// noise. Every other parameter keeps its bundled value, so that the bundled settings (sun, view,
// atmosphere, and the Ed.txt that a fit with "use Ed measurement" reads) belong to it.
constexpr double example_C0 = 2;           // ug/l
constexpr double example_CX = 1.5;         // mg/l
constexpr double example_CY = 0.4;         // 1/m at 440 nm
constexpr double example_noise = 0.00005;  // sr^-1, standard deviation
constexpr unsigned example_seed = 6;

struct output_file {
  std::string name;
  std::string caption;
  spektrum values;
};

struct tool_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// The number format of the data set: %.8g, and never "-0".
std::string value_text(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.8g", v + 0.0);
  return std::string(buf) == "-0" ? "0" : buf;
}

// Fresh built-in state, the bundled settings and the input spectra of data/.
void load_bundled(const std::string& repository) {
  reset_state();
  const std::string settings = repository + "data/KEMU4.INI";
  if (!fs::exists(settings)) throw tool_error("Settings file " + settings + " not found");
  // The reader creates the result folders of the settings in the program folder; a scratch
  // folder keeps them out of the repository.
  std::error_code ec;
  const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
  const fs::path scratch =
      fs::temp_directory_path(ec) / ("make_example_spectra_" + std::to_string(tick));
  if (ec || !fs::create_directory(scratch, ec))
    throw tool_error("Cannot create a scratch folder in " + fs::temp_directory_path(ec).string());
  program_folder = scratch.string() + "/";
  const bool read = read_INI_file(settings, true);
  fs::remove_all(scratch, ec);
  if (!read) throw tool_error("Cannot read the settings file " + settings);
  program_folder = repository;
  clear_spectra();
  load_input_spectra();
  if (!load_error_text.empty()) throw tool_error(load_error_text);
  if (Nchannels < 2) throw tool_error("The wavelength grid of " + settings + " has no channels");
}

void set_parameter(const char* name, double value) {
  par_index = parameter_number(name);
  set_par_value(value);
}

std::string atmosphere_text() {
  return "sun " + num(sun.fw) + " deg, beta " + num(beta.fw) + ", alpha " + num(alpha.fw) +
         ", H_oz " + num(H_oz.fw) + " cm, WV " + num(WV.fw) + " cm, pressure " + num(pressure) +
         " mbar, day of year " + std::to_string(day_of_year);
}

std::string water_text() {
  return "C[0] " + num(C[0].fw) + " ug/l, C_X " + num(C_X.fw) + " mg/l, C_Y " + num(C_Y.fw) +
         " 1/m, C_Mie " + num(C_Mie.fw) + " mg/l, C_D " + num(C_D.fw) + " 1/m, T_W " + num(T_W.fw) +
         " C";
}

// Ed, Ls, R and Kd with the bundled settings. A measured Ed or R would only be copied, so both
// are computed here.
void compute_bundled_examples(std::vector<output_file>& out) {
  flag_use_Ed = false;
  flag_use_R = false;
  flag_above = true;
  const std::string built_in = "computed by KEMU4 with its built-in parameters (";

  calc_Kd();
  out.push_back({"Kd.txt",
                 "Diffuse attenuation coefficient (1/m), " + built_in + water_text() + ", sun " +
                     num(sun.fw) + " deg)",
                 Kd->y});

  // Deep water just below the surface (z = 0 above water), with the bundled fluorescence switch.
  flag_shallow = false;
  calc_R();
  out.push_back({"R.txt",
                 "Irradiance reflectance of deep water, " + built_in + water_text() + ", Q " +
                     num(Q.fw) + " sr, sun " + num(sun.fw) + " deg, fluorescence " +
                     (flag_fluo ? "on, fluo " + num(fluo.fw) : std::string("off")) + ")",
                 R->y});

  calc_downwelling();
  out.push_back(
      {"Ed.txt",
       "Downwelling irradiance above water (mW m^-2 nm^-1), " + built_in + atmosphere_text() + ")",
       Ed->y});
  flag_use_sky = false;
  calc_Ls();
  out.push_back({"Ls.txt",
                 "Sky radiance (mW m^-2 nm^-1 sr^-1), " + built_in + "g_dd " + num(g_dd.fw) +
                     ", g_dsr " + num(g_dsr.fw) + ", g_dsa " + num(g_dsa.fw) + " 1/sr, " +
                     atmosphere_text() + ")",
                 Ls->y});
}

// The measured spectra that the bundled settings read are the files computed here, with the
// values as the files give them, so that the example belongs to these files and not to the ones
// they replace.
void take_computed_spectra(const std::vector<output_file>& files) {
  const std::pair<const char*, Attr_spec*> records[] = {
      {"Ed.txt", Ed}, {"Ls.txt", Ls}, {"R.txt", R}};
  for (const output_file& f : files)
    for (const auto& [name, record] : records) {
      if (f.name != name) continue;
      for (int k = 1; k <= Nchannels; ++k)
        record->y[k] = parse_number(value_text(f.values[k])).value;
      record->sim = false;
    }
}

// Above-water Rrs of deep water with the example concentrations, with the model options of the
// bundled settings (surface reflections, fluorescence, measured spectra) and the reflection
// factors that a run takes from the angles, plus noise.
void compute_example_Rrs(std::vector<output_file>& out) {
  take_computed_spectra(out);
  take_reflection_factors_from_angles();
  flag_above = true;
  flag_shallow = false;
  fl_Rrs = false;
  set_parameter("C[0]", example_C0);
  set_parameter("C_X", example_CX);
  set_parameter("C_Y", example_CY);
  calc_Rrs();

  spektrum values = Rrs->y;
  fl_radiom = false;
  fl_noise = true;
  fl_noise_c = true;
  noise_value = example_noise;
  seed_noise(example_seed);
  apply_noise_resolution(values);

  std::string caption =
      "Example measured remote sensing reflectance (sr^-1) above deep water, "
      "computed by KEMU4 with " +
      water_text() + ", " + atmosphere_text() + ", view " + num(view.fw) + " deg, rho_L " +
      num(rho_L.fw) + ", Q " + num(Q.fw) + " sr, other parameters built-in, surface reflections " +
      (fl_surf ? "wavelength dependent" : "constant") + ", fluorescence " +
      (flag_fluo ? "on, fluo " + num(fluo.fw) : std::string("off")) +
      (flag_use_Ed ? ", Ed of Ed.txt" : ", Ed computed") + "; Gaussian noise sigma " +
      num(example_noise) + " sr^-1 (seed " + std::to_string(example_seed) + ")";
  out.push_back({"example_Rrs.txt", caption, values});
}

std::string file_text(const output_file& f) {
  std::string text = f.caption + "\r\n";
  for (int k = 1; k <= Nchannels; ++k) {
    const double v = f.values[k];
    if (!std::isfinite(v))
      throw tool_error(f.name + ": value at " + value_text(x_axis->y[k]) + " nm is not finite");
    text += value_text(x_axis->y[k]) + "\t" + value_text(v) + "\r\n";
  }
  return text;
}

// Writes every file under a temporary name first; only when all are written are they renamed.
void write_all(const std::string& folder, const std::vector<output_file>& files) {
  std::vector<std::string> texts;
  for (const output_file& f : files) texts.push_back(file_text(f));
  std::vector<fs::path> temporary;
  auto remove_temporary = [&temporary] {
    std::error_code ec;
    for (const fs::path& t : temporary) fs::remove(t, ec);
  };
  try {
    for (std::size_t i = 0; i < files.size(); ++i) {
      const fs::path t = fs::path(folder) / ("." + files[i].name + ".tmp");
      temporary.push_back(t);
      std::ofstream o(t, std::ios::binary | std::ios::trunc);
      o << texts[i];
      o.close();
      if (!o) throw tool_error("Cannot write file " + t.string());
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
      std::error_code ec;
      fs::rename(temporary[i], fs::path(folder) / files[i].name, ec);
      if (ec)
        throw tool_error("Cannot replace file " + folder + files[i].name + ": " + ec.message());
    }
  } catch (...) {
    remove_temporary();
    throw;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Usage: make_example_spectra REPOSITORY_FOLDER\n"
                 "Writes the example spectra of REPOSITORY_FOLDER/data from its KEMU4.INI.\n";
    return 2;
  }
  std::string repository = fs::absolute(argv[1]).lexically_normal().string();
  if (repository.empty() || repository.back() != '/') repository += '/';
  try {
    std::vector<output_file> files;
    load_bundled(repository);
    compute_bundled_examples(files);
    // The fluorescence of R stays in Lf and Rrsf, which every reflectance adds: start afresh.
    load_bundled(repository);
    compute_example_Rrs(files);
    write_all(repository + "data/", files);
    for (const output_file& f : files) std::cout << "Wrote data/" << f.name << "\n";
    free_spectra();
    return 0;
  } catch (const program_end& e) {
    std::cerr << "make_example_spectra: " << e.text << "\n";
  } catch (const std::exception& e) {
    std::cerr << "make_example_spectra: " << e.what() << "\n";
  }
  return 1;
}
