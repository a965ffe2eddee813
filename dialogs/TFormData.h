// "Forward calculation settings": how a forward series saves its spectra and which errors it adds
// to each computed spectrum (radiometric resolution, Gaussian noise, offset, scale; each constant
// or from a spectrum file). Reads and, on write_back, writes fl_b_SaveFwd, fl_sv_table, fl_radiom,
// dynamics, fl_noise(_c), noise_value, fl_offset(_c), ofs_value, fl_scale(_c), scale_value and the
// file settings of the records noise, offset and scale.
#pragma once

#include <array>

#include "dialogs/dialog_bindings.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace kemu::dialogs {

class TFormData : public option_dialog {
 public:
  explicit TFormData(QWidget* parent = nullptr);

  // After OK: writes every field back, then reads the noise, offset and scale files whose name,
  // header lines or columns changed; a file that cannot be read keeps its spectrum and file
  // settings, and its message is shown. False (nothing written) while a field is invalid.
  bool write_back();

  // One of the three error groups: noise, offset, scale.
  struct error_group {
    QGroupBox* group = nullptr;
    QCheckBox* check = nullptr;  // Check_Noise, Check_offset, Check_scale
    QRadioButton* constant = nullptr;
    QRadioButton* from_file = nullptr;
    QButtonGroup* choice = nullptr;
    QLabel* value_text = nullptr;  // TextStdDev, Text_offset, Text_scale
    QLineEdit* value = nullptr;    // EditNoise, Edit_offset, Edit_scale
    QLineEdit* file = nullptr;     // Edit_noise_file, ...
    QPushButton* set = nullptr;    // Button_set_noisefile, ...
    std::array<QLabel*, 3> column_texts{};
    QLineEdit* header = nullptr;  // Edit_Header_noisefile, ...
    QLineEdit* x_column = nullptr;
    QLineEdit* y_column = nullptr;
  };
  std::array<error_group, 3> groups;  // noise, offset, scale

  QCheckBox* CheckSvFw = nullptr;
  QCheckBox* CheckSvTable = nullptr;
  QLabel* NMax = nullptr;
  QCheckBox* Check_Radiom = nullptr;
  QLineEdit* EditRadiom = nullptr;

 private:
  // Update_NoiseDialog, Update_OffsetDialog, Update_ScaleDialog.
  void update_group(int g);
  void choose_file(int g);
};

// The Options menu's "Forward calculation": shows the dialog and, on OK, writes it back.
bool open_forward_settings(QWidget* parent);

}  // namespace kemu::dialogs
