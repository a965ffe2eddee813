// The inversion of one spectrum on the bundled data set: the road of a new user who loads the
// example measurement and presses Start, what a fit leaves in the slots, panels and switches, the
// fit table of analysed spectra, and the start values and ends of shallow-water fits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/parameters.h"
#include "core/paths.h"
#include "main/inversion.h"
#include "model/estimates.h"
#include "model/fit_steps.h"
#include "model/guards.h"
#include "tests/run/inversion_fixture.h"

namespace kemu::testing {
namespace {

class inversion : public bundled_state {
 protected:
  // As File > Load does: the measurement record's file and columns into the record of spec_type
  // and into slot 1.
  static void load_measurement(const std::string& file) {
    int count = 0;
    Attr_spec& record = *measurement_record();
    ASSERT_EQ(read_spectrum_file(record, file, measurement->XColumn, measurement->YColumn,
                                 measurement->Header, count, fl_tab),
              spectrum_read);
    resample_to_grid(record.y, count);
    record.FName = file;
    *spec[1] = record;
    meas_loaded = true;
    nspectra = 1;
  }
};

TEST_F(inversion, ExampleMeasurementWithTheBundledSettings) {
  ASSERT_EQ(spec_type, 2);
  ASSERT_EQ(file_name_of(measurement->FName), "example_Rrs.txt");
  load_measurement(measurement->FName);
  const double fw0 = C[0].fw, fwX = C_X.fw, fwY = C_Y.fw;
  const bool aW = flag_aW;

  Run_Invers(window_);

  // The example's values (data/README.md) within 1 %.
  EXPECT_NEAR(C[0].actual, 2, 0.01 * 2);
  EXPECT_NEAR(C_X.actual, 1.5, 0.01 * 1.5);
  EXPECT_NEAR(C_Y.actual, 0.4, 0.01 * 0.4);
  EXPECT_GT(iteration_count, 0);
  // The forward values come back; slot 1 is the measurement, slot 2 the fit, close to it.
  EXPECT_EQ(C[0].fw, fw0);
  EXPECT_EQ(C_X.fw, fwX);
  EXPECT_EQ(C_Y.fw, fwY);
  EXPECT_EQ(flag_aW, aW);
  EXPECT_EQ(nspectra, 2);
  EXPECT_EQ(spec[1]->ParText, "Measurement");
  EXPECT_EQ(spec[2]->ParText, "Fit");
  const int ch = nearest_channel(550);
  EXPECT_NEAR(spec[2]->y[ch], spec[1]->y[ch], 0.03 * spec[1]->y[ch]);
  EXPECT_EQ(curve_colour[1], 0xFF0000u);
  EXPECT_EQ(curve_colour[2], 0x0000FFu);
  // Shown: plot, panel values, controls; the cursor is the default one again.
  EXPECT_EQ(window_.repaints, 1);
  EXPECT_EQ(window_.actual_shown, 1);
  EXPECT_EQ(window_.gui, 1);
  EXPECT_GE(window_.result_panel, 1);
  EXPECT_FALSE(platform_.p.busy);
  // Not saved unless asked for.
  EXPECT_FALSE(file_exists(results_.file("example_Rrs_col2.inv")));
}

// The program's own remote sensing reflectance of deep water (grid 400-800 nm in 5 nm, no
// smoothing, no surface reflections, fluorescence or measured spectra), kept at full precision and
// fitted from the bundled start values: a phytoplankton concentration at or near 0 at the start of
// a step climbs back to its value, whatever its maximum. The blue pre-fit, which hardly sees it,
// leaves it there (about 5e-5) from the starts of 0 and 1; without that pre-fit the final fit
// starts at the start itself.
TEST_F(inversion, ConcentrationNearZeroAtTheStartOfAStepClimbsBack) {
  temp_folder settings;
  reset_state();
  ASSERT_TRUE(read_INI_file(write_settings_variant(settings, {{226, "400"},
                                                              {227, "800"},
                                                              {228, "5"},
                                                              {229, "0"},
                                                              {283, "0"},
                                                              {284, "0"},
                                                              {285, "0"},
                                                              {286, "0"},
                                                              {287, "0"}}),
                            false));
  load_input_spectra();
  ASSERT_EQ(load_error_text, "");
  set_fit_ranges();
  init_parameter_names();
  ASSERT_EQ(spec_type, 2);
  ASSERT_FALSE(flag_shallow);
  constexpr double C0 = 0.1989, CX = 2.628, CY = 1.426;
  static_cast<void>(simulated(C0, CX, CY));
  const Attr_spec measured = *forward_spectrum(spec_type);
  struct sequence_case {
    const char* name;
    int blue_prefit_iterations;
    std::vector<double> starts;
  };
  const sequence_case sequences[] = {
      {"with the blue pre-fit", 100, {0, 1e-6, 1.2e-5, 1e-3, 1}},
      {"final fit alone", 1, {0, 1e-6, 1.2e-5}},
  };
  for (const sequence_case& sequence : sequences)
    for (const double maximum : {10.0, 100.0, 1e8, 1e30})
      for (const double start : sequence.starts) {
        SCOPED_TRACE(::testing::Message()
                     << sequence.name << ", C[0] from " << start << ", maximum " << maximum);
        MaxIter[3] = sequence.blue_prefit_iterations;
        *spec[1] = measured;
        nspectra = 1;
        C[0].actual = start;
        C[0].max = maximum;
        C_X.actual = 1;
        C_Y.actual = 0.3;

        Run_Invers(window_);

        EXPECT_NEAR(C[0].actual, C0, 0.01 * C0);
        EXPECT_NEAR(C_X.actual, CX, 0.01 * CX);
        EXPECT_NEAR(C_Y.actual, CY, 0.01 * CY);
      }
}

// What each sequence leaves in the switches; the steps need iteration limits above 1, except the
// two steps of a downwelling-irradiance fit, which always run.
TEST_F(inversion, SwitchesAndStepsAfterAFit) {
  struct type_case {
    int type;
    bool flag_L_before, flag_L_after;
    bool steps_run;
  } cases[] = {{0, true, true, true},
               {1, false, true, false},
               {2, false, true, false},
               {3, true, false, false}};
  for (const type_case& c : cases) {
    SCOPED_TRACE(c.type);
    spec_type = c.type;
    for (int k = 1; k <= 4; ++k) MaxIter[k] = 1;
    forward_routine(spec_type)();
    *spec[1] = *forward_spectrum(spec_type);
    nspectra = 1;
    flag_L = c.flag_L_before;
    flag_aW = false;
    const double c0 = C[0].fw;
    C[0].actual = 3;

    Run_Invers(window_);

    EXPECT_EQ(flag_L, c.flag_L_after);
    EXPECT_FALSE(flag_aW);  // forced on for the fit only
    EXPECT_EQ(C[0].fw, c0);
    EXPECT_EQ(iteration_count > 0, c.steps_run) << iteration_count;
    EXPECT_EQ(nspectra, 2);
  }
}

// Ticked parameters that no step of the fit frees, on the bundled settings: each is named with
// what holds it, a warning where others are fitted and a refusal where none is; the ticks are left
// as they were.
TEST_F(inversion, TickedParametersThatNoStepFreesAreNamedWithWhatHoldsThem) {
  const struct set_up {
    const char* name;
    int type;
    bool above, use_Ed;
    std::vector<const char*> ticked;
    std::vector<int> iterations;  // MaxIter[1..4]
    bool refused;
    std::vector<std::string> said;  // "" for nothing
  } cases[] = {
      {"Ed below water with the measured Ed",
       0,
       false,
       true,
       {"beta", "alpha", "WV"},
       {100, 100, 100, 300},
       true,
       {"Nothing to fit", "beta, alpha, WV (held by \"use Ed measurement\" on)"}},
      {"Ed below water with the measured Ed, C_Y fitted",
       0,
       false,
       true,
       {"C_Y", "beta", "alpha", "WV"},
       {100, 100, 100, 300},
       false,
       {"at their start values", "\nbeta, alpha, WV (held by \"use Ed measurement\" on)"}},
      {"Ed below water without the measured Ed",
       0,
       false,
       false,
       {"beta", "alpha", "WV"},
       {100, 100, 100, 300},
       false,
       {""}},
      {"Ed above water", 0, true, true, {"beta", "alpha", "WV"}, {100, 100, 100, 300}, false, {""}},
      {"Rrs whose final step does not run",
       2,
       true,
       true,
       {"C[0]", "C_X"},
       {100, 100, 1, 1},
       false,
       {"\nC[0] (held by max. Iterations of fit range 3 at 1 or less, max. Iterations of fit range "
        "4 at 1 or less)"}},
      {"Rrs in deep water without iterations",
       2,
       true,
       true,
       {"C[0]", "C_X", "C_Y"},
       {1, 1, 1, 1},
       true,
       {"Nothing to fit", "C[0], C_Y (held by max. Iterations of fit range 3"}},
      {"specular reflectance of concentrations",
       4,
       true,
       true,
       {"C[0]", "C_X", "C_Y"},
       {100, 100, 100, 300},
       true,
       {"C[0], C_X, C_Y (held by the spectrum type)"}},
      {"nothing ticked",
       2,
       true,
       true,
       {},
       {100, 100, 100, 300},
       true,
       {"no parameter that acts on this spectrum type is ticked"}},
      {"only what does not act",
       0,
       true,
       true,
       {"Q", "zB"},
       {100, 100, 100, 300},
       true,
       {"no parameter that acts on this spectrum type is ticked (Q, zB do not act on it)"}},
  };
  for (const set_up& c : cases) {
    SCOPED_TRACE(c.name);
    spec_type = c.type;
    flag_above = c.above;
    flag_use_Ed = c.use_Ed;
    for (int i = 1; i <= n_parameters; ++i) parameter(i).fit = 0;
    for (const char* name : c.ticked) parameter(parameter_number(name)).fit = 1;
    for (int k = 1; k <= 4; ++k) MaxIter[k] = c.iterations[k - 1];
    std::string said;
    bool refused = false;
    try {
      said = check_free_parameters();
    } catch (const run_error& e) {
      said = e.what();
      refused = true;
    }
    EXPECT_EQ(refused, c.refused) << said;
    for (const std::string& part : c.said)
      if (part.empty())
        EXPECT_EQ(said, "");
      else
        EXPECT_NE(said.find(part), std::string::npos) << said;
    for (int i = 1; i <= n_parameters; ++i) {
      const bool ticked = std::find_if(c.ticked.begin(), c.ticked.end(), [i](const char* n) {
                            return parameter_number(n) == i;
                          }) != c.ticked.end();
      EXPECT_EQ(parameter(i).fit, ticked ? 1 : 0) << parameter_names[i - 1];
    }
  }
}

// What the plan holds, a fit leaves where it started: each spectrum type on both sides of the
// water, with and without the measured Ed, in deep and shallow water, with and without
// wavelength-dependent surface reflections, and without its final step; many parameters ticked.
TEST_F(inversion, APlannedFitLeavesTheParametersItHoldsAtTheirStartValues) {
  const char* const ticked[] = {"C[0]", "C_X",   "C_Mie", "C_Y",   "S",    "T_W",   "Q",
                                "beta", "alpha", "f_dd",  "f_ds",  "H_oz", "WV",    "f",
                                "zB",   "sun",   "fA[0]", "fA[1]", "g_dd", "rho_L", "C_D"};
  const struct variant {
    const char* name;
    bool shallow, surf_inv;
    int final_iterations;
  } variants[] = {{"deep", false, true, 15},
                  {"shallow without surface reflections", true, false, 15},
                  {"without final step", false, true, 1}};
  for (int type = 0; type <= 7; ++type)
    for (const bool above : {true, false})
      for (const bool use_Ed : {true, false})
        for (const variant& v : variants) {
          // Refused before any fit: a specular reflectance made of the irradiance below water.
          if (type == 4 && !above && v.surf_inv) continue;
          SCOPED_TRACE(::testing::Message() << "type " << type << (above ? " above" : " below")
                                            << (use_Ed ? ", measured Ed, " : ", ") << v.name);
          reset_state();
          bundled_state::SetUp();
          few_iterations();
          MaxIter[1] = 15;
          MaxIter[4] = v.final_iterations;
          spec_type = type;
          flag_above = above;
          flag_use_Ed = use_Ed;
          flag_shallow = v.shallow;
          flag_surf_inv = v.surf_inv;
          if (type == 4 && !above) fl_surf = false;  // its forward spectrum then has a meaning
          for (const char* name : ticked) parameter(parameter_number(name)).fit = 1;
          forward_routine(spec_type)();
          *spec[1] = *forward_spectrum(spec_type);
          nspectra = 1;
          for (int i = 1; i <= n_parameters; ++i) parameter(i).actual *= 0.8;
          const fit_plan plan = plan_of_fit();
          std::vector<double> start;
          for (int i = 1; i <= n_parameters; ++i) start.push_back(parameter(i).actual);

          Run_Invers(window_);

          for (const held_parameter& h : plan.steps.held)
            EXPECT_EQ(parameter(h.number).actual, start[h.number - 1])
                << parameter_names[h.number - 1] << " held by " << h.held_by;
        }
}

// The private types run their own fit: the mixture weight of type 8 and a sky fraction of type 9
// come back.
TEST_F(inversion, PrivateTypesRunTheirFits) {
  struct type_case {
    int type;
    Fitparameters* p;
    double truth;
  } cases[] = {{8, &alpha_d, 0.9}, {9, &g_dsr, 0.3}};
  for (const type_case& c : cases) {
    SCOPED_TRACE(c.type);
    spec_type = c.type;
    flag_above = true;
    flag_use_Ed = false;
    MaxIter[1] = MaxIter[4] = 500;
    c.p->fw = c.truth;
    c.p->actual = c.truth / 3;
    c.p->min = 0;
    c.p->max = 2;
    c.p->fit = 1;
    forward_routine(spec_type)();
    *spec[1] = *forward_spectrum(spec_type);
    nspectra = 1;

    Run_Invers(window_);

    EXPECT_GT(iteration_count, 0);
    EXPECT_NEAR(c.p->actual, c.truth, 0.01 * c.truth);
    c.p->fit = 0;
  }
}

// Each pixel of an image area: prepared once by the image run, which also restores the cursor,
// pure water and the forward values at its end; the panels show the counters at once.
TEST_F(inversion, PixelOfAnImageArea) {
  flag_2D = true;
  flag_batch = true;
  for (int k = 1; k <= 4; ++k) MaxIter[k] = 1;
  spec_type = 1;
  flag_use_Ed = false;
  forward_routine(spec_type)();
  *spec[1] = *forward_spectrum(spec_type);
  flag_aW = false;
  C[0].actual = 4;
  Run_Invers(window_);
  EXPECT_TRUE(flag_aW);
  EXPECT_EQ(C[0].fw, 4);  // the fitted state of an Lu fit stays in the forward values
  EXPECT_EQ(window_.gray, 1);
  EXPECT_EQ(window_.result_list, 1);
  EXPECT_EQ(window_.gui, 0);
  EXPECT_EQ(platform_.p.busy_calls, 0);
}

// The fit table of analysed spectra is named after the measurement's file and column.
TEST_F(inversion, FitTableOfTheMeasurement) {
  fl_b_SaveInv = true;
  for (int k = 1; k <= 4; ++k) MaxIter[k] = 1;
  measurement->FName = "some/where/meas.txt";
  for (const auto& [column, name] :
       {std::pair<int, const char*>{7, "meas_col7.inv"}, {100, "meas_col 100.inv"}}) {
    measurement->YColumn = static_cast<std::uint8_t>(column);
    forward_routine(spec_type)();
    *spec[1] = *forward_spectrum(spec_type);
    Run_Invers(window_);
    const std::string table = read_file(results_.file(name));
    EXPECT_NE(table.find("\r\nLambda\tfwd\tFit\tRrs_surf\tR_rs\r\n"), std::string::npos) << name;
  }
}

// Shallow water over sand with the bundled settings otherwise; C[0], C_X, C_Y and the bottom depth
// fitted, from the bundled start values.
class shallow_inversion : public bundled_state {
 protected:
  struct truth {
    double C0, C_X, C_Y, zB;
  };
  void SetUp() override {
    bundled_state::SetUp();
    flag_shallow = true;
    zB.fit = 1;
    ASSERT_EQ(fA[0].fw, 1);  // sand
    start_ = {C[0].actual, C_X.actual, C_Y.actual, zB.actual};
  }

  // Slot 1 := the forward Rrs of t, each channel times 1 + noise x a standard normal number; the
  // start values back in the records.
  void measure(const truth& t, double noise, std::mt19937_64& rng) {
    const truth forward{C[0].fw, C_X.fw, C_Y.fw, zB.fw};
    set_values(t, &Fitparameters::fw);
    forward_routine(spec_type)();
    set_values(forward, &Fitparameters::fw);
    *spec[1] = *Rrs;
    std::normal_distribution<double> normal;
    if (noise > 0)
      for (int ch = 1; ch <= Nchannels; ++ch) spec[1]->y[ch] *= 1 + noise * normal(rng);
    nspectra = 1;
    set_values(start_, &Fitparameters::actual);
  }

  static void set_values(const truth& t, double Fitparameters::*value) {
    C[0].*value = t.C0;
    C_X.*value = t.C_X;
    C_Y.*value = t.C_Y;
    zB.*value = t.zB;
  }

  // The misfit of the last fit step at the values t.
  static double misfit_at(const truth& t) {
    set_values(t, &Fitparameters::actual);
    fitpars_to_par();
    par_to_simplex();
    fit_residual(simplex_vertices[1]);
    return fit_resid;
  }

 private:
  truth start_{};
};

bool within_factor_2(double estimate, double truth) {
  return estimate >= truth / 2 && estimate <= 2 * truth;
}

// Spectra drawn over C[0] 0.05-50, C_X 0.1-50, C_Y 0.01-3 (log-uniform) and zB 0.5-15 m, without
// and with 1 % noise: the start values that the estimates of a shallow-water Rrs fit give (in the
// order of its sequence) follow each spectrum. The depth limit of the first estimate is reached at
// no concentration of suspended matter here, so C_X keeps its start value for the depth estimate
// instead of one set by its upper bound, at which the water looks a few decimetres deep.
TEST_F(shallow_inversion, StartValuesFollowTheMeasurement) {
  const int ch1 = nearest_channel(LambdazB - dLambdazB),
            ch2 = nearest_channel(LambdazB + dLambdazB);
  const double start_C_X = C_X.actual;
  for (const double noise : {0.0, 0.01}) {
    SCOPED_TRACE(noise);
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u;
    const auto log_uniform = [&](double lo, double hi) { return lo * std::pow(hi / lo, u(rng)); };
    constexpr int n = 40;
    int kept = 0, depth = 0, suspended = 0, phytoplankton = 0;
    for (int s = 0; s < n; ++s) {
      const truth t{log_uniform(0.05, 50), log_uniform(0.1, 50), log_uniform(0.01, 3),
                    0.5 + 14.5 * u(rng)};
      measure(t, noise, rng);
      select_model_function();
      restore_on_exit<bool> keep_aW(flag_aW);
      flag_aW = true;
      fluorescence_of_actual_values();
      zB_analytical(0, ch1, ch2);
      kept += C_X.actual == start_C_X;
      zB_analytical(1, ch1, ch2);
      C_X_analytical_sh();
      prefit_nested_sh();
      depth += within_factor_2(zB.actual, t.zB);
      suspended += within_factor_2(C_X.actual, t.C_X);
      phytoplankton += within_factor_2(C[0].actual, t.C0);
    }
    EXPECT_EQ(kept, n);
    EXPECT_GE(depth, n / 2);
    EXPECT_GE(suspended, 3 * n / 4);
    EXPECT_GE(phytoplankton, n / 2);
  }
}

// Spectra over those ranges whose fits ended far from their minimum (C_X near 0, or the bottom
// depth near its bound) when the first depth estimate started from a C_X set by its upper bound,
// without fluorescence: fitted from their estimates, without noise and with four draws of 1 %
// noise each, every fit ends with a misfit at most twice the misfit at the truth (or at most twice
// that of a measurement 0.1 % off the truth, where that is larger, as it is without noise).
TEST_F(shallow_inversion, FitsFromTheEstimatesEndAtTheirMinimum) {
  const truth truths[] = {{10.164, 18.507, 0.14, 3.51}, {0.183, 0.894, 0.745, 2.93},
                          {0.422, 3.086, 1.575, 2.63},  {13.964, 43.22, 1.36, 1.73},
                          {2.344, 0.663, 0.058, 4.22},  {0.695, 0.28, 0.33, 5.27},
                          {0.423, 5.924, 0.177, 6.01},  {0.635, 0.124, 0.13, 5.96},
                          {1.356, 0.177, 0.059, 8.83},  {0.323, 0.177, 0.177, 9.61}};
  struct fit_case {
    truth t;
    bool fluorescence;
    double noise;
    unsigned seed;
  };
  std::vector<fit_case> cases;
  for (const truth& t : truths) {
    cases.push_back({t, false, 0, 0});
    for (unsigned seed = 1; seed <= 4; ++seed) cases.push_back({t, false, 0.01, seed});
  }
  // With fluorescence the fluorescence rounds of the final step brought most of them back; this
  // one not.
  cases.push_back({truths[3], true, 0, 0});
  for (const fit_case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.t.C0 << " " << c.t.C_X << " " << c.t.C_Y << " " << c.t.zB << " fluorescence "
                 << c.fluorescence << " noise " << c.noise << " seed " << c.seed);
    flag_fluo = c.fluorescence;
    std::mt19937_64 rng(c.seed);
    measure(c.t, c.noise, rng);

    Run_Invers(window_);

    const truth fitted{C[0].actual, C_X.actual, C_Y.actual, zB.actual};
    const double misfit = misfit_at(fitted);
    const double at_truth = misfit_at(c.t);
    for (int ch = 1; ch <= Nchannels; ++ch) fit_data[ch].measured *= 1.001;
    const double off_truth = misfit_at(c.t);
    EXPECT_LE(misfit, 2 * std::max(at_truth, off_truth));
  }
}

}  // namespace
}  // namespace kemu::testing
