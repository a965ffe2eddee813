// The parameter panel TFrame_p (Frame_r1) at the left of the main window: one row per model
// parameter (47 of the 50), a "Fit?" check box captioned with the parameter's name and an edit
// with its value; the forward values (flag_fw_values) or the fit values, the fit flags, and the
// rows enabled by the records' `active` flags. Typing a value or clicking a box changes the
// parameter record at once; showing values changes none. Reads and writes the parameter records
// and the spectra that follow S, alpha, beta, sun and view.
#pragma once

#include <QFrame>
#include <optional>
#include <string_view>
#include <vector>

#include "core/state.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace kemu {

class TFrame_p : public QFrame {
  Q_OBJECT

 public:
  explicit TFrame_p(QWidget* parent = nullptr);

  struct row {
    const char* name;  // row name: the box is name + "_fit", the edit name + "_0"
    std::string_view parameter;
    Fitparameters* record;
    QCheckBox* box;
    QLineEdit* edit;
  };

  // Captions and hints from the parameter registry, then updte.
  void FormCreate();
  // Lays the panel out and shows all values, then Parameter_enable.
  void updte();
  void update_fw();
  void update_actual();
  void Parameter_enable();
  // The values of the z and zB rows again, of the kind shown: Start sets the depths for its run
  // (deep water: zB 1000) and the fit shows them before they come back.
  void show_depths();
  void handle_private();
  void hide_Quessel();
  void show_Quessel();

  // The row of a parameter name, nullptr for alpha_r, beta_r and gamma_r.
  const row* row_of(std::string_view parameter) const;

  // "Parameter", "Fit?" and "Value" over each of the two columns.
  QLabel* heading[2][3] = {};
  QWidget* PanelGray = nullptr;
  QWidget* PanelGray2 = nullptr;
  QWidget* PanelGrayPriv1 = nullptr;
  QWidget* PanelGrayPriv2 = nullptr;

 private:
  // The handlers of every row's edit (by row index) and box. A text that is no number ("0,5") is
  // marked as the dialogs mark a bad field, and the parameter keeps the value it had before the
  // entry began; a fit value beyond its bounds is stored at the bound and marked alike, its
  // tooltip naming the value stored. A mark stays until the text is mended or the program shows
  // a value there.
  void edit_changed(std::size_t i, const QString& text);
  void fit_clicked(const row& r);
  void show_value(std::string_view parameter, double value, int digits);
  // Puts a text of the program's into an edit: its handler does not run, a mark is cleared.
  static void show_text(QLineEdit* e, const QString& text);
  // The row's fit value (actual) or forward value, or the text that stands for it.
  void show_row(const row& r, bool actual);
  // The value of the kind shown (fw or actual).
  static double& shown(Fitparameters& p);
  void place_rows();

  std::vector<row> rows_;
  // Per row, the shown value when the user began the entry still going on (none between entries).
  std::vector<std::optional<double>> entry_start_;
  int rows_per_column_ = 24;
};

}  // namespace kemu
