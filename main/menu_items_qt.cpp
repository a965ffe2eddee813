/*
 * Builds menus, items and separators that carry a Latin-1 object name for the program and a UTF-8
 * caption for the user, so captions may hold non-ASCII text while names stay plain identifiers.
 */
#include "main/menu_items_qt.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace kemu {

QMenu* add_menu(QWidget* parent, const char* name, const char* caption) {
  QMenu* m = nullptr;
  // Any parent other than a QMenuBar must be a QMenu, because static_cast does not check it.
  if (auto* bar = qobject_cast<QMenuBar*>(parent))
    m = bar->addMenu(QString::fromUtf8(caption));
  else
    m = static_cast<QMenu*>(parent)->addMenu(QString::fromUtf8(caption));
  m->setObjectName(QString::fromLatin1(name));
  return m;
}

QAction* add_item(QMenu* menu, const char* name, const char* caption) {
  QAction* a = menu->addAction(QString::fromUtf8(caption));
  a->setObjectName(QString::fromLatin1(name));
  return a;
}

void add_separator(QMenu* menu, const char* name) {
  menu->addSeparator()->setObjectName(QString::fromLatin1(name));
}

}  // namespace kemu
