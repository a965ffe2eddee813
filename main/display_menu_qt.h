// The Display menu of the main window: one item for each spectrum record of main/display_items.h,
// in its submenus, each showing its record alone in the plot (Plot_Spectrum); on opening, the
// menu offers only what is defined now (update_Menu). The excitation-emission matrices show in the
// image window (image/matrix_display_window.h). Reads the spectrum records; writes the curve
// slots.
#pragma once

#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace kemu {

class window_view;

struct display_menu {
  QMenu* Display2 = nullptr;     // "&Display"
  std::vector<QMenu*> submenus;  // as display_submenus()
  std::vector<QAction*> items;   // as display_items(), separators included
  // Items and submenus that others reach by name.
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
// Connects the items to their handlers and the menu's opening to update_Menu; window is the main
// window, owner its widget.
void install_display_menu(display_menu& m, window_view& window, QWidget* owner);
// Shows the items and submenus that the current state defines.
void update_Menu(display_menu& m);

}  // namespace kemu
