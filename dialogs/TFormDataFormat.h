// "Data format": the wavelength grid of the calculated spectra (computed, or from a wavelength
// file with an optional column of band widths), the Gaussian resampling, the interval for saving
// data, the text format of measured spectra, the sun zenith angle and day of year read from
// measurement files, and batch import. "set details" opens "Manipulate measurements".
// set_temp_parameters writes the settings and, when the grid changed, builds it with every input
// spectrum and the measurement on it (model/option_follow_ups.h, change_grid). While an image is
// shown, its grid stays and the settings' computed grid is not touched, but the resampling
// changes.
#pragma once

#include "dialogs/dialog_bindings.h"
#include "model/option_follow_ups.h"

namespace kemu::dialogs {

class TFormDataFormat : public option_dialog {
 public:
  explicit TFormDataFormat(QWidget* parent = nullptr);

  // The grid the dialog asks for (its fields, written on OK through change_grid).
  wavelength_grid grid() const;
  // OK refuses a grid that cannot be built, and any change of the grid while an image is shown,
  // with a message that says why.
  void accept() override;
  // "set details": "Manipulate measurements", applied at once on its OK; this dialog stays open.
  void ButtonManipulateClick();

 protected:
  void apply_extra() override;

 private:
  void build_layout();
  void bind_fields();
  void update_enabled();
  void CheckBoxFileClick();
  void ButtonDirLoadClick();
  void ButtonDirSaveClick();

  // Grid fields.
  double xxu = 0, xxo = 0, dxx = 0, t_fwhm0 = 0;
  bool fl_x_file_ = false, fl_fwhm_ = false;
  spectrum_file t_x;
  // Batch import: the folder (with its separator), extension and files (the file part as shown:
  // "*" and the extension, or the one file File > Load left as mask) of mask_ldBatch.
  std::string dir_ldBatch, ext_ldBatch, files_ldBatch, opened_dir_, opened_files_;
  int Day_b = 0;
};

// The Options menu's command: shows the dialog modally; on OK writes the settings and runs the
// follow-ups. True on OK.
bool run_data_format(QWidget* parent);

}  // namespace kemu::dialogs
