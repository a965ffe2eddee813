#include "main/start_dispatch.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/component_spectra.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/platform.h"
#include "core/plot_helpers.h"
#include "core/reflection_factors.h"
#include "core/run_inputs.h"
#include "core/state.h"
#include "image/band_grid.h"
#include "image/image_view.h"
#include "image/result_display.h"
#include "main/file_commands.h"
#include "main/file_series.h"
#include "main/forward_series.h"
#include "main/image_inversion.h"
#include "main/inversion.h"
#include "main/run_helpers.h"
#include "main/startup.h"
#include "model/guards.h"
#include "model/input_checks.h"

namespace kemu {

namespace {

// A fit of one spectrum fits what was loaded, or chosen in the image window, whatever another
// command (a Display item) has shown in slot 1 since; without either it is refused.
void take_measurement() {
  if (!flag_2D) {
    if (flag_batch) return;
    if (meas_loaded)
      *spec[1] = *measurement;
    else if (flag_invert)
      throw run_error(
          "No measurement loaded: load a spectrum with File > Load before inverting it.");
  } else if (!flag_invert && !flag_batch && flag_readfile) {
    if (!image_pixel_chosen)
      throw run_error(
          "No pixel chosen: click a pixel in the image window before inverting its spectrum.");
    *spec[1] = *hsi_file;
    meas_name = legend_name(hsi_file->FName);  // as the click named it
  }
}

// The specular reflectance made of the irradiance has a meaning above the water only: refused
// before anything runs, in each model that the run takes (the forward series' spectra fl_surf, the
// fits flag_surf_inv).
void refuse_specular_below_water() {
  if (spec_type != 4) return;
  const bool series = !flag_2D && flag_batch && !(flag_invert && flag_readfile);
  const bool fits = series ? flag_invert : !flag_2D || flag_invert || flag_batch || flag_readfile;
  if (series) check_specular_above_water(fl_surf);
  if (fits) check_specular_above_water(flag_surf_inv);
}

void show_warning(const std::string& text) {
  if (!text.empty()) the_platform().show_message(message_kind::warning, "Warning", text);
}

// The fit of one spectrum: refused before it starts where a fit range holds no measured or
// weighted channel or no ticked parameter is free; warned where ranges reach beyond the loaded
// measurement (once for each loaded spectrum, and again when the ranges change) and where ticked
// parameters stay fixed.
void check_single_fit(bool loaded_measurement) {
  check_fit_ranges();
  std::string beyond;
  measurement_coverage* coverage =
      loaded_measurement && loaded_measurement_coverage ? &*loaded_measurement_coverage : nullptr;
  if (coverage != nullptr) beyond = check_measurement_coverage(measurement->FName, coverage->span);
  const std::string held = check_free_parameters();
  if (coverage != nullptr && beyond != coverage->warned) {
    show_warning(beyond);
    coverage->warned = beyond;
  }
  show_warning(held);
}

// What this Start reads: the files of every run and, in a file series, its measurement files.
std::vector<run_input> inputs_of_start() {
  std::vector<run_input> inputs = run_inputs();
  if (!flag_2D && flag_batch && flag_invert && flag_readfile) {
    const std::string folder = series_folder(mask_ldBatch);
    for (const std::string& name : series_files(mask_ldBatch))
      inputs.push_back({join_path(folder, name), "a measurement file of the series"});
  }
  return inputs;
}

}  // namespace

void StartButtonClick(main_view& view) {
  if (flag_2D && (flag_invert || flag_batch || flag_readfile)) refuse_result_image();
  take_measurement();
  refuse_specular_below_water();
  const std::string plot_file = results_folder(dir_svFwd) + plot_bmp_name;
  refuse_replacing_inputs({plot_file}, inputs_of_start());
  start_time = now_seconds();
  // Whatever the panels showed last, forward runs and fits take the same reflection factors.
  take_reflection_factors_from_angles();
  if (!flag_fluo) {
    zero_spectrum(*Lf);
    zero_spectrum(*Rrsf);
  }
  // Deep water is a bottom 1000 m deep for the run only; above water a fit starts the sensor
  // depth from 0 (Prepare_Invers), and the user's start value comes back unless z was fitted. A
  // depth that a fit found stays, as every fitted value does.
  double users_zB_fw = zB.fw, users_zB_actual = zB.actual;
  std::optional<run_own_values> deep_water;
  if (!flag_shallow) {
    deep_water.emplace([&] {
      std::swap(zB.fw, users_zB_fw);
      std::swap(zB.actual, users_zB_actual);
    });
    zB.fw = zB.actual = 1000;
  }
  const double users_z_start = z.actual;
  const at_exit z_start_back([users_z_start] {
    if (flag_above && z.fit == 0) z.actual = users_z_start;
  });
  if (nspectra > 1) nspectra = 1;

  if (!flag_2D) {
    if (flag_batch) {
      Run_Batch(view);
    } else {
      check_single_fit(meas_loaded);
      Run_Invers(view);
    }
  } else if (flag_invert || flag_batch) {
    Run_Batch(view);
  } else if (flag_readfile) {
    // A pixel's bands are fitted as the channels of the grid, as an image's are.
    refuse_bands_off_grid();
    check_single_fit(false);
    Run_Invers(view);
  }

  view.draw_frame_left_edge();
  if (!view.SavePlotWindow(plot_file))
    the_platform().show_message(message_kind::warning, "Warning", "Could not save screenshot");
  if (hide_main_form) request_termination(0);
  calc_time = seconds_since_start();
}

void Run_Batch(main_view& view) {
  // A file series gives its start values back: once the forward values and fit flags are back as
  // well, the panels show what the state holds, not the last fit (declared first, so it runs last).
  const bool file_series = !flag_2D && flag_invert && flag_readfile;
  const at_exit show_state([&view, file_series] {
    if (fit_panels* p = file_series ? panels_of(view) : nullptr) p->update_controls();
  });
  // A copy of its own: the fits inside a run save the forward values into the records' single
  // slot as well, which would hand back the series' last value. The settings copies of the run
  // hold these too, not the values of its last spectrum.
  std::array<std::pair<double, std::uint8_t>, n_parameters> kept;
  for (int k = 1; k <= n_parameters; ++k) kept[k - 1] = {parameter(k).fw, parameter(k).fit};
  const run_own_values forward_values_and_fit_flags([&kept] {
    for (int k = 1; k <= n_parameters; ++k) {
      std::swap(parameter(k).fw, kept[k - 1].first);
      std::swap(parameter(k).fit, kept[k - 1].second);
    }
  });
  if (flag_2D) {
    if (flag_invert || flag_batch) Invert_2D(view);
  } else if (flag_invert && flag_readfile) {
    Invert_Files(view);
  } else {
    Forward_Mode(view);
  }
}

}  // namespace kemu
