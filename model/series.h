// The range preview of a forward series: computes the spectra of spec_type at the ends of the batch
// rows' ranges (through the forward entry routines), puts them into the curve slots to set the y
// range (autoscale_y when fl_autoscale), then empties the plot list again (nspectra = 0).
// Reads batch_par1..3, batch_start1..3, batch_end1..3, batch_steps1..3, batch_log3, flag_Y_exp and
// S; writes spec, spec_index, nspectra, meas_name, par_index, plot_ymin/plot_ymax and, through
// set_par_value, the forward values of the batch parameters, which it leaves at the last values
// set.
#pragma once

#include "core/state.h"

namespace kemu {

void simulate_series();

// The record whose copy the preview shows for spectrum type t (nullptr for an unknown type).
Attr_spec* preview_record(int t);

}  // namespace kemu
