// The private batch evaluation: the forward series run once per pass under names made from the
// third batch row (passes "Rrs_N", "Rrs", "dRrs", "dRrs_N", "dRrs_dLambda", "dL",
// "d2Rrs_dLambda2"), a picture of the plot after each pass, the header lines of the evaluation
// files of passes 3, 5, 6 and 7, the derivative spectra as tables, and, when only the third batch
// row is in use, a result cube of Nchannels x batch_steps3 x 12 bands written as a result image
// with its ENVI header and as colour-coded bitmaps. Everything goes to dir_svFwd. No menu reaches
// it; private_batch_job is the entry a command calls.
//
// The colour tables Blue_Green_Red.lut and 8_Color.lut are taken from the folder of the colour
// table in use (LUT_file); a missing one leaves that table in use. What the job changes for its
// run (colour table, mask_min, the saving switches, the series and result names, the plot bitmap
// name, the image geometry, the result cube, the display planes) is put back when it ends or
// fails. The settings copy of the series is kept as <base>_KEMU.INI: moved when it is a copy, only
// copied when it is the program's own settings file; an existing file of that name is replaced
// only when the user answers Yes.
#pragma once

#include <string>

#include "gui/view.h"

namespace kemu {

// The job. Refused (kemu::run_error) when the third batch row is not in use, and in single-row mode
// while an image is open: its geometry would be replaced.
void private_batch_job(main_view& view);

// The base name of the job's files: the third row's parameter, "_", its steps, "log" or "lin",
// "_", its start (3 digits), "-", its end (4 digits).
std::string private_batch_base_name();

}  // namespace kemu
