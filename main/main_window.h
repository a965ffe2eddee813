// The main window TForm1: its controls and menus under their program names, the creation handler
// that lays it out for the screen and trims menus and lists, and the unattended run's calculation.
// The plot fills the client area; the three panels and the menu commands are placeholders that
// later modules fill. The window is the calculation drivers' view (main/view.h). Reads and writes
// the global state (core/state.h).
#pragma once

#include <QMainWindow>
#include <QSize>

#include "main/startup.h"
#include "main/view.h"

class QAction;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QEvent;

namespace kemu {

class PlotWidget;

class TForm1 : public QMainWindow, public main_view {
  Q_OBJECT

 public:
  // Builds the controls and runs FormCreate at once (in an unattended run that is the whole
  // calculation). Sets Form1.
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // ---- handlers (placeholders until their modules land) ----
  void FormCreate();
  void Load_imgClick();
  // Runs the calculation the mode flags select (held off input, errors shown).
  void StartButtonClick();
  void update_GUI();
  void FrameGroesse();
  // Drops the start-up picture for good.
  void Inactivate_Background();

  // ---- the drivers' view: the plot, the counter, the plot bitmap ----
  // The first full repaint drops the start-up picture; every full repaint places the counter.
  void Zeichne() override;
  void Zeichne_Kurve(int nr) override;
  void Zeichne_Punkte(int nr) override;
  void Legend_par(colour c, const std::string& text, int yofs) override;
  void draw_frame_left_edge() override;
  void show_counter(const std::string& text, bool visible) override;
  bool SavePlotWindow(const std::string& file_name) override;

  // ---- controls of the client area ----
  PlotWidget* Plot = nullptr;         // the client area, on which the plot is drawn
  QWidget* client = nullptr;          // the same widget, as the parent of the controls
  QLabel* ImageBackground = nullptr;  // start-up picture over the client area
  bool show_bkgrd = false;
  // Spectrum types 0..7. User changes arrive through QComboBox::activated, since the list also
  // changes its index when the program removes items.
  QComboBox* ComboBox = nullptr;
  QPushButton* StartButton = nullptr;
  QCheckBox* CheckAbove = nullptr;
  QCheckBox* CheckSurface = nullptr;
  QCheckBox* CheckShallow = nullptr;
  QCheckBox* CheckBoxaW = nullptr;
  QCheckBox* CheckBoxL = nullptr;
  QCheckBox* CheckFresnel = nullptr;
  QLabel* Label_calc_Rbottom = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QLineEdit* Counter = nullptr;  // progress of a forward series, over the plot's top right corner
  // The parameter, fit-result and batch panels (placeholders).
  QWidget* Frame_r1 = nullptr;
  QWidget* Frame_Res1 = nullptr;
  QWidget* Frame_Batch1 = nullptr;

  // ---- menus ----
  QMenu* Datei1 = nullptr;  // "&File"
  QAction* LoadSpec = nullptr;
  QAction* Load_img = nullptr;
  QAction* Speichern2 = nullptr;
  QAction* Save_Img = nullptr;
  QAction* LoadINIfile1 = nullptr;
  QAction* SaveINIfile1 = nullptr;
  QAction* Beenden1 = nullptr;

  QMenu* Display2 = nullptr;  // "&Display"
  QMenu* Display_phytoplankton = nullptr;
  QMenu* Display_Gelbstoff = nullptr;
  QMenu* Display_atmosphere = nullptr;
  QAction* bb01 = nullptr;
  QAction* EEM_phy = nullptr;
  QAction* EEM_Y = nullptr;
  QAction* tA2 = nullptr;
  QAction* tR1 = nullptr;
  QAction* tM2 = nullptr;
  QAction* tC1 = nullptr;

  QMenu* Bearbeiten1 = nullptr;  // "&Options"
  QAction* Models1 = nullptr;
  QAction* Data1 = nullptr;
  QMenu* Inverscalculation1 = nullptr;
  QAction* Fittuning1 = nullptr;
  QAction* Definefitparameters1 = nullptr;
  QAction* Reconstructionmode1 = nullptr;
  QAction* Dataformatnew1 = nullptr;
  QAction* Directories1 = nullptr;
  QAction* Display1 = nullptr;
  QAction* General1 = nullptr;
  QAction* Opt_2D = nullptr;

  QMenu* Tools = nullptr;  // "&Tools", hidden for good
  QAction* Rbottom = nullptr;
  QAction* BSQBIL1 = nullptr;
  QAction* regression1 = nullptr;
  QAction* CalVal1 = nullptr;
  QAction* Subtract1 = nullptr;
  QAction* averagespectra1 = nullptr;
  QAction* heatmap1 = nullptr;
  QAction* statistics1 = nullptr;
  QAction* banddemo1 = nullptr;

  QMenu* Help1 = nullptr;  // "&Help"
  QAction* Manual = nullptr;
  QAction* Anleitung1 = nullptr;
  QAction* About1 = nullptr;

  // The size FormCreate gave the window.
  window_geometry layout;

 protected:
  // The window does not close while a calculation runs.
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void create_controls();
  void create_menus();
  // Placeholders until the panels land.
  void create_batch_panel();
  void create_result_panel();
  void create_parameter_panel();
  void trim_batch_parameter_lists();
  // The counter inside the top right corner of the plot frame of the last full repaint.
  void place_counter();
  QSize laid_out_size;  // client size of the last FrameGroesse
};

// The main window while it exists.
extern TForm1* Form1;

}  // namespace kemu
