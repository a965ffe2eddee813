// What the calculation drivers need of the main window (main_view: the plot's drawing commands, the
// series counter and the plot bitmap) and what menus and other windows need of it besides
// (window_view). The window implements both with Qt; tests use a recording double. Also the curve
// colours of the plot's three colour schemes (write curve_colour).
#pragma once

#include <string>

#include "core/state.h"

namespace kemu {

class main_view {
 public:
  virtual ~main_view() = default;
  // The repaint: background, grid, axes, legend and frame before curves 1..nspectra when
  // flag_replot is set; otherwise only the curves, over what is already drawn.
  virtual void Zeichne() = 0;
  // The curve of slot nr (1..130), and its point circles.
  virtual void Zeichne_Kurve(int nr) = 0;
  virtual void Zeichne_Punkte(int nr) = 0;
  // One legend line of a forward series, yofs pixels below the legend's first line.
  virtual void Legend_par(colour c, const std::string& text, int yofs) = 0;
  // The left edge of the plot frame, which curves clamped to the range draw over.
  virtual void draw_frame_left_edge() = 0;
  // The progress counter at the plot's top right corner, shown at once when visible.
  virtual void show_counter(const std::string& text, bool visible) = 0;
  // Writes the plot with its tick labels and captions as a bitmap file; false when that failed.
  virtual bool SavePlotWindow(const std::string& file_name) = 0;
};

// The main window as menus, dialogs and the image window reach it.
class window_view : public main_view {
 public:
  // Every control follows the state: visibilities, the activity of the parameter rows, the values.
  virtual void update_GUI() = 0;
  // The progress bar beside the Start button, from 0 to maximum, at position; hidden again.
  virtual void show_progress(int position, int maximum) = 0;
  virtual void hide_progress() = 0;
  // The image window opened or closed (flag_2D switched): the batch panel takes the captions and
  // boxes of the mode; on closing "Save image" is hidden.
  virtual void image_window_changed() = 0;
  // Closes the main window, which ends the program.
  virtual void close_window() = 0;
  // The parameter panel takes the parameters' names, hints and values anew.
  virtual void parameters_changed() = 0;
  // The series counter takes color_bk, and the plot is repainted once the start-up picture is gone.
  virtual void plot_options_changed() = 0;
};
// The main window while it exists, nullptr else. The window registers itself.
window_view* main_window_view();
void set_main_window_view(window_view* view);

// Blue measurement (slot 1).
inline void Farben1() {
  curve_colour[1] = 0xFF0000;
}
// Blue measurement, red fit (slot 2).
inline void Farben2() {
  curve_colour[1] = 0xFF0000;
  curve_colour[2] = 0x0000FF;
}
// Every slot blue, for a series.
inline void FarbenSucc() {
  curve_colour.fill(0xFF0000);
}

}  // namespace kemu
