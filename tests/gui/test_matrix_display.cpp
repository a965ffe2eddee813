// The matrix display: an excitation-emission matrix opened in the image window with its
// wavelengths as positions and stretched over all of it, and the image geometry of the settings
// back once the window closes.
#include <gtest/gtest.h>

#include <QApplication>

#include "core/state.h"
#include "gui/view.h"
#include "image/eem_matrix.h"
#include "image/envi_header.h"
#include "image/image_window.h"
#include "image/matrix_display_window.h"
#include "image/preview.h"
#include "tests/image/image_fixture.h"
#include "tests/support/application_qt.h"
#include "tests/support/null_view.h"

namespace kemu {
namespace {

// 12 excitation wavelengths from 250 nm by 10, 8 emission wavelengths from 400 nm by 20; the
// values rise towards long excitation and emission wavelengths.
EEMatrix sample_matrix() {
  EEMatrix E;
  E.Fname = "/data/eem_Y.txt";
  E.N_ex = 12;
  E.N_em = 8;
  E.EEM.assign(9, line_single(13));
  for (int j = 1; j <= 12; ++j) E.EEM[0][j] = 240.0f + 10 * j;
  for (int i = 1; i <= 8; ++i) {
    E.EEM[i][0] = 380.0f + 20 * i;
    for (int j = 1; j <= 12; ++j) E.EEM[i][j] = static_cast<float>(i * j);
  }
  return E;
}

struct application {
  application() { testing::ensure_application(); }
};

class matrix_display : public testing::image_test {
 protected:
  void SetUp() override {
    image_test::SetUp();
    mask_min = 0;
    mask_max = 1000;
    hsi_RGB_mode = false;
  }
  void TearDown() override {
    w.hide();
    image_test::TearDown();
  }
  application app;  // before the window
  TFormat_2D w;
  testing::null_window main;
};

TEST_F(matrix_display, shows_the_matrix_and_gives_the_geometry_back_on_close) {
  const int samples = hsi_samples, lines = hsi_lines, bands = hsi_bands, mask = hsi_band_mask;
  display_EEM(sample_matrix(), main, nullptr);
  QApplication::processEvents();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.windowTitle().toStdString(), "eem_Y.txt");
  EXPECT_TRUE(flag_EEM);
  EXPECT_TRUE(flag_image);
  EXPECT_TRUE(flag_2D);
  EXPECT_EQ(hsi_file->FName, "/data/eem_Y.txt");
  EXPECT_EQ(main.updates, 1);
  EXPECT_EQ(hsi_samples, 12);
  EXPECT_EQ(hsi_lines, 8);
  EXPECT_EQ(w.TheGraphic().width(), 12);
  EXPECT_EQ(w.TheGraphic().height(), 8);
  // Every column stretches the preview, not only as many as there are lines: 8 x 12 at the top
  // right.
  EXPECT_EQ(stretch_max_B, 96);

  // A second matrix replaces the first; the geometry kept is still the settings'.
  display_EEM(sample_matrix(), main, nullptr);
  QApplication::processEvents();
  EXPECT_TRUE(w.isVisible());
  w.close();
  QApplication::processEvents();
  EXPECT_FALSE(flag_EEM);
  EXPECT_FALSE(flag_2D);
  EXPECT_EQ(hsi_samples, samples);
  EXPECT_EQ(hsi_lines, lines);
  EXPECT_EQ(hsi_bands, bands);
  EXPECT_EQ(hsi_band_mask, mask);
}

}  // namespace
}  // namespace kemu
