// (2) One cost evaluation (fit_residual) of a 60-channel remote sensing reflectance fit above the
// surface, deep and shallow water, prepared as fit step 4 prepares the engine. The evaluations
// cycle through a few trial points around the start values, as a simplex moves its free
// parameters, so that nothing kept from the previous point makes an evaluation cheaper than in a
// fit; what a simplex keeps between its points (fit_terms_scope) is kept here too.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/spectrum_files.h"
#include "core/state.h"
#include "model/fit_engine.h"
#include "model/fit_functions.h"
#include "model/fit_steps.h"
#include "tests/bench/bench_support.h"

namespace kemu::bench {
namespace {

// 400 to 695 nm in 5 nm steps.
constexpr double range_min = 400, range_max = 695;
constexpr int range_step = 5;
constexpr int n_points = 8;

struct fit_case {
  bool shallow;
  bool modelled_Ed;  // the atmosphere per channel instead of the measured Ed
};

// The engine as run_step(4) leaves it before its simplex: fit mode, channel step, par, measured
// values, bbS, free parameters, steps and tolerances, vertex 1. Returns the number of channels.
int prepare_step_4(const fit_case& fc) {
  constexpr std::uint8_t k = 4;
  spec_type = 2;
  flag_above = true;
  flag_shallow = fc.shallow;
  if (fc.modelled_Ed) flag_use_Ed = false;
  // Shallow-water fits free the bottom depth.
  if (fc.shallow) zB.fit = 1;
  fit_min[k] = range_min;
  fit_max[k] = range_max;
  fit_dL[k] = range_step;
  set_fit_ranges();
  select_model_function();
  fit_mode = k;
  const int step = std::abs(nearest_channel(fit_min[k] + fit_dL[k]) - nearest_channel(fit_min[k]));
  fit_channel_step = step == 0 ? 1 : step;
  fitpars_to_par();
  for (int ch = 1; ch <= Nchannels; ++ch) fit_data[ch].measured = spec[1]->y[ch];
  for (int ch = 1; ch <= Nchannels; ++ch) fit_bbS(par.c[11], ch);
  if (flag_surf_inv)
    select_fitpars_Rrs_surf(k);
  else
    select_fitpars_Rrs(k);
  set_fit_steps();
  par_to_simplex();
  return (fit_ch_max[k] - fit_ch_min[k]) / fit_channel_step + 1;
}

void fit_residual_60(benchmark::State& state, fit_case fc) {
  if (!load_bundled_state(state) || !load_example_measurement(state)) return;
  const int channels = prepare_step_4(fc);
  if (n_fit == 0) {
    state.SkipWithError("no free parameter in the step");
    return;
  }
  // Trial points: vertex 1 with each free parameter moved by -1/2, 0 or +1/2 of its step.
  std::vector<simplex_point> points(n_points, simplex_vertices[1]);
  for (int p = 0; p < n_points; ++p)
    for (int j = 1; j <= n_fit; ++j) points[p][j] += simplex_steps[j] * 0.5 * ((p + j) % 3 - 1);
  // The evaluations run as in a simplex, which keeps the terms of its fixed parameters.
  fit_terms_scope simplex_run(true);
  const long long before = fit_evaluations;
  int p = 0;
  for (auto _ : state) {
    fit_residual(points[p]);
    benchmark::DoNotOptimize(fit_resid);
    p = p + 1 == n_points ? 0 : p + 1;
  }
  if (fit_evaluations - before != static_cast<long long>(state.iterations()))
    state.SkipWithError("fit_evaluations did not count every evaluation");
  if (!std::isfinite(fit_resid)) state.SkipWithError("the cost is not a number");
  state.counters["channels"] = channels;
  state.counters["free"] = n_fit;
  state.counters["per_channel"] = benchmark::Counter(
      channels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(fit_residual_60, deep, fit_case{false, false})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fit_residual_60, shallow, fit_case{true, false})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fit_residual_60, deep_modelled_Ed, fit_case{false, true})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kemu::bench
