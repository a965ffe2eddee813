/*
 * Builds the option dialogs' small widgets, edits of fixed width and labels that carry object
 * names, and left-aligned lines of parts, as a bare layout or wrapped in a widget.
 */
#include "dialogs/option_widgets.h"

namespace kemu::dialogs {

QLineEdit* new_edit(const char* name, int width) {
  auto* e = named(new QLineEdit, name);
  e->setFixedWidth(width);
  return e;
}

QLabel* new_label(const QString& text, const char* name) {
  return named(new QLabel(text), name);
}

QHBoxLayout* line_layout(std::initializer_list<QWidget*> parts) {
  auto* h = new QHBoxLayout;
  for (QWidget* p : parts) h->addWidget(p);
  // The trailing stretch takes the spare width, so the parts stay packed at the left.
  h->addStretch();
  return h;
}

QWidget* line_widget(std::initializer_list<QWidget*> parts, const char* name) {
  auto* w = named(new QWidget, name);
  QHBoxLayout* h = line_layout(parts);
  // Zero margins let a wrapped line sit flush like a bare layout line.
  h->setContentsMargins(0, 0, 0, 0);
  w->setLayout(h);
  return w;
}

}  // namespace kemu::dialogs
