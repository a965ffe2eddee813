// The Options, Tools and Help menus through the main window on the bundled settings: each Options
// item opens its dialog and, on OK, runs what follows it (the parameter panel, the window, the
// grid, the input spectra); Cancel changes nothing; the Tools menu stays hidden while its commands
// run when triggered; an entry that the settings file does not allow is never stored; Help > Manual
// hands the shipped manual to the system's viewer and About shows the About box.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "core/errors.h"
#include "core/parameters.h"
#include "core/resample.h"
#include "dialogs/TFormGeneral.h"
#include "dialogs/TPopup_Fitparameters.h"
#include "image/image_window.h"
#include "main/help_menu_qt.h"
#include "main/main_window.h"
#include "main/parameter_panel_widget.h"
#include "main/plot_widget.h"
#include "main/result_panel_widget.h"
#include "tests/gui/option_dialog_fixture.h"

namespace kemu::testing {
namespace {

using dialogs::option_dialog;

class options_tools_help_menus : public option_dialog_test {
 protected:
  void SetUp() override {
    option_dialog_test::SetUp();
    form = std::make_unique<TForm1>();
  }
  void TearDown() override {
    form.reset();
    option_dialog_test::TearDown();
  }

  // Triggers the item and answers the dialog it opens: `edit` first, then OK or Cancel. Returns
  // the caption of that dialog ("" when none opened). A dialog that refuses OK is cancelled, with
  // its problem in `refused`.
  QString run(QAction* item, bool ok, std::function<void(option_dialog&)> edit = {}) {
    QString caption;
    refused.clear();
    QTimer::singleShot(0, [&] {
      auto* d = dynamic_cast<option_dialog*>(QApplication::activeModalWidget());
      if (!d) return;
      caption = d->windowTitle();
      if (edit) edit(*d);
      (ok ? d->ButtonOK : d->ButtonCancel)->click();
      if (d->isVisible()) {
        refused = d->problem_text();
        d->ButtonCancel->click();
      }
    });
    item->trigger();
    // A handler that opened no dialog leaves the timer for the next run.
    QApplication::processEvents();
    return caption;
  }

  std::unique_ptr<TForm1> form;
  QString refused;
};

TEST_F(options_tools_help_menus, each_options_item_opens_its_dialog_and_cancel_changes_nothing) {
  const options_menu& m = form->OptionsMenu;
  const struct {
    QAction* item;
    const char* caption;
  } items[] = {
      {m.Models1, "Model options"},
      {m.Data1, "Forward calculation settings"},
      {m.Fittuning1, "Fit tuning"},
      {m.Definefitparameters1, "Fit parameters"},
      {m.Reconstructionmode1, "Reconstruction mode settings"},
      {m.Dataformatnew1, "Data format"},
      {m.Directories1, "Directories"},
      {m.Display1, "Display options"},
      {m.General1, "General options"},
      {m.Opt_2D, "2D options"},
      {form->ToolsMenu.Rbottom, "Calculate bottom reflectance"},
  };
  for (const auto& i : items) {
    SCOPED_TRACE(i.caption);
    const settings_picture before = picture();
    EXPECT_EQ(run(i.item, false), i.caption);
    expect_same(before, picture());
    EXPECT_EQ(run(i.item, true), i.caption);
    expect_same(before, picture());
  }
  EXPECT_TRUE(platform_.p.messages.empty());
}

TEST_F(options_tools_help_menus, fit_parameters_ok_shows_the_new_start_values_in_the_panel) {
  flag_fw_values = false;  // the panel shows start values
  const int no = parameter_number("C[0]");
  run(form->OptionsMenu.Definefitparameters1, true, [no](option_dialog& d) {
    QLineEdit* start = static_cast<dialogs::TPopup_Fitparameters&>(d).controls_of(no).start;
    start->selectAll();
    QTest::keyClicks(start, "7.5");
  });
  EXPECT_EQ(parameter(no).actual, 7.5);
  const TFrame_p::row* r = form->Frame_r1->row_of("C[0]");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->edit->text().toDouble(), 7.5);
}

TEST_F(options_tools_help_menus, reconstruction_mode_updates_the_window_also_after_cancel) {
  // The state changed behind the window's back; the handler brings the window up to date.
  flag_invert = true;
  flag_batch = false;
  form->Frame_Res1->hide();
  run(form->OptionsMenu.Reconstructionmode1, false);
  EXPECT_FALSE(form->Frame_Res1->isHidden());
}

// The plot's pixels in the colour of the measurement's curve.
int curve_pixels(TForm1& form) {
  const QImage& shown = form.Plot->canvas();
  int n = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) n += shown.pixelColor(x, y) == QColor(Qt::blue);
  return n;
}

TEST_F(options_tools_help_menus, data_format_ok_with_another_grid_builds_it_and_empties_the_plot) {
  for (int ch = 1; ch <= Nchannels; ++ch) spec[1]->y[ch] = (plot_ymin + plot_ymax) / 2;
  nspectra = 1;
  Farben1();
  form->Zeichne();
  ASSERT_GT(curve_pixels(*form), 0);
  run(form->OptionsMenu.Dataformatnew1, true, [](option_dialog& d) { type(d, "EditDx", "5"); });
  EXPECT_EQ(lambda_step, 5);
  EXPECT_EQ(Nchannels, static_cast<int>((lambda_max - lambda_min) / 5) + 1);
  EXPECT_EQ(nspectra, 0);
  EXPECT_EQ(curve_pixels(*form), 0) << "the plot shows the curve of the grid before";
}

TEST_F(options_tools_help_menus,
       general_options_ok_reads_the_input_spectra_again_and_empties_the_plot) {
  nspectra = 2;
  const double e0 = E0->y[10];
  run(form->OptionsMenu.General1, true, [](option_dialog& d) {
    auto& g = static_cast<dialogs::TFormGeneral&>(d);
    g.CheckBox_E0_factor->click();  // the bundled factor is off
    g.Edit_E0_factor->selectAll();
    QTest::keyClicks(g.Edit_E0_factor, "2");
  });
  EXPECT_TRUE(fl_E0);
  EXPECT_DOUBLE_EQ(E0->y[10], 2 * e0);
  EXPECT_EQ(nspectra, 0);
  EXPECT_TRUE(platform_.p.messages.empty());

  // A file that cannot be read is said; the program goes on with what was read.
  aW->FName = "missing_aW.txt";
  run(form->OptionsMenu.General1, true);
  ASSERT_EQ(platform_.p.messages.size(), 1u);
  EXPECT_EQ(platform_.p.messages[0].kind, message_kind::warning);
  EXPECT_NE(platform_.p.messages[0].text.find("missing_aW.txt"), std::string::npos);
}

// With Gaussian resampling on, every path that reads the input spectra again prepares them as a
// start does: an OK that changes nothing leaves each spectrum bitwise as it was (also on the grid
// of an image that brings its bandwidths), and a path that switches resampling on gives the spectra
// of a fresh start with it.
TEST_F(options_tools_help_menus, every_path_that_reads_input_spectra_prepares_them_as_a_start) {
  // The settings are read from the program's folder; each file name stays absolute.
  const std::string folder = work_.path() + "/";
  const std::string resampled = write_settings_variant(work_, {{266, "1 fl_fwhm"}}, "KEMU4.INI");
  const std::string plain = write_settings_variant(work_, {}, "plain.ini");
  const std::string aD_copy = work_.file("aD_copy.txt");
  write_file(aD_copy, read_file(bin_dir() + "/data/aD.txt"));

  const options_menu& m = form->OptionsMenu;
  const std::function<void()> general = [&] { run(m.General1, true); };
  const std::function<void()> fit_tuning = [&] { run(m.Fittuning1, true); };
  // Another file of the same values is read again.
  const std::function<void()> models = [&] {
    platform_.p.open_results.push_back({aD_copy});
    run(m.Models1, true, [](option_dialog& d) { control<QPushButton>(d, "ButtonDFile")->click(); });
  };
  const std::function<void()> data_format = [&] { run(m.Dataformatnew1, true); };
  const std::function<void()> resampling_on = [&] {
    run(m.Dataformatnew1, true,
        [](option_dialog& d) { control<QCheckBox>(d, "CheckBoxFWHM")->click(); });
  };
  const std::function<void()> load_ini = [&] {
    platform_.p.answers.push_back(answer::yes);
    form->FileMenu.LoadINIfile1->trigger();
  };
  const struct {
    const char* path;
    const std::string& start;
    bool image;                         // the demo image (10 nm bands) is opened first
    const std::function<void()>& read;  // what reads the input spectra again
    bool as_fresh_start;                // else: as before
  } paths[] = {
      {"General", resampled, false, general, false},
      {"Fit tuning", resampled, false, fit_tuning, false},
      {"Models", resampled, false, models, false},
      {"Data format", resampled, false, data_format, false},
      {"Data format, resampling switched on", plain, false, resampling_on, true},
      {"Load INI-file", plain, false, load_ini, true},
      {"image, General", resampled, true, general, false},
      {"image, Fit tuning", resampled, true, fit_tuning, false},
      {"image, Models", resampled, true, models, false},
  };
  // Every input spectrum, the grid with its bandwidths, and what is computed from them (a start
  // allocates the records anew).
  const auto inputs = [] {
    std::vector<const Attr_spec*> v;
    for (const Attr_spec* r : resampled_inputs()) v.push_back(r);
    for (const Attr_spec* r : {x_axis, FWHM, offset, scale, noise, gew, bbW, bMie_spectrum, bbS})
      v.push_back(r);
    return v;
  };
  const auto spectra = [&inputs] {
    std::vector<std::pair<std::string, spektrum>> v;
    for (const Attr_spec* r : inputs()) v.emplace_back(r->FName, r->y);
    return v;
  };
  for (const auto& p : paths) {
    SCOPED_TRACE(p.path);
    start_with(p.start, folder);
    if (p.image) {
      platform_.p.open_results.push_back({bin_dir() + "/data/demo_image.bil"});
      form->FileMenu.Load_img->trigger();
      ASSERT_TRUE(fl_fwhm);
    }
    auto expected = spectra();
    p.read();
    const auto read_again = spectra();
    if (Format_2D) Format_2D->close();
    if (p.as_fresh_start) {
      start_with(resampled, folder);
      expected = spectra();
    }
    for (std::size_t k = 0; k < expected.size(); ++k)
      EXPECT_TRUE(read_again[k].second == expected[k].second) << expected[k].first;
    EXPECT_TRUE(platform_.p.messages.empty()) << platform_.p.messages.front().text;
  }
}

// On a grid that ends below the wavelength of a field the user cannot see (the f estimate of a
// fit without f, the shallow-water tab in deep water), Fit tuning is confirmed and applies.
TEST_F(options_tools_help_menus, fit_tuning_is_confirmed_on_a_grid_that_ends_below_hidden_fields) {
  start_with(write_settings_variant(work_, {{226, "400 lambda_min"}, {227, "800 lambda_max"}}));
  ASSERT_EQ(x_axis->y[Nchannels], 800);
  ASSERT_EQ(LambdaLf[2], 900);
  LambdaLfsh = 850;
  EXPECT_EQ(
      run(form->OptionsMenu.Fittuning1, true, [](option_dialog& d) { type(d, "Iter_all", "250"); }),
      "Fit tuning");
  EXPECT_EQ(refused.toStdString(), "");
  EXPECT_EQ(MaxIter[4], 250);
  EXPECT_EQ(LambdaLf[2], 900);
  EXPECT_EQ(LambdaLfsh, 850);
}

TEST_F(options_tools_help_menus, an_entry_the_settings_file_refuses_is_not_stored) {
  struct refused_entry {
    QAction* options_menu::*item;
    const char* details;          // the button that opens the field's dialog, or none
    std::vector<const char*> on;  // buttons that enable the field
    const char* field;
    const char* text;
  };
  const auto data_format = &options_menu::Dataformatnew1, models = &options_menu::Models1,
             fit_tuning = &options_menu::Fittuning1, forward = &options_menu::Data1,
             fit_parameters = &options_menu::Definefitparameters1;
  const char* const manipulate = "ButtonManipulate";
  const std::vector<const char*> noise_file = {"Check_Noise", "Radio_noise_from_file"},
                                 offset_file = {"Check_offset", "Radio_offset_from_file"},
                                 scale_file = {"Check_scale", "Radio_scale_from_file"};
  const refused_entry entries[] = {
      {data_format, nullptr, {"CheckBoxFile"}, "EditFWHMcolumn", "0"},
      {data_format, nullptr, {}, "EditYRd", "0"},
      {data_format, manipulate, {"CheckBoxAdd"}, "EditOffsetY", "0"},
      {data_format, manipulate, {"CheckBoxMultiply"}, "EditScaleY", "0"},
      {models, nullptr, {"CheckYFile"}, "EditYColY", "0"},
      {models, nullptr, {}, "EditYColD", "0"},
      {models, nullptr, {"CheckUseEd"}, "EditYColE_d", "0"},
      {models, nullptr, {"CheckUseLs"}, "EditYColLs", "0"},
      {models, nullptr, {"CheckUseR"}, "EditYColR", "0"},
      {models, nullptr, {}, "Edit_P", "1100.5"},
      {models, nullptr, {}, "Edit_P", "-1"},
      {models, nullptr, {}, "Edit_AM", "0"},
      {models, nullptr, {}, "Edit_AM", "11"},
      {models, nullptr, {}, "Edit_RH", "100.6"},
      {models, nullptr, {}, "Edit_pEd", "-1"},
      {models, nullptr, {}, "Edit_pEd", "101"},
      {fit_tuning, nullptr, {}, "EditYColGew", "0"},
      {fit_tuning, nullptr, {"CheckRrsUseEd"}, "EditYColEd2", "0"},
      {forward, nullptr, noise_file, "Edit_Y_noisefile", "0"},
      {forward, nullptr, offset_file, "Edit_Y_offsetfile", "0"},
      {forward, nullptr, scale_file, "Edit_Y_scalefile", "0"},
      {fit_parameters, nullptr, {}, "CP_min", "1e9"},
  };
  // Enables the field, types the entry and presses OK; a dialog that refuses it is cancelled.
  const auto enter = [](const refused_entry& e) {
    auto* d = dynamic_cast<option_dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    for (const char* name : e.on)
      if (auto* b = control<QAbstractButton>(*d, name); b && !b->isChecked()) b->click();
    if (QLineEdit* field = control(*d, e.field)) {
      EXPECT_TRUE(field->isEnabled());
      type(*d, e.field, e.text);
    }
    d->ButtonOK->click();
    if (d->isVisible()) d->ButtonCancel->click();
  };
  for (const refused_entry& e : entries) {
    SCOPED_TRACE(std::string(e.field) + " = " + e.text);
    QTimer::singleShot(0, [&] {
      if (!e.details) return enter(e);
      auto* d = dynamic_cast<option_dialog*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      QTimer::singleShot(0, [&] { enter(e); });
      control<QPushButton>(*d, e.details)->click();
      if (d->isVisible()) d->ButtonOK->click();
    });
    (form->OptionsMenu.*e.item)->trigger();
    // The settings written back from the state are those of a next start.
    const std::string written = work_.file("written.ini");
    write_INI(source_settings(), written);
    try {
      read_INI_file(written, false);
    } catch (const run_error& x) {
      ADD_FAILURE() << x.what();
    }
    ASSERT_TRUE(read_INI_file(source_settings(), false));  // the next entry starts afresh
  }
}

TEST_F(options_tools_help_menus, hidden_tools_reach_their_commands) {
  const tools_menu& t = form->ToolsMenu;
  EXPECT_FALSE(t.Tools->menuAction()->isVisible());
  // Without a shown image the histograms say so; a cancelled file dialog stops a command.
  t.regression1->trigger();
  ASSERT_EQ(platform_.p.messages.size(), 1u);
  EXPECT_EQ(platform_.p.messages[0].caption, "regression");
  for (QAction* item : {t.heatmap1, t.statistics1, t.Subtract1}) item->trigger();
  EXPECT_EQ(platform_.p.messages.size(), 1u);
  EXPECT_TRUE(platform_.p.open_results.empty());
  // The spectra of the batch folder are averaged beside them.
  write_file(work_.file("example.txt"), read_file(bin_dir() + "/data/example_Rrs.txt"));
  mask_ldBatch = work_.path() + "/*.txt";
  t.averagespectra1->trigger();
  EXPECT_TRUE(file_exists(work_.file("example.avg")));
}

TEST_F(options_tools_help_menus, help_opens_the_shipped_manual_and_the_about_box) {
  EXPECT_TRUE(form->HelpMenu.Manual->isVisible());
  EXPECT_FALSE(form->HelpMenu.Anleitung1->isVisible());

  form->HelpMenu.Manual->trigger();
  ASSERT_EQ(platform_.p.documents.size(), 1u);
  EXPECT_EQ(platform_.p.documents[0], manual_file());
  EXPECT_TRUE(file_exists(manual_file()));
  EXPECT_TRUE(platform_.p.messages.empty());

  // Without the file the user is told where it was looked for.
  program_folder = work_.path() + "/";
  form->HelpMenu.Manual->trigger();
  EXPECT_EQ(platform_.p.documents.size(), 1u);
  ASSERT_EQ(platform_.p.messages.size(), 1u);
  EXPECT_NE(platform_.p.messages[0].text.find(manual_file()), std::string::npos);

  QString about;
  QTimer::singleShot(0, [&about] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      about = d->windowTitle();
      d->accept();
    }
  });
  form->HelpMenu.About1->trigger();
  EXPECT_EQ(about, "About KEMU");
}

}  // namespace
}  // namespace kemu::testing
