// The main window TForm1: an assembly of the plot, its own controls
// (main/window_controls_widget.h), the parameter, fit-result and batch panels and the five menus,
// each a file of its own with its handlers. It brings every control up to date (update_GUI), asks
// before Esc ends the program, and runs the unattended run's calculation from its creation. Reads
// and writes the global state.
//
// How the pieces wire in:
// - Each menu is a struct of its QMenu and QActions (program names as object names, captions as
//   given) in main/<menu>_menu_qt.h, built by create_<menu>_menu(menuBar()) and connected by
//   install_<menu>_menu(menu, window, owner): window is this window as a window_view
//   (gui/view.h: the plot, update_GUI, progress bar, closing), owner its QWidget (parent of the
//   dialogs and the connections' context). A menu's commands go into its own file pair; this
//   window only calls create_ and install_ once (see create_menus).
// - The drivers reach the window as main_view and fit_panels (main/inversion.h); other windows as
//   main_window_view() (gui/view.h). Nothing outside includes this header except main.cpp and
//   the tests.
// - Menu items that the window's creation hides are hidden here (FormCreate); a menu file keeps
//   the visibility its commands change.
#pragma once

#include <QMainWindow>
#include <QSize>

#include "gui/view.h"
#include "main/display_menu_qt.h"
#include "main/file_menu_qt.h"
#include "main/help_menu_qt.h"
#include "main/inversion.h"
#include "main/options_menu_qt.h"
#include "main/startup.h"
#include "main/tools_menu_qt.h"
#include "main/window_controls_widget.h"

class QCloseEvent;
class QEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace kemu {

class PlotWidget;
class TFrame_p;
class TFrame_Res;
class TFrameBatch;

class TForm1 : public QMainWindow, public window_view, public fit_panels {
  Q_OBJECT

 public:
  // Builds the controls and runs FormCreate at once (in an unattended run that is the whole
  // calculation).
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  void FormCreate();
  // Runs the calculation the mode flags select; "invert spectra" without a loaded measurement
  // only says so.
  void StartButtonClick();
  // Every visibility from the settings, the rows active for spec_type, the panels' values; the
  // plot is redrawn once the picture is gone.
  void update_GUI() override;
  // Places the panels and controls from the layout sizes; repaints once the picture is gone.
  void FrameGroesse();
  // Drops the start-up picture for good.
  void Inactivate_Background();

  // ---- window_view ----
  // The first full repaint drops the start-up picture; every full repaint places the counter.
  void Zeichne() override;
  void Zeichne_Kurve(int nr) override;
  void Zeichne_Punkte(int nr) override;
  void Legend_par(colour c, const std::string& text, int yofs) override;
  void draw_frame_left_edge() override;
  void show_counter(const std::string& text, bool visible) override;
  // The plot without the counter and the progress bar over it.
  bool SavePlotWindow(const std::string& file_name) override;
  void show_progress(int position, int maximum) override;
  void hide_progress() override;
  void image_window_changed() override;
  void close_window() override;
  void parameters_changed() override;
  void plot_options_changed() override;

  // ---- fit_panels ----
  void show_fit_results() override;
  void update_actual() override;
  void update_parameterlist() override;
  void show_gray_panel() override;
  // update_GUI without the redraw: a fit has drawn the plot just before.
  void update_controls() override;

  // ---- the client area ----
  PlotWidget* Plot = nullptr;         // the client area, on which the plot is drawn
  QWidget* client = nullptr;          // the same widget, as the parent of the controls
  QLabel* ImageBackground = nullptr;  // start-up picture over the plot area
  bool show_bkgrd = false;            // ImageBackground is still shown
  window_controls Controls;           // spectrum-type list, Start, model check boxes
  QProgressBar* ProgressBar1 = nullptr;
  QLineEdit* Counter = nullptr;  // progress of a forward series, over the plot's top right corner
  TFrame_p* Frame_r1 = nullptr;
  TFrame_Res* Frame_Res1 = nullptr;
  TFrameBatch* Frame_Batch1 = nullptr;

  // ---- menus ----
  file_menu FileMenu;
  display_menu DisplayMenu;
  options_menu OptionsMenu;
  tools_menu ToolsMenu;
  help_menu HelpMenu;

  // The size FormCreate gave the window.
  window_geometry layout;

 protected:
  // The window does not close while a calculation runs.
  void closeEvent(QCloseEvent* e) override;
  // Esc asks "Programm beenden?"; Yes closes the window.
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void create_controls();
  void create_menus();
  // FrameGroesse without the repaint.
  void lay_out();
  // The counter inside the top right corner of the plot frame of the last full repaint.
  void place_counter();
  // The counter's background is the plot's, color_bk.
  void colour_counter();
  QSize laid_out_size;  // client size of the last lay_out
};

}  // namespace kemu
