// The inversion of file series: every spectrum column of every file that matches mask_ldBatch is
// read into curve slot 1 and fitted (Run_Invers); each fit adds a line to FITPARS.TXT in dir_svInv
// and, with fl_b_SaveInv, a fit table; a run that fitted something ends with the summary and a copy
// of the settings there. Reads the measurement record (columns and header lines), fl_multi,
// YColMax, fl_tab, fl_read_day, fl_read_sun, fl_scale, fl_b_Reset, fl_fit_statistics; writes
// meas_name and slot 1; batch_par1..3, the start values, and the sun zenith (with the reflection
// factors that follow it) and day of year that fl_read_sun and fl_read_day take from each file are
// as before afterwards, and the settings copy holds them as the run began.
#pragma once

#include <string>
#include <vector>

#include "gui/view.h"

namespace kemu {

// The file series. An output (FITPARS.TXT, a fit table, the settings copy) that would replace a
// measurement of the series or a file every run reads refuses the run before its first fit. The
// Pause key with "Abort inversion?" ends it after the current file. Files that cannot be read are
// skipped and named in one message at the end; a run that fitted nothing says so and writes no
// settings copy, nor does one whose fit results go to the program's folder, which says so too.
void Invert_Files(main_view& view);

// The names (without folder) of the files matching `mask` (folder + "*.ext"), sorted; the list is
// taken once, before the first fit, so that files written during the run are not picked up.
std::vector<std::string> series_files(const std::string& mask);
// The folder of `mask` as it is searched: resolved against the program's folder, the program's
// folder itself when the mask has none.
std::string series_folder(const std::string& mask);
// The part of a fit table's name after the file name: empty unless fl_multi, then "_" and the
// column with at least two digits ("_07", "_12").
std::string column_suffix(int column);

}  // namespace kemu
