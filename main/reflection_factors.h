// The reflection factors that follow an angle: with flag_Fresnel the reflection factor of sky
// radiance (rho_L) is the Fresnel reflectance of the viewing angle, with flag_fresnel_sun that of
// direct irradiance (rho_dd) the Fresnel reflectance of the sun zenith angle; of the forward values
// and of the fit values alike. The records take them where a run or the program starts, never
// where a panel shows them, so that no result depends on when a window was drawn.
#pragma once

namespace kemu {

// The value of rho_L and of rho_dd that forward calculations (fit_values false) or fits use.
double rho_L_in_use(bool fit_values);
double rho_dd_in_use(bool fit_values);

// fw and actual of rho_L and rho_dd := the values in use.
void take_reflection_factors_from_angles();

}  // namespace kemu
