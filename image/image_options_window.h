// "2D options" (TOptions_2D): the image settings: the layout of the raw image and the use of its
// ENVI header, the x and y scales, the preview bands, contrast and colour table, the mask, and the
// parameter previewed during an image inversion. Every field is written on OK and none on Cancel
// (also the mask colour, the colour table, read on OK when it changed, and the preview parameter
// with its range). While an image is shown its layout cannot be changed (the loaded planes have
// its size); band numbers lie inside the image. Reads and writes the image settings of
// core/state.h, color_mask, LUT_file and the colour table, prv_par, prv_min, prv_max,
// update_interval.
#pragma once

#include <string>

#include "dialogs/dialog_bindings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kemu {

class TOptions_2D : public dialogs::option_dialog {
 public:
  explicit TOptions_2D(QWidget* parent = nullptr);

  // Set by set_temp_parameters: an image is shown and neither its layout nor the bands of its
  // planes changed (or the three-band mode did), so the opener shows the new preview at once,
  bool fl_redraw_2D = false;
  // after reading the planes again when the mask band or the three-band mode changed.
  bool fl_import_2D = false;

  QComboBox *ComboBox_DataType, *ComboBox_interleave, *ComboPrv;
  QLineEdit *Edit_G, *Edit_R, *Edit_LUT;
  QCheckBox *CheckBox_3bands, *CheckBox_LUT, *CheckBox_JoinBands;
  QPushButton *Button_LUT, *Button_Color;
  dialogs::colour_swatch* ShapeMask;
  QLabel* Label_image_open;  // why the layout fields are disabled

 protected:
  void apply_extra() override;

 private:
  void three_bands_changed();
  void Button_LUTClick();
  void Button_ColorClick();
  // The copies of the green and red band: the blue band in one-band mode.
  int band_G_ = 0, band_R_ = 0;
  std::string lut_file_;
  // The settings as the dialog opened, for the redraw decision.
  int samples_, lines_, bands_, offset_, band_B_, band_mask_, old_G_, old_R_;
  bool rgb_mode_;
};

// After OK and set_temp_parameters: when the shown image can be redrawn (fl_redraw_2D), rebuilds
// its mask (a result image's from its iteration band), planes and preview with the busy cursor,
// reading the planes again for a new mask band or mode (fl_import_2D).
void show_image_options(const TOptions_2D& d);
// The Options menu's "2D": shows the dialog modally; on OK writes the settings and shows them on
// the open image (show_image_options). True on OK.
bool run_image_options(QWidget* parent);

}  // namespace kemu
