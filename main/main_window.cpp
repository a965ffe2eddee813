#include "main/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <string>

#include "core/parameters.h"
#include "core/platform.h"
#include "core/state.h"
#include "gui/event_guard_qt.h"
#include "gui/platform_qt.h"
#include "main/batch_panel_widget.h"
#include "main/parameter_activity.h"
#include "main/parameter_panel_widget.h"
#include "main/plot_widget.h"
#include "main/result_panel_widget.h"
#include "main/start_dispatch.h"

namespace kemu {

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  set_main_window_view(this);
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("KEMU4"));
  create_menus();
  create_controls();
  run_guarded([this] { FormCreate(); });
}

TForm1::~TForm1() {
  if (main_window_view() == this) set_main_window_view(nullptr);
}

void TForm1::create_menus() {
  QMenuBar* bar = menuBar();
  FileMenu = create_file_menu(bar);
  DisplayMenu = create_display_menu(bar);
  OptionsMenu = create_options_menu(bar);
  ToolsMenu = create_tools_menu(bar);
  HelpMenu = create_help_menu(bar);
  install_file_menu(FileMenu, *this, this);
  install_display_menu(DisplayMenu, *this, this);
  install_options_menu(OptionsMenu, *this, this);
  install_tools_menu(ToolsMenu, *this, this);
  install_help_menu(HelpMenu, *this, this);
}

void TForm1::create_controls() {
  Plot = new PlotWidget(this);
  client = Plot;
  client->setObjectName(QStringLiteral("client"));
  setCentralWidget(client);
  client->installEventFilter(this);

  // Until the first plot, the program's logo on the plot's background where the plot will be.
  ImageBackground = new QLabel(client);
  ImageBackground->setObjectName(QStringLiteral("ImageBackground"));
  ImageBackground->setPixmap(QPixmap(QStringLiteral(":/kemu_logo.png")));
  ImageBackground->setAlignment(Qt::AlignCenter);
  ImageBackground->setFrameShape(QFrame::Box);
  ImageBackground->setAutoFillBackground(true);
  QPalette picture = ImageBackground->palette();
  picture.setColor(QPalette::Window, to_qcolor(color_bk));
  picture.setColor(QPalette::WindowText, Qt::black);  // the frame
  ImageBackground->setPalette(picture);
  // Shown from here on, also to the unattended run, which calculates while the window is created:
  // its first full plot takes the picture away.
  show_bkgrd = true;

  Frame_r1 = new TFrame_p(client);
  Frame_Res1 = new TFrame_Res(client);
  Frame_Batch1 = new TFrameBatch(client);
  Frame_Batch1->mode_changed = [this] { update_GUI(); };

  Controls = create_window_controls(client);
  install_window_controls(
      Controls, *this, [this] { Frame_r1->updte(); }, this);
  connect_calculation(Controls.StartButton, &QPushButton::clicked, this,
                      [this] { StartButtonClick(); });

  // Both stay hidden until a run shows them, also in the unattended run's plot bitmap.
  ProgressBar1 = new QProgressBar(client);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->hide();

  Counter = new QLineEdit(client);
  Counter->setObjectName(QStringLiteral("Counter"));
  Counter->setReadOnly(true);
  Counter->setFrame(false);
  Counter->setAlignment(Qt::AlignRight);
  Counter->setFocusPolicy(Qt::NoFocus);
  Counter->hide();
}

void TForm1::FormCreate() {
  // The unattended run calculates before the window is laid out.
  if (hide_main_form) {
    // The plot and its bitmap take the window's size, which the screen does not change here.
    resize(window_width, window_height);
    if (QLayout* l = QMainWindow::layout()) l->activate();
    // The window is never shown, so its resize would only arrive when the plot is copied.
    FrameGroesse();
    // The list file and the series legend name the batch parameters.
    init_parameter_names();
    run_calculation([this] {
      Load_imgClick(FileMenu, *this, this);
      StartButtonClick();
    });
  }

  // Scaling and size for the screen.
  platform& p = the_platform();
  layout = scale_window_layout(p.pixels_per_inch(), p.screen_height());
  setMinimumSize(layout.min_width, layout.min_height);
  resize(std::max(layout.width, layout.min_width), std::max(layout.height, layout.min_height));
  if (layout.align_top) move(x(), 0);
  // Fixed single border: the user cannot resize the window.
  setFixedSize(size());
  // The plot takes its size now, also while the window is not shown yet.
  if (QLayout* l = QMainWindow::layout()) l->activate();

  // The stored spectrum type, while all ten items are in the list.
  QComboBox* types = Controls.ComboBox;
  types->setCurrentIndex(spec_type < types->count() ? spec_type : -1);
  ProgressBar1->hide();
  init_parameter_names();
  Frame_Batch1->FormCreate();
  Frame_Res1->FormCreate();
  Frame_r1->FormCreate();
  // Menus: the image items only with the image functions; Tools and a few items for good.
  FileMenu.Load_img->setVisible(enable_2D);
  FileMenu.Save_Img->setVisible((enable_2D || flag_EEM) && flag_image);
  ToolsMenu.Tools->menuAction()->setVisible(false);
  DisplayMenu.bb01->setVisible(false);
  DisplayMenu.EEM_phy->setVisible(false);
  DisplayMenu.EEM_Y->setVisible(false);
  flag_private = false;
  OptionsMenu.Opt_2D->setVisible(enable_2D);
  Frame_Res1->setVisible(flag_invert && !flag_batch && flag_readfile);
  // The parameter panel shows forward values unless inverting.
  flag_fw_values = !flag_invert;
  Counter->hide();
  colour_counter();
  // Reflectances and radiances carry fluorescence only when it was computed.
  if (!flag_fluo) {
    Lf->y.fill(0);
    Rrsf->y.fill(0);
  }
  HelpMenu.Anleitung1->setVisible(false);
  // Types 8 and 9 are not offered; a stored 8 keeps its value with no item selected.
  types->removeItem(9);
  types->removeItem(8);
  if (spec_type == 9) {
    types->setCurrentIndex(3);
    spec_type = 3;
  } else if (spec_type > 7) {
    types->setCurrentIndex(-1);
  }
  Frame_Batch1->trim_parameter_lists();
  DisplayMenu.tA2->setVisible(false);
  DisplayMenu.tR1->setVisible(false);
  DisplayMenu.tM2->setVisible(false);
  DisplayMenu.tC1->setVisible(false);
  update_GUI();
}

// The unattended run ends after it.
void TForm1::StartButtonClick() {
  const struct run_end {
    TForm1* w;
    ~run_end() {
      w->hide_progress();
      w->Frame_r1->show_depths();
    }
  } at_end{this};
  // The count of an earlier series goes with its curves; a series shows its own.
  Counter->hide();
  kemu::StartButtonClick(*this);
}

void TForm1::Inactivate_Background() {
  show_bkgrd = false;
  delete ImageBackground;
  ImageBackground = nullptr;
  update();
}

void TForm1::Zeichne() {
  if (flag_replot && show_bkgrd) Inactivate_Background();
  Plot->Zeichne();
  if (flag_replot) place_counter();
}

void TForm1::Zeichne_Kurve(int nr) {
  Plot->Zeichne_Kurve(nr);
}

void TForm1::Zeichne_Punkte(int nr) {
  Plot->Zeichne_Punkte(nr);
}

void TForm1::Legend_par(colour c, const std::string& text, int yofs) {
  Plot->Legend_par(c, text, yofs);
}

void TForm1::draw_frame_left_edge() {
  Plot->draw_frame_left_edge();
}

void TForm1::show_counter(const std::string& text, bool visible) {
  colour_counter();
  Counter->setText(to_qt(text));
  Counter->setVisible(visible);
  if (visible) Counter->repaint();
}

bool TForm1::SavePlotWindow(const std::string& file_name) {
  // The bitmap holds the plot only: what the controls over it show belongs to the run.
  const bool counter = !Counter->isHidden(), progress = !ProgressBar1->isHidden();
  Counter->setVisible(false);
  ProgressBar1->setVisible(false);
  const bool saved = Plot->SavePlotWindow(file_name);
  Counter->setVisible(counter);
  ProgressBar1->setVisible(progress);
  return saved;
}

void TForm1::show_progress(int position, int maximum) {
  ProgressBar1->setRange(0, maximum);
  ProgressBar1->setValue(position);
  ProgressBar1->show();
}

void TForm1::hide_progress() {
  ProgressBar1->hide();
}

void TForm1::image_window_changed() {
  if (flag_2D) {
    Frame_Batch1->update_parameterlist();
    return;
  }
  // Back in the mode of before the image: the panel shows the values that mode uses, and the
  // window the controls of no image window.
  FileMenu.Save_Img->setVisible(false);
  flag_fw_values = !flag_invert;
  update_GUI();
}

void TForm1::close_window() {
  close();
}

void TForm1::parameters_changed() {
  Frame_r1->FormCreate();
}

void TForm1::plot_options_changed() {
  colour_counter();
  if (!show_bkgrd) Zeichne();
}

void TForm1::show_fit_results() {
  Frame_Res1->show();
}

void TForm1::update_actual() {
  Frame_r1->update_actual();
}

void TForm1::update_parameterlist() {
  Frame_Res1->update_parameterlist();
}

void TForm1::show_gray_panel() {
  Frame_Batch1->PanelGray->show();
}

void TForm1::colour_counter() {
  QPalette colours = Counter->palette();
  colours.setColor(QPalette::Base, to_qcolor(color_bk));
  Counter->setPalette(colours);
}

void TForm1::place_counter() {
  const plot_rect& r = Plot->RectArea;
  Counter->move(r.right - Counter->width() - 20, r.top + 20);
}

void TForm1::update_GUI() {
  update_controls();
  if (!show_bkgrd) Zeichne();
}

void TForm1::update_controls() {
  Frame_Res1->setVisible((flag_invert && !flag_batch) || flag_2D);
  if (!flag_batch) Counter->hide();
  Frame_Batch1->PanelGray->setVisible((flag_invert && (flag_readfile || !flag_batch)) || flag_2D);
  Frame_Res1->update_parameterlist();
  lay_out();
  if (spec_type == 8) {
    flag_private = true;
    lay_out();
  } else if (spec_type == 9) {
    lay_out();
  }
  set_active(spec_type);
  show_model_boxes(Controls);
  Frame_Batch1->update_parameterlist();
  Frame_r1->updte();
}

void TForm1::FrameGroesse() {
  lay_out();
  if (!show_bkgrd) Zeichne();
}

void TForm1::lay_out() {
  laid_out_size = client->size();
  const int h = client->height();
  const int w = client->width();
  const int left = panel_width + plot_margin_left;
  if (ImageBackground != nullptr)
    ImageBackground->setGeometry(left, plot_margin_top, w - left - plot_margin_right,
                                 h - plot_margin_top - plot_margin_bottom - bottom_panel_height);
  const int param_height =
      std::min(param_frame_height + (flag_private ? private_rows_height : 0), h);
  Frame_r1->setGeometry(4, h - param_height, panel_width, param_height);
  place_window_controls(Controls, left, h - bottom_panel_height);
  // Both panels right-aligned; the fit-result panel lies over the batch rows, which are greyed
  // whenever it is shown.
  Frame_Batch1->move(w - plot_margin_right - Frame_Batch1->width(), h - Frame_Batch1->height());
  Frame_Res1->move(w - plot_margin_right - Frame_Res1->width(),
                   h - Frame_Res1->height() - control_gap);
  Frame_Res1->raise();
  // Beside the Start button, in the band under the plot where it covers no caption.
  const QRect start = Controls.StartButton->geometry();
  ProgressBar1->setGeometry(start.right() + 1 + control_gap, start.top(), 200, start.height());
  Counter->resize(80, Counter->sizeHint().height());
  place_counter();
}

void TForm1::closeEvent(QCloseEvent* e) {
  if (calculation_running()) {
    e->ignore();
    return;
  }
  QMainWindow::closeEvent(e);
  // Closing the main window ends the program, whatever other windows are open.
  if (e->isAccepted()) request_termination(0);
}

void TForm1::keyPressEvent(QKeyEvent* e) {
  if (e->key() != Qt::Key_Escape) {
    QMainWindow::keyPressEvent(e);
    return;
  }
  run_guarded([this] {
    if (the_platform().ask("", "Programm beenden?", true, answer::yes) == answer::yes) close();
  });
}

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
  // The form's resize handler follows the client area, which the menu bar does not cover.
  // A resize that a hidden window delivers late, with the size already laid out, is no resize.
  if (watched == client && e->type() == QEvent::Resize && client->size() != laid_out_size)
    run_guarded([this] { FrameGroesse(); });
  return QMainWindow::eventFilter(watched, e);
}

}  // namespace kemu
