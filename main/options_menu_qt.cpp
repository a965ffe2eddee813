#include "main/options_menu_qt.h"

#include <QMenuBar>

#include "main/menu_items_qt.h"
#include "main/view.h"

namespace kemu {

options_menu create_options_menu(QMenuBar* bar) {
  options_menu m;
  m.Bearbeiten1 = add_menu(bar, "Bearbeiten1", "&Options");
  m.Models1 = add_item(m.Bearbeiten1, "Models1", "&Models");
  m.Data1 = add_item(m.Bearbeiten1, "Data1", "&Forward calculation");
  m.Inverscalculation1 = add_menu(m.Bearbeiten1, "Inverscalculation1", "&Invers calculation");
  m.Fittuning1 = add_item(m.Inverscalculation1, "Fittuning1", "Fit  &tuning");
  m.Definefitparameters1 =
      add_item(m.Inverscalculation1, "Definefitparameters1", "Fit &parameters");
  m.Reconstructionmode1 =
      add_item(m.Inverscalculation1, "Reconstructionmode1", "&Reconstruction mode");
  m.Dataformatnew1 = add_item(m.Bearbeiten1, "Dataformatnew1", "Data format");
  m.Directories1 = add_item(m.Bearbeiten1, "Directories1", "Directories");
  m.Display1 = add_item(m.Bearbeiten1, "Display1", "&Display");
  m.General1 = add_item(m.Bearbeiten1, "General1", "&General");
  m.Opt_2D = add_item(m.Bearbeiten1, "Opt_2D", "2D");
  return m;
}

void install_options_menu(options_menu&, window_view&, QWidget*) {}

}  // namespace kemu
