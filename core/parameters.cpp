/*
 * Keeps the bookkeeping around the global Fitparameters: description texts by number, snapshots of
 * the forward, actual and fit fields with their restores, and the clearing of fit flags by
 * spec_type. Parameter numbers 1 to n_parameters map to bits of a 64-bit mask, so the clearing
 * rules are sets built at compile time from parameter names. set_par_value stores one forward
 * value chosen by par_index and recomputes the spectra that depend on it while flag_fw_values is
 * held true. measurement_record chooses the measured spectrum by spec_type, and read_edit_value
 * and show_edit_value convert between edit-box text and a parameter.
 */
#include "core/parameters.h"

#include <array>

#include "core/component_spectra.h"
#include "core/numbers.h"
#include "core/optics.h"
#include "core/plot_helpers.h"
#include "core/reflection_factors.h"
#include "core/spectrum_operations.h"

namespace kemu {

namespace {

// Descriptions by number; those of 40 to 49 are empty. Text in Windows-1252.
const std::array<const char*, n_parameters> parameter_descriptions = {
    "Concentration of phytoplankton class #0 [ug/l]",
    "Concentration of phytoplankton class #1 [ug/l]",
    "Concentration of phytoplankton class #2 [ug/l]",
    "Concentration of phytoplankton class #3 [ug/l]",
    "Concentration of phytoplankton class #4 [ug/l]",
    "Concentration of phytoplankton class #5 [ug/l]",
    "Concentration of suspended particles type I [mg/l]",
    "Concentration of suspended particles type II [mg/l]",
    "Concentration of Gelbstoff [1/m]",
    "Exponent of Gelbstoff absorption [1/nm]",
    "Angstr\xF6m exponent of suspended particles type II",
    "Water temperature [\xB0"
    "C]",
    "Anisotropy factor of upwelling radiation",
    "Quantum yield of chl-a fluorescence",
    "Reflection factor of downwelling radiance",
    "Reflection factor of direct downwelling irradiance",
    "Reflection factor of diffuse downwelling irradiance",
    "Aerosol optical thickness at 550 nm",
    "Angstr\xF6m exponent of aerosol scattering",
    "Fraction of direct downwelling irradiance",
    "Fraction of diffuse downwelling irradiance",
    "Scale height of ozone [cm]",
    "Scale height of precipitable water in the atmosphere [cm]",
    "Proportionality factor of irradiance reflectance",
    "Sensor depth [m]",
    "Bottom depth [m]",
    "Sun zenith angle [deg]",
    "Viewing angle [deg]",
    "Azimuth difference between sun and viewing direction [deg]",
    "Areal fraction of bottom surface type 0",
    "Areal fraction of bottom surface type 1",
    "Areal fraction of bottom surface type 2",
    "Areal fraction of bottom surface type 3",
    "Areal fraction of bottom surface type 4",
    "Areal fraction of bottom surface type 5",
    "Concentration of detritus [1/m]",
    "Fraction of sky radiance due to direct solar radiation [1/sr]",
    "Fraction of sky radiance due to molecule scattering [1/sr]",
    "Fraction of sky radiance due to aerosol scattering [1/sr]",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "Fraction of non-water area"};

// ---- which fit flags clear_fit_flags clears: sets of parameter numbers as bit masks ----
using parameter_set = std::uint64_t;

// Evaluated at compile time, so each name must be one that parameter_number resolves in a constant
// expression. A repeated name sets the same bit only once.
consteval parameter_set set_of(std::initializer_list<std::string_view> names) {
  parameter_set s = 0;
  for (std::string_view name : names) s |= parameter_set{1} << parameter_number(name);
  return s;
}

// The shift sets bits 0 to n_parameters and the mask drops bit 0, which clear_set never reads.
// This needs n_parameters + 1 below 64.
constexpr parameter_set all_parameters = ((parameter_set{1} << (n_parameters + 1)) - 1) & ~1ull;
constexpr parameter_set C_all = set_of({"C[0]", "C[1]", "C[2]", "C[3]", "C[4]", "C[5]"});
constexpr parameter_set fA_all = set_of({"fA[0]", "fA[1]", "fA[2]", "fA[3]", "fA[4]", "fA[5]"});
constexpr parameter_set water_above =
    C_all | set_of({"C_X", "C_Mie", "C_D", "C_Y", "S", "n", "T_W", "f", "z"});
constexpr parameter_set geometry_deep = set_of({"z", "zB", "sun", "view", "dphi"}) | fA_all;
constexpr parameter_set atmosphere_surface =
    set_of({"f_dd",   "f_ds",    "H_oz",    "WV",      "rho_L",  "dummy",   "rho_dd",
            "rho_ds", "beta",    "alpha",   "g_dd",    "g_dsr",  "g_dsa",   "alpha_r",
            "beta_r", "gamma_r", "delta_r", "alpha_d", "beta_d", "gamma_d", "delta_d"});

using condition = bool (*)();

// When spec_type equals type and when() returns true, every parameter in cleared loses its fit
// flag.
struct clear_rule {
  std::uint8_t type;
  condition when;
  parameter_set cleared;
};

constexpr condition always = [] { return true; };

// Rows are not exclusive: every row of the current type whose condition holds applies, so their
// sets add up. For spec_type 3 with flag_shallow false and Model_f 0, three rows apply and clear
// atmosphere_surface, Q, z, zB, view, dphi, the fA fractions and sun.
const clear_rule clear_rules[] = {
    {0, always,
     set_of({"Q", "fluo", "zB", "view", "dphi", "g_dd", "g_dsr", "g_dsa", "delta_r", "alpha_d",
             "beta_d", "gamma_d", "delta_d", "alpha_r", "beta_r", "gamma_r"}) |
         fA_all},
    {0, [] { return flag_above; }, water_above},
    {0, [] { return flag_calc_rho_ds; }, set_of({"rho_ds"})},
    {1, [] { return !flag_surf_inv; },
     set_of({"rho_L", "f_nw", "dummy", "alpha_r", "beta_r", "gamma_r", "delta_r"})},
    {1, [] { return !flag_surf_inv && !flag_shallow; }, geometry_deep},
    {2, [] { return !flag_surf_inv; }, atmosphere_surface | set_of({"f_nw"})},
    {2, [] { return !flag_surf_inv && !flag_shallow; }, geometry_deep},
    {3, always, atmosphere_surface | set_of({"Q"})},
    {3, [] { return !flag_shallow; }, set_of({"z", "zB", "view", "dphi"}) | fA_all},
    {3, [] { return !flag_shallow && Model_f == 0; }, set_of({"sun"})},
    {3, [] { return !flag_shallow && Model_f != 0; }, set_of({"f"})},
    // The particles only scatter: their concentrations do not act on absorption.
    {5, always, all_parameters & ~(C_all | set_of({"C_Y", "S", "T_W", "fluo", "C_D", "test"}))},
    {6, always,
     all_parameters & ~(C_all | set_of({"C_X", "C_Mie", "C_Y", "S", "n", "T_W", "fluo", "f", "sun",
                                        "C_D", "test"}))},
    {7, always, all_parameters & ~(fA_all | set_of({"fluo", "sun", "test", "f_nw"}))},
    {8, always,
     set_of({"Q",     "fluo", "rho_L",   "rho_dd", "rho_ds",  "beta",  "zB",
             "sun",   "view", "dphi",    "g_dd",   "g_dsr",   "g_dsa", "delta_r",
             "dummy", "test", "alpha_r", "beta_r", "gamma_r", "f_nw"}) |
         fA_all},
    {8, [] { return flag_above; }, water_above},
};

// Sets fit to 0 for each parameter whose bit is set; bits above n_parameters are ignored.
void clear_set(parameter_set s) {
  for (int k = 1; k <= n_parameters; ++k)
    if (s & (parameter_set{1} << k)) parameter(k).fit = 0;
}

template <class F>
void for_each_parameter(F f) {
  for (int k = 1; k <= n_parameters; ++k) f(parameter(k));
}

// Restores flag_fw_values also when a recomputation throws.
struct fw_values_on {
  // saved is initialised before the constructor body runs, so it holds the flag as it was before
  // being forced true.
  bool saved = flag_fw_values;
  fw_values_on() { flag_fw_values = true; }
  ~fw_values_on() { flag_fw_values = saved; }
};

}  // namespace

// Each remember_ function copies one field of every parameter into its own snapshot (fw to merkFw,
// actual to merk, fit to merkFit), and the matching restore_ copies it back. The three snapshots
// are independent, so restoring one leaves the other fields alone.
void remember_fw() {
  for_each_parameter([](Fitparameters& p) { p.merkFw = p.fw; });
}
void remember_actual() {
  for_each_parameter([](Fitparameters& p) { p.merk = p.actual; });
}
void remember_fit() {
  for_each_parameter([](Fitparameters& p) { p.merkFit = p.fit; });
}
void restore_fw() {
  for_each_parameter([](Fitparameters& p) { p.fw = p.merkFw; });
}
void restore_actual() {
  for_each_parameter([](Fitparameters& p) { p.actual = p.merk; });
}
void restore_fit() {
  for_each_parameter([](Fitparameters& p) { p.fit = p.merkFit; });
}
void actual_to_fw() {
  for_each_parameter([](Fitparameters& p) { p.fw = p.actual; });
}

void clear_fit_flags() {
  // This only clears flags and never sets one, so flags already 0 stay as they are.
  for (const clear_rule& rule : clear_rules)
    if (rule.type == spec_type && rule.when()) clear_set(rule.cleared);
  // Gelbstoff absorption read from a file has no exponent to fit.
  if (!flag_Y_exp) clear_set(set_of({"S"}));
}

void init_parameter_names() {
  // par.name and par.desc are indexed from 1, while both source tables start at 0.
  for (int k = 1; k <= n_parameters; ++k) par.name[k] = std::string(parameter_names[k - 1]);
  init_parameter_descriptions();
}

void init_parameter_descriptions() {
  for (int k = 1; k <= n_parameters; ++k) par.desc[k] = parameter_descriptions[k - 1];
}

void set_par_value(double value) {
  // The value is rounded to single precision before it is stored or used in any recomputation.
  const double v = to_single(value);
  {
    // Held for the whole update, so the recomputations below run with flag_fw_values true. The
    // guard restores the previous flag when the block ends, also when an exception leaves it.
    fw_values_on forward_values;
    const int k = par_index;
    if (k == 40) {
      // A batch row stores 40 for "f_nw"; delta_r is set by no number.
      f_nw.fw = v;
    } else if (k >= 1 && k <= n_parameters) {
      parameter(k).fw = v;
      // Some parameters feed derived quantities that are recomputed at once: S the exponential aY
      // when flag_Y_exp, n the scattering spectra bbS and bMie, beta and alpha the aerosol
      // spectrum, sun through follow_sun on the forward values, and view rho_L when flag_Fresnel.
      switch (k) {
        case parameter_number("S"):
          if (flag_Y_exp) calc_aY_exp(S.fw);
          break;
        case parameter_number("n"):
          calc_bbS();
          calc_bMie();
          break;
        case parameter_number("beta"):
        case parameter_number("alpha"):
          normalise_aerosol_spectrum();
          break;
        case parameter_number("sun"):
          follow_sun(&Fitparameters::fw);
          break;
        case parameter_number("view"):
          if (flag_Fresnel) rho_L.fw = fresnel_reflectance(view.fw);
          break;
        default:
          break;
      }
    }
  }
  // This runs after the guarded block, so complete_fractions sees flag_fw_values restored. It also
  // runs when par_index named no parameter.
  if (tbottom_fill >= 0) complete_fractions();
}

// Types 0 and 8 share Ed and types 2 and 7 share Rrs; any type without a case gives nullptr.
Attr_spec* measurement_record() {
  switch (spec_type) {
    case 0:
    case 8:
      return Ed;
    case 1:
      return Lu;
    case 2:
    case 7:
      return Rrs;
    case 3:
      return R;
    case 4:
      return Rsurf;
    case 5:
      return a;
    case 6:
      return Kd;
    case 9:
      return Stest;
    default:
      return nullptr;
  }
}

void set_meas_name() {
  // With flag_2D the image file names the measurement. When no record applies, meas_name keeps its
  // old value.
  const Attr_spec* record = flag_2D ? hsi_file : measurement_record();
  if (record) meas_name = legend_name(record->FName);
}

bool read_edit_value(std::string_view text, Fitparameters& p) {
  // Starts from the current value, so text that does not parse writes that same value back
  // (clamped, for actual values), and only the return value reports the failure.
  double value = flag_fw_values ? p.fw : p.actual;
  const parsed_number parsed = parse_number(text);
  if (parsed.ok) value = to_single(parsed.value);
  if (flag_fw_values) {
    p.fw = value;
  } else {
    // Only actual values are clamped to [min, max]. E.g. with min 0 and max 10 the text "12"
    // stores 10 and still returns true. Forward values are stored as typed.
    if (p.min > value)
      value = p.min;
    else if (value > p.max)
      value = p.max;
    p.actual = value;
  }
  return parsed.ok;
}

std::string show_edit_value(double value, std::uint8_t digits) {
  return format_number(value, digits);
}

}  // namespace kemu
