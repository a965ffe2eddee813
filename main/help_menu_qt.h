// The Help menu of the main window: its items under their program names and captions, and the
// handlers: "Manual" (and the hidden "Anleitung") open the user manual shipped in the program's
// data folder in the system's viewer; "About" shows the About box.
#pragma once

#include <string>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace kemu {

class window_view;

struct help_menu {
  QMenu* Help1 = nullptr;  // "&Help"
  QAction* Manual = nullptr;
  QAction* Anleitung1 = nullptr;
  QAction* About1 = nullptr;
};

// Adds the menu to bar.
help_menu create_help_menu(QMenuBar* bar);
// Connects the items to their handlers; window is the main window, owner its widget (parent of
// the dialogs the commands open).
void install_help_menu(help_menu& m, window_view& window, QWidget* owner);

// The user manual beside the program: program_folder + "data/manual/index.html".
std::string manual_file();
// Opens the manual through the platform; a missing file or no viewer is said in a warning.
void ManualClick();

}  // namespace kemu
