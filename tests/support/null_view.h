// A main window for drivers run without one (tests, the bench): it draws nothing.
#pragma once

#include <string>

#include "main/view.h"

namespace kemu::testing {

class null_view : public main_view {
 public:
  void Zeichne() override {}
  void Zeichne_Kurve(int) override {}
  void Zeichne_Punkte(int) override {}
  void Legend_par(colour, const std::string&, int) override {}
  void draw_frame_left_edge() override {}
  void show_counter(const std::string&, bool) override {}
  bool SavePlotWindow(const std::string&) override { return true; }
};

}  // namespace kemu::testing
