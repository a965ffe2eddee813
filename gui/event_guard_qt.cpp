/*
 * Runs GUI handlers so that no exception escapes: an error is reported and the program goes on,
 * while program_end shows its message and requests termination. A calculation counter is shared by
 * run_calculation and an application-wide event filter; while it is above zero a second
 * calculation is refused and the filter drops user input other than the Pause key, unless a modal
 * widget is active.
 */
#include "gui/event_guard_qt.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <iostream>

#include "core/platform.h"
#include "core/termination.h"

namespace kemu {

namespace {

// Only run_calculation changes it, and it refuses to start above zero, so it stays 0 or 1.
int calculations = 0;

// Drops user input while a calculation runs; a modal dialog opened by the calculation (a question,
// a file dialog) still gets its input, and Qt's modality keeps that input inside the dialog.
class input_hold : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (calculations == 0 || QApplication::activeModalWidget() != nullptr) return false;
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        // Pause key events pass so the platform's filter still sees them during a calculation;
        // every other key is eaten.
        return static_cast<QKeyEvent*>(e)->key() != Qt::Key_Pause;
      case QEvent::ShortcutOverride:
        return static_cast<QKeyEvent*>(e)->key() != Qt::Key_Pause;
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::NonClientAreaMouseButtonPress:
      case QEvent::NonClientAreaMouseButtonRelease:
      case QEvent::NonClientAreaMouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletRelease:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        return true;
      default:
        return false;
    }
  }
};

void install_input_hold() {
  // Installed once, on the first calculation, and only when an application object exists;
  // parenting it to that object deletes it with the application.
  static input_hold* hold = nullptr;
  if (hold == nullptr && QCoreApplication::instance() != nullptr) {
    hold = new input_hold;
    hold->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(hold);
  }
}

void report(const std::exception& e) noexcept {
  try {
    report_error(e);
  } catch (...) {
    // Reporting may throw itself; falling back to standard error keeps report noexcept.
    std::cerr << "Error: " << e.what() << std::endl;
  }
}

bool guarded(const std::function<void()>& handler) noexcept {
  try {
    handler();
    return true;
  } catch (const program_end& e) {
    show_program_end(e);
    // After termination is requested the handler still counts as failed and returns false.
    request_termination(e.exit_code);
  } catch (const std::exception& e) {
    report(e);
  } catch (...) {
    report(run_error("Unknown error"));
  }
  return false;
}

}  // namespace

void show_program_end(const program_end& e) noexcept {
  if (e.caption.empty()) return;
  try {
    the_platform().show_message(message_kind::error, e.caption, e.text);
  } catch (...) {
    std::cerr << e.caption << ": " << e.text << std::endl;
  }
}

bool run_guarded(const std::function<void()>& handler) noexcept {
  return guarded(handler);
}

bool run_calculation(const std::function<void()>& handler) noexcept {
  // Re-entry is refused before the counter or filter is touched.
  if (calculations > 0) return false;
  install_input_hold();
  ++calculations;
  const bool ok = guarded(handler);
  // guarded never throws, so the counter always comes back down, even after a failed run.
  --calculations;
  // A run that failed half-way must not leave the hourglass behind.
  if (!ok) {
    try {
      the_platform().set_busy(false);
    } catch (...) {
    }
  }
  return ok;
}

bool calculation_running() {
  return calculations > 0;
}

}  // namespace kemu
