// How the input spectra are prepared, at start and whenever they are read again: the one
// preparation of all of them (grid, read, resampled while fl_fwhm, finished) and of one of them;
// and what follows the OK of the model options and forward settings dialogs: input spectrum files
// whose file name, header lines or columns changed are read again (a file that fails keeps the
// previous spectrum and file settings, and its message is returned), and the component spectra
// whose settings changed are prepared again. Compares a snapshot taken before the dialog applied
// its fields with the settings now; reads and writes the spectrum records and their file settings,
// load_error_text and read_status.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/state.h"

namespace kemu {

// The file settings of a spectrum record.
struct spectrum_file {
  std::string FName;
  int Header = 0;
  std::uint8_t XColumn = 0;
  std::uint8_t YColumn = 0;
  bool operator==(const spectrum_file&) const = default;
};
spectrum_file file_of(const Attr_spec& record);
void set_file(Attr_spec& record, const spectrum_file& f);

// The grid and every input spectrum as the start prepares them: load_input_spectra, then, while
// fl_fwhm and nothing failed, resample_input_spectra. A failure leaves its message in
// load_error_text. `wavelength_text` as load_input_spectra takes it.
void prepare_input_spectra(std::optional<std::string_view> wavelength_text = std::nullopt);

// One input spectrum (a global record) read again from the file it names as
// prepare_input_spectra prepares it: placed onto the grid, resampled while fl_fwhm when it is
// one of resampled_inputs, and finished (finish_input_spectrum). False, with load_error_text set,
// when the file cannot be read; the record may then hold part of what was read.
bool prepare_input_spectrum(Attr_spec& record);

// Prepares `record` from `source` (prepare_input_spectrum), also when the record names it already.
// On success the record takes the values, caption and file settings and the result is empty;
// otherwise the record stays as it was and the result is the reader's message, naming the file.
// load_error_text is left alone.
std::string read_into(Attr_spec& record, const spectrum_file& source);

// A record with the file settings it had before.
struct file_before {
  Attr_spec* record;
  spectrum_file file;
};
std::vector<file_before> files_now(const std::vector<Attr_spec*>& records);

// Reads each record whose file settings differ from `before` again (prepare_input_spectrum).
// Returns the messages of the files that could not be read.
std::vector<std::string> reload_changed_files(const std::vector<file_before>& before);

// The settings that decide the input spectra of the model options: the files of aY, aD, bbL, Ed,
// Ls, R and how the component spectra are made from them.
struct model_inputs {
  std::vector<file_before> files;
  bool Y_exp, norm_Y, norm_D, bX_file, fluo;
  double Lambda_0, Lambda_L, Lambda_S, bbW500, bMie, bbMie;
};
model_inputs current_model_inputs();

// After the model options were applied: reads the changed files (prepare_input_spectrum), reads a
// file again whose preparation changed (normalisation, wavelength, file or computed shape), and
// prepares again what depends on the changed settings: aY (computed with S of the forward or fit
// values), the shape of bbL, bbW, bMie_spectrum, bbS; a changed fluorescence switch clears Lf and
// Rrsf. A file that cannot be read leaves its spectrum as it was. Returns the messages of those
// files.
std::vector<std::string> prepare_model_inputs(const model_inputs& before);

// One error box (core/platform.h) with the messages of the files that could not be read, when
// there are any.
void show_file_problems(const std::vector<std::string>& problems);

}  // namespace kemu
