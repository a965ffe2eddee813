/*
 * Applies what the fit tuning, manipulation and data format dialogs chose. Each spectrum file
 * whose source differs from its record's goes through read_or_keep, which shows any failure, notes
 * that the old values stay in use and reports false. change_grid returns at once for an unchanged
 * grid and refuses an invalid one. Otherwise it first saves every record and each grid-dependent
 * global in a grid_state, then zeroes the records, writes the new settings and calls
 * prepare_model. If preparation reports a problem, the saved state is written back.
 */
#include "model/option_follow_ups.h"

#include <tuple>
#include <utility>
#include <vector>

#include "core/numbers.h"
#include "core/platform.h"
#include "core/spectrum_files.h"
#include "model/fit_engine.h"
#include "model/state_preparation.h"

namespace kemu {

namespace {

void show_error(const std::string& text) {
  the_platform().show_message(message_kind::error, "Error", text);
}

// Reads a source into its record; a failure is shown with what stays in use.
bool read_or_keep(Attr_spec& record, const spectrum_file& source, const std::string& what) {
  // read_into returns an empty string on success; any other text is the problem that gets shown.
  const std::string problem = read_into(record, source);
  if (problem.empty()) return true;
  show_error(problem + "\nThe " + what + " of " + record.FName + " stay in use.");
  return false;
}

// spec[1], the shown curve, is appended so that saving, zeroing and restoring also cover the
// plotted spectrum.
std::vector<Attr_spec*> every_record() {
  std::vector<Attr_spec*> records = every_spectrum_record();
  records.push_back(spec[1]);
  return records;
}

void set_grid_settings(const wavelength_grid& g) {
  lambda_min = g.min;
  lambda_max = g.max;
  lambda_step = g.step;
  fwhm0 = g.fwhm;
  fl_x_file = g.from_file;
  fl_fwhm = g.resample;
  set_file(*x_axis, g.file);
}

// What a grid change writes, kept so that a failing change can put it back.
class grid_state {
 public:
  // Everything is copied at construction. restore pairs records_[k] with the k-th entry of
  // every_record(), so the list must not change between the two.
  grid_state()
      : grid_(current_grid()),
        x_file_(x_file_min, x_file_max, x_file_step),
        channels_(Nchannels),
        range_(range_ch_min, range_ch_max),
        fit_min_(fit_ch_min),
        fit_max_(fit_ch_max),
        plotted_(nspectra),
        status_(read_status),
        error_(load_error_text) {
    for (Attr_spec* r : every_record()) records_.push_back(*r);
  }
  void restore() const {
    std::size_t k = 0;
    for (Attr_spec* r : every_record()) *r = records_[k++];
    set_grid_settings(grid_);
    std::tie(x_file_min, x_file_max, x_file_step) = x_file_;
    Nchannels = channels_;
    std::tie(range_ch_min, range_ch_max) = range_;
    fit_ch_min = fit_min_;
    fit_ch_max = fit_max_;
    nspectra = plotted_;
    read_status = status_;
    load_error_text = error_;
  }

 private:
  std::vector<Attr_spec> records_;
  wavelength_grid grid_;
  std::tuple<float, float, float> x_file_;
  int channels_;
  std::pair<int, int> range_;
  checked_array<int, 1, 4> fit_min_, fit_max_;
  int plotted_;
  std::uint8_t status_;
  std::string error_;
};

std::string short_number(double x) {
  return format_number(x, 7);
}

}  // namespace

bool apply_fit_tuning_files(const spectrum_file& weights, const spectrum_file& Ed_file) {
  bool all_read = true;
  // Using &= instead of && lets every read still run after an earlier one fails, while all_read
  // stays false.
  if (weights != file_of(*gew)) all_read &= read_or_keep(*gew, weights, "weighting factors");
  // A new Ed file is read even while unused, so that its name never stands for other values.
  if (flag_use_Ed || Ed_file != file_of(*Ed))
    all_read &= read_or_keep(*Ed, Ed_file, "downwelling irradiance values");
  // The fit ranges are set even when a read failed, so they match whatever gew and Ed now hold.
  set_fit_ranges();
  return all_read;
}

bool apply_manipulation_files(const spectrum_file& offset_file, const spectrum_file& scale_file) {
  bool all_read = true;
  if (offset_file != file_of(*offset))
    all_read &= read_or_keep(*offset, offset_file, "offset values");
  if (scale_file != file_of(*scale)) all_read &= read_or_keep(*scale, scale_file, "scaling values");
  return all_read;
}

wavelength_grid current_grid() {
  return {lambda_min, lambda_max, lambda_step, fwhm0, fl_x_file, fl_fwhm, file_of(*x_axis)};
}

std::string grid_problem(const wavelength_grid& g) {
  // A grid read from a file has no limits to check here.
  if (g.from_file) return {};
  // The negated comparisons also refuse NaN limits, because every comparison with NaN is false.
  if (!(g.min < g.max))
    return "The first wavelength (xmin = " + short_number(g.min) +
           " nm) must lie below the last (xmax = " + short_number(g.max) + " nm).";
  if (!(g.step > 0)) return "The step (dx = " + short_number(g.step) + " nm) must be above 0.";
  // Rounding absorbs a slightly inexact quotient. For example, 400 to 700 nm in 2.5 nm steps gives
  // 300/2.5 = 120, so 121 channels.
  const double channels = round_half_even((g.max - g.min) / g.step) + 1;
  if (channels > max_channels)
    return "From " + short_number(g.min) + " to " + short_number(g.max) + " nm in steps of " +
           short_number(g.step) + " nm the grid has " + short_number(channels) +
           " channels; at most " + std::to_string(max_channels) + " channels are possible.";
  return {};
}

bool builds_another_grid(const wavelength_grid& g) {
  const wavelength_grid now = current_grid();
  // For a file grid only the file counts after this, and for a computed grid only min, max and
  // step; stale limits in a file grid are ignored.
  if (g.from_file != now.from_file || g.resample != now.resample || g.fwhm != now.fwhm) return true;
  if (g.from_file) return g.file != now.file;
  return g.min != now.min || g.max != now.max || g.step != now.step;
}

bool change_grid(const wavelength_grid& g) {
  if (!builds_another_grid(g)) return true;
  if (const std::string problem = grid_problem(g); !problem.empty()) {
    show_error(problem);
    return false;
  }
  // The snapshot is taken before anything below writes, so restore returns the exact pre-change
  // state, including the values about to be zeroed.
  const grid_state kept;
  note_grid_of_the_records();
  // As at start-up: no record keeps values of the old grid beyond the new one. The preparation
  // places the measurement and the shown curve on the new grid.
  for (Attr_spec* r : every_record())
    if (r != measurement && r != spec[1]) r->y.fill(0);

  set_grid_settings(g);
  if (const std::string problem = prepare_model({.clear_computed = true}); !problem.empty()) {
    // Restores the zeroed records, the settings and the derived globals such as Nchannels and the
    // fit ranges.
    kept.restore();
    show_error(problem + "\nThe wavelength grid and the spectra stay as they were.");
    return false;
  }
  return true;
}

}  // namespace kemu
