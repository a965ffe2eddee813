#include "core/input_spectra_update.h"

#include "core/component_spectra.h"
#include "core/platform.h"
#include "core/resample.h"
#include "core/spectrum_files.h"

namespace kemu {

namespace {

class file_reader {
 public:
  explicit file_reader(const std::vector<file_before>& before) : before_(before) {}

  bool changed(const Attr_spec* record) const { return file_of(*record) != entry(record).file; }

  // Reads the record's file when it changed or `also`; the values replace the record's only when
  // the file was read, and a changed file that fails gets its previous settings back. True when
  // the record holds the file's values now.
  bool read(Attr_spec* record, bool also = false) {
    const bool is_changed = changed(record);
    if (!is_changed && !also) return false;
    const Attr_spec kept = *record;
    if (prepare_input_spectrum(*record)) return true;
    messages.push_back(load_error_text);
    *record = kept;
    if (is_changed) set_file(*record, entry(record).file);
    return false;
  }

  std::vector<std::string> messages;

 private:
  const file_before& entry(const Attr_spec* record) const {
    for (const file_before& b : before_)
      if (b.record == record) return b;
    static const file_before none{nullptr, {}};
    return none;
  }
  const std::vector<file_before>& before_;
};

}  // namespace

spectrum_file file_of(const Attr_spec& record) {
  return {record.FName, record.Header, record.XColumn, record.YColumn};
}

void set_file(Attr_spec& record, const spectrum_file& f) {
  record.FName = f.FName;
  record.Header = f.Header;
  record.XColumn = f.XColumn;
  record.YColumn = f.YColumn;
}

void prepare_input_spectra(std::optional<std::string_view> wavelength_text) {
  load_input_spectra(wavelength_text);
  if (load_error_text.empty() && fl_fwhm) resample_input_spectra(resample_folder());
}

bool prepare_input_spectrum(Attr_spec& record) {
  if (!load_spectrum(record)) return false;
  if (fl_fwhm && is_resampled_input(record) && !resample_spectrum_file(record, resample_folder()))
    return false;
  finish_input_spectrum(record);
  return true;
}

std::string read_into(Attr_spec& record, const spectrum_file& source) {
  const Attr_spec kept = record;
  set_file(record, source);
  const std::string kept_error = load_error_text;
  const bool read = prepare_input_spectrum(record);
  std::string problem = read ? std::string() : load_error_text;
  load_error_text = kept_error;
  if (!read) record = kept;
  return problem;
}

std::vector<file_before> files_now(const std::vector<Attr_spec*>& records) {
  std::vector<file_before> out;
  for (Attr_spec* r : records) out.push_back({r, file_of(*r)});
  return out;
}

std::vector<std::string> reload_changed_files(const std::vector<file_before>& before) {
  file_reader files(before);
  for (const file_before& b : before) files.read(b.record);
  return files.messages;
}

model_inputs current_model_inputs() {
  return {files_now({aY, aD, bbL, Ed, Ls, R}),
          flag_Y_exp,
          flag_norm_Y,
          flag_norm_D,
          flag_bX_file,
          flag_fluo,
          Lambda_0,
          Lambda_L,
          Lambda_S,
          bbW500,
          bMie,
          bbMie};
}

std::vector<std::string> prepare_model_inputs(const model_inputs& before) {
  file_reader files(before.files);
  const bool lambda_0_moved = before.Lambda_0 != Lambda_0;

  // Gelbstoff: the file (normalised while flag_norm_Y) or the exponential.
  const bool y_from_file_again =
      !flag_Y_exp && (before.Y_exp || before.norm_Y != flag_norm_Y || lambda_0_moved);
  const bool y_read = files.read(aY, y_from_file_again);
  if (flag_Y_exp && (!before.Y_exp || lambda_0_moved || y_read))
    calc_aY_exp(flag_fw_values ? S.fw : S.actual);

  // Detritus: the file, normalised while flag_norm_D.
  const bool d_again = before.norm_D != flag_norm_D || (flag_norm_D && lambda_0_moved);
  files.read(aD, d_again);

  // Particles type I: the file normalised at Lambda_L, or a shape from phytoplankton absorption.
  const bool shape_changed = before.bX_file != flag_bX_file || before.Lambda_L != Lambda_L;
  const bool l_read = files.read(bbL, flag_bX_file && shape_changed);
  if (l_read || shape_changed) calc_bbL_shape();

  files.read(Ed);
  files.read(Ls);
  files.read(R);

  if (before.bbW500 != bbW500) calc_bbW();
  if (before.bMie != bMie || before.bbMie != bbMie || before.Lambda_S != Lambda_S) {
    calc_bMie();
    calc_bbS();
  }
  // Reflectances and radiances add the fluorescence spectra only when they were computed with the
  // switch now in effect.
  if (before.fluo != flag_fluo) {
    zero_spectrum(*Lf);
    zero_spectrum(*Rrsf);
  }
  return files.messages;
}

void show_file_problems(const std::vector<std::string>& problems) {
  if (problems.empty()) return;
  std::string text;
  for (const std::string& p : problems) text.append(text.empty() ? "" : "\n").append(p);
  the_platform().show_message(message_kind::error, "Error", text);
}

}  // namespace kemu
