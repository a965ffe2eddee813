// The image window: a small float image opened as "Load image" opens it, its preview colours in
// three-band and one-band mode (stretch, mask colour, colour table and scale, marked pixels), the
// preview after "2D options" and after a click or a drag, and closing it handing back the state the
// program had before.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <sstream>

#include "core/colour_table.h"
#include "core/spectra_tables.h"
#include "core/state.h"
#include "gui/event_guard_qt.h"
#include "image/envi_header.h"
#include "image/image_file.h"
#include "image/image_options_window.h"
#include "image/image_view.h"
#include "image/image_window.h"
#include "image/pixel_selection.h"
#include "image/preview.h"
#include "tests/image/image_fixture.h"
#include "tests/support/application_qt.h"
#include "tests/support/dialog_input_qt.h"

namespace kemu {
namespace {

using testing::ensure_application;

struct application {
  application() { ensure_application(); }
};

// 3 columns x 4 lines x 4 bands, float, BIL. Blue (band 1) is 100 but 50 at (1, 2); green
// (band 2, also the mask band) is 200 but -5 at (2, 3), which the mask drops; red (band 3) is
// 10 x column.
float sample(int x, int z, int b) {
  switch (b) {
    case 1:
      return x == 1 && z == 2 ? 50.0f : 100.0f;
    case 2:
      return x == 2 && z == 3 ? -5.0f : 200.0f;
    case 3:
      return 10.0f * x;
    default:
      return 1.0f;
  }
}

const char* const header_text =
    "ENVI\n"
    "samples = 3\n"
    "lines   = 4\n"
    "bands   = 4\n"
    "header offset = 0\n"
    "file type = ENVI Standard\n"
    "data type = 4\n"
    "interleave = bil\n"
    "byte order = 0\n"
    "default bands = {3, 2, 1}\n"
    "band names = {\n"
    "blue,\n"
    "green,\n"
    "red,\n"
    "grey}\n";

// 4 columns x 3 lines, one band: 1 + column + line, so the first pixel is not the largest and the
// largest lies beyond the line count.
float ramp(int x, int z, int) {
  return 1.0f + x + z;
}
const char* const ramp_header =
    "ENVI\nsamples = 4\nlines = 3\nbands = 1\nheader offset = 0\ndata type = 4\n"
    "interleave = bil\n";

QColor rgb(int r, int g, int b) {
  return QColor(r, g, b);
}

class image_window : public testing::image_test {
 protected:
  void SetUp() override {
    image_test::SetUp();
    mask_min = 0;
    mask_max = 1000;
    color_mask = 0x00FF0080;  // blue FF, green 00, red 80
  }
  void TearDown() override {
    w.hide();
    image_test::TearDown();
  }

  // What "Load image" does with a BIL image of float samples and its ENVI header.
  void open_image(const char* header = header_text, int samples = 3, int lines = 4, int bands = 4,
                  float (*value)(int, int, int) = sample) {
    write_header("scene.hdr", header);
    image = write_image("scene.bil", samples, lines, bands, 4, false, value);
    hsi_file->FName = image;
    keep_grid_settings();
    Read_Envi_Header(image);
    w.FormCreate(hsi_samples, hsi_lines);
    import_RGB();
    w.redraw_image();
    w.show();
    flag_image = true;
    QApplication::processEvents();
  }
  // "2D options" with `edit` and OK, shown on the open image as the Options menu shows them.
  template <class E>
  void confirm_options(E edit) {
    TOptions_2D d;
    edit(d);
    d.ButtonOK->click();
    ASSERT_EQ(d.result(), dialogs::option_dialog::result_ok);
    ASSERT_TRUE(d.set_temp_parameters()) << d.problem_text().toStdString();
    show_image_options(d);
    QApplication::processEvents();
  }
  // Colour table: red rises, green falls, no blue.
  void use_ramp_table() {
    std::string lut(768, '\0');
    for (int i = 0; i < 256; ++i) {
      lut[i] = static_cast<char>(i);
      lut[256 + i] = static_cast<char>(255 - i);
    }
    testing::write_file(dir.file("ramp.lut"), lut);
    LUT_file = dir.file("ramp.lut");
  }
  QPoint at(int x, int z) const { return QPoint(image_left + x, image_top + z); }
  QImage shot() { return w.client()->grab().toImage(); }
  QColor pixel(const QImage& s, int x, int z) {
    return s.pixelColor(image_left + x, image_top + z);
  }

  application app;  // before the window
  TFormat_2D w;
  std::string image;
};

TEST_F(image_window, three_band_preview_stretches_each_plane_and_shows_the_mask_colour) {
  open_image();
  ASSERT_EQ(hsi_band_R, 3);
  ASSERT_EQ(hsi_band_B, 1);
  // Narrower than the scale's two widths: the window widens to 200 and the preview moves a third
  // of the free width in; three-band mode has no colour scale above it.
  EXPECT_EQ(w.width(), 200);
  EXPECT_EQ(image_left, (200 - 3) / 3);
  EXPECT_EQ(image_top, 0);
  EXPECT_FALSE(w.scale_visible());
  EXPECT_FALSE(w.Label_Band->isVisible());

  const QImage s = shot();
  EXPECT_EQ(pixel(s, 0, 0), rgb(0, 255, 255));
  EXPECT_EQ(pixel(s, 2, 0), rgb(255, 255, 255));
  EXPECT_EQ(pixel(s, 1, 2), rgb(128, 255, 128));  // 127.5 rounds to the even 128
  EXPECT_EQ(pixel(s, 2, 3), rgb(0x80, 0, 0xFF));  // outside the mask
  EXPECT_EQ(pixel(s, 3, 0), w.client()->palette().color(QPalette::Window));  // beside the image

  // The inversion marks a fitted pixel through the Qt-free view.
  ASSERT_EQ(current_image_view(), &w);
  current_image_view()->mark_as_processed(2, 0, 64);
  QApplication::processEvents();
  EXPECT_EQ(pixel(shot(), 2, 0), rgb(64, 64, 64));
  EXPECT_EQ(w.TheGraphic().pixelColor(2, 0), rgb(64, 64, 64));
  // Repainting that pixel alone draws it too (the window repaints a marked pixel alone).
  QImage one(1, 1, QImage::Format_RGB32);
  one.fill(Qt::green);
  w.client()->render(&one, QPoint(), QRegion(image_left + 2, image_top, 1, 1),
                     QWidget::DrawChildren);
  EXPECT_EQ(one.pixelColor(0, 0), rgb(64, 64, 64));
}

TEST_F(image_window, one_band_preview_goes_through_the_colour_table_under_its_scale) {
  use_ramp_table();
  hsi_RGB_mode = false;
  fl_LUT = true;
  open_image();
  EXPECT_EQ(image_top, 45);
  EXPECT_EQ(band_name, "blue");  // the first of GDAL's one-name-per-line list

  const QImage s = shot();
  EXPECT_EQ(pixel(s, 0, 0), rgb(255, 0, 0));    // 100 is the maximum: entry 255
  EXPECT_EQ(pixel(s, 1, 2), rgb(128, 127, 0));  // 50: entry 128
  EXPECT_EQ(pixel(s, 2, 3), rgb(0x80, 0, 0xFF));
  // The scale: column i shows entry to_byte(255 i / 100); it moved with the narrow image.
  ASSERT_TRUE(w.scale_visible());
  EXPECT_EQ(scale_left, image_left);
  EXPECT_EQ(s.pixelColor(scale_left, scale_top + 10), rgb(0, 255, 0));
  EXPECT_EQ(s.pixelColor(scale_left + 50, scale_top + 10), rgb(128, 127, 0));  // 127.5 -> 128
  EXPECT_EQ(s.pixelColor(scale_left + 99, scale_top + scale_height - 1), rgb(252, 3, 0));
  EXPECT_EQ(s.pixelColor(scale_left + 100, scale_top + 10),
            w.client()->palette().color(QPalette::Window));
  EXPECT_EQ(w.Label_min->text(), "0");
  EXPECT_EQ(w.Label_max->text(), "100");
  EXPECT_EQ(w.Label_Band->text(), "blue");
  EXPECT_TRUE(w.Label_Band->isVisible());

  // Switched to three bands (the options dialog), the former scale area is blanked.
  hsi_RGB_mode = true;
  w.redraw_image();
  QApplication::processEvents();
  EXPECT_EQ(shot().pixelColor(scale_left + 10, scale_top + 10),
            w.client()->palette().color(QPalette::Window));
  EXPECT_FALSE(w.Label_min->isVisible());
}

TEST_F(image_window, closing_hands_back_the_state_from_before_the_image) {
  flag_invert = true;
  flag_batch = true;
  flag_readfile = true;
  fl_x_file = false;
  fl_fwhm = false;
  x_axis->FName = "grid.txt";
  x_axis->Header = 2;
  x_axis->XColumn = 1;
  x_axis->YColumn = 4;
  sel_x1 = 1;
  sel_y2 = 2;
  flag_image = true;
  QSignalSpy captions(&w, &TFormat_2D::batchCaptionsChanged);
  open_image();

  EXPECT_TRUE(flag_2D);
  EXPECT_TRUE(flag_invert);  // "invert image" alone
  EXPECT_FALSE(flag_batch);
  EXPECT_FALSE(flag_readfile);
  EXPECT_EQ(sel_x1, 0);
  EXPECT_EQ(sel_y2, 0);
  ASSERT_EQ(captions.count(), 1);
  EXPECT_EQ(captions[0][0].toStringList(),
            (QStringList{"invert image", "invert area", "invert spectrum"}));
  EXPECT_TRUE(captions[0][1].toBool());

  // What an image changes: its wavelength table, a result cube.
  fl_x_file = true;
  fl_fwhm = true;
  x_axis->FName = "lambda.txt";
  x_axis->Header = 5;
  x_axis->XColumn = 2;
  x_axis->YColumn = 3;
  flag_EEM = true;
  cube_fitresult.resize(3, 4, 2, 1.0f);

  // Not while an inversion runs: it reads the mask and marks the preview.
  run_calculation([&] { w.close(); });
  EXPECT_TRUE(flag_2D);
  EXPECT_TRUE(w.isVisible());

  w.close();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(flag_2D);
  EXPECT_FALSE(flag_image);
  EXPECT_FALSE(flag_EEM);
  EXPECT_EQ(last_image_file, image);
  EXPECT_TRUE(flag_invert);
  EXPECT_TRUE(flag_batch);
  EXPECT_TRUE(flag_readfile);
  EXPECT_FALSE(fl_x_file);
  EXPECT_FALSE(fl_fwhm);
  EXPECT_EQ(x_axis->FName, "grid.txt");
  EXPECT_EQ(x_axis->Header, 2);
  EXPECT_EQ(x_axis->XColumn, 1);
  EXPECT_EQ(x_axis->YColumn, 4);
  EXPECT_TRUE(mask_2D.empty());
  EXPECT_TRUE(cube_fitresult.empty());
  EXPECT_TRUE(HSI_4.empty());
  EXPECT_TRUE(preview_R.empty());
  EXPECT_EQ(preview_image.width, 0);
  EXPECT_FALSE(cube_RGB.empty());  // until the next image
  EXPECT_FALSE(w.animation_running());
  EXPECT_EQ(current_image_view(), nullptr);
  ASSERT_EQ(captions.count(), 2);
  EXPECT_EQ(captions[1][0].toStringList(),
            (QStringList{"invert spectra", "batch mode", "read from file"}));
  EXPECT_FALSE(captions[1][1].toBool());

  // A second close has nothing left to hand back.
  flag_batch = false;
  w.FormClose();
  EXPECT_FALSE(flag_batch);
  EXPECT_EQ(captions.count(), 2);
}

TEST_F(image_window, a_click_shows_the_pixel_spectrum_that_gdal_reads_and_a_drag_the_mean) {
  if (!testing::on_path("gdallocationinfo")) GTEST_SKIP() << "gdallocationinfo is not on PATH";
  open_image();

  // A click on pixel (1, 2): its four bands as GDAL reads them, "invert spectrum".
  QTest::mouseClick(w.client(), Qt::LeftButton, {}, at(1, 2));
  std::istringstream gdal(testing::command_output("GDAL_PAM_ENABLED=NO gdallocationinfo -valonly " +
                                                  testing::quoted(image) + " 1 2"));
  for (int b = 1; b <= 4; ++b) {
    double v = 0;
    gdal >> v;
    EXPECT_DOUBLE_EQ(spec[1]->y[b], v) << "band " << b;
  }
  EXPECT_EQ(nspectra, 1);
  EXPECT_EQ(sel_x1, 1);
  EXPECT_EQ(sel_y1, 2);
  EXPECT_TRUE(flag_readfile);
  EXPECT_FALSE(flag_invert);

  // Moving over a pixel shows its position and values; off the preview the lines are hidden.
  QTest::mouseMove(w.client(), at(2, 0));
  EXPECT_EQ(w.Label_xy->text(), "x=2, y=0");
  EXPECT_EQ(w.Label_RGB->text(), "3=20, 2=200, 1=100");
  QTest::mouseMove(w.client(), at(5, 0));
  EXPECT_FALSE(w.Label_xy->isVisible());

  // A drag from (2, 1) to (0, 2) covers columns 0..2 and lines 1..2; the mask drops nothing
  // there. Red (band 3, 10 x column) has the mean 10, blue (band 1) is 100 but 50 at (1, 2).
  QTest::mousePress(w.client(), Qt::LeftButton, {}, at(2, 1));
  QTest::mouseMove(w.client(), at(0, 2));
  QTest::mouseRelease(w.client(), Qt::LeftButton, {}, at(0, 2));
  EXPECT_EQ(nspectra, 2);
  EXPECT_EQ(spec[1]->ParText, "Mean");
  EXPECT_EQ(spec[2]->ParText, "Stddev");
  EXPECT_DOUBLE_EQ(spec[1]->y[3], 10.0);
  EXPECT_DOUBLE_EQ(spec[1]->y[1], (5 * 100.0 + 50) / 6);
  EXPECT_NEAR(spec[2]->y[3], std::sqrt(200.0 / 3), 1e-9);
  EXPECT_EQ(curve_colour[2], 0x0000FFu);
  EXPECT_EQ(sel_x1, 0);
  EXPECT_EQ(sel_y1, 1);
  EXPECT_EQ(sel_x2, 3);
  EXPECT_EQ(sel_y2, 3);
  EXPECT_TRUE(flag_batch);
  EXPECT_TRUE(flag_image_avg);
  EXPECT_FALSE(flag_readfile);
  QTest::mouseMove(w.client(), at(0, 0));
  EXPECT_EQ(w.Label_xy->text(), "Mean 3=10, 2=200, 1=92");

  // A plain click afterwards shows that pixel, never the old rectangle again.
  QTest::mouseClick(w.client(), Qt::LeftButton, {}, at(2, 0));
  EXPECT_EQ(nspectra, 1);
  EXPECT_DOUBLE_EQ(spec[1]->y[3], 20.0);
  EXPECT_TRUE(flag_readfile);

  // The arrow keys move the pixel cursor: left and down from (2, 0) is pixel (1, 1).
  QTest::keyClick(&w, Qt::Key_Left);
  QTest::keyClick(&w, Qt::Key_Down);
  EXPECT_FALSE(flag_image_avg);
  EXPECT_EQ(w.mouseA, at(1, 1));
  EXPECT_EQ(sel_x1, 1);
  EXPECT_EQ(sel_y1, 1);
  EXPECT_DOUBLE_EQ(spec[1]->y[3], 10.0);
  // Off the preview the cursor shows no spectrum: (3, 1) lies beside the last column.
  QTest::keyClick(&w, Qt::Key_Right);
  QTest::keyClick(&w, Qt::Key_Right);
  EXPECT_EQ(w.mouseA, at(3, 1));
  EXPECT_EQ(sel_x1, 2);
  EXPECT_FALSE(w.Label_xy->isVisible());
}

// File > Save after a drag: the spectra table names the rectangle by the first and the last
// column and line it averaged.
TEST_F(image_window, the_table_of_a_dragged_rectangle_names_the_pixels_averaged) {
  open_image();
  const struct {
    QPoint from, to;
    const char* named;
  } drags[] = {
      {at(2, 1), at(0, 2), "Selected rectangle: (0,1), (2,2)"},
      {at(0, 0), at(2, 3), "Selected rectangle: (0,0), (2,3)"},
  };
  for (const auto& d : drags) {
    SCOPED_TRACE(d.named);
    QTest::mousePress(w.client(), Qt::LeftButton, {}, d.from);
    QTest::mouseMove(w.client(), d.to);
    QTest::mouseRelease(w.client(), Qt::LeftButton, {}, d.to);
    ASSERT_TRUE(flag_image_avg);
    const std::string table = dir.file("mean.txt");
    write_spectra_table(table);
    EXPECT_NE(testing::read_file(table).find("\r\n" + std::string(d.named) + "\r\n"),
              std::string::npos)
        << testing::read_file(table);
  }
}

TEST_F(image_window, the_stretch_takes_every_column_or_the_used_pixels_a_drag_selects) {
  fl_LUT = false;
  open_image(ramp_header, 4, 3, 1, ramp);
  ASSERT_FALSE(hsi_RGB_mode);
  ASSERT_EQ(stretch_max_B, 6);
  const struct {
    const char* what;
    std::function<void()> select;
    float maximum;
  } steps[] = {
      {"nothing selected: every column", [] {}, 6},
      {"a click, which sets one corner",
       [&] { QTest::mouseClick(w.client(), Qt::LeftButton, {}, at(1, 1)); }, 6},
      {"a drag over columns 0..1 and lines 0..1",
       [&] {
         QTest::mousePress(w.client(), Qt::LeftButton, {}, at(0, 0));
         QTest::mouseMove(w.client(), at(1, 1));
         QTest::mouseRelease(w.client(), Qt::LeftButton, {}, at(1, 1));
       },
       3},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.select();
    stretch_max_B = 0;
    confirm_options([](TOptions_2D&) {});
    EXPECT_EQ(stretch_max_B, s.maximum);
    // The band explorer redraws with the same stretch.
    w.Explore_bands();
    stretch_max_B = 0;
    w.ScrollBar_BandsScroll(1);
    EXPECT_EQ(stretch_max_B, s.maximum);
  }
}

TEST_F(image_window, options_show_a_new_mask_band_or_mode_at_once_with_the_scale_above_the_image) {
  use_ramp_table();
  const struct {
    const char* what;
    bool three_bands, table;
    const char* control;  // an edit typed into, or a box clicked
    const char* text;
    int x, z;
    QColor shown;
  } cases[] = {
      {"mask band 1 uses (2, 3)", true, false, "Edit_Land_channel", "1", 2, 3, rgb(255, 6, 255)},
      {"one band", true, false, "CheckBox_3bands", "", 0, 0, rgb(255, 255, 255)},
      {"one band through the colour table", true, true, "CheckBox_3bands", "", 0, 0,
       rgb(255, 0, 0)},
      {"the colour table switched on", false, false, "CheckBox_LUT", "", 0, 0, rgb(255, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    hsi_RGB_mode = c.three_bands;
    fl_LUT = c.table;
    hsi_band_mask = 2;
    open_image();
    confirm_options([&](TOptions_2D& d) {
      if (auto* box = d.findChild<QCheckBox*>(c.control))
        box->click();
      else
        testing::type_into(d.findChild<QLineEdit*>(c.control), c.text);
    });
    EXPECT_EQ(pixel(shot(), c.x, c.z), c.shown);
    // The colour scale and its labels stand above the preview, whatever its height; the text
    // lines below it.
    if (w.scale_visible()) {
      EXPECT_LE(scale_top + scale_height, image_top);
      for (QLabel* l : {w.Label_min, w.Label_max, w.Label_Band})
        EXPECT_LE(l->geometry().bottom(), image_top - 1) << l->objectName().toStdString();
      EXPECT_EQ(w.Label_xy->y(), image_top + hsi_lines);
    }
    w.FormClose();
  }
}

TEST_F(image_window, the_band_explorer_steps_through_the_bands_on_a_timer) {
  hsi_RGB_mode = false;
  fl_LUT = false;
  open_image();
  w.Explore_bands();
  EXPECT_TRUE(w.ScrollBar_Bands->isVisible());
  EXPECT_FALSE(w.Label_xy->isVisible());
  EXPECT_EQ(w.ScrollBar_Bands->maximum(), 4);
  EXPECT_EQ(w.ScrollBar_Bands->value(), 1);
  w.ScrollBar_Bands->setValue(3);  // as the user scrolls
  EXPECT_EQ(hsi_band_B, 3);
  EXPECT_EQ(w.Label_Scroll_BB->text(), "3");
  // Band 3 is 10 x column: column 2 is its maximum.
  EXPECT_EQ(w.TheGraphic().pixelColor(2, 0), rgb(255, 255, 255));

  // The animation runs from band 2 in steps of 2 and leaves the window responsive between steps.
  w.Button_ScrollBandsClick();
  EXPECT_TRUE(w.animation_running());
  QTRY_VERIFY_WITH_TIMEOUT(!w.animation_running(), 5000);
  EXPECT_EQ(hsi_band_B, 4);
  EXPECT_EQ(w.ScrollBar_Bands->value(), 4);
}

}  // namespace
}  // namespace kemu
