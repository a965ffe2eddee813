#include "model/series.h"

#include <algorithm>
#include <cmath>

#include "core/component_spectra.h"
#include "core/parameters.h"
#include "core/plot_helpers.h"
#include "core/spectrum_operations.h"
#include "model/forward.h"

namespace kemu {

namespace {

struct batch_row {
  int number;
  double start, end, step;
};

// The first row's value runs outermost. `inner` is called at each value after it has been set.
template <class F>
void run_row(const batch_row& r, F&& inner) {
  double v = r.start;
  for (;;) {
    par_index = r.number;
    set_par_value(v);
    inner();
    const double next = v + r.step;
    // A step too small to move the value would never end the row.
    if (r.step == 0 || next == v || next < r.start || next > r.end + r.step / 10) break;
    v = next;
  }
}

}  // namespace

Attr_spec* preview_record(int t) {
  switch (t) {
    case 0:
    case 8:
      return Ed;
    case 9:
      return Stest;
    default:
      return forward_spectrum(t);
  }
}

void simulate_series() {
  const int numbers[3] = {batch_par1, batch_par2, batch_par3};
  const double starts[3] = {batch_start1, batch_start2, batch_start3};
  const double ends[3] = {batch_end1, batch_end2, batch_end3};
  const int steps[3] = {batch_steps1, batch_steps2, batch_steps3};
  batch_row rows[3];
  for (int k = 0; k < 3; ++k) {
    const double step = (steps[k] >= 2 && numbers[k] != 0) ? ends[k] - starts[k] : 0;
    rows[k] = {numbers[k], starts[k], ends[k], step};
  }
  if (batch_log3 && rows[2].step > 0)
    rows[2].step =
        std::fabs(std::log(std::max(batch_end3, 1e-12)) - std::log(std::max(batch_start3, 1e-12))) /
        (batch_steps3 - 1);

  spec_index = 1;
  if (flag_Y_exp) calc_aY_exp(S.fw);
  calc_bbS();

  const auto compute = [] {
    const int t = spec_type;
    if (t == 2) flag_L = true;
    if (const forward_fn routine = forward_routine(t)) routine();
    if (Attr_spec* result = preview_record(t)) {
      Attr_spec& slot = *spec[spec_index];
      slot = *result;
      // The range of the series' spectra as they will be drawn, offset and scale included.
      apply_offset_scale(slot.y);
      average_range(slot);
    }
    if (spec_index < n_curve_slots) ++spec_index;
  };
  run_row(rows[0], [&] { run_row(rows[1], [&] { run_row(rows[2], compute); }); });

  nspectra = static_cast<int>(spec_index) - 1;
  spec_index = 1;
  meas_name = "simulated spectra";
  if (fl_autoscale) autoscale_y();
  nspectra = 0;
}

}  // namespace kemu
