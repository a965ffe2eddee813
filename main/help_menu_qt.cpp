#include "main/help_menu_qt.h"

#include <QMenuBar>

#include "main/menu_items_qt.h"
#include "main/view.h"

namespace kemu {

help_menu create_help_menu(QMenuBar* bar) {
  help_menu m;
  m.Help1 = add_menu(bar, "Help1", "&Help");
  m.Manual = add_item(m.Help1, "Manual", "Manual");
  m.Anleitung1 = add_item(m.Help1, "Anleitung1", "Anleitung");
  m.About1 = add_item(m.Help1, "About1", "&About");
  return m;
}

void install_help_menu(help_menu&, window_view&, QWidget*) {}

}  // namespace kemu
