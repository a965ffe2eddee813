// The Tools menu of the main window, hidden for good by the window's creation: its items under
// their program names and captions, and the handlers: the bottom-reflectance dialog, BSQ > BIL of
// the image file, the analysis tools (image/analysis_tools.h), averaged spectra
// (image/averaged_spectra.h), the difference of two images (main/image_difference.h) and the image
// window's band explorer. Reads and writes the global state.
#pragma once

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace kemu {

class window_view;

struct tools_menu {
  QMenu* Tools = nullptr;  // "&Tools"
  QAction* Rbottom = nullptr;
  QAction* BSQBIL1 = nullptr;
  QAction* regression1 = nullptr;
  QAction* CalVal1 = nullptr;
  QAction* Subtract1 = nullptr;
  QAction* averagespectra1 = nullptr;
  QAction* heatmap1 = nullptr;
  QAction* statistics1 = nullptr;
  QAction* banddemo1 = nullptr;
};

// Adds the menu to bar.
tools_menu create_tools_menu(QMenuBar* bar);
// Connects the items to their handlers; window is the main window, owner its widget (parent of
// the dialogs the commands open).
void install_tools_menu(tools_menu& m, window_view& window, QWidget* owner);

}  // namespace kemu
