/*
 * Puts an excitation-emission matrix into the image arrays as a one-band image. EEM_to_2D checks
 * the matrix before it changes anything, keeps the settings' geometry on its first call, then
 * fills cube_RGB, the mask and the map values. restore_image_geometry puts that geometry back and
 * forgets it. A reset hook clears both matrices and the kept geometry.
 */
#include "image/eem_matrix.h"

#include <optional>

#include "core/errors.h"
#include "image/envi_header.h"
#include "image/image_file.h"

namespace kemu {

EEMatrix EEM_phy, EEM_Y;

namespace {

struct image_geometry {
  int samples, lines, bands, band_mask;
};
// The settings' geometry while a matrix takes its place.
std::optional<image_geometry> kept_geometry;

void reset_matrices() {
  EEM_phy = EEMatrix{};
  EEM_Y = EEMatrix{};
  kept_geometry.reset();
}
const bool hooked = add_reset_hook(reset_matrices);

}  // namespace

void EEM_to_2D(const EEMatrix& E) {
  const auto columns = [&E](int i) { return E.EEM[static_cast<std::size_t>(i)].size(); };
  // Rows 0..N_em, each with columns 0..N_ex, must exist before any state changes.
  bool fits = E.N_ex >= 1 && E.N_em >= 1 && E.EEM.size() > static_cast<std::size_t>(E.N_em);
  for (int i = 0; fits && i <= E.N_em; ++i) fits = columns(i) > static_cast<std::size_t>(E.N_ex);
  if (!fits)
    throw range_error("The excitation-emission matrix " + E.Fname + " of " +
                      std::to_string(E.N_ex) + " x " + std::to_string(E.N_em) +
                      " wavelengths holds no values for them");
  // Only the first call keeps it, so a second matrix does not overwrite the settings' geometry.
  if (!kept_geometry)
    kept_geometry = image_geometry{hsi_samples, hsi_lines, hsi_bands, hsi_band_mask};
  hsi_samples = E.N_ex;
  hsi_lines = E.N_em;
  hsi_bands = 1;
  hsi_band_mask = 1;
  cube_RGB.resize(E.N_ex, E.N_em, 4);
  for (int i = 1; i <= E.N_em; ++i)
    for (int j = 1; j <= E.N_ex; ++j)
      for (int p = 0; p < 4; ++p) cube_RGB(j - 1, E.N_em - i, p) = E.EEM[i][j];
  create_mask();

  const frame_single& m = E.EEM;
  flag_mapinfo = true;
  map_ref_E = m[0][1];
  if (E.N_ex < 2)
    flag_mapinfo = false;
  else
    map_dx = (m[0][E.N_ex] - m[0][1]) / (E.N_ex - 1);
  if (E.N_em < 2) {
    flag_mapinfo = false;
    return;
  }
  map_ref_N = m[E.N_em][0];
  map_dy = (m[1][0] - m[E.N_em][0]) / (E.N_em - 1);
}

void restore_image_geometry() {
  if (!kept_geometry) return;
  hsi_samples = kept_geometry->samples;
  hsi_lines = kept_geometry->lines;
  hsi_bands = kept_geometry->bands;
  hsi_band_mask = kept_geometry->band_mask;
  kept_geometry.reset();
}

}  // namespace kemu
