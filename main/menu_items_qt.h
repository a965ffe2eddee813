// Building blocks of the main window's menus: a menu or item with its program name (object name)
// and caption, and a separator with its name.
#pragma once

class QAction;
class QMenu;
class QWidget;

namespace kemu {

// A menu under the menu bar or under another menu (parent is a QMenuBar or a QMenu).
QMenu* add_menu(QWidget* parent, const char* name, const char* caption);
QAction* add_item(QMenu* menu, const char* name, const char* caption);
void add_separator(QMenu* menu, const char* name);

}  // namespace kemu
