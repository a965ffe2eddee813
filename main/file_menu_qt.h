// The File menu of the main window: its items under their program names and captions, and their
// handlers: load a measured spectrum, open an image or a picture in the image window, save the
// shown curves or the shown image, read the settings file again, save it, and exit. The work
// without the window is in main/file_commands.h and main/settings_reload.h. Reads and writes the
// global state.
#pragma once

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace kemu {

class window_view;

struct file_menu {
  QMenu* Datei1 = nullptr;  // "&File"
  QAction* LoadSpec = nullptr;
  QAction* Load_img = nullptr;
  QAction* Speichern2 = nullptr;
  QAction* Save_Img = nullptr;
  QAction* LoadINIfile1 = nullptr;
  QAction* SaveINIfile1 = nullptr;
  QAction* Beenden1 = nullptr;
};

// Adds the menu to bar.
file_menu create_file_menu(QMenuBar* bar);
// Connects the items to their handlers; window is the main window, owner its widget (parent of
// the windows and dialogs the commands open).
void install_file_menu(file_menu& m, window_view& window, QWidget* owner);

// "Load spectrum": the chosen file becomes the measurement to fit and is plotted. A file that
// cannot be read is reported; measurement, plot and mode stay as they were.
void LoadSpecClick(window_view& window);
// "Load image": the file from the dialog, or in an unattended run the image the settings name,
// whose window then stays hidden. EMF and WMF pictures are refused with a message.
void Load_imgClick(file_menu& m, window_view& window, QWidget* owner);
// "Save spectrum": the shown curves as a spectra table; its folder becomes dir_svFwd.
void Speichern2Click();
// "Save image": the shown preview (or picture) as a bitmap, under a name that says what is shown.
void Save_ImgClick();
// "Load INI-file" and "Save INI-file", each after a question. While an image is open, the file
// gets the settings that it replaced (wavelength file, batch modes, display bands), not its own.
void LoadINIfile1Click(window_view& window);
void SaveINIfile1Click();

// Closes the image window when it is open: the settings it replaced come back and the grid and
// input spectra are prepared for them (TFormat_2D::FormClose).
void close_image_window();

}  // namespace kemu
