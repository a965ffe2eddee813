/*
 * Implements the platform's message boxes, questions, file, folder and colour dialogs, cursor and
 * screen queries on Qt, converting Windows-1252 strings to and from QStrings at each boundary.
 * Each box and dialog is owned by the active modal widget, else the active window. The object also
 * filters every application event to follow the Pause key: the filter sets pause_down_ and
 * pause_pressed_, query_pause hands them out and clears the press, and ask and a lost activation
 * clear the held state because a release may never arrive.
 */
#include "gui/platform_qt.h"

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>
#include <QUrl>

#include "core/codepage.h"
#include "core/paths.h"
#include "gui/event_guard_qt.h"

namespace kemu {

QString to_qt(const std::string& cp1252) {
  return QString::fromStdString(cp1252_to_utf8(cp1252));
}

std::string from_qt(const QString& s) {
  return utf8_to_cp1252(s.toStdString());
}

// A modal widget wins, so a box opened from an open dialog stacks on that dialog.
QWidget* dialog_owner() {
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  return QApplication::activeWindow();
}

// Turns "description|patterns|..." pairs into Qt entries joined by ";;". For example "Spectra
// (*.txt)|*.spc;*.dat" becomes "Spectra (*.spc *.dat)": the shown parentheses are dropped and the
// patterns, split at ';', are joined with spaces.
QString qt_file_filter(const std::string& filter) {
  const QStringList parts = to_qt(filter).split(QLatin1Char('|'));
  QStringList out;
  for (qsizetype i = 0; i < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    // A description with no pattern part after it gets "*".
    QStringList patterns = (i + 1 < parts.size() ? parts[i + 1] : QStringLiteral("*"))
                               .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns) {
      p = p.trimmed();
      // On Windows "*.*" also matches names without a point.
      if (p == QLatin1String("*.*")) p = QStringLiteral("*");
    }
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    // Qt takes the patterns from the parentheses at the end of the entry, so the shown ones are
    // replaced by the real ones.
    if (description.endsWith(QLatin1Char(')'))) {
      const qsizetype open = description.lastIndexOf(QLatin1Char('('));
      if (open >= 0) description = description.left(open).trimmed();
    }
    const QString list = QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    // An empty description gives just the parenthesised list.
    out << (description.isEmpty() ? list : description + QLatin1Char(' ') + list);
  }
  return out.join(QStringLiteral(";;"));
}

namespace {

QString default_caption(message_kind kind) {
  switch (kind) {
    case message_kind::information:
      return QStringLiteral("Information");
    case message_kind::warning:
      return QStringLiteral("Warning");
    case message_kind::error:
      return QStringLiteral("Error");
    case message_kind::confirmation:
      return QStringLiteral("Confirm");
  }
  return {};
}

QMessageBox::Icon icon_of(message_kind kind) {
  switch (kind) {
    case message_kind::information:
      return QMessageBox::Information;
    case message_kind::warning:
      return QMessageBox::Warning;
    case message_kind::error:
      return QMessageBox::Critical;
    case message_kind::confirmation:
      return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

QString caption_or_default(const std::string& caption, message_kind kind) {
  return caption.empty() ? default_caption(kind) : to_qt(caption);
}

// The folder a dialog starts in, with the proposed name when there is one.
QString start_path(const std::string& folder, const std::string& name) {
  // Without a name the folder alone is used; a name that carries its own folder, or an empty
  // folder, is used as is; otherwise folder and name are joined.
  if (name.empty()) return to_qt(folder);
  if (folder.empty() || !folder_of(name).empty()) return to_qt(name);
  return to_qt(join_path(folder, name));
}

}  // namespace

qt_platform::qt_platform() {
  // Installed only when an application exists at construction and removed in the destructor, so
  // the application never calls a destroyed filter.
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

qt_platform::~qt_platform() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void qt_platform::show_message(message_kind kind, const std::string& caption,
                               const std::string& text) {
  QMessageBox box(icon_of(kind), caption_or_default(caption, kind), to_qt(text), QMessageBox::Ok,
                  dialog_owner());
  box.exec();
}

answer qt_platform::ask(const std::string& caption, const std::string& text, bool with_cancel,
                        answer preset) {
  QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
  if (with_cancel) buttons |= QMessageBox::Cancel;
  QMessageBox box(QMessageBox::Question, caption_or_default(caption, message_kind::confirmation),
                  to_qt(text), buttons, dialog_owner());
  switch (preset) {
    case answer::no:
      box.setDefaultButton(QMessageBox::No);
      break;
    case answer::cancel:
      // A cancel preset without a Cancel button falls back to No; yes and any other preset make
      // Yes the default.
      box.setDefaultButton(with_cancel ? QMessageBox::Cancel : QMessageBox::No);
      break;
    default:
      box.setDefaultButton(QMessageBox::Yes);
      break;
  }
  // Esc gives Cancel when it is offered, else No.
  box.setEscapeButton(with_cancel ? QMessageBox::Cancel : QMessageBox::No);
  box.exec();
  // While the question is open the other windows are blocked: a release of the Pause key sent to
  // them never arrives, and the key would count as held for every later poll. The answer ends the
  // press that led to the question.
  pause_down_ = pause_pressed_ = false;
  // Esc counts as a click of the escape button; anything other than Yes or Cancel reads as No.
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
      return answer::yes;
    case QMessageBox::Cancel:
      return answer::cancel;
    default:
      return answer::no;
  }
}

std::vector<std::string> qt_platform::open_files(const file_dialog& d) {
  const QString title = to_qt(d.title);
  const QString start = start_path(d.initial_folder, d.proposed_name);
  const QString filter = qt_file_filter(d.filter);
  std::vector<std::string> chosen;
  // A cancelled dialog gives an empty vector; Qt's '/' separators are turned into the native ones
  // before conversion.
  if (d.multiple) {
    for (const QString& f : QFileDialog::getOpenFileNames(dialog_owner(), title, start, filter))
      chosen.push_back(from_qt(QDir::toNativeSeparators(f)));
  } else {
    const QString f = QFileDialog::getOpenFileName(dialog_owner(), title, start, filter);
    if (!f.isEmpty()) chosen.push_back(from_qt(QDir::toNativeSeparators(f)));
  }
  return chosen;
}

std::string qt_platform::save_file(const file_dialog& d) {
  const QString f = QFileDialog::getSaveFileName(dialog_owner(), to_qt(d.title),
                                                 start_path(d.initial_folder, d.proposed_name),
                                                 qt_file_filter(d.filter));
  // An empty string means cancelled.
  return f.isEmpty() ? std::string() : from_qt(QDir::toNativeSeparators(f));
}

std::string qt_platform::pick_folder(const std::string& title, const std::string& start) {
  const QString f = QFileDialog::getExistingDirectory(dialog_owner(), to_qt(title), to_qt(start),
                                                      QFileDialog::ShowDirsOnly);
  return f.isEmpty() ? std::string() : from_qt(QDir::toNativeSeparators(f));
}

bool qt_platform::pick_colour(colour& c) {
  // Colour values are $00BBGGRR.
  const QColor initial(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                       static_cast<int>((c >> 16) & 0xFF));
  const QColor chosen = QColorDialog::getColor(initial, dialog_owner());
  // On cancel the colour is left unchanged and false is returned.
  if (!chosen.isValid()) return false;
  // Reassembled as $00BBGGRR: pure red comes back as 0x000000FF.
  c = static_cast<colour>(chosen.red()) | (static_cast<colour>(chosen.green()) << 8) |
      (static_cast<colour>(chosen.blue()) << 16);
  return true;
}

bool qt_platform::open_document(const std::string& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(to_qt(path)));
}

pause_state qt_platform::query_pause() {
  // During a calculation the key events may still wait in the queue; the held-off input filter
  // keeps everything but the Pause key from being acted on meanwhile.
  if (calculation_running()) QCoreApplication::processEvents();
  // The press is latched until read: a press and release before one poll give {false, true}, and
  // the next poll gives {false, false}.
  const pause_state s{pause_down_, pause_pressed_};
  pause_pressed_ = false;
  return s;
}

void qt_platform::set_busy(bool busy) {
  // Qt stacks override cursors, so the busy_ check keeps each set matched by exactly one restore.
  if (busy == busy_) return;
  busy_ = busy;
  if (busy)
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  else
    QApplication::restoreOverrideCursor();
}

void qt_platform::process_messages() {
  QCoreApplication::processEvents();
}

int qt_platform::screen_height() {
  const QScreen* s = QGuiApplication::primaryScreen();
  // With no primary screen the fallbacks are 1080 pixels high and 96 pixels per inch.
  return s ? s->geometry().height() : 1080;
}

int qt_platform::pixels_per_inch() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? qRound(s->logicalDotsPerInch()) : 96;
}

bool qt_platform::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress:
      // A press marks the key both held and pressed since the last poll.
      if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Pause) pause_down_ = pause_pressed_ = true;
      break;
    case QEvent::KeyRelease:
      // Held keys send auto-repeated releases; ignoring them keeps pause_down_ true until the real
      // release.
      if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Pause &&
          !static_cast<QKeyEvent*>(e)->isAutoRepeat())
        pause_down_ = false;
      break;
    case QEvent::ApplicationDeactivate:
      // The release of a key held while the program lost the focus never arrives.
      pause_down_ = false;
      break;
    default:
      break;
  }
  // Events are only watched, never consumed, so they still reach their targets.
  return QObject::eventFilter(watched, e);
}

}  // namespace kemu
