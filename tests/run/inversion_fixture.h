// The bundled settings and data set for the inversion tests, a window double that records what a
// fit shows, and measured spectra made with the forward model.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/parameters.h"
#include "core/paths.h"
#include "core/settings_reader.h"
#include "core/spectra_tables.h"
#include "core/spectrum_files.h"
#include "core/state.h"
#include "main/inversion.h"
#include "model/fit_engine.h"
#include "model/forward.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/test_support.h"

namespace kemu::testing {

// Records the plot and panel calls of a fit.
class recording_window : public main_view, public fit_panels {
 public:
  int repaints = 0, result_panel = 0, actual_shown = 0, result_list = 0, gray = 0, gui = 0;
  double zB_at_repaint = -1;  // forward value of the bottom depth when the fit was drawn

  void Zeichne() override {
    ++repaints;
    zB_at_repaint = zB.fw;
  }
  void Zeichne_Kurve(int) override {}
  void Zeichne_Punkte(int) override {}
  void Legend_par(colour, const std::string&, int) override {}
  void draw_frame_left_edge() override {}
  void show_counter(const std::string&, bool) override {}
  bool SavePlotWindow(const std::string&) override { return true; }

  void show_fit_results() override { ++result_panel; }
  void update_actual() override { ++actual_shown; }
  void update_parameterlist() override { ++result_list; }
  void show_gray_panel() override { ++gray; }
  void update_controls() override { ++gui; }
};

// Starts like the program: the bundled settings beside the built program (in a copy of its
// folder), its input spectra, the fit ranges and the parameter table. Results go to a folder of the
// test.
class bundled_state : public state_test {
 protected:
  void SetUp() override {
    state_test::SetUp();
    saved_folder_ = program_folder;
    program_folder = program_.path();
    ASSERT_TRUE(read_INI_file(KEMU_SOURCE_DIR "/data/KEMU4.INI", false));
    load_input_spectra();
    ASSERT_EQ(load_error_text, "");
    set_fit_ranges();
    init_parameter_names();
    fitpars_to_par();
    dir_svInv = results_.path();
    dir_svFwd = results_.path();
  }
  void TearDown() override { program_folder = saved_folder_; }

  // The forward spectrum of spec_type for the given concentrations; the forward values are kept.
  static spektrum simulated(double C0, double CX, double CY) {
    const double k0 = C[0].fw, kX = C_X.fw, kY = C_Y.fw;
    C[0].fw = C0;
    C_X.fw = CX;
    C_Y.fw = CY;
    forward_routine(spec_type)();
    const spektrum y = forward_spectrum(spec_type)->y;
    C[0].fw = k0;
    C_X.fw = kX;
    C_Y.fw = kY;
    return y;
  }

  // A spectra table of the given spectra (columns 2, 3, ...) with 10 header lines.
  static void write_spectra(const std::string& path, const std::vector<spektrum>& spectra) {
    const int kept_dxs = dxs;
    dxs = 1;
    nspectra = static_cast<int>(spectra.size());
    for (int k = 0; k < nspectra; ++k) spec[k + 1]->y = spectra[k];
    write_spectra_table(path);
    nspectra = 0;
    dxs = kept_dxs;
  }
  static constexpr int table_header_lines = 10;

  // Few iterations per step: the tests look at the run, not at the quality of the fit.
  static void few_iterations() {
    for (int k = 1; k <= 4; ++k) MaxIter[k] = k == 1 ? 1 : 15;
  }

  temp_folder results_;
  scoped_platform platform_;
  recording_window window_;

 private:
  program_folder_copy program_;
  std::string saved_folder_;
};

}  // namespace kemu::testing
