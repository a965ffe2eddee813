// The one QApplication of a GUI test binary, made by the first test that needs it; only the GUI
// tests include this (header only, so the Qt-free test binaries never see Qt).
#pragma once

#include <QApplication>

namespace kemu::testing {

// Makes the QApplication unless one exists; it lives for the rest of the run.
inline void ensure_application() {
  static int argc = 1;
  static char name[] = "test_gui";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance() == nullptr) new QApplication(argc, argv);
}

}  // namespace kemu::testing
