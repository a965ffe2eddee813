#include "image/result_display.h"

#include <algorithm>

#include "core/state.h"
#include "image/image_file.h"

namespace kemu {

namespace {

struct display_bands {
  bool kept = false;
  int red = 0, green = 0, blue = 0, mask = 0;
  bool rgb = false;
  float scale_factor = 1;
};
display_bands kept_bands;

const bool hooked = add_reset_hook([] { kept_bands = display_bands(); });

}  // namespace

void keep_display_bands() {
  kept_bands = {true,          hsi_band_R,   hsi_band_G,      hsi_band_B,
                hsi_band_mask, hsi_RGB_mode, hsi_scale_factor};
}

void choose_result_bands() {
  // Fitted parameters first, then the residual and the iteration count.
  const int fitted = std::max(hsi_bands - 2, 1);
  hsi_band_B = 1;
  hsi_band_G = std::min(2, fitted);
  hsi_band_R = std::min(3, fitted);
  if (fitted == 1) hsi_RGB_mode = false;
  hsi_band_mask = std::max(hsi_bands, 1);
}

void mask_fitted_pixels() {
  mask_2D.assign(static_cast<std::size_t>(std::max(hsi_samples, 0)),
                 line_bool(static_cast<std::size_t>(std::max(hsi_lines, 0)), false));
  n_masked = 0;
  for (int x = 0; x < hsi_samples; ++x)
    for (int z = 0; z < hsi_lines; ++z) {
      const bool fitted = x < cube_RGB.samples() && z < cube_RGB.lines() && cube_RGB(x, z, 3) >= 1;
      mask_2D[x][z] = fitted;
      if (!fitted) ++n_masked;
    }
}

void restore_display_bands() {
  if (!kept_bands.kept) return;
  hsi_band_R = kept_bands.red;
  hsi_band_G = kept_bands.green;
  hsi_band_B = kept_bands.blue;
  hsi_band_mask = kept_bands.mask;
  hsi_RGB_mode = kept_bands.rgb;
  hsi_scale_factor = kept_bands.scale_factor;
  kept_bands.kept = false;
}

}  // namespace kemu
