// Private model variants, reached only through a settings file. Type 8: the downwelling irradiance
// as a mixture of four component spectra relative to E0 (sun tA, Rayleigh sky tR, dust, clouds tC)
// weighted with alpha_d, beta_d, gamma_d, delta_d, above the surface or attenuated to depth z
// below it. Type 9: the ratio of sky radiance to downwelling irradiance (Stest).
//
// Forward routines and fit functions are one model: the dust term is the power law
// (lambda/Lambda_M)^-alpha in both, type 8 attenuates over z in both, and type 9 weights the sky
// fractions g_dd, g_dsr, g_dsa with f_dd and f_ds in both. The component spectra are computed from
// the forward values of the atmosphere (by the forward routine and when a type 8 fit starts); the
// fit varies only the weights, alpha and, below the surface, the water.
//
// A measured Ed (flag_use_Ed) is the surface irradiance that type 8 attenuates below the surface.
// The model keeps it: after a forward run the Ed record holds the modelled spectrum of type 8, and
// the next run (the next spectrum of a series) starts from the measurement again, not from that.
// A spectrum put into the Ed record by anything else is taken as the new measurement.
#pragma once

#include <span>

#include "core/state.h"
#include "model/fit_steps.h"

namespace kemu {

// tA, tR, tC from the forward values of sun and atmosphere (the atmosphere records T_r, T_as, T_aa,
// TO2, TO3, T_wv with them).
void calc_private_components();
// t_sum := alpha_d tA + beta_d tR + gamma_d dust + delta_d tC (forward values).
void mix_4_spectra();
// Ed := t_sum E0 sun_distance_factor for type 8 above the surface, or whenever no measured Ed is
// in use; otherwise Ed stays.
void calc_private_model();
// Ed below the surface: (1 - rho_Ed) E / (1 - rho_u R) exp(-Kd z), E the mixture or the measured
// Ed; computes R (unless flag_use_R) and Kd.
void calc_private_model_attenuated();
// Forward entry of type 8.
void private_model();
// Stest := L_sky/Ed from the atmosphere at the forward values (its transmittance records with it).
void calc_L_sky_ratio();
// Forward entry of type 9.
void calc_Stest();

// The measured Ed that type 8 attenuates (see above).
const Attr_spec& private_measured_Ed();

// ---- fit ----
double private_term(int ch);            // the mixture at channel ch relative to E0, from par
double private_fit_function(int ch);    // type 8 above water (measured Ed when one is used)
double private_fit_function_2(int ch);  // type 8 below water
double private_fit_function_3(int ch);  // type 9

// The fits of type 8 (fit mode 1) and type 9 (fit mode 4).
void invert_private_1();
void invert_private_4();
// The rules of the parameters that the fit of type 8 or 9 frees; empty for other types.
std::span<const fit_rule> private_fit_rules(int type);

}  // namespace kemu
