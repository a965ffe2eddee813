// "Directories": the folder of the spectra to invert (with the extension of mask_ldBatch kept as
// the file mask) and the result folders dir_svFwd, dir_svInv and dir_svFit. The folder of the
// spectra is set by typing or by its "set" button, the result folders (read-only fields) by their
// buttons only; the folder picker opens at the field's folder, a relative one in the program's
// folder (reads program_folder). set_temp_parameters writes the three result folders and, when
// its folder changed, mask_ldBatch. The dialog's width is kept in dir_dialog_width whenever the
// user resizes it (also when it is then cancelled).
#pragma once

#include <string>

#include "dialogs/dialog_bindings.h"

class QLineEdit;
class QPushButton;

namespace kemu::dialogs {

class TFormDir : public option_dialog {
 public:
  explicit TFormDir(QWidget* parent = nullptr);

  QLineEdit *EditFilesLoad, *EditDirSaveFw, *EditDirSaveInv, *EditDirSaveFit;
  QPushButton *ButtonDirLoad, *ButtonDirSaveFw, *ButtonDirSaveInv, *ButtonDirSaveFit;

 protected:
  void apply_extra() override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  std::string dir_ldBatch, ext_ldBatch, shown_dir_ldBatch;
};

}  // namespace kemu::dialogs
