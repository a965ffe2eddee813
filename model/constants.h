// Fixed constants of the forward model (not in the settings file): the exponents and sun terms of
// the attenuation of upwelling light, the water-column and bottom terms of the shallow-water
// reflectances, and the excitation factor of the chlorophyll fluorescence.
#pragma once

namespace kemu {

// Attenuation of upwelling light (1/m): (a + bb) (1 + omega_b)^exp (1 + sun / cos_w(angle)).
constexpr double KEuW_exp = 1.9991;
constexpr double KEuW_sun = 0.2995;
constexpr double KEuB_exp = 1.2441;
constexpr double KEuB_sun = 0.5182;
constexpr double kLuW_exp = 3.5421;
constexpr double kLuW_sun = -0.2786;
constexpr double kLuB_exp = 2.2658;
constexpr double kLuB_sun = 0.0577;

// Shallow-water irradiance reflectance R and remote sensing reflectance Rrs.
constexpr double A1_R = 1.0546;
constexpr double A2_R = 0.9755;
constexpr double A1_rs = 1.1576;
constexpr double A2_rs = 1.0389;

// Factor of one excitation-emission pair of the chlorophyll fluorescence.
constexpr double fluo_pair_factor = 1.3;

// Exponents of the gas transmittances are capped here before the exponential.
constexpr double max_transmittance_exponent = 30;

}  // namespace kemu
