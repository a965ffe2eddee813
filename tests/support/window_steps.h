// Steps of a user in the main window, for the window tests (header only, GUI tests only): an
// option dialog confirmed, File > Save INI-file, Start stopped with the Pause key, a drag in the
// image window.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/dialog_bindings.h"
#include "image/image_view.h"
#include "image/image_window.h"
#include "main/main_window.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/test_support.h"

namespace kemu::testing {

// Triggers an Options item; `edit` runs in its dialog before OK.
inline void confirm_option(QAction* item, std::function<void(dialogs::option_dialog&)> edit = {}) {
  QTimer::singleShot(0, [edit] {
    if (auto* d = dynamic_cast<dialogs::option_dialog*>(QApplication::activeModalWidget())) {
      if (edit) edit(*d);
      d->ButtonOK->click();
    }
  });
  item->trigger();
}

// File > Save INI-file, answered Yes; the rows written to `settings`, the program's KEMU4.INI (row
// n at index n - 1).
inline std::vector<std::string> save_ini_rows(scripted_platform& p, TForm1& form,
                                              const std::string& settings) {
  p.answers.push_back(answer::yes);
  form.FileMenu.SaveINIfile1->trigger();
  return crlf_lines(read_file(settings));
}

// Start; with `stop_after` pixels of an image run, Pause is pressed after that many and "Abort
// inversion?" answered Yes.
inline void press_start_stopping(scripted_platform& p, TForm1& form, int stop_after) {
  if (stop_after > 0) {
    // One query before the first pixel, two after each.
    for (int i = 0; i < 1 + 2 * (stop_after - 1); ++i) p.pause_script.push_back({});
    p.pause_script.push_back({false, true});
    p.answers.push_back(answer::yes);
  }
  QTest::mouseClick(form.Controls.StartButton, Qt::LeftButton);
  p.pause_script.clear();
}

// A drag in the image window over columns x1..x2 and lines y1..y2, which sets "invert area".
inline void drag_in_image(int x1, int y1, int x2, int y2) {
  ASSERT_NE(Format_2D, nullptr);
  QWidget* canvas = Format_2D->client();
  const QPoint from(image_left + x1, image_top + y1), to(image_left + x2, image_top + y2);
  QTest::mousePress(canvas, Qt::LeftButton, {}, from);
  QTest::mouseMove(canvas, to);
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
  ASSERT_TRUE(flag_batch);
}

}  // namespace kemu::testing
