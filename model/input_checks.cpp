#include "model/input_checks.h"

#include "core/errors.h"
#include "core/numbers.h"
#include "core/optics.h"
#include "core/state.h"

namespace kemu {

void check_sun_zenith(double sun) {
  if (sun < 90) return;
  throw run_error("Sun zenith angle sun = " + format_number(sun, 6) +
                  " degrees: the sun is at or below the horizon, the downwelling irradiance would "
                  "be negative. Give an angle below 90 degrees.");
}

bool reflectance_divides_by_Q() {
  return Model_f_rs != 0 || Model_R_rsB >= 2 || (flag_above && Model_R_rsA == 1);
}

void check_Q(double q) {
  if (q > tiny_value || !reflectance_divides_by_Q()) return;
  throw run_error("Q factor Q = " + format_number(q, 6) +
                  ": the reflectance models in use divide by Q. Give Q a value above 0.");
}

void check_fit_inputs() {
  const int t = spec_type;
  if (t == 0 || t == 1 || t == 2 || t == 4) check_sun_zenith(par.c[27]);
  if (t == 1 || t == 2) check_Q(par.c[13]);
}

}  // namespace kemu
