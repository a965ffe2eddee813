/*
 * Maps a spectrum type 0..9 to its forward entry routine, through a constant table indexed by the
 * type, and to the record that routine writes, through a switch evaluated at call time.
 */
#include "model/forward.h"

#include "model/private_model.h"

namespace kemu {

namespace {

constexpr forward_fn routines[n_forward_types] = {
    calc_downwelling, calc_Lu, calc_Rrs,    calc_R,        calc_Rsurf,
    calc_a,           calc_Kd, calc_bottom, private_model, calc_Stest};

}  // namespace

forward_fn forward_routine(int t) {
  // Any type outside 0..9 yields nullptr, so callers must check the result before calling it.
  return t >= 0 && t < n_forward_types ? routines[t] : nullptr;
}

Attr_spec* forward_spectrum(int t) {
  // Looked up on each call: reset_state() allocates the records anew.
  switch (t) {
    case 0:
      return Ed;
    case 1:
      return Lu;
    case 2:
      return Rrs;
    case 3:
      return computed_R();
    case 4:
      return Rsurf;
    case 5:
      return a;
    case 6:
      return Kd;
    case 7:
      return bottom;
    case 8:
      return Ed;
    case 9:
      return Stest;
    default:
      return nullptr;
  }
}

}  // namespace kemu
