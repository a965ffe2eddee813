// "Display options": x and y range of the plot, autoscale, grid and subgrid, dots with their limit
// and size, file name and path in the legend, and the background colour. set_temp_parameters
// writes plot_xmin, plot_xmax, plot_ymin, plot_ymax, fl_autoscale, fl_grid, fl_subgrid, fl_dots,
// dot_max_n, dot_size, fl_ShowFilename, fl_path and color_bk; the opener then gives the series
// counter the background colour and redraws the plot.
#pragma once

#include "dialogs/dialog_bindings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kemu::dialogs {

class TFormDisplay : public option_dialog {
 public:
  explicit TFormDisplay(QWidget* parent = nullptr);

  QLineEdit *Edit_xmin, *Edit_xmax, *Edit_ymin, *Edit_ymax, *EditNmax, *EditDotSize;
  QCheckBox *CheckBoxAutoscale, *CheckBoxGrid, *CheckBoxSubgrid, *CheckBoxDots, *CheckBoxFileName,
      *CheckBoxPath;
  colour_swatch* ShapeBk;
  QPushButton* ButtonBk;

 private:
  void YGray();
  void grid_changed();
  void choose_background();
  QLabel *label_ymin_, *label_ymax_, *label_nmax_, *label_dot_size_;
};

}  // namespace kemu::dialogs
