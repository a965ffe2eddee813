/*
 * Builds the Help menu on the main window's menu bar and connects its items. Both manual items
 * open the same HTML manual through the platform's document viewer, and About opens the About box
 * with the main window's widget as its parent.
 */
#include "main/help_menu_qt.h"

#include <QAction>
#include <QMenuBar>

#include "core/paths.h"
#include "core/platform.h"
#include "dialogs/TAboutBox.h"
#include "gui/event_guard_qt.h"
#include "gui/view.h"
#include "main/menu_items_qt.h"

namespace kemu {

help_menu create_help_menu(QMenuBar* bar) {
  help_menu m;
  m.Help1 = add_menu(bar, "Help1", "&Help");
  m.Manual = add_item(m.Help1, "Manual", "Manual");
  m.Anleitung1 = add_item(m.Help1, "Anleitung1", "Anleitung");
  m.About1 = add_item(m.Help1, "About1", "&About");
  return m;
}

// Both manual items share one handler, so any change to ManualClick applies to both menu entries.
void install_help_menu(help_menu& m, window_view&, QWidget* owner) {
  // There is one manual, in English.
  for (QAction* a : {m.Manual, m.Anleitung1})
    connect_guarded(a, &QAction::triggered, owner, [] { ManualClick(); });
  connect_guarded(m.About1, &QAction::triggered, owner,
                  [owner] { dialogs::show_about_box(owner); });
}

std::string manual_file() {
  return resolve_path("data/manual/index.html");
}

// The existence check comes first, so a missing manual and a system with no viewer for it each get
// their own warning.
void ManualClick() {
  const std::string file = manual_file();
  platform& p = the_platform();
  if (!file_exists(file))
    p.show_message(message_kind::warning, "", "The manual " + file + " is missing.");
  else if (!p.open_document(file))
    p.show_message(
        message_kind::warning, "",
        "No program of this system opens the manual " + file + "; open it in a web browser.");
}

}  // namespace kemu
