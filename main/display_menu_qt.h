// The Display menu of the main window: so far the items that the window's creation hides; the
// Display menu's commands add theirs here.
// Until its commands land, install_display_menu connects nothing.
#pragma once

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace kemu {

class window_view;

struct display_menu {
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
};

// Adds the menu to bar.
display_menu create_display_menu(QMenuBar* bar);
// Connects the items to their handlers; window is the main window, owner its widget (parent of
// the dialogs the commands open).
void install_display_menu(display_menu& m, window_view& window, QWidget* owner);

}  // namespace kemu
