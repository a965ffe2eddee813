#include "main/file_menu_qt.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/paths.h"
#include "core/platform.h"
#include "core/plot_helpers.h"
#include "core/settings_reader.h"
#include "core/settings_writer.h"
#include "core/spectra_tables.h"
#include "core/state.h"
#include "gui/event_guard_qt.h"
#include "gui/platform_qt.h"
#include "gui/view.h"
#include "image/envi_header.h"
#include "image/image_file.h"
#include "image/image_view.h"
#include "image/image_window.h"
#include "image/pixel_selection.h"
#include "image/result_display.h"
#include "main/file_commands.h"
#include "main/menu_items_qt.h"
#include "main/settings_reload.h"
#include "model/guards.h"

namespace kemu {

namespace {

// "*.ext" of a file name, "*" when it has none.
std::string extension_mask(const std::string& path) {
  const std::string name = file_name_of(path);
  const std::size_t dot = name.rfind('.');
  return "*" + (dot == std::string::npos ? std::string() : name.substr(dot));
}

bool confirmed(const std::string& question) {
  return the_platform().ask("", question, false, answer::yes) == answer::yes;
}

// The planes and preview of the file just opened (or its picture) in the image window.
void show_loaded_image(image_kind kind, const QImage& picture, const int (&stored)[4]) {
  if (kind == image_kind::picture) {
    Format_2D->show_picture(picture);
    cube_RGB.resize(hsi_samples, hsi_lines, 4);
    // A picture has no spectra to fit: Start does nothing while it is shown.
    flag_invert = flag_batch = flag_readfile = false;
  } else {
    if (kind == image_kind::result) hsi_scale_factor = 1;
    import_RGB();
    if (kind == image_kind::result) mask_fitted_pixels();
    Format_2D->redraw_image();
    if (fl_load_avg && stored[2] > stored[0] && stored[3] > stored[1]) {
      rect_x1 = stored[0];
      rect_y1 = stored[1];
      rect_x2 = stored[2];
      rect_y2 = stored[3];
      Format_2D->average_spectrum();
      Format_2D->draw_rectangle(rect_x1, rect_x2 - 1, rect_y1, rect_y2 - 1, 0xFFFFFF);
    }
    flag_fw_values = false;
  }
}

}  // namespace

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
  connect_guarded(m.LoadSpec, &QAction::triggered, owner, [&window] { LoadSpecClick(window); });
  connect_guarded(m.Load_img, &QAction::triggered, owner,
                  [&m, &window, owner] { Load_imgClick(m, window, owner); });
  connect_guarded(m.Speichern2, &QAction::triggered, owner, [] { Speichern2Click(); });
  connect_guarded(m.Save_Img, &QAction::triggered, owner, [] { Save_ImgClick(); });
  connect_guarded(m.LoadINIfile1, &QAction::triggered, owner,
                  [&window] { LoadINIfile1Click(window); });
  connect_guarded(m.SaveINIfile1, &QAction::triggered, owner, [] { SaveINIfile1Click(); });
  connect_guarded(m.Beenden1, &QAction::triggered, owner, [&window] { window.close_window(); });
}

void LoadSpecClick(window_view& window) {
  const std::string previous = resolve_path(measurement->FName);
  const std::string mask = extension_mask(previous);
  file_dialog d;
  d.title = "Load spectrum";
  d.filter = "Previous spectrum (" + mask + ")|" + mask + "|All files (*.*)|*.*|";
  d.initial_folder = folder_of(previous);
  d.proposed_name = previous;
  const std::vector<std::string> chosen = the_platform().open_files(d);
  if (chosen.empty()) return;
  load_measurement(chosen.front());
  Farben1();
  window.Zeichne();
  window.update_GUI();
}

// Pictures are shown as they are; images of samples get their header, display planes, mask and
// preview.
void Load_imgClick(file_menu& m, window_view& window, QWidget* owner) {
  close_image_window();
  std::string path = resolve_path(hsi_file->FName);
  if (!hide_main_form) {
    const std::string mask = extension_mask(path);
    file_dialog d;
    d.title = "Load image";
    d.filter = "Previous image type (" + mask + ")|" + mask +
               "|HSI files (*.bil;*.bsq)|*.bil;*.bsq|Fit results (*.fit)|*.fit|"
               "Grafik files (*.jpg;*.bmp;*.ico;*.emf;*.wmf)|*.jpg;*.bmp;*.ico;*.emf;*.wmf|"
               "All files (*.*)|*.*";
    d.initial_folder = folder_of(path);
    d.proposed_name = path;
    const std::vector<std::string> chosen = the_platform().open_files(d);
    if (chosen.empty()) return;
    path = chosen.front();
  } else if (hsi_file->FName.find_first_not_of(" \t") == std::string::npos) {
    // Said as the settings row that names no image, not as an image of no name.
    throw io_error(no_file_name_text(hsi_file->FName));
  }
  const image_kind kind = kind_of_image(path);
  if (kind == image_kind::metafile)
    throw io_error("EMF and WMF pictures cannot be read by this program: " + path);
  // The unattended run opens its image to invert it, which a picture cannot be.
  if (hide_main_form && kind == image_kind::picture)
    throw io_error("The picture " + path + " has no spectra to invert.");
  QImage picture;
  if (kind == image_kind::picture && !picture.load(to_qt(path)))
    throw io_error("Cannot read the picture " + path);

  the_platform().set_busy(true);
  keep_grid_settings();
  const std::string previous_image = hsi_file->FName;
  hsi_file->FName = path;
  if (Format_2D == nullptr) new TFormat_2D(owner);
  Format_2D->setWindowTitle(to_qt(file_name_of(path)));
  flag_mapinfo = false;
  keep_display_bands();
  const int channels_before = Nchannels;
  // A picture has no header; its size is the picture's.
  if (kind == image_kind::picture) {
    hsi_samples = picture.width();
    hsi_lines = picture.height();
  } else if (fl_ENVI) {
    // A refused header, as an image that fails to read below, leaves the image settings as they
    // were, the image's name among them.
    try {
      Read_Envi_Header(path);
    } catch (...) {
      hsi_file->FName = previous_image;
      throw;
    }
  } else {
    // The settings describe little-endian samples; a byte order is only a header's.
    hsi_byte_order = 0;
  }
  if (kind == image_kind::result) choose_result_bands(path);
  // Bands without wavelengths (a result image's) replace the channels without a new grid: the
  // curves shown were of the channels before.
  if (Nchannels != channels_before) empty_plot();
  // The stored rectangle of the last image, averaged again with fl_load_avg when it fits.
  if (sel_y2 > hsi_lines || sel_x2 > hsi_samples) sel_x1 = sel_y1 = sel_x2 = sel_y2 = 0;
  const int stored[4] = {sel_x1, sel_y1, sel_x2, sel_y2};
  Format_2D->FormCreate(hsi_samples, hsi_lines);
  // An image that fails to read leaves image mode again, with nothing half shown.
  try {
    show_loaded_image(kind, picture, stored);
  } catch (...) {
    Format_2D->FormClose();
    hsi_file->FName = previous_image;
    the_platform().set_busy(false);
    throw;
  }
  if (!hide_main_form) {
    Format_2D->show();
    flag_image = true;
    m.Save_Img->setVisible(enable_2D && flag_image);
    window.update_GUI();
    the_platform().set_busy(false);
  }
  if (kind != image_kind::picture) warn_bands_beyond_image();
}

void Speichern2Click() {
  // A table of wavelengths without values would be no spectrum.
  if (nspectra < 1) {
    the_platform().show_message(message_kind::information, "",
                                "The plot shows no spectrum: there is nothing to save.");
    return;
  }
  file_dialog d;
  d.title = "Save spectrum";
  d.initial_folder = dir_svFwd.empty() ? program_folder : resolve_path(dir_svFwd);
  const std::string chosen = the_platform().save_file(d);
  if (chosen.empty()) return;
  write_spectra_table(chosen);
  dir_svFwd = folder_of(chosen);
}

void Save_ImgClick() {
  if (Format_2D == nullptr || !flag_image) return;
  const std::string proposed = proposed_image_name();
  file_dialog d;
  d.title = "Save image";
  d.filter = "Bitmap (*.bmp)|*.bmp";
  d.initial_folder = folder_of(proposed);
  d.proposed_name = proposed;
  const std::string chosen = the_platform().save_file(d);
  if (chosen.empty()) return;
  const QImage shown = Format_2D->picture_shown() ? Format_2D->Image_in->pixmap().toImage()
                                                  : Format_2D->TheGraphic();
  if (shown.isNull()) throw io_error("No image is shown that could be saved to " + chosen);
  if (!shown.save(to_qt(chosen), "BMP")) throw io_error("Cannot write the bitmap " + chosen);
}

void LoadINIfile1Click(window_view& window) {
  if (!confirmed("Load parameters from INI file ?")) return;
  // The settings give the wavelength grid and the image layout anew, which a shown image would
  // no longer match: its bands would be fitted at other wavelengths.
  if (Format_2D != nullptr && flag_image) {
    const std::string image = hsi_file->FName;
    close_image_window();
    the_platform().show_message(message_kind::information, "",
                                "The image " + image +
                                    " was closed: the settings give the wavelength grid and the "
                                    "image layout anew. Open it again with File > Load image.");
  }
  reload_settings(settings_file_path());
  window.update_GUI();
}

void SaveINIfile1Click() {
  if (!confirmed("Save actual parameters as default values?")) return;
  if (!flag_2D) {
    save_INI();
    return;
  }
  // The open image's grid, modes and display bands are its own, in effect until it closes.
  const settings_snapshot image_settings;
  const at_exit back([&image_settings] { image_settings.restore(); });
  put_back_replaced_settings();
  put_back_display_bands();
  save_INI();
}

void close_image_window() {
  if (Format_2D == nullptr) return;
  Format_2D->FormClose();
  Format_2D->hide();
}

}  // namespace kemu
