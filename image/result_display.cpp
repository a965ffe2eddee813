/*
 * Keeps the display bands, mask band, three-band switch and raw-image layout aside in one static
 * record while an image is open, and exchanges, updates or writes them back as the window opens,
 * changes options and closes. keep_display_bands fills the record before a header is read,
 * swap_display_bands exchanges shown and kept values, take_changed_options_as_kept carries dialog
 * changes into the kept copy, and restore_display_bands writes them back and forgets them. For a
 * fit-result image, choose_result_bands picks fitted-parameter bands, mask_fitted_pixels builds
 * the mask from the iteration count in plane 3, and header band names label the texts. A reset
 * hook clears the record, the flag and the names.
 */
#include "image/result_display.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/platform.h"
#include "core/text_file.h"
#include "image/envi_header.h"
#include "image/image_file.h"
#include "image/result_image.h"

namespace kemu {

namespace {

// The settings rows of the layout of the raw image, which an image's header sets for that image.
struct layout_rows {
  int samples = 0, lines = 0, band_count = 0, header_offset = 0;
  std::uint8_t data_type = 0, interleave = 0;
  float lambda_factor = 1;
};

// Copies the seven layout globals in the field order of layout_rows; set_layout writes them back
// in the same order, so the two must change together.
layout_rows layout_now() {
  return {hsi_samples,   hsi_lines,      hsi_bands,        hsi_header_offset,
          hsi_data_type, hsi_interleave, hsi_lambda_factor};
}

void set_layout(const layout_rows& l) {
  hsi_samples = l.samples;
  hsi_lines = l.lines;
  hsi_bands = l.band_count;
  hsi_header_offset = l.header_offset;
  hsi_data_type = l.data_type;
  hsi_interleave = l.interleave;
  hsi_lambda_factor = l.lambda_factor;
}

// What an image replaces for itself: the display and mask bands and the layout of every image,
// and the divisor of raw samples of a result image. Its byte order, which no row holds, comes
// back only when it closes.
struct replaced_settings {
  // False until keep_display_bands runs and again after restore_display_bands; while it is false
  // every function using the record returns early or leaves the globals alone.
  bool kept = false;
  shown_bands bands;
  layout_rows layout;
  int byte_order = 0;
  // Set only by choose_result_bands; put_back_display_bands writes the kept divisor back only when
  // it is true.
  bool result = false;
  float scale_factor = 1;
};
replaced_settings kept_bands;
// True from choose_result_bands until restore_display_bands; it switches band labels and the shown
// band name, makes refuse_result_image throw and silences warn_bands_beyond_image.
bool result_shown = false;
std::vector<std::string> result_names;

const bool hooked = add_reset_hook([] {
  kept_bands = replaced_settings();
  result_shown = false;
  result_names.clear();
});

// Strips spaces, tabs, CR and LF from both ends; an empty or all-blank view gives an empty view.
std::string_view trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Only the key is lowered, and the wanted text is already lowercase: " Band Names" matches, "band
// names" with two blanks does not.
bool is_band_names_key(std::string_view key) {
  constexpr std::string_view wanted = "band names";
  key = trimmed(key);
  return key.size() == wanted.size() &&
         std::equal(key.begin(), key.end(), wanted.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

// The rule of the result's mask: a pixel with an iteration count of at least 1 was fitted.
bool fitted_pixel(double iterations) {
  // A NaN count compares false, so such a pixel counts as not fitted, as does 0.5.
  return iterations >= 1;
}

std::string result_band_name(int b) {
  // Bands are numbered from 1: band b is result_names[b - 1]; any b outside 1..size, which is
  // every band when the header named none, gives an empty string that callers replace by a number.
  return b >= 1 && b <= static_cast<int>(result_names.size()) ? result_names[b - 1] : std::string();
}

}  // namespace

shown_bands shown_bands_now() {
  return {hsi_band_R, hsi_band_G, hsi_band_B, hsi_band_mask, hsi_RGB_mode};
}

void keep_display_bands() {
  // The result flag starts false here; only a later choose_result_bands sets it.
  kept_bands = {true, shown_bands_now(), layout_now(), hsi_byte_order, false, hsi_scale_factor};
}

// Each field is exchanged, not copied, so a second call puts both sets back where they started.
void swap_display_bands() {
  if (!kept_bands.kept) return;
  shown_bands& k = kept_bands.bands;
  std::swap(hsi_band_R, k.red);
  std::swap(hsi_band_G, k.green);
  std::swap(hsi_band_B, k.blue);
  std::swap(hsi_band_mask, k.mask);
  std::swap(hsi_RGB_mode, k.rgb);
  // The shown layout is copied out before set_layout overwrites the globals, so the exchange loses
  // neither side.
  const layout_rows shown = layout_now();
  set_layout(kept_bands.layout);
  kept_bands.layout = shown;
}

changeable_options changeable_options_now() {
  return {shown_bands_now(), hsi_lambda_factor, hsi_scale_factor};
}

// Only fields that differ between before and now reach the kept record, so a band the dialog left
// alone keeps its kept value rather than the image's own. Example: red 5 before, 7 now: kept red
// becomes 7; an unchanged green keeps its kept value.
void take_changed_options_as_kept(const changeable_options& before) {
  if (!kept_bands.kept) return;
  const changeable_options now = changeable_options_now();
  shown_bands& k = kept_bands.bands;
  if (now.bands.red != before.bands.red) k.red = now.bands.red;
  if (now.bands.green != before.bands.green) k.green = now.bands.green;
  if (now.bands.blue != before.bands.blue) k.blue = now.bands.blue;
  if (now.bands.mask != before.bands.mask) k.mask = now.bands.mask;
  if (now.bands.rgb != before.bands.rgb) k.rgb = now.bands.rgb;
  // Every image gives its x scale back, only a result image its y scale.
  if (now.lambda_factor != before.lambda_factor)
    kept_bands.layout.lambda_factor = now.lambda_factor;
  // Stored for every image, but put_back_display_bands writes it back only after a result image.
  if (now.scale_factor != before.scale_factor) kept_bands.scale_factor = now.scale_factor;
}

void choose_result_bands(const std::string& image) {
  kept_bands.result = true;
  // Fitted parameters first, then the residual and the iteration count.
  const int fitted = std::max(hsi_bands - 2, 1);
  hsi_band_B = 1;
  hsi_band_G = std::min(2, fitted);
  hsi_band_R = std::min(3, fitted);
  if (fitted == 1) hsi_RGB_mode = false;
  hsi_band_mask = std::max(hsi_bands, 1);
  std::string header;
  // A header that cannot be read leaves the names empty, so every band is labelled by its number.
  result_names = read_file_bytes(replace_extension(image, ".hdr"), header)
                     ? parse_band_names(header)
                     : std::vector<std::string>();
  result_shown = true;
}

void mask_fitted_pixels() {
  mask_2D.assign(static_cast<std::size_t>(std::max(hsi_samples, 0)),
                 line_bool(static_cast<std::size_t>(std::max(hsi_lines, 0)), false));
  n_masked = 0;
  for (int x = 0; x < hsi_samples; ++x)
    for (int z = 0; z < hsi_lines; ++z) {
      // Pixels beyond cube_RGB's extent count as not fitted, and n_masked counts every pixel left
      // out.
      const bool fitted =
          x < cube_RGB.samples() && z < cube_RGB.lines() && fitted_pixel(cube_RGB(x, z, 3));
      mask_2D[x][z] = fitted;
      if (!fitted) ++n_masked;
    }
}

void warn_bands_beyond_image() {
  if (!kept_bands.kept || result_shown) return;
  const shown_bands& settings = kept_bands.bands;
  const shown_bands used = shown_bands_now();
  const std::string bands_of_image =
      " the " + std::to_string(hsi_bands) + " bands of the image " + hsi_file->FName;
  // The rule's own choice, to tell it from the default bands of the image's header.
  shown_bands rule = settings;
  // fit_bands runs on a copy of the settings to learn which bands it would choose for this band
  // count; replaced() holds only where the band in use differs from the setting and equals that
  // choice, which tells a fit_bands replacement from default bands a header brought.
  fit_bands(hsi_bands, rule.red, rule.green, rule.blue, rule.mask, rule.rgb);
  const auto replaced = [](int setting, int in_use, int by_rule) {
    return in_use != setting && in_use == by_rule;
  };
  // Only display bands above the image's band count can have been replaced; in one-band mode only
  // blue is compared.
  const bool beyond = std::max({settings.red, settings.green, settings.blue}) > hsi_bands;
  const bool display_replaced =
      beyond && (replaced(settings.blue, used.blue, rule.blue) ||
                 (used.rgb && (replaced(settings.red, used.red, rule.red) ||
                               replaced(settings.green, used.green, rule.green))));
  if (display_replaced) {
    const std::string shown = used.rgb ? "bands " + std::to_string(used.red) + ", " +
                                             std::to_string(used.green) + ", " +
                                             std::to_string(used.blue)
                                       : "band " + std::to_string(used.blue);
    the_platform().show_message(
        message_kind::warning, "Warning",
        "The display bands " + std::to_string(settings.red) + ", " +
            std::to_string(settings.green) + ", " + std::to_string(settings.blue) +
            " (red, green, blue) of the settings do not fit" + bands_of_image +
            ": it is shown in " + shown +
            " while it is open (Options > 2D; rows 417 to 419 of the settings file).");
  }
  // Depends only on the setting exceeding the band count, not on which mask band is in use.
  if (settings.mask > hsi_bands)
    the_platform().show_message(message_kind::warning, "Warning",
                                "The mask band " + std::to_string(settings.mask) +
                                    " of the settings does not fit" + bands_of_image +
                                    ": the mask tests band " + std::to_string(used.mask) +
                                    " while it is open (Options > 2D; row 425 of the settings "
                                    "file).");
}

void restore_display_bands() {
  result_shown = false;
  result_names.clear();
  // The byte order comes back only here, not in put_back_display_bands, so a swap or put-back
  // while the image is open keeps the image's own byte order.
  if (kept_bands.kept) hsi_byte_order = kept_bands.byte_order;
  put_back_display_bands();
  // Cleared after the put-back so that later swaps, put-backs or restores change nothing.
  kept_bands.kept = false;
}

void put_back_display_bands() {
  // Unlike restore_display_bands, the record stays kept, so it can be applied again.
  if (!kept_bands.kept) return;
  const replaced_settings& k = kept_bands;
  hsi_band_R = k.bands.red;
  hsi_band_G = k.bands.green;
  hsi_band_B = k.bands.blue;
  hsi_band_mask = k.bands.mask;
  hsi_RGB_mode = k.bands.rgb;
  set_layout(k.layout);
  if (k.result) hsi_scale_factor = k.scale_factor;
}

bool result_image_shown() {
  return result_shown;
}

void refuse_result_image() {
  if (!result_shown) return;
  throw run_error("The image " + hsi_file->FName +
                  " is a fit result: its bands hold fitted parameters, the residual and the "
                  "iteration count, not a spectrum, so it cannot be inverted (\"invert image\", "
                  "\"invert area\" or \"invert spectrum\"). Nothing was fitted.");
}

std::vector<std::string> parse_band_names(std::string_view text) {
  std::vector<std::string> names;
  for (std::size_t pos = 0; pos < text.size();) {
    // Lines end at CR or LF; a CRLF pair yields an empty line between them, skipped because it
    // holds no '='.
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    const std::size_t eq = line.find('=');
    if (eq != std::string_view::npos && is_band_names_key(line.substr(0, eq))) {
      // The list may run over several lines up to its closing brace.
      std::size_t open = pos + eq + 1;
      while (open < end && (text[open] == ' ' || text[open] == '\t')) ++open;
      // A key without an opening brace ends the search with no names, even when a later line holds
      // a list.
      if (open >= end || text[open] != '{') return names;
      // A missing closing brace takes the list to the end of the text. Example: "band names = { a,
      // b }" gives "a" and "b".
      const std::size_t close = std::min(text.find('}', open), text.size());
      std::string_view list = text.substr(open + 1, close - open - 1);
      while (true) {
        const std::size_t comma = list.find(',');
        // Each entry is trimmed and kept even when empty: "{ a,, b }" gives a, an empty name, b,
        // and "{}" gives one empty name, which is later shown by its number.
        names.emplace_back(trimmed(list.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
      }
      return names;
    }
    // Steps past one line-end character; the next line may start with its partner.
    pos = end + 1;
  }
  return names;
}

std::string band_label(int b) {
  const std::string name = result_band_name(b);
  return name.empty() ? std::to_string(b) : name;
}

std::string shown_band_name() {
  // hsi_band_B is named because in one-band mode it is the band shown.
  return result_shown ? result_band_name(hsi_band_B) : band_name;
}

std::string result_pixel_text(const spektrum& values) {
  // Values are read at 1..last, and the iteration count is taken from values[last].
  const int last = std::min(hsi_bands, max_channels);
  // Its zeros are no fitted values.
  if (last >= 1 && !fitted_pixel(values[last])) return masked_result_text;
  std::string text;
  for (int b = 1; b <= last; ++b) {
    if (b > 1) text += ", ";
    const std::string name = result_band_name(b);
    text += (name.empty() ? "Band " + std::to_string(b) : name) + "=";
    // The last band counts iterations.
    text += b == last ? std::to_string(round_to_integer(values[b])) : format_number(values[b], 4);
  }
  return text;
}

}  // namespace kemu
