/*
 * Gives rho_L and rho_dd per value kind (fw or actual): the Fresnel reflectance of the view or sun
 * record when its switch is on, otherwise their own record.
 */
#include "main/reflection_factors.h"

#include "core/optics.h"
#include "core/state.h"

namespace kemu {

namespace {

double& kind(Fitparameters& p, bool fit_values) {
  return fit_values ? p.actual : p.fw;
}

}  // namespace

double rho_L_in_use(bool fit_values) {
  return flag_Fresnel ? fresnel_reflectance(kind(view, fit_values)) : kind(rho_L, fit_values);
}

double rho_dd_in_use(bool fit_values) {
  return flag_fresnel_sun ? fresnel_reflectance(kind(sun, fit_values)) : kind(rho_dd, fit_values);
}

void take_reflection_factors_from_angles() {
  // With a switch off, a factor gets its own value back, so only the switched factors change.
  for (const bool fit_values : {false, true}) {
    kind(rho_L, fit_values) = rho_L_in_use(fit_values);
    kind(rho_dd, fit_values) = rho_dd_in_use(fit_values);
  }
}

}  // namespace kemu
