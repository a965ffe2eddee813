// Image runs one after another in the window, through File > Load image, a drag in the image
// window, Start and the Pause key: each result holds the pixels of its own run only, so that it is
// byte for byte the file that the same run writes on a fresh start; a disk that fills during a run,
// a run whose fits all end not finite, or a Start on pixels whose samples are not finite, leaves
// the result of the run before whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/platform.h"
#include "core/state.h"
#include "core/text_file.h"
#include "image/image_view.h"
#include "image/image_window.h"
#include "main/main_window.h"
#include "main/startup.h"
#include "tests/support/fresh_window.h"
#include "tests/support/window_steps.h"

namespace kemu {
namespace {

namespace fs = std::filesystem;

// The demo image: 48 x 32 pixels, results of three fitted parameters, the residual and the
// iteration count (the last band).
constexpr int demo_samples = 48, demo_lines = 32, result_bands = 5;

int fitted_pixels(const std::string& result) {
  EXPECT_EQ(result.size(), static_cast<std::size_t>(demo_samples * demo_lines * result_bands * 4));
  int n = 0;
  for (int y = 0; y < demo_lines; ++y)
    for (int x = 0; x < demo_samples; ++x) {
      float iterations = 0;
      const std::size_t at =
          ((static_cast<std::size_t>(y) * result_bands + result_bands - 1) * demo_samples + x) * 4;
      std::memcpy(&iterations, result.data() + at, 4);
      if (iterations > 0) ++n;
    }
  return n;
}

// A disk with room for `room` more bytes of the program's writers; then each write fails as on a
// full disk.
class filling_disk {
 public:
  explicit filling_disk(std::size_t room) : saved_(writer_calls()) {
    room_ = room;
    writer_calls().write = [](const void* data, std::size_t size, std::FILE* f) {
      const std::size_t n = std::fwrite(data, 1, std::min(size, room_), f);
      room_ -= n;
      if (n < size) errno = ENOSPC;
      return n;
    };
  }
  filling_disk(const filling_disk&) = delete;
  filling_disk& operator=(const filling_disk&) = delete;
  ~filling_disk() { writer_calls() = saved_; }

 private:
  static inline std::size_t room_ = 0;
  file_system_calls saved_;
};

// The program started on a copy of its folder with the demo image open, as often as a case needs a
// fresh start.
class image_run_chains : public testing::fresh_window {
 protected:
  void SetUp() override {
    fresh_window::SetUp();
    ASSERT_NO_FATAL_FAILURE(open_demo_image());
  }
  void start_again() {
    form.reset();
    reset_state();
    prepare_model_state(tmp.file("kemu4"));
    form = std::make_unique<TForm1>();
    form->show();
    ASSERT_NO_FATAL_FAILURE(open_demo_image());
  }
  void open_demo_image() {
    screen.p.open_results.push_back({tmp.file("data/demo_image.bil")});
    form->FileMenu.Load_img->trigger();
    ASSERT_TRUE(flag_2D);
  }
  // Start with the result saved as `name`; with `stop_after` pixels, Pause is pressed after that
  // many and "Abort inversion?" answered Yes. The result file's bytes.
  std::string start(const std::string& name, int stop_after = 0) {
    press_start(name, stop_after);
    for (const auto& m : screen.p.messages) ADD_FAILURE() << m.caption << ": " << m.text;
    screen.p.messages.clear();
    return testing::read_file(tmp.file(name));
  }
  void press_start(const std::string& name, int stop_after = 0) {
    screen.p.save_results.push_back(tmp.file(name));
    testing::press_start_stopping(screen.p, *form, stop_after);
    if (stop_after > 0) {
      EXPECT_EQ(screen.p.questions.size(), 1u);
    }
    screen.p.questions.clear();
  }
};

// A run stopped with Pause after a complete one holds the pixels it fitted and zeros elsewhere.
TEST_F(image_run_chains, a_stopped_run_after_a_complete_one_holds_only_its_own_pixels) {
  EXPECT_EQ(fitted_pixels(start("r1.fit")), 1440);
  const std::string stopped = start("r2.fit", 25);
  const int fitted = fitted_pixels(stopped);
  EXPECT_GT(fitted, 0);
  EXPECT_LE(fitted, 25);

  fs::rename(tmp.file("r2.fit"), tmp.file("r2_after_r1.fit"));
  ASSERT_NO_FATAL_FAILURE(start_again());
  EXPECT_TRUE(start("r2.fit", 25) == stopped) << "differs from the same run on a fresh start";
}

// An area run after a complete run of the whole image holds the area's pixels and zeros elsewhere.
TEST_F(image_run_chains, an_area_run_after_a_complete_one_holds_only_the_area) {
  EXPECT_EQ(fitted_pixels(start("full.fit")), 1440);
  // Columns 2..7 and lines 2..5, all water.
  ASSERT_NO_FATAL_FAILURE(testing::drag_in_image(2, 2, 7, 5));
  const std::string area = start("area.fit");
  EXPECT_EQ(fitted_pixels(area), 24);

  fs::rename(tmp.file("area.fit"), tmp.file("area_after_full.fit"));
  ASSERT_NO_FATAL_FAILURE(start_again());
  ASSERT_NO_FATAL_FAILURE(testing::drag_in_image(2, 2, 7, 5));
  EXPECT_TRUE(start("area.fit") == area) << "differs from the same run on a fresh start";
}

// The disk of the results fills while the pixels are fitted: PROGRESS.TXT, a record of the run,
// is warned about once and the run goes on; the result's own write then fails with its message,
// and the result of that name from the run before stays whole.
TEST_F(image_run_chains, a_disk_that_fills_during_a_run_keeps_the_earlier_result_whole) {
  std::vector<std::string> earlier;
  start("r.fit");
  for (const char* f : {"r.fit", "r.hdr", "r.KEMU4.par"})
    earlier.push_back(testing::read_file(tmp.file(f)));
  {
    // Room for a few lines of PROGRESS.TXT, not for the result.
    const filling_disk disk(500);
    press_start("r.fit");
  }
  ASSERT_EQ(screen.p.messages.size(), 2u);
  EXPECT_EQ(screen.p.messages[0].kind, message_kind::warning);
  EXPECT_NE(screen.p.messages[0].text.find(tmp.file("results_fits/PROGRESS.TXT")),
            std::string::npos)
      << screen.p.messages[0].text;
  EXPECT_NE(screen.p.messages[0].text.find("the run goes on"), std::string::npos);
  EXPECT_EQ(screen.p.messages[1].kind, message_kind::error);
  EXPECT_NE(screen.p.messages[1].text.find(tmp.file("r.fit") + ": No space left on device"),
            std::string::npos)
      << screen.p.messages[1].text;
  // The disk filled after the run had begun to fit.
  std::vector<std::string> progress;
  ASSERT_TRUE(read_all_lines(tmp.file("results_fits/PROGRESS.TXT"), progress));
  ASSERT_EQ(progress.size(), 3u);
  EXPECT_EQ(progress[1], "fit running");
  EXPECT_NE(progress[2], "0");
  int k = 0;
  for (const char* f : {"r.fit", "r.hdr", "r.KEMU4.par"})
    EXPECT_TRUE(testing::read_file(tmp.file(f)) == earlier[k++]) << f << " was replaced";
  for (const auto& e : fs::recursive_directory_iterator(tmp.path()))
    EXPECT_EQ(e.path().string().find(temporary_mark), std::string::npos) << e.path();
}

// A run whose fits all end not finite (C[0] held at 3.3e38 and above) is an error in the window
// too: it writes no result, and the result of that name from the run before stays whole.
TEST_F(image_run_chains, a_run_whose_fits_all_end_not_finite_keeps_the_earlier_result_whole) {
  std::vector<std::string> earlier;
  start("r.fit");
  for (const char* f : {"r.fit", "r.hdr", "r.KEMU4.par"})
    earlier.push_back(testing::read_file(tmp.file(f)));
  ASSERT_NO_FATAL_FAILURE(
      start_again_on({{437, "  3.3e38   3.3e38   3.3e38   3.3e38     1e39   1  1   C[0]"}}));
  ASSERT_NO_FATAL_FAILURE(open_demo_image());
  // Columns 2..7 and lines 2..5, all water.
  ASSERT_NO_FATAL_FAILURE(testing::drag_in_image(2, 2, 7, 5));
  press_start("r.fit");
  ASSERT_EQ(screen.p.messages.size(), 1u);
  EXPECT_EQ(screen.p.messages[0].kind, message_kind::error);
  EXPECT_NE(screen.p.messages[0].text.find("24 pixels were not fitted: their fits ended with "
                                           "values that are not finite"),
            std::string::npos)
      << screen.p.messages[0].text;
  EXPECT_NE(screen.p.messages[0].text.find("no result was written"), std::string::npos);
  int k = 0;
  for (const char* f : {"r.fit", "r.hdr", "r.KEMU4.par"})
    EXPECT_TRUE(testing::read_file(tmp.file(f)) == earlier[k++]) << f << " was replaced";
  for (const auto& e : fs::recursive_directory_iterator(tmp.path()))
    EXPECT_EQ(e.path().string().find(temporary_mark), std::string::npos) << e.path();
}

// An image whose every pixel holds infinite values in bands 6 to 30, within the fit range: Start
// fits none of them, so it is refused before the first fit with one error that names them, writes
// no PROGRESS.TXT and leaves the result of that name from the run before whole.
TEST_F(image_run_chains,
       a_start_on_an_image_of_infinite_samples_is_refused_and_keeps_the_earlier_result) {
  std::vector<std::string> earlier;
  start("infinite.fit");
  for (const char* f : {"infinite.fit", "infinite.hdr", "infinite.KEMU4.par"})
    earlier.push_back(testing::read_file(tmp.file(f)));
  fs::remove(tmp.file("results_fits/PROGRESS.TXT"));
  std::string bytes = testing::read_file(tmp.file("data/demo_image.bil"));
  constexpr int demo_bands = 40;
  const float infinite = std::numeric_limits<float>::infinity();
  for (int z = 0; z < demo_lines; ++z)
    for (int b = 6; b <= 30; ++b)
      for (int x = 0; x < demo_samples; ++x)
        std::memcpy(bytes.data() +
                        ((static_cast<std::size_t>(z) * demo_bands + b - 1) * demo_samples + x) * 4,
                    &infinite, 4);
  const std::string image = tmp.file("data/infinite.bil");
  testing::write_file(image, bytes);
  fs::copy_file(tmp.file("data/demo_image.hdr"), tmp.file("data/infinite.hdr"));
  screen.p.open_results.push_back({image});
  form->FileMenu.Load_img->trigger();
  ASSERT_TRUE(flag_2D);
  for (const auto& m : screen.p.messages) ADD_FAILURE() << m.caption << ": " << m.text;
  screen.p.messages.clear();

  press_start("infinite.fit");
  QApplication::processEvents();
  std::vector<std::string> shown;
  for (const auto& m : screen.p.messages) shown.push_back(m.caption + ": " + m.text);
  EXPECT_EQ(shown,
            std::vector<std::string>{
                "Error: No pixel can be fitted: the 1440 pixels that the mask leaves in hold "
                "infinite values in bands 6 to 30 (455.0 to 695.0 nm), within the fit range "
                "of bands 1 to 40. Nothing was fitted or written, and an earlier result of "
                "the name is left as it was."});
  EXPECT_FALSE(fs::exists(tmp.file("results_fits/PROGRESS.TXT")));
  int k = 0;
  for (const char* f : {"infinite.fit", "infinite.hdr", "infinite.KEMU4.par"})
    EXPECT_TRUE(testing::read_file(tmp.file(f)) == earlier[k++]) << f << " was replaced";
}

}  // namespace
}  // namespace kemu
