// Which parameter rows the parameter panel enables for each spectrum type: the rule of every
// parameter and type as a formula over the model switches, the evaluation that sets the `active`
// flags of the 50 parameter records, and the ten activity procedures of the spectrum types 0..9.
// Reads the switches of the global state (flag_above, flag_shallow, flag_fluo, flag_Fresnel,
// flag_fresnel_sun, flag_calc_rho_ds, flag_Y_exp, flag_CLisCP, flag_2D, flag_private, flag_aW,
// Model_f, Model_Ed, flag_invert, flag_surf_inv, fl_surf); writes `active` of every record.
#pragma once

#include <array>
#include <string_view>
#include <vector>

namespace kemu {

// Symbols of the formulas: A above water, Sh shallow, Fl fluorescence, Fr rho_L from the viewing
// angle, FS rho_dd from the sun angle, RD rho_ds computed, Yx exponential Gelbstoff, CL C_X is
// C_P, I image window open, Pv private mode, aW pure water, Mf Model_f is 0, ME Model_Ed is 1,
// SU above water with surface reflections (flag_surf_inv while inverting, else fl_surf);
// "!" not, "&" and, "or" or, parentheses; "1" and "0" are constant.
struct activity_switches {
  bool A, Sh, Fl, Fr, FS, RD, Yx, CL, I, Pv, aW, Mf, ME, SU;
};
// The switches as the state sets them now.
activity_switches current_switches();
// Start fits spectra: "invert spectra" is set, or an image window is open, whose three modes all
// fit (invert image, invert area and invert spectrum clear flag_invert for one another).
bool inverting();

constexpr int n_spectrum_types = 10;
// One line of the table: the parameters (names of the registry, separated by blanks) and the
// formula of each spectrum type 0..9.
struct activity_rule {
  std::string_view parameters;
  std::array<std::string_view, n_spectrum_types> types;
};
extern const std::array<activity_rule, 29> activity_table;
// The numbers (1..50) of the parameters of a line.
std::vector<int> parameters_of(const activity_rule& rule);

// The value of formula for these switches; an unknown symbol or a malformed formula is a
// range error.
bool evaluate_activity(std::string_view formula, const activity_switches& s);

// Sets `active` of all 50 records by the column of spec_type (0..9) for the switches of the state.
void set_active(int spec_type);
// The activity procedures of the spectrum types.
void set_active_Ed();
void set_active_Lu();
void set_active_Rrs();
void set_active_R();
void set_active_Rsurf();
void set_active_a();
void set_active_Kd();
void set_active_bottom();
void set_active_Ed_old();
void set_active_test();

}  // namespace kemu
