// Small physics functions shared by the model routines: Fresnel reflectance of the water surface,
// the reflection factor of diffuse light, the f and f_rs factors of the reflectance models, a
// Gaussian and an empirical Secchi depth. Angles in degrees unless said otherwise. They read the
// settings n_W, Model_f, Model_f_rs, flag_Y_exp, Lambda_0, the forward values of f and Q, and aY.
#pragma once

namespace kemu {

// Coefficients of the f factor, model 4.
namespace f_coefficients {
constexpr double p1 = 0.1034, p2 = 3.3586, p3 = -6.5358, p4 = 4.6638, p5 = 2.4121;
}
// Coefficients of the f_rs factor, model 0.
namespace f_rs_coefficients {
constexpr double q1 = 0.0512, q2 = 4.6659, q3 = -7.8387, q4 = 5.4571, q5 = 0.1098, q6 = 0.4021;
}
// Coefficients of the reflection factor of diffuse downwelling irradiance.
namespace rho_ds_coefficients {
constexpr double r0 = 0.05825, r1 = 0.04405, r2 = 0.1722;
}

// Divisors and logarithm arguments below this magnitude are replaced by it.
constexpr double tiny_value = 1e-12;

// The factor (1 + 0.0167 cos(2 pi (day - 3) / 365))^2 of the sun's irradiance on a day of year.
double sun_distance_factor_of(int day);
// Cosine of the in-water angle arcsin(sin t / n_W) of the zenith angle t (degrees).
double cos_w(double t);

// Reflectance of the water surface for the zenith angle t (degrees), from n_W; 1 at and beyond
// the horizon (|t| >= 90).
double fresnel_reflectance(double t);
// Reflection factor of diffuse downwelling irradiance for the sun zenith angle t in radians.
double angular_polynomial(double t);
// f factor of the irradiance reflectance by Model_f; w = omega_b, e = bbW/bb, sun in degrees.
double f_factor(double w, double e, double sun);
// f_rs factor of the below-surface remote sensing reflectance by Model_f_rs; q is the Q factor of
// model 1.
double f_rs_factor(double w, double e, double sun, double view, double q);
// v/d, or the forward value of Q when |d| <= 1e-12.
double safe_ratio(double d, double v);
// A Gaussian of the distance d with width sigma and the given area; 0 far out in the tails.
double gauss(double d, double sigma, double area);
// v when |v| > floor, else floor.
double max_abs_or(double v, double floor);
// Empirical Secchi depth (m) from the Gelbstoff absorption Y (1/m), its exponent S (1/nm) and the
// phytoplankton concentration C (ug/l); written to z.
void calc_Secchi_depth(double Y, double S, double C, double& z);

}  // namespace kemu
