// The parameter registry: names and descriptions of the 50 model parameters in par, saving and
// restoring their forward values, fit values and fit flags, clearing the fit flags that do not act
// on spec_type, setting one forward value by number (par_index) with the component spectra that
// depend on it, the legend name of the measurement, and the text side of the parameter edits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/state.h"

namespace kemu {

// Parameter names by number: parameter_names[k - 1] is the name of parameter k.
inline constexpr std::string_view parameter_names[n_parameters] = {
    "C[0]",  "C[1]",    "C[2]",   "C[3]",    "C[4]",    "C[5]",   "C_X",     "C_Mie",   "C_Y",
    "S",     "n",       "T_W",    "Q",       "fluo",    "rho_L",  "rho_dd",  "rho_ds",  "beta",
    "alpha", "f_dd",    "f_ds",   "H_oz",    "WV",      "f",      "z",       "zB",      "sun",
    "view",  "dphi",    "fA[0]",  "fA[1]",   "fA[2]",   "fA[3]",  "fA[4]",   "fA[5]",   "C_D",
    "g_dd",  "g_dsr",   "g_dsa",  "delta_r", "alpha_d", "beta_d", "gamma_d", "delta_d", "dummy",
    "test",  "alpha_r", "beta_r", "gamma_r", "f_nw"};
// The number (1..50) of the parameter with this name; in a constant expression an unknown name
// does not compile.
constexpr int parameter_number(std::string_view name) {
  for (int k = 0; k < n_parameters; ++k)
    if (parameter_names[k] == name) return k + 1;
  throw range_error("Unknown parameter name");
}

// Copies fw into merkFw, actual into merk, fit into merkFit in every record (one saved generation).
void remember_fw();
void remember_actual();
void remember_fit();
// Copies the saved values back.
void restore_fw();
void restore_actual();
void restore_fit();
// The fit result becomes the forward value: actual into fw in every record.
void actual_to_fw();
// Sets fit to 0 for every parameter that does not act on spec_type (never sets a flag to 1).
void clear_fit_flags();

// Fills par.name 1..50 and then the descriptions (init_parameter_descriptions).
void init_parameter_names();
// Fills par.desc; 40 to 49 stay empty.
void init_parameter_descriptions();

// Sets the forward value of parameter par_index to value, passed through single precision, and
// recomputes what depends on it (aY, bbS, bMie_spectrum, tM, rho_dd, rho_ds, rho_L); number 40 is
// f_nw. Then completes the bottom fractions when tbottom_fill is 0..5. flag_fw_values is unchanged.
void set_par_value(double value);

// meas_name := legend name of the file of the current measurement (hsi_file while an image window
// is open, else the record of spec_type).
void set_meas_name();
// The record into which the measurement of spec_type is loaded (nullptr for an unknown type).
Attr_spec* measurement_record();

// Takes the typed text into p: into fw when flag_fw_values (no bounds), else into actual clamped to
// [min, max]. A text that is not a number keeps the previous value. Values are single precision.
// False when the text was not a number.
bool read_edit_value(std::string_view text, Fitparameters& p);
// The text an edit shows for value with the given significant digits.
std::string show_edit_value(double value, std::uint8_t digits);

}  // namespace kemu
