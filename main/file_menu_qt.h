// The File menu of the main window: its items under their program names and captions, and the
// handlers: "Load image" (also the unattended run's image) and "Exit"; the other items stay
// without handlers until the File menu's commands land. Reads and writes the global state.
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

// "Load image": the file from the dialog, or in an unattended run the image the settings name,
// whose window then stays hidden.
void Load_imgClick(file_menu& m, window_view& window, QWidget* owner);

}  // namespace kemu
