// The File menu's commands without the window: a measured spectrum loaded as the measurement to
// fit, one spectrum record shown alone in the plot (Plot_Spectrum, also for the Display menu), the
// kind of an image file by its extension, the bitmap name proposed for the shown image. Reads and
// writes the global state (measurement, the model record of spec_type, the curve slots, the mode
// flags, the image settings).
#pragma once

#include <optional>
#include <string>

#include "core/spectrum_files.h"
#include "core/state.h"
#include "gui/view.h"

namespace kemu {

// The wavelengths that the file of the measurement loaded last covers, and the warning a Start
// showed for it ("" until one was shown); unset before the first load.
struct measurement_coverage {
  wavelength_span span;
  std::string warned;
};
extern std::optional<measurement_coverage> loaded_measurement_coverage;

// Reads `path` with the measurement's header lines and columns and places it onto the grid;
// scaled when fl_scale (offset added when fl_offset too); day of year and sun zenith from the file
// when asked; copied into the model record of spec_type under y_axis_caption (Ed times mult_Ed
// when fl_Ed, the measurement times mult_Rrs for Rrs when fl_Rrs) and into slot 1; the next Start
// fits it, and the plot no longer counts as taken from an image (flag_from_image and
// flag_image_avg cleared); loaded_measurement_coverage holds what the file covers. A file that
// cannot be read is a kemu::io_error naming it, with the
// previous measurement, plot and mode kept.
void load_measurement(const std::string& path);

// Shows S alone in slot 1 under its caption as y-axis caption ("Calculated spectrum" above the
// plot when S is computed, else its file's legend name); autoscaled when fl_autoscale; the count
// of a series is hidden.
void Plot_Spectrum(const Attr_spec& S, main_view& view);

// What an image file holds, by its whole extension (letter case aside).
enum class image_kind {
  samples,   // a hyperspectral image (BIL or BSQ)
  result,    // a fit-result image (.fit)
  picture,   // .jpg, .jpeg, .bmp, .ico
  metafile,  // .emf, .wmf: not read here
};
image_kind kind_of_image(const std::string& path);

// The bitmap name proposed for the shown image in dir_svFit: the image's name with "_" for its
// extension, then "ch_" blue-green-red (three bands), the grid's first and last wavelength and
// "nm" (a matrix), or "_par" and the shown band; ".bmp".
std::string proposed_image_name();

}  // namespace kemu
