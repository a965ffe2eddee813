// The steps that change settings for their own work give them back: after each step, File > Save
// INI-file writes the rows that a fresh start with the same changes of the user's writes, and the
// settings copy a run writes beside its results holds the rows of the settings it ran on. A row
// that differs on purpose is named in the table, with the reason.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/paths.h"
#include "core/settings_reader.h"
#include "core/state.h"
#include "dialogs/TFormData.h"
#include "dialogs/dialog_bindings.h"
#include "image/image_view.h"
#include "image/image_window.h"
#include "main/batch_panel_widget.h"
#include "main/main_window.h"
#include "main/startup.h"
#include "tests/support/application_qt.h"
#include "tests/support/dialog_input_qt.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/test_support.h"
#include "tests/support/window_steps.h"

namespace kemu {
namespace {

namespace fs = std::filesystem;

using rows_of = std::vector<std::string>;  // row n at index n - 1

// The window on a copy of the program's folder, started afresh as often as a case needs.
class session {
 public:
  session() {
    testing::copy_program_folder(tmp);
    bundled = testing::crlf_lines(testing::read_file(tmp.file("KEMU4.INI")));
    program_arguments.clear();
  }
  ~session() {
    form.reset();
    program_folder.clear();
  }

  // A fresh start on KEMU4.INI as bundled, with `changed` rows (row, value) put before their
  // comments.
  void start(const std::map<int, std::string>& changed = {}) {
    form.reset();
    write_settings(changed);
    reset_state();
    prepare_model_state(tmp.file("kemu4"));
    form = std::make_unique<TForm1>();
    form->show();
  }
  void write_settings(const std::map<int, std::string>& changed) {
    rows_of rows = bundled;
    for (const auto& [row, value] : changed) {
      std::string& r = rows.at(static_cast<std::size_t>(row - 1));
      r = value + r.substr(std::min(r.find(' '), r.size()));
    }
    std::string text;
    for (const std::string& r : rows) text += r + "\r\n";
    testing::write_file(tmp.file("KEMU4.INI"), text);
  }
  std::string data(const std::string& name) const { return tmp.file("data/" + name); }

  void load_image(const std::string& path) {
    screen.p.open_results.push_back({path});
    form->FileMenu.Load_img->trigger();
  }
  void close_image() {
    ASSERT_NE(Format_2D, nullptr);
    Format_2D->close();
  }
  void load_spectrum(const std::string& path) {
    screen.p.open_results.push_back({path});
    form->FileMenu.LoadSpec->trigger();
  }
  // Start; an image result goes to `result`. With `stop_after` pixels, Pause is pressed after
  // that many and "Abort inversion?" answered Yes.
  void press_start(const std::string& result = {}, int stop_after = 0) {
    if (!result.empty()) screen.p.save_results.push_back(result);
    testing::press_start_stopping(screen.p, *form, stop_after);
    screen.p.answers.clear();
  }
  rows_of save_ini() { return testing::save_ini_rows(screen.p, *form, tmp.file("KEMU4.INI")); }
  template <class T>
  static T* control(QWidget& dialog, const char* name) {
    T* c = dialog.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  TFrameBatch& batch() const { return *form->Frame_Batch1; }

  testing::temp_folder tmp;
  testing::scoped_platform screen;
  std::unique_ptr<TForm1> form;
  rows_of bundled;
};

// ---- the steps and the user's changes around them ----

void demo_image_opened_and_closed(session& s) {
  s.load_image(s.data("demo_image.bil"));
  ASSERT_TRUE(flag_2D);
  s.close_image();
}

// The result image of a run on the demo image, made on a start of its own.
void make_result_image(session& s) {
  s.start();
  s.load_image(s.data("demo_image.bil"));
  s.press_start(s.tmp.file("demo.fit"));
  ASSERT_TRUE(fs::exists(s.tmp.file("demo.fit")));
}

void result_image_opened_and_closed(session& s) {
  s.load_image(s.tmp.file("demo.fit"));
  ASSERT_TRUE(flag_2D);
  s.close_image();
}

// A header of one band, which Load image refuses with a message.
void refused_image_opened(session& s) {
  const std::string image = s.tmp.file("one_band.bil");
  testing::write_file(image, std::string(48 * 32 * 4, '\0'));
  testing::write_file(s.tmp.file("one_band.hdr"),
                      "ENVI\nsamples = 48\nlines = 32\nbands = 1\nheader offset = 0\n"
                      "data type = 4\ninterleave = bil\nwavelength units = Nanometers\n"
                      "wavelength = {500.0}\nfwhm = {10.0}\n");
  s.load_image(image);
  ASSERT_FALSE(flag_2D);
  ASSERT_EQ(s.screen.p.messages.size(), 1u);
  s.screen.p.messages.clear();
}

// An image whose header is read but whose data file is shorter than the header says, which Load
// image refuses with a message.
void short_image_opened(session& s) {
  fs::copy_file(s.data("demo_image.hdr"), s.tmp.file("short.hdr"));
  testing::write_file(s.tmp.file("short.bil"), std::string(100, '\0'));
  s.load_image(s.tmp.file("short.bil"));
  ASSERT_FALSE(flag_2D);
  ASSERT_EQ(s.screen.p.messages.size(), 1u);
  s.screen.p.messages.clear();
}

// Options > Data format with "Resample input spectra using Gaussian function" unticked, OK.
void data_format_without_resampling(session& s) {
  testing::confirm_option(s.form->OptionsMenu.Dataformatnew1, [](dialogs::option_dialog& d) {
    if (auto* box = session::control<QCheckBox>(d, "CheckBoxFWHM")) box->setChecked(false);
  });
}

void data_format_ok_over_an_image(session& s) {
  s.load_image(s.data("demo_image.bil"));
  ASSERT_TRUE(flag_2D);
  data_format_without_resampling(s);
  s.close_image();
}

void general_ok_over_an_image(session& s) {
  s.load_image(s.data("demo_image.bil"));
  ASSERT_TRUE(flag_2D);
  testing::confirm_option(s.form->OptionsMenu.General1);
  s.close_image();
}

// KEMU4.INI with a wavelength step of 2 nm (326 channels).
const std::map<int, std::string> two_nm_grid = {{228, "2"}};

void load_ini_file_over_a_spectrum(session& s) {
  s.load_spectrum(s.data("example_Rrs.txt"));
  s.write_settings(two_nm_grid);
  s.screen.p.answers.push_back(answer::yes);
  s.form->FileMenu.LoadINIfile1->trigger();
  ASSERT_EQ(Nchannels, 326);
}

void fresh_start_on_2_nm(session& s) {
  s.start(two_nm_grid);
}

void spectrum_loaded_on_2_nm(session& s) {
  s.start(two_nm_grid);
  s.load_spectrum(s.data("example_Rrs.txt"));
}

// Two measurement files whose first line gives the sun zenith and the day of year (50 and day
// 200, 60 and day 250), chosen in Options > Data format for a file series that reads both; batch
// mode and "read from file" on.
void file_series_reading_sun_and_day(session& s) {
  fs::create_directory(s.tmp.file("series"));
  const std::vector<std::string> lines =
      testing::crlf_lines(testing::read_file(s.data("example_Rrs.txt")));
  for (const auto& [name, values] : {std::pair{"s1.txt", "50\t200"}, {"s2.txt", "60\t250"}}) {
    std::string text = std::string("Series\t") + values + "\r\n";
    for (std::size_t k = 1; k < lines.size(); ++k) text += lines[k] + "\r\n";
    testing::write_file(s.tmp.file(std::string("series/") + name), text);
  }
  s.screen.p.open_results.push_back({s.tmp.file("series/s1.txt")});
  testing::confirm_option(s.form->OptionsMenu.Dataformatnew1, [](dialogs::option_dialog& d) {
    for (const char* box : {"CheckLoad", "Check_read_sun", "Check_read_day"})
      if (auto* b = session::control<QCheckBox>(d, box); b && !b->isChecked()) b->click();
    session::control<QPushButton>(d, "ButtonDirLoad")->click();
    for (const auto& [edit, value] : {std::pair{"Edit_line_sun", "1"},
                                      {"Edit_column_sun", "2"},
                                      {"Edit_line_day", "1"},
                                      {"Edit_column_day", "3"}})
      testing::type_into(session::control<QLineEdit>(d, edit), value);
  });
  ASSERT_TRUE(fl_read_sun && fl_read_day && flag_readfile);
  if (!flag_invert) QTest::mouseClick(s.batch().CheckInvert, Qt::LeftButton);
  ASSERT_TRUE(flag_invert && flag_batch && flag_readfile);
}

// A forward series (the bundled mode) over rows of 3 and 2 values; with `forward`, Options >
// Forward calculation "save all spectra" on, so that it writes its spectra and its settings copy;
// else "invert" on, so that each spectrum is fitted.
void forward_series_set(session& s, bool forward) {
  ASSERT_TRUE(flag_batch && !flag_invert);
  testing::type_into(s.batch().Steps[0], "3");
  testing::type_into(s.batch().Steps[1], "2");
  if (!forward) {
    QTest::mouseClick(s.batch().CheckInvert, Qt::LeftButton);
    ASSERT_TRUE(flag_invert && flag_batch && !flag_readfile);
    return;
  }
  testing::confirm_option(s.form->OptionsMenu.Data1, [](dialogs::option_dialog& d) {
    static_cast<dialogs::TFormData&>(d).CheckSvFw->setChecked(true);
  });
  ASSERT_TRUE(fl_b_SaveFwd);
}

void demo_image_shown(session& s) {
  s.load_image(s.data("demo_image.bil"));
  ASSERT_TRUE(flag_2D);
}

// The demo image with default bands of its own in its header, which it shows while it is open.
void image_with_bands_of_its_own_shown(session& s) {
  fs::copy_file(s.data("demo_image.bil"), s.tmp.file("own_bands.bil"),
                fs::copy_options::overwrite_existing);
  std::string header = testing::read_file(s.data("demo_image.hdr"));
  const std::string bundled_bands = "default bands = {27, 16, 9}";
  ASSERT_NE(header.find(bundled_bands), std::string::npos);
  header.replace(header.find(bundled_bands), bundled_bands.size(), "default bands = {5, 10, 15}");
  testing::write_file(s.tmp.file("own_bands.hdr"), header);
  s.load_image(s.tmp.file("own_bands.bil"));
  ASSERT_TRUE(flag_2D);
}

void area_marked(session& s) {
  demo_image_shown(s);
  testing::drag_in_image(2, 2, 6, 5);
}

// ---- the table ----

using row_notes = std::map<int, const char*>;  // row number, why

struct step_case {
  const char* name = nullptr;
  // Made once, on a start of its own, before both starts of the case.
  std::function<void(session&)> prepare = {};
  // The user's changes with the step among them, after a fresh start.
  std::function<void(session&)> chain = {};
  // The same changes of the user's without the step, after a fresh start (which they may make
  // again, on settings of their own).
  std::function<void(session&)> users = {};
  // The settings copy that the step writes, in the program's folder ("" none).
  std::string copy = {};
  // Rows of Save INI-file and of the settings copy that differ from the fresh start on purpose.
  row_notes on_purpose = {};
  row_notes copy_on_purpose = {};
  // A start with the measurement loaded as the chain leaves it ({} none).
  std::function<void(session&)> measured = {};
};

const char* const image_named = "the image last opened is the one the next Load image proposes";
const char* const results_folder =
    "the folder chosen for the result image is the folder of results";
const char* const plot_range = "the plot's y range follows the curves the run drew (autoscale)";
const char* const result_bands = "the layout of the result image written last";
const char* const run_mode =
    "the mode of the run (\"invert image\"), so that a run on the copy fits the image";
const char* const fits_stay =
    "the fits leave their values as start values, as the fit of one spectrum does";
const row_notes image_run_rows = {
    {214, results_folder}, {224, plot_range}, {225, plot_range}, {415, result_bands}};
// What a settings copy of an image run holds of the run rather than of the settings.
const row_notes image_run_copy = {{214, results_folder}, {224, plot_range}, {225, plot_range},
                                  {273, run_mode},       {278, run_mode},   {415, result_bands}};
const row_notes series_rows = {{224, plot_range}, {225, plot_range}};

// Start over the demo image after `users`, stopped after `stop_after` pixels (0: not stopped).
step_case image_run(const char* name, void (*users)(session&), int stop_after) {
  return {.name = name,
          .chain =
              [users, stop_after](session& s) {
                users(s);
                s.press_start(s.tmp.file("run.fit"), stop_after);
              },
          .users = users,
          .copy = "run.KEMU4.par",
          .on_purpose = image_run_rows,
          .copy_on_purpose = image_run_copy};
}

const step_case cases[] = {
    {.name = "measured_image_opened_and_closed",
     .chain = demo_image_opened_and_closed,
     .on_purpose = {{203, image_named}}},
    {.name = "result_image_opened_and_closed",
     .prepare = make_result_image,
     .chain = result_image_opened_and_closed,
     .on_purpose = {{203, image_named}}},
    {.name = "refused_image_opened", .chain = refused_image_opened},
    {.name = "short_image_opened", .chain = short_image_opened},
    {.name = "data_format_ok_with_an_image_shown",
     .chain = data_format_ok_over_an_image,
     .users = data_format_without_resampling,
     .on_purpose = {{203, image_named}}},
    {.name = "general_ok_with_an_image_shown",
     .chain = general_ok_over_an_image,
     .on_purpose = {{203, image_named}}},
    {.name = "load_ini_file_with_a_spectrum_loaded",
     .chain = load_ini_file_over_a_spectrum,
     .users = fresh_start_on_2_nm,
     .measured = spectrum_loaded_on_2_nm},
    {.name = "file_series_reading_sun_and_day",
     .chain =
         [](session& s) {
           file_series_reading_sun_and_day(s);
           s.press_start();
         },
     .users = file_series_reading_sun_and_day,
     .copy = "results_fits/KEMU4.INI",
     .on_purpose = series_rows,
     .copy_on_purpose = series_rows},
    {.name = "forward_series",
     .chain =
         [](session& s) {
           forward_series_set(s, true);
           s.press_start();
         },
     .users = [](session& s) { forward_series_set(s, true); },
     .copy = "results_forward/KEMU4.INI",
     .on_purpose = series_rows,
     .copy_on_purpose = series_rows},
    {.name = "fitted_forward_series",
     .chain =
         [](session& s) {
           forward_series_set(s, false);
           s.press_start();
         },
     .users = [](session& s) { forward_series_set(s, false); },
     .copy = "results_forward/KEMU4.INI",
     .on_purpose = {{224, plot_range},
                    {225, plot_range},
                    {437, fits_stay},
                    {443, fits_stay},
                    {446, fits_stay}},
     .copy_on_purpose = series_rows},
    image_run("image_run_whole", demo_image_shown, 0),
    image_run("image_run_stopped", demo_image_shown, 25),
    image_run("image_run_with_bands_of_its_own", image_with_bands_of_its_own_shown, 0),
    image_run("area_run", area_marked, 0),
};

// The numbers of a row equal to single precision, its words as they stand: a settings copy holds
// every number with the digits the run held, Save INI-file rounds them.
bool same_row(const std::string& a, const std::string& b, bool numbers_as_held) {
  if (a == b) return true;
  if (!numbers_as_held) return false;
  std::istringstream in_a(a), in_b(b);
  std::string word_a, word_b;
  while (in_a >> word_a) {
    if (!(in_b >> word_b)) return false;
    if (word_a == word_b) continue;
    char* end_a = nullptr;
    char* end_b = nullptr;
    const double x = std::strtod(word_a.c_str(), &end_a), y = std::strtod(word_b.c_str(), &end_b);
    if (*end_a != '\0' || *end_b != '\0' || std::fabs(x - y) > 1e-7 * std::fabs(y)) return false;
  }
  return !(in_b >> word_b);
}

// Rows of `got` that differ from `expected`, but for those named `on_purpose`.
void expect_rows(const rows_of& got, const rows_of& expected, const row_notes& on_purpose,
                 bool numbers_as_held, const char* what) {
  EXPECT_EQ(got.size(), expected.size()) << what;
  for (std::size_t k = 0; k < std::min(got.size(), expected.size()); ++k) {
    const int row = static_cast<int>(k) + 1;
    if (same_row(got[k], expected[k], numbers_as_held) || on_purpose.contains(row)) continue;
    ADD_FAILURE() << what << ", row " << row << ": \"" << got[k] << "\"; on a fresh start \""
                  << expected[k] << "\"";
  }
}

std::vector<double> measured_values() {
  return std::vector<double>(&measurement->y[1], &measurement->y[1] + Nchannels);
}

class steps_give_settings_back : public testing::state_test,
                                 public ::testing::WithParamInterface<step_case> {
 protected:
  void SetUp() override {
    testing::ensure_application();
    state_test::SetUp();
  }
  void expect_no_message() {
    for (const auto& m : s.screen.p.messages) ADD_FAILURE() << m.caption << ": " << m.text;
    s.screen.p.messages.clear();
  }
  session s;
};

TEST_P(steps_give_settings_back, save_ini_file_and_the_settings_copy_write_the_users_rows) {
  const step_case& c = GetParam();
  if (c.prepare) {
    ASSERT_NO_FATAL_FAILURE(c.prepare(s));
    expect_no_message();
  }
  s.start();
  if (c.users) {
    ASSERT_NO_FATAL_FAILURE(c.users(s));
  }
  expect_no_message();
  const rows_of fresh = s.save_ini();

  s.start();
  ASSERT_NO_FATAL_FAILURE(c.chain(s));
  expect_no_message();
  if (!c.copy.empty()) {
    const std::string copy = s.tmp.file(c.copy);
    ASSERT_TRUE(fs::exists(copy)) << copy;
    expect_rows(testing::crlf_lines(testing::read_file(copy)), fresh, c.copy_on_purpose, true,
                "settings copy");
  }
  expect_rows(s.save_ini(), fresh, c.on_purpose, false, "Save INI-file");
  if (c.measured && meas_loaded) {
    // A measurement kept on the new grid is the file's, as when it is loaded after the change.
    const std::vector<double> kept = measured_values();
    c.measured(s);
    EXPECT_EQ(kept, measured_values()) << "the measurement on the grid";
  }
}

INSTANTIATE_TEST_SUITE_P(steps, steps_give_settings_back, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<step_case>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace kemu
