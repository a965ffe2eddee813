// Resampling of the model's input spectra to the bandwidths of the channels: each source spectrum
// (read from the file its record names) is convolved with a Gaussian band response per channel,
// whose full width at half maximum is the channel's bandwidth (FWHM, nm), and stored in the
// record. A two-column copy of each result is written into a folder as a record of what was used;
// the values are never read back from there. Reads x_axis, FWHM, Nchannels and the file settings;
// writes the 26 input spectrum records, lambda_read, the derived component spectra and, on
// failure, load_error_text.
#pragma once

#include <string>
#include <vector>

#include "core/state.h"

namespace kemu {

// The band response value of channel `centre` (nm) with full width at half maximum `fwhm` (nm)
// over the source pairs 1..n of (wavelengths, values): the Gaussian-weighted sum within 3 sigma,
// each entry weighted by its spacing to the entry before (entry 1 by the spacing of 1 and 2).
// Where that sum is exactly 0, the value of the source entry nearest to the centre (the first of
// equally near ones).
double band_response(const spektrum& wavelengths, const spektrum& values, int n, double centre,
                     double fwhm);

// The file in `folder` that records the resampled copy of `source`: the source's path below the
// program's folder (or below the root for a file elsewhere), so that sources of the same name in
// different folders keep copies of their own.
std::string resampled_file_name(const std::string& folder, const std::string& source);

// Reads the record's source file, resamples it onto channels 1..Nchannels of record.y and writes
// its copy into `folder`. A copy that cannot be written (or an empty folder), or that would replace
// a file the run reads (core/run_inputs.h), is left out with a warning: the values in memory are
// what the model uses. False, with load_error_text set and the record unchanged, when the source
// cannot be read or has fewer than two entries.
bool resample_spectrum_file(Attr_spec& record, const std::string& folder);

// The input spectra of the model that are resampled, in their order: E0, gases, water,
// phytoplankton classes, detritus, Gelbstoff, bbL, bottom albedos, Rnw, Ed, Ls, Kd, R.
std::vector<Attr_spec*> resampled_inputs();
bool is_resampled_input(const Attr_spec& record);

// Resamples every one of resampled_inputs (Gelbstoff only while it is not computed), then applies
// the E0 and Ed factors and derives the computed component spectra as loading does. Stops at the
// first source that fails, with its message in load_error_text. One warning names the copies left
// out.
void resample_input_spectra(const std::string& folder);

// The folder of the resampled copies, with a trailing separator: data/resample/ in the program's
// folder when it can be written, else in the user's data folder (writable_folder); "" when neither
// can be written.
std::string resample_folder();

}  // namespace kemu
