// Per-channel model functions of the fit: the bio-optical model once more, as functions of one
// channel i (1..1300) that take the parameter values from par.c (k = parameter number) instead of
// the forward values, return the model value of that channel and store its intermediate values at
// channel i of the global spectra (aPhcalc, aY, acalc, bbS, bbcalc, omegab, Kd, Kdd, Kds, KEuW,
// KEuB, kLuW, kLuB, Ed, Edd, Eds, Edsr, Edsa, r_d, f_spectrum, frs, Q_spectrum, Rsurf, Lr). They
// read the model settings and input spectra, omega_a of the forward model, R, Ed, Ls, Lf and Rrsf
// as left by others. Angles in par are degrees; theta below is in radians. Not re-entrant (global
// scratch).
//
// What does not depend on the channel (cosines of the sun and viewing angles and their in-water
// angles, air masses, aerosol factor, Fresnel factors, the type I backscattering factor) is
// computed once per evaluation of the model: a fit_channel_loop covers a loop over channels in
// which par and the settings stay as they are; a call outside such a loop computes them afresh.
// What is kept, and when it is taken again, is said in one place: model/fit_memo.h.
#pragma once

namespace kemu {

// Refraction factor of below-surface irradiance and above-water Rrs in the fit (twin of
// Ed_cos_ratio): cos(in-water sun zenith)/cos(sun zenith) when sun.actual < 90 and view.actual is
// exactly -1, else 1.
extern double fit_Ed_cos_ratio;

// Marks a loop over channels with par and the settings unchanged: the channel-independent terms
// are computed once when the outermost loop object is made.
class fit_channel_loop {
 public:
  fit_channel_loop();
  ~fit_channel_loop();
  fit_channel_loop(const fit_channel_loop&) = delete;
  fit_channel_loop& operator=(const fit_channel_loop&) = delete;
};

// Marks one simplex run, in which the input spectra stay as they are: terms that depend only on
// them and on a few parameters are kept from one evaluation of evaluate_model_channels to the
// next, and the remote sensing reflectance runs over the fit channels gathered into plain arrays
// (rules 3 and 4 of model/fit_memo.h). Not enabled: nothing is kept (a fit that recomputes input
// spectra for each point).
class fit_terms_scope {
 public:
  explicit fit_terms_scope(bool enabled);
  ~fit_terms_scope();
  fit_terms_scope(const fit_terms_scope&) = delete;
  fit_terms_scope& operator=(const fit_terms_scope&) = delete;
};

struct fit_pair;

// fd[ch - 1].modelled := mf(ch) for ch = lo, lo + step, ... up to last (within 1..1300, step >= 1),
// in one fit_channel_loop. The model functions below run inlined in the loop; any other function
// is called through its pointer.
void evaluate_model_channels(double (*mf)(int), int lo, int last, int step, fit_pair* fd);

// ---- model functions (the candidates of model_function) ----
double fit_Ed(int i);             // downwelling irradiance (measured Ed when flag_use_Ed)
double fit_Lu_above(int i);       // upwelling radiance above the surface
double fit_Lu_below(int i);       // upwelling radiance below the surface
double fit_Rrs_above(int i);      // remote sensing reflectance above the surface (1/sr)
double fit_Rrs_below(int i);      // remote sensing reflectance below the surface (1/sr)
double fit_R(int i);              // irradiance reflectance
double fit_Rsurf(int i);          // specular reflectance of the surface (1/sr)
double fit_a(int i);              // absorption (1/m), with water unless type 5 without flag_aW
double fit_Kd(int i);             // diffuse attenuation (1/m)
double fit_bottom_Rrs(int i);     // bottom remote sensing reflectance (1/sr)
double fit_bottom_albedo(int i);  // bottom albedo

// The Rrs below the surface whose value above it is `above` at channel i: the inverse of the
// surface transmission, specular reflection and non-water fraction of fit_Rrs_above and of the
// relation r / (1 - rho_u Q r) that its models share.
double fit_Rrs_below_of_above(int i, double above);

// ---- atmosphere (theta: sun zenith angle in radians; M: air mass) ----
double fit_F_a(double theta);               // aerosol forward-scattering probability, alpha = c[19]
double fit_airmass(double theta);           // air mass, guarded beyond 96.08 degrees
double fit_T_r(double M, double p, int i);  // Rayleigh transmittance at pressure p (mbar)
double fit_taua(int i);                     // aerosol optical thickness
double fit_T_as(double taua, double M);     // aerosol scattering transmittance
double fit_T_aa(double taua, double M);     // aerosol absorption transmittance
double fit_TO2(double Mp, int i);           // oxygen, pressure-corrected air mass Mp
double fit_TO3(double Moz, double H, int i);  // ozone, ozone air mass and scale height (cm)
double fit_T_wv(double W, double M, int i);   // water vapour, scale height W (cm)

// Transmittances of one channel.
struct fit_transmittances {
  double T_r, T_aa, T_as, TO3, TO2, T_wv;
};
// Direct and diffuse (Rayleigh, aerosol) parts of Ed at channel i; below the surface reduced by
// exp(-K depth), fit_Ed_cos_ratio and (1 - rho); with Model_Ed 1 times f_dd (c[20]) or f_ds
// (c[21]).
double fit_Edd(double theta, const fit_transmittances& t, double K, double depth, double rho,
               int i);
double fit_Edsr(double theta, const fit_transmittances& t, double K, double depth, double rho,
                int i);
double fit_Edsa(double theta, const fit_transmittances& t, double K, double depth, double rho,
                int i);
// Diffuse irradiance reflected back down by the water surface (0 above it).
double fit_Eds_reflected(double E, double Rv, double rd, int i);
// Ratio of direct to diffuse irradiance just below the surface.
double fit_r_d_below(double T_r, double T_as, double F, double rho_s, double rho_d, int i);
double fit_Kdd(int i, double cw);  // attenuation of direct irradiance; cw: in-water sun cosine
double fit_Kds(int i, double cw);  // attenuation of diffuse irradiance

// ---- inherent optical properties ----
double fit_aY_exp(double S, int i);  // normalised Gelbstoff absorption, exponent in [-100, 30]
double fit_bbS(double n, int i);     // specific backscattering of particles type II into bbS
double fit_a_constituents(int i);    // absorption of the constituents (aPhcalc, aY)
double fit_bb(int i);                // backscattering into bbcalc
double fit_omega_b(int i);           // omega_b into omegab, at most 1

// ---- reflectances, attenuation of upwelling light, surface and sky ----
double fit_R_deep(int i);
double fit_R_shallow(int i);
double fit_Rrs_deep(int i);
double fit_Rrs_shallow(int i);
double fit_Rrs_above_0(int i);
double fit_Rrs_above_1(int i);
double fit_Rrs_above_2(int i);
// These four read acalc, bbcalc and omegab at channel i: fit_omega_b must have run for i first.
double fit_KEuW(int i);
double fit_KEuB(int i);
double fit_kLuW(int i);
double fit_kLuB(int i);
double fit_Ls(int i);  // sky radiance (measured Ls when flag_use_sky)
double fit_Lf(int i);  // fluorescence part of Lu (Lf when flag_fluo, else 0)
double fit_Lr(int i);  // radiance reflected at the surface

// Keeps the sum of the bottom fractions c[30]..c[35] within [SfA_min, SfA_max] by scaling the
// fitted ones (par.fit 1); the others stay as given.
void limit_fA_sum();

}  // namespace kemu
