#include "main/inversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/component_spectra.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/parameters.h"
#include "core/paths.h"
#include "core/platform.h"
#include "core/plot_helpers.h"
#include "core/spectra_tables.h"
#include "core/spectrum_files.h"
#include "main/run_helpers.h"
#include "model/atmosphere.h"
#include "model/estimates.h"
#include "model/fit_engine.h"
#include "model/fit_steps.h"
#include "model/guards.h"
#include "model/iop.h"
#include "model/measured_Ed.h"
#include "model/private_model.h"
#include "model/reflectance.h"

namespace kemu {

bool fl_draw_fit = true;
bool fl_plot_fit = true;
bool fl_write_fit_table = true;
std::string fitted_file;
int fitted_column = 0;

namespace {

// flag_aW as it was before the fit: the sequences switch pure water on.
bool flag_aW_merk = true;

const bool reset_registered = add_reset_hook([] {
  fl_draw_fit = true;
  fl_plot_fit = true;
  fl_write_fit_table = true;
  fitted_file.clear();
  fitted_column = 0;
  flag_aW_merk = true;
});

bool image_area_run() {
  return flag_2D && flag_batch;
}

bool fitted(const Fitparameters& p) {
  return p.fit == 1;
}

// The fits of an image run (Invert_2D), whose pixels are judged as the result image holds them.
bool image_run() {
  return flag_2D && (flag_invert || flag_batch);
}

// The fitted values and the residual of the fit just run, when one of them is not finite; empty
// when all are.
std::string values_not_finite() {
  std::string found;
  const auto add = [&found](const std::string& name, double v) {
    if (std::isfinite(v)) return;
    found += (found.empty() ? "" : ", ") + name + " = " + format_number(v, 4);
  };
  for (int i = 1; i <= n_parameters; ++i)
    if (fitted(parameter(i))) add(std::string(parameter_names[i - 1]), parameter(i).actual);
  add("residual", fit_resid);
  return found;
}

// Step k = 2, 3, 4 of a driver, each when its iteration limit is above 1.
template <class Driver>
void run_steps(Driver driver) {
  for (std::uint8_t k = 2; k <= 4; ++k)
    if (MaxIter[k] > 1) driver(k);
}

// Whether the sequence of spec_type runs a fit step of its own model: types 1 to 3 run only the
// steps whose iteration limit is above 1 (run_steps), and may run none.
bool sequence_runs_a_step() {
  if (spec_type < 1 || spec_type > 3) return true;
  bool runs = false;
  run_steps([&runs](std::uint8_t) { runs = true; });
  return runs;
}

// The two depth estimates over the channels around LambdazB.
void depth_estimates() {
  const int ch1 = nearest_channel(LambdazB - dLambdazB);
  const int ch2 = nearest_channel(LambdazB + dLambdazB);
  if (fitted(C_X)) zB_analytical(0, ch1, ch2);
  zB_analytical(1, ch1, ch2);
}

void sequence_Lu() {
  if (flag_use_Ed) {
    if (MaxIter[1] > 1) {
      prefit_Ed();
    } else if (flag_fluo) {
      model_Kd_kLuW();
      model_Ed0();
    }
  }
  flag_aW = true;
  flag_L = true;
  fluorescence_of_actual_values();
  run_steps(invert_Lu);
  // The reflectances of the fitted state; Finalize_Invers restores the forward values.
  actual_to_fw();
  calc_R();
  calc_Rrs();
}

void sequence_Rrs() {
  if (nspectra < 2 && fl_b_Reset && flag_use_Ed) {
    if (MaxIter[1] > 1) {
      prefit_Ed();
    } else {
      model_Kd_kLuW();
      model_Ed0();
    }
  }
  flag_aW = true;
  flag_L = true;
  fit_mode = 1;
  fluorescence_of_actual_values();
  // An image inversion brings its own start values.
  if (flag_shallow && !flag_2D) {
    if (fitted(zB)) depth_estimates();
    if (fitted(C_X) && MaxIter[2] > 1) C_X_analytical_sh();
    if (MaxIter[3] > 1) prefit_nested_sh();
  }
  if (flag_surf_inv)
    run_steps(invert_Rrs_surf);
  else
    run_steps(invert_Rrs);
}

void sequence_R() {
  flag_aW = true;
  flag_L = false;
  if (flag_shallow) {
    if (fitted(zB) && flag_anzB) depth_estimates();
    if (fitted(C_X) && flag_anX_Rsh) {
      C_X_analytical_sh();
      C_X_analytical_sh();
    }
    prefit_nested_sh();
  } else if (!fl_b_Reset) {
    if (flag_anX_R) {
      if (Model_f > 0 || !fitted(f))
        C_X_analytical();
      else
        C_X_f_analytical();
    }
    if ((Model_f == 2 || Model_f == 4) && flag_anX_R) C_X_analytical();
    if (flag_anCY_R) C0_CY_analytical();
  }
  fluorescence_of_actual_values();
  run_steps(invert_R);
}

// With a measured Ed the fit computes no irradiance parts, yet the sky radiance of its surface
// reflection is made of the parts that a forward calculation left. Right after a measurement is
// loaded none has run, and the fit would see a dark sky.
bool sky_from_irradiance_parts() {
  const bool uses_sky = spec_type == 1 || spec_type == 2 || spec_type == 4;
  return uses_sky && flag_surf_inv && flag_use_Ed && !flag_use_sky;
}

// Edd, Edsr, Edsa above the water from the forward values, as the forward surface reflection
// computes them; the measured Ed stays.
void irradiance_parts_above_water() {
  restore_on_exit<bool> keep_above(flag_above);
  flag_above = true;
  measured_Ed_scope keep_measured_Ed;
  calc_downwelling();
}

// The fit steps of the sequence of spec_type as run_fit_sequence runs them, each with whether it
// runs; an Ed pre-fit that does not run is left out.
std::vector<planned_step> planned_steps() {
  std::vector<planned_step> steps;
  const auto stepwise = [&steps](fit_driver d) {
    for (std::uint8_t k = 2; k <= 4; ++k) steps.push_back({step_rules(d, k), k, MaxIter[k] > 1});
  };
  const auto Ed_prefit = [&steps] {
    if (MaxIter[1] <= 1) return;
    for (std::uint8_t k : {std::uint8_t{2}, std::uint8_t{4}})
      steps.push_back({step_rules(fit_driver::Ed, k), k, MaxIter[k] > 1, true});
  };
  const auto single = [&steps](std::span<const fit_rule> rules, std::uint8_t k) {
    steps.push_back({rules, k, true});
  };
  switch (spec_type) {
    case 0:
      single(step_rules(fit_driver::Ed, 2), 2);
      single(step_rules(fit_driver::Ed, 4), 4);
      break;
    case 1:
      if (flag_use_Ed) Ed_prefit();
      stepwise(fit_driver::Lu);
      break;
    case 2:
      if (nspectra < 2 && fl_b_Reset && flag_use_Ed) Ed_prefit();
      stepwise(flag_surf_inv ? fit_driver::Rrs_surf : fit_driver::Rrs);
      break;
    case 3:
      stepwise(flag_shallow ? fit_driver::R_sh : fit_driver::R_deep);
      break;
    case 4:
    case 5:
    case 6:
    case 7: {
      constexpr fit_driver single_fits[] = {fit_driver::specular, fit_driver::absorption,
                                            fit_driver::attenuation, fit_driver::bottom};
      single(step_rules(single_fits[spec_type - 4], 4), 4);
      break;
    }
    case 8:
      single(private_fit_rules(8), 1);
      break;
    case 9:
      single(private_fit_rules(9), 4);
      break;
    default:
      break;
  }
  return steps;
}

// The ticked parameters (bit i for parameter i) that the estimates of the sequence of spec_type
// give values from the measurement, as sequence_Rrs and sequence_R run them.
std::uint64_t set_by_estimates() {
  std::uint64_t set = 0;
  const auto add = [&set](std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) set |= std::uint64_t{1} << parameter_number(name);
  };
  // The depth estimate sets zB; its scan sets C_X only where it reaches the largest depth, which
  // measured spectra do not, so it is not counted for C_X.
  if (spec_type == 2 && flag_shallow && !flag_2D) {
    if (fitted(zB)) add({"zB"});
    if (fitted(C_X) && MaxIter[2] > 1) add({"C_X"});
    if (MaxIter[3] > 1) add({"C[0]", "C_Y"});
  } else if (spec_type == 3 && flag_shallow) {
    if (fitted(zB) && flag_anzB) add({"zB"});
    if (fitted(C_X) && flag_anX_Rsh) add({"C_X"});
    add({"C[0]", "C_Y"});
  } else if (spec_type == 3 && !fl_b_Reset) {
    if (flag_anX_R) add({"C_X", "C_Mie"});
    if (flag_anX_R && Model_f == 0 && fitted(f)) add({"f"});
    if (flag_anCY_R) add({"C[0]", "C_Y"});
  }
  // An image run estimates the depth of a pixel from its neighbours.
  if (image_run() && fitted(zB) && flag_anzB) add({"zB"});
  return set;
}

// One line per cause: "beta, alpha, WV (held by "use Ed measurement" on)".
std::string held_lines(const std::vector<held_parameter>& held) {
  std::vector<std::pair<std::string, std::string>> groups;  // cause, names
  for (const held_parameter& h : held) {
    const std::string name(parameter_names[h.number - 1]);
    const auto g = std::find_if(groups.begin(), groups.end(),
                                [&h](const auto& group) { return group.first == h.held_by; });
    if (g == groups.end())
      groups.emplace_back(h.held_by, name);
    else
      g->second += ", " + name;
  }
  std::string text;
  for (const auto& [cause, names] : groups) text += "\n" + names + " (held by " + cause + ")";
  return text;
}

class no_panels : public fit_panels {
 public:
  void show_fit_results() override {}
  void update_actual() override {}
  void update_parameterlist() override {}
  void show_gray_panel() override {}
  void update_controls() override {}
};

// An image run shows its fits in the panels at its update interval only (fl_draw_fit), as it
// draws them: redrawing the window for every pixel took most of the run's time.
fit_panels& panels(main_view& view) {
  static no_panels none;
  fit_panels* p = fl_draw_fit ? panels_of(view) : nullptr;
  return p ? *p : none;
}

}  // namespace

// The fit modes (bit k for mode k) in which the sequence of spec_type fits: its steps 2 to 4 with
// an iteration limit above 1 (the Ed pre-fit takes the same), mode 1 for the nested-interval
// pre-fit of shallow water and for the private mixture model.
unsigned fit_modes_in_use() {
  unsigned steps = 0;
  for (int k = 2; k <= 4; ++k)
    if (MaxIter[k] > 1) steps |= 1u << k;
  switch (spec_type) {
    case 0:
      return (1u << 2) | (1u << 4);
    case 1:
      return steps;
    case 2:
      return steps | (flag_shallow && !flag_2D && MaxIter[3] > 1 ? 1u << 1 : 0u);
    case 3:
      return steps | (flag_shallow ? 1u << 1 : 0u);
    case 8:
      return 1u << 1;
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
      return 1u << 4;
    default:
      return 0;
  }
}

std::string fit_range_text(int k) {
  return "Fit range " + std::to_string(k) + " (" + format_fixed(fit_min[k], 0, 1) + " to " +
         format_fixed(fit_max[k], 0, 1) + " nm)";
}

std::string span_text(const wavelength_span& s) {
  return format_fixed(s.first, 0, 1) + " to " + format_fixed(s.last, 0, 1) + " nm";
}

fit_ranges_beyond ranges_beyond(const wavelength_span& covered) {
  // The channels that the file's pairs fall on and between; those beyond repeat its end values.
  // A file beyond an end of the grid has its nearest channel at that end, so a range is outside
  // by its wavelengths as well.
  const int lo = nearest_channel(covered.first), hi = nearest_channel(covered.last);
  const unsigned modes = fit_modes_in_use();
  fit_ranges_beyond r;
  for (int k = 1; k <= 4; ++k) {
    if ((modes & (1u << k)) == 0) continue;
    if (fit_ch_max[k] < lo || fit_ch_min[k] > hi || fit_max[k] < covered.first ||
        fit_min[k] > covered.last)
      r.outside.push_back(k);
    else if (fit_ch_min[k] < lo || fit_ch_max[k] > hi)
      r.beyond.push_back(k);
  }
  return r;
}

std::string check_measurement_coverage(const std::string& file, const wavelength_span& covered) {
  const fit_ranges_beyond r = ranges_beyond(covered);
  if (!r.outside.empty())
    throw run_error(fit_range_text(r.outside.front()) +
                    " lies outside the wavelengths of the measurement " + file + ", " +
                    span_text(covered) + ". Choose a fit range within the measurement.");
  if (r.beyond.empty()) return {};
  std::string text = "The measurement " + file + " covers " + span_text(covered) +
                     ". Beyond that its channels repeat its nearest value, which the fit takes "
                     "for measured values. These fit ranges reach beyond it:";
  for (int k : r.beyond) text += "\n" + fit_range_text(k);
  return text +
         "\nChoose fit ranges within the measurement (Options > Fit tuning) to fit measured "
         "values only.";
}

fit_plan plan_of_fit() {
  // The fit clears the fit flags of the parameters that do not act on spec_type (Prepare_Invers):
  // the plan sees the flags as the fit will, and leaves them as the user set them.
  struct fit_flags_back {
    std::array<std::uint8_t, n_parameters> flags;
    fit_flags_back() {
      for (int i = 1; i <= n_parameters; ++i) flags[i - 1] = parameter(i).fit;
    }
    ~fit_flags_back() {
      for (int i = 1; i <= n_parameters; ++i) parameter(i).fit = flags[i - 1];
    }
  } back;
  clear_fit_flags();
  fit_plan plan{plan_free_parameters(planned_steps(), set_by_estimates()), {}};
  for (int i = 1; i <= n_parameters; ++i)
    if (back.flags[i - 1] == 1 && parameter(i).fit != 1) plan.not_acting.push_back(i);
  return plan;
}

std::string check_free_parameters() {
  const fit_plan fit = plan_of_fit();
  const free_parameters& plan = fit.steps;
  if (!plan.free.empty() && plan.held.empty()) return {};
  if (!plan.free.empty())
    return "This fit leaves these ticked parameters at their start values (the other ticked ones "
           "are fitted):" +
           held_lines(plan.held);
  if (!plan.held.empty())
    throw run_error(
        "Nothing to fit: this spectrum type and these settings leave every ticked parameter at "
        "its start value, and a fit would report the start values as its result:" +
        held_lines(plan.held) +
        "\nTick a parameter that this fit frees, or change what holds the ticked ones.");
  std::string cleared;
  for (int i : fit.not_acting)
    cleared += (cleared.empty() ? "" : ", ") + std::string(parameter_names[i - 1]);
  const char* const act =
      fit.not_acting.size() == 1 ? " does not act on it)" : " do not act on it)";
  throw run_error("Nothing to fit: no parameter that acts on this spectrum type is ticked" +
                  (cleared.empty() ? std::string() : " (" + cleared + act) +
                  ", and a fit would report the start values as its result. Tick the parameters "
                  "to fit in the parameter panel.");
}

void check_fit_ranges() {
  const unsigned modes = fit_modes_in_use();
  // A deep-water R pre-fit gives the steps weights of their own.
  const bool own_weights = spec_type == 3 && !flag_shallow && MaxIter[2] > 1;
  double first = x_axis->y[1], last = first;
  for (int ch = 2; ch <= Nchannels; ++ch) {
    first = std::min(first, x_axis->y[ch]);
    last = std::max(last, x_axis->y[ch]);
  }
  for (int k = 1; k <= 4; ++k) {
    if ((modes & (1u << k)) == 0) continue;
    const std::string range = fit_range_text(k);
    if (fit_max[k] < first || fit_min[k] > last)
      throw run_error(range + " lies outside the wavelengths of the measurement, " +
                      format_fixed(first, 0, 1) + " to " + format_fixed(last, 0, 1) +
                      " nm: none of its channels has a weight of the weights file " + gew->FName +
                      ". Choose a fit range within the measurement.");
    if (own_weights) continue;
    const bool nested = k == 1 && spec_type != 8;
    const int step = nested ? channel_step_of(fitsh_min[1], fitsh_dL[1])
                            : channel_step_of(fit_min[k], fit_dL[k]);
    if (weighted_channels(k, step) == 0)
      throw run_error(range + " has no channel whose weight is not 0 in the weights file " +
                      gew->FName + ". Give its channels weights above 0, or choose another range.");
  }
}

fit_panels* panels_of(main_view& view) {
  return dynamic_cast<fit_panels*>(&view);
}

std::string fit_table_name(const std::string& file, int column) {
  return results_folder(dir_svInv) + without_extension(file_name_of(file)) + "_col" +
         format_number(column, 0) + "." + inv_ext;
}

void Prepare_Invers(main_view& view) {
  the_platform().set_busy(true);
  remember_fw();
  if (flag_above) z.actual = 0;
  fitpar_to_par(parameter_number("z"), z);
  clear_fit_flags();
  if (meas_loaded || !flag_readfile) set_meas_name();
  set_y_caption();
  select_model_function();
  // The fit's aerosol transmittances read omega_a as the atmosphere model last computed it; it
  // depends on the settings only, and no forward calculation may have run before this fit.
  calc_omega_a();
  if (sky_from_irradiance_parts()) irradiance_parts_above_water();
  flag_aW_merk = flag_aW;
  panels(view).show_fit_results();
}

void run_fit_sequence() {
  switch (spec_type) {
    case 0:
      invert_Ed(2);
      invert_Ed(4);
      average_range(*Edd);
      average_range(*Eds);
      break;
    case 1:
      sequence_Lu();
      break;
    case 2:
      sequence_Rrs();
      break;
    case 3:
      sequence_R();
      break;
    case 4:
      invert_specular();
      break;
    case 5:
      invert_absorption();
      break;
    case 6:
      flag_aW = true;
      invert_attenuation();
      break;
    case 7:
      invert_bottom();
      break;
    case 8:
      invert_private_1();
      break;
    case 9:
      invert_private_4();
      break;
    default:
      break;
  }
}

void Run_Invers(main_view& view) {
  const bool prepare = !image_area_run();
  if (prepare) Prepare_Invers(view);
  // A fit that fails must not leave the busy cursor, pure water forced on and the fitted state in
  // the forward values behind.
  const int pending = std::uncaught_exceptions();
  struct recover {
    bool prepared;
    int pending;
    ~recover() {
      if (!prepared || std::uncaught_exceptions() <= pending) return;
      the_platform().set_busy(false);
      flag_aW = flag_aW_merk;
      restore_fw();
    }
  } guard{prepare, pending};
  // The start values come back when the fit gives no result.
  std::array<double, n_parameters> start;
  if (!image_run())
    for (int i = 1; i <= n_parameters; ++i) start[i - 1] = parameter(i).actual;
  iteration_count = 0;
  run_fit_sequence();
  // Without a step the residual is still that of an earlier fit, not of the values shown.
  if (!sequence_runs_a_step()) residual_of_actual_values();
  if (!image_run()) {
    if (const std::string found = values_not_finite(); !found.empty()) {
      for (int i = 1; i <= n_parameters; ++i) parameter(i).actual = start[i - 1];
      const std::string& name = spec[1]->FName;
      throw fit_not_finite("The fit" + (name.empty() ? std::string() : " of " + name) +
                           " ended with values that are not finite (" + found +
                           "): it gives no result, and the start values stay. Check the start "
                           "values and the bounds of the fitted parameters.");
    }
  }
  Finalize_Invers(view);
}

void Finalize_Invers(main_view& view) {
  calc_model_spectrum();
  nspectra = 2;
  spec[1]->ParText = "Measurement";
  spec[2]->ParText = "Fit";
  if (fl_autoscale) autoscale_y();
  Farben2();
  if (fl_draw_fit && fl_plot_fit) view.Zeichne();
  fit_panels& p = panels(view);
  p.update_actual();
  if (image_area_run()) {
    // The image run restores cursor, flag_aW and forward values at its end.
    p.show_gray_panel();
    p.update_parameterlist();
    p.show_fit_results();
  } else {
    the_platform().set_busy(false);
    flag_aW = flag_aW_merk;
    mark_simulated_spectra();
    restore_fw();
    p.update_controls();
  }
  if (fl_b_SaveInv && fl_write_fit_table) {
    if (fitted_file.empty())
      write_fit_spectra(fit_table_name(measurement->FName, measurement->YColumn));
    else
      write_fit_spectra(fit_table_name(fitted_file, fitted_column));
  }
  the_platform().process_messages();
}

}  // namespace kemu
