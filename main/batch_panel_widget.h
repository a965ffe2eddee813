// The batch panel TFrameBatch (Frame_Batch1) at the bottom right of the main window: three batch
// rows (parameter, from, to, steps, log) that define a forward series, and the three mode boxes
// that decide what Start does ("invert spectra", "batch mode", "read from file"; with an image
// window open "invert image", "invert area", "invert spectrum"). Reads and writes batch_par1..3,
// batch_start1..3, batch_end1..3, batch_steps1..3, batch_log1..3, flag_invert, flag_batch,
// flag_readfile and flag_fw_values; reads flag_2D, meas_loaded and, for the boxes it offers in
// image mode, image_area_chosen and image_pixel_chosen.
#pragma once

#include <QFrame>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace kemu {

class TFrameBatch : public QFrame {
  Q_OBJECT

 public:
  explicit TFrameBatch(QWidget* parent = nullptr);

  // Lists "none" and the 50 parameter names, then shows the settings.
  void FormCreate();
  // Leaves "none", parameters 1 to 39 and, last, "f_nw" (stored as 40) in each list.
  void trim_parameter_lists();
  // Shows the settings, the captions and boxes of the mode; stored values stay as they are.
  void update_parameterlist();
  // Runs after a mode box was clicked and its switch stored (the main window's update_GUI).
  std::function<void()> mode_changed;

  std::array<QComboBox*, 3> ComboPar{};
  std::array<QLineEdit*, 3> Start{};
  std::array<QLineEdit*, 3> End{};
  std::array<QLineEdit*, 3> Steps{};
  std::array<QCheckBox*, 3> Log{};
  QCheckBox* CheckInvert = nullptr;
  QCheckBox* CheckBatch = nullptr;
  QCheckBox* CheckReadFile = nullptr;
  // Covers the batch rows while they do not apply.
  QWidget* PanelGray = nullptr;

 private:
  void CheckInvertClick();
  void CheckBatchClick();
  void CheckReadFileClick();
  void LogClick(int row);
};

}  // namespace kemu
