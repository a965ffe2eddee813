// The program's entry and exit around the windows: the preparation of the model state before any
// window exists, the shut-down, the displays tried at the start, the main window's scaling to the
// screen, and the request to end the program (core/termination.h). Reads and writes the global
// state (core/state.h) and program_folder.
#pragma once

#include <string>

#include "core/termination.h"

namespace kemu {

// The full path of the running program file (argv0 made absolute where the system cannot tell).
std::string program_file_path(const char* argv0);

// Preparation, before any window: program_folder from program_file, the records allocated, the
// bitness tag, the settings file (program_arguments), the model function, the input spectra
// (resampled when fl_fwhm), the fit ranges, the colour table and the parameter table. Throws
// program_end where the program ends (settings file missing, folder not creatable, an input
// spectrum not read) and run_error where the settings or the colour table cannot be read.
void prepare_model_state(const std::string& program_file);
// True once prepare_model_state began; shut_down is due from then on.
bool preparation_began();
// True when the settings file of this run was read to its end.
bool settings_read_completely();
// Load INI-file replaced the settings: whether it read the file to its end.
void settings_read_again(bool in_full);
// True when shut_down writes KEMU4.INI: fl_ini is set and the settings in effect were read
// completely, so that a half-read or short file never replaces the previous one.
bool settings_save_due();
// The automatic save of the settings when due, then the records freed. Runs once; errors of the
// save propagate after the records are freed.
void shut_down();

// The platforms an unattended run gives Qt to try (the value of QT_QPA_PLATFORM): those that
// QT_QPA_PLATFORM names, else those of the displays that WAYLAND_DISPLAY and DISPLAY name
// (Wayland first), and then none (offscreen), as such a run needs no screen.
std::string unattended_platforms();
// The warning of an unattended run whose displays or other platforms of `platforms` (as
// unattended_platforms gives them) before offscreen could not be opened, so that it runs without
// a display; "" when it tries none but offscreen.
std::string displays_not_opened_warning(const std::string& platforms);
// Why the window cannot be shown when no platform could be opened: the platform that
// QT_QPA_PLATFORM asks for when it has no display of its own, else what DISPLAY and
// WAYLAND_DISPLAY hold; and that the unattended run needs no display.
std::string no_display_error();

// The main window's size on the screen, in pixels.
struct window_geometry {
  int height = 0;
  int width = 0;
  int min_height = 0;
  int min_width = 0;
  bool align_top = false;  // the window is moved to the top edge of the screen
};
// Sets dpi_factor := pixels_per_inch / 96; the window takes window_height x window_width, fitted
// to the screen height less 28 (aligned to the top then); the smallest size is window_width x 512;
// when dpi_factor exceeds 1, the window size and the thirteen layout sizes (panel_width ...
// y_caption_shift) are multiplied by it and rounded, halves to even.
window_geometry scale_window_layout(int pixels_per_inch, int screen_height);

// SIGINT and SIGTERM in an unattended run: a signal is only noted, and the run takes it as the
// Pause key pressed and answered with Yes (through the platform's Pause-key query): it stops after
// the current pixel or spectrum and ends as an aborted run ends, its results written and no
// temporary file left. Installed by main for the unattended run; reads and writes ongoing file
// operations go on (SA_RESTART).
void catch_stop_signals();
// The number of the stop signal received since catch_stop_signals, 0 for none.
int stop_signal();

}  // namespace kemu
