#include "model/state_preparation.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/colour_table.h"
#include "core/input_spectra_update.h"
#include "core/plot_helpers.h"
#include "core/reflection_factors.h"
#include "core/spectrum_files.h"
#include "model/fit_engine.h"
#include "model/fit_steps.h"

namespace kemu {

namespace {

// The channels with their bandwidths.
struct grid_values {
  int channels;
  bool resampled;
  spektrum wavelengths, bandwidths;
  bool operator==(const grid_values&) const = default;
};
grid_values grid_now() {
  grid_values g{Nchannels, fl_fwhm, {}, {}};
  for (int k = 1; k <= std::clamp(Nchannels, 0, max_channels); ++k) {
    g.wavelengths[k] = x_axis->y[k];
    if (fl_fwhm) g.bandwidths[k] = FWHM->y[k];
  }
  return g;
}

// The grid the records lie on, as the last preparation that read every spectrum left it (or as
// noted before the records were cleared): an image's header sets the channel count before its
// grid is prepared.
std::optional<grid_values> prepared_grid;
std::optional<std::string> kept_image_grid;
// A record cleared by a change of the grid: the values it held then, the grid they lay on and its
// caption.
struct replaced_record {
  Attr_spec* record;
  spektrum values;
  grid_values grid;
  std::string text;
  bool sim;
};
std::vector<replaced_record> replaced_grid_records;
// The measurement and the curve of slot 1 as they were read or shown, with the grid they lay on:
// each grid change places them from there, so that an image's grid and back gives them as they
// were.
struct placed_record {
  Attr_spec* record;
  spektrum source;
  grid_values grid;
  spektrum placed;  // what the last placing left in the record
};
std::vector<placed_record> placed_records;

const bool hooked = add_reset_hook([] {
  prepared_grid.reset();
  kept_image_grid.reset();
  replaced_grid_records.clear();
  placed_records.clear();
});

// Notes the values of the measurement and of slot 1 as their source when they were set since the
// last placing.
void note_placed_sources(const grid_values& grid) {
  for (Attr_spec* r : {measurement, spec[1]}) {
    const auto known = std::find_if(placed_records.begin(), placed_records.end(),
                                    [r](const placed_record& p) { return p.record == r; });
    if (known == placed_records.end())
      placed_records.push_back({r, r->y, grid, r->y});
    else if (!(known->placed == r->y))
      *known = {r, r->y, grid, r->y};
  }
}

// Places each source onto the grid in use, channel by channel from its own grid.
void place_sources() {
  const grid_values now = grid_now();
  for (placed_record& p : placed_records) {
    spektrum values = p.source;
    if (p.grid.channels != now.channels || !(p.grid.wavelengths == now.wavelengths)) {
      for (int k = 1; k <= p.grid.channels; ++k) lambda_read->y[k] = p.grid.wavelengths[k];
      resample_to_grid(values, p.grid.channels);
      for (int k = Nchannels + 1; k <= max_channels; ++k) values[k] = 0;
    }
    p.record->y = p.placed = values;
  }
}

struct caption {
  Attr_spec* record;
  std::string text;
  bool sim;
};

}  // namespace

std::vector<Attr_spec*> every_spectrum_record() {
  std::vector<Attr_spec*> records;
#define KEMU_LIST_RECORD(name) records.push_back(name);
  KEMU_SPECTRUM_RECORDS(KEMU_LIST_RECORD)
#undef KEMU_LIST_RECORD
  for (int k = 0; k <= 5; ++k) {
    records.push_back(aP[k]);
    records.push_back(albedo[k]);
  }
  return records;
}

std::string prepare_model(const preparation& p) {
  if (p.image_grid) kept_image_grid = p.image_grid;
  const bool image_grid = flag_2D || p.image_grid;
  if (!image_grid) kept_image_grid.reset();
  const grid_values before = prepared_grid.value_or(grid_now());
  note_placed_sources(before);
  std::vector<caption> captions;
  for (Attr_spec* r : every_spectrum_record()) captions.push_back({r, r->ParText, r->sim});

  // Cleared before the reading, which gives the records read from files their captions again.
  clear_spectra();
  if (p.new_settings) {
    select_model_function();
    // A settings file may hold reflection factors of other angles than its own, or of a switch
    // that was off when it was written.
    take_reflection_factors_from_angles();
  }
  load_error_text.clear();
  prepare_input_spectra(image_grid && kept_image_grid
                            ? std::optional<std::string_view>(*kept_image_grid)
                            : std::nullopt);
  set_fit_ranges();

  const bool grid_changed = grid_now() != before;
  if (!p.keep_curves || grid_changed) empty_plot();
  if (grid_changed) {
    place_sources();
    // A record computed again since holds other values; one cleared now is noted anew.
    std::erase_if(replaced_grid_records, [](const replaced_record& r) {
      return !r.record->ParText.empty() || !(r.record->y == r.values);
    });
    for (const caption& c : captions)
      if (!c.text.empty() && c.record->ParText.empty()) {
        std::erase_if(replaced_grid_records,
                      [&c](const replaced_record& r) { return r.record == c.record; });
        replaced_grid_records.push_back({c.record, c.record->y, before, c.text, c.sim});
      }
    // Back on the grid it was made on, a record is of the grid in use: defined again, unless
    // every computed record is to be cleared.
    const grid_values now = grid_now();
    std::erase_if(replaced_grid_records, [&](const replaced_record& r) {
      if (!(r.grid == now)) return false;
      if (!p.clear_computed) {
        r.record->ParText = r.text;
        r.record->sim = r.sim;
      }
      return true;
    });
  } else if (!p.clear_computed) {
    // On the same grid, what was computed stays defined.
    for (const caption& c : captions)
      if (!c.text.empty() && c.record->ParText.empty()) {
        c.record->ParText = c.text;
        c.record->sim = c.sim;
      }
  }
  prepared_grid.reset();
  if (!load_error_text.empty()) return load_error_text;
  prepared_grid = grid_now();
  if (p.new_settings) {
    // A missing colour table is reported by the reader; the built-in table serves then.
    read_LUT();
    fitpars_to_par();
  }
  return {};
}

void note_grid_of_the_records() {
  prepared_grid = grid_now();
}

bool made_on_replaced_grid(const Attr_spec& record) {
  if (!record.ParText.empty()) return false;
  return std::any_of(
      replaced_grid_records.begin(), replaced_grid_records.end(),
      [&record](const replaced_record& r) { return r.record == &record && r.values == record.y; });
}

}  // namespace kemu
