// The plot: the bitmap it saves (size, background, frame, curve), curves drawn without a full
// repaint staying on the canvas, and the main window's Start drawing a series and saving it.
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <filesystem>

#include "core/parameters.h"
#include "core/paths.h"
#include "core/plot_helpers.h"
#include "core/state.h"
#include "gui/view.h"
#include "main/main_window.h"
#include "main/plot_widget.h"
#include "tests/support/application_qt.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

using testing::ensure_application;

const QColor pale_yellow(255, 255, 225);  // color_bk
const QColor blue(0, 0, 255);

class plot_widget : public testing::state_test {
 protected:
  void SetUp() override {
    ensure_application();
    state_test::SetUp();
    Nchannels = 3;
    x_axis->y[1] = 400;
    x_axis->y[2] = 600;
    x_axis->y[3] = 800;
    plot_ymin = 0;
    plot_ymax = 3;
    nspectra = 1;
    Farben1();
    w.resize(992, 650);  // never shown, as in the unattended run
  }
  void flat_curve(double v) {
    for (int ch = 1; ch <= 3; ++ch) spec[1]->y[ch] = v;
  }
  QColor at(double x, double y) { return w.canvas().pixelColor(px(x), py(y)); }
  int px(double x) { return x_to_pixel(x, w.width()); }
  int py(double y) { return y_to_pixel(y, w.height()); }

  struct application {
    application() { ensure_application(); }
  } app;  // before the widget
  PlotWidget w;
};

TEST_F(plot_widget, the_saved_bitmap_holds_the_plot_with_its_margins) {
  flat_curve(1.5);
  w.Zeichne();
  testing::temp_folder tmp;
  const std::string file = tmp.file("KEMU_plot.bmp");
  ASSERT_TRUE(w.SavePlotWindow(file));
  EXPECT_EQ(testing::read_file(file).substr(0, 2), "BM");
  QImage bmp;
  ASSERT_TRUE(bmp.load(QString::fromStdString(file), "BMP"));
  const plot_rect& d = w.DrawArea;
  EXPECT_EQ(bmp.size(), QSize(d.right - d.left + 70, d.bottom - d.top + 83));
  // Bitmap pixel of a client pixel.
  const auto shown = [&](int x, int y) {
    return bmp.pixelColor(x - (d.left - 70 + 16), y - (d.top - 19));
  };
  EXPECT_EQ(shown(px(450), py(2.5)), pale_yellow);           // inside, off the grid
  EXPECT_EQ(shown(px(500), py(1.5)), blue);                  // the curve
  EXPECT_EQ(shown(px(600), py(2.5)), w.button_face());       // a grid line
  EXPECT_EQ(shown(d.left, py(2.5)), QColor(Qt::black));      // the frame
  EXPECT_EQ(shown(d.right, py(2.5)), QColor(Qt::black));     // its right edge
  EXPECT_EQ(shown(d.left - 3, d.top + 5), w.button_face());  // the margin
  // A folder that does not exist: no bitmap, and the caller is told.
  EXPECT_FALSE(w.SavePlotWindow(tmp.file("missing/KEMU_plot.bmp")));
}

TEST_F(plot_widget, curves_drawn_without_a_full_repaint_stay_until_the_next_one) {
  flat_curve(1.25);
  w.Zeichne();
  flat_curve(1.75);
  flag_replot = false;
  w.Zeichne();
  EXPECT_EQ(at(450, 1.25), blue);
  EXPECT_EQ(at(450, 1.75), blue);
  flag_replot = true;
  w.Zeichne();
  EXPECT_EQ(at(450, 1.25), pale_yellow);
  EXPECT_EQ(at(450, 1.75), blue);
  // With the sub-grid the main grid turns black and the sub-grid takes the grey.
  fl_subgrid = true;
  w.Zeichne();
  EXPECT_EQ(at(600, 2.6), QColor(Qt::black));
  EXPECT_EQ(at(600 + 100.0 / 6, 2.6), w.button_face());
}

TEST_F(plot_widget, caption_and_name_above_the_plot_share_its_width_without_overlap) {
  const std::string long_caption =
      "Absorption of pure water (1/m) at 20 deg C, 0 PSU, WOPP v3 (Roettgers 2016; Mason et al. "
      "2016 below 510 nm)";
  const std::string long_path =
      "/a/folder/with/a/rather/long/name/for/the/measurement/files/"
      "and/more/of/it/example_Rrs.txt";
  const struct {
    std::string caption, name;
  } cases[] = {{"Rrs (sr^-1)", "example_Rrs.txt"},
               {long_caption, "aW.txt"},
               {"Rrs (sr^-1)", long_path},
               {long_caption, long_path},
               {long_caption, ""}};
  for (const auto& c : cases) {
    y_axis_caption = c.caption;
    meas_name = c.name;
    w.Zeichne();
    const plot_rect &caption = w.CaptionArea, &name = w.NameArea;
    const std::string what = c.caption.substr(0, 10) + " / " + c.name;
    EXPECT_EQ(caption.left, w.DrawArea.left - y_caption_shift) << what;
    EXPECT_GT(caption.right, caption.left) << what;
    EXPECT_LE(caption.right, name.left) << what;
    EXPECT_LE(name.right, w.DrawArea.right) << what;
    EXPECT_EQ(name.right > name.left, !c.name.empty()) << what;
  }
}

TEST(main_window_start, start_draws_the_series_and_saves_its_bitmap) {
  ensure_application();
  reset_state();
  testing::scoped_platform screen;
  testing::temp_folder tmp;
  const std::string kept_folder = program_folder;
  program_folder = tmp.path() + "/";
  // Absorption on three channels: C[0] from 1 to 3.
  Nchannels = 3;
  for (int ch = 1; ch <= 3; ++ch) {
    x_axis->y[ch] = 400 + 200 * (ch - 1);
    aP[0]->y[ch] = 1;
  }
  flag_Y_exp = false;
  spec_type = 5;
  batch_par1 = 1, batch_start1 = 1, batch_end1 = 3, batch_steps1 = 3;
  batch_par2 = batch_par3 = 0;
  dir_svFwd = tmp.path();
  {
    TForm1 form;
    form.StartButtonClick();
    EXPECT_FALSE(form.show_bkgrd);
    EXPECT_EQ(form.Counter->text().toStdString(), "N = 3");
    EXPECT_TRUE(form.Counter->isVisibleTo(&form));
    QImage bmp;
    ASSERT_TRUE(bmp.load(QString::fromStdString(tmp.file("KEMU_plot.bmp")), "BMP"));
    const plot_rect& d = form.Plot->DrawArea;
    EXPECT_EQ(bmp.size(), QSize(d.right - d.left + 70, d.bottom - d.top + 83));
    EXPECT_TRUE(screen.p.messages.empty());
  }
  program_folder = kept_folder;
}

}  // namespace
}  // namespace kemu
