#include "main/forward_series.h"

#include <climits>
#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/abort_query.h"
#include "core/colour_table.h"
#include "core/component_spectra.h"
#include "core/errors.h"
#include "core/fit_table.h"
#include "core/numbers.h"
#include "core/parameters.h"
#include "core/paths.h"
#include "core/platform.h"
#include "core/plot_helpers.h"
#include "core/run_inputs.h"
#include "core/spectra_tables.h"
#include "core/spectrum_operations.h"
#include "main/inversion.h"
#include "main/run_helpers.h"
#include "model/fit_engine.h"
#include "model/forward.h"
#include "model/guards.h"
#include "model/series.h"

namespace kemu {

double batch_value1 = 0, batch_value2 = 0, batch_value3 = 0;

namespace {

const bool reset_registered =
    add_reset_hook([] { batch_value1 = batch_value2 = batch_value3 = 0; });

// Runs f when the scope is left by an exception.
template <class F>
class on_failure {
 public:
  explicit on_failure(F f) : f_(std::move(f)), pending_(std::uncaught_exceptions()) {}
  on_failure(const on_failure&) = delete;
  ~on_failure() {
    if (std::uncaught_exceptions() > pending_) f_();
  }

 private:
  F f_;
  int pending_;
};

// One batch row: the settings it is made of and its state during a series.
struct batch_row {
  int& par;
  double& start;
  double& end;
  int& steps;
  bool& logarithmic;
  double& value;
  double step = 0;
  int done = 0;  // values run in the current pass of the row

  // The value after v; whether v, the row's value number `count` (from 0), still belongs to it:
  // within its range, but never more values than it counts (a logarithmic row from 0 stays at 0).
  double after(double v) const { return logarithmic ? v * std::exp(step) : v + step; }
  bool takes(double v, int count) const {
    return start <= v && v <= end + step / 10 && step != 0 && count < steps;
  }
  void advance() { value = after(value); }
  void step_back() { value = logarithmic ? value / std::exp(step) : value - step; }
};

// A row that moves the sun to the horizon or below, where there is no downwelling irradiance, is
// refused before the first spectrum rather than where the series comes to it.
void check_sun_rows(const batch_row (&rows)[3]) {
  for (int k = 0; k < 3; ++k) {
    const batch_row& r = rows[k];
    if (r.par != parameter_number("sun")) continue;
    double v = r.start;
    int count = 0;
    do {
      const double sun_value = to_single(v);
      if (sun_value >= 90)
        throw run_error("Batch row " + std::to_string(k + 1) +
                        ": the sun zenith angle sun runs from " + format_number(r.start, 3) +
                        " to " + format_number(r.end, 3) + " degrees and reaches " +
                        format_number(sun_value, 3) +
                        ", at or below the horizon. End the row below 90 degrees.");
      ++count;
      v = r.after(v);
    } while (r.takes(v, count));
  }
}

// A batch row's parameter name as the legend shows it; the last list item stores 40 for f_nw.
std::string row_parameter_name(int no) {
  return no == 40 ? std::string("f_nw") : par.name[no];
}

// The files of a series as it goes. An inverting series holds them back until its first fit that
// gives a result, so that one whose every fit ends not finite leaves those of an earlier series as
// they were.
class series_outputs {
 public:
  // The folders of forward results and of fit results, each with its trailing separator.
  series_outputs(bool hold, std::string fwd_folder, std::string inv_folder)
      : holding_(hold), fwd_folder_(std::move(fwd_folder)), inv_folder_(std::move(inv_folder)) {
    if (!holding_ && fl_b_SaveFwd) write_series_header(fwd_folder_);
  }
  bool holding() const { return holding_; }
  // Curve slot `slot` as the spectra file `name`.
  void spectrum(const std::string& name, int slot) {
    if (holding_)
      spectra_.emplace_back(name, spectra_table_text(slot, slot));
    else
      write_spectra_table(fwd_folder_ + name, slot, slot);
  }
  void list_line(const std::string& name, double v1, double v2, double v3) {
    if (holding_)
      list_.push_back({name, v1, v2, v3});
    else
      write_series_line(name, v1, v2, v3);
  }
  // A line of FITPARS.TXT for a spectrum whose fit gave no result.
  void not_fitted_line(const std::string& line) {
    if (holding_)
      not_fitted_.push_back(line);
    else
      fitpars_file.write_line(line);
  }
  // Before the line of the series' first fit that gives a result: what was held back goes in.
  void put_in_place() {
    if (!holding_) return;
    if (fl_b_SaveFwd) {
      write_series_header(fwd_folder_);
      for (const list_entry& l : list_) write_series_line(l.name, l.v1, l.v2, l.v3);
      for (const auto& [name, text] : spectra_) write_spectra_table_text(fwd_folder_ + name, text);
    }
    write_FITPARS_header(inv_folder_);
    for (const std::string& line : not_fitted_) fitpars_file.write_line(line);
    holding_ = false;
    spectra_.clear();
    list_.clear();
    not_fitted_.clear();
  }

 private:
  struct list_entry {
    std::string name;
    double v1, v2, v3;
  };
  bool holding_;
  std::string fwd_folder_, inv_folder_;
  std::vector<std::pair<std::string, std::string>> spectra_;  // name and text
  std::vector<list_entry> list_;
  std::vector<std::string> not_fitted_;
};

// A spectrum of the series as the closing message names it: its name and the values of its rows.
std::string spectrum_with_values(const std::string& name) {
  const int pars[3] = {batch_par1, batch_par2, batch_par3};
  const double values[3] = {batch_value1, batch_value2, batch_value3};
  std::string values_text;
  for (int k = 0; k < 3; ++k) {
    if (pars[k] == 0) continue;
    if (!values_text.empty()) values_text += ", ";
    values_text += row_parameter_name(pars[k]) + " = " + format_number(values[k], 4);
  }
  return values_text.empty() ? name : name + " (" + values_text + ")";
}

// Computes the spectrum of spec_type into `slot` and marks the model record as computed.
void compute_spectrum(Attr_spec& slot) {
  const int t = spec_type;
  if (t == 1 || t == 2) flag_L = true;
  if (t == 3) flag_L = false;
  if (const forward_fn routine = forward_routine(t)) routine();
  if (Attr_spec* record = preview_record(t)) {
    slot = *record;
    record->sim = true;
  }
}

// The files the series will write may not replace one that it reads (an input spectrum kept
// beside earlier results, say): refused before the first spectrum, naming both. The spectra files
// are checked one by one, as a long series would make a long list of names.
void refuse_outputs_over_inputs(int N, bool inverting, bool table, const std::string& fwd_folder,
                                const std::string& inv_folder) {
  const std::vector<run_input> inputs = run_inputs();
  std::vector<std::string> outputs;
  if (fl_b_SaveFwd) outputs.push_back(fwd_folder + changes_filename);
  if (table) outputs.push_back(fwd_folder + series_name + "." + fwd_ext);
  if ((fl_b_SaveFwd || inverting) && !settings_copy_is_program_settings(fwd_folder))
    outputs.push_back(fwd_folder + "KEMU4.INI");
  if (inverting) {
    outputs.push_back(inv_folder + "FITPARS.TXT");
    if (fl_b_SaveInv && fl_write_fit_table)
      outputs.push_back(fit_table_name(measurement->FName, measurement->YColumn));
  }
  refuse_replacing_inputs(outputs, inputs);
  const bool spectra_files = fl_b_SaveFwd && !table;
  const bool fit_tables = inverting && fl_b_SaveInv;
  for (int j = 1; j <= N && (spectra_files || fit_tables); ++j) {
    const std::string name = spectrum_name(j, N);
    outputs.clear();
    if (spectra_files) outputs.push_back(fwd_folder + name + "." + fwd_ext);
    if (fit_tables) outputs.push_back(inv_folder + name + "." + inv_ext);
    refuse_replacing_inputs(outputs, inputs);
  }
}

}  // namespace

double batch_step(int par_no, double start, double end, int steps, bool logarithmic) {
  double step = (steps >= 2 && par_no != 0) ? (end - start) / (steps - 1) : 0;
  if (logarithmic && step > 0)
    step =
        std::fabs(std::log(std::max(end, 1e-12)) - std::log(std::max(start, 1e-12))) / (steps - 1);
  return step;
}

std::string spectrum_name(int j, int n) {
  const std::string digits = std::to_string(j);
  const std::size_t width = std::to_string(n).size();
  return "B" + (digits.size() < width ? std::string(width - digits.size(), '0') : "") + digits;
}

void Forward_Mode(main_view& view) {
  const bool inverting = flag_invert;
  flag_replot = true;
  set_y_caption();
  meas_name = "Simulated spectra";

  batch_row rows[3] = {
      {batch_par1, batch_start1, batch_end1, batch_steps1, batch_log1, batch_value1},
      {batch_par2, batch_start2, batch_end2, batch_steps2, batch_log2, batch_value2},
      {batch_par3, batch_start3, batch_end3, batch_steps3, batch_log3, batch_value3}};
  for (batch_row& r : rows)
    if (r.start > r.end) std::swap(r.start, r.end);
  long long count = 1;
  for (batch_row& r : rows) {
    r.step = batch_step(r.par, r.start, r.end, r.steps, r.logarithmic);
    if (r.step != 0) count = std::min<long long>(count * r.steps, INT_MAX);
  }
  check_sun_rows(rows);
  if (inverting) check_fit_ranges();
  const std::string held = inverting ? check_free_parameters() : std::string();
  const int N = static_cast<int>(count);
  const std::string fwd_folder = results_folder(dir_svFwd);
  const std::string inv_folder = results_folder(dir_svInv);
  // More spectra than curve slots are saved one file each.
  const bool table = fl_b_SaveFwd && fl_sv_table && !inverting && N <= n_curve_slots;
  refuse_outputs_over_inputs(N, inverting, table, fwd_folder, inv_folder);
  if (!held.empty()) the_platform().show_message(message_kind::warning, "Warning", held);

  const bool kept_fw_values = flag_fw_values;
  // A run that fails half-way must not leave the switches of the run behind nor the list file
  // open.
  const on_failure recover([&] {
    if (!inverting) restore_fw();
    flag_fw_values = kept_fw_values;
    flag_replot = true;
    try {
      series_file.close();
    } catch (const std::exception&) {
    }
  });

  // The rows set their parameters through par_index, a setting of the user's that comes back.
  int users_par_index = par_index;
  const run_own_values parameter_set([&users_par_index] { std::swap(par_index, users_par_index); });

  if (!inverting) {
    remember_fw();
    simulate_series();
    FarbenSucc();
    view.Zeichne();
    flag_replot = false;
  } else {
    remember_actual();
  }

  // More spectra than curve slots: no single table in this run, whatever the user's setting.
  bool users_sv_table = fl_sv_table;
  std::optional<run_own_values> without_table;
  if (N > n_curve_slots) {
    without_table.emplace([&users_sv_table] { std::swap(fl_sv_table, users_sv_table); });
    fl_sv_table = false;
  }
  spec_index = 1;
  nspectra = 1;
  int j = 0;
  view.show_counter(std::to_string(N), true);
  flag_fw_values = true;
  if (flag_Y_exp) calc_aY_exp(S.fw);
  calc_bbS();

  series_outputs outputs(inverting, fwd_folder, inv_folder);
  std::vector<std::string> not_finite;
  bool aborted = false;

  batch_row& r3 = rows[2];
  const auto goes_on = [&](const batch_row& r) {
    return r.takes(r.value, r.done) && j <= N && !aborted;
  };
  const auto run_row = [&](batch_row& r, auto&& body) {
    r.value = r.start;
    r.done = 0;
    do {
      par_index = r.par;
      set_par_value(r.value);
      body();
      ++r.done;
      r.advance();
    } while (goes_on(r));
  };

  // Not inverting, the plot keeps each spectrum in a slot of its own, so that a repaint and
  // File > Save have the whole series; past the last slot each spectrum takes the last one. A fit
  // takes its measurement from slot 1, which spec_index keeps pointing at.
  int slot_no = 1;
  const auto one_spectrum = [&] {
    if (!inverting) slot_no = std::min(j + 1, n_curve_slots);
    Attr_spec& slot = *spec[slot_no];
    compute_spectrum(slot);
    // The errors of Options > Forward calculation, the noise on the offset and scaled spectrum.
    apply_offset_scale(slot.y);
    apply_noise_resolution(slot.y);
    if (fl_colour_series) {
      curve_colour[slot_no] = value_to_colour(j, N - 1);
      if (batch_value3 == batch_start3 && r3.step > 0 && batch_par1 == 0 && batch_par2 == 0)
        view.Legend_par(curve_colour[slot_no],
                        row_parameter_name(batch_par3) + " = " + format_number(batch_value3, 0), 0);
    }
    average_range(slot);
    ++j;
    if (!inverting) {
      nspectra = slot_no;
      view.Zeichne_Kurve(slot_no);
      if (fl_dots && Nchannels < dot_max_n) view.Zeichne_Punkte(slot_no);
    }
    const std::string name = spectrum_name(j, N);
    if (fl_b_SaveFwd) {
      if (!table) {
        if (inverting) nspectra = 1;  // what the fit that follows finds shown
        outputs.spectrum(name + "." + fwd_ext, slot_no);
      }
      outputs.list_line(name + "." + fwd_ext, batch_value1, batch_value2, batch_value3);
    }
    if (inverting) {
      flag_replot = true;
      flag_fw_values = false;
      if (flag_Y_exp) calc_aY_exp(S.actual);
      calc_bbS();
      if (fl_b_Reset) remember_actual();
      bool finite = true;
      try {
        Run_Invers(view);
      } catch (const fit_not_finite&) {
        // No result for this spectrum, which its line says; the series goes on.
        finite = false;
      }
      if (finite) {
        outputs.put_in_place();
        write_FITPARS_line(name, 0, batch_value1, batch_value2, batch_value3, iteration_count,
                           fit_resid);
        if (fl_b_SaveInv) write_fit_spectra(inv_folder + name + "." + inv_ext);
      } else {
        not_finite.push_back(spectrum_with_values(name));
        outputs.not_fitted_line(
            FITPARS_not_fitted_line(name, 0, batch_value1, batch_value2, batch_value3));
      }
      flag_fw_values = true;
      if (flag_Y_exp) calc_aY_exp(S.fw);
      calc_bbS();
      if (fl_b_Reset) restore_actual();
    }
    view.show_counter(std::to_string(j) + "/" + std::to_string(N), N >= 2);
    if (ask_abort("Abort processing?")) aborted = true;
  };

  run_row(rows[0], [&] {
    run_row(rows[1], [&] {
      run_row(r3, one_spectrum);
      // Back to the last value used, for the legend's last line.
      if (r3.value >= r3.end && r3.step > 0) {
        r3.step_back();
        if (batch_par1 == 0 && batch_par2 == 0) {
          view.Legend_par(curve_colour[slot_no],
                          row_parameter_name(batch_par3) + " = " + format_number(r3.value, 0), 20);
        }
      }
    });
  });

  // The rows' forward values are given back before the copy, so that it holds those the series
  // started with (a run on it steps them again).
  if (!inverting) restore_fw();
  // Still held back: no fit gave a result, and the series writes nothing.
  const bool result = !outputs.holding();
  if (fl_b_SaveFwd && result) {
    calc_time = seconds_since_start();
    if (fl_log_time) {
      series_file.write_line();
      series_file.write_line("Calculation time = " + format_number(calc_time, 3) + " sec");
    }
    series_file.close();
    write_settings_copy(fwd_folder);
  }
  if (inverting && result) {
    if (fl_fit_statistics)
      write_FITPARS_summary();
    else
      close_FITPARS();
    write_start_settings_copy(fwd_folder);
  }
  view.show_counter("N = " + std::to_string(j), j >= 2);
  // Also a table of one or two spectra: the single table is the only spectra file of the run.
  if (table && nspectra >= 1) write_spectra_table(fwd_folder + series_name + "." + fwd_ext);
  flag_fw_values = kept_fw_values;
  meas_loaded = false;
  flag_replot = true;

  std::string text;
  if (!not_finite.empty()) add_paragraph(text, not_finite_paragraph(not_finite));
  if (!result)
    add_paragraph(
        text, "No spectrum of the series was fitted: " +
                  std::string(fl_b_SaveFwd ? "its spectra files, " + changes_filename + ", " : "") +
                  "FITPARS.TXT and the settings copy were not written, and those of "
                  "an earlier series stay as they were.");
  if (!text.empty()) the_platform().show_message(message_kind::warning, "Warning", text);
}

}  // namespace kemu
