/*
 * Reloads the settings file with a rollback. A settings_snapshot copies the raw bytes of every
 * sized row in settings_layout, the texts, and the variables the reader derives. When reading or
 * preparing fails, reload_settings restores them, prepares the model again and rethrows.
 */
#include "main/settings_reload.h"

#include <cstring>
#include <exception>
#include <type_traits>

#include "core/errors.h"
#include "core/settings_layout.h"
#include "core/settings_reader.h"
#include "main/startup.h"
#include "model/state_preparation.h"

namespace kemu {

namespace {

// Byte count of a row's target by its kind. Reals span r.index doubles; comments, texts and fit
// ranges give 0 and are not copied as bytes.
std::size_t value_size(const settings_row& r) {
  switch (r.kind) {
    case row_kind::integer:
      return sizeof(int);
    case row_kind::byte:
    case row_kind::signed_byte:
      return 1;
    case row_kind::word:
      return sizeof(std::uint16_t);
    case row_kind::boolean:
      return sizeof(bool);
    case row_kind::real:
      return sizeof(double);
    case row_kind::single:
      return sizeof(float);
    case row_kind::colour_value:
      return sizeof(colour);
    case row_kind::reals:
      return sizeof(double) * static_cast<std::size_t>(r.index);
    case row_kind::parameter:
      return sizeof(Fitparameters);
    case row_kind::comment:
    case row_kind::text:
    case row_kind::fit_range:
      return 0;
  }
  return 0;
}

template <class T>
void keep(std::vector<unsigned char>& out, void* target) {
  // Byte copies are valid only for trivially copyable types, which the assert checks at compile
  // time.
  static_assert(std::is_trivially_copyable_v<T>);
  out.resize(sizeof(T));
  std::memcpy(out.data(), target, sizeof(T));
}

// The prepared model of the current settings, as the start prepares it.
void prepare_for_settings() {
  const std::string problem =
      prepare_model({.new_settings = true, .clear_computed = true, .keep_curves = true});
  if (!problem.empty()) throw io_error(problem);
}

}  // namespace

settings_snapshot::settings_snapshot() {
  for (const settings_row& r : settings_layout()) {
    // Texts are kept as std::string values, since their bytes cannot be copied.
    if (r.kind == row_kind::text) {
      auto* s = static_cast<std::string*>(r.target);
      texts_.emplace_back(s, *s);
      continue;
    }
    const std::size_t n = value_size(r);
    if (n == 0) continue;
    raw_value v{r.target, std::vector<unsigned char>(n)};
    std::memcpy(v.bytes.data(), r.target, n);
    values_.push_back(std::move(v));
  }
  // The fit ranges, which their rows read in groups, and what the reader derives.
  const auto add = [this](auto& variable) {
    raw_value v{&variable, {}};
    keep<std::remove_reference_t<decltype(variable)>>(v.bytes, &variable);
    values_.push_back(std::move(v));
  };
  // Each is copied by the size of its own type, checked by keep's static_assert.
  add(fit_min);
  add(fit_max);
  add(fitsh_min);
  add(fitsh_max);
  add(fit_dL);
  add(fitsh_dL);
  add(MaxIter);
  add(MaxItersh);
  add(curve_colour);
  add(sun_distance_factor);
  add(hide_main_form);
  add(no_run);
}

void settings_snapshot::restore() const {
  // Writes every kept byte block and text straight back. No preparation happens here, so the model
  // must be prepared afterwards.
  for (const raw_value& v : values_) std::memcpy(v.target, v.bytes.data(), v.bytes.size());
  for (const auto& [target, text] : texts_) *target = text;
}

void reload_settings(const std::string& path) {
  const settings_snapshot previous;
  try {
    bool in_full = false;
    try {
      in_full = read_INI_file(path, hide_main_form);
    } catch (const program_end& e) {
      // Here a missing file or folder ends nothing: the program goes on with its settings.
      throw io_error(e.caption + ": " + e.text);
    }
    // Preparing sits inside the try so that spectra the new settings cannot load also roll back.
    prepare_for_settings();
    settings_read_again(in_full);
  } catch (...) {
    previous.restore();
    // The spectra of the previous settings are loaded again as they were.
    prepare_for_settings();
    throw;
  }
}

}  // namespace kemu
