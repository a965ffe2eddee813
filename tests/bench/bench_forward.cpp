// (1) The forward model of spectrum type 2 over the bundled 651-channel grid, above the surface,
// with the bundled settings (fluorescence on) and, for comparison, without fluorescence, whose
// term sums over all pairs of excitation and emission channels.
#include <benchmark/benchmark.h>

#include "core/state.h"
#include "model/reflectance.h"
#include "tests/bench/bench_support.h"

namespace kemu::bench {
namespace {

void forward_Rrs_above(benchmark::State& state, bool shallow, bool fluorescence) {
  if (!load_bundled_state(state)) return;
  spec_type = 2;
  flag_above = true;
  flag_shallow = shallow;
  flag_fluo = fluorescence;
  for (auto _ : state) {
    calc_Rrs();
    benchmark::DoNotOptimize(Rrs->y.raw());
    benchmark::ClobberMemory();
  }
  state.counters["channels"] = Nchannels;
  state.counters["per_channel"] = benchmark::Counter(
      Nchannels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(forward_Rrs_above, deep, false, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(forward_Rrs_above, shallow, true, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(forward_Rrs_above, deep_no_fluorescence, false, false)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kemu::bench
