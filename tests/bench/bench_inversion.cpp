// (3) One whole inversion (Run_Invers) of the bundled example measurement, data/example_Rrs.txt,
// with the bundled fit settings: estimates, fit steps and the fitted spectrum. Every inversion
// starts from the same parameter records.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/state.h"
#include "main/inversion.h"
#include "model/fit_engine.h"
#include "tests/bench/bench_support.h"
#include "tests/support/null_view.h"

namespace kemu::bench {
namespace {

using kemu::testing::null_view;

void invert_example_Rrs(benchmark::State& state) {
  if (!load_bundled_state(state) || !load_example_measurement(state)) return;
  std::vector<Fitparameters> start(n_parameters + 1);
  for (int i = 1; i <= n_parameters; ++i) start[i] = parameter(i);
  const Attr_spec measured = *spec[1];
  null_view view;
  long long evaluations = 0;
  long long iterations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 1; i <= n_parameters; ++i) parameter(i) = start[i];
    *spec[1] = measured;
    nspectra = 1;
    const long long before = fit_evaluations;
    state.ResumeTiming();
    Run_Invers(view);
    evaluations += fit_evaluations - before;
    iterations += iteration_count;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["evaluations"] = static_cast<double>(evaluations) / n;
  state.counters["iterations"] = static_cast<double>(iterations) / n;
  state.counters["per_evaluation"] = benchmark::Counter(
      static_cast<double>(evaluations), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["C_0"] = C[0].actual;
  state.counters["C_X"] = C_X.actual;
  state.counters["C_Y"] = C_Y.actual;
  state.counters["residual"] = fit_resid;
}

BENCHMARK(invert_example_Rrs)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kemu::bench
