// The File and Display menus of the main window, triggered as a user does with the dialogs
// answered by the scripted platform: each File command's state change and its failure path
// (missing or broken file: state kept, message shown), images, results and pictures, and a
// Display item of each group with update_Menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPoint>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/parameters.h"
#include "core/paths.h"
#include "core/plot_helpers.h"
#include "core/settings_reader.h"
#include "core/spectra_tables.h"
#include "core/spectrum_files.h"
#include "core/state.h"
#include "core/text_file.h"
#include "dialogs/dialog_bindings.h"
#include "image/image_file.h"
#include "image/image_view.h"
#include "image/image_window.h"
#include "image/preview.h"
#include "main/batch_panel_widget.h"
#include "main/display_items.h"
#include "main/image_inversion.h"
#include "main/main_window.h"
#include "main/parameter_panel_widget.h"
#include "main/result_panel_widget.h"
#include "model/fit_engine.h"
#include "tests/image/image_fixture.h"
#include "tests/support/application_qt.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

namespace fs = std::filesystem;

class menus : public testing::state_test {
 protected:
  void SetUp() override {
    testing::ensure_application();
    state_test::SetUp();
    saved_folder_ = program_folder;
    // A program folder of the test's own, with the bundled settings and data beside it.
    fs::copy(testing::bin_dir() + "/data", tmp.file("data"), fs::copy_options::recursive);
    fs::copy_file(testing::bin_dir() + "/KEMU4.INI", tmp.file("KEMU4.INI"));
    program_folder = tmp.path() + "/";
    ASSERT_TRUE(read_INI_file(program_folder + "KEMU4.INI", false));
    load_input_spectra();
    ASSERT_EQ(load_error_text, "");
    set_fit_ranges();
    form = std::make_unique<TForm1>();
  }
  void TearDown() override {
    form.reset();
    program_folder = saved_folder_;
  }
  std::string last_message() const {
    return screen.p.messages.empty() ? std::string() : screen.p.messages.back().text;
  }
  QAction* display_item(const char* name) const {
    return form->DisplayMenu.Display2->findChild<QAction*>(QString::fromLatin1(name));
  }
  // A forward series of four spectra, C[0] from 1 to 4, started with the Start button.
  void run_series_of_four() {
    flag_invert = false;
    flag_batch = true;
    batch_par1 = parameter_number("C[0]"), batch_start1 = 1, batch_end1 = 4, batch_steps1 = 4;
    batch_log1 = false;
    batch_par2 = batch_par3 = 0;
    dir_svFwd = tmp.path();
    form->show();
    QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
  }
  // Triggers an Options item and confirms its dialog unchanged.
  static void confirm(QAction* item) {
    QTimer::singleShot(0, [] {
      if (auto* d = dynamic_cast<dialogs::option_dialog*>(QApplication::activeModalWidget()))
        d->ButtonOK->click();
    });
    item->trigger();
  }
  // A result image of 3 x 2 pixels as an inversion writes it: `fitted` parameters (band b of
  // column x holds b + x), the residual and the iteration count 12; pixel (2, 1) not fitted (0).
  // `names` is the header's band-names entry, or "".
  std::string write_result_image(int fitted, const std::string& names) {
    const int bands = fitted + 2;
    testing::write_file(tmp.file("scene.hdr"),
                        "ENVI\nsamples = 3\nlines = 2\nbands = " + std::to_string(bands) +
                            "\nheader offset = 0\nfile type = ENVI Standard\ndata type = 4\n"
                            "interleave = bil\nbyte order = 0\n" +
                            names);
    std::string bytes;
    for (int z = 0; z < 2; ++z)
      for (int b = 1; b <= bands; ++b)
        for (int x = 0; x < 3; ++x) {
          const bool used = !(x == 2 && z == 1);
          bytes += testing::sample_bytes(used ? (b == bands ? 12.0 : b + x) : 0.0, 4);
        }
    testing::write_file(tmp.file("scene.fit"), bytes);
    return tmp.file("scene.fit");
  }

  // File > Load image with `path` chosen in its dialog.
  void load_image(const std::string& path) {
    screen.p.open_results.push_back({path});
    form->FileMenu.Load_img->trigger();
  }
  // A drag over the image window's preview from pixel a to pixel b.
  static void drag(QPoint a, QPoint b) {
    const QPoint offset(image_left, image_top);
    QTest::mousePress(Format_2D->client(), Qt::LeftButton, {}, a + offset);
    QTest::mouseMove(Format_2D->client(), b + offset);
    QTest::mouseRelease(Format_2D->client(), Qt::LeftButton, {}, b + offset);
  }

  testing::temp_folder tmp;
  testing::scoped_platform screen;
  std::unique_ptr<TForm1> form;

 private:
  std::string saved_folder_;
};

TEST_F(menus, load_spectrum_fits_the_file_next_and_a_failure_keeps_everything) {
  const std::string example = tmp.file("data/example_Rrs.txt");
  screen.p.open_results.push_back({example});
  form->FileMenu.LoadSpec->trigger();
  EXPECT_EQ(measurement->FName, example);
  EXPECT_TRUE(flag_invert);
  EXPECT_TRUE(meas_loaded);
  EXPECT_EQ(spec[1]->y, measurement->y);
  const spektrum loaded = measurement->y;

  const struct {
    const char* what;
    std::string file;
  } failures[] = {{"missing", tmp.file("missing.txt")}, {"broken", tmp.file("broken.txt")}};
  testing::write_file(tmp.file("broken.txt"), "caption\r\nnot a number\r\n");
  for (const auto& c : failures) {
    flag_invert = false;
    flag_batch = true;
    screen.p.open_results.push_back({c.file});
    form->FileMenu.LoadSpec->trigger();
    EXPECT_NE(last_message().find(c.file), std::string::npos) << c.what << ": " << last_message();
    EXPECT_EQ(measurement->FName, example) << c.what;
    EXPECT_EQ(measurement->y, loaded) << c.what;
    EXPECT_FALSE(flag_invert) << c.what;
    EXPECT_TRUE(flag_batch) << c.what;
  }
  // Cancel changes nothing.
  const std::size_t shown = screen.p.messages.size();
  form->FileMenu.LoadSpec->trigger();
  EXPECT_EQ(measurement->FName, example);
  EXPECT_EQ(screen.p.messages.size(), shown);
}

// Start sets zB to 1000 for a deep-water fit, which shows its values before zB comes back: the
// panel then shows the depths that stay.
TEST_F(menus, after_a_deep_water_fit_the_panel_shows_the_depths_that_stay) {
  flag_shallow = false;
  zB.actual = 3;
  screen.p.open_results.push_back({tmp.file("data/example_Rrs.txt")});
  form->FileMenu.LoadSpec->trigger();
  form->show();
  QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
  ASSERT_GT(iteration_count, 0);
  EXPECT_EQ(zB.actual, 3);
  EXPECT_EQ(form->Frame_r1->row_of("zB")->edit->text().toStdString(), show_edit_value(3, 4));
}

TEST_F(menus, save_spectrum_writes_the_shown_curves_into_the_chosen_folder) {
  nspectra = 1;
  *spec[1] = *aW;
  fs::create_directory(tmp.file("out"));
  screen.p.save_results.push_back(tmp.file("out/curves.txt"));
  form->FileMenu.Speichern2->trigger();
  EXPECT_TRUE(fs::is_regular_file(tmp.file("out/curves.txt")));
  EXPECT_EQ(fs::path(dir_svFwd), fs::path(tmp.file("out")));
}

// An empty plot has nothing to save: File > Save says so, asks for no file and writes none.
TEST_F(menus, save_spectrum_with_nothing_in_the_plot_says_so_and_writes_nothing) {
  const struct {
    const char* what;
    std::function<void()> act;
  } cases[] = {
      {"nothing shown since the start", [] {}},
      {"a result pixel clicked",
       [this] {
         load_image(write_result_image(3, ""));
         QTest::mouseClick(Format_2D->client(), Qt::LeftButton, {},
                           QPoint(image_left + 1, image_top));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    ASSERT_EQ(nspectra, 0);
    screen.p.messages.clear();
    screen.p.save_results.assign({tmp.file("empty.txt")});
    form->FileMenu.Speichern2->trigger();
    EXPECT_EQ(last_message(), "The plot shows no spectrum: there is nothing to save.");
    EXPECT_EQ(screen.p.save_results.size(), 1u);  // no file was asked for
    EXPECT_FALSE(fs::exists(tmp.file("empty.txt")));
  }
}

// A step that empties the plot leaves no title or file name of the curves it no longer shows: the
// empty plot is captioned by the spectrum type in use.
TEST_F(menus, an_emptied_plot_shows_the_caption_of_its_type_and_no_file_name) {
  const std::string ini = tmp.file("KEMU4.INI");
  const struct {
    const char* what;
    std::function<void()> act;
    const char* caption;
  } cases[] = {
      {"a grid change",
       [this] {
         QTimer::singleShot(0, [] {
           auto* d = dynamic_cast<dialogs::option_dialog*>(QApplication::activeModalWidget());
           ASSERT_NE(d, nullptr);
           d->findChild<QCheckBox*>("CheckBoxFile")->click();
           d->ButtonOK->click();
           if (d->isVisible()) d->ButtonCancel->click();
         });
         form->OptionsMenu.Dataformatnew1->trigger();
       },
       "Remote sensing reflectance (sr^-1)"},
      {"Load INI-file of another spectrum type and grid",
       [this, ini] {
         std::vector<std::string> rows = testing::crlf_lines(testing::read_file(ini));
         rows.at(239) = "0        spectrum type";
         rows.at(227) = "2        wavelength step (nm)";
         std::string text;
         for (const std::string& r : rows) text += r + "\r\n";
         testing::write_file(ini, text);
         screen.p.answers.push_back(answer::yes);
         form->FileMenu.LoadINIfile1->trigger();
       },
       "Downwelling irradiance (mW m^-2 nm^-1)"},
      {"a result image opened", [this] { load_image(write_result_image(3, "")); },
       "Remote sensing reflectance (sr^-1)"},
  };
  const std::string bundled = testing::read_file(testing::bin_dir() + "/KEMU4.INI");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The bundled settings again, and a curve of them with its caption and file name.
    testing::write_file(ini, bundled);
    screen.p.answers.push_back(answer::yes);
    form->FileMenu.LoadINIfile1->trigger();
    display_item("aw1")->trigger();
    ASSERT_EQ(nspectra, 1);
    ASSERT_NE(meas_name, "");
    c.act();
    EXPECT_EQ(nspectra, 0);
    EXPECT_EQ(y_axis_caption, c.caption);
    EXPECT_EQ(meas_name, "");
    if (Format_2D != nullptr) Format_2D->close();
  }
}

TEST_F(menus, a_forward_series_keeps_every_curve_through_a_redraw_and_file_save) {
  run_series_of_four();
  const auto series_shown = [this](const char* after) {
    ASSERT_EQ(nspectra, 4) << after;
    for (int k = 2; k <= 4; ++k) EXPECT_NE(spec[k - 1]->y, spec[k]->y) << after << " slot " << k;
    EXPECT_EQ(spec[4]->y, Rrs->y) << after;  // the last spectrum computed
    EXPECT_EQ(form->Counter->text().toStdString(), "N = 4") << after;
  };
  series_shown("the series");
  confirm(form->OptionsMenu.Display1);
  series_shown("Display OK");
  confirm(form->OptionsMenu.Dataformatnew1);
  series_shown("Data format OK");

  screen.p.save_results.push_back(tmp.file("series.txt"));
  form->FileMenu.Speichern2->trigger();
  const std::vector<std::string> lines =
      testing::crlf_lines(testing::read_file(tmp.file("series.txt")));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "No.\t1\t2\t3\t4\t"), lines.end());
  EXPECT_TRUE(screen.p.messages.empty());
}

// The count of a series belongs to its curves: what shows other curves hides it.
TEST_F(menus, the_count_of_a_series_goes_with_its_curves) {
  const struct {
    const char* what;
    std::function<void()> show_other_curves;
  } cases[] = {
      {"a fit of a file series",
       [this] {
         mask_ldBatch = tmp.file("data/example_Rrs.txt");
         TFrameBatch& b = *form->Frame_Batch1;
         QTest::mouseClick(b.CheckInvert, Qt::LeftButton);
         QTest::mouseClick(b.CheckReadFile, Qt::LeftButton);
         ASSERT_TRUE(flag_invert && flag_batch && flag_readfile);
         QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
         EXPECT_EQ(nspectra, 2);  // measurement and fit, with their legend
       }},
      {"a Display item", [this] { display_item("aw1")->trigger(); }},
  };
  for (const auto& c : cases) {
    run_series_of_four();
    ASSERT_FALSE(form->Counter->isHidden()) << c.what;
    c.show_other_curves();
    EXPECT_TRUE(form->Counter->isHidden()) << c.what;
  }
  EXPECT_TRUE(screen.p.messages.empty());
}

TEST_F(menus, load_ini_file_keeps_the_settings_when_the_file_fails) {
  const std::string ini = tmp.file("KEMU4.INI");
  const std::string good = testing::read_file(ini);
  const double n_before = n_W;

  // Broken: a bad number; missing: no file. The program keeps running with its settings.
  const struct {
    const char* what;
    bool present;
    const char* expected;
  } failures[] = {{"broken", true, "row"}, {"missing", false, "ERROR: FILE NOT FOUND"}};
  for (const auto& c : failures) {
    if (c.present)
      testing::write_file(ini, good.substr(0, 2000) + "x,y\r\n");
    else
      fs::remove(ini);
    screen.p.answers.push_back(answer::yes);
    form->FileMenu.LoadINIfile1->trigger();
    EXPECT_NE(last_message().find(c.expected), std::string::npos) << c.what << last_message();
    EXPECT_EQ(n_W, n_before) << c.what;
    EXPECT_FALSE(termination_requested()) << c.what;
  }

  // A good file after the question: its values, the question's text.
  std::string edited = good;
  edited.replace(edited.find("1.33     refractive index"), 4, "1.5 ");
  testing::write_file(ini, edited);
  screen.p.answers.push_back(answer::no);
  form->FileMenu.LoadINIfile1->trigger();
  EXPECT_EQ(n_W, n_before);
  screen.p.answers.push_back(answer::yes);
  form->FileMenu.LoadINIfile1->trigger();
  EXPECT_EQ(screen.p.questions.back(), "Load parameters from INI file ?");
  EXPECT_DOUBLE_EQ(n_W, 1.5);

  // Save INI-file writes the current settings over it, keeping a backup.
  n_W = 1.25;
  screen.p.answers.push_back(answer::yes);
  form->FileMenu.SaveINIfile1->trigger();
  EXPECT_EQ(screen.p.questions.back(), "Save actual parameters as default values?");
  EXPECT_NE(testing::read_file(ini).find("1.25"), std::string::npos);
  EXPECT_TRUE(fs::is_regular_file(ini + ".bak"));
}

// A settings file that ends early is read, its missing values as 0, with a warning in the window
// that names the file and its last row.
TEST_F(menus, load_ini_file_reads_a_short_file_and_warns) {
  const std::string ini = tmp.file("KEMU4.INI");
  const std::vector<std::string> rows = testing::crlf_lines(testing::read_file(ini));
  std::string text;
  for (std::size_t k = 0; k < 476; ++k) text += rows.at(k) + "\r\n";
  testing::write_file(ini, text);
  dummy.max = 5;
  screen.p.answers.push_back(answer::yes);
  form->FileMenu.LoadINIfile1->trigger();
  ASSERT_EQ(screen.p.messages.size(), 1u) << last_message();
  EXPECT_EQ(screen.p.messages[0].kind, message_kind::warning);
  EXPECT_NE(last_message().find(ini), std::string::npos) << last_message();
  EXPECT_NE(last_message().find("ends after row 476"), std::string::npos) << last_message();
  EXPECT_EQ(dummy.max, 0);
  EXPECT_EQ(g_dsa.max, 1);  // the last row the file holds
}

// A settings file that ends before the name of the wavelength file (row 7), or is empty, is
// refused naming the file and the row; the settings in use stay.
TEST_F(menus, load_ini_file_of_a_file_without_the_wavelength_file_names_the_file_and_the_row) {
  const std::string ini = tmp.file("KEMU4.INI");
  const std::vector<std::string> rows = testing::crlf_lines(testing::read_file(ini));
  const std::string wavelength_file = x_axis->FName;
  for (const std::size_t kept : {0u, 1u, 5u}) {
    SCOPED_TRACE(std::to_string(kept) + " rows");
    std::string text;
    for (std::size_t k = 0; k < kept; ++k) text += rows.at(k) + "\r\n";
    testing::write_file(ini, text);
    screen.p.messages.clear();
    screen.p.answers.push_back(answer::yes);
    form->FileMenu.LoadINIfile1->trigger();
    ASSERT_FALSE(screen.p.messages.empty());
    EXPECT_EQ(screen.p.messages.back().kind, message_kind::error);
    EXPECT_NE(
        last_message().find("ERROR: Row 7 of the settings file " + ini + " gives no file name"),
        std::string::npos)
        << last_message();
    EXPECT_EQ(x_axis->FName, wavelength_file);
  }
}

// Save INI-file writes each value whole with the comment behind it and file names as they are,
// and leaves a write-protected backup and the settings alone.
TEST_F(menus, save_ini_file_writes_values_whole_names_as_they_are_and_keeps_a_protected_backup) {
  const std::string ini = tmp.file("KEMU4.INI");
  mult_Ed = 3.5;
  measurement->FName = "data\\site 3,5\\Rrs.txt";
  screen.p.answers.push_back(answer::yes);
  form->FileMenu.SaveINIfile1->trigger();
  ASSERT_TRUE(screen.p.messages.empty()) << last_message();
  const std::vector<std::string> rows = testing::crlf_lines(testing::read_file(ini));
  EXPECT_EQ(rows.at(236), "3.5000    factor on Ed");
  EXPECT_EQ(rows.at(162), "data\\site 3,5\\Rrs.txt");
  EXPECT_EQ(rows.at(341), "0      0       their half widths");
  EXPECT_EQ(rows.at(345), "0      0      0       their half widths");

  const std::string saved = testing::read_file(ini), backup = testing::read_file(ini + ".bak");
  fs::permissions(ini + ".bak", fs::perms::owner_write, fs::perm_options::remove);
  mult_Ed = 2;
  screen.p.answers.push_back(answer::yes);
  form->FileMenu.SaveINIfile1->trigger();
  fs::permissions(ini + ".bak", fs::perms::owner_write, fs::perm_options::add);
  EXPECT_NE(last_message().find(ini + ".bak"), std::string::npos) << last_message();
  EXPECT_NE(last_message().find("write-protected"), std::string::npos) << last_message();
  EXPECT_EQ(testing::read_file(ini), saved);
  EXPECT_EQ(testing::read_file(ini + ".bak"), backup);
}

TEST_F(menus, load_image_shows_the_demo_image_in_colour_with_its_land_masked) {
  screen.p.open_results.push_back({tmp.file("data/demo_image.bil")});
  form->FileMenu.Load_img->trigger();
  ASSERT_NE(Format_2D, nullptr);
  EXPECT_TRUE(Format_2D->isVisible());
  EXPECT_TRUE(flag_image);
  EXPECT_TRUE(form->FileMenu.Save_Img->isVisible());
  EXPECT_EQ(hsi_samples, 48);
  EXPECT_EQ(n_masked, 96);
  // Water pixels are coloured (not grey, not black); land takes the mask colour.
  const QImage shown = Format_2D->TheGraphic();
  const QColor water = shown.pixelColor(10, 10);
  EXPECT_FALSE(water.red() == water.green() && water.green() == water.blue());
  EXPECT_EQ(shown.pixelColor(36, 8), QColor(0, 0, 0));

  // Save image proposes the name of what is shown.
  dir_svFit = tmp.path();
  screen.p.save_results.push_back(tmp.file("shown.bmp"));
  form->FileMenu.Save_Img->trigger();
  EXPECT_EQ(QImage(QString::fromStdString(tmp.file("shown.bmp"))).size(), QSize(48, 32));

  // With fl_load_avg the stored rectangle of the last image is averaged again and outlined.
  fl_load_avg = true;
  sel_x1 = 2;
  sel_y1 = 3;
  sel_x2 = 6;
  sel_y2 = 5;
  screen.p.open_results.push_back({tmp.file("data/demo_image.bil")});
  form->FileMenu.Load_img->trigger();
  EXPECT_EQ(nspectra, 2);
  EXPECT_EQ(spec[1]->ParText, "Mean");
  EXPECT_EQ(sel_x2, 6);
  EXPECT_TRUE(flag_batch);
  EXPECT_EQ(Format_2D->TheGraphic().pixelColor(2, 3), QColor(255, 255, 255));
  EXPECT_EQ(Format_2D->TheGraphic().pixelColor(5, 4), QColor(255, 255, 255));
  EXPECT_NE(Format_2D->TheGraphic().pixelColor(6, 5), QColor(255, 255, 255));

  // EMF and WMF are refused before anything changes.
  screen.p.open_results.push_back({tmp.file("drawing.emf")});
  form->FileMenu.Load_img->trigger();
  EXPECT_NE(last_message().find("EMF and WMF"), std::string::npos) << last_message();
}

// Closing the image window gives back the mode of before: a forward series with its batch rows
// usable and the forward values in the panel, which a typed value then reaches.
TEST_F(menus, closing_the_image_window_gives_the_window_its_forward_mode_back) {
  flag_invert = false, flag_batch = true, flag_readfile = false, flag_fw_values = true;
  form->show();
  form->update_GUI();
  screen.p.open_results.push_back({tmp.file("data/demo_image.bil")});
  form->FileMenu.Load_img->trigger();
  ASSERT_TRUE(flag_2D);
  Format_2D->close();
  ASSERT_FALSE(flag_2D);
  EXPECT_FALSE(flag_invert);
  EXPECT_TRUE(flag_fw_values);
  EXPECT_FALSE(form->Frame_Batch1->PanelGray->isVisible());
  EXPECT_FALSE(form->Frame_Res1->isVisible());
  EXPECT_TRUE(form->Frame_r1->PanelGray->isVisible());
  EXPECT_TRUE(form->Frame_r1->row_of("T_W")->edit->isEnabled());
  EXPECT_EQ(form->Frame_r1->row_of("C[0]")->edit->text().toStdString(),
            show_edit_value(C[0].fw, 4));
}

// The bands of a shown image are fitted as the channels of its grid. Load INI-file, whose settings
// give another grid and layout, closes the image and says so; Start then fits no image.
TEST_F(menus, load_ini_file_closes_a_shown_image) {
  screen.p.open_results.push_back({tmp.file("data/demo_image.bil")});
  form->FileMenu.Load_img->trigger();
  ASSERT_TRUE(flag_image);
  screen.p.answers.push_back(answer::yes);
  form->FileMenu.LoadINIfile1->trigger();
  EXPECT_FALSE(flag_image);
  EXPECT_FALSE(flag_2D);
  EXPECT_FALSE(Format_2D->isVisible());
  EXPECT_EQ(last_message(), "The image " + tmp.file("data/demo_image.bil") +
                                " was closed: the settings give the wavelength grid and the "
                                "image layout anew. Open it again with File > Load image.");
  EXPECT_EQ(Nchannels, 651);
}

// An open image's grid, modes and display bands are its own. Save INI-file writes the settings
// they replaced, as a save after closing the image does, and the image's stay in effect; closing
// the image prepares the grid and the input spectra of the settings again, as they were before
// it, so that the next fit runs on the settings' channels, not on the image's bands.
TEST_F(menus, an_image_keeps_its_grid_to_itself_in_the_saved_settings_and_after_closing) {
  const std::string ini = tmp.file("KEMU4.INI");
  const auto saved_rows = [&] {
    screen.p.answers.push_back(answer::yes);
    form->FileMenu.SaveINIfile1->trigger();
    std::vector<std::string> rows;
    EXPECT_TRUE(read_all_lines(ini, rows));
    return rows;
  };
  const int channels = Nchannels;
  const spektrum grid = x_axis->y, sun = E0->y, yellow = aY->y;
  const struct {
    const char* what;
    std::string image;
  } images[] = {{"hyperspectral image", tmp.file("data/demo_image.bil")},
                {"result image", write_result_image(3, "")}};
  for (const auto& c : images) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> before = saved_rows();
    load_image(c.image);
    ASSERT_TRUE(flag_2D);
    ASSERT_NE(Nchannels, channels);
    const bool image_x_file = fl_x_file;
    const std::string image_grid = x_axis->FName;
    const int image_blue = hsi_band_B;
    const std::vector<std::string> open = saved_rows();
    EXPECT_EQ(fl_x_file, image_x_file);
    EXPECT_EQ(x_axis->FName, image_grid);
    EXPECT_EQ(hsi_band_B, image_blue);
    EXPECT_TRUE(flag_invert);

    Format_2D->close();
    EXPECT_EQ(Nchannels, channels);
    EXPECT_EQ(x_axis->y, grid);
    EXPECT_EQ(E0->y, sun);
    EXPECT_EQ(aY->y, yellow);
    const std::vector<std::string> closed = saved_rows();
    ASSERT_EQ(open.size(), closed.size());
    for (std::size_t k = 0; k < closed.size(); ++k)
      EXPECT_EQ(open[k], closed[k]) << "row " << k + 1;
    // The grid file rows as before the image.
    for (std::size_t k = 6; k < 10; ++k) EXPECT_EQ(open[k], before[k]) << "row " << k + 1;
  }
  for (const auto& m : screen.p.messages) ADD_FAILURE() << m.text;
}

// Options > Data format refuses to change the grid of a shown image, as Options > 2D refuses to
// change its layout; Cancel then leaves everything as it was.
TEST_F(menus, data_format_refuses_a_grid_change_while_an_image_is_shown) {
  screen.p.open_results.push_back({tmp.file("data/demo_image.bil")});
  form->FileMenu.Load_img->trigger();
  ASSERT_TRUE(flag_image);
  ASSERT_EQ(Nchannels, 40);
  const std::string grid_file = x_axis->FName;
  // An untouched OK changes no grid and is taken.
  QTimer::singleShot(0, [] {
    auto* d = dynamic_cast<dialogs::option_dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    d->ButtonOK->click();
    if (d->isVisible()) d->ButtonCancel->click();
  });
  form->OptionsMenu.Dataformatnew1->trigger();
  EXPECT_TRUE(screen.p.messages.empty()) << last_message();
  bool refused_and_open = false;
  QTimer::singleShot(0, [&] {
    auto* d = dynamic_cast<dialogs::option_dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    d->findChild<QCheckBox*>("CheckBoxFile")->click();
    d->ButtonOK->click();
    refused_and_open = d->isVisible();
    d->ButtonCancel->click();
  });
  form->OptionsMenu.Dataformatnew1->trigger();
  EXPECT_TRUE(refused_and_open);
  EXPECT_NE(last_message().find("An image is shown (" + tmp.file("data/demo_image.bil") +
                                "): its bands are fitted on the wavelength grid in use, so the "
                                "grid cannot change (\"x-values from file\" unticked)"),
            std::string::npos)
      << last_message();
  EXPECT_TRUE(fl_x_file);
  EXPECT_EQ(x_axis->FName, grid_file);
  EXPECT_EQ(Nchannels, 40);
}

// The image window offers "invert spectrum" once a pixel was clicked and "invert area" once a
// rectangle was dragged; Start for a spectrum that was never chosen says so and fits nothing.
TEST_F(menus, the_image_window_offers_a_spectrum_after_a_click_and_an_area_after_a_drag) {
  dir_svFwd = tmp.path();
  form->show();
  screen.p.open_results.push_back({tmp.file("data/demo_image.bil")});
  form->FileMenu.Load_img->trigger();
  ASSERT_TRUE(flag_2D);
  const TFrameBatch& b = *form->Frame_Batch1;
  EXPECT_TRUE(b.CheckInvert->isEnabled() && b.CheckInvert->isChecked());
  EXPECT_FALSE(b.CheckBatch->isEnabled());
  EXPECT_FALSE(b.CheckReadFile->isEnabled());

  // "invert spectrum" set without a click, as settings read while the image is open may leave it.
  flag_invert = false;
  flag_readfile = true;
  iteration_count = 0;
  QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
  EXPECT_NE(last_message().find("No pixel chosen"), std::string::npos) << last_message();
  EXPECT_EQ(iteration_count, 0);

  const auto at = [](int x, int z) { return QPoint(image_left + x, image_top + z); };
  QTest::mouseClick(Format_2D->client(), Qt::LeftButton, {}, at(3, 4));
  EXPECT_TRUE(b.CheckReadFile->isEnabled() && b.CheckReadFile->isChecked());
  EXPECT_FALSE(b.CheckBatch->isEnabled());
  QTest::mousePress(Format_2D->client(), Qt::LeftButton, {}, at(2, 2));
  QTest::mouseMove(Format_2D->client(), at(5, 6));
  QTest::mouseRelease(Format_2D->client(), Qt::LeftButton, {}, at(5, 6));
  EXPECT_TRUE(b.CheckBatch->isEnabled() && b.CheckBatch->isChecked());
  EXPECT_TRUE(b.CheckReadFile->isEnabled());

  Format_2D->close();
  EXPECT_TRUE(b.CheckBatch->isEnabled());
  EXPECT_TRUE(b.CheckReadFile->isEnabled());
}

// A single click after a drag selects that one pixel everywhere: the texts below the preview show
// its position and values, File > Save writes its spectrum, and Start fits it, as a spectrum and,
// with "invert area" ticked, as an area of that pixel alone.
TEST_F(menus, a_click_after_a_drag_selects_that_one_pixel) {
  dir_svFwd = tmp.path();
  form->show();
  load_image(tmp.file("data/demo_image.bil"));
  ASSERT_TRUE(flag_2D);
  const auto at = [](int x, int z) { return QPoint(image_left + x, image_top + z); };
  drag({2, 2}, {5, 6});
  ASSERT_TRUE(flag_image_avg);

  QTest::mouseClick(Format_2D->client(), Qt::LeftButton, {}, at(10, 8));
  QTest::mouseMove(Format_2D->client(), at(10, 8));
  EXPECT_FALSE(flag_image_avg);
  EXPECT_EQ(Format_2D->Label_xy->text().indexOf("Mean"), -1)
      << Format_2D->Label_xy->text().toStdString();
  EXPECT_EQ(Format_2D->Label_RGB->text().indexOf("Sigma"), -1)
      << Format_2D->Label_RGB->text().toStdString();
  const spektrum pixel = hsi_file->y;

  screen.p.save_results.push_back(tmp.file("pixel.txt"));
  form->FileMenu.Speichern2->trigger();
  const std::string saved = testing::read_file(tmp.file("pixel.txt"));
  EXPECT_NE(saved.find("Spectrum extracted from image " + tmp.file("data/demo_image.bil") +
                       "\r\nSelected pixel: (10,8)\r\n"),
            std::string::npos)
      << saved;
  EXPECT_EQ(saved.find("Average"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("sigma"), std::string::npos) << saved;

  QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
  EXPECT_EQ(spec[1]->y, pixel);
  EXPECT_GT(iteration_count, 0);
  form->Frame_Batch1->CheckBatch->click();
  ASSERT_TRUE(flag_batch);
  const image_area area = inversion_area(false);
  EXPECT_EQ(area.x1, 10);
  EXPECT_EQ(area.x2, 10);
  EXPECT_EQ(area.y1, 8);
  EXPECT_EQ(area.y2, 8);
  for (const auto& m : screen.p.messages) ADD_FAILURE() << m.text;
}

// A spectrum file loaded, or a record shown from the Display menu, after a pixel or a rectangle of
// the image was shown is saved under its own header, not as taken from the image.
TEST_F(menus, a_spectrum_shown_after_an_image_pixel_is_saved_under_its_own_header) {
  dir_svFwd = tmp.path();
  form->show();
  load_image(tmp.file("data/demo_image.bil"));
  ASSERT_TRUE(flag_2D);
  const struct {
    const char* what;
    std::function<void()> choose;
  } shown[] = {
      {"a clicked pixel",
       [] {
         QTest::mouseClick(Format_2D->client(), Qt::LeftButton, {},
                           QPoint(image_left + 20, image_top + 10));
       }},
      {"a dragged rectangle",
       [] {
         drag({2, 2}, {5, 6});
       }},
  };
  const std::string example = tmp.file("data/example_Rrs.txt");
  const struct {
    const char* what;
    std::function<void()> show;
    std::string file;
  } then[] = {
      {"File > Load",
       [this, &example] {
         screen.p.open_results.push_back({example});
         form->FileMenu.LoadSpec->trigger();
       },
       example},
      {"Display > water > aW", [this] { display_item("aw1")->trigger(); }, aW->FName},
  };
  for (const auto& c : shown)
    for (const auto& t : then) {
      SCOPED_TRACE(std::string(c.what) + ", then " + t.what);
      c.choose();
      ASSERT_TRUE(flag_from_image);
      t.show();
      ASSERT_EQ(spec[1]->FName, t.file);
      screen.p.save_results.push_back(tmp.file("shown.txt"));
      form->FileMenu.Speichern2->trigger();
      const std::string saved = testing::read_file(tmp.file("shown.txt"));
      EXPECT_EQ(saved.rfind(y_axis_caption + "\r\n", 0), 0u) << saved;
      EXPECT_NE(saved.find("Parameter values in files"), std::string::npos) << saved;
      for (const char* image_line : {"image", "Selected", "Average spectrum"})
        EXPECT_EQ(saved.find(image_line), std::string::npos) << image_line << " in\n" << saved;
    }
  for (const auto& m : screen.p.messages) ADD_FAILURE() << m.text;
}

// A Display item puts its record into slot 1; Start still fits the loaded measurement, and in
// the image window the chosen pixel.
TEST_F(menus, start_fits_the_loaded_or_chosen_spectrum_not_what_a_display_item_showed) {
  dir_svFwd = tmp.path();
  form->show();
  screen.p.open_results.push_back({tmp.file("data/example_Rrs.txt")});
  form->FileMenu.LoadSpec->trigger();
  display_item("noise1")->trigger();
  ASSERT_NE(spec[1]->y, measurement->y);
  QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
  EXPECT_EQ(spec[1]->y, measurement->y);
  EXPECT_GT(iteration_count, 0);

  screen.p.open_results.push_back({tmp.file("data/demo_image.bil")});
  form->FileMenu.Load_img->trigger();
  QTest::mouseClick(Format_2D->client(), Qt::LeftButton, {}, QPoint(image_left + 3, image_top + 4));
  const spektrum pixel = hsi_file->y;
  display_item("noise1")->trigger();
  ASSERT_NE(spec[1]->y, pixel);
  QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
  EXPECT_EQ(spec[1]->y, pixel);
  for (const auto& m : screen.p.messages) ADD_FAILURE() << m.text;
}

// A pixel fitted after a Display item is named in the plot by its image, not by what was shown.
TEST_F(menus, start_names_the_chosen_pixel_by_its_image) {
  dir_svFwd = tmp.path();
  form->show();
  screen.p.open_results.push_back({tmp.file("data/demo_image.bil")});
  form->FileMenu.Load_img->trigger();
  QTest::mouseClick(Format_2D->client(), Qt::LeftButton, {}, QPoint(image_left + 3, image_top + 4));
  display_item("noise1")->trigger();
  ASSERT_EQ(meas_name, legend_name(noise->FName));
  QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
  EXPECT_EQ(meas_name, legend_name(hsi_file->FName));
  for (const auto& m : screen.p.messages) ADD_FAILURE() << m.text;
}

// A fit with no weighted channel in its range is refused before the first fit, naming the range
// and the weights file: for all weights 0 and for ranges outside the measurement, from each
// driver that Start runs.
TEST_F(menus, a_fit_without_weighted_channels_is_refused_by_every_driver) {
  dir_svFwd = tmp.path();
  form->show();
  const std::string weights = tmp.file("data/gew.txt");
  const std::string kept_weights = testing::read_file(weights);
  std::string zero_weights = "Fit weights: 0\r\n";
  for (int nm = 300; nm <= 950; ++nm) zero_weights += std::to_string(nm) + "\t0\r\n";
  const TFrameBatch& b = *form->Frame_Batch1;
  const auto at = [](int x, int z) { return QPoint(image_left + x, image_top + z); };
  const auto load_image = [&] {
    screen.p.open_results.push_back({tmp.file("data/demo_image.bil")});
    form->FileMenu.Load_img->trigger();
  };
  const struct {
    const char* what;
    std::function<void()> choose;
  } drivers[] = {
      {"one spectrum", [] {}},
      {"file series",
       [&] {
         QTest::mouseClick(b.CheckBatch, Qt::LeftButton);
         QTest::mouseClick(b.CheckReadFile, Qt::LeftButton);
         EXPECT_TRUE(flag_invert && flag_batch && flag_readfile);
       }},
      {"fitted forward series",
       [&] {
         QTest::mouseClick(b.CheckBatch, Qt::LeftButton);
         EXPECT_TRUE(flag_invert && flag_batch && !flag_readfile);
       }},
      {"image", load_image},
      {"area",
       [&] {
         load_image();
         QTest::mousePress(Format_2D->client(), Qt::LeftButton, {}, at(2, 2));
         QTest::mouseMove(Format_2D->client(), at(5, 6));
         QTest::mouseRelease(Format_2D->client(), Qt::LeftButton, {}, at(5, 6));
         EXPECT_TRUE(flag_batch);
       }},
      {"pixel",
       [&] {
         load_image();
         QTest::mouseClick(Format_2D->client(), Qt::LeftButton, {}, at(3, 4));
         EXPECT_TRUE(flag_readfile);
       }},
  };
  const struct {
    const char* what;
    bool zero;
    const char* refusal;
  } faults[] = {{"weights 0", true, "has no channel whose weight is not 0 in the weights file"},
                {"outside", false, "lies outside the wavelengths of the measurement"}};
  for (const auto& f : faults)
    for (const auto& d : drivers) {
      SCOPED_TRACE(std::string(f.what) + ", " + d.what);
      testing::write_file(weights, f.zero ? zero_weights : kept_weights);
      load_input_spectra();
      for (int k = 1; k <= 4; ++k) {
        fit_min[k] = f.zero ? 400 : 1000;
        fit_max[k] = f.zero ? 800 : 1100;
      }
      set_fit_ranges();
      screen.p.open_results.push_back({tmp.file("data/example_Rrs.txt")});
      form->FileMenu.LoadSpec->trigger();
      d.choose();
      iteration_count = 0;
      screen.p.messages.clear();
      QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
      EXPECT_NE(last_message().find(f.refusal), std::string::npos) << last_message();
      EXPECT_NE(last_message().find("Fit range"), std::string::npos) << last_message();
      EXPECT_NE(last_message().find("gew.txt"), std::string::npos) << last_message();
      EXPECT_EQ(iteration_count, 0);
      if (flag_2D) Format_2D->close();
    }
}

TEST_F(menus, a_picture_is_shown_without_spectra_and_a_result_image_by_its_parameters) {
  // A JPEG under its long extension is a picture, not samples.
  QImage jpeg(20, 10, QImage::Format_RGB32);
  jpeg.fill(QColor(200, 30, 30));
  ASSERT_TRUE(jpeg.save(QString::fromStdString(tmp.file("photo.jpeg")), "JPEG"));
  screen.p.open_results.push_back({tmp.file("photo.jpeg")});
  form->FileMenu.Load_img->trigger();
  ASSERT_NE(Format_2D, nullptr);
  EXPECT_TRUE(Format_2D->picture_shown());
  EXPECT_EQ(hsi_samples, 20);
  EXPECT_EQ(hsi_lines, 10);
  EXPECT_FALSE(flag_invert || flag_batch || flag_readfile);  // nothing to fit

  // A result image: C[0], C_X, C_Y, residual, iterations.
  hsi_band_R = 27;
  hsi_band_G = 16;
  hsi_band_B = 9;
  hsi_band_mask = 40;
  screen.p.open_results.push_back({write_result_image(3, "")});
  form->FileMenu.Load_img->trigger();
  EXPECT_FALSE(Format_2D->picture_shown());
  EXPECT_EQ(hsi_band_B, 1);
  EXPECT_EQ(hsi_band_G, 2);
  EXPECT_EQ(hsi_band_R, 3);
  EXPECT_EQ(n_masked, 1);
  EXPECT_TRUE(pixel_used(0, 0));
  EXPECT_FALSE(pixel_used(2, 1));
  EXPECT_NE(Format_2D->TheGraphic().pixelColor(2, 0), QColor(0, 0, 0));
  // Closed, the display bands of the other images come back.
  Format_2D->close();
  EXPECT_EQ(hsi_band_R, 27);
  EXPECT_EQ(hsi_band_B, 9);
  EXPECT_EQ(hsi_band_mask, 40);
}

// A result pixel holds fitted values, a residual and an iteration count, not a spectrum over the
// grid: the texts name its bands as the header does.
TEST_F(menus, a_result_pixel_shows_its_values_by_the_band_names_of_its_header) {
  const struct {
    const char* what;
    int fitted;
    std::string names;
    const char* hovered;  // the shown bands of pixel (1, 0)
    const char* clicked;  // every band of pixel (1, 0)
  } cases[] = {
      {"three fitted parameters", 3, "band names = {\n  C[0], C_X, C_Y, Resid, NIter }\n",
       "C_Y=4.0, C_X=3.0, C[0]=2.0", "C[0]=2.000, C_X=3.000, C_Y=4.000, Resid=5.000, NIter=12"},
      {"one fitted parameter", 1, "band names = {\n  C_X, Resid, NIter }\n", "C_X=2.0",
       "C_X=2.000, Resid=3.000, NIter=12"},
      {"a header without names", 1, "", "Band 1=2.0", "Band 1=2.000, Band 2=3.000, Band 3=12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    hsi_RGB_mode = true;
    screen.p.open_results.push_back({write_result_image(c.fitted, c.names)});
    form->FileMenu.Load_img->trigger();
    ASSERT_NE(Format_2D, nullptr);
    EXPECT_TRUE(Format_2D->Label_values->isHidden());  // also after the image before
    const QPoint pixel(image_left + 1, image_top);
    QTest::mouseMove(Format_2D->client(), pixel - QPoint(1, 0));
    QTest::mouseMove(Format_2D->client(), pixel);
    EXPECT_EQ(Format_2D->Label_RGB->text().toStdString(), c.hovered);
    nspectra = 0;
    QTest::mouseClick(Format_2D->client(), Qt::LeftButton, {}, pixel);
    EXPECT_EQ(nspectra, 0);  // nothing plotted
    EXPECT_TRUE(Format_2D->Label_values->isVisible());
    EXPECT_EQ(Format_2D->Label_values->text().toStdString(), c.clicked);
    // The pixel not fitted holds zeros, which are no fitted values.
    const QPoint masked(image_left + 2, image_top + 1);
    QTest::mouseMove(Format_2D->client(), masked);
    EXPECT_EQ(Format_2D->Label_RGB->text().toStdString(), "Masked: not fitted");
    QTest::mouseClick(Format_2D->client(), Qt::LeftButton, {}, masked);
    EXPECT_EQ(Format_2D->Label_values->text().toStdString(), "Masked: not fitted");
    Format_2D->close();
  }
}

// A result image holds fitted values, a residual and an iteration count, not spectra: Start
// refuses to invert it in each of the three modes, naming the image, and writes nothing.
TEST_F(menus, start_refuses_to_invert_a_result_image) {
  dir_svFit = tmp.path();
  // A grid of no more channels than the image has bands, on which bands of unknown wavelength
  // would be fitted.
  fl_x_file = false;
  lambda_min = 400;
  lambda_max = 440;
  lambda_step = 10;
  for (int k = 1; k <= 4; ++k) {
    fit_min[k] = fitsh_min[k] = 400;
    fit_max[k] = fitsh_max[k] = 440;
  }
  load_input_spectra();
  ASSERT_EQ(load_error_text, "");
  set_fit_ranges();
  form->show();
  const std::string image = write_result_image(3, "");
  load_image(image);
  ASSERT_TRUE(flag_2D);
  const struct {
    const char* mode;
    bool invert, batch, readfile;
    std::function<void()> choose;
  } modes[] = {
      {"invert image", true, false, false, [] {}},
      {"invert spectrum", false, false, true,
       [] {
         QTest::mouseClick(Format_2D->client(), Qt::LeftButton, {},
                           QPoint(image_left + 1, image_top));
       }},
      {"invert area", false, true, false,
       [] {
         drag({0, 0}, {1, 1});
       }},
  };
  for (const auto& m : modes) {
    SCOPED_TRACE(m.mode);
    m.choose();
    ASSERT_EQ(flag_invert, m.invert);
    ASSERT_EQ(flag_batch, m.batch);
    ASSERT_EQ(flag_readfile, m.readfile);
    screen.p.messages.clear();
    screen.p.save_results.push_back(tmp.file("again.fit"));
    iteration_count = 0;
    QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
    EXPECT_NE(last_message().find("The image " + image + " is a fit result"), std::string::npos)
        << last_message();
    EXPECT_EQ(iteration_count, 0);
    EXPECT_FALSE(fs::exists(tmp.file("again.fit")));
    screen.p.save_results.clear();
  }
}

// Options > 2D confirmed unchanged over a result image of a run keeps its mask and preview: the
// fitted pixels stay shown, although the mask limits are those of the hyperspectral images.
TEST_F(menus, an_untouched_image_options_ok_keeps_a_result_image_as_shown) {
  dir_svFit = tmp.path();
  form->show();
  load_image(tmp.file("data/demo_image.bil"));
  ASSERT_TRUE(flag_invert);
  const std::string result = tmp.file("demo_result.fit");
  screen.p.save_results.push_back(result);
  QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
  ASSERT_TRUE(fs::is_regular_file(result));
  load_image(result);
  ASSERT_TRUE(flag_image);
  ASSERT_LT(n_masked, hsi_samples * hsi_lines);
  const frame_bool mask = mask_2D;
  const int masked = n_masked;
  const QImage preview = Format_2D->TheGraphic();

  confirm(form->OptionsMenu.Opt_2D);
  EXPECT_EQ(n_masked, masked);
  EXPECT_EQ(mask_2D, mask);
  EXPECT_EQ(Format_2D->TheGraphic(), preview);
  for (const auto& m : screen.p.messages) ADD_FAILURE() << m.text;
}

TEST_F(menus, display_items_show_their_record_and_the_menu_offers_what_is_defined) {
  // One item of each group: the record alone, under its caption.
  for (const char* name : {"aw1", "mean1", "aY1", "aD1", "surface01", "aO21", "E01", "gew1"}) {
    QAction* item = display_item(name);
    ASSERT_NE(item, nullptr) << name;
    nspectra = 3;
    item->trigger();
    EXPECT_EQ(nspectra, 1) << name;
    EXPECT_EQ(y_axis_caption, spec[1]->ParText) << name;
  }
  EXPECT_EQ(spec[1]->y, gew->y);

  // Before any calculation the computed spectra are not offered, nor their submenus (without a
  // measured R in use, which R would show).
  flag_use_R = false;
  clear_spectra();
  pEd = 10;
  emit form->DisplayMenu.Display2->aboutToShow();
  const auto submenu = [this](const char* name) {
    return form->DisplayMenu.Display2->findChild<QMenu*>(QString::fromLatin1(name));
  };
  EXPECT_FALSE(display_item("LuEd1")->isVisible());
  EXPECT_FALSE(submenu("Display_reflectance")->menuAction()->isVisible());
  EXPECT_FALSE(submenu("Display_private")->menuAction()->isVisible());
  EXPECT_TRUE(submenu("Display_water")->menuAction()->isVisible());
  EXPECT_TRUE(display_item("Rnw")->isVisible());
  EXPECT_EQ(display_item("kz90")->text(), "10 % depth");
  // Computed: offered, and shown as computed.
  Rrs->ParText = "Rrs";
  Rrs->sim = true;
  emit form->DisplayMenu.Display2->aboutToShow();
  EXPECT_TRUE(display_item("LuEd1")->isVisible());
  EXPECT_TRUE(submenu("Display_reflectance")->menuAction()->isVisible());
  display_item("LuEd1")->trigger();
  EXPECT_EQ(meas_name, "Calculated spectrum");

  // A matrix that was never read is refused with a message.
  display_item("EEM_Y")->trigger();
  EXPECT_NE(last_message().find("No excitation-emission matrix of Gelbstoff"), std::string::npos);
}

}  // namespace
}  // namespace kemu
