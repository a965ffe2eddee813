// The settings copies beside the results give the run again: the program run as a process on the
// .KEMU4.par of a result writes that result byte for byte, after a run from the window (what the
// window did before included) and after an unattended run on settings of the user's own. What a
// run sets for its own work (the bottom of deep water, the single table of a long series, the
// values of its last spectrum) is neither in its copy nor left after it; what its fit found stays.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPoint>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/parameters.h"
#include "core/paths.h"
#include "core/state.h"
#include "core/text_file.h"
#include "image/image_window.h"
#include "main/batch_panel_widget.h"
#include "main/parameter_panel_widget.h"
#include "main/startup.h"
#include "model/fit_engine.h"
#include "tests/support/child_process.h"
#include "tests/support/fresh_window.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

namespace fs = std::filesystem;
using testing::program_outcome;
using testing::run_program;

// The program run on the settings copy of `result`, whose bytes must come again. The copy is
// taken under another name, so that the run writes its own copy too.
void expect_copy_reproduces(const testing::temp_folder& tmp, const std::string& result) {
  const std::string first = testing::read_file(result);
  ASSERT_FALSE(first.empty()) << result;
  const std::string copy = replace_extension(result, ".KEMU4.par");
  ASSERT_TRUE(fs::exists(copy)) << copy;
  const std::string again = tmp.file("again.ini");
  fs::copy_file(copy, again);
  fs::remove(result);
  const program_outcome o = run_program(tmp.file("kemu4"), {again}, tmp);
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string second = testing::read_file(result);
  ASSERT_EQ(second.size(), first.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < first.size(); i += 4)
    if (first.compare(i, 4, second, i, 4) != 0) ++differing;
  EXPECT_EQ(differing, 0u) << "values of " << first.size() / 4 << " differ";
}

// An unattended run on settings of the user's own that name an input spectrum of their own: the
// copy names that spectrum, and a run on it gives the result again.
TEST(unattended_settings_copy, names_the_input_spectra_of_its_run_and_gives_the_run_again) {
  testing::temp_folder tmp;
  testing::copy_program(tmp);
  // Pure water absorbing half as much again.
  std::vector<std::string> water;
  ASSERT_TRUE(read_all_lines(tmp.file("data/aW.txt"), water));
  std::string own_water = water[0] + " x 1.5\r\n";
  for (std::size_t i = 1; i < water.size(); ++i) {
    const std::size_t tab = water[i].find('\t');
    own_water += water[i].substr(0, tab) + "\t" +
                 std::to_string(1.5 * std::stod(water[i].substr(tab + 1))) + "\r\n";
  }
  testing::write_file(tmp.file("data/aW_own.txt"), own_water);
  std::vector<std::string> rows;
  ASSERT_TRUE(read_all_lines(tmp.file("data/demo.ini"), rows));
  ASSERT_EQ(rows[54], "data\\aW.txt");
  rows[54] = "data\\aW_own.txt";
  std::string own;
  for (const std::string& r : rows) own += r + "\r\n";
  testing::write_file(tmp.file("own.ini"), own);

  const program_outcome o = run_program(tmp.file("kemu4"), {tmp.file("own.ini")}, tmp);
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string result = tmp.file("results_images/demo_image_3p.fit");
  std::vector<std::string> copy;
  ASSERT_TRUE(read_all_lines(replace_extension(result, ".KEMU4.par"), copy));
  ASSERT_GE(copy.size(), 58u);
  EXPECT_EQ(copy[54], "data\\aW_own.txt");
  expect_copy_reproduces(tmp, result);
}

// The window on a copy of the program's folder, the program beside it for the run on the copy.
class window_settings_copy : public testing::fresh_window {
 protected:
  void SetUp() override {
    fresh_window::SetUp();
    fs::copy_file(testing::bin_dir() + "/kemu4", tmp.file("kemu4"));
  }
  void start() {
    QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
    for (const auto& m : screen.p.messages) ADD_FAILURE() << m.caption << ": " << m.text;
    screen.p.messages.clear();
  }
};

// A pixel fitted first leaves its fit in the start values of the image run that follows; the copy
// of that run starts the same fits.
TEST_F(window_settings_copy, an_image_run_after_a_pixel_fit_is_given_again_by_its_copy) {
  screen.p.open_results.push_back({tmp.file("data/demo_image.bil")});
  form->FileMenu.Load_img->trigger();
  ASSERT_TRUE(flag_2D);
  QTest::mouseClick(Format_2D->client(), Qt::LeftButton, {},
                    QPoint(image_left + 20, image_top + 12));
  TFrameBatch& batch = *form->Frame_Batch1;
  ASSERT_TRUE(batch.CheckReadFile->isChecked());  // "invert spectrum"
  ASSERT_FALSE(batch.CheckInvert->isChecked());
  start();
  ASSERT_GT(iteration_count, 0);

  batch.CheckInvert->click();
  ASSERT_TRUE(flag_invert);
  const std::string result = tmp.file("results_images/demo_image_3p.fit");
  screen.p.save_results.push_back(result);
  start();
  expect_copy_reproduces(tmp, result);
}

// The window started on the bundled KEMU4.INI with some rows of the user's; File > Save INI-file
// right after the start writes the settings as the user gave them.
class run_own_values : public testing::fresh_window {
 protected:
  void start_on(const std::map<int, std::string>& rows) {
    start_again_on(rows);
    users = save_ini();
  }
  std::vector<std::string> save_ini() {
    screen.p.answers.push_back(answer::yes);
    form->FileMenu.SaveINIfile1->trigger();
    return testing::crlf_lines(testing::read_file(tmp.file("KEMU4.INI")));
  }
  void start() {
    QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
    for (const auto& m : screen.p.messages) ADD_FAILURE() << m.caption << ": " << m.text;
    screen.p.messages.clear();
  }
  // The rows of the single table's switch and of the parameters in `rows` whose values differ
  // from the user's (a copy writes each value whole, Save INI-file to its digits).
  std::vector<std::string> differing_rows(const std::vector<std::string>& rows) const {
    const auto values = [](const std::string& row) {
      std::istringstream in(row);
      std::vector<float> v(7);
      for (float& x : v) in >> x;
      return v;
    };
    std::vector<std::string> out;
    std::vector<int> numbers = {260};
    for (int n = 437; n <= 477; ++n) numbers.push_back(n);
    for (int n : numbers) {
      const std::vector<float> got = values(rows.at(n - 1)), user = values(users.at(n - 1));
      for (std::size_t k = 0; k < got.size(); ++k)
        if (std::fabs(got[k] - user[k]) > 1e-3f * std::fabs(user[k])) {
          out.push_back(std::to_string(n) + ": " + rows.at(n - 1) + " (the user's " +
                        users.at(n - 1) + ")");
          break;
        }
    }
    return out;
  }

  std::vector<std::string> users;  // what Save INI-file wrote after the start
};

// A deep-water image run sees a bottom 1000 m deep: its copy holds the user's depth.
TEST_F(run_own_values, the_copy_of_a_deep_water_image_run_holds_the_users_depth) {
  start_on({});
  ASSERT_FALSE(flag_shallow);
  screen.p.open_results.push_back({tmp.file("data/demo_image.bil")});
  form->FileMenu.Load_img->trigger();
  ASSERT_TRUE(flag_2D);
  if (!form->Frame_Batch1->CheckInvert->isChecked()) form->Frame_Batch1->CheckInvert->click();
  ASSERT_TRUE(flag_invert);
  const std::string result = tmp.file("results_images/demo_image_3p.fit");
  screen.p.save_results.push_back(result);
  start();
  const std::vector<std::string> copy =
      testing::crlf_lines(testing::read_file(replace_extension(result, ".KEMU4.par")));
  EXPECT_EQ(differing_rows(copy), std::vector<std::string>{});
  EXPECT_EQ(differing_rows(save_ini()), std::vector<std::string>{});
}

// The copy of a forward series holds the settings as the user gave them, not those that the
// series changed for its work: the single table off for more than 130 spectra, the bottom of deep
// water, and in an inverting series the values of the last spectrum.
TEST_F(run_own_values, the_copy_of_a_forward_series_holds_the_settings_as_the_user_gave_them) {
  const struct {
    const char* what;
    std::map<int, std::string> rows;
  } cases[] = {
      {"131 spectra, single table on",
       {{260, "1"}, {274, "1"}, {317, "1"}, {318, "0"}, {320, "1"}, {323, "131"}, {326, "131"}}},
      {"inverting, 3 spectra",
       {{278, "1"}, {317, "1"}, {318, "0"}, {320, "1"}, {323, "3"}, {326, "3"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(start_on(c.rows));
    fs::remove_all(tmp.file("results_forward"));
    fs::create_directories(tmp.file("results_forward"));
    start();
    const std::vector<std::string> copy =
        testing::crlf_lines(testing::read_file(tmp.file("results_forward/KEMU4.INI")));
    EXPECT_EQ(differing_rows(copy), std::vector<std::string>{});
    // The settings after the run: an inverting one leaves its last fit in the start values.
    if (!flag_invert) {
      EXPECT_EQ(differing_rows(save_ini()), std::vector<std::string>{});
    }
  }
}

// Shallow water with the depth free, from 8 m: the fit of a spectrum made with a bottom 2.5 m deep
// finds it, and the panel, the state and Save INI-file keep what it found.
TEST_F(run_own_values, a_fitted_depth_stays_in_the_panel_the_state_and_the_saved_settings) {
  // A forward spectrum of one Rrs, saved, then loaded as the measurement (ten header lines).
  start_on({{299, "1"},
            {462, "     2.5        3        8      0.1       30   1  1   zB"},
            {274, "1"},
            {317, "0"},
            {318, "0"},
            {164, "10       header lines"}});
  start();
  const std::string spectrum = tmp.file("results_forward/B1.fwd");
  ASSERT_TRUE(fs::exists(spectrum));
  screen.p.open_results.push_back({spectrum});
  form->FileMenu.LoadSpec->trigger();
  ASSERT_TRUE(meas_loaded);
  ASSERT_EQ(zB.actual, 8);
  start();
  ASSERT_GT(iteration_count, 0);
  EXPECT_NEAR(zB.actual, 2.5, 0.01);
  EXPECT_EQ(form->Frame_r1->row_of("zB")->edit->text().toStdString(),
            show_edit_value(zB.actual, 4));
  std::istringstream zB_row(save_ini().at(461));
  double fw = 0, default_value = 0, start_value = 0;
  zB_row >> fw >> default_value >> start_value;
  EXPECT_NEAR(start_value, 2.5, 0.01);
}

}  // namespace
}  // namespace kemu
