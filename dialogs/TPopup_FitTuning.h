// "Fit tuning": how the inverse calculation runs: wavelength range, channel interval (nm) and
// iteration limit of each fit step, the wavelengths of the start-value estimates, the residual,
// the weights file and the use of a measured downwelling irradiance. Reads the fit settings and
// the fit flags of the parameters (for captions); set_temp_parameters writes the settings, reads
// the weights and Ed files again where due and sets the fit ranges (model/option_follow_ups.h).
#pragma once

#include "dialogs/dialog_bindings.h"
#include "model/option_follow_ups.h"

class QTabWidget;

namespace kemu::dialogs {

class TPopup_FitTuning : public option_dialog {
 public:
  explicit TPopup_FitTuning(QWidget* parent = nullptr);

  QTabWidget* all_types = nullptr;    // "Settings for all spectrum types"
  QTabWidget* each_type = nullptr;    // "Settings for individual spectrum types"
  int deep_tab = 0, shallow_tab = 0;  // the two "Irradiance reflectance" tabs of each_type
  // The files that OK reads: weighting factors and the Ed measurement.
  spectrum_file t_gew, t_Ed;

 protected:
  void apply_extra() override;

 private:
  void build_layout();
  void bind_fields();
  void set_captions();
  void InActivateLambdas();
  void InActivateEd();
  void pick_file(bool weights);
  // Half widths of the estimates, stored as their absolute values.
  double half_widths_[6] = {};
};

// The Options menu's command: shows the dialog modally; on OK writes the settings and runs the
// follow-ups. True on OK.
bool run_fit_tuning(QWidget* parent);

}  // namespace kemu::dialogs
