// The one preparation that follows new settings or a new wavelength grid (the start, Load
// INI-file, General OK, Data format OK, an image's grid and its end): the grid and every input
// spectrum prepared as the start prepares them, the fit ranges on that grid and, when the grid
// changed, the measurement and the curve of slot 1 placed on it from the grid they were read or
// shown on, and no record of another grid shown as if it lay on this one. While an image is shown,
// its grid is the one built from its header, kept in memory, whatever its table file holds now;
// the settings' grid comes back with the first preparation after the image mode ended.
// Reads and writes the grid (x_axis, FWHM, Nchannels), the spectrum records and their captions,
// lambda_read, load_error_text, the fit ranges, the plot's curve count, caption and name, the
// colour table and par.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/state.h"

namespace kemu {

struct preparation {
  // The settings were read anew: the model function follows spec_type, the reflection factors
  // that follow an angle take their values, the colour table is read and par takes the parameter
  // records.
  bool new_settings = false;
  // Every computed record is cleared, also when the grid stays as it was.
  bool clear_computed = false;
  // The shown curves stay while the grid does (else the plot is emptied, empty_plot).
  bool keep_curves = false;
  // The wavelength table of an image's grid (as load_input_spectra takes it); it becomes the grid
  // kept for the image while it is shown.
  std::optional<std::string> image_grid = std::nullopt;
};

// Prepares the state for the current settings. When the grid changed, the records computed or
// read on the old one are cleared (made_on_replaced_grid tells them); one that holds them still
// when its grid comes back is defined again, unless clear_computed. Returns load_error_text:
// "" when every spectrum was read; otherwise the colour table and par are not touched.
std::string prepare_model(const preparation& p = {});

// The grid in use is the one the measurement and the records lie on: for a caller that clears
// the records before it prepares another grid.
void note_grid_of_the_records();

// True while `record` holds, without a caption, the values it was computed or read with on a grid
// that a later preparation replaced.
bool made_on_replaced_grid(const Attr_spec& record);

// Every spectrum record of the model state (the curve slots excepted).
std::vector<Attr_spec*> every_spectrum_record();

}  // namespace kemu
