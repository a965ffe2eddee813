#include "main/file_menu_qt.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <cctype>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/paths.h"
#include "core/platform.h"
#include "core/spectra_tables.h"
#include "core/state.h"
#include "image/envi_header.h"
#include "image/image_file.h"
#include "image/image_view.h"
#include "image/image_window.h"
#include "main/event_guard_qt.h"
#include "main/menu_items_qt.h"
#include "main/platform_qt.h"
#include "main/view.h"

namespace kemu {

file_menu create_file_menu(QMenuBar* bar) {
  file_menu m;
  m.Datei1 = add_menu(bar, "Datei1", "&File");
  m.LoadSpec = add_item(m.Datei1, "LoadSpec", "&Load");
  m.Load_img = add_item(m.Datei1, "Load_img", "Load image");
  m.Speichern2 = add_item(m.Datei1, "Speichern2", "&Save");
  m.Save_Img = add_item(m.Datei1, "Save_Img", "Save image");
  add_separator(m.Datei1, "N2");
  m.LoadINIfile1 = add_item(m.Datei1, "LoadINIfile1", "Load INI-file");
  m.SaveINIfile1 = add_item(m.Datei1, "SaveINIfile1", "Save INI-file");
  add_separator(m.Datei1, "N1");
  m.Beenden1 = add_item(m.Datei1, "Beenden1", "E&xit");
  return m;
}

void install_file_menu(file_menu& m, window_view& window, QWidget* owner) {
  connect_guarded(m.Load_img, &QAction::triggered, owner,
                  [&m, &window, owner] { Load_imgClick(m, window, owner); });
  connect_guarded(m.Beenden1, &QAction::triggered, owner, [&window] { window.close_window(); });
}

// Pictures are shown as they are; images of samples get their header, display planes, mask and
// preview.
void Load_imgClick(file_menu& m, window_view& window, QWidget* owner) {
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
  if (Format_2D == nullptr) new TFormat_2D(owner);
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
    m.Save_Img->setVisible(enable_2D && flag_image);
    window.update_GUI();
    the_platform().set_busy(false);
  }
}

}  // namespace kemu
