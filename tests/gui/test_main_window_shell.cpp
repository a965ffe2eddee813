// The main window's creation (layout for the screen, menus and the spectrum-type list trimmed),
// the guard around event handlers, the input held off during a calculation, and the Qt platform's
// Pause key (its press ended by an answer to the abort question) and file filters.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/abort_query.h"
#include "core/errors.h"
#include "core/state.h"
#include "gui/event_guard_qt.h"
#include "gui/platform_qt.h"
#include "main/batch_panel_widget.h"
#include "main/main_window.h"
#include "main/parameter_panel_widget.h"
#include "main/startup.h"
#include "tests/support/application_qt.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

using testing::ensure_application;

// Every test gets the Qt application before the state is reset, and a scripted platform that
// answers messages, questions and screen queries through screen.p; the tests that install a
// qt_platform put screen.p back with set_platform before they end.
class shell : public testing::state_test {
 protected:
  void SetUp() override {
    ensure_application();
    state_test::SetUp();
  }
  testing::scoped_platform screen;
};

// A stored type of 9 lies past the list's eight items, so creation moves both the list and
// spec_type to item 3; with flag_invert set, creation leaves flag_fw_values false.
TEST_F(shell, creation_fits_the_window_and_trims_list_and_menus) {
  screen.p.screen = 700;
  spec_type = 9;
  flag_invert = true;
  TForm1 form;
  EXPECT_EQ(main_window_view(), &form);
  EXPECT_EQ(form.windowTitle(), "KEMU4");
  EXPECT_EQ(form.size(), QSize(992, 672));
  EXPECT_TRUE(form.layout.align_top);
  // Fixed border: the user cannot resize.
  EXPECT_EQ(form.minimumSize(), form.maximumSize());

  // The list is trimmed to eight types, indices 0 to 7.
  ASSERT_EQ(form.Controls.ComboBox->count(), 8);
  EXPECT_EQ(form.Controls.ComboBox->itemText(0), "Downwelling irradiance");
  EXPECT_EQ(form.Controls.ComboBox->itemText(7), "Bottom reflectance");
  EXPECT_EQ(form.Controls.ComboBox->currentIndex(), 3);
  EXPECT_EQ(spec_type, 3);

  EXPECT_FALSE(flag_fw_values);
  EXPECT_FALSE(flag_private);
  EXPECT_TRUE(form.show_bkgrd);
  EXPECT_TRUE(form.ProgressBar1->isHidden());
  EXPECT_TRUE(form.Counter->isHidden());
  EXPECT_EQ(form.Counter->palette().color(QPalette::Base), QColor(255, 255, 225));  // color_bk
  EXPECT_EQ(form.Controls.CheckAbove->isChecked(), flag_above);
  EXPECT_EQ(form.Controls.CheckBoxL->isChecked(), flag_L);

  // The Tools menu and the listed display and help actions are hidden, while About and Manual stay
  // in the Help menu.
  EXPECT_FALSE(form.ToolsMenu.Tools->menuAction()->isVisible());
  for (QAction* hidden : {form.DisplayMenu.bb01, form.DisplayMenu.EEM_phy, form.DisplayMenu.EEM_Y,
                          form.DisplayMenu.tA2, form.DisplayMenu.tR1, form.DisplayMenu.tM2,
                          form.DisplayMenu.tC1, form.HelpMenu.Anleitung1})
    EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
  EXPECT_TRUE(form.HelpMenu.About1->isVisible());
  EXPECT_TRUE(form.HelpMenu.Manual->isVisible());
}

TEST_F(shell, the_start_up_picture_fills_the_plot_area_until_the_first_plot) {
  TForm1 form;
  form.show();
  ASSERT_NE(form.ImageBackground, nullptr);
  EXPECT_FALSE(form.ImageBackground->pixmap().isNull());
  EXPECT_TRUE(form.ImageBackground->isVisible());
  const QRect picture = form.ImageBackground->geometry();
  // The picture starts right of the parameter panel and its plot margin, and its height leaves out
  // the top and bottom margins and the bottom panel. It therefore lies clear of the panels checked
  // below.
  const int left = panel_width + plot_margin_left;
  EXPECT_EQ(picture, QRect(left, plot_margin_top, form.client->width() - left - plot_margin_right,
                           form.client->height() - plot_margin_top - plot_margin_bottom -
                               bottom_panel_height));
  for (QWidget* panel :
       {static_cast<QWidget*>(form.Frame_r1), static_cast<QWidget*>(form.Frame_Batch1),
        static_cast<QWidget*>(form.Controls.StartButton)})
    EXPECT_FALSE(picture.intersects(panel->geometry())) << panel->objectName().toStdString();
  // The first plot drops the picture: show_bkgrd goes false and the label is deleted, so
  // ImageBackground is null.
  form.Zeichne();
  EXPECT_FALSE(form.show_bkgrd);
  EXPECT_EQ(form.ImageBackground, nullptr);
}

// Unlike type 9, a type of 8 is kept as stored, though it is one past the last index 7, so the
// list shows no selection.
TEST_F(shell, a_stored_type_8_stays_with_no_item_selected) {
  spec_type = 8;
  TForm1 form;
  EXPECT_EQ(spec_type, 8);
  EXPECT_EQ(form.Controls.ComboBox->count(), 8);
  EXPECT_EQ(form.Controls.ComboBox->currentIndex(), -1);
}

// Load_img and Opt_2D follow enable_2D alone, and Save_Img needs flag_image together with
// enable_2D or flag_EEM. For example, (false, true, true) shows only Save_Img, and (true, false,
// false) shows Load_img and Opt_2D but not Save_Img.
TEST_F(shell, image_menu_items_follow_the_settings) {
  const struct {
    bool enable_2D, EEM, image;
    bool load, save, opt;
  } cases[] = {{false, false, false, false, false, false},
               {false, false, true, false, false, false},
               {false, true, true, false, true, false},
               {true, false, false, true, false, true},
               {true, false, true, true, true, true}};
  for (const auto& c : cases) {
    // Each case starts from a fresh state, so the switches of one case do not leak into the next
    // window.
    reset_state();
    enable_2D = c.enable_2D;
    flag_EEM = c.EEM;
    flag_image = c.image;
    TForm1 form;
    const std::string at =
        std::to_string(c.enable_2D) + std::to_string(c.EEM) + std::to_string(c.image);
    EXPECT_EQ(form.FileMenu.Load_img->isVisible(), c.load) << at;
    EXPECT_EQ(form.FileMenu.Save_Img->isVisible(), c.save) << at;
    EXPECT_EQ(form.OptionsMenu.Opt_2D->isVisible(), c.opt) << at;
  }
}

// Creating the window zeroes the fluorescence spectra Lf and Rrsf when flag_fluo is off and leaves
// them as they were when it is on.
TEST_F(shell, fluorescence_spectra_are_cleared_when_fluorescence_is_off) {
  for (const bool fluo : {false, true}) {
    reset_state();
    flag_fluo = fluo;
    Lf->y[7] = 2;
    Rrsf->y[1300] = 3;
    TForm1 form;
    EXPECT_EQ(Lf->y[7], fluo ? 2 : 0);
    EXPECT_EQ(Rrsf->y[1300], fluo ? 3 : 0);
  }
}

// Creation writes the scaled sizes into the globals panel_width and plot_margin_left, which the
// picture test above reads too.
TEST_F(shell, layout_sizes_scale_with_the_screen_pixels_per_inch) {
  screen.p.ppi = 144;
  screen.p.screen = 1600;
  TForm1 form;
  EXPECT_EQ(form.size(), QSize(1488, 1056));
  EXPECT_EQ(panel_width, 472);
  EXPECT_EQ(plot_margin_left, 105);
}

// run_guarded returns false for anything thrown. A range_error, another std::exception and a
// non-exception (the int 5) each show one error message captioned "Error", with "Unknown error"
// for the last. A program_end shows its first argument as caption and its second as text, unless
// the caption is empty, and in both cases it requests termination.
TEST_F(shell, the_guard_shows_errors_and_turns_an_end_into_a_request) {
  const struct {
    const char* what;
    void (*thrower)();
    const char* caption;  // of the message shown, nullptr for none
    const char* text;
    bool ends;
  } cases[] = {
      {"run error", [] { throw range_error("index 0 outside 1..1300"); }, "Error",
       "index 0 outside 1..1300", false},
      {"other exception", [] { throw std::runtime_error("disk full"); }, "Error", "disk full",
       false},
      {"unknown", [] { throw 5; }, "Error", "Unknown error", false},
      {"end with message", [] { throw program_end("Cannot create directory", "x\\y", 2); },
       "Cannot create directory", "x\\y", true},
      {"silent end", [] { throw program_end("", "ignored", 3); }, nullptr, nullptr, true},
  };
  for (const auto& c : cases) {
    reset_state();
    screen.p.messages.clear();
    EXPECT_FALSE(run_guarded(c.thrower)) << c.what;
    if (c.caption) {
      ASSERT_EQ(screen.p.messages.size(), 1u) << c.what;
      EXPECT_EQ(screen.p.messages[0].kind, message_kind::error) << c.what;
      EXPECT_EQ(screen.p.messages[0].caption, c.caption) << c.what;
      EXPECT_EQ(screen.p.messages[0].text, c.text) << c.what;
    } else {
      EXPECT_TRUE(screen.p.messages.empty()) << c.what;
    }
    EXPECT_EQ(termination_requested(), c.ends) << c.what;
  }
  // After the loop the requested code is 3, the last case's, so an end with no message still
  // carries its exit code.
  EXPECT_EQ(requested_exit_code(), 3);
  // A handler that returns normally yields true.
  EXPECT_TRUE(run_guarded([] {}));
}

// While run_calculation runs its body, a Start click is not delivered, a nested run_calculation
// runs nothing and returns false, and close() is refused. A Pause click is still recorded. Once
// the body returns, calculation_running is false and the same click is counted.
TEST_F(shell, a_running_calculation_holds_off_input_a_second_calculation_and_closing) {
  qt_platform qt;
  set_platform(&qt);
  TForm1 form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.Controls.StartButton->show();
  int clicks = 0;
  QObject::connect(form.Controls.StartButton, &QPushButton::clicked, [&] { ++clicks; });

  bool second = false;
  bool closed = true;
  pause_state pause;
  const bool ran = run_calculation([&] {
    EXPECT_TRUE(calculation_running());
    QTest::mouseClick(form.Controls.StartButton, Qt::LeftButton);
    second = run_calculation([] {});
    closed = form.close();
    qt.query_pause();  // forgets earlier presses
    // A click is a press followed by a release, so the next query reports pressed_since without
    // down.
    QTest::keyClick(&form, Qt::Key_Pause);
    pause = qt.query_pause();
  });
  set_platform(&screen.p);
  EXPECT_TRUE(ran);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(second);
  EXPECT_FALSE(closed);
  EXPECT_TRUE(pause.pressed_since);
  EXPECT_FALSE(pause.down);
  EXPECT_FALSE(calculation_running());

  // This click runs a real Start: its plot bitmap goes to a folder of the test's own.
  testing::temp_folder results;
  dir_svFwd = results.path();
  QTest::mouseClick(form.Controls.StartButton, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);  // the same click counts once the run is over
  EXPECT_TRUE(form.close());
}

// query_pause reports two bits. down follows the key between press and release, and pressed_since
// is set by a press and cleared by each query. Press, then query: both true; query again: down
// only; release, then query: neither. Another key sets nothing.
TEST_F(shell, the_pause_key_is_two_bits_and_a_query_clears_the_press) {
  qt_platform qt;
  QWidget w;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QTest::keyPress(&w, Qt::Key_Pause);
  pause_state s = qt.query_pause();
  EXPECT_TRUE(s.down && s.pressed_since);
  s = qt.query_pause();
  EXPECT_TRUE(s.down);
  EXPECT_FALSE(s.pressed_since);
  QTest::keyRelease(&w, Qt::Key_Pause);
  s = qt.query_pause();
  EXPECT_FALSE(s.down || s.pressed_since);
  QTest::keyClick(&w, Qt::Key_A);
  EXPECT_FALSE(qt.query_pause().pressed_since);
}

// The Pause key pressed on the main window and released there while the question is open: the
// window is blocked then and never sees the release. The answer ends the press, so the next
// polls ask nothing.
TEST_F(shell, an_answer_to_the_abort_question_ends_the_press_of_the_pause_key) {
  qt_platform qt;
  set_platform(&qt);
  TForm1 form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  for (const QMessageBox::StandardButton reply : {QMessageBox::Yes, QMessageBox::No}) {
    SCOPED_TRACE(reply == QMessageBox::Yes ? "Yes" : "No");
    int asked = 0;
    QTimer answering;
    // Polls for the modal abort question. Once it is open, the handler releases Pause on the
    // window and clicks the chosen reply, counting how often a question appeared.
    QObject::connect(&answering, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      ++asked;
      QTest::keyRelease(form.windowHandle(), Qt::Key_Pause);
      box->button(reply)->click();
    });
    answering.start(5);
    QTest::keyPress(form.windowHandle(), Qt::Key_Pause);
    bool stop = false, later = false;
    run_calculation([&] {
      // The first call asks, because Pause was pressed, and returns true only for Yes. The answer
      // ends the press, so both later calls return false without asking, and asked stays 1.
      stop = ask_abort("Abort processing?");
      later = ask_abort("Abort processing?") || ask_abort("Abort processing?");
    });
    EXPECT_EQ(stop, reply == QMessageBox::Yes);
    EXPECT_FALSE(later);
    EXPECT_EQ(asked, 1);
  }
  set_platform(&screen.p);
}

// Each "description|patterns" pair becomes "description (patterns)", with pairs joined by ";;" and
// the semicolons between patterns turned into spaces. "*.*" becomes "*". A description without
// patterns, such as "Bitmap", gets "(*.bmp)" appended, and "(*.fit)" is replaced by the full list
// "*.fit *.FIT".
TEST(qt_boundary, file_filters_and_texts_cross_to_qt) {
  ensure_application();
  const struct {
    const char* filter;
    const char* qt;
  } cases[] = {
      {"Text files (*.txt)|*.txt|All files (*.*)|*.*", "Text files (*.txt);;All files (*)"},
      {"Spectra (*.txt;*.dat)|*.txt;*.dat", "Spectra (*.txt *.dat)"},
      {"Bitmap|*.bmp", "Bitmap (*.bmp)"},
      {"Fit results (*.fit)|*.fit;*.FIT", "Fit results (*.fit *.FIT)"},
  };
  for (const auto& c : cases) EXPECT_EQ(qt_file_filter(c.filter).toStdString(), c.qt) << c.filter;
  const std::string cp1252 = "\xB5m \x80 \xE4";  // µm € ä
  // to_qt reads the std::string bytes as Windows-1252 text, as the expected QString shows, and
  // from_qt turns that QString back into the same bytes.
  EXPECT_EQ(to_qt(cp1252), QString::fromUtf8("\u00B5m \u20AC \u00E4"));
  EXPECT_EQ(from_qt(to_qt(cp1252)), cp1252);
}

}  // namespace
}  // namespace kemu
