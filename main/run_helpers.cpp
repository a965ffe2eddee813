#include "main/run_helpers.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/errors.h"
#include "core/parameters.h"
#include "core/paths.h"
#include "core/settings_writer.h"
#include "core/state.h"
#include "model/guards.h"

namespace kemu {

double start_time = 0, calc_time = 0;

namespace {

const bool reset_registered = add_reset_hook([] { start_time = calc_time = 0; });

}  // namespace

double now_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double seconds_since_start() {
  return std::floor((now_seconds() - start_time) * 1000) / 1000;
}

std::string results_folder(const std::string& setting) {
  std::string folder = setting.empty() ? program_folder : resolve_path(setting);
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += path_separator;
  return folder;
}

void write_run_settings(const std::string& file) {
  write_INI(join_path(program_folder, "KEMU4.INI"), file, number_texts::held);
}

std::vector<std::string> run_settings_template(const std::string& copy) {
  const std::string name = join_path(program_folder, "KEMU4.INI");
  try {
    return read_settings_template(name);
  } catch (const io_error&) {
    throw io_error("Cannot open the settings template " + name + ", from which the settings copy " +
                   copy + " is made. Nothing was fitted or written.");
  }
}

std::string run_settings_text(const std::vector<std::string>& template_rows) {
  return settings_text(template_rows, number_texts::held);
}

bool settings_copy_is_program_settings(const std::string& folder) {
  std::error_code ec;
  const bool same =
      std::filesystem::equivalent(join_path(program_folder, "KEMU4.INI"), folder + "KEMU4.INI", ec);
  return !ec && same;
}

void write_settings_copy(const std::string& folder) {
  if (!settings_copy_is_program_settings(folder)) write_run_settings(folder + "KEMU4.INI");
}

void write_start_settings_copy(const std::string& folder) {
  const auto swap_start_values = [] {
    for (int k = 1; k <= n_parameters; ++k) std::swap(parameter(k).actual, parameter(k).merk);
  };
  swap_start_values();
  const at_exit swap_back(swap_start_values);
  write_settings_copy(folder);
}

std::string without_extension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace kemu
