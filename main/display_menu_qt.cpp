#include "main/display_menu_qt.h"

#include <QMenuBar>

#include "main/menu_items_qt.h"
#include "main/view.h"

namespace kemu {

display_menu create_display_menu(QMenuBar* bar) {
  display_menu m;
  m.Display2 = add_menu(bar, "Display2", "&Display");
  m.Display_phytoplankton = add_menu(m.Display2, "Display_phytoplankton", "&phytoplankton");
  m.bb01 = add_item(m.Display_phytoplankton, "bb01", "bb[0]");
  m.EEM_phy = add_item(m.Display_phytoplankton, "EEM_phy", "EEM");
  m.Display_Gelbstoff = add_menu(m.Display2, "Display_Gelbstoff", "&Gelbstoff");
  m.EEM_Y = add_item(m.Display_Gelbstoff, "EEM_Y", "EEM");
  m.Display_atmosphere = add_menu(m.Display2, "Display_atmosphere", "&atmosphere");
  add_separator(m.Display_atmosphere, "N3");
  m.tA2 = add_item(m.Display_atmosphere, "tA2", "tA");
  m.tR1 = add_item(m.Display_atmosphere, "tR1", "tR");
  m.tM2 = add_item(m.Display_atmosphere, "tM2", "tM");
  m.tC1 = add_item(m.Display_atmosphere, "tC1", "tC");
  return m;
}

void install_display_menu(display_menu&, window_view&, QWidget*) {}

}  // namespace kemu
