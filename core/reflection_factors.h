// The reflection factors that follow an angle: with flag_Fresnel the reflection factor of sky
// radiance (rho_L) is the Fresnel reflectance of the viewing angle, with flag_fresnel_sun that of
// direct irradiance (rho_dd) the Fresnel reflectance of the sun zenith angle, and with
// flag_calc_rho_ds that of diffuse irradiance (rho_ds) the empirical factor of the sun zenith
// angle; of the forward values and of the fit values alike. The records take them wherever the
// angle changes (also by a dialog's OK or a fit), or the settings that hold them are read, and
// where a run starts, never where a panel shows them, so that no result depends on when a window
// was drawn. Reads the switches and
// sun, view; writes rho_L, rho_dd, rho_ds.
#pragma once

#include "core/state.h"

namespace kemu {

// The value of rho_L, rho_dd and rho_ds that forward calculations (fit_values false) or fits use.
double rho_L_in_use(bool fit_values);
double rho_dd_in_use(bool fit_values);
double rho_ds_in_use(bool fit_values);

// One kind of value of a parameter record: &Fitparameters::fw, actual or merk.
using value_kind = double Fitparameters::*;

// After the sun zenith of `kind` changed: rho_dd and rho_ds of that kind follow it, each while its
// switch is on.
void follow_sun(value_kind kind);

// fw and actual of rho_L, rho_dd and rho_ds := the values in use.
void take_reflection_factors_from_angles();

}  // namespace kemu
