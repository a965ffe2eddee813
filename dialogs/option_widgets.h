// Small builders of the option dialogs' layouts: controls named as the handlers and tests find
// them, and lines of controls.
#pragma once

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <initializer_list>

namespace kemu::dialogs {

// w with its object name (none when name is null).
template <class T>
T* named(T* w, const char* name) {
  if (name) w->setObjectName(name);
  return w;
}
// An edit box of a fixed width (pixels).
QLineEdit* new_edit(const char* name, int width = 56);
QLabel* new_label(const QString& text, const char* name = nullptr);
// The parts side by side, left-aligned: as a layout, or as a widget that can be hidden whole.
QHBoxLayout* line_layout(std::initializer_list<QWidget*> parts);
QWidget* line_widget(std::initializer_list<QWidget*> parts, const char* name = nullptr);

}  // namespace kemu::dialogs
