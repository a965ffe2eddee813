#include "model/state_preparation.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/colour_table.h"
#include "core/input_spectra_update.h"
#include "model/fit_engine.h"
#include "model/fit_steps.h"

namespace kemu {

namespace {

std::optional<std::string> kept_image_grid;
// The records cleared by a change of the grid, with the values they held then.
std::vector<std::pair<const Attr_spec*, spektrum>> replaced_grid_records;

const bool hooked = add_reset_hook([] {
  kept_image_grid.reset();
  replaced_grid_records.clear();
});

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
  const grid_values before = grid_now();
  std::vector<caption> captions;
  for (Attr_spec* r : every_spectrum_record()) captions.push_back({r, r->ParText, r->sim});

  // Cleared before the reading, which gives the records read from files their captions again.
  clear_spectra();
  if (p.new_settings) select_model_function();
  load_error_text.clear();
  prepare_input_spectra(image_grid && kept_image_grid
                            ? std::optional<std::string_view>(*kept_image_grid)
                            : std::nullopt);
  set_fit_ranges();

  const bool grid_changed = grid_now() != before;
  if (!p.keep_curves || grid_changed) nspectra = 0;
  if (grid_changed) {
    // A record computed again since holds other values; one cleared now is noted anew.
    std::erase_if(replaced_grid_records, [](const auto& r) {
      return !r.first->ParText.empty() || !(r.first->y == r.second);
    });
    for (const caption& c : captions)
      if (!c.text.empty() && c.record->ParText.empty())
        if (!made_on_replaced_grid(*c.record))
          replaced_grid_records.emplace_back(c.record, c.record->y);
  } else if (!p.clear_computed) {
    // On the same grid, what was computed stays defined.
    for (const caption& c : captions)
      if (!c.text.empty() && c.record->ParText.empty()) {
        c.record->ParText = c.text;
        c.record->sim = c.sim;
      }
  }
  if (!load_error_text.empty()) return load_error_text;
  if (p.new_settings) {
    // A missing colour table is reported by the reader; the built-in table serves then.
    read_LUT();
    fitpars_to_par();
  }
  return {};
}

bool made_on_replaced_grid(const Attr_spec& record) {
  if (!record.ParText.empty()) return false;
  return std::any_of(
      replaced_grid_records.begin(), replaced_grid_records.end(),
      [&record](const auto& r) { return r.first == &record && r.second == record.y; });
}

}  // namespace kemu
