// Inputs for which the model gives numbers without meaning are reported as errors of the input
// (run_error naming the parameter and its value) instead of being computed: a sun at or below the
// horizon for the irradiance, a Q factor of 0 where the reflectance is divided by it, a start value
// beyond what a result image holds, a fixed value with which the model is not finite.
#pragma once

namespace kemu {

// Sun zenith angle (degrees) of 90 or more: the downwelling irradiance would come out negative.
void check_sun_zenith(double sun);
// True when the reflectance models in use divide by Q: f_rs = f/Q (Model_f_rs not 0), Rrs = R/Q
// below the surface (Model_R_rsB 2 or more), Rrs = R/(Q (1 - rho_u R)) above it (Model_R_rsA 1).
bool reflectance_divides_by_Q();
// Q not above 1e-12 where reflectance_divides_by_Q().
void check_Q(double q);
// The specular reflectance made of the irradiance (made_of_irradiance: fl_surf in a forward
// calculation, flag_surf_inv in a fit) is the sky radiance reflected at the surface over the
// irradiance above the water. Below the surface (flag_above off) it has no meaning: a run_error
// naming the spectrum type and the "above water" box.
void check_specular_above_water(bool made_of_irradiance);
// The values in par that a fit of spec_type reads: the sun zenith angle c[27] for the types whose
// model holds an irradiance or the sun's geometry above water (0, 1, 2, 4), Q c[13] for the
// reflectance and radiance types (1, 2).
void check_fit_inputs();
// The start value of every fitted parameter (its record's actual value taken into its bounds, as
// the fit starts from it) within single precision, the values of a result image: a larger one
// gives a result that is not finite (and the simplex overflows on its way). A run_error naming the
// parameter, its settings row and the value.
void check_start_values();
// A parameter that the fit keeps fixed (par) at a value beyond single precision, when the model
// function gives a channel that is not finite with the values in par: a run_error naming it.
void check_fixed_values();

}  // namespace kemu
