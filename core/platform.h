// What the program needs of its platform beyond files: message boxes and questions, file and folder
// dialogs, the colour picker, the system's viewer of documents, the Pause key, the busy cursor,
// pending window messages and the screen. The window program installs a Qt implementation; the
// unattended run and the tests install their own, so nothing in the calculation ever blocks on a
// window.
#pragma once

#include <string>
#include <vector>

#include "core/state.h"

namespace kemu {

enum class message_kind { information, warning, error, confirmation };
enum class answer { yes, no, cancel, ok };

struct pause_state {
  bool down = false;           // the Pause key is down now
  bool pressed_since = false;  // it was pressed since the previous query
};

struct file_dialog {
  std::string title;
  std::string filter;  // "Text files (*.txt)|*.txt|All files (*.*)|*.*"
  std::string initial_folder;
  std::string proposed_name;
  bool multiple = false;
};

class platform {
 public:
  virtual ~platform() = default;
  virtual void show_message(message_kind kind, const std::string& caption,
                            const std::string& text) = 0;
  // A Yes/No (with_cancel: Yes/No/Cancel) question; `preset` is the default button.
  virtual answer ask(const std::string& caption, const std::string& text, bool with_cancel,
                     answer preset) = 0;
  // The chosen files; empty when cancelled.
  virtual std::vector<std::string> open_files(const file_dialog& d) = 0;
  // The chosen file; empty when cancelled.
  virtual std::string save_file(const file_dialog& d) = 0;
  // The chosen folder; empty when cancelled.
  virtual std::string pick_folder(const std::string& title, const std::string& start) = 0;
  // False when cancelled.
  virtual bool pick_colour(colour& c) = 0;
  // Opens a local file (an HTML page) in the system's viewer for it; false when none took it.
  virtual bool open_document(const std::string& path) = 0;
  // Reads the Pause key and clears its "pressed since" bit.
  virtual pause_state query_pause() = 0;
  virtual void set_busy(bool busy) = 0;
  virtual void process_messages() = 0;
  virtual int screen_height() = 0;
  virtual int pixels_per_inch() = 0;
  // How far a long run has come (an image inversion, at the start of each line and at its end),
  // for whoever watches a terminal; the window shows its own progress bar.
  virtual void show_run_progress(const std::string& text) = 0;
  // The one line a finished run reports to the user of the unattended program; the window shows
  // the results in its panels.
  virtual void show_run_summary(const std::string& text) = 0;
};

// The platform in use (the console platform until another is installed).
platform& the_platform();
// Installs p; nullptr restores the console platform. The caller keeps ownership.
void set_platform(platform* p);

// Never blocks: messages go to standard error, questions take their preset answer, dialogs are
// cancelled, the Pause key is never down; the progress of a run goes to standard error when that is
// a terminal, rewriting one line, and the summary of a run to standard output. Used by the
// unattended run.
class console_platform : public platform {
 public:
  void show_message(message_kind kind, const std::string& caption,
                    const std::string& text) override;
  answer ask(const std::string& caption, const std::string& text, bool with_cancel,
             answer preset) override;
  std::vector<std::string> open_files(const file_dialog&) override { return {}; }
  std::string save_file(const file_dialog&) override { return {}; }
  std::string pick_folder(const std::string&, const std::string&) override { return {}; }
  bool pick_colour(colour&) override { return false; }
  bool open_document(const std::string&) override { return false; }
  pause_state query_pause() override { return {}; }
  void set_busy(bool) override {}
  void process_messages() override {}
  int screen_height() override { return 1080; }
  int pixels_per_inch() override { return 96; }
  void show_run_progress(const std::string& text) override;
  void show_run_summary(const std::string& text) override;

 private:
  // Ends the progress line on the terminal, so that what follows starts a line of its own.
  void end_progress_line();
  std::size_t progress_width_ = 0;  // length of the progress line shown, 0 for none
};

// Shows the busy cursor while it exists.
class busy_cursor {
 public:
  busy_cursor() { the_platform().set_busy(true); }
  busy_cursor(const busy_cursor&) = delete;
  busy_cursor& operator=(const busy_cursor&) = delete;
  ~busy_cursor() { the_platform().set_busy(false); }
};

// Shows a reported error the way every event handler does (error box, caption "Error").
void report_error(const std::exception& e);

}  // namespace kemu
