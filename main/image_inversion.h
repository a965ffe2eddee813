// The inversion of images: the spectrum of every used pixel of the open image (flag_invert), or of
// the selected rectangle (flag_batch, sel_x1..sel_y2), is fitted line by line with Run_Invers;
// the fitted parameters, the residual and the iteration count of each pixel go into
// cube_fitresult and then into the result image, its ENVI header and the settings copy
// x.KEMU4.par beside it; PROGRESS.TXT in dir_svInv follows the run. Start values come from the
// previous pixel, the neighbours fitted in this run or the initial values. Reads and writes the
// global state (parameter records, par, spec slots 1 and 2, the image state); the windows are
// reached through main_view and image_view only.
#pragma once

#include <string>
#include <vector>

#include "gui/view.h"

namespace kemu {

// The image inversion. Every run starts from a cleared result cube: the pixels it does not fit
// hold 0. The Pause key with "Abort inversion?" ends it after the current pixel, and what was
// fitted is still written. Cancelling the result-file dialog ends it before the first pixel with
// nothing written; start values, batch rows and the selection are then as before. Bands off the
// wavelength grid, start values that a result image cannot hold (check_start_values) and outputs
// that would replace a file the run reads (core/run_inputs.h) are refused before the first pixel;
// a run started from its own settings copy leaves that file as it is, and the template of the
// copy (the program's KEMU4.INI) is read before the first pixel, and a folder at a result file's
// name is refused then. An error after the first fit ends the run with no result written and an
// earlier result of the name whole: the result files are replaced together once all are complete
// (commit_together), the header last, after the previous one left its name, so that a run killed
// meanwhile leaves the earlier result whole, the new one whole, or a result without header and
// the earlier files set aside, which the next run puts back before its first pixel
// (put_back_set_aside). A PROGRESS.TXT that cannot be written is a warning, once. Temporaries that
// a killed run left beside the outputs are removed (remove_stale_temporaries). A pixel with a
// sample within the fit range that is not a number or infinite is left out as a masked one; their
// number and the bands that hold such samples are shown at the end (a warning) and added to
// PROGRESS.TXT as a fourth line. So is a pixel whose fit ends with a value the result image cannot
// hold (not finite in single precision): it keeps 0 and 0 iterations, the next pixel starts from
// the start values, their number is a warning, a line of PROGRESS.TXT and part of the summary line.
// A run that fits no pixel writes no result: one whose area holds no pixel
// that the mask leaves in with finite samples is refused before its first fit, naming the cause;
// one whose fits all end not finite is an error at its end, and one stopped before its first fit
// ended a warning.
void Invert_2D(main_view& view);

// ---- pieces of the run that tests use ----

// The area of an inversion: first and last line and column, both included, within the image.
struct image_area {
  int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  int columns() const { return x2 - x1 + 1; }
  int lines() const { return y2 - y1 + 1; }
};
// The area of the run from the selection: in image mode (or with nothing selected) the whole
// image; a selection runs from (sel_x1, sel_y1) to one before (sel_x2, sel_y2), as the image
// window marks a rectangle, extended to the image's edge where sel_x2 or sel_y2 is 0 or beyond
// it; a selection of no width or height covers its first column or line.
image_area inversion_area(bool whole_image);
// Grey level 0..255 of a fitted pixel in the preview: par.c[prv_par] over prv_min..prv_max
// (reversed when prv_max < prv_min), halves to even; 0 for an empty range or no parameter.
int preview_grey_level();
// The three lines of PROGRESS.TXT, written to dir_svInv (the program's folder when empty).
void write_progress_file(const std::vector<std::string>& lines);
std::string progress_file_name();

}  // namespace kemu
