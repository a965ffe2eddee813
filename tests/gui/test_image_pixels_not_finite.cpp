// Pixels whose spectra hold values that are not numbers or infinite, chosen in the image window by
// a click, a drag over them or an arrow key: one warning names the pixels and the bands, and the
// plot, the selection, the batch panel and what File > Save writes stay as the step before left
// them. A pixel with finite values beside them is plotted as any other.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/spectra_tables.h"
#include "core/state.h"
#include "image/image_view.h"
#include "image/image_window.h"
#include "main/main_window.h"
#include "tests/support/fresh_window.h"

namespace kemu {
namespace {

namespace fs = std::filesystem;

constexpr int demo_samples = 48, demo_lines = 32, demo_bands = 40;

// The demo image with pixel (3, 3) infinite in bands 6 to 30 and pixel (5, 3) not a number in
// bands 10 to 12; both lie in water, which the mask keeps. Pixels (8, 8) to (9, 9) are not a
// number in every band, the mask band too, so that the mask leaves them out.
class image_pixels_not_finite : public testing::fresh_window {
 protected:
  void SetUp() override {
    fresh_window::SetUp();
    bytes_ = testing::read_file(tmp.file("data/demo_image.bil"));
    spoil(3, 3, 6, 30, std::numeric_limits<float>::infinity());
    spoil(5, 3, 10, 12, std::numeric_limits<float>::quiet_NaN());
    for (int x = 8; x <= 9; ++x)
      for (int z = 8; z <= 9; ++z)
        spoil(x, z, 1, demo_bands, std::numeric_limits<float>::quiet_NaN());
    const std::string image = tmp.file("data/spoiled.bil");
    testing::write_file(image, bytes_);
    fs::copy_file(tmp.file("data/demo_image.hdr"), tmp.file("data/spoiled.hdr"));
    screen.p.open_results.push_back({image});
    form->FileMenu.Load_img->trigger();
    ASSERT_TRUE(flag_2D);
    ASSERT_NE(Format_2D, nullptr);
    for (const auto& m : screen.p.messages) ADD_FAILURE() << m.caption << ": " << m.text;
    screen.p.messages.clear();
  }
  float sample(int x, int z, int b) const {
    float v = 0;
    std::memcpy(&v, bytes_.data() + position(x, z, b), 4);
    return v;
  }
  QPoint at(int x, int z) const { return QPoint(image_left + x, image_top + z); }
  void click(int x, int z) { QTest::mouseClick(Format_2D->client(), Qt::LeftButton, {}, at(x, z)); }
  void drag(int x1, int z1, int x2, int z2) {
    QTest::mousePress(Format_2D->client(), Qt::LeftButton, {}, at(x1, z1));
    QTest::mouseMove(Format_2D->client(), at(x2, z2));
    QTest::mouseRelease(Format_2D->client(), Qt::LeftButton, {}, at(x2, z2));
  }
  // What File > Save writes of the plot.
  std::string saved_table() {
    const std::string name = tmp.file("saved_" + std::to_string(++saves_) + ".txt");
    screen.p.save_results.push_back(name);
    form->FileMenu.Speichern2->trigger();
    return testing::read_file(name);
  }
  std::vector<std::string> shown() {
    std::vector<std::string> s;
    for (const auto& m : screen.p.messages) s.push_back(m.caption + ": " + m.text);
    screen.p.messages.clear();
    return s;
  }

 private:
  static std::size_t position(int x, int z, int b) {
    return ((static_cast<std::size_t>(z) * demo_bands + b - 1) * demo_samples + x) * 4;
  }
  void spoil(int x, int z, int first, int last, float value) {
    for (int b = first; b <= last; ++b) std::memcpy(bytes_.data() + position(x, z, b), &value, 4);
  }
  std::string bytes_;
  int saves_ = 0;
};

// What a step in the image window may change: the plot, the selection, the batch panel's mode.
struct window_state {
  int curves;
  std::vector<spektrum> plotted;
  spektrum chosen;
  double ymin, ymax;
  int selection[4];
  bool modes[4];
  bool operator==(const window_state&) const = default;
};

window_state state_now() {
  window_state s{nspectra,
                 {},
                 hsi_file->y,
                 plot_ymin,
                 plot_ymax,
                 {sel_x1, sel_y1, sel_x2, sel_y2},
                 {flag_invert, flag_batch, flag_readfile, flag_image_avg}};
  for (int k = 1; k <= nspectra; ++k) s.plotted.push_back(spec[k]->y);
  return s;
}

TEST_F(image_pixels_not_finite, a_step_onto_them_names_them_once_and_leaves_the_plot_as_it_was) {
  const std::string infinite_bands =
      "values that are not numbers or infinite between 455.0 and 695.0 nm (bands 6 to 30).";
  const std::string nan_bands =
      "values that are not numbers or infinite between 495.0 and 515.0 nm (bands 10 to 12).";
  const std::string every_band =
      "values that are not numbers or infinite between 405.0 and 795.0 nm (bands 1 to 40).";
  const auto right = [] { QTest::keyClick(Format_2D, Qt::Key_Right); };
  // The mean of columns 0 to 2, lines 2 to 3, released at column 2 or 0 of line 3.
  const auto rectangle = [this](int x1, int x2) {
    drag(x1, 2, x2, 3);
    ASSERT_EQ(nspectra, 2);
    ASSERT_TRUE(flag_batch && flag_image_avg);
  };
  const auto to_the_right = [rectangle] { rectangle(0, 2); };
  const auto to_the_left = [rectangle] { rectangle(2, 0); };
  const auto spectrum_file = [this] {
    screen.p.open_results.push_back({tmp.file("data/example_Rrs.txt")});
    form->FileMenu.LoadSpec->trigger();
    ASSERT_FALSE(flag_from_image);
  };
  const struct {
    const char* step;
    int start;                   // the column of the finite pixel in line 3 plotted before
    std::function<void()> then;  // a step after that, which the plot shows
    std::function<void()> act;
    std::string said;  // empty: nothing is said
  } cases[] = {
      {"click on the infinite pixel", 2, nullptr, [this] { click(3, 3); },
       "Pixel (3, 3) is not plotted: its spectrum holds " + infinite_bands},
      {"click on the pixel that is not a number", 4, nullptr, [this] { click(5, 3); },
       "Pixel (5, 3) is not plotted: its spectrum holds " + nan_bands},
      {"click on a pixel not a number in every band", 4, nullptr, [this] { click(8, 9); },
       "Pixel (8, 9) is not plotted: its spectrum holds " + every_band},
      // The plot shows the file's spectrum: a saved table names the file, not a pixel.
      {"click on the infinite pixel after a spectrum file", 2, spectrum_file,
       [this] { click(3, 3); },
       "Pixel (3, 3) is not plotted: its spectrum holds " + infinite_bands},
      {"drag over the infinite pixel after a spectrum file", 2, spectrum_file,
       [this] { drag(2, 2, 4, 4); },
       "The mean of pixels (2, 2) to (4, 4) is not plotted: their spectra hold " + infinite_bands},
      {"drag over the infinite pixel", 2, nullptr, [this] { drag(2, 2, 4, 4); },
       "The mean of pixels (2, 2) to (4, 4) is not plotted: their spectra hold " + infinite_bands},
      {"drag over the pixel that is not a number", 4, nullptr, [this] { drag(6, 4, 5, 2); },
       "The mean of pixels (5, 2) to (6, 4) is not plotted: their spectra hold " + nan_bands},
      // The mask leaves no pixel of it, which would be a mean of 0 over nothing.
      {"drag over pixels not a number in every band", 4, to_the_right, [this] { drag(9, 9, 8, 8); },
       "The mean of pixels (8, 8) to (9, 9) is not plotted: their spectra hold " + every_band},
      {"arrow key onto the infinite pixel", 2, nullptr, right,
       "Pixel (3, 3) is not plotted: its spectrum holds " + infinite_bands},
      {"arrow key onto the pixel that is not a number", 4, nullptr, right,
       "Pixel (5, 3) is not plotted: its spectrum holds " + nan_bands},
      // The plot keeps the rectangle's mean: so do the selection, the mode and the saved table.
      {"arrow key after a rectangle onto the infinite pixel", 2, to_the_right, right,
       "Pixel (3, 3) is not plotted: its spectrum holds " + infinite_bands},
      {"arrow key after a rectangle off the preview", 2, to_the_left,
       [] { QTest::keyClick(Format_2D, Qt::Key_Left); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    // A pixel beside them is plotted as any pixel: its bands, scaled to fit.
    const int x = c.start;
    click(x, 3);
    EXPECT_EQ(shown(), std::vector<std::string>{});
    ASSERT_EQ(nspectra, 1);
    double lo = sample(x, 3, 1), hi = lo;
    for (int b = 1; b <= demo_bands; ++b) {
      EXPECT_DOUBLE_EQ(spec[1]->y[b], sample(x, 3, b)) << "band " << b;
      lo = std::min(lo, spec[1]->y[b]);
      hi = std::max(hi, spec[1]->y[b]);
    }
    EXPECT_LT(plot_ymin, lo);
    EXPECT_GT(plot_ymax, hi);
    EXPECT_TRUE(flag_readfile);
    if (c.then) {
      c.then();
      EXPECT_EQ(shown(), std::vector<std::string>{});
    }
    const window_state before = state_now();
    const std::string table = saved_table();

    c.act();
    QApplication::processEvents();
    EXPECT_EQ(shown(), c.said.empty() ? std::vector<std::string>{}
                                      : std::vector<std::string>{"Warning: " + c.said});
    EXPECT_TRUE(state_now() == before);
    EXPECT_EQ(saved_table(), table);
    // The plot drawn again shows no error either.
    EXPECT_NO_THROW(form->Zeichne());
    EXPECT_EQ(shown(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace kemu
