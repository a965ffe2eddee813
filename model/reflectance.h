// Reflectances and radiances seen by a sensor: irradiance reflectance R, remote sensing reflectance
// Rrs (1/sr) of deep and shallow water below and above the surface, upwelling radiance Lu and the
// radiance Lr reflected at the surface (mW m^-2 nm^-1 sr^-1). Reads the forward values of the
// parameters. The shallow-water steps leave flag_L changed (off after R, on after Rrs); the
// entries put back z, which they set to 0 while computing above the surface. They compute Ed where
// they need it and leave a measured Ed (flag_use_Ed) in the record.
#pragma once

#include "core/state.h"

namespace kemu {

// The record that calc_R fills: R, or, while a measured R is switched on (flag_use_R) and keeps
// the file's values in R, a record of its own. Its sim tells whether R was computed.
inline Attr_spec* computed_R() {
  return flag_use_R ? Rcalc : R;
}
void calc_R_deep();
void calc_R_shallow();  // sets flag_L off
void calc_R();          // entry of spectrum type 3

void calc_Rrs_deep_below();
void calc_Rrs_shallow_below();  // sets flag_L on
void calc_Rrs_below();
void calc_Rrs_above_0();
void calc_Rrs_above_1();
void calc_Rrs_above_2();
void calc_Rrs_above();
void calc_Rrs();  // entry of spectrum type 2

void calc_Lu_below();
void calc_Lr();
void calc_Lu_above();
void calc_Lu();  // entry of spectrum type 1

}  // namespace kemu
