// The settings copies beside the results give the run again: the program run as a process on the
// .KEMU4.par of a result writes that result byte for byte, after a run from the window (what the
// window did before included) and after an unattended run on settings of the user's own.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPoint>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "core/paths.h"
#include "core/state.h"
#include "core/text_file.h"
#include "image/image_window.h"
#include "main/batch_panel_widget.h"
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

}  // namespace
}  // namespace kemu
