#include "main/startup.h"

#include <signal.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/settings_reader.h"
#include "core/settings_writer.h"
#include "core/state.h"
#include "model/state_preparation.h"

namespace kemu {

namespace {

bool began = false;
bool settings_complete = false;
bool shut = false;

void reset_startup() {
  began = settings_complete = shut = false;
}
const bool registered = add_reset_hook(reset_startup);

int scaled(int size) {
  return static_cast<int>(round_half_even(size * dpi_factor));
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The entries of a QT_QPA_PLATFORM list ("xcb;wayland:arguments").
std::vector<std::string> platform_entries(std::string_view list) {
  std::vector<std::string> entries;
  while (!list.empty()) {
    const std::size_t end = std::min(list.find(';'), list.size());
    if (end > 0) entries.emplace_back(list.substr(0, end));
    list.remove_prefix(std::min(end + 1, list.size()));
  }
  return entries;
}

// The platform of an entry, without its arguments.
std::string_view platform_name(std::string_view entry) {
  return entry.substr(0, entry.find(':'));
}

// The variable naming the display of a platform entry: DISPLAY for xcb, WAYLAND_DISPLAY for the
// Wayland platforms, nullptr for a platform without one.
const char* display_variable(std::string_view entry) {
  const std::string_view name = platform_name(entry);
  if (name == "xcb") return "DISPLAY";
  if (name.starts_with("wayland")) return "WAYLAND_DISPLAY";
  return nullptr;
}

}  // namespace

std::string program_file_path(const char* argv0) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && !self.empty()) return self.string();
  if (argv0 == nullptr || *argv0 == '\0') return {};
  const fs::path p = fs::absolute(argv0, ec);
  return ec ? std::string(argv0) : p.lexically_normal().string();
}

void prepare_model_state(const std::string& program_file) {
  began = true;
  settings_complete = false;
  shut = false;
  program_folder = folder_of(program_file);
  if (!program_folder.empty()) program_folder += path_separator;

  allocate_spectra();
  add_bitness_to_version();
  // The reader's result only guards the automatic save: a file not read to its end (a bad value
  // ends the reading, or the file ends early) is never saved over the previous one.
  settings_complete = read_INI();
  const std::string problem =
      prepare_model({.new_settings = true, .clear_computed = true, .keep_curves = true});
  if (!problem.empty()) throw program_end("Error", problem);
}

bool preparation_began() {
  return began;
}

bool settings_read_completely() {
  return settings_complete;
}

void settings_read_again(bool in_full) {
  settings_complete = in_full;
}

bool settings_save_due() {
  return fl_ini && settings_complete;
}

void shut_down() {
  if (!began || shut) return;
  shut = true;
  struct free_at_end {
    ~free_at_end() { free_spectra(); }
  } release;
  if (settings_save_due()) save_INI();
}

std::string unattended_platforms() {
  const std::string named = environment("QT_QPA_PLATFORM");
  std::string platforms;
  if (named.empty()) {
    if (!environment("WAYLAND_DISPLAY").empty()) platforms += "wayland;";
    if (!environment("DISPLAY").empty()) platforms += "xcb;";
    return platforms + "offscreen";
  }
  // The platforms named are tried as they stand; when none of them exists or starts (a frame
  // buffer without a device), the run goes on without a display, as for a display that cannot
  // be opened.
  bool offscreen_named = false;
  for (const std::string& entry : platform_entries(named)) {
    offscreen_named = offscreen_named || platform_name(entry) == "offscreen";
    platforms += entry + ";";
  }
  if (!offscreen_named) return platforms + "offscreen";
  platforms.pop_back();
  return platforms;
}

std::string displays_not_opened_warning(const std::string& platforms) {
  std::vector<std::string> displays, others;
  const auto add = [](std::vector<std::string>& list, const std::string& item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
  };
  for (const std::string& entry : platform_entries(platforms)) {
    // Qt takes the first platform that opens: those after offscreen are never tried.
    if (platform_name(entry) == "offscreen") break;
    const char* variable = display_variable(entry);
    if (variable == nullptr) {
      add(others, std::string(platform_name(entry)));
      continue;
    }
    const std::string value = environment(variable);
    add(displays, value.empty() ? std::string(variable) + " (not set)" : value);
  }
  std::string said;
  const auto name = [&said](const char* one, const char* many,
                            const std::vector<std::string>& items) {
    if (items.empty()) return;
    said += said.empty() ? "" : " and ";
    said += items.size() == 1 ? one : many;
    for (std::size_t k = 0; k < items.size(); ++k) said += (k == 0 ? "" : " and ") + items[k];
  };
  name("the display ", "the displays ", displays);
  name("the platform ", "the platforms ", others);
  if (said.empty()) return {};
  said[0] = 'T';
  return said + " cannot be opened; the run goes on without a display.";
}

std::string no_display_error() {
  // A platform named without a display of its own is what failed, whatever the display
  // variables hold; for the display platforms they tell why.
  const std::string named = environment("QT_QPA_PLATFORM");
  bool other = false, display = named.empty();
  for (const std::string& entry : platform_entries(named))
    (display_variable(entry) == nullptr ? other : display) = true;
  std::vector<std::string> held;
  if (other) held.push_back("QT_QPA_PLATFORM is \"" + named + "\"");
  if (display)
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
      const char* value = std::getenv(variable);
      held.push_back(std::string(variable) + (value == nullptr ? " is not set"
                                              : *value == '\0'
                                                  ? " is empty"
                                                  : " is \"" + std::string(value) + "\""));
    }
  std::string text;
  for (std::size_t k = 0; k < held.size(); ++k)
    text += (k == 0 ? "" : k + 1 == held.size() ? " and " : ", ") + held[k];
  return "No display could be opened (" + text +
         "), and the window needs one. An unattended run, kemu4 SETTINGS with the name of a "
         "settings file, runs without a display.";
}

window_geometry scale_window_layout(int pixels_per_inch, int screen_height) {
  dpi_factor = pixels_per_inch / 96.0;
  window_geometry g;
  g.height = window_height;
  g.width = window_width;
  if (screen_height - 28 < window_height) {
    g.align_top = true;
    g.height = screen_height - 28;
  }
  g.min_width = window_width;
  g.min_height = 512;
  if (dpi_factor > 1) {
    g.height = scaled(g.height);
    g.width = scaled(g.width);
    for (int* size : {&panel_width, &private_rows_height, &param_frame_height, &plot_margin_left,
                      &plot_margin_bottom, &plot_margin_right, &plot_margin_top, &control_gap,
                      &bottom_panel_height, &batch_frame_height, &x_caption_offset,
                      &y_caption_raise, &y_caption_shift})
      *size = scaled(*size);
  }
  return g;
}

namespace {

volatile std::sig_atomic_t received_stop_signal = 0;

void note_stop_signal(int number) {
  received_stop_signal = number;
}

}  // namespace

void catch_stop_signals() {
  struct sigaction action {};
  action.sa_handler = note_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int stop_signal() {
  return received_stop_signal;
}

}  // namespace kemu
