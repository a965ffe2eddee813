// A file series started in the window, followed by what users do next: what the series takes from
// its files for its own fits (the sun zenith, the day of year, the fitted values) is given back
// when it ends, to the state, to the panels, to File > Save INI-file and to the series' settings
// copy. Each chain ends with the same last step as a fresh start of the program on the bundled
// settings with the same changes of the user's, and both must give the same.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/parameters.h"
#include "core/state.h"
#include "dialogs/dialog_bindings.h"
#include "main/batch_panel_widget.h"
#include "main/main_window.h"
#include "main/parameter_panel_widget.h"
#include "tests/support/dialog_input_qt.h"
#include "tests/support/fresh_window.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

namespace fs = std::filesystem;

// Rows of the settings file (1-based, as the layout numbers them).
constexpr int day_row = 362, sun_row = 463;

class file_series_window : public testing::fresh_window {
 protected:
  std::string example() const { return tmp.file("data/example_Rrs.txt"); }
  void load_spectrum(const std::string& path) {
    screen.p.open_results.push_back({path});
    form->FileMenu.LoadSpec->trigger();
  }
  // A box of the batch panel clicked until it shows `on`.
  static void set_box(QCheckBox* box, bool on) {
    ASSERT_TRUE(box->isVisible()) << box->objectName().toStdString();
    if (box->isChecked() != on) box->click();
    ASSERT_EQ(box->isChecked(), on) << box->objectName().toStdString();
  }
  void start_button() {
    QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
    for (const auto& m : screen.p.messages) ADD_FAILURE() << m.caption << ": " << m.text;
    screen.p.messages.clear();
  }
  // File > Save INI-file; the rows written (row n at index n - 1).
  std::vector<std::string> save_ini() {
    screen.p.answers.push_back(answer::yes);
    form->FileMenu.SaveINIfile1->trigger();
    return testing::crlf_lines(testing::read_file(tmp.file("KEMU4.INI")));
  }
  // Options > Data format; `edit` runs in the dialog before OK.
  void data_format(const std::function<void(dialogs::option_dialog&)>& edit) {
    QTimer::singleShot(0, [edit] {
      if (auto* d = dynamic_cast<dialogs::option_dialog*>(QApplication::activeModalWidget())) {
        edit(*d);
        d->ButtonOK->click();
      }
    });
    form->OptionsMenu.Dataformatnew1->trigger();
  }
  // What every row of the parameter panel shows: its text, box and whether it can be edited.
  std::vector<std::string> panel() const {
    std::vector<std::string> shown;
    for (const std::string_view name : parameter_names)
      if (const TFrame_p::row* r = form->Frame_r1->row_of(name))
        shown.push_back(std::string(name) + " " + r->edit->text().toStdString() +
                        (r->box->isChecked() ? " fit" : "") +
                        (r->edit->isEnabled() ? "" : " disabled"));
    return shown;
  }
};

// A series of two measurements whose first line gives the day of year (column 2) and the sun
// zenith (column 3), read with "day of year available" and "sun zenith angle available"; then
// both switched off and the example fitted. The fit, the saved settings and the values of sun
// and day are those of a fresh start, and the series' settings copy holds the sun and day it
// started with.
TEST_F(file_series_window, a_series_reading_sun_and_day_gives_them_back) {
  fs::create_directory(tmp.file("series"));
  const std::string data = testing::read_file(example());
  const std::string lines = data.substr(data.find("\r\n"));
  testing::write_file(tmp.file("series/a.txt"), "site a\t200\t50" + lines);
  testing::write_file(tmp.file("series/b.txt"), "site b\t250\t60" + lines);

  const auto read_sun_and_day = [this](bool on) {
    data_format([this, on](dialogs::option_dialog& d) {
      for (const char* name : {"Check_read_sun", "Check_read_day"}) {
        auto* box = d.findChild<QCheckBox*>(name);
        if (box->isChecked() != on) box->click();
      }
      if (!on) return;
      testing::type_into(d.findChild<QLineEdit*>("Edit_line_day"), "1");
      testing::type_into(d.findChild<QLineEdit*>("Edit_column_day"), "2");
      testing::type_into(d.findChild<QLineEdit*>("Edit_line_sun"), "1");
      testing::type_into(d.findChild<QLineEdit*>("Edit_column_sun"), "3");
      auto* series = d.findChild<QCheckBox*>("CheckLoad");
      if (!series->isChecked()) series->click();
      screen.p.open_results.push_back({tmp.file("series/a.txt")});
      d.findChild<QPushButton*>("ButtonDirLoad")->click();
    });
  };
  const auto choose_series = [&] {
    read_sun_and_day(true);
    TFrameBatch& batch = *form->Frame_Batch1;
    set_box(batch.CheckInvert, true);
    set_box(batch.CheckBatch, true);
    set_box(batch.CheckReadFile, true);
  };

  choose_series();
  const std::vector<std::string> before = save_ini();
  start_button();
  ASSERT_TRUE(fs::exists(tmp.file("results_fits/FITPARS.TXT")));
  const std::vector<std::string> copy =
      testing::crlf_lines(testing::read_file(tmp.file("results_fits/KEMU4.INI")));
  ASSERT_GE(copy.size(), static_cast<std::size_t>(sun_row));
  EXPECT_EQ(copy[day_row - 1], before[day_row - 1]);
  EXPECT_EQ(copy[sun_row - 1], before[sun_row - 1]);
  read_sun_and_day(false);
  load_spectrum(example());
  start_button();
  const Fitparameters sun_after = sun;
  const int day_after = day_of_year;
  const double C_after[] = {C[0].actual, C_X.actual, C_Y.actual};
  const std::vector<std::string> rows_after = save_ini();

  restart();
  choose_series();
  read_sun_and_day(false);
  load_spectrum(example());
  start_button();
  EXPECT_EQ(sun_after.fw, sun.fw);
  EXPECT_EQ(sun_after.actual, sun.actual);
  EXPECT_EQ(day_after, day_of_year);
  const double C_fresh[] = {C[0].actual, C_X.actual, C_Y.actual};
  for (int k = 0; k < 3; ++k) EXPECT_EQ(C_after[k], C_fresh[k]) << k;
  const std::vector<std::string> rows_fresh = save_ini();
  ASSERT_EQ(rows_after.size(), rows_fresh.size());
  for (std::size_t k = 0; k < rows_fresh.size(); ++k)
    EXPECT_EQ(rows_after[k], rows_fresh[k]) << "row " << k + 1;
}

// File > Load, then batch mode and "read from file": Start fits the loaded file as a series of one
// file and gives the start values back. The panel then shows them, as it shows them on a fresh
// start before the series, and so does File > Save INI-file; the fits are in FITPARS.TXT.
TEST_F(file_series_window, after_a_series_the_panel_shows_the_values_it_gave_back) {
  const auto choose_series = [this] {
    load_spectrum(example());
    TFrameBatch& batch = *form->Frame_Batch1;
    set_box(batch.CheckBatch, true);
    set_box(batch.CheckReadFile, true);
  };
  choose_series();
  start_button();
  ASSERT_TRUE(fs::exists(tmp.file("results_fits/FITPARS.TXT")));
  const std::vector<std::string> shown_after = panel();
  const std::vector<std::string> rows_after = save_ini();

  restart();
  choose_series();
  EXPECT_EQ(shown_after, panel());
  const std::vector<std::string> rows_fresh = save_ini();
  for (int row = 437; row <= 477; ++row)
    EXPECT_EQ(rows_after[row - 1], rows_fresh[row - 1]) << "row " << row;
}

}  // namespace
}  // namespace kemu
