// Start values of the reflectance fits, estimated from the measurement (the y values of curve slot
// spec_index, slot 1 where said): bottom depth zB (m) and suspended matter C_X (mg/l) in shallow
// water, a pre-fit of C[0] and C_Y to an absorption spectrum (1/m) found channel by channel, and
// C_X, C_Mie, f, C[0] and C_Y in deep water; and two helpers that fill Kd, kLuW and Ed0 for the
// fluorescence term. They read par (the per-channel model functions), the records' actual values,
// fit flags and bounds, and the estimate settings; they write the records' actual values, slots of
// par, acalc, aPhcalc, bb (floor only), Kd with its avg, kLuW and Ed0. Nothing is reported: every
// division and logarithm is floored at 1e-12.
#pragma once

#include <cstdint>

namespace kemu {

// The shallow-water estimates start from the records: zB_analytical, C_X_analytical_sh and
// prefit_nested_sh copy them into par first (fitpars_to_par), as the deep-water ones do. They
// compare a remote sensing reflectance measured above the surface (flag_above) with the model
// below it through the model's own surface relation (fit_Rrs_below_of_above).

// Depth (m) at channel ch from the deep-water and bottom reflectances of spec_type 2 (Rrs) or 3
// (R); zB_an_min where the measurement equals the deep-water model; 0 for other types.
double zB_analytical_channel(int ch);
// Mode 0: C_X.actual from the concentration at which the depth estimate of the channels ch1..ch2
// reaches zB.max; where the last channel reaches it at no C_X of C_X's range, C_X keeps its start
// value. Mode 1: zB.actual := the mean depth estimate of ch1..ch2, within [zB_an_min, zB.max], and
// into par.
void zB_analytical(std::uint8_t mode, int ch1, int ch2);
// C_X.actual (and par) from the channels around LambdaLfsh in shallow water.
void C_X_analytical_sh();

// Absorption of the water constituents (1/m) at channel ch whose shallow-water reflectance equals
// target, by steps of step/1, step/2, ... from a0 (at most MaxItersh[1] of them).
double nested_intervals_a(double a0, double step, double target, int ch);
// Fits C[0] and C_Y (fit range and limit of mode 1) to the absorption spectrum found channel by
// channel; model_function is the reflectance function of spec_type again afterwards.
void prefit_nested_sh();

// Deep water: C_X (and C_Mie) and f from the band around LambdaLf[1], or from the two bands
// around LambdaLf[1] and LambdaLf[2].
void C_X_analytical();
void C_X_f_analytical();
// Particle backscattering (1/m) at channel ch from the measured R and f.actual.
double bbp_from_R(int ch);
// Shares a particle backscattering bbp between C_X and C_Mie (actual values and par).
void bb_to_C_X_C_Mie(double bbp);
// acalc and aPhcalc from the actual values.
void calc_acalc();
// The f factor of every channel into curve slot spec_index.
void f_factor_spectrum();

// C_Y/C[0] from the constituents' absorption at channels c1 and c2.
double CY_to_C0_ratio(int c1, int c2);
// C[0] at channel ch for a given C_Y/C[0].
double C0_analytical_channel(int ch, double ratio);
// par.c[1..6] scaled to sum to C[0].actual.
void scale_C_classes();
// C[0] and C_Y from the channels nearest to LambdaPY[1..3].
void C0_CY_analytical();

// Kd (with its avg over PAR_min..PAR_max) and kLuW of every channel from the fit functions.
void model_Kd_kLuW();
// Ed0 := the fit's downwelling irradiance just below the surface (flag_above and z put back).
void model_Ed0();

}  // namespace kemu
