// The Options, Tools and Help menus through the main window on the bundled settings: each Options
// item opens its dialog and, on OK, runs what follows it (the parameter panel, the window, the
// grid, the input spectra); Cancel changes nothing; the Tools menu stays hidden while its commands
// run when triggered; an entry that the settings file does not allow is never stored; Help > Manual
// hands the shipped manual to the system's viewer and About shows the About box.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "core/errors.h"
#include "core/parameters.h"
#include "dialogs/TFormGeneral.h"
#include "dialogs/TPopup_Fitparameters.h"
#include "main/help_menu_qt.h"
#include "main/main_window.h"
#include "main/parameter_panel_widget.h"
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
  // the caption of that dialog ("" when none opened).
  static QString run(QAction* item, bool ok, std::function<void(option_dialog&)> edit = {}) {
    QString caption;
    QTimer::singleShot(0, [&] {
      auto* d = dynamic_cast<option_dialog*>(QApplication::activeModalWidget());
      if (!d) return;
      caption = d->windowTitle();
      if (edit) edit(*d);
      (ok ? d->ButtonOK : d->ButtonCancel)->click();
    });
    item->trigger();
    // A handler that opened no dialog leaves the timer for the next run.
    QApplication::processEvents();
    return caption;
  }

  std::unique_ptr<TForm1> form;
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

TEST_F(options_tools_help_menus, data_format_ok_with_another_grid_builds_it_and_empties_the_plot) {
  nspectra = 2;
  run(form->OptionsMenu.Dataformatnew1, true, [](option_dialog& d) { type(d, "EditDx", "5"); });
  EXPECT_EQ(lambda_step, 5);
  EXPECT_EQ(Nchannels, static_cast<int>((lambda_max - lambda_min) / 5) + 1);
  EXPECT_EQ(nspectra, 0);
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
      {data_format, nullptr, {"CheckBoxFile"}, "EditXColumn", "0"},
      {data_format, nullptr, {"CheckBoxFile"}, "EditFWHMcolumn", "0"},
      {data_format, nullptr, {}, "EditXRd", "0"},
      {data_format, nullptr, {}, "EditYRd", "0"},
      {data_format, manipulate, {"CheckBoxAdd"}, "EditOffsetX", "0"},
      {data_format, manipulate, {"CheckBoxAdd"}, "EditOffsetY", "0"},
      {data_format, manipulate, {"CheckBoxMultiply"}, "EditScaleX", "0"},
      {data_format, manipulate, {"CheckBoxMultiply"}, "EditScaleY", "0"},
      {models, nullptr, {"CheckYFile"}, "EditXColY", "0"},
      {models, nullptr, {"CheckYFile"}, "EditYColY", "0"},
      {models, nullptr, {}, "EditXColD", "0"},
      {models, nullptr, {}, "EditYColD", "0"},
      {models, nullptr, {"CheckEdUseEd"}, "EditXColEd", "0"},
      {models, nullptr, {"CheckUseEd"}, "EditYColE_d", "0"},
      {models, nullptr, {"CheckUseLs"}, "EditXColLs", "0"},
      {models, nullptr, {"CheckUseLs"}, "EditYColLs", "0"},
      {models, nullptr, {"CheckUseR"}, "EditXColR", "0"},
      {models, nullptr, {"CheckUseR"}, "EditYColR", "0"},
      {models, nullptr, {}, "Edit_P", "1100.5"},
      {models, nullptr, {}, "Edit_P", "-1"},
      {models, nullptr, {}, "Edit_AM", "0"},
      {models, nullptr, {}, "Edit_AM", "11"},
      {models, nullptr, {}, "Edit_RH", "100.6"},
      {models, nullptr, {}, "Edit_pEd", "-1"},
      {models, nullptr, {}, "Edit_pEd", "101"},
      {fit_tuning, nullptr, {}, "EditXColGew", "0"},
      {fit_tuning, nullptr, {}, "EditYColGew", "0"},
      {fit_tuning, nullptr, {"CheckRrsUseEd"}, "EditXColEd", "0"},
      {fit_tuning, nullptr, {"CheckRrsUseEd"}, "EditYColEd2", "0"},
      {forward, nullptr, noise_file, "Edit_X_noisefile", "0"},
      {forward, nullptr, noise_file, "Edit_Y_noisefile", "0"},
      {forward, nullptr, offset_file, "Edit_X_offsetfile", "0"},
      {forward, nullptr, offset_file, "Edit_Y_offsetfile", "0"},
      {forward, nullptr, scale_file, "Edit_X_scalefile", "0"},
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
