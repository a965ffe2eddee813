/*
 * Tests for the numbered fit-parameter records: setting a forward value by number and what follows
 * from it, clearing fit flags by spectrum type, saving and restoring one copy of each record
 * field, parameter names and descriptions, the measurement file name, and parsing of edited
 * values. The table-driven tests call reset_state before every row so that one row's setup cannot
 * leak into the next. set_par_value takes its target from the global par_index, so each case sets
 * par_index before the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <string>

#include "core/optics.h"
#include "core/parameters.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

using testing::state_test;

// A three-channel grid 400, 500, 600 nm.
void three_channel_grid() {
  // The x axis is indexed from 1, so channels 1 to 3 hold the three wavelengths; later checks at
  // index 2 (500 nm) rely on this.
  Nchannels = 3;
  x_axis->y[1] = 400;
  x_axis->y[2] = 500;
  x_axis->y[3] = 600;
}

class SetParValue : public state_test {};

// One table row: the parameter number to put in par_index, the value passed to set_par_value,
// state prepared before the call, and expectations run after it.
struct set_case {
  const char* what;
  int index;
  double value;
  std::function<void()> setup;
  std::function<void()> check;
};

TEST_F(SetParValue, StoresAndRecomputesByNumber) {
  // 0.1 rounded to float and widened back to double; the stored forward value must equal this
  // exactly, not 0.1.
  const double single_01 = 0.10000000149011612;
  // Numbers are 1-based: 1 to 6 reach C[0] to C[5], and 30 to 35 reach fA[0] to fA[5]. 0 and 51
  // are expected to change no record.
  const set_case cases[] = {
      {"a value passes through single precision", 7, 0.1, [] {},
       [&] { EXPECT_EQ(C_X.fw, single_01); }},
      {"1 is C[0]", 1, 2.5, [] {}, [] { EXPECT_EQ(C[0].fw, 2.5); }},
      {"6 is C[5]", 6, 3, [] {}, [] { EXPECT_EQ(C[5].fw, 3); }},
      {"35 is fA[5]", 35, 0.25, [] {}, [] { EXPECT_EQ(fA[5].fw, 0.25); }},
      {"18 is beta, 19 alpha", 18, 0.5, [] {},
       [] {
         // Only record 18 is written; alpha staying 0 shows that 19 is a separate record.
         EXPECT_EQ(beta.fw, 0.5);
         EXPECT_EQ(alpha.fw, 0);
       }},
      {"40 reaches f_nw, not delta_r", 40, 0.75, [] {},
       [] {
         // Numbers 40 to 49 are expected to land in f_nw, even though the name table lists delta_r
         // at 40.
         EXPECT_EQ(f_nw.fw, 0.75);
         EXPECT_EQ(delta_r.fw, 0);
       }},
      {"50 reaches f_nw", 50, 0.5, [] {}, [] { EXPECT_EQ(f_nw.fw, 0.5); }},
      {"0 sets nothing", 0, 9, [] {},
       [] {
         // After a number out of range, every record from 1 to n_parameters must still read 0.
         for (int k = 1; k <= n_parameters; ++k) EXPECT_EQ(parameter(k).fw, 0) << k;
       }},
      {"51 sets nothing", 51, 9, [] {},
       [] {
         for (int k = 1; k <= n_parameters; ++k) EXPECT_EQ(parameter(k).fw, 0) << k;
       }},
      {"sun with Fresnel's law and the empirical factor sets rho_dd and rho_ds", 27, 40,
       [] { flag_fresnel_sun = flag_calc_rho_ds = true; },
       [] {
         EXPECT_EQ(sun.fw, 40);
         // With both flags on, setting sun also refreshes rho_dd from Fresnel reflectance and
         // rho_ds from the polynomial of the angle in radians, 40 times pi over 180.
         EXPECT_EQ(rho_dd.fw, fresnel_reflectance(40));
         EXPECT_EQ(rho_ds.fw, angular_polynomial(40 * std::numbers::pi / 180));
         // Only forward values follow the sun: rho_ds.actual and rho_L must stay 0.
         EXPECT_EQ(rho_ds.actual, 0);
         EXPECT_EQ(rho_L.fw, 0);
       }},
      {"sun without them leaves rho_dd and rho_ds", 27, 40,
       [] { flag_fresnel_sun = flag_calc_rho_ds = false; },
       [] {
         EXPECT_EQ(sun.fw, 40);
         EXPECT_EQ(rho_dd.fw, 0);
         EXPECT_EQ(rho_ds.fw, 0);
       }},
      {"view with Fresnel sets rho_L", 28, 40, [] { flag_Fresnel = true; },
       [] {
         EXPECT_EQ(rho_L.fw, fresnel_reflectance(40));
         EXPECT_EQ(rho_dd.fw, 0);
       }},
      {"view without Fresnel leaves rho_L", 28, 40, [] { flag_Fresnel = false; },
       [] { EXPECT_EQ(rho_L.fw, 0); }},
      {"S recomputes aY", 10, 0.014,
       [] {
         three_channel_grid();
         flag_Y_exp = true;
       },
       [] {
         // Values pass through float, so the expected slope is 0.014 rounded to single precision.
         // Measured from 440 nm, channel 2 gives exp(-s*60) and channel 1 gives exp(+s*40), which
         // is above 1.
         const double s = static_cast<float>(0.014);
         EXPECT_DOUBLE_EQ(aY->y[2], std::exp(-s * (500 - 440)));
         EXPECT_DOUBLE_EQ(aY->y[1], std::exp(-s * (400 - 440)));
       }},
      {"S leaves a file aY", 10, 0.014,
       [] {
         three_channel_grid();
         flag_Y_exp = false;
         // This marker must survive: with flag_Y_exp off, aY is not recomputed when S changes.
         aY->y[2] = 7;
       },
       [] { EXPECT_EQ(aY->y[2], 7); }},
      {"n recomputes bbS and bMie from the new forward value", 11, -1,
       [] {
         three_channel_grid();
         n.actual = 3;  // the fit value must not be taken
       },
       [] {
         // For the new forward n of -1, the expected values are bbMie times 500/400 at channel 1
         // and bMie times 500/600 at channel 3; taking n.actual = 3 would give other numbers.
         EXPECT_DOUBLE_EQ(bbS->y[1], bbMie * 500.0 / 400.0);
         EXPECT_DOUBLE_EQ(bMie_spectrum->y[3], bMie * 500.0 / 600.0);
       }},
      {"alpha recomputes the dust term", 19, 1,
       [] {
         three_channel_grid();
         // The channel range and a flat E0 of 100 over all three channels are prepared before
         // alpha is set to 1; only channel 1 is checked.
         range_ch_min = 1;
         range_ch_max = 3;
         for (int i = 1; i <= 3; ++i) E0->y[i] = 100;
       },
       [] { EXPECT_DOUBLE_EQ(tM->y[1], 534.1 / 400); }},
  };
  for (const set_case& c : cases) {
    SCOPED_TRACE(c.what);
    // reset_state comes first so every row starts from the same globals, and setup then overrides
    // only what the row needs.
    reset_state();
    c.setup();
    par_index = c.index;
    set_par_value(c.value);
    c.check();
    // The call must leave par_index as it found it.
    EXPECT_EQ(par_index, c.index);
  }
}

// set_par_value must not switch flag_fw_values, whichever of the two values it held.
TEST_F(SetParValue, KeepsTheShownKindOfValues) {
  for (bool shown : {false, true}) {
    flag_fw_values = shown;
    par_index = 7;
    set_par_value(1);
    EXPECT_EQ(flag_fw_values, shown);
  }
}

TEST_F(SetParValue, CompletesTheBottomFractionsAfterEveryNumber) {
  fA[1].fw = 0.2;
  fA[2].fw = 0.3;
  fA[3].fw = 0.1;
  // tbottom_fill names the fraction that takes the remainder. After fA[0] becomes 0.5, fA[2]
  // should be 1 - 0.5 - 0.2 - 0.1 = 0.2, so all six fractions sum to 1.
  tbottom_fill = 2;
  par_index = 30;
  set_par_value(0.5);
  double sum = 0;
  for (int k = 0; k <= 5; ++k) sum += fA[k].fw;
  EXPECT_NEAR(sum, 1, 1e-12);
  EXPECT_NEAR(fA[2].fw, 0.2, 1e-7);

  // also when the number sets nothing
  fA[0].fw = 0.9;
  // Number 0 stores nothing, yet the fill still runs: with fA[0] = 0.9, fA[2] becomes 1 - 0.9 -
  // 0.2 - 0.1 = -0.2. The remainder may go negative.
  par_index = 0;
  set_par_value(1);
  EXPECT_NEAR(fA[2].fw, -0.2, 1e-7);

  // With tbottom_fill = -1 no fraction is completed, so fA[2] keeps -0.2 after fA[0] changes to
  // 0.7.
  tbottom_fill = -1;
  fA[0].fw = 0.9;
  par_index = 30;
  set_par_value(0.7);
  EXPECT_NEAR(fA[2].fw, -0.2, 1e-7);
}

class ClearFitFlags : public state_test {};

// One row: a spectrum-type setup and the names whose fit flag is expected to remain 1 after
// clear_fit_flags.
struct clear_case {
  const char* what;
  std::function<void()> setup;
  std::set<std::string> kept;  // "all" keeps every flag
};

// Builds the full name set from parameter_names, which is indexed from 0 while parameters are
// numbered from 1.
std::set<std::string> all_names() {
  std::set<std::string> s;
  for (auto n : parameter_names) s.insert(std::string(n));
  return s;
}

// The full set minus the listed names, for types that clear only some flags; erase ignores a name
// that is not in the set.
std::set<std::string> all_but(std::initializer_list<const char*> names) {
  std::set<std::string> s = all_names();
  for (const char* n : names) s.erase(n);
  return s;
}

TEST_F(ClearFitFlags, ClearsWhatDoesNotActOnTheType) {
  const std::set<std::string> every = all_names();
  const clear_case cases[] = {
      {"Rrs, surface in the fit", [] { spec_type = 2; }, every},
      {"Rrs, surface in the fit, Gelbstoff from a file",
       [] {
         spec_type = 2;
         flag_Y_exp = false;
       },
       all_but({"S"})},
      {"specular reflectance", [] { spec_type = 4; }, every},
      {"test type", [] { spec_type = 9; }, every},
      {"R deep, Model_f 0",
       [] {
         // The two deep-water rows differ only in Model_f. With 0 the flag of sun is cleared and f
         // is kept; with 4 f is cleared and sun is kept.
         spec_type = 3;
         flag_shallow = false;
         Model_f = 0;
       },
       all_but({"Q",       "rho_L",  "f_dd",    "f_ds",    "H_oz",    "WV",     "dummy",
                "rho_dd",  "rho_ds", "beta",    "alpha",   "g_dd",    "g_dsr",  "g_dsa",
                "alpha_r", "beta_r", "gamma_r", "delta_r", "alpha_d", "beta_d", "gamma_d",
                "delta_d", "z",      "zB",      "view",    "dphi",    "fA[0]",  "fA[1]",
                "fA[2]",   "fA[3]",  "fA[4]",   "fA[5]",   "sun"})},
      {"R deep, Model_f 4",
       [] {
         spec_type = 3;
         flag_shallow = false;
         Model_f = 4;
       },
       all_but({"Q",       "rho_L",  "f_dd",    "f_ds",    "H_oz",    "WV",     "dummy",
                "rho_dd",  "rho_ds", "beta",    "alpha",   "g_dd",    "g_dsr",  "g_dsa",
                "alpha_r", "beta_r", "gamma_r", "delta_r", "alpha_d", "beta_d", "gamma_d",
                "delta_d", "z",      "zB",      "view",    "dphi",    "fA[0]",  "fA[1]",
                "fA[2]",   "fA[3]",  "fA[4]",   "fA[5]",   "f"})},
      {"Ed above water, rho_ds computed",
       [] {
         spec_type = 0;
         flag_above = true;
         flag_calc_rho_ds = true;
       },
       {"rho_L", "rho_dd", "beta", "alpha", "f_dd", "f_ds", "H_oz", "WV", "sun", "dummy", "test",
        "f_nw"}},
      {"old Ed above water",
       [] {
         spec_type = 8;
         flag_above = true;
       },
       {"alpha", "f_dd", "f_ds", "H_oz", "WV", "alpha_d", "beta_d", "gamma_d", "delta_d"}},
      {"Lu deep, surface not fitted",
       [] {
         spec_type = 1;
         flag_surf_inv = false;
         flag_shallow = false;
       },
       all_but({"rho_L", "f_nw", "dummy", "alpha_r", "beta_r", "gamma_r", "delta_r", "z", "zB",
                "sun", "view", "dphi", "fA[0]", "fA[1]", "fA[2]", "fA[3]", "fA[4]", "fA[5]"})},
      {"Lu shallow, surface not fitted",
       [] {
         spec_type = 1;
         flag_surf_inv = false;
         flag_shallow = true;
       },
       all_but({"rho_L", "f_nw", "dummy", "alpha_r", "beta_r", "gamma_r", "delta_r"})},
      {"absorption",
       [] { spec_type = 5; },
       {"C[0]", "C[1]", "C[2]", "C[3]", "C[4]", "C[5]", "C_Y", "S", "T_W", "fluo", "C_D", "test"}},
      {"attenuation",
       [] { spec_type = 6; },
       {"C[0]", "C[1]", "C[2]", "C[3]", "C[4]", "C[5]", "C_X", "C_Mie", "C_Y", "S", "n", "T_W",
        "fluo", "f", "sun", "C_D", "test"}},
      {"bottom reflectance",
       [] { spec_type = 7; },
       {"fluo", "sun", "fA[0]", "fA[1]", "fA[2]", "fA[3]", "fA[4]", "fA[5]", "test", "f_nw"}},
  };
  for (const clear_case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_state();
    // Every flag starts at 1, so a flag still at 1 afterwards was kept rather than set.
    for (int k = 1; k <= n_parameters; ++k) parameter(k).fit = 1;
    c.setup();
    clear_fit_flags();
    std::set<std::string> kept;
    for (int k = 1; k <= n_parameters; ++k)
      if (parameter(k).fit == 1) kept.insert(std::string(parameter_names[k - 1]));
    EXPECT_EQ(kept, c.kept);
  }
}

// Starting from the flags as the fixture leaves them (expected 0), even spec_type 4, which keeps
// all set flags, must not raise any.
TEST_F(ClearFitFlags, NeverSetsAFlag) {
  spec_type = 4;
  clear_fit_flags();
  for (int k = 1; k <= n_parameters; ++k) EXPECT_EQ(parameter(k).fit, 0);
}

class StoreRestore : public state_test {};

// Each remember_* call copies one field of every record to its own store, and each restore_* call
// copies it back. Only one copy is held, so a second remember replaces the first.
TEST_F(StoreRestore, OneGenerationPerField) {
  for (int k = 1; k <= n_parameters; ++k) {
    parameter(k).fw = k;
    parameter(k).actual = 100 + k;
    // k % 2 alternates 0 and 1, so the restored flags are not all equal.
    parameter(k).fit = k % 2;
  }
  remember_fw();
  remember_actual();
  remember_fit();
  for (int k = 1; k <= n_parameters; ++k) {
    parameter(k).fw = -1;
    parameter(k).actual = -2;
    parameter(k).fit = 7;
  }
  restore_fw();
  for (int k = 1; k <= n_parameters; ++k) EXPECT_EQ(parameter(k).fw, k);
  EXPECT_EQ(C[0].actual, -2);  // each restore touches its own field only
  restore_actual();
  restore_fit();
  for (int k = 1; k <= n_parameters; ++k) {
    EXPECT_EQ(parameter(k).actual, 100 + k);
    EXPECT_EQ(parameter(k).fit, k % 2);
  }
  // a second remember overwrites the first
  f_nw.fw = 5;
  remember_fw();
  f_nw.fw = 6;
  restore_fw();
  EXPECT_EQ(f_nw.fw, 5);

  // actual_to_fw copies each fit value into the forward value; after the restores above, that
  // value is 100 + k.
  actual_to_fw();
  for (int k = 1; k <= n_parameters; ++k) EXPECT_EQ(parameter(k).fw, 100 + k);
}

class ParameterNames : public state_test {};

TEST_F(ParameterNames, NamesAndDescriptions) {
  // A stale description at 45 must be cleared by init_parameter_names, because 40 to 49 are
  // expected to be empty.
  par.desc[45] = "left over";
  init_parameter_names();
  EXPECT_EQ(par.name[1], "C[0]");
  EXPECT_EQ(par.name[6], "C[5]");
  EXPECT_EQ(par.name[18], "beta");
  EXPECT_EQ(par.name[19], "alpha");
  EXPECT_EQ(par.name[30], "fA[0]");
  EXPECT_EQ(par.name[40], "delta_r");
  EXPECT_EQ(par.name[50], "f_nw");
  EXPECT_EQ(par.desc[1], "Concentration of phytoplankton class #0 [ug/l]");
  EXPECT_EQ(par.desc[6], "Concentration of phytoplankton class #5 [ug/l]");
  EXPECT_EQ(par.desc[11], "Angstr\xF6m exponent of suspended particles type II");
  // The literal is split after \xB0 because C is a hex digit and would otherwise extend the
  // escape.
  EXPECT_EQ(par.desc[12],
            "Water temperature [\xB0"
            "C]");
  EXPECT_EQ(par.desc[35], "Areal fraction of bottom surface type 5");
  EXPECT_EQ(par.desc[39], "Fraction of sky radiance due to aerosol scattering [1/sr]");
  for (int k = 40; k <= 49; ++k) EXPECT_EQ(par.desc[k], "") << k;
  EXPECT_EQ(par.desc[50], "Fraction of non-water area");
  // every name is the record of parameter(k)
  EXPECT_EQ(&parameter(parameter_number("g_dsa")), &g_dsa);
  EXPECT_EQ(&parameter(parameter_number("gamma_r")), &gamma_r);
}

class MeasName : public state_test {};

TEST_F(MeasName, FileOfTheMeasurementRecord) {
  Rrs->FName = "C:\\data\\rrs_1.txt";
  Ed->FName = "/data/ed.txt";
  hsi_file->FName = "C:\\img\\scene.bsq";
  fl_ShowFilename = true;
  fl_path = false;
  spec_type = 7;  // bottom reflectance takes the Rrs file
  // With fl_path false, only the part after the last separator is kept, for backslash paths too.
  set_meas_name();
  EXPECT_EQ(meas_name, "rrs_1.txt");
  spec_type = 8;
  set_meas_name();
  EXPECT_EQ(meas_name, "ed.txt");
  // In 2D mode the image file is named instead, and fl_path keeps its full path.
  flag_2D = true;
  fl_path = true;
  set_meas_name();
  EXPECT_EQ(meas_name, "C:\\img\\scene.bsq");
  fl_ShowFilename = false;
  // Without fl_ShowFilename the name is empty, whatever the type.
  set_meas_name();
  EXPECT_EQ(meas_name, "");
}

class EditValue : public state_test {};

TEST_F(EditValue, ParseClampAndStore) {
  Fitparameters p;
  p.fw = 2;
  p.actual = 3;
  p.min = 0;
  p.max = 5;
  flag_fw_values = false;
  // Text that does not parse, such as "1e", leaves the value unchanged.
  read_edit_value("1e", p);
  EXPECT_EQ(p.actual, 3);
  // Parsed fit values are clamped to [min, max]: 7 becomes 5 and -1 becomes 0.
  read_edit_value("7", p);
  EXPECT_EQ(p.actual, 5);
  read_edit_value("-1", p);
  EXPECT_EQ(p.actual, 0);
  read_edit_value("0.1", p);
  // The stored value goes through single precision. With flag_fw_values false only actual is
  // written, so fw stays 2.
  EXPECT_EQ(p.actual, 0.10000000149011612);
  EXPECT_EQ(p.fw, 2);
  // With flag_fw_values set, the edit goes to fw; here 7 is stored in fw unclamped, and actual
  // keeps its last value.
  flag_fw_values = true;
  read_edit_value("7", p);
  EXPECT_EQ(p.fw, 7);
  read_edit_value("x", p);
  EXPECT_EQ(p.fw, 7);
  EXPECT_EQ(p.actual, 0.10000000149011612);

  // Three digits give three decimals for 0.5 and three significant digits in scientific form for
  // 1234567.
  EXPECT_EQ(show_edit_value(0.5, 3), "0.500");
  EXPECT_EQ(show_edit_value(1234567, 3), "1.23E+6");
}

}  // namespace
}  // namespace kemu
