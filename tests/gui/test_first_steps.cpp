// The first steps of a new user on the bundled settings and data, as the window runs them through
// its menu items: the program starts on KEMU4.INI, File > Load of data/example_Rrs.txt and Start
// give back the example's stated values; File > Load image of data/demo_image.bil and Start give
// back the demo image's stated values in every water pixel.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/parameters.h"
#include "core/state.h"
#include "image/image_file.h"
#include "image/image_window.h"
#include "main/main_window.h"
#include "model/fit_engine.h"
#include "tests/support/fresh_window.h"

namespace kemu {
namespace {

// The known water of demo pixel (x, y) of the 48 x 32 demo image (data/README.md).
struct demo_water {
  double C0, CX, CY;
};
demo_water demo_truth(int x, int y) {
  const double dx = x - 4.0, dy = y - 22.0;
  return {0.5 + 4.5 * x / 47.0, 0.5 + 3.5 * y / 31.0,
          0.1 + 0.6 * std::exp(-(dx * dx + dy * dy) / 288.0)};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

using first_steps = testing::fresh_window;

TEST_F(first_steps, the_bundled_example_and_demo_image_give_back_their_stated_values) {
  // The example within 1 %.
  screen.p.open_results.push_back({tmp.file("data/example_Rrs.txt")});
  form->FileMenu.LoadSpec->trigger();
  QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
  for (const auto& m : screen.p.messages) ADD_FAILURE() << m.text;
  EXPECT_NEAR(C[0].actual, 2, 0.01 * 2);
  EXPECT_NEAR(C_X.actual, 1.5, 0.01 * 1.5);
  EXPECT_NEAR(C_Y.actual, 0.4, 0.01 * 0.4);

  // Every water pixel of the demo image fitted, with median errors below 3 %.
  screen.p.open_results.push_back({tmp.file("data/demo_image.bil")});
  form->FileMenu.Load_img->trigger();
  ASSERT_TRUE(flag_2D);
  screen.p.save_results.push_back(tmp.file("demo_image_3p.fit"));
  QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
  for (const auto& m : screen.p.messages) ADD_FAILURE() << m.text;
  ASSERT_EQ(cube_fitresult.samples(), 48);
  ASSERT_EQ(cube_fitresult.lines(), 32);
  ASSERT_EQ(cube_fitresult.planes(), 5);
  std::vector<double> e0, ex, ey;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) {
      if (cube_fitresult(x, y, 4) == 0) continue;  // land, masked (no iterations)
      const demo_water w = demo_truth(x, y);
      e0.push_back(std::fabs(cube_fitresult(x, y, 0) / w.C0 - 1));
      ex.push_back(std::fabs(cube_fitresult(x, y, 1) / w.CX - 1));
      ey.push_back(std::fabs(cube_fitresult(x, y, 2) / w.CY - 1));
    }
  EXPECT_EQ(e0.size(), 48u * 32 - 96);
  EXPECT_LT(median(e0), 0.03);
  EXPECT_LT(median(ex), 0.03);
  EXPECT_LT(median(ey), 0.03);
}

}  // namespace
}  // namespace kemu
