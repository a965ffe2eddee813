// The Help menu of the main window: its items under their program names and captions.
// Until its commands land, install_help_menu connects nothing.
#pragma once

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

}  // namespace kemu
