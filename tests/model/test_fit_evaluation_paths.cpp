// The channel loop of a cost evaluation (evaluate_model_channels, through fit_residual) computes in
// passes and stages and keeps terms across the points of a simplex; its model values must be,
// bit for bit, those of the model function called channel by channel outside any loop, for every
// model variant, in the first and in later points of a simplex, and after input spectra changed
// between two simplex runs.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/paths.h"
#include "core/spectrum_files.h"
#include "core/state.h"
#include "model/fit_engine.h"
#include "model/fit_functions.h"
#include "model/fit_steps.h"
#include "model/reflectance.h"
#include "tests/model/bundled_model_fixture.h"

namespace kemu::testing {
namespace {

struct model_case {
  const char* name;
  std::uint8_t type;  // 0 Ed, 1 Lu, 2 Rrs, 3 R
  bool above, shallow, surf_inv, use_Ed, use_sky, use_R;
  std::uint8_t rsA, rsB;
};

const model_case cases[] = {
    {"Rrs above deep, measured Ed", 2, true, false, true, true, false, true, 0, 0},
    {"Rrs above shallow, measured Ed", 2, true, true, true, true, false, true, 0, 0},
    {"Rrs above deep, modelled Ed", 2, true, false, true, false, false, true, 0, 1},
    {"Rrs above shallow, measured sky", 2, true, true, true, true, true, false, 0, 0},
    {"Rrs above shallow, no surface", 2, true, true, false, true, false, false, 0, 1},
    {"Rrs above shallow, R/Q", 2, true, true, true, true, false, false, 0, 2},
    {"Rrs above, model 1", 2, true, true, true, true, false, false, 1, 0},
    {"Rrs above, model 2", 2, true, false, true, false, false, false, 2, 0},
    {"Rrs below shallow", 2, false, true, false, true, false, false, 0, 0},
    {"Rrs below deep", 2, false, false, false, false, false, false, 0, 1},
    {"R shallow", 3, false, true, false, false, false, false, 0, 0},
    {"R deep", 3, false, false, false, false, false, false, 0, 0},
    {"Lu above shallow", 1, true, true, true, false, false, false, 0, 0},
    {"Lu below deep, modelled Ed", 1, false, false, false, false, false, false, 0, 0},
    {"Ed below shallow", 0, false, true, false, false, false, false, 0, 0},
    {"Ed above", 0, true, false, false, false, false, false, 0, 0},
};

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || (a != a && b != b);
}

class fit_evaluation_paths : public bundled_model_test {
 protected:
  void SetUp() override {
    bundled_model_test::SetUp();
    flag_fluo = false;
    // A second phytoplankton class and a second bottom type take part; the other classes are 0.
    C[1].actual = 0.5;
    fA[1].actual = 0.3;
  }

  void configure(const model_case& m) {
    spec_type = m.type;
    flag_above = m.above;
    flag_shallow = m.shallow;
    flag_surf_inv = m.surf_inv;
    flag_use_Ed = m.use_Ed;
    flag_use_sky = m.use_sky;
    flag_use_R = m.use_R;
    Model_R_rsA = m.rsA;
    Model_R_rsB = m.rsB;
    fit_min[4] = 400;
    fit_max[4] = 695;
    set_fit_ranges();
    select_model_function();
    fit_mode = 4;
    fit_channel_step = 5;
    for (int i = 1; i <= n_parameters; ++i) parameter(i).fit = 0;
    C[0].fit = C_X.fit = C_Y.fit = 1;
    if (m.shallow) zB.fit = 1;
    fitpars_to_par();
    apply_fit_rules(std::vector<fit_rule>{{1, 50}});
    set_fit_steps();
    par_to_simplex();
  }

  // The model values of the last evaluation against the model function channel by channel.
  void expect_channelwise(const std::string& what) {
    const int lo = fit_ch_min[4], hi = fit_ch_max[4];
    std::vector<double> looped;
    for (int ch = lo; ch <= hi; ch += fit_channel_step) looped.push_back(fit_data[ch].modelled);
    int k = 0;
    for (int ch = lo; ch <= hi; ch += fit_channel_step, ++k) {
      const double single = model_function(ch);
      ASSERT_TRUE(same_bits(looped[k], single)) << what << ", channel " << ch << ": " << looped[k]
                                                << " in the loop, " << single << " alone";
    }
  }

  // Two points of one simplex run: the second takes the kept terms.
  void evaluate_two_points(const std::string& what) {
    fit_terms_scope run(true);
    simplex_point x = simplex_vertices[1];
    fit_residual(x);
    expect_channelwise(what + ", first point");
    for (int j = 1; j <= n_fit; ++j) x[j] += simplex_steps[j];
    fit_residual(x);
    expect_channelwise(what + ", second point");
  }
};

TEST_F(fit_evaluation_paths, LoopEqualsChannelByChannelForEveryModel) {
  for (const model_case& m : cases) {
    SCOPED_TRACE(m.name);
    configure(m);
    ASSERT_NO_FATAL_FAILURE(evaluate_two_points(m.name));
  }
}

// Every record with its caption and flag.
struct record_state {
  std::vector<std::string> captions;
  std::vector<bool> sim;
  std::vector<spektrum> values;
};

record_state records_now() {
  record_state r;
  const auto add = [&r](const Attr_spec* a) {
    r.captions.push_back(a->ParText);
    r.sim.push_back(a->sim);
    r.values.push_back(a->y);
  };
#define KEMU_ADD_RECORD(name) add(name);
  KEMU_SPECTRUM_RECORDS(KEMU_ADD_RECORD)
#undef KEMU_ADD_RECORD
  return r;
}

void expect_same_records(const record_state& a, const record_state& b, const std::string& what) {
  ASSERT_EQ(a.values.size(), b.values.size());
  for (std::size_t k = 0; k < a.values.size(); ++k) {
    EXPECT_EQ(a.captions[k], b.captions[k]) << what << ", record " << k;
    EXPECT_EQ(a.sim[k], b.sim[k]) << what << ", record " << k;
    for (int ch = 1; ch <= Nchannels; ++ch)
      ASSERT_TRUE(same_bits(a.values[k][ch], b.values[k][ch]))
          << what << ", record " << k << ", channel " << ch;
  }
}

// The intermediate values a simplex run leaves in the records (a, bb, omega_b, f_rs, Q, Kd, kLu,
// Rsurf, Ed, ...) are those of the model function at its last point, channel by channel; a model
// function called within the run reads them as they are.
TEST_F(fit_evaluation_paths, RecordsAfterARunAreThoseOfTheLastPoint) {
  for (const model_case& m : cases) {
    SCOPED_TRACE(m.name);
    configure(m);
    computed_R()->sim = true;  // Q is computed too
    const int lo = fit_ch_min[4], hi = fit_ch_max[4];
    const auto run_two_points = [](double moved, const std::function<void()>& within_run) {
      fit_terms_scope run(true);
      simplex_point x = simplex_vertices[1];
      fit_residual(x);
      for (int j = 1; j <= n_fit; ++j) x[j] += moved * simplex_steps[j];
      fit_residual(x);
      within_run();
    };
    run_two_points(1, [] {});
    const record_state after_run = records_now();
    for (int ch = lo; ch <= hi; ch += fit_channel_step) model_function(ch);
    ASSERT_NO_FATAL_FAILURE(expect_same_records(after_run, records_now(), m.name));
    // kLuW reads a, bb and omega_b of the last point (not the one the records held before).
    std::vector<double> within, alone;
    run_two_points(2, [&] {
      for (int ch = lo; ch <= hi; ch += fit_channel_step) within.push_back(fit_kLuW(ch));
    });
    for (int ch = lo; ch <= hi; ch += fit_channel_step) {
      model_function(ch);
      alone.push_back(fit_kLuW(ch));
    }
    for (std::size_t k = 0; k < within.size(); ++k)
      ASSERT_TRUE(same_bits(within[k], alone[k])) << "kLuW within the run, channel " << k;
  }
}

// A fit of Rrs fills the Q factor (f / f_rs) at its channels once R was computed, also when the
// computed R went into its own record because a measured R is in use; channel by channel and in a
// simplex run alike.
TEST_F(fit_evaluation_paths, TheQFactorIsFilledOnceRWasComputed) {
  for (const bool use_R : {false, true})
    for (const bool in_a_run : {false, true}) {
      SCOPED_TRACE(std::string(use_R ? "measured R" : "modelled R") +
                   (in_a_run ? ", simplex run" : ", channel by channel"));
      configure(cases[9]);  // Rrs below deep, f_rs of its polynomial
      flag_use_R = use_R;
      Model_f_rs = 0;
      const auto evaluate = [in_a_run] {
        if (in_a_run) {
          fit_terms_scope run(true);
          simplex_point x = simplex_vertices[1];
          fit_residual(x);
          fit_residual(x);
        } else {
          for (int ch = fit_ch_min[4]; ch <= fit_ch_max[4]; ch += fit_channel_step)
            model_function(ch);
        }
      };
      // The fit channels where `wrong` holds.
      const auto channels_where = [](bool (*wrong)(int)) {
        std::vector<int> found;
        for (int ch = fit_ch_min[4]; ch <= fit_ch_max[4]; ch += fit_channel_step)
          if (wrong(ch)) found.push_back(ch);
        return found;
      };
      clear_spectra();
      Q_spectrum->y.fill(0);
      evaluate();
      EXPECT_EQ(channels_where([](int ch) { return Q_spectrum->y[ch] != 0; }), std::vector<int>{})
          << "before R was computed";
      calc_R();
      evaluate();
      EXPECT_EQ(channels_where([](int ch) {
                  return frs->y[ch] == 0 || Q_spectrum->y[ch] != f_spectrum->y[ch] / frs->y[ch];
                }),
                std::vector<int>{})
          << "after R was computed";
    }
}

TEST_F(fit_evaluation_paths, NothingKeptSurvivesChangedInputsOrParameters) {
  configure(cases[1]);  // shallow, surface reflection with a measured Ed
  ASSERT_NO_FATAL_FAILURE(evaluate_two_points("before"));
  for (int ch = 1; ch <= Nchannels; ++ch) {
    Ed->y[ch] *= 2;
    albedo[1]->y[ch] *= 0.5;
    aP[1]->y[ch] *= 3;
  }
  ASSERT_NO_FATAL_FAILURE(evaluate_two_points("new inputs"));

  // Within one run, a parameter of a kept term that changes is seen at the next point.
  fit_terms_scope run(true);
  simplex_point x = simplex_vertices[1];
  fit_residual(x);
  par.c[15] *= 1.5;  // rho_L of the specular reflection
  par.c[31] *= 0.5;  // fraction of bottom type 1
  evaluate_model_channels(model_function, fit_ch_min[4], fit_ch_max[4], fit_channel_step,
                          fit_data.raw());
  expect_channelwise("changed rho_L and bottom fraction");
}

// The atmosphere of a modelled Ed and the specular reflection are kept while their parameters
// stay; each one that changes is seen at the next point.
TEST_F(fit_evaluation_paths, KeptTermsFollowTheirParameters) {
  struct kept_case {
    int model;  // index in cases
    std::vector<int> parameters;
  };
  const kept_case kept_cases[] = {
      {12, {18, 19, 22, 23, 27}},  // Lu above shallow: the irradiance above and below the surface
      {2, {15, 18, 19, 20, 21, 22, 23, 27, 37, 38, 39}},  // Rrs above, surface with a modelled Ed
      {0, {15, 37, 38, 39}},                              // Rrs above, surface with a measured Ed
  };
  for (const kept_case& kc : kept_cases)
    for (const int k : kc.parameters) {
      SCOPED_TRACE(cases[kc.model].name);
      configure(cases[kc.model]);
      fit_terms_scope run(true);
      simplex_point x = simplex_vertices[1];
      fit_residual(x);
      fit_residual(x);
      par.c[k] = par.c[k] * 0.8 + 0.05;
      evaluate_model_channels(model_function, fit_ch_min[4], fit_ch_max[4], fit_channel_step,
                              fit_data.raw());
      expect_channelwise("changed parameter " + std::to_string(k));
    }
}

TEST_F(fit_evaluation_paths, AbsentClassWithAnInfiniteValueStillTurnsTheChannelToNaN) {
  configure(cases[0]);
  const int ch = fit_ch_min[4] + 10 * fit_channel_step;
  aP[3]->y[ch] = std::numeric_limits<double>::infinity();  // C[3] is 0
  fit_terms_scope run(true);
  simplex_point x = simplex_vertices[1];
  fit_residual(x);
  EXPECT_TRUE(std::isnan(fit_data[ch].modelled));
  EXPECT_FALSE(std::isnan(fit_data[ch - fit_channel_step].modelled));
  expect_channelwise("infinite absorption of an absent class");
}

}  // namespace
}  // namespace kemu::testing
