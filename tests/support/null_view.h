// Main windows for drivers, menus and dialogs run without one (tests, the bench): they draw
// nothing; null_window counts the updates it is asked for.
#pragma once

#include <string>

#include "gui/view.h"

namespace kemu::testing {

template <class View>
class drawing_nothing : public View {
 public:
  void Zeichne() override {}
  void Zeichne_Kurve(int) override {}
  void Zeichne_Punkte(int) override {}
  void Legend_par(colour, const std::string&, int) override {}
  void draw_frame_left_edge() override {}
  void show_counter(const std::string&, bool) override {}
  bool SavePlotWindow(const std::string&) override { return true; }
};

using null_view = drawing_nothing<main_view>;

class null_window : public drawing_nothing<window_view> {
 public:
  int updates = 0;  // calls of update_GUI
  void update_GUI() override { ++updates; }
  void show_progress(int, int) override {}
  void hide_progress() override {}
  void image_window_changed() override {}
  void close_window() override {}
  void parameters_changed() override {}
  void plot_options_changed() override {}
};

}  // namespace kemu::testing
