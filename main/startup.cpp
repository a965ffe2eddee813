#include "main/startup.h"

#include <signal.h>

#include <csignal>
#include <filesystem>
#include <system_error>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/settings_reader.h"
#include "core/settings_writer.h"
#include "core/state.h"
#include "main/reflection_factors.h"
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
  // Before par takes the parameter records, which the preparation does.
  take_reflection_factors_from_angles();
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
