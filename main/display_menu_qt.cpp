/*
 * Builds the Qt Display menu from the display_items tables, connects its actions and refreshes it
 * from the state. create_display_menu makes one action per non-separator item, stored in
 * display_menu::items at the item's own index, and one QMenu per submenu. install_display_menu
 * then connects the actions and makes update_Menu run each time the menu is about to open. Items,
 * actions and submenus are matched only by position, so create_display_menu must run before the
 * other two.
 */
#include "main/display_menu_qt.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <cstring>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/platform.h"
#include "gui/event_guard_qt.h"
#include "gui/platform_qt.h"
#include "gui/view.h"
#include "image/eem_matrix.h"
#include "image/matrix_display_window.h"
#include "main/display_items.h"
#include "main/file_commands.h"
#include "main/menu_items_qt.h"

namespace kemu {

namespace {

// Positions in display_items and m.items are the same, so the table index finds the action. A
// separator's entry or an unknown name gives nullptr.
QAction* find_item(const display_menu& m, const char* name) {
  const std::vector<display_item>& items = display_items();
  for (std::size_t i = 0; i < items.size(); ++i)
    if (std::strcmp(items[i].name, name) == 0) return m.items[i];
  return nullptr;
}

}  // namespace

display_menu create_display_menu(QMenuBar* bar) {
  display_menu m;
  m.Display2 = add_menu(bar, "Display2", "&Display");
  const std::vector<display_submenu>& submenus = display_submenus();
  const std::vector<display_item>& items = display_items();
  m.items.assign(items.size(), nullptr);
  // Adds the items of one submenu, or of Display2 itself for -1, in table order. Separators leave
  // nullptr in m.items, which the other functions use to skip them.
  const auto add_items = [&m, &items](int submenu) {
    QMenu* menu = submenu < 0 ? m.Display2 : m.submenus[static_cast<std::size_t>(submenu)];
    for (std::size_t k = 0; k < items.size(); ++k) {
      const display_item& i = items[k];
      if (i.submenu != submenu) continue;
      if (i.rule == item_rule::separator)
        add_separator(menu, i.name);
      else
        m.items[k] = add_item(menu, i.name, i.caption);
    }
  };
  // The in-menu items are added just before the hidden submenu, so they follow the shown submenus.
  // push_back must come before add_items, which reads m.submenus[s].
  for (std::size_t s = 0; s < submenus.size(); ++s) {
    // The irradiances stand apart from the atmosphere; the menu's own items precede the private
    // ones.
    if (std::strcmp(submenus[s].name, "Display_irradiance") == 0) add_separator(m.Display2, "N5");
    if (submenus[s].rule == submenu_rule::hidden) add_items(-1);
    m.submenus.push_back(add_menu(m.Display2, submenus[s].name, submenus[s].caption));
    add_items(static_cast<int>(s));
  }
  // Found among Display2's children by object name.
  m.Display_phytoplankton = m.Display2->findChild<QMenu*>(QStringLiteral("Display_phytoplankton"));
  m.Display_Gelbstoff = m.Display2->findChild<QMenu*>(QStringLiteral("Display_Gelbstoff"));
  m.Display_atmosphere = m.Display2->findChild<QMenu*>(QStringLiteral("Display_atmosphere"));
  m.bb01 = find_item(m, "bb01");
  m.EEM_phy = find_item(m, "EEM_phy");
  m.EEM_Y = find_item(m, "EEM_Y");
  m.tA2 = find_item(m, "tA2");
  m.tR1 = find_item(m, "tR1");
  m.tM2 = find_item(m, "tM2");
  m.tC1 = find_item(m, "tC1");
  return m;
}

void install_display_menu(display_menu& m, window_view& window, QWidget* owner) {
  const std::vector<display_item>& items = display_items();
  // The connections capture window, and the aboutToShow one captures m, by reference, so both must
  // outlive the menu. Record items capture their entry of the static table and fetch the record
  // only when triggered.
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (m.items[k] == nullptr) continue;
    const display_item& i = items[k];
    // Matrix items have no record. The name picks the matrix, and a matrix with no excitation or
    // no emission entries raises a run_error instead of opening an empty display.
    if (i.matrix) {
      const bool phytoplankton = std::string_view(i.name) == "EEM_phy";
      connect_guarded(m.items[k], &QAction::triggered, owner, [phytoplankton, &window, owner] {
        const EEMatrix& E = phytoplankton ? EEM_phy : EEM_Y;
        if (E.N_ex < 1 || E.N_em < 1)
          throw run_error(std::string("No excitation-emission matrix of ") +
                          (phytoplankton ? "phytoplankton" : "Gelbstoff") + " is loaded.");
        display_EEM(E, window, owner);
      });
    } else if (i.record != nullptr)
      connect_guarded(m.items[k], &QAction::triggered, owner,
                      [&i, &window] { Plot_Spectrum(*i.record(), window); });
  }
  // Display2Click.
  connect_guarded(m.Display2, &QMenu::aboutToShow, owner, [&m] { update_Menu(m); });
}

// Replaced items stay visible but disabled, so their caption can say why; every other action is
// enabled again. Each caption is rebuilt on every opening, since the depth item's text depends on
// pEd.
void update_Menu(display_menu& m) {
  const std::vector<display_item>& items = display_items();
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (m.items[k] == nullptr) continue;
    const bool replaced = item_of_replaced_grid(items[k]);
    m.items[k]->setVisible(item_offered(items[k]) || replaced);
    m.items[k]->setEnabled(!replaced);
    m.items[k]->setText(to_qt(item_caption(items[k])));
  }
  for (std::size_t s = 0; s < m.submenus.size(); ++s)
    m.submenus[s]->menuAction()->setVisible(submenu_offered(static_cast<int>(s)));
}

}  // namespace kemu
