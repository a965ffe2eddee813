// The program: preparation of the model state, the application with its main window, the message
// loop of an interactive run, and the shut-down. A settings file as first argument makes the run
// unattended: no window is shown, nothing waits for the user, messages go to standard error, and
// the exit status tells whether the run succeeded (128 + the signal's number when SIGINT or SIGTERM
// stopped it). A console line that cannot be written (a closed pipe, a full disk) is lost; the
// run goes on and its status stays its own.
#include <QApplication>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/platform.h"
#include "core/settings_reader.h"
#include "core/spectrum_files.h"
#include "core/state.h"
#include "gui/event_guard_qt.h"
#include "gui/platform_qt.h"
#include "main/file_menu_qt.h"
#include "main/main_window.h"
#include "main/startup.h"

namespace {

// The console platform that also remembers whether an error was reported, and on which a stop
// signal is the Pause key pressed (its question takes the preset Yes).
class unattended_platform : public kemu::console_platform {
 public:
  void show_message(kemu::message_kind kind, const std::string& caption,
                    const std::string& text) override {
    if (kind == kemu::message_kind::error) ++errors;
    console_platform::show_message(kind, caption, text);
  }
  kemu::pause_state query_pause() override { return {false, kemu::stop_signal() != 0}; }
  int errors = 0;
};

void quit_loop(int exit_code) {
  QCoreApplication::exit(exit_code);
}

// Qt's handler of its messages, while the start's own one below stands in for it.
QtMessageHandler qt_messages = nullptr;

// An unattended run holds back what Qt says of the platforms it tried.
void without_platform_messages(QtMsgType type, const QMessageLogContext& context,
                               const QString& text) {
  const bool platform =
      context.category != nullptr && std::string_view(context.category).starts_with("qt.qpa.");
  if (type == QtFatalMsg || !platform) qt_messages(type, context, text);
}

// Qt ends the program when no platform can be initialised, with its own words, which mean nothing
// to a user without a display or with a platform named that does not exist. The window's start says
// why instead and ends with status 1: nothing is prepared or open yet.
void no_display_for_the_window(QtMsgType type, const QMessageLogContext& context,
                               const QString& text) {
  if (type != QtFatalMsg) {
    qt_messages(type, context, text);
    return;
  }
  kemu::console_platform().show_message(kemu::message_kind::error, "Error",
                                        kemu::no_display_error());
  std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kemu;
  // Writing to a pipe whose reader has gone then fails like any write instead of ending the
  // program before its files are written.
  std::signal(SIGPIPE, SIG_IGN);
  for (int i = 1; i < argc; ++i) program_arguments.emplace_back(argv[i]);
  const bool unattended = !program_arguments.empty();
  // An unattended run needs no screen: it tries the displays or the platforms named, then none,
  // so that a display that cannot be opened (a stale DISPLAY after a remote login closed) or a
  // platform that does not exist runs it as one without a display.
  const std::string platforms = unattended ? unattended_platforms() : "";
  if (!platforms.empty()) qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(platforms));
  const std::string not_opened = displays_not_opened_warning(platforms);
  if (!unattended)
    qt_messages = qInstallMessageHandler(no_display_for_the_window);
  else if (!not_opened.empty())  // what Qt says of it is said once below, in the run's words
    qt_messages = qInstallMessageHandler(without_platform_messages);

  // Qt sees only the program name, so that the settings file argument stays exactly as typed.
  // The application exists before the preparation because its failures are shown in message
  // boxes.
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QApplication app(qt_argc, qt_argv);
  if (qt_messages != nullptr) qInstallMessageHandler(qt_messages);

  unattended_platform quiet;
  std::unique_ptr<qt_platform> gui;
  if (unattended) {
    set_platform(&quiet);
    catch_stop_signals();
    if (!not_opened.empty() && QGuiApplication::platformName() == QStringLiteral("offscreen"))
      quiet.show_message(message_kind::warning, "Warning", not_opened);
  } else {
    gui = std::make_unique<qt_platform>();
    set_platform(gui.get());
  }
  set_termination_handler(quit_loop);

  int exit_code = 0;
  bool prepared = false;
  // The unattended run reads its input spectra for the settings' grid, again for the image's and
  // once more to resample them: each file is parsed once.
  std::optional<spectrum_file_cache> parsed_once;
  if (unattended) parsed_once.emplace();
  try {
    prepare_model_state(program_file_path(argv[0]));
    prepared = true;
  } catch (const program_end& e) {
    show_program_end(e);
    exit_code = e.exit_code;
  } catch (const std::exception& e) {
    report_error(e);
    exit_code = 1;
  }

  if (prepared) {
    // The hint hide pause of the original toolkit has no Qt counterpart.
    QApplication::setApplicationName(QStringLiteral("KEMU4"));
    {
      TForm1 form;  // its creation handler runs the whole unattended calculation
      if (termination_requested()) {
        exit_code = requested_exit_code();
      } else if (no_run != 0) {
        exit_code = 1;  // the settings file reported an error: end without a message
      } else if (!hide_main_form) {
        form.show();
        exit_code = QApplication::exec();
      }
      // The settings saved at exit are those an image still open replaced, not its own.
      run_guarded(close_image_window);
    }
  }

  set_termination_handler(nullptr);
  try {
    shut_down();
  } catch (const program_end& e) {
    show_program_end(e);
    if (exit_code == 0) exit_code = e.exit_code;
  } catch (const std::exception& e) {
    report_error(e);
    if (exit_code == 0) exit_code = 1;
  }
  if (unattended && quiet.errors > 0 && exit_code == 0) exit_code = 1;
  // A stopped run's results are incomplete: the status says so, as the shell's does for a signal.
  if (unattended && stop_signal() != 0) {
    quiet.show_message(message_kind::warning, "Warning",
                       "The run was stopped by signal " + std::to_string(stop_signal()) +
                           " and ended as an aborted run ends: what was calculated is written.");
    if (exit_code == 0) exit_code = 128 + stop_signal();
  }
  set_platform(nullptr);
  return exit_code;
}
