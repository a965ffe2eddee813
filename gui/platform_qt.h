// The Qt implementation of the platform interface (core/platform.h): message boxes and questions,
// file, folder and colour dialogs, the system's document viewer, the busy cursor, pending events,
// the screen, and the Pause key fed by an application-wide event filter. Texts cross from
// Windows-1252 to UTF-8 here.
#pragma once

#include <QObject>
#include <QString>
#include <string>

#include "core/platform.h"

class QWidget;

namespace kemu {

class qt_platform : public QObject, public platform {
  Q_OBJECT

 public:
  // Installs the Pause-key filter on the running QApplication.
  qt_platform();
  ~qt_platform() override;

  void show_message(message_kind kind, const std::string& caption,
                    const std::string& text) override;
  answer ask(const std::string& caption, const std::string& text, bool with_cancel,
             answer preset) override;
  std::vector<std::string> open_files(const file_dialog& d) override;
  std::string save_file(const file_dialog& d) override;
  std::string pick_folder(const std::string& title, const std::string& start) override;
  bool pick_colour(colour& c) override;
  bool open_document(const std::string& path) override;
  pause_state query_pause() override;
  void set_busy(bool busy) override;
  void process_messages() override;
  int screen_height() override;
  int pixels_per_inch() override;
  // The window shows the progress bar and the fit results itself.
  void show_run_progress(const std::string&) override {}
  void show_run_summary(const std::string&) override {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool pause_down_ = false;
  bool pause_pressed_ = false;
  bool busy_ = false;
};

// "Text files (*.txt)|*.txt|All files (*.*)|*.*" as a Qt filter list
// ("Text files (*.txt);;All files (*)"); "*.*" matches every name.
QString qt_file_filter(const std::string& filter);
QString to_qt(const std::string& cp1252);
std::string from_qt(const QString& s);
// The window dialogs belong to: the active window, none before any window exists.
QWidget* dialog_owner();

}  // namespace kemu
