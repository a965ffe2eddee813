// (6) Round-trip accuracy of the fit: remote sensing reflectances made by the forward model from
// known parameters (drawn at random over realistic ranges, the same draws in every run), with and
// without 1 % noise, fitted with the bundled fit settings the way a file series fits its files
// (Run_Invers on slot 1, start values put back after each fit when the settings say so). Counters
// per set: median and 90th percentile of the relative error of each fitted parameter (%), the share
// of fits with every parameter within 10 % (%), the share of fits that ended far from their
// minimum, with a misfit above twice the misfit at the truth (or above twice that of a measurement
// 0.1 % off the truth, where that is larger, as it is without noise) (%), evaluations per fit, the
// share of fits whose final step ended at its iteration limit (%), the number of fits that left a
// parameter at its start value, and spectra per second (fits only; making the spectra is not
// timed).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/parameters.h"
#include "core/state.h"
#include "main/inversion.h"
#include "model/fit_engine.h"
#include "model/forward.h"
#include "tests/bench/bench_support.h"
#include "tests/support/null_view.h"

namespace kemu::bench {
namespace {

using kemu::testing::null_view;

// A parameter drawn for each spectrum: uniformly, or log-uniformly between its limits.
struct drawn_parameter {
  const char* name;  // counter prefix
  int number;        // parameter number
  double lo, hi;
  bool log_uniform;
};

struct accuracy_set {
  bool shallow;
  std::vector<drawn_parameter> fitted;
  // Bottom fractions of the truth besides the fitted ones: sand, and green algae as the rest of a
  // two-bottom mixture (1 - sand), held at its true value in the fit.
  bool two_bottoms;
};

constexpr int n_spectra = 300;
constexpr int zB_no = 26, sand_no = 30, algae_no = 31;

const accuracy_set deep{
    false, {{"C0", 1, 0.5, 20, true}, {"C_X", 7, 0.3, 20, true}, {"C_Y", 9, 0.05, 2, true}}, false};
const accuracy_set sand{true,
                        {{"C0", 1, 0.5, 5, true},
                         {"C_X", 7, 0.3, 5, true},
                         {"C_Y", 9, 0.05, 0.5, true},
                         {"zB", zB_no, 0.5, 4, false}},
                        false};
const accuracy_set two_bottoms{true,
                               {{"C0", 1, 0.5, 5, true},
                                {"C_X", 7, 0.3, 5, true},
                                {"C_Y", 9, 0.05, 0.5, true},
                                {"zB", zB_no, 0.5, 4, false},
                                {"f_sand", sand_no, 0.2, 0.8, false}},
                               true};
// Shallow water over wide ranges: from clear to turbid, half a metre to 15 m deep.
const accuracy_set sand_wide{true,
                             {{"C0", 1, 0.05, 50, true},
                              {"C_X", 7, 0.1, 50, true},
                              {"C_Y", 9, 0.01, 3, true},
                              {"zB", zB_no, 0.5, 15, false}},
                             false};

double draw(std::mt19937_64& rng, const drawn_parameter& p) {
  // From the raw bits, so that the draws do not depend on the library's distributions.
  const double u = static_cast<double>(rng() >> 11) * 0x1.0p-53;
  return p.log_uniform ? p.lo * std::pow(p.hi / p.lo, u) : p.lo + u * (p.hi - p.lo);
}

// A standard normal number by the polar method, from the raw bits.
double normal(std::mt19937_64& rng) {
  for (;;) {
    const double u = 2 * (static_cast<double>(rng() >> 11) * 0x1.0p-53) - 1;
    const double v = 2 * (static_cast<double>(rng() >> 11) * 0x1.0p-53) - 1;
    const double s = u * u + v * v;
    if (s > 0 && s < 1) return u * std::sqrt(-2 * std::log(s) / s);
  }
}

// The misfit of the final fit step with the fitted parameters of the set at `values`.
double misfit_at(const accuracy_set& set, const std::vector<double>& values) {
  for (std::size_t j = 0; j < values.size(); ++j)
    parameter(set.fitted[j].number).actual = values[j];
  fitpars_to_par();
  par_to_simplex();
  fit_residual(simplex_vertices[1]);
  return fit_resid;
}

// Whether the fit now in the records ended far from its minimum for the measurement in fit_data:
// its misfit above twice the misfit at the truth, or twice that of a measurement 0.1 % off the
// truth where that is larger. The fitted values stay in the records.
bool far_from_minimum(const accuracy_set& set, const std::vector<double>& truth) {
  std::vector<double> fitted(truth.size());
  for (std::size_t j = 0; j < truth.size(); ++j) fitted[j] = parameter(set.fitted[j].number).actual;
  const double misfit = misfit_at(set, fitted);
  const double at_truth = misfit_at(set, truth);
  for (int ch = 1; ch <= Nchannels; ++ch) fit_data[ch].measured *= 1.001;
  const double off_truth = misfit_at(set, truth);
  for (int ch = 1; ch <= Nchannels; ++ch) fit_data[ch].measured /= 1.001;
  misfit_at(set, fitted);
  return misfit > 2 * std::max(at_truth, off_truth);
}

double quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const double pos = q * static_cast<double>(v.size() - 1);
  const auto k = static_cast<std::size_t>(pos);
  if (k + 1 >= v.size()) return v.back();
  return v[k] + (pos - static_cast<double>(k)) * (v[k + 1] - v[k]);
}

// Bundled settings with the set's free parameters; the spectra cover 400 to 800 nm.
void prepare_set(const accuracy_set& set) {
  spec_type = 2;
  flag_shallow = set.shallow;
  for (int i = 1; i <= n_parameters; ++i) parameter(i).fit = 0;
  for (const drawn_parameter& p : set.fitted) parameter(p.number).fit = 1;
  if (set.shallow) {
    for (int k = 0; k <= 5; ++k) fA[k].fw = fA[k].actual = 0;
    fA[0].fw = fA[0].actual = set.two_bottoms ? 0.5 : 1;
  }
  for (int k = 1; k <= 4; ++k) {
    fit_min[k] = std::max(fit_min[k], 400.0);
    fit_max[k] = std::min(fit_max[k], 800.0);
  }
  set_fit_ranges();
}

void round_trip(benchmark::State& state, const accuracy_set& set, double noise) {
  if (!load_bundled_state(state)) return;
  prepare_set(set);
  std::mt19937_64 rng(17);
  null_view view;
  const std::size_t n_par = set.fitted.size();
  std::vector<std::vector<double>> errors(n_par);
  int all_within = 0, at_limit = 0, stuck = 0, far = 0;
  long long evaluations = 0;
  double fit_seconds = 0;

  for (auto _ : state) {
    remember_actual();
    for (int s = 0; s < n_spectra; ++s) {
      state.PauseTiming();
      std::vector<double> truth(n_par), start(n_par), forward(n_par);
      for (std::size_t j = 0; j < n_par; ++j) {
        truth[j] = draw(rng, set.fitted[j]);
        Fitparameters& p = parameter(set.fitted[j].number);
        forward[j] = p.fw;
        p.fw = truth[j];
        start[j] = p.actual;
      }
      if (set.two_bottoms) fA[1].fw = fA[1].actual = 1 - fA[0].fw;
      forward_routine(spec_type)();
      // The forward values of a file series are the user's, not those of the measurements.
      for (std::size_t j = 0; j < n_par; ++j) parameter(set.fitted[j].number).fw = forward[j];
      *spec[1] = *Rrs;
      for (int ch = 1; ch <= Nchannels; ++ch) {
        const double l = x_axis->y[ch];
        if (l < 400 || l > 800) spec[1]->y[ch] = 0;
        if (noise > 0) spec[1]->y[ch] *= 1 + noise * normal(rng);
      }
      nspectra = 1;
      const long long before = fit_evaluations;
      const auto t0 = std::chrono::steady_clock::now();
      state.ResumeTiming();

      Run_Invers(view);

      state.PauseTiming();
      fit_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      evaluations += fit_evaluations - before;
      if (iteration_count >= iteration_limit) ++at_limit;
      bool within = true, left_at_start = false;
      for (std::size_t j = 0; j < n_par; ++j) {
        const double fitted = parameter(set.fitted[j].number).actual;
        const double e = std::fabs(fitted - truth[j]) / truth[j];
        errors[j].push_back(100 * e);
        if (!(e <= 0.1)) within = false;
        // A move below a millionth of the parameter's range leaves it where it started.
        const Fitparameters& p = parameter(set.fitted[j].number);
        if (std::fabs(fitted - start[j]) <= 1e-6 * (p.max - p.min)) left_at_start = true;
      }
      if (within) ++all_within;
      if (far_from_minimum(set, truth)) ++far;
      if (left_at_start) ++stuck;
      if (fl_b_Reset) restore_actual();
      state.ResumeTiming();
    }
  }
  const double n = static_cast<double>(n_spectra) * static_cast<double>(state.iterations());
  for (std::size_t j = 0; j < n_par; ++j) {
    const std::string name = set.fitted[j].name;
    state.counters[name + "_med%"] = quantile(errors[j], 0.5);
    state.counters[name + "_p90%"] = quantile(errors[j], 0.9);
  }
  state.counters["all_within_10%"] = 100 * all_within / n;
  state.counters["far%"] = 100 * far / n;
  state.counters["evals"] = static_cast<double>(evaluations) / n;
  state.counters["at_limit%"] = 100 * at_limit / n;
  state.counters["stuck"] = stuck;
  state.counters["spectra_per_s"] = n / fit_seconds;
}

struct named_set {
  const char* name;
  const accuracy_set* set;
  double noise;
};
const named_set sets[] = {{"accuracy_deep", &deep, 0},
                          {"accuracy_deep_noise", &deep, 0.01},
                          {"accuracy_sand", &sand, 0},
                          {"accuracy_sand_noise", &sand, 0.01},
                          {"accuracy_two_bottoms", &two_bottoms, 0},
                          {"accuracy_two_bottoms_noise", &two_bottoms, 0.01},
                          {"accuracy_sand_wide", &sand_wide, 0},
                          {"accuracy_sand_wide_noise", &sand_wide, 0.01}};

const bool registered = [] {
  for (const named_set& s : sets)
    benchmark::RegisterBenchmark(
        s.name, [&s](benchmark::State& state) { round_trip(state, *s.set, s.noise); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
  return true;
}();

}  // namespace
}  // namespace kemu::bench
