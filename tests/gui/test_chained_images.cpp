// Images and spectra opened one after the other in the window: what an image changes for itself
// (its display and mask bands, a result image's layout, its grid, its name when refused) is given
// back when it closes, what the user changes meanwhile stays the user's, a loaded spectrum goes
// onto each new grid, and what lay on one grid is not shown on the next. Each chain ends with the
// same last step as a fresh start of the program on the bundled settings, and both must give the
// same result files, settings rows and plotted values.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "core/settings_reader.h"
#include "core/state.h"
#include "dialogs/dialog_bindings.h"
#include "image/image_file.h"
#include "image/image_window.h"
#include "main/batch_panel_widget.h"
#include "main/display_items.h"
#include "main/main_window.h"
#include "main/startup.h"
#include "tests/image/image_fixture.h"
#include "tests/support/application_qt.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/test_support.h"
#include "tests/support/window_steps.h"

namespace kemu {
namespace {

namespace fs = std::filesystem;

constexpr int demo_samples = 48, demo_lines = 32, demo_bands = 40;

class chained_images : public testing::state_test {
 protected:
  void SetUp() override {
    testing::ensure_application();
    state_test::SetUp();
    testing::copy_program_folder(tmp);
    bundled_ini = testing::read_file(tmp.file("KEMU4.INI"));
    program_arguments.clear();
    start();
  }
  void TearDown() override {
    form.reset();
    program_folder.clear();
  }

  // A fresh start of the program in its folder, on KEMU4.INI as the bundle has it or as `ini`.
  void start() { start_on(bundled_ini); }
  void start_on(const std::string& ini) {
    form.reset();
    testing::write_file(tmp.file("KEMU4.INI"), ini);
    reset_state();
    prepare_model_state(tmp.file("kemu4"));
    form = std::make_unique<TForm1>();
    form->show();
  }

  std::string data(const std::string& name) const { return tmp.file("data/" + name); }
  // The bundled KEMU4.INI with rows (from 1) replaced.
  std::string bundled_with(const std::map<int, std::string>& changed) const {
    std::vector<std::string> rows = testing::crlf_lines(bundled_ini);
    for (const auto& [row, text] : changed) rows.at(static_cast<std::size_t>(row - 1)) = text;
    std::string ini;
    for (const std::string& r : rows) ini += r + "\r\n";
    return ini;
  }

  void load_image(const std::string& path) {
    screen.p.open_results.push_back({path});
    form->FileMenu.Load_img->trigger();
  }
  void load_spectrum(const std::string& path) {
    screen.p.open_results.push_back({path});
    form->FileMenu.LoadSpec->trigger();
  }
  // Start ("invert image" while an image is shown); the result image goes to `result`.
  void start_run(const std::string& result) {
    screen.p.save_results.push_back(result);
    QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
  }
  // Start for the loaded spectrum; C[0], C_X and C_Y as fitted.
  std::vector<double> fit_spectrum() {
    QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
    return {C[0].actual, C_X.actual, C_Y.actual};
  }
  // File > Save INI-file; the rows written (row n at index n - 1).
  std::vector<std::string> save_ini() {
    return testing::save_ini_rows(screen.p, *form, tmp.file("KEMU4.INI"));
  }
  void expect_no_message() {
    for (const auto& m : screen.p.messages) ADD_FAILURE() << m.caption << ": " << m.text;
    screen.p.messages.clear();
  }

  // Bands 1, 3, ..., 39 of the demo image as an image of its own, with the default bands
  // `defaults` (none when empty).
  std::string write_odd_bands_image(const std::string& defaults = "{14, 8, 5}") {
    const std::string demo = testing::read_file(data("demo_image.bil"));
    const std::size_t line_bytes = demo_samples * 4;
    std::string bytes, wavelengths, widths;
    for (int z = 0; z < demo_lines; ++z)
      for (int b = 1; b <= demo_bands; b += 2)
        bytes += demo.substr((static_cast<std::size_t>(z) * demo_bands + (b - 1)) * line_bytes,
                             line_bytes);
    for (int b = 1; b <= demo_bands; b += 2) {
      wavelengths += (b > 1 ? ", " : "") + std::to_string(395 + 10 * b) + ".0";
      widths += std::string(b > 1 ? ", " : "") + "10.0";
    }
    const std::string image = tmp.file("odd_bands.bil");
    testing::write_file(image, bytes);
    testing::write_file(tmp.file("odd_bands.hdr"),
                        "ENVI\nsamples = 48\nlines = 32\nbands = 20\nheader offset = 0\n"
                        "file type = ENVI Standard\ndata type = 4\ninterleave = bil\n"
                        "byte order = 0\nwavelength units = Nanometers\n" +
                            (defaults.empty() ? "" : "default bands = " + defaults + "\n") +
                            "wavelength = {" + wavelengths + "}\nfwhm = {" + widths + "}\n");
    return image;
  }

  testing::temp_folder tmp;
  testing::scoped_platform screen;
  std::unique_ptr<TForm1> form;
  std::string bundled_ini;
};

// The rows of the display and mask bands and of the image layout.
std::vector<std::string> image_rows(const std::vector<std::string>& rows) {
  std::vector<std::string> out;
  for (int row : {412, 413, 414, 416, 417, 418, 419, 420, 422, 423, 424, 425})
    out.push_back(std::to_string(row) + ": " + rows.at(static_cast<std::size_t>(row - 1)));
  return out;
}

// A smaller image's bands, fitted to its 20 bands and taken from its header, are its own: the
// demo image opened after it is inverted as on a fresh start, and the settings keep the user's
// bands. A band changed in Options > 2D while an image is shown is the user's.
TEST_F(chained_images, the_bands_of_an_image_do_not_reach_the_next_image_or_the_settings) {
  const std::string odd = write_odd_bands_image();
  load_image(odd);
  ASSERT_TRUE(flag_2D);
  EXPECT_EQ(hsi_bands, 20);
  EXPECT_EQ(hsi_band_mask, 10);  // the green band of 20, as the image's own
  screen.p.messages.clear();     // the warning on the mask band is the next test's
  load_image(data("demo_image.bil"));
  start_run(tmp.file("after_odd.fit"));
  expect_no_message();
  EXPECT_EQ(hsi_band_mask, 40);
  const std::vector<std::string> rows_after_odd = image_rows(save_ini());

  start();
  load_image(data("demo_image.bil"));
  start_run(tmp.file("fresh.fit"));
  expect_no_message();
  const std::vector<std::string> rows_fresh = image_rows(save_ini());
  EXPECT_EQ(rows_after_odd, rows_fresh);
  EXPECT_TRUE(testing::read_file(tmp.file("after_odd.fit")) ==
              testing::read_file(tmp.file("fresh.fit")));

  // The user's change in the dialog outlives the image; the image's own bands do not.
  start();
  load_image(odd);
  screen.p.messages.clear();
  testing::confirm_option(form->OptionsMenu.Opt_2D, [](dialogs::option_dialog& d) {
    QLineEdit* e = d.findChild<QLineEdit*>("Edit_Land_channel");
    ASSERT_NE(e, nullptr);
    e->selectAll();
    QTest::keyClicks(e, "12");
  });
  EXPECT_EQ(hsi_band_mask, 12);
  const std::vector<std::string> shown = save_ini();
  Format_2D->close();
  const std::vector<std::string> closed = save_ini();
  EXPECT_EQ(image_rows(shown), image_rows(closed));
  expect_no_message();
  start();
  std::vector<std::string> users = image_rows(save_ini());
  EXPECT_EQ(rows_fresh, users);
  users.back() = "425: 12       band of the mask";
  EXPECT_EQ(image_rows(closed), users);
}

// A smaller image's layout, which its header set, is its own too: while it is shown and after it
// closed, Save INI-file and the settings copy of a run on it write the layout and bands of a fresh
// start, so that Options > 2D takes OK after it, also on a start from the saved settings.
TEST_F(chained_images, a_closed_image_gives_back_the_layout_its_header_set) {
  // Options > 2D answered OK: the problem it names when it refuses (it is cancelled then).
  const auto image_options_refusal = [this] {
    QString refused = "no dialog opened";
    QTimer::singleShot(0, [&refused] {
      auto* d = dynamic_cast<dialogs::option_dialog*>(QApplication::activeModalWidget());
      if (d == nullptr) return;
      d->ButtonOK->click();
      refused = d->isVisible() ? d->problem_text() : QString();
      if (d->isVisible()) d->ButtonCancel->click();
    });
    form->OptionsMenu.Opt_2D->trigger();
    return refused.toStdString();
  };
  // The rows but the image's name (row 203), which the image opened sets on purpose.
  const auto settings = [this] {
    std::vector<std::string> rows = save_ini();
    rows.at(202).clear();
    return rows;
  };
  const std::vector<std::string> rows_fresh = settings();
  const std::string odd = write_odd_bands_image();
  load_image(odd);
  ASSERT_TRUE(flag_2D);
  ASSERT_EQ(hsi_bands, 20);
  screen.p.messages.clear();  // the mask band that the image lacks
  EXPECT_EQ(image_rows(save_ini()), image_rows(rows_fresh));
  Format_2D->close();
  EXPECT_EQ(image_options_refusal(), "");
  EXPECT_EQ(settings(), rows_fresh);
  start_on(testing::read_file(tmp.file("KEMU4.INI")));
  EXPECT_EQ(image_options_refusal(), "");

  start();
  load_image(odd);
  screen.p.messages.clear();
  start_run(tmp.file("odd.fit"));
  const std::string copy = tmp.file("odd.KEMU4.par");
  ASSERT_TRUE(fs::exists(copy));
  EXPECT_EQ(image_rows(testing::crlf_lines(testing::read_file(copy))), image_rows(rows_fresh));
  expect_no_message();
}

// The settings' display bands (27, 16, 9, or 9, 16, 27 whose red band fits) and mask band (40) do
// not fit an image of 20 bands: the bands that replace them are said once when it opens, naming
// the band set, the image's bands and the bands used; display bands that the image's header chose
// replace nothing. A run on it says nothing more, and the image opened again is a new image, which
// says it again.
TEST_F(chained_images, an_image_of_fewer_bands_says_once_which_bands_replace_the_settings) {
  const std::string bands_of_image = " the 20 bands of the image " + tmp.file("odd_bands.bil");
  const auto mask = [&bands_of_image](int used) {
    return "The mask band 40 of the settings does not fit" + bands_of_image +
           ": the mask tests band " + std::to_string(used) +
           " while it is open (Options > 2D; row 425 of the settings file).";
  };
  const auto display = [&bands_of_image](const std::string& settings, const std::string& used) {
    return "The display bands " + settings + " (red, green, blue) of the settings do not fit" +
           bands_of_image + ": it is shown in bands " + used +
           " while it is open (Options > 2D; rows 417 to 419 of the settings file).";
  };
  const std::map<int, std::string> blue_beyond = {
      {417, "9        red band"}, {418, "16       green band"}, {419, "27       blue band"}};
  const struct {
    const char* defaults;  // of the image's header
    std::map<int, std::string> rows;
    std::vector<std::string> said;
  } cases[] = {
      {"{14, 8, 5}", {}, {mask(10)}},
      {"{27, 16, 9}", {}, {display("27, 16, 9", "20, 16, 9"), mask(10)}},
      {"", blue_beyond, {display("9, 16, 27", "9, 16, 2"), mask(16)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.defaults);
    start_on(bundled_with(c.rows));
    const std::string odd = write_odd_bands_image(c.defaults);
    for (int opened = 1; opened <= 2; ++opened) {
      load_image(odd);
      ASSERT_TRUE(flag_2D);
      std::vector<std::string> said;
      for (const auto& m : screen.p.messages) {
        EXPECT_EQ(m.kind, message_kind::warning);
        said.push_back(m.text);
      }
      EXPECT_EQ(said, c.said) << "opened " << opened << " times";
      screen.p.messages.clear();
      if (opened == 1) {
        start_run(tmp.file("odd.fit"));
        expect_no_message();
      }
    }
  }
}

// The byte order of a big-endian image is its own: the demo image's bytes opened after it without
// a header, or with "Use settings from ENVI header" unticked, are read little-endian as the
// settings describe them, and inverted as on a fresh start.
TEST_F(chained_images, a_closed_image_gives_back_its_byte_order) {
  // The grid of the demo image's bands, for an image of unknown wavelength.
  const std::string band_grid = bundled_with({{226, "405      first wavelength (nm)"},
                                              {227, "795      last wavelength (nm)"},
                                              {228, "10       wavelength step (nm)"}});
  const auto untick_envi = [this] {
    testing::confirm_option(form->OptionsMenu.Opt_2D, [](dialogs::option_dialog& d) {
      auto* box = d.findChild<QCheckBox*>("CheckBox_ENVI");
      ASSERT_NE(box, nullptr);
      if (box->isChecked()) box->click();
    });
  };
  const std::string demo = testing::read_file(data("demo_image.bil"));
  std::string swapped = demo;
  for (std::size_t k = 0; k + 4 <= swapped.size(); k += 4) {
    std::swap(swapped[k], swapped[k + 3]);
    std::swap(swapped[k + 1], swapped[k + 2]);
  }
  const std::string big = tmp.file("big.bil");
  testing::write_file(big, swapped);
  std::string header = testing::read_file(data("demo_image.hdr"));
  header.replace(header.find("byte order = 0"), 14, "byte order = 1");
  testing::write_file(tmp.file("big.hdr"), header);
  testing::write_file(tmp.file("plain.bil"), demo);

  const struct byte_order_case {
    const char* name;
    std::string image;
    bool untick;  // "Use settings from ENVI header" before the demo bytes are opened
  } cases[] = {{"no header", tmp.file("plain.bil"), false},
               {"the ENVI header unticked", data("demo_image.bil"), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start_on(band_grid);
    if (c.untick) untick_envi();
    load_image(c.image);
    start_run(tmp.file("fresh.fit"));
    expect_no_message();

    for (bool close_first : {true, false}) {
      SCOPED_TRACE(close_first ? "closed" : "replaced by Load image");
      start_on(band_grid);
      load_image(big);
      ASSERT_TRUE(flag_2D);
      // Save INI-file writes the settings' layout, and leaves the shown image's as it is.
      extract_spektrum(*spec[1], 10, 10);
      const spektrum pixel = spec[1]->y;
      save_ini();
      extract_spektrum(*spec[1], 10, 10);
      EXPECT_TRUE(spec[1]->y == pixel);
      if (close_first) Format_2D->close();
      if (c.untick) untick_envi();
      screen.p.messages.clear();  // the grid of the big-endian image, which is not judged here
      load_image(c.image);
      ASSERT_TRUE(flag_2D);
      start_run(tmp.file("after_big.fit"));
      expect_no_message();
      EXPECT_TRUE(testing::read_file(tmp.file("after_big.fit")) ==
                  testing::read_file(tmp.file("fresh.fit")));
    }
  }
}

// A result image's layout and bands are its own, while it is shown and after it closed.
TEST_F(chained_images, a_result_image_leaves_the_layout_of_the_images_to_the_user) {
  load_image(data("demo_image.bil"));
  start_run(tmp.file("demo.fit"));
  expect_no_message();
  Format_2D->close();
  const std::vector<std::string> before = image_rows(save_ini());

  start();
  load_image(tmp.file("demo.fit"));
  ASSERT_TRUE(flag_2D);
  EXPECT_EQ(hsi_bands, 5);
  EXPECT_EQ(image_rows(save_ini()), before);
  Format_2D->close();
  EXPECT_EQ(image_rows(save_ini()), before);
  expect_no_message();
  start();
  EXPECT_EQ(image_rows(save_ini()), before);
}

// An image whose header gives no usable wavelength grid is refused with its reason, and its
// name, layout, bands and grid reach neither the settings, nor the image opened next, nor the grid
// after that image closed.
TEST_F(chained_images, a_refused_image_leaves_the_settings_and_the_grid_as_they_were) {
  const auto grid = [] { return std::vector<double>(&x_axis->y[1], &x_axis->y[1] + Nchannels); };
  // The settings saved now, with the name of the image last opened (row 203): a refused one is not
  // proposed again.
  const auto settings = [this] { return save_ini(); };
  const std::vector<std::string> settings_fresh = settings();
  const std::vector<double> grid_fresh = grid();
  const bool fwhm_fresh = fl_fwhm;
  load_image(data("demo_image.bil"));
  start_run(tmp.file("fresh.fit"));
  expect_no_message();
  Format_2D->close();
  const std::vector<std::string> settings_after_run = settings();

  // Bands at `first`, `first` + `step`, ...
  const auto bands = [](int count, int first, int step) {
    std::string wavelengths, widths;
    for (int b = 0; b < count; ++b) {
      wavelengths += (b > 0 ? ", " : "") + std::to_string(first + b * step) + ".0";
      widths += std::string(b > 0 ? ", " : "") + "10.0";
    }
    return "bands = " + std::to_string(count) + "\nwavelength = {" + wavelengths + "}\nfwhm = {" +
           widths + "}\n";
  };
  const struct {
    const char* header;
    std::string bands;
    const char* reason;
  } refused[] = {
      {"one band", bands(1, 500, 10), "gives one band"},
      {"wavelengths that fall", bands(3, 500, -10), "do not increase"},
      // Beyond the wavelengths the program works on, the grid keeps too few channels.
      {"wavelengths beyond the input spectra", bands(demo_bands, 980, 20),
       "on its wavelengths (40 bands from 980 nm to 1760 nm). ERROR reading file data\\offset.txt"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.header);
    start();
    const std::string image = tmp.file("refused.bil");
    testing::write_file(image, std::string(demo_samples * demo_lines * demo_bands * 4, '\0'));
    testing::write_file(tmp.file("refused.hdr"),
                        "ENVI\nsamples = 48\nlines = 32\nheader offset = 0\ndata type = 4\n"
                        "interleave = bil\nwavelength units = Nanometers\n" +
                            r.bands);
    load_image(image);
    ASSERT_EQ(screen.p.messages.size(), 1u);
    EXPECT_NE(screen.p.messages[0].text.find(r.reason), std::string::npos)
        << screen.p.messages[0].text;
    screen.p.messages.clear();
    EXPECT_FALSE(flag_2D);
    EXPECT_EQ(grid(), grid_fresh);
    EXPECT_EQ(fl_fwhm, fwhm_fresh);
    EXPECT_EQ(settings(), settings_fresh);
    load_image(data("demo_image.bil"));
    start_run(tmp.file("after_refused.fit"));
    expect_no_message();
    EXPECT_TRUE(testing::read_file(tmp.file("after_refused.fit")) ==
                testing::read_file(tmp.file("fresh.fit")));
    Format_2D->close();
    expect_no_message();
    EXPECT_EQ(grid(), grid_fresh);
    EXPECT_EQ(settings(), settings_after_run);
  }
}

// A spectrum loaded on one grid is not shown as Rrs on the next one: the Display item says why and
// plots no curve, as a fresh start that never loaded it plots none.
TEST_F(chained_images, display_items_show_no_record_of_the_grid_before) {
  const auto rrs_item = [this] {
    emit form->DisplayMenu.Display2->aboutToShow();
    return form->DisplayMenu.Display2->findChild<QAction*>("LuEd1");
  };
  const struct {
    const char* chain;
    bool spectrum_first;  // else the spectrum is loaded onto the image's grid
  } chains[] = {{"spectrum, then the image opened", true},
                {"image, spectrum, then the image closed", false}};
  for (const auto& c : chains) {
    SCOPED_TRACE(c.chain);
    // The fresh start: the same grid changes without the spectrum.
    start();
    load_image(data("demo_image.bil"));
    if (!c.spectrum_first) Format_2D->close();
    const int curves_fresh = nspectra;
    QAction* fresh = rrs_item();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->isVisible());

    start();
    if (c.spectrum_first) load_spectrum(data("example_Rrs.txt"));
    load_image(data("demo_image.bil"));
    if (!c.spectrum_first) {
      load_spectrum(data("example_Rrs.txt"));
      Format_2D->close();
    }
    QAction* item = rrs_item();
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isEnabled());
    EXPECT_NE(item->text().toStdString().find(replaced_grid_word), std::string::npos)
        << item->text().toStdString();
    // Nothing is plotted, as on the fresh start.
    item->trigger();
    EXPECT_EQ(nspectra, curves_fresh);
    expect_no_message();
  }
}

// While an image is shown, General OK keeps the image's grid as it was built, also when its
// wavelength table could not be written over the stale table of another image.
TEST_F(chained_images, general_ok_keeps_the_grid_of_the_image_over_a_stale_wavelength_table) {
  load_image(data("demo_image.bil"));
  start_run(tmp.file("fresh.fit"));
  expect_no_message();
  Format_2D->close();

  start();
  const std::string table = data("resample/lambda.txt");
  std::string stale =
      "This file was created by KEMU-2D\r\nold\r\n\r\nInput image: other.bil\r\n"
      "band\twavel.\tFWHM\r\n";
  for (int b = 1; b <= demo_bands; ++b)
    stale += std::to_string(b) + "\t" + std::to_string(390 + 10 * b) + "\t10\r\n";
  testing::write_file(table, stale);
  fs::permissions(table, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  load_image(data("demo_image.bil"));
  ASSERT_FALSE(screen.p.messages.empty());  // the table was not written
  EXPECT_NE(screen.p.messages.front().text.find("was not written"), std::string::npos);
  screen.p.messages.clear();
  EXPECT_EQ(x_axis->y[1], 405);
  testing::confirm_option(form->OptionsMenu.General1);
  fs::permissions(table, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(testing::read_file(table), stale);
  EXPECT_EQ(Nchannels, demo_bands);
  EXPECT_EQ(x_axis->y[1], 405);
  EXPECT_EQ(x_axis->y[demo_bands], 795);
  start_run(tmp.file("after_general.fit"));
  expect_no_message();
  EXPECT_TRUE(testing::read_file(tmp.file("after_general.fit")) ==
              testing::read_file(tmp.file("fresh.fit")));
}

// Load INI-file with another grid puts the loaded spectrum on it: the measurement and its fit are
// those of the same file loaded on a fresh start with these settings, then read again.
TEST_F(chained_images, load_ini_file_of_another_grid_puts_the_loaded_spectrum_on_it) {
  std::string step_2 = bundled_ini;
  step_2.replace(step_2.find("1        wavelength step (nm)"), 1, "2");
  const auto measured = [] {
    return std::vector<double>(&measurement->y[1], &measurement->y[1] + Nchannels);
  };
  // Load INI-file, then the settings' modes (a forward series) switched to the fit of one spectrum.
  const auto load_ini_and_fit = [this] {
    screen.p.answers.push_back(answer::yes);
    form->FileMenu.LoadINIfile1->trigger();
    TFrameBatch& b = *form->Frame_Batch1;
    if (flag_batch) QTest::mouseClick(b.CheckBatch, Qt::LeftButton);
    if (!flag_invert) QTest::mouseClick(b.CheckInvert, Qt::LeftButton);
    EXPECT_TRUE(flag_invert && !flag_batch && !flag_readfile);
    return fit_spectrum();
  };
  load_spectrum(data("example_Rrs.txt"));
  testing::write_file(tmp.file("KEMU4.INI"), step_2);
  const std::vector<double> fitted = load_ini_and_fit();
  ASSERT_EQ(Nchannels, 326);
  const std::vector<double> placed = measured();
  expect_no_message();

  start_on(step_2);
  load_spectrum(data("example_Rrs.txt"));
  EXPECT_EQ(fitted, load_ini_and_fit());
  EXPECT_EQ(placed, measured());
  expect_no_message();
}

// While an image is shown, a change of "Resample input spectra using Gaussian function" in Data
// format is the user's, and the grid stays the settings': Save INI-file while the image is shown
// and after it closed writes what a fresh start with the same change writes, and the next fit is
// that of the fresh start.
TEST_F(chained_images, data_format_ok_over_an_image_keeps_the_users_box_and_not_the_images_grid) {
  const auto resample = [this](bool on) {
    testing::confirm_option(form->OptionsMenu.Dataformatnew1, [on](dialogs::option_dialog& d) {
      auto* box = d.findChild<QCheckBox*>("CheckBoxFWHM");
      ASSERT_NE(box, nullptr);
      if (box->isChecked() != on) box->click();
    });
  };
  // The rows but the image's name (row 203), which the image opened sets on purpose.
  const auto settings = [this] {
    std::vector<std::string> rows = save_ini();
    rows.at(202).clear();
    return rows;
  };
  const struct {
    const char* changes;
    std::vector<bool> boxes;
  } cases[] = {{"unticked", {false}}, {"unticked and ticked again", {false, true}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.changes);
    start();
    resample(c.boxes.back());
    const std::vector<std::string> rows_fresh = settings();
    load_spectrum(data("example_Rrs.txt"));
    const std::vector<double> fitted_fresh = fit_spectrum();
    expect_no_message();

    start();
    load_image(data("demo_image.bil"));
    for (bool on : c.boxes) resample(on);
    EXPECT_EQ(settings(), rows_fresh);
    Format_2D->close();
    EXPECT_EQ(Nchannels, 651);
    EXPECT_EQ(settings(), rows_fresh);
    load_spectrum(data("example_Rrs.txt"));
    EXPECT_EQ(fit_spectrum(), fitted_fresh);
    expect_no_message();
  }
}

// A y scale typed in Options > 2D while an image is shown is the user's, for a measured and for a
// result image: after the image closed the settings hold it, as after the same change on a fresh
// start, and a result image still gives back its own layout.
TEST_F(chained_images, a_y_scale_typed_over_an_image_is_the_users) {
  load_image(data("demo_image.bil"));
  start_run(tmp.file("demo.fit"));
  expect_no_message();
  const auto y_scale_2 = [this] {
    testing::confirm_option(form->OptionsMenu.Opt_2D, [](dialogs::option_dialog& d) {
      QLineEdit* e = d.findChild<QLineEdit*>("Edit_yscale");
      ASSERT_NE(e, nullptr);
      e->selectAll();
      QTest::keyClicks(e, "2");
    });
  };
  start();
  y_scale_2();
  const std::vector<std::string> rows_fresh = image_rows(save_ini());
  ASSERT_EQ(rows_fresh.at(10).substr(0, 8), "424: 2.0");
  for (const std::string& image : {data("demo_image.bil"), tmp.file("demo.fit")}) {
    SCOPED_TRACE(image);
    start();
    load_image(image);
    ASSERT_TRUE(flag_2D);
    y_scale_2();
    Format_2D->close();
    EXPECT_EQ(image_rows(save_ini()), rows_fresh);
    expect_no_message();
  }
}

// A Display item greyed as of the grid before is offered again once its record lies on the grid
// in use again, as on a fresh start.
TEST_F(chained_images, a_display_item_computed_again_is_offered_again) {
  const auto rrs_item = [this] {
    emit form->DisplayMenu.Display2->aboutToShow();
    return form->DisplayMenu.Display2->findChild<QAction*>("LuEd1");
  };
  load_spectrum(data("example_Rrs.txt"));
  fit_spectrum();
  const std::vector<double> fitted_fresh = fit_spectrum();
  QAction* fresh = rrs_item();
  ASSERT_NE(fresh, nullptr);
  const std::string caption_fresh = fresh->text().toStdString();
  ASSERT_TRUE(fresh->isEnabled());

  start();
  load_spectrum(data("example_Rrs.txt"));
  fit_spectrum();
  const spektrum measured = measurement->y;
  load_image(data("demo_image.bil"));
  Format_2D->close();
  // The image's grid and back leave the measurement as it was read.
  EXPECT_TRUE(measurement->y == measured);
  EXPECT_EQ(fit_spectrum(), fitted_fresh);
  QAction* item = rrs_item();
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isEnabled());
  EXPECT_EQ(item->text().toStdString(), caption_fresh);
  expect_no_message();
}

}  // namespace
}  // namespace kemu
