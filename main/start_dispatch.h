// The calculation behind the Start button: the dispatch by the mode flags (flag_2D, flag_invert,
// flag_batch, flag_readfile) to the four drivers (forward series, inversion of one spectrum, file
// series, image inversion). Reads and writes the global state; the window is reached only through
// main_view.
#pragma once

#include "gui/view.h"

namespace kemu {

// The Start button: runs what the mode flags select, in deep water on a bottom 1000 m deep that is
// the run's own (the user's zB comes back, and settings copies hold it); a fitted depth stays.
// Then saves the plot bitmap (warning "Could not save screenshot" when that fails) and, in an
// unattended run, asks the program to end. A fit of one spectrum takes the loaded measurement, or
// the image window's pixel spectrum (hsi_file), into slot 1 first; with none it is refused
// (run_error) before anything runs, as is every inversion of a shown result image and a specular
// reflectance made of the irradiance below the surface (check_specular_above_water).
void StartButtonClick(main_view& view);
// The batch dispatcher: image inversion, file series or forward series; the forward values and
// fit flags of all parameters are as before afterwards, and the run's settings copies hold them.
void Run_Batch(main_view& view);

}  // namespace kemu
