// The calculation behind the Start button: the dispatch by the mode flags (flag_2D, flag_invert,
// flag_batch, flag_readfile), the batch dispatcher that keeps the forward values and fit flags,
// and the forward series over up to three parameters (batch_par1..3 from batch_start to
// batch_end in batch_steps linear or logarithmic steps) with its spectra files "B" + counter, the
// single table series_name.fwd_ext, the list file changes_filename and the settings copy in
// dir_svFwd. The window is reached only through main_view. Reads and writes the global state
// (curve slots, forward values, the batch rows' order); times in seconds.
#pragma once

#include <string>

#include "main/view.h"

namespace kemu {

// Time of the last Start and duration of the last run, in seconds.
extern double start_time, calc_time;
// The current value of each batch row during a series.
extern double batch_value1, batch_value2, batch_value3;

// The Start button: runs what the mode flags select with the depths zB (1000 m when shallow water
// is off) and z kept, then saves the plot bitmap (warning "Could not save screenshot" when that
// fails) and, in an unattended run, asks the program to end.
void StartButtonClick(main_view& view);
// The batch dispatcher: image inversion, file series or forward series; the forward values and
// fit flags of all parameters are as before afterwards.
void Run_Batch(main_view& view);
// The forward series (in inverse mode each spectrum is fitted at once). The Pause key with
// "Abort processing?" ends it after the current spectrum.
void Forward_Mode(main_view& view);

// ---- pieces of the series that callers and tests use ----

// Step of one row: (end - start) / (steps - 1), 0 for fewer than 2 steps or no parameter; for a
// logarithmic row a step of the natural logarithm (start and end taken as at least 1e-12).
double batch_step(int par, double start, double end, int steps, bool logarithmic);
// The name of spectrum j of n: "B" and j with leading zeros to the digits of n (B01..B11).
std::string spectrum_name(int j, int n);
// The folder of forward results (dir_svFwd) or of fit results (dir_svInv), with a trailing
// separator; an empty setting is the program's folder.
std::string results_folder(const std::string& setting);
// The current settings as KEMU4.INI in `folder` (with a trailing separator), made from the
// program's KEMU4.INI. When that is the program's own settings file, which is saved only at exit
// or on request, it is left as it is. A failed write is a kemu::io_error.
void write_settings_copy(const std::string& folder);

}  // namespace kemu
