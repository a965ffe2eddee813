// The Options menu of the main window: its items under their program names and captions, and the
// handlers, each of which opens its dialog modally and, on OK, writes its settings and brings the
// program up to date (input spectra, fit ranges, the parameter panel, the plot). Reads and writes
// the global state.
#pragma once

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace kemu {

class window_view;

struct options_menu {
  QMenu* Bearbeiten1 = nullptr;  // "&Options"
  QAction* Models1 = nullptr;
  QAction* Data1 = nullptr;
  QMenu* Inverscalculation1 = nullptr;
  QAction* Fittuning1 = nullptr;
  QAction* Definefitparameters1 = nullptr;
  QAction* Reconstructionmode1 = nullptr;
  QAction* Dataformatnew1 = nullptr;
  QAction* Directories1 = nullptr;
  QAction* Display1 = nullptr;
  QAction* General1 = nullptr;
  QAction* Opt_2D = nullptr;
};

// Adds the menu to bar.
options_menu create_options_menu(QMenuBar* bar);
// Connects the items to their handlers; window is the main window, owner its widget (parent of
// the dialogs the commands open).
void install_options_menu(options_menu& m, window_view& window, QWidget* owner);

}  // namespace kemu
