// What follows OK of the fit tuning, data format and measurement-manipulation dialogs: spectrum
// files whose source changed are read again (into a copy first, so that a file that fails keeps
// the spectrum and its source in use), and a changed wavelength grid is built with every input
// spectrum, the measurement and the fit ranges on it. A failure is shown through the platform and
// leaves the state as it was. Reads and writes the grid settings (lambda_min/max/step, fwhm0,
// fl_x_file, fl_fwhm, x_axis), the spectrum records, meas_loaded, spec[1], nspectra and the fit
// ranges. Wavelengths in nm.
#pragma once

#include <string>

#include "core/input_spectra_update.h"
#include "core/state.h"

namespace kemu {

// After OK of fit tuning, which has written its other settings: the weights are read again when
// `weights` differs from the source of gew; the Ed file is read again while flag_use_Ed or when
// it differs (prepared as at start: resampled while fl_fwhm, times mult_Ed while fl_Ed); then the
// fit ranges are set on the grid. A read that fails shows its message and keeps that spectrum with
// its source. False when a read failed.
bool apply_fit_tuning_files(const spectrum_file& weights, const spectrum_file& Ed_file);

// After OK of "Manipulate measurements": the offset and scale spectra are read again when their
// source differs; one that fails shows its message and keeps the spectrum with its source. False
// when a read failed.
bool apply_manipulation_files(const spectrum_file& offset_file, const spectrum_file& scale_file);

// The wavelength grid of the calculated spectra as the data format dialog sets it.
struct wavelength_grid {
  double min = 0, max = 0, step = 0;  // lambda_min, lambda_max, lambda_step
  float fwhm = 0;                     // fwhm0
  bool from_file = false;             // fl_x_file
  bool resample = false;              // fl_fwhm
  spectrum_file file;                 // the wavelength file (x_axis)
  bool operator==(const wavelength_grid&) const = default;
};
wavelength_grid current_grid();

// Why a grid cannot be built ("" when it can): a computed grid needs its first wavelength below
// its last, a step above 0 and at most 1300 channels.
std::string grid_problem(const wavelength_grid& g);

// True when `g` gives another grid than the current one: another kind (file or computed), other
// resampling, another wavelength file (name, header or columns) or other computed limits.
bool builds_another_grid(const wavelength_grid& g);

// Makes `g` the grid when it builds another one (a new wavelength file name counts):
// builds it, prepares every input spectrum as the start does, puts the measurement on it
// (placed from the old grid, channel by channel), sets the fit
// ranges and empties the plot. A refused grid or a file that fails shows the message and leaves
// everything as it was. False then.
bool change_grid(const wavelength_grid& g);

}  // namespace kemu
