/*
 * Keeps the registered main window in one file-local pointer, nullptr until one is set.
 */
#include "gui/view.h"

namespace kemu {

namespace {
window_view* the_main_window = nullptr;
}

window_view* main_window_view() {
  return the_main_window;
}

void set_main_window_view(window_view* view) {
  the_main_window = view;
}

}  // namespace kemu
