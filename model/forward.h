// The forward entry routine of each spectrum type and the record it computes: 0 calc_downwelling
// (Ed), 1 calc_Lu (Lu), 2 calc_Rrs (Rrs), 3 calc_R (computed_R), 4 calc_Rsurf (Rsurf), 5 calc_a
// (a), 6 calc_Kd (Kd), 7 calc_bottom (bottom), 8 private_model (Ed), 9 calc_Stest (Stest). The
// forward series and the panels call exactly these.
#pragma once

#include "core/state.h"
#include "model/atmosphere.h"
#include "model/attenuation.h"
#include "model/iop.h"
#include "model/reflectance.h"

namespace kemu {

using forward_fn = void (*)();

constexpr int n_forward_types = 10;

// The entry routine of spectrum type t, or nullptr for a type without one here.
forward_fn forward_routine(int t);
// The record that the entry routine of type t computes, or nullptr.
Attr_spec* forward_spectrum(int t);

}  // namespace kemu
