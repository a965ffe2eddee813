#include "core/optics.h"

#include <cmath>
#include <numbers>

#include "core/spectrum_files.h"
#include "core/state.h"

namespace kemu {

namespace {

constexpr double pi = std::numbers::pi;

double raise_to_tiny(double x) {
  return std::fabs(x) < tiny_value ? tiny_value : x;
}

// base^p for a negative exponent p: a base too small for its logarithm is raised to tiny_value,
// so that negative fit values give a large finite result rather than NaN.
double power_of_positive(double base, double p) {
  if (base < tiny_value) base = tiny_value;
  return std::pow(base, p);
}

}  // namespace

double sun_distance_factor_of(int day) {
  const double c = 1 + 0.0167 * std::cos(2 * std::numbers::pi * (day - 3) / 365.0);
  return c * c;
}

double cos_w(double t) {
  return std::cos(std::asin(std::sin(t * pi / 180) / n_W));
}

double fresnel_reflectance(double t) {
  if (std::fabs(t) < tiny_value) {
    const double r = (n_W - 1) / (n_W + 1);
    return r * r;
  }
  // Light from the horizon or below grazes the surface: the formulas beyond 90 degrees would give
  // reflectances above 1.
  if (std::fabs(t) >= 90) return 1;
  const double ti = t * pi / 180;
  const double tr = std::asin(std::sin(ti) / n_W);
  const double s = std::sin(ti - tr) / std::sin(ti + tr);
  const double g = std::tan(ti - tr) / std::tan(ti + tr);
  return 0.5 * std::fabs(s * s + g * g);
}

double angular_polynomial(double t) {
  using namespace rho_ds_coefficients;
  const double c = 1 - std::cos(t);
  return r0 + r1 * c + r2 * c * c;
}

double f_factor(double w, double e, double sun) {
  switch (Model_f) {
    case 1:
      return 0.975 - 0.629 * cos_w(sun);
    case 2:
      return 0.6279 - 0.2227 * e - 0.0513 * e * e +
             (0.2465 * e - 0.3119) * std::cos(sun * pi / 180);
    case 3:
      return 0.5 / (cos_w(sun) + 0.5);
    case 4: {
      using namespace f_coefficients;
      const double cw = raise_to_tiny(cos_w(sun));
      return p1 * (1 + p2 * w + p3 * w * w + p4 * w * w * w) * (1 + p5 / cw);
    }
    default:
      return kemu::f.fw;
  }
}

double f_rs_factor(double w, double e, double sun, double view, double q) {
  if (Model_f_rs == 0) {
    using namespace f_rs_coefficients;
    const double cs = raise_to_tiny(cos_w(sun));
    const double cv = raise_to_tiny(cos_w(view));
    return q1 * (1 + q2 * w + q3 * w * w + q4 * w * w * w) * (1 + q5 / cs) * (1 + q6 / cv);
  }
  // A Q factor of 0 would divide by zero.
  return f_factor(w, e, sun) / raise_to_tiny(q);
}

double safe_ratio(double d, double v) {
  if (std::fabs(d) <= tiny_value) return Q.fw;
  return v / d;
}

double gauss(double d, double sigma, double area) {
  sigma = raise_to_tiny(sigma);
  const double r = d / sigma;
  const double t = 0.5 * (r * r);
  if (t < 30) return area / sigma / std::sqrt(2 * pi) * std::exp(-t);
  return 0;
}

double max_abs_or(double v, double floor) {
  return std::fabs(v) > floor ? v : floor;
}

void calc_Secchi_depth(double Y, double S, double C, double& z) {
  double g;
  if (flag_Y_exp) {
    g = std::exp(S * (Lambda_0 - 375));
  } else {
    const double divisor = aY->y[nearest_channel(Lambda_0)];
    g = divisor > tiny_value ? aY->y[nearest_channel(375)] / divisor : 3;
  }
  const double y = Y * g;
  // C^0.414 of a negative concentration would be NaN; it counts as 0.
  const double c_term = C > 0 ? std::pow(C, 0.414) : 0.0;
  z = 54.2 * power_of_positive(y + 2.77 * C + 0.155, -0.544) + c_term -
      y * y * power_of_positive(1.35 * C + 2.97, -1.33) - 7.58;
  if (z > 5.13) z = (std::log(z) - std::log(1.2066)) / 0.2822;
}

}  // namespace kemu
