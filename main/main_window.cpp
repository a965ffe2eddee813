#include "main/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/parameters.h"
#include "core/paths.h"
#include "core/platform.h"
#include "core/spectra_tables.h"
#include "core/state.h"
#include "image/envi_header.h"
#include "image/image_file.h"
#include "image/image_view.h"
#include "image/image_window.h"
#include "main/event_guard_qt.h"
#include "main/start_dispatch.h"
#include "main/platform_qt.h"
#include "main/plot_widget.h"

namespace kemu {

TForm1* Form1 = nullptr;

namespace {

// The list holds all ten spectrum types while FormCreate selects the stored one; the last two
// are removed afterwards.
const char* const spectrum_type_items[] = {"Downwelling irradiance",
                                           "Upwelling radiance",
                                           "Remote sensing reflectance",
                                           "Irradiance reflectance",
                                           "Specular reflectance",
                                           "Absorption",
                                           "Attenuation",
                                           "Bottom reflectance",
                                           "Downwelling irradiance (old)",
                                           "Test"};

struct menu_item {
  QAction* TForm1::*item;
  const char* name;
  const char* caption;
};

QAction* add_item(QMenu* menu, const char* name, const char* caption) {
  QAction* a = menu->addAction(QString::fromUtf8(caption));
  a->setObjectName(QString::fromLatin1(name));
  return a;
}

QMenu* add_menu(QWidget* parent_menu, const char* name, const char* caption) {
  QMenu* m = nullptr;
  if (auto* bar = qobject_cast<QMenuBar*>(parent_menu))
    m = bar->addMenu(QString::fromUtf8(caption));
  else
    m = static_cast<QMenu*>(parent_menu)->addMenu(QString::fromUtf8(caption));
  m->setObjectName(QString::fromLatin1(name));
  return m;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  Form1 = this;
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("KEMU4"));
  create_menus();
  create_controls();
  run_guarded([this] { FormCreate(); });
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::create_menus() {
  QMenuBar* bar = menuBar();
  const auto fill = [this](QMenu* menu, std::initializer_list<menu_item> items) {
    for (const menu_item& i : items) {
      if (i.item == nullptr) {
        menu->addSeparator()->setObjectName(QString::fromLatin1(i.name));
        continue;
      }
      this->*i.item = add_item(menu, i.name, i.caption);
    }
  };

  Datei1 = add_menu(bar, "Datei1", "&File");
  fill(Datei1, {{&TForm1::LoadSpec, "LoadSpec", "&Load"},
                {&TForm1::Load_img, "Load_img", "Load image"},
                {&TForm1::Speichern2, "Speichern2", "&Save"},
                {&TForm1::Save_Img, "Save_Img", "Save image"},
                {nullptr, "N2", "-"},
                {&TForm1::LoadINIfile1, "LoadINIfile1", "Load INI-file"},
                {&TForm1::SaveINIfile1, "SaveINIfile1", "Save INI-file"},
                {nullptr, "N1", "-"},
                {&TForm1::Beenden1, "Beenden1", "E&xit"}});

  // The Display items come with the Display menu; here only those the creation hides.
  Display2 = add_menu(bar, "Display2", "&Display");
  Display_phytoplankton = add_menu(Display2, "Display_phytoplankton", "&phytoplankton");
  fill(Display_phytoplankton,
       {{&TForm1::bb01, "bb01", "bb[0]"}, {&TForm1::EEM_phy, "EEM_phy", "EEM"}});
  Display_Gelbstoff = add_menu(Display2, "Display_Gelbstoff", "&Gelbstoff");
  fill(Display_Gelbstoff, {{&TForm1::EEM_Y, "EEM_Y", "EEM"}});
  Display_atmosphere = add_menu(Display2, "Display_atmosphere", "&atmosphere");
  fill(Display_atmosphere, {{nullptr, "N3", "-"},
                            {&TForm1::tA2, "tA2", "tA"},
                            {&TForm1::tR1, "tR1", "tR"},
                            {&TForm1::tM2, "tM2", "tM"},
                            {&TForm1::tC1, "tC1", "tC"}});

  Bearbeiten1 = add_menu(bar, "Bearbeiten1", "&Options");
  fill(Bearbeiten1, {{&TForm1::Models1, "Models1", "&Models"},
                     {&TForm1::Data1, "Data1", "&Forward calculation"}});
  Inverscalculation1 = add_menu(Bearbeiten1, "Inverscalculation1", "&Invers calculation");
  fill(Inverscalculation1,
       {{&TForm1::Fittuning1, "Fittuning1", "Fit  &tuning"},
        {&TForm1::Definefitparameters1, "Definefitparameters1", "Fit &parameters"},
        {&TForm1::Reconstructionmode1, "Reconstructionmode1", "&Reconstruction mode"}});
  fill(Bearbeiten1, {{&TForm1::Dataformatnew1, "Dataformatnew1", "Data format"},
                     {&TForm1::Directories1, "Directories1", "Directories"},
                     {&TForm1::Display1, "Display1", "&Display"},
                     {&TForm1::General1, "General1", "&General"},
                     {&TForm1::Opt_2D, "Opt_2D", "2D"}});

  Tools = add_menu(bar, "Tools", "&Tools");
  fill(Tools, {{&TForm1::Rbottom, "Rbottom", "derive bottom reflectance"},
               {&TForm1::BSQBIL1, "BSQBIL1", "BSQ > BIL"},
               {&TForm1::regression1, "regression1", "regression"},
               {&TForm1::CalVal1, "CalVal1", "CalVal"},
               {&TForm1::Subtract1, "Subtract1", "Subtract HSI"},
               {&TForm1::averagespectra1, "averagespectra1", "average spectra"},
               {&TForm1::heatmap1, "heatmap1", "heatmap"},
               {&TForm1::statistics1, "statistics1", "statistics"},
               {&TForm1::banddemo1, "banddemo1", "explore bands"}});

  Help1 = add_menu(bar, "Help1", "&Help");
  fill(Help1, {{&TForm1::Manual, "Manual", "Manual"},
               {&TForm1::Anleitung1, "Anleitung1", "Anleitung"},
               {&TForm1::About1, "About1", "&About"}});
}

void TForm1::create_controls() {
  Plot = new PlotWidget(this);
  client = Plot;
  client->setObjectName(QStringLiteral("client"));
  setCentralWidget(client);
  client->installEventFilter(this);

  ImageBackground = new QLabel(client);
  ImageBackground->setObjectName(QStringLiteral("ImageBackground"));

  // Panel placeholders; the panels replace them.
  const auto panel = [this](const char* name) {
    auto* w = new QWidget(client);
    w->setObjectName(QString::fromLatin1(name));
    return w;
  };
  Frame_r1 = panel("Frame_r1");
  Frame_Res1 = panel("Frame_Res1");
  Frame_Batch1 = panel("Frame_Batch1");

  ComboBox = new QComboBox(client);
  ComboBox->setObjectName(QStringLiteral("ComboBox"));
  for (const char* item : spectrum_type_items) ComboBox->addItem(QString::fromLatin1(item));

  StartButton = new QPushButton(QStringLiteral("Start"), client);
  StartButton->setObjectName(QStringLiteral("StartButton"));
  connect_calculation(StartButton, &QPushButton::clicked, this, [this] { StartButtonClick(); });
  connect_guarded(Load_img, &QAction::triggered, this, [this] { Load_imgClick(); });

  const auto check = [this](const char* name, const char* caption) {
    auto* c = new QCheckBox(QString::fromLatin1(caption), client);
    c->setObjectName(QString::fromLatin1(name));
    return c;
  };
  CheckShallow = check("CheckShallow", "shallow water");
  CheckBoxaW = check("CheckBoxaW", "include pure water");
  CheckAbove = check("CheckAbove", "above water");
  CheckBoxL = check("CheckBoxL", "radiance sensor");
  CheckSurface = check("CheckSurface", "wavelength dependent surface reflections");
  CheckFresnel = check("CheckFresnel", "calculate rho_L from viewing angle");

  Label_calc_Rbottom =
      new QLabel(QStringLiteral("No fit! Calculation of bottom reflectance activated."), client);
  Label_calc_Rbottom->setObjectName(QStringLiteral("Label_calc_Rbottom"));
  Label_calc_Rbottom->setStyleSheet(QStringLiteral("color: red"));
  Label_calc_Rbottom->hide();  // never shown

  ProgressBar1 = new QProgressBar(client);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->hide();  // shown by the image runs only

  Counter = new QLineEdit(client);
  Counter->setObjectName(QStringLiteral("Counter"));
  Counter->setReadOnly(true);
  Counter->setFrame(false);
  Counter->setAlignment(Qt::AlignRight);
  Counter->setFocusPolicy(Qt::NoFocus);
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
      Load_imgClick();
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
  ComboBox->setCurrentIndex(spec_type < ComboBox->count() ? spec_type : -1);
  ProgressBar1->hide();
  init_parameter_names();
  create_batch_panel();
  create_result_panel();
  create_parameter_panel();
  // Menus: the image items only with the image functions; Tools and a few items for good.
  Load_img->setVisible(enable_2D);
  Save_Img->setVisible((enable_2D || flag_EEM) && flag_image);
  Tools->menuAction()->setVisible(false);
  bb01->setVisible(false);
  EEM_phy->setVisible(false);
  EEM_Y->setVisible(false);
  flag_private = false;
  Opt_2D->setVisible(enable_2D);
  Frame_Res1->setVisible(flag_invert && !flag_batch && flag_readfile);
  // Setting a box runs its click handler once the handlers are connected.
  CheckAbove->setChecked(flag_above);
  CheckFresnel->setChecked(flag_Fresnel);
  CheckBoxaW->setChecked(flag_aW);
  CheckBoxL->setChecked(flag_L);
  CheckAbove->hide();
  CheckFresnel->hide();
  CheckBoxaW->hide();
  CheckBoxL->hide();
  CheckSurface->hide();
  // The parameter panel shows forward values unless inverting.
  flag_fw_values = !flag_invert;
  show_bkgrd = true;
  Counter->hide();
  QPalette counter_colours = Counter->palette();
  counter_colours.setColor(QPalette::Base, to_qcolor(color_bk));
  Counter->setPalette(counter_colours);
  // Reflectances and radiances carry fluorescence only when it was computed.
  if (!flag_fluo) {
    Lf->y.fill(0);
    Rrsf->y.fill(0);
  }
  Anleitung1->setVisible(false);
  Manual->setVisible(false);
  // Types 8 and 9 are not offered; a stored 8 keeps its value with no item selected.
  ComboBox->removeItem(9);
  ComboBox->removeItem(8);
  if (spec_type == 9) {
    ComboBox->setCurrentIndex(3);
    spec_type = 3;
  } else if (spec_type > 7) {
    ComboBox->setCurrentIndex(-1);
  }
  trim_batch_parameter_lists();
  tA2->setVisible(false);
  tR1->setVisible(false);
  tM2->setVisible(false);
  tC1->setVisible(false);
  update_GUI();
}

// "Load image": the file from the dialog, or in an unattended run the image the settings name,
// whose window then stays hidden. Pictures are shown as they are; images of samples get their
// header, display planes, mask and preview.
void TForm1::Load_imgClick() {
  if (Format_2D != nullptr) {
    Format_2D->FormClose();
    Format_2D->hide();
  }
  std::string path = resolve_path(hsi_file->FName);
  const std::string name = file_name_of(path);
  const std::size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
  if (!hide_main_form) {
    file_dialog d;
    d.title = "Load image";
    d.filter = "Previous image type (*" + extension + ")|*" + extension +
               "|HSI files (*.bil;*.bsq)|*.bil;*.bsq|Fit results (*.fit)|*.fit|"
               "Grafik files (*.jpg;*.bmp;*.ico;*.emf;*.wmf)|*.jpg;*.bmp;*.ico;*.emf;*.wmf|"
               "All files (*.*)|*.*";
    d.initial_folder = folder_of(path);
    d.proposed_name = path;
    const std::vector<std::string> chosen = the_platform().open_files(d);
    if (chosen.empty()) return;
    path = chosen.front();
  }
  the_platform().set_busy(true);
  keep_grid_settings();
  hsi_file->FName = path;
  if (Format_2D == nullptr) new TFormat_2D(this);
  Format_2D->setWindowTitle(to_qt(file_name_of(path)));
  flag_mapinfo = false;
  if (fl_ENVI) Read_Envi_Header(path);
  if (sel_y2 >= hsi_lines - 1 || sel_x2 >= hsi_samples - 1) sel_x1 = sel_y1 = sel_x2 = sel_y2 = 0;
  Format_2D->FormCreate(hsi_samples, hsi_lines);
  // The extension in capitals, cut to four characters, tells the kind of file.
  const std::string chosen_name = file_name_of(path);
  const std::size_t kind_at = chosen_name.rfind('.');
  std::string kind = kind_at == std::string::npos ? std::string() : chosen_name.substr(kind_at, 4);
  for (char& c : kind) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (kind == ".JPG" || kind == ".BMP" || kind == ".ICO" || kind == ".EMF" || kind == ".WMF") {
    const QImage picture(to_qt(path));
    if (picture.isNull()) throw io_error("Cannot read the picture " + path);
    Format_2D->Image_in->setPixmap(QPixmap::fromImage(picture));
    Format_2D->Image_in->resize(picture.size());
    hsi_samples = picture.width();
    hsi_lines = picture.height();
    cube_RGB.resize(hsi_samples, hsi_lines, 4);
  } else {
    if (kind == ".FIT") hsi_scale_factor = 1;
    import_RGB();
    Format_2D->create_RGB(0, hsi_lines - 1);
    Format_2D->PreviewHSI(hsi_samples, hsi_lines);
    flag_fw_values = false;
  }
  if (!hide_main_form) {
    Format_2D->show();
    flag_image = true;
    Save_Img->setVisible(enable_2D && flag_image);
    update_GUI();
    the_platform().set_busy(false);
  }
}

// The unattended run ends after it.
void TForm1::StartButtonClick() {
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
  QPalette colours = Counter->palette();
  colours.setColor(QPalette::Base, to_qcolor(color_bk));
  Counter->setPalette(colours);
  Counter->setText(to_qt(text));
  Counter->setVisible(visible);
  if (visible) Counter->repaint();
}

bool TForm1::SavePlotWindow(const std::string& file_name) {
  return Plot->SavePlotWindow(file_name);
}

void TForm1::place_counter() {
  const plot_rect& r = Plot->RectArea;
  Counter->move(r.right - Counter->width() - 20, r.top + 20);
}

// Brings the controls in line with the state; filled by the main-window controls' module.
void TForm1::update_GUI() {}

// Places the panels (placeholders until they land) and controls from the layout sizes, then
// repaints once the start-up picture is gone.
void TForm1::FrameGroesse() {
  laid_out_size = client->size();
  const int h = client->height();
  const int w = client->width();
  if (ImageBackground != nullptr) ImageBackground->setGeometry(0, 0, w, h);
  const int param_height =
      std::min(param_frame_height + (flag_private ? private_rows_height : 0), h);
  Frame_r1->setGeometry(4, h - param_height, panel_width - 8, param_height);
  const int left = panel_width + plot_margin_left;
  ComboBox->setGeometry(left, h - bottom_panel_height, ComboBox->sizeHint().width(),
                        ComboBox->sizeHint().height());
  StartButton->setGeometry(left, ComboBox->geometry().bottom() + 1 + control_gap,
                           StartButton->sizeHint().width(), StartButton->sizeHint().height());
  const auto below = [](const QWidget* w, int gap) { return w->geometry().bottom() + 1 + gap; };
  const auto place = [](QCheckBox* c, int x, int y) {
    c->setGeometry(x, y, c->sizeHint().width(), c->sizeHint().height());
  };
  place(CheckShallow, left, below(StartButton, control_gap));
  place(CheckBoxaW, left, CheckShallow->y());
  place(CheckAbove, left, below(CheckShallow, 2));
  place(CheckBoxL, left, CheckAbove->y());
  place(CheckSurface, left, below(CheckAbove, 2));
  place(CheckFresnel, left, below(CheckSurface, 2));
  const int panel_w = std::max(0, w - plot_margin_right - below(CheckSurface, 0) - 200);
  Frame_Batch1->setGeometry(w - plot_margin_right - panel_w, h - batch_frame_height, panel_w,
                            batch_frame_height);
  Frame_Res1->setGeometry(w - plot_margin_right - panel_w,
                          h - batch_frame_height - control_gap - batch_frame_height, panel_w,
                          batch_frame_height);
  ProgressBar1->setGeometry(left, plot_margin_top / 2, 200, ProgressBar1->sizeHint().height());
  Counter->resize(80, Counter->sizeHint().height());
  place_counter();
  if (!show_bkgrd) Zeichne();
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

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
  // The form's resize handler follows the client area, which the menu bar does not cover.
  // A resize that a hidden window delivers late, with the size already laid out, is no resize.
  if (watched == client && e->type() == QEvent::Resize && client->size() != laid_out_size)
    run_guarded([this] { FrameGroesse(); });
  return QMainWindow::eventFilter(watched, e);
}

// The panels' creation routines; filled by the panels' modules.
void TForm1::create_batch_panel() {}
void TForm1::create_result_panel() {}
void TForm1::create_parameter_panel() {}
// Leaves 41 items in each parameter list of the batch panel; filled with the batch panel.
void TForm1::trim_batch_parameter_lists() {}

}  // namespace kemu
