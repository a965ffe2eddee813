// "Manipulate measurements": the spectrum subtracted from every imported measurement and the
// spectrum that multiplies it (core/spectrum_operations.h, manipulate_measurement), each with its
// switch, file and format. set_temp_parameters writes fl_offset and fl_scale and reads a file
// whose source changed into its record (model/option_follow_ups.h); a file that fails keeps the
// spectrum in use and says so.
#pragma once

#include "dialogs/dialog_bindings.h"
#include "model/option_follow_ups.h"

namespace kemu::dialogs {

class TFormDataFormatAdvanced : public option_dialog {
 public:
  explicit TFormDataFormatAdvanced(QWidget* parent = nullptr);
  spectrum_file t_ofs, t_scale;  // the offset and scale files that OK reads

 protected:
  void apply_extra() override;

 private:
  void update_enabled();
  void pick_file(bool offset_file);
};

}  // namespace kemu::dialogs
