// Clear-sky atmosphere and downwelling irradiance: transmittances of Rayleigh and aerosol
// scattering, aerosol absorption and the absorption of oxygen, ozone and water vapour, and the
// direct (Edd) and diffuse (Eds = Edsr + Edsa) parts of Ed in mW m^-2 nm^-1, above the surface or,
// when flag_above is off, below it at depth z. Reads the forward values of the parameters, E0,
// aO2, aO3, aWV, x_axis and (below the surface) Kdd, Kds, R; writes the records listed per routine.
#pragma once

namespace kemu {

// Scalar results of the atmosphere model.
extern double omega_a;     // aerosol single-scattering albedo
extern double F_a;         // aerosol forward-scattering probability
extern double airmass;     // relative air mass of the sun path
extern double airmass_oz;  // air mass of the ozone layer
// cos(in-water sun zenith) / cos(sun zenith) of the below-surface irradiance when view is -1,
// else 1; written by calc_Kd and calc_Rrs_above.
extern double Ed_cos_ratio;

void calc_omega_a();
void calc_F_a();
// Guarded beyond the 96.08 degree pole of the formula: the base of its power is raised to 1e-12.
void calc_airmass();
void calc_airmass_oz();

void calc_T_r();   // T_r
void calc_taua();  // taua
void calc_T_as();  // T_as
void calc_T_aa();  // T_aa
void calc_TO2();   // TO2
void calc_TO3();   // TO3 (computes airmass_oz first)
void calc_T_wv();  // T_wv

void calc_Edd();        // Edd, smoothed over +-dsmpl channels
void calc_Eds();        // Edsr, Edsa (smoothed), Eds
void calc_Ed();         // Ed = Edd + Eds
void calc_r_d_below();  // r_d just below the surface, from the transmittances
void calc_r_d();        // r_d = Edd / Eds

// omega_a, F_a, the air mass and the transmittances at the forward values (the transmittances
// taken again while their inputs are bitwise the same).
void calc_atmosphere();

// The whole chain; forward entry of spectrum type 0. Below the surface it runs calc_Kd first, and
// calc_R unless flag_use_R is set, an R without fluorescence (whatever Rrsf holds). flag_fluo and
// the Rrsf record are left as they were. Ed is written also while a measured Ed is in use: it is
// the spectrum of type 0, and the routines that compute it on the way to another spectrum put the
// measurement back (measured_Ed_scope).
void calc_downwelling();

}  // namespace kemu
