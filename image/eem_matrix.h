// Excitation-emission matrices in the image arrays: the matrix becomes a one-band image whose
// columns are the excitation and whose lines the emission wavelengths (the last emission row on
// top), and the map values let the image window show both wavelengths. The image geometry of the
// settings is kept while a matrix is shown and put back when it is no longer shown. Reads the
// matrix; writes hsi_samples, hsi_lines, hsi_bands, hsi_band_mask, cube_RGB, mask_2D,
// flag_mapinfo and map_ref_E/N, map_dx/dy. Wavelengths in nm.
//
// Entry function of the Display menu (image/matrix_display_window.h):
//   display_EEM(E, window, owner)  shows the matrix E in the image window
#pragma once

#include <string>

#include "core/state.h"

namespace kemu {

struct EEMatrix {
  spektrum ex;
  int ex_line = 0;
  double ex_FWHM = 0;
  spektrum em;
  int em_col = 0;
  double em_FWHM = 0;
  std::string Fname;
  int N_ex = 0;  // excitation wavelengths
  int N_em = 0;  // emission wavelengths
  int header_l = 0;
  int header_c = 0;
  // Row 0: excitation wavelengths in columns 1..N_ex; column 0: emission wavelengths in rows
  // 1..N_em; [i][j] the value of emission i and excitation j.
  frame_single EEM;
};

// The matrices of phytoplankton and Gelbstoff (reset by reset_state).
extern EEMatrix EEM_phy, EEM_Y;

// Puts E into the image arrays: N_ex x N_em pixels of one band, pixel (j - 1, N_em - i) holding
// EEM[i][j] in all four planes, and forms the mask. With at least two wavelengths each way the map
// values step from the first excitation and the last emission wavelength by the wavelength spacing
// (span / (count - 1)); otherwise flag_mapinfo is cleared. A matrix without values, or smaller than
// its counts, is a kemu::range_error, and nothing is changed.
void EEM_to_2D(const EEMatrix& E);
// Puts back the image geometry that the first EEM_to_2D since the last call kept; nothing when
// none is kept.
void restore_image_geometry();

}  // namespace kemu
