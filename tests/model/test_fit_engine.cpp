// The fit engine with analytic model functions: the simplex against the independent reference of
// tests/model/golden/simplex_reference.py, the residual modes, the start simplex, the iteration
// limit and convergence count, a range without weights, fit ranges and the parameter copies.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "core/state.h"
#include "model/fit_engine.h"
#include "model/fit_functions.h"
#include "tests/support/test_support.h"

namespace kemu::testing {
namespace {

// The reference's model: c[1] exp(-c[7] (x - 400)/100) + c[3] x/500.
double analytic_model(int ch) {
  const double x = x_axis->y[ch];
  return par.c[1] * std::exp(-par.c[7] * (x - 400) / 100) + par.c[3] * x / 500;
}

// Values of par.c seen by each evaluation (at the first channel of the range).
std::vector<std::vector<double>> seen_points;
std::vector<int> watched_slots;
std::vector<int> evaluated_channels;
double recording_model(int ch) {
  if (evaluated_channels.empty() || ch <= evaluated_channels.back()) {
    std::vector<double> p;
    for (int k : watched_slots) p.push_back(par.c[k]);
    seen_points.push_back(p);
  }
  evaluated_channels.push_back(ch);
  return 0;
}

// Model values by channel for the residual table.
double table_values[5];
double table_model(int ch) {
  return table_values[ch];
}

class fit_engine_test : public state_test {
 protected:
  void SetUp() override {
    state_test::SetUp();
    // 20 channels, 400 to 780 nm.
    Nchannels = 20;
    for (int k = 1; k <= Nchannels; ++k) x_axis->y[k] = 400.0 + 20.0 * (k - 1);
    for (int k = 1; k <= max_channels; ++k) gew->y[k] = 1;
    seen_points.clear();
    watched_slots.clear();
    evaluated_channels.clear();
    fit_mode = 4;
    fit_ch_min[4] = 1;
    fit_ch_max[4] = 20;
    fit_channel_step = 1;
  }

  // Frees the slots (par.map) with start values and bounds.
  static void free_slots(const std::map<int, double>& start, const std::map<int, double>& lo,
                         const std::map<int, double>& hi) {
    for (int i = 1; i <= n_parameters; ++i) par.map[i] = 0;
    for (auto [i, v] : start) {
      par.c[i] = v;
      par.cmin[i] = lo.at(i);
      par.cmax[i] = hi.at(i);
      par.map[i] = static_cast<std::uint8_t>(i);
    }
  }

  static void run_step() {
    set_fit_steps();
    par_to_simplex();
    simplex();
  }
};

// ---- the simplex against the independent reference ----

struct reference_case {
  const char* name;
  std::map<int, double> start, cmin, cmax;
  int slot_not_free;  // kept at its start value (0: none)
  double fixed_value;
  std::uint8_t res_mode;
  bool log;
  double res_max;
  int lo, hi, step;
  int iteration_count, max_iter;
  // From simplex_reference.py:
  std::map<int, double> end_c;
  std::vector<double> best;
  int iterations, evaluations;
  double resid;
};

const std::map<int, double> wide_min = {{1, -1.0}, {3, -1.0}, {7, -10.0}};
const std::map<int, double> wide_max = {{1, 1.0}, {3, 1.0}, {7, 10.0}};

TEST_F(fit_engine_test, SimplexMatchesIndependentReference) {
  const reference_case cases[] = {
      {"converging",
       {{1, 0.03}, {3, 0.006}, {7, 2.5}},
       wide_min,
       wide_max,
       0,
       0,
       0,
       false,
       2e-4,
       1,
       20,
       1,
       0,
       500,
       {{1, 0.020084600225777363}, {3, 0.0030156369816815645}, {7, 1.5135918256850567}},
       {0.020084600225777363, 0.0030156369816815645, 1.5135918256850567},
       57,
       103,
       3.030437439497707e-05},
      {"limited",
       {{1, 0.03}, {3, 0.0005}},
       {{1, -1.0}, {3, -1.0}},
       {{1, 1.0}, {3, 0.001}},
       7,
       1.5,
       2,
       true,
       0.0,
       2,
       19,
       2,
       3,
       25,
       {{1, 0.02824972663695357}, {3, 0.000999613214746324}, {7, 1.5}},
       {0.02824972663695357, 0.000999613214746324},
       28,
       49,
       0.08298277872043289},
  };
  for (const reference_case& t : cases) {
    SCOPED_TRACE(t.name);
    reset_state();
    SetUp();
    // Measurement and weights of the reference.
    const std::map<int, double> truth_c = {{1, 0.02}, {3, 0.003}, {7, 1.5}};
    for (auto [i, v] : truth_c) par.c[i] = v;
    for (int k = 1; k <= 20; ++k)
      fit_data[k].measured = analytic_model(k) * (1 + 0.02 * ((k % 3) - 1));
    gew->y[5] = 0.5;
    gew->y[10] = 0;
    gew->y[15] = 2;
    gew->y[18] = 0;

    free_slots(t.start, t.cmin, t.cmax);
    if (t.slot_not_free) par.c[t.slot_not_free] = t.fixed_value;
    model_function = analytic_model;
    res_mode = t.res_mode;
    residual_log = t.log;
    res_max = t.res_max;
    fit_ch_min[4] = t.lo;
    fit_ch_max[4] = t.hi;
    fit_channel_step = t.step;
    MaxIter[4] = t.max_iter;
    iteration_count = t.iteration_count;
    const long long before = fit_evaluations;
    run_step();

    EXPECT_EQ(iteration_count, t.iterations);
    EXPECT_EQ(fit_evaluations - before, t.evaluations);
    for (auto [i, v] : t.end_c) EXPECT_NEAR(par.c[i], v, 1e-12 * std::fabs(v)) << "slot " << i;
    ASSERT_EQ(n_fit, t.best.size());
    for (int j = 1; j <= n_fit; ++j)
      EXPECT_NEAR(best_point[j], t.best[j - 1], 1e-12 * std::fabs(t.best[j - 1])) << "column " << j;
    EXPECT_NEAR(fit_resid, t.resid, 1e-12 * t.resid);
    EXPECT_EQ(best_point[n_fit + 1], fit_resid);
    EXPECT_FALSE(fit_unweighted);
  }
}

// ---- cost of a trial point ----

TEST_F(fit_engine_test, ResidualModesLogarithmAndZeroWeights) {
  // Channels 1..4: (weight, measured, modelled). Channel 3 has no weight and a NaN model value.
  const double w[5] = {0, 1, 2, 0, 0.5};
  const double m[5] = {0, 0.5, 0.0, 2, -1};
  const double f[5] = {0, 0.4, 0.1, std::nan(""), 0.3};
  for (int k = 1; k <= 4; ++k) {
    gew->y[k] = w[k];
    fit_data[k].measured = m[k];
    table_values[k] = f[k];
  }
  model_function = table_model;
  fit_ch_min[4] = 1;
  fit_ch_max[4] = 4;
  struct residual_case {
    std::uint8_t mode;
    bool log;
    double cost;
  };
  // Computed independently (python); mode 2 divides by 1e-12 where m is 0, log mode takes
  // ln(1e-12) for values at or below 1e-12. Least squares is sqrt(sum)/N, not sqrt(sum/N).
  const residual_case cases[] = {
      {0, false, 0.3118047822311618},  {0, true, 13.467258968047716},
      {1, false, 0.31666666666666665}, {1, true, 21.364513250994836},
      {2, false, 66666666666.28333},   {2, true, 0.8778249379446716},
      {7, false, 66666666666.28333},  // any other mode is relative
  };
  for (const residual_case& t : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(t.mode) << " log " << t.log);
    res_mode = t.mode;
    residual_log = t.log;
    simplex_point x;
    n_vertices = 1;
    EXPECT_TRUE(fit_residual(x));
    EXPECT_NEAR(x[1], t.cost, 1e-14 * t.cost);
    EXPECT_EQ(fit_resid, x[1]);
    EXPECT_EQ(fit_data[2].modelled, 0.1);
  }

  // No weighted channel: the cost is not a leftover of an earlier point.
  for (int k = 1; k <= 4; ++k) gew->y[k] = 0;
  simplex_point x;
  x[1] = 0.25;
  fit_resid = 0.25;
  EXPECT_FALSE(fit_residual(x));
  EXPECT_TRUE(std::isnan(x[1]));
  EXPECT_TRUE(std::isnan(fit_resid));
}

TEST_F(fit_engine_test, ResidualChannelsFollowRangeAndStep) {
  model_function = recording_model;
  watched_slots = {1};
  simplex_point x;
  n_vertices = 1;
  struct range_case {
    int lo, hi, step;
    std::vector<int> channels;
  };
  const range_case cases[] = {
      {3, 9, 3, {3, 6, 9}},
      {3, 10, 3, {3, 6, 9}},
      {8, 5, 1, {8}},        // minimum above maximum: only the first channel
      {4, 6, 0, {4, 5, 6}},  // a step of 0 is taken as 1 instead of never ending
  };
  for (const range_case& t : cases) {
    evaluated_channels.clear();
    fit_ch_min[4] = t.lo;
    fit_ch_max[4] = t.hi;
    fit_channel_step = t.step;
    fit_residual(x);
    EXPECT_EQ(evaluated_channels, t.channels) << t.lo << ".." << t.hi << " step " << t.step;
  }
}

// A coordinate beyond a bound is evaluated at its mirror image inside the range, as between two
// mirrors at the bounds; the trial point keeps its coordinates.
TEST_F(fit_engine_test, TrialPointIsFoldedIntoItsBoundsForTheModelOnly) {
  free_slots({{2, 0.5}, {9, 0.5}}, {{2, 0.0}, {9, 0.0}}, {{2, 1.0}, {9, 1.0}});
  model_function = recording_model;
  watched_slots = {2, 9};
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double x1, x2;
    std::vector<double> seen;
  } cases[] = {
      {0.25, 1.0, {0.25, 1.0}},   // inside and on a bound: as they are
      {-0.25, 1.5, {0.25, 0.5}},  // beyond one bound
      {-3.25, 7.5, {0.75, 0.5}},  // beyond both mirrors, more than once
      {-inf, inf, {0.0, 1.0}},
  };
  for (const auto& t : cases) {
    simplex_point x;
    x[1] = t.x1;
    x[2] = t.x2;
    n_vertices = 3;
    fit_residual(x);
    EXPECT_EQ(seen_points.back(), t.seen) << t.x1 << ", " << t.x2;
    EXPECT_EQ(x[1], t.x1);
    EXPECT_EQ(x[2], t.x2);
  }
}

// The best value lies beyond a bound, which the start is on. Clamped, every point beyond the bound
// would cost the same: the simplex would drift away beyond it until its iteration limit.
TEST_F(fit_engine_test, FitWhoseBestValueIsBeyondABoundEndsOnIt) {
  const std::map<int, double> truth_c = {{1, 0.02}, {3, 0.003}, {7, 1.5}};
  for (auto [i, v] : truth_c) par.c[i] = v;
  for (int k = 1; k <= 20; ++k) fit_data[k].measured = analytic_model(k);
  free_slots({{3, 0.004}}, {{3, 0.004}}, {{3, 1.0}});
  model_function = analytic_model;
  res_max = 1;
  MaxIter[4] = 200;
  run_step();
  EXPECT_LT(iteration_count, 200);
  EXPECT_NEAR(par.c[3], 0.004, par_tol[3]);
  EXPECT_NEAR(best_point[1], 0.004, par_tol[3]);
}

TEST_F(fit_engine_test, BottomFractionsLimitedInShallowWater) {
  free_slots({{30, 0.0}}, {{30, 0.0}}, {{30, 10.0}});
  model_function = recording_model;
  simplex_point x;
  n_vertices = 2;
  flag_shallow = true;
  n_fit_bottom = 1;
  struct limit_case {
    const char* name;
    std::vector<double> start;  // c[30..35]
    std::vector<int> fitted;    // slots with par.fit 1
    std::vector<double> expected;
  };
  const double third = 1.0 / 3;
  const limit_case cases[] = {
      {"all fitted, sum 6 > 2",
       {1, 1, 1, 1, 1, 1},
       {30, 31, 32, 33, 34, 35},
       {third, third, third, third, third, third}},
      {"all fitted, sum 0.25 < 0.5",
       {0.25, 0, 0, 0, 0, 0},
       {30, 31, 32, 33, 34, 35},
       {0.5, 0, 0, 0, 0, 0}},
      {"one fitted, the given 0.3 stays", {1.7, 0.3, 0, 0, 0, 0}, {30}, {1.7, 0.3, 0, 0, 0, 0}},
      {"one fitted, sum 2.5 > 2", {2.2, 0.3, 0, 0, 0, 0}, {30}, {1.7, 0.3, 0, 0, 0, 0}},
      {"one fitted, sum 0.4 < 0.5", {0.1, 0.3, 0, 0, 0, 0}, {30}, {0.2, 0.3, 0, 0, 0, 0}},
      {"one fitted at 0, sum 0.3 < 0.5", {0, 0.3, 0, 0, 0, 0}, {30}, {0.2, 0.3, 0, 0, 0, 0}},
      {"given fractions alone above 2", {0.5, 2.5, 0, 0, 0, 0}, {30}, {0, 2.5, 0, 0, 0, 0}},
      {"two fitted", {1, 0.3, 1, 0, 0, 0}, {30, 32}, {0.85, 0.3, 0.85, 0, 0, 0}},
      {"nothing left, first fitted takes the minimum",
       {0, 0, 0, 0, 0, 0},
       {32},
       {0, 0, 0.5, 0, 0, 0}},
  };
  for (const limit_case& t : cases) {
    SCOPED_TRACE(t.name);
    for (int i = 30; i <= 35; ++i) {
      par.c[i] = t.start[i - 30];
      par.fit[i] = 0;
    }
    for (int i : t.fitted) par.fit[i] = 1;
    x[1] = par.c[30];
    fit_residual(x);
    for (int i = 30; i <= 35; ++i) EXPECT_NEAR(par.c[i], t.expected[i - 30], 1e-15) << i;
  }
  flag_shallow = false;
  for (int i = 30; i <= 35; ++i) par.c[i] = 1;
  x[1] = 1;
  fit_residual(x);
  EXPECT_EQ(par.c[31], 1);
}

// ---- start simplex, iteration limit, convergence ----

TEST_F(fit_engine_test, StartSimplexOffsets) {
  model_function = recording_model;
  MaxIter[4] = 0;
  // One parameter: vertex 2 is x1 + p1, p1 = s (sqrt 2 + 1)/(2 x 1.414213562).
  watched_slots = {13};
  free_slots({{13, 5.0}}, {{13, -100.0}}, {{13, 100.0}});
  run_step();
  ASSERT_GE(seen_points.size(), 2u);
  EXPECT_EQ(par.step_c[13], 0.5);
  EXPECT_EQ(par_tol[13], 0.0005);
  EXPECT_EQ(seen_points[0][0], 5.0);
  EXPECT_NEAR(seen_points[1][0], 5 + 0.42677669540922825, 1e-15);

  // Three parameters (the one starting at 0 takes a hundredth of its range, 200 taken as 100: 1):
  // vertex i is x1 + q in every column and x1 + p in column i - 1.
  seen_points.clear();
  evaluated_channels.clear();
  watched_slots = {4, 20, 44};
  free_slots({{4, 5.0}, {20, -2.0}, {44, 0.0}}, {{4, -100.0}, {20, -100.0}, {44, -100.0}},
             {{4, 100.0}, {20, 100.0}, {44, 100.0}});
  run_step();
  ASSERT_GE(seen_points.size(), 4u);
  const double p[3] = {0.4419417383581844, 0.17677669534327375, 0.8838834767163688};
  const double q[3] = {0.17677669534327375, 0.07071067813730951, 0.3535533906865475};
  const double x1[3] = {5.0, -2.0, 0.0};
  EXPECT_EQ(seen_points[0], (std::vector<double>(x1, x1 + 3)));
  for (int i = 2; i <= 4; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(seen_points[i - 1][j], x1[j] + (j == i - 2 ? p[j] : q[j]), 1e-15)
          << "vertex " << i << " column " << j + 1;
  EXPECT_EQ(n_fit, 3);
  EXPECT_EQ(n_vertices, 4);
  EXPECT_EQ(simplex_tol[4], res_max);
  EXPECT_EQ(simplex_steps[3], 1);
}

TEST_F(fit_engine_test, IterationLimitZeroStillRunsOneIteration) {
  model_function = recording_model;
  free_slots({{1, 1.0}, {2, 2.0}}, {{1, -9.0}, {2, -9.0}}, {{1, 9.0}, {2, 9.0}});
  MaxIter[4] = 0;
  iteration_count = 4;
  run_step();
  EXPECT_EQ(iteration_count, 5);
  EXPECT_EQ(iteration_limit, 4);
  // All costs equal: best and worst stay at vertex 1.
  EXPECT_EQ(best_vertex, 1);
  EXPECT_EQ(worst_vertex, 1);
}

TEST_F(fit_engine_test, ConvergenceNeedsSixIterationsCountedAcrossSteps) {
  // No free parameter: one vertex, its spread is 0 and its cost 0, so only the count holds it.
  for (int i = 1; i <= n_parameters; ++i) par.map[i] = 0;
  model_function = recording_model;
  MaxIter[4] = 100;
  iteration_count = 0;
  run_step();
  EXPECT_EQ(n_vertices, 1);
  EXPECT_EQ(iteration_count, 6);
  iteration_count = 4;
  run_step();
  EXPECT_EQ(iteration_count, 6);
  run_step();
  EXPECT_EQ(iteration_count, 7);
  // A residual above res_max keeps the step going to its limit.
  for (int k = 1; k <= 20; ++k) fit_data[k].measured = 1;
  iteration_count = 0;
  MaxIter[4] = 30;
  run_step();
  EXPECT_EQ(iteration_count, 30);
}

TEST_F(fit_engine_test, RangeWithoutWeightsEndsTheStepAtOnce) {
  model_function = recording_model;
  watched_slots = {1, 2};
  free_slots({{1, 4.0}, {2, 2.0}}, {{1, -9.0}, {2, -9.0}}, {{1, 3.0}, {2, 9.0}});
  for (int k = 1; k <= 20; ++k) gew->y[k] = 0;
  gew->y[25] = 1;  // outside the range
  iteration_count = 2;
  fit_resid = 0.5;
  const long long before = fit_evaluations;
  run_step();
  EXPECT_TRUE(fit_unweighted);
  EXPECT_TRUE(std::isnan(fit_resid));
  EXPECT_EQ(iteration_count, 2);
  EXPECT_EQ(fit_evaluations - before, 1);
  // The start point, clamped, is what the model saw and what par holds.
  EXPECT_EQ(par.c[1], 3.0);
  EXPECT_EQ(par.c[2], 2.0);
  par_to_fitpars();
  EXPECT_EQ(C[0].actual, 3.0);

  // With weights the next step runs normally.
  gew->y[7] = 1;
  run_step();
  EXPECT_FALSE(fit_unweighted);
  EXPECT_EQ(fit_resid, 0);
}

// ---- ranges, copies, steps ----

TEST_F(fit_engine_test, FitRangesAreClippedToTheGrid) {
  struct range_case {
    double min_nm, max_nm;
    int lo, hi;
  };
  const range_case cases[] = {
      {300, 350, 1, 1},    // below the first channel
      {500, 2000, 6, 20},  // above the last
      {612, 590, 12, 10},  // minimum above maximum: kept as it is
      {405, 455, 1, 4},    // nearest channels
  };
  for (int k = 1; k <= 4; ++k) {
    fit_min[k] = cases[k - 1].min_nm;
    fit_max[k] = cases[k - 1].max_nm;
  }
  x_axis->y[21] = 800;  // a slot beyond Nchannels is nearer to 800 nm than channel 20
  set_fit_ranges();
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(fit_ch_min[k], cases[k - 1].lo) << "range " << k;
    EXPECT_EQ(fit_ch_max[k], cases[k - 1].hi) << "range " << k;
  }
  EXPECT_EQ(range_ch_min, 1);
  EXPECT_EQ(range_ch_max, 20);
}

TEST_F(fit_engine_test, ParameterCopiesAndBottomCount) {
  for (int i = 1; i <= n_parameters; ++i) {
    Fitparameters& p = parameter(i);
    p.actual = i + 0.5;
    p.min = -i;
    p.max = 10 * i;
    p.fit = i % 3 == 0;
    p.fw = 100;
  }
  fitpars_to_par();
  EXPECT_EQ(par.c[30], 30.5);
  EXPECT_EQ(par.cmin[7], -7);
  EXPECT_EQ(par.cmax[50], 500);
  EXPECT_EQ(par.fit[33], 1);
  EXPECT_EQ(n_fit_bottom, 2);  // fA[0] (30) and fA[3] (33)
  for (int i = 1; i <= n_parameters; ++i) par.c[i] = -i;
  par.cmin[5] = 77;
  par.fit[5] = 1;
  par_to_fitpars();
  EXPECT_EQ(fA[5].actual, -35);
  EXPECT_EQ(C[4].actual, -5);
  EXPECT_EQ(C[4].min, -5);  // only actual is copied back
  EXPECT_EQ(C[4].fit, 0);
  EXPECT_EQ(f_nw.fw, 100);
}

TEST_F(fit_engine_test, StepsAndTolerancesFromStartValues) {
  for (int i = 1; i <= n_parameters; ++i) par.map[i] = 0;
  par.c[3] = 5;
  par.c[4] = -3;
  par.c[5] = 0;
  par.c[6] = 8;  // not free
  for (int i : {3, 4, 5}) par.map[i] = static_cast<std::uint8_t>(i);
  par.map[6] = 7;  // not its own number: not free
  set_fit_steps();
  EXPECT_EQ(par.step_c[3], 0.5);
  EXPECT_DOUBLE_EQ(par_tol[3], 0.0005);
  EXPECT_DOUBLE_EQ(par.step_c[4], 0.3);
  EXPECT_DOUBLE_EQ(par_tol[4], 0.0003);
  EXPECT_EQ(par.step_c[5], 1e-12);  // no range to take a step from
  EXPECT_DOUBLE_EQ(par_tol[5], 1e-15);
  EXPECT_EQ(par.step_c[6], 0);
  EXPECT_EQ(par_tol[6], 0);
}

TEST_F(fit_engine_test, StartValuesNearZeroTakeTheirStepFromTheBounds) {
  free_slots({{7, 0.0}, {8, 1e-9}, {9, 0.5}, {10, -2e-4}, {11, 1.0}},
             {{7, 0.0}, {8, 0.0}, {9, 0.0}, {10, -1.0}, {11, 0.0}},
             {{7, 100.0}, {8, 10.0}, {9, 100.0}, {10, 1.0}, {11, 1e8}});
  set_fit_steps();
  EXPECT_DOUBLE_EQ(par.step_c[7], 1);
  EXPECT_DOUBLE_EQ(par_tol[7], 1e-3);
  EXPECT_DOUBLE_EQ(par.step_c[8], 0.1);
  EXPECT_DOUBLE_EQ(par_tol[8], 1e-4);
  EXPECT_DOUBLE_EQ(par.step_c[9], 0.05);  // a tenth of the start value where that moves it
  EXPECT_DOUBLE_EQ(par.step_c[10], 2e-5);
  EXPECT_DOUBLE_EQ(par.step_c[11], 0.1);  // not near 0, however wide the range

  // A parameter that starts at 0 moves to the minimum of its model.
  model_function = analytic_model;
  for (int ch = 1; ch <= Nchannels; ++ch) {
    const double x = x_axis->y[ch];
    fit_data[ch].measured = 2 * std::exp(-0.5 * (x - 400) / 100) + 0.3 * x / 500;
  }
  free_slots({{1, 2.0}, {3, 0.0}, {7, 0.5}}, {{1, 0.0}, {3, 0.0}, {7, 0.0}},
             {{1, 10.0}, {3, 10.0}, {7, 10.0}});
  MaxIter[4] = 2000;
  res_max = 0;
  iteration_count = 0;
  run_step();
  EXPECT_NEAR(par.c[3], 0.3, 1e-3);
}

// A start at or near 0 on the scale of its range steps by a hundredth of the range, and a range
// wider than 100 (an open bound) steps as one of 100: from 0 the step reaches values of the order
// of 1 however large the maximum. A start whose tenth moves it keeps the tenth.
TEST_F(fit_engine_test, StepsOfStartsNearZeroForEveryRange) {
  const double maxima[] = {10, 100, 1e8, 1e30};
  struct start_case {
    double start;
    double steps[4];  // by maximum
  };
  const start_case cases[] = {
      {0, {0.1, 1, 1, 1}},
      {1e-6, {0.1, 1, 1, 1}},
      {1.2e-5, {0.1, 1, 1, 1}},          // where a pre-fit that hardly sees the parameter leaves it
      {1e-3, {1e-4, 1e-4, 1e-4, 1e-4}},  // 1e-4 is not below a millionth of a range of 100
      {1, {0.1, 0.1, 0.1, 0.1}},
  };
  for (const start_case& c : cases)
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(::testing::Message() << "start " << c.start << ", maximum " << maxima[k]);
      free_slots({{1, c.start}}, {{1, 0.0}}, {{1, maxima[k]}});
      set_fit_steps();
      EXPECT_DOUBLE_EQ(par.step_c[1], c.steps[k]);
      EXPECT_DOUBLE_EQ(par_tol[1], c.steps[k] / 1000);
    }
}

TEST_F(fit_engine_test, SetSimplexVertexCountsFitFlags) {
  model_function = recording_model;
  for (int i = 1; i <= n_parameters; ++i) {
    par.fit[i] = 0;
    par.map[i] = 0;
    par.c[i] = i;
  }
  par.fit[2] = par.fit[26] = 1;
  set_simplex_vertex(0);  // clamped to row 1
  EXPECT_EQ(n_fit, 2);
  EXPECT_EQ(n_vertices, 3);
  EXPECT_EQ(simplex_vertices[1][1], 2);
  EXPECT_EQ(simplex_vertices[1][2], 26);
  EXPECT_EQ(simplex_vertices[1][3], fit_resid);
  EXPECT_EQ(fit_resid, 0);
  simplex_vertices[50][5] = 9;
  set_simplex_vertex(200);  // clamped to row 50, cleared first
  EXPECT_EQ(simplex_vertices[50][2], 26);
  EXPECT_EQ(simplex_vertices[50][5], 0);
}

TEST_F(fit_engine_test, MissingModelFunctionIsAReportedError) {
  model_function = nullptr;
  simplex_point x;
  EXPECT_THROW(fit_residual(x), run_error);
}

}  // namespace
}  // namespace kemu::testing
