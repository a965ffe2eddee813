// The inversion of one spectrum on the bundled data set: the road of a new user who loads the
// example measurement and presses Start, what a fit leaves in the slots, panels and switches, and
// the fit table of analysed spectra.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/parameters.h"
#include "core/paths.h"
#include "main/inversion.h"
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

}  // namespace
}  // namespace kemu::testing
