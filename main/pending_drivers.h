// The inversion drivers behind Start and the fit-result table, which later modules provide. Each
// placeholder here does nothing; its module replaces it, and the calls stay where they are.
#pragma once

#include <string>

#include "main/view.h"

namespace kemu::pending {

// Fits the measurement in slot 1, leaves the fit in slot 2 and redraws the plot.
void Run_Invers(main_view& view);
// Fits the spectra of all files of the series folder.
void Invert_Files(main_view& view);
// Fits the pixels of the image or of its selected area.
void Invert_2D(main_view& view);

// FITPARS.TXT in `folder` (ending in a separator): header, one line per fitted spectrum, and the
// summary rows or a plain close at the end.
void write_FITPARS_header(const std::string& folder);
void write_FITPARS_line(const std::string& name, double x, double v1, double v2, double v3);
void write_FITPARS_summary();
void close_FITPARS();

}  // namespace kemu::pending
