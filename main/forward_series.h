// The forward series over up to three parameters (batch_par1..3 from batch_start to
// batch_end in batch_steps linear or logarithmic steps) with its spectra files "B" + counter, the
// single table series_name.fwd_ext, the list file changes_filename and the settings copy in
// dir_svFwd. The window is reached only through main_view. Reads and writes the global state
// (curve slots, forward values, the batch rows' order); times in seconds.
#pragma once

#include <string>

#include "gui/view.h"

namespace kemu {

// The current value of each batch row during a series.
extern double batch_value1, batch_value2, batch_value3;

// The forward series (in inverse mode each spectrum is fitted at once). The Pause key with
// "Abort processing?" ends it after the current spectrum. A batch row that takes the sun to 90
// degrees or more is refused (run_error naming the row and value) before the first spectrum. A
// fit that ends with values that are not finite gives its spectrum a line saying so in
// FITPARS.TXT, the series goes on, and a warning at its end names those spectra; an inverting
// series writes its files only from its first fit that gives a result, so that one without any
// writes nothing and says so.
void Forward_Mode(main_view& view);

// ---- pieces of the series that callers and tests use ----

// Step of one row: (end - start) / (steps - 1), 0 for fewer than 2 steps or no parameter; for a
// logarithmic row a step of the natural logarithm (start and end taken as at least 1e-12).
double batch_step(int par, double start, double end, int steps, bool logarithmic);
// The name of spectrum j of n: "B" and j with leading zeros to the digits of n (B01..B11).
std::string spectrum_name(int j, int n);
}  // namespace kemu
