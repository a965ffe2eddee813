/*
 * Each reflection factor is derived from its angle while its switch is on, else taken from its
 * stored record, for forward values (fw) or fit values (actual) as kind_of picks. The *_in_use
 * functions only read; follow_sun and take_reflection_factors_from_angles store the result back,
 * unchanged when the switch is off.
 */
#include "core/reflection_factors.h"

#include <numbers>

#include "core/optics.h"

namespace kemu {

namespace {

value_kind kind_of(bool fit_values) {
  return fit_values ? &Fitparameters::actual : &Fitparameters::fw;
}

double rho_dd_of(value_kind kind) {
  return flag_fresnel_sun ? fresnel_reflectance(sun.*kind) : rho_dd.*kind;
}

double rho_ds_of(value_kind kind) {
  return flag_calc_rho_ds ? angular_polynomial(sun.*kind * std::numbers::pi / 180) : rho_ds.*kind;
}

}  // namespace

double rho_L_in_use(bool fit_values) {
  const value_kind kind = kind_of(fit_values);
  return flag_Fresnel ? fresnel_reflectance(view.*kind) : rho_L.*kind;
}

double rho_dd_in_use(bool fit_values) {
  return rho_dd_of(kind_of(fit_values));
}

double rho_ds_in_use(bool fit_values) {
  return rho_ds_of(kind_of(fit_values));
}

void follow_sun(value_kind kind) {
  rho_dd.*kind = rho_dd_of(kind);
  rho_ds.*kind = rho_ds_of(kind);
}

void take_reflection_factors_from_angles() {
  for (const bool fit_values : {false, true}) {
    rho_L.*kind_of(fit_values) = rho_L_in_use(fit_values);
    follow_sun(kind_of(fit_values));
  }
}

}  // namespace kemu
