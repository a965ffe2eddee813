// The parameter, fit-result and batch panels and the main window's controls, driven as a user
// drives them: the spectrum-type list and the model boxes switch the active rows, typed values and
// fit flags reach the parameter records and the settings file, showing values stores nothing, the
// batch rows drive a forward series, Esc and File > Exit end the program.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPoint>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <QTest>
#include <bit>
#include <climits>
#include <numbers>

#include "core/numbers.h"
#include "core/optics.h"
#include "core/parameters.h"
#include "core/paths.h"
#include "core/settings_reader.h"
#include "core/settings_writer.h"
#include "core/state.h"
#include "image/image_view.h"
#include "main/batch_panel_widget.h"
#include "main/main_window.h"
#include "main/parameter_activity.h"
#include "main/parameter_panel_widget.h"
#include "main/result_panel_widget.h"
#include "model/fit_engine.h"
#include "tests/support/application_qt.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

using testing::ensure_application;

// Replaces the text of an edit by typing, as a user does after selecting all.
void type_into(QLineEdit* e, const char* text) {
  e->setFocus();
  e->selectAll();
  QTest::keyClicks(e, QString::fromLatin1(text));
}

class panels : public testing::state_test {
 protected:
  void SetUp() override {
    ensure_application();
    state_test::SetUp();
    program_folder = program.path();
    ASSERT_TRUE(read_INI_file(testing::write_settings_variant(tmp), false));
  }
  void TearDown() override { program_folder = kept_folder; }
  testing::scoped_platform screen;
  testing::temp_folder tmp;
  const std::string kept_folder = program_folder;
  testing::program_folder_copy program;
};

// ---- the activity table, without a window ----

TEST(parameter_activity, the_table_names_every_parameter_once_with_a_rule_for_every_type) {
  int seen[n_parameters + 1] = {};
  for (const activity_rule& rule : activity_table) {
    for (const int k : parameters_of(rule)) ++seen[k];
    for (std::string_view formula : rule.types)
      for (const bool all : {false, true}) {
        const activity_switches s{all, all, all, all, all, all, all,
                                  all, all, all, all, all, all, all};
        EXPECT_NO_THROW(evaluate_activity(formula, s)) << formula;
      }
  }
  for (int k = 1; k <= n_parameters; ++k) EXPECT_EQ(seen[k], 1) << parameter_names[k - 1];
}

TEST(parameter_activity, formulas_follow_the_switches) {
  activity_switches s{};
  const struct {
    const char* formula;
    bool A, Fl, FS;
    bool expected;
  } cases[] = {{"!A & !FS", false, false, false, true},
               {"!A & !FS", true, false, false, false},
               {"(A & !FS) or Fl", false, false, true, false},
               {"(A & !FS) or Fl", false, true, true, true},
               {"(A & !FS) or Fl", true, false, false, true}};
  for (const auto& c : cases) {
    s.A = c.A, s.Fl = c.Fl, s.FS = c.FS;
    EXPECT_EQ(evaluate_activity(c.formula, s), c.expected) << c.formula << c.A << c.Fl << c.FS;
  }
  EXPECT_THROW(evaluate_activity("A &", s), range_error);
  EXPECT_THROW(evaluate_activity("B", s), range_error);
}

class activity : public testing::state_test {};

TEST_F(activity, irradiance_above_water_disables_the_water_rows_and_keeps_the_atmosphere) {
  flag_above = true;
  set_active_Ed();
  for (const char* water : {"C[0]", "C_X", "C_Y", "S", "n", "T_W", "z", "zB", "fA[0]"})
    EXPECT_FALSE(parameter(parameter_number(water)).active) << water;
  for (const char* air : {"beta", "alpha", "H_oz", "WV", "sun"})
    EXPECT_TRUE(parameter(parameter_number(air)).active) << air;
}

// With C_X tied to C_P the row shows no number; absorption has no part of the type I particles,
// which only scatter, tied or not.
TEST_F(activity, the_C_X_row_is_active_where_C_X_acts) {
  for (const bool tied : {false, true}) {
    flag_CLisCP = tied;
    for (const int type : {1, 2, 3, 5, 6}) {
      set_active(type);
      EXPECT_EQ(C_X.active, !tied && type != 5) << type;
    }
  }
}

// ---- the window ----

TEST_F(panels, each_spectrum_type_enables_exactly_the_rows_of_the_activity_table) {
  spec_type = 0;
  TForm1 form;
  form.show();
  QComboBox* list = form.Controls.ComboBox;
  list->setFocus();
  for (int type = 0; type < 8; ++type) {
    if (type > 0) QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(spec_type, type);
    const activity_switches s = current_switches();
    for (const activity_rule& rule : activity_table) {
      const bool expected = evaluate_activity(rule.types[static_cast<std::size_t>(type)], s);
      for (const int k : parameters_of(rule)) {
        const std::string_view name = parameter_names[k - 1];
        const TFrame_p::row* row = form.Frame_r1->row_of(name);
        if (row == nullptr) continue;  // alpha_r, beta_r, gamma_r have no row
        EXPECT_EQ(row->edit->isEnabled(), expected) << type << " " << name;
        EXPECT_EQ(row->box->isEnabled(), expected) << type << " " << name;
      }
    }
  }
}

TEST_F(panels, the_model_boxes_of_a_type_are_shown_and_their_clicks_switch_the_rows) {
  spec_type = 5;
  flag_aW = false;
  TForm1 form;
  form.show();
  const window_controls& c = form.Controls;
  EXPECT_TRUE(c.CheckBoxaW->isVisible());
  for (QCheckBox* hidden :
       {c.CheckAbove, c.CheckSurface, c.CheckShallow, c.CheckBoxL, c.CheckFresnel})
    EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
  QLineEdit* water_temperature = form.Frame_r1->row_of("T_W")->edit;
  EXPECT_FALSE(water_temperature->isEnabled());
  QTest::mouseClick(c.CheckBoxaW, Qt::LeftButton);
  EXPECT_TRUE(flag_aW);
  EXPECT_TRUE(water_temperature->isEnabled());

  // Remote sensing reflectance above water: surface reflections go with "above water".
  spec_type = 2;
  flag_above = true;
  form.update_GUI();
  EXPECT_EQ(c.ComboBox->currentIndex(), 2);
  ASSERT_TRUE(c.CheckSurface->isVisible());
  QTest::mouseClick(c.CheckAbove, Qt::LeftButton);
  EXPECT_FALSE(flag_above);
  EXPECT_FALSE(c.CheckSurface->isVisible());
  EXPECT_FALSE(c.CheckFresnel->isVisible());
  EXPECT_TRUE(c.CheckShallow->isVisible());
  QTest::mouseClick(c.CheckShallow, Qt::LeftButton);
  EXPECT_TRUE(flag_shallow);
  EXPECT_TRUE(form.Frame_r1->row_of("zB")->edit->isEnabled());
}

TEST_F(panels, typed_values_and_fit_flags_reach_the_records_and_survive_saving_the_settings) {
  const struct {
    bool invert;  // fit values are shown while inverting, else forward values
    const char* parameter;
    const char* text;
    double stored;
  } cases[] = {{false, "C[0]", "2.5", 2.5},
               {false, "sun", "45", 45},
               {true, "C_Y", "0.25", static_cast<float>(0.25)},
               {true, "sun", "33.3", static_cast<float>(33.3)}};
  for (const auto& c : cases) {
    reset_state();
    ASSERT_TRUE(read_INI_file(testing::write_settings_variant(tmp), false));
    spec_type = 2;
    flag_invert = c.invert;
    flag_batch = !c.invert;
    const std::string at = std::string(c.parameter) + (c.invert ? " fit" : " forward");
    Fitparameters& p = parameter(parameter_number(c.parameter));
    const std::uint8_t fit_before = p.fit;
    {
      TForm1 form;
      form.show();
      const TFrame_p::row* row = form.Frame_r1->row_of(c.parameter);
      type_into(row->edit, c.text);
      if (c.invert) QTest::mouseClick(row->box, Qt::LeftButton);
      EXPECT_EQ(c.invert ? p.actual : p.fw, c.stored) << at;
      if (c.invert) {
        EXPECT_NE(p.fit, fit_before) << at;
      }
    }
    const std::uint8_t fit_after = p.fit;
    write_INI(testing::write_settings_variant(tmp), tmp.file("saved.ini"));
    reset_state();
    ASSERT_TRUE(read_INI_file(tmp.file("saved.ini"), false));
    // The settings file keeps the value as text, to single precision.
    EXPECT_FLOAT_EQ(static_cast<float>(c.invert ? p.actual : p.fw), static_cast<float>(c.stored))
        << at;
    EXPECT_EQ(p.fit, fit_after) << at;
  }
}

// A fit value beyond its bounds is stored at the bound; once the entry is done the edit shows the
// value the fit starts from, not the typed one.
TEST_F(panels, a_start_value_beyond_its_bounds_shows_the_bound_it_was_set_to) {
  spec_type = 2;
  flag_invert = true, flag_batch = false, flag_fw_values = false;
  C[0].max = 10;
  TForm1 form;
  form.show();
  QLineEdit* edit = form.Frame_r1->row_of("C[0]")->edit;
  type_into(edit, "500");
  EXPECT_EQ(C[0].actual, 10);
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(edit->text().toStdString(), show_edit_value(10, 4));
}

// A fit value typed beyond its bounds is still stored at the bound, and the edit says so as it says
// that a text is no number: marked, its tooltip naming the value stored. The bound typed as such is
// stored alike and leaves the edit unmarked; once the entry is done the edit shows what is stored.
TEST_F(panels, a_start_value_beyond_its_bounds_is_marked_and_names_the_value_stored) {
  spec_type = 2;
  flag_invert = true, flag_batch = false, flag_fw_values = false;
  flag_Y_exp = true;
  const struct {
    const char* parameter;
    const char* typed;
    const char* bound;
    bool above;
  } cases[] = {{"C[0]", "250", "100", true},
               {"C_Y", "-0.5", "0", false},
               {"S", "0.05", "0.03", true},
               {"S", "0.001", "0.005", false},
               {"sun", "95", "80", true}};
  TForm1 form;
  form.show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameter);
    const Fitparameters& p = parameter(parameter_number(c.parameter));
    QLineEdit* edit = form.Frame_r1->row_of(c.parameter)->edit;
    type_into(edit, c.bound);
    EXPECT_FALSE(edit->property("invalid").toBool());
    EXPECT_TRUE(edit->toolTip().isEmpty());

    type_into(edit, c.typed);
    const double stored = c.above ? p.max : p.min;
    EXPECT_EQ(p.actual, stored);
    EXPECT_TRUE(edit->property("invalid").toBool());
    const QString named = QString::fromStdString("; " + format_number(stored, 7) + " is stored");
    EXPECT_TRUE(edit->toolTip().endsWith(named)) << edit->toolTip().toStdString();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text().toStdString(), show_edit_value(stored, 4));
    EXPECT_FALSE(edit->property("invalid").toBool());
  }
}

// A decimal comma is refused as the dialogs refuse it: the field is marked and the parameter keeps
// the value it had before the entry, not the 0 of the entry's first keystroke.
TEST_F(panels, a_decimal_comma_marks_the_entry_and_keeps_the_value_before_it) {
  spec_type = 2;
  for (const bool invert : {false, true}) {
    SCOPED_TRACE(invert ? "fit values" : "forward values");
    flag_invert = invert, flag_batch = !invert, flag_fw_values = !invert;
    C[0].fw = C[0].actual = 3, C[0].min = 0, C[0].max = 10;
    TForm1 form;
    form.show();
    QLineEdit* edit = form.Frame_r1->row_of("C[0]")->edit;
    const double& value = invert ? C[0].actual : C[0].fw;
    type_into(edit, "0,5");
    EXPECT_EQ(value, 3);
    EXPECT_TRUE(edit->property("invalid").toBool());
    EXPECT_NE(edit->toolTip().indexOf("\"0,5\" is not a number"), -1)
        << edit->toolTip().toStdString();
    // The entry stays as typed, to be mended.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text().toStdString(), "0,5");
    EXPECT_EQ(value, 3);
    type_into(edit, "0.5");
    EXPECT_EQ(value, 0.5);
    EXPECT_FALSE(edit->property("invalid").toBool());
  }
}

// Values that rounding to the shown digits would change.
TEST_F(panels, showing_the_panels_changes_no_stored_value) {
  // The reflection factors that follow the angles are shown as the runs take them, not stored.
  flag_Fresnel = flag_fresnel_sun = flag_calc_rho_ds = true;
  rho_L.fw = rho_L.actual = rho_dd.fw = rho_dd.actual = rho_ds.fw = rho_ds.actual = 0.5;
  view.fw = 20, view.actual = 30, sun.actual = 40;
  const double values[] = {1234.5, 3.1415926, 412.5, 0.000123456, 98765.4321};
  for (const double v : values) {
    batch_start1 = v, batch_end1 = v * 2, batch_start2 = v, batch_end3 = v;
    C[0].fw = v, C[0].actual = v, sun.fw = v, S.actual = v;
    std::vector<Fitparameters> records;
    for (int k = 1; k <= n_parameters; ++k) records.push_back(parameter(k));
    const double batch[] = {batch_start1, batch_end1, batch_start2, batch_end3};
    TForm1 form;
    form.show();
    for (const bool invert : {false, true, false}) {
      flag_invert = invert;
      flag_fw_values = !invert;
      form.update_GUI();
    }
    form.update_actual();
    EXPECT_EQ(form.Frame_r1->row_of("rho_L")->edit->text().toStdString(),
              show_edit_value(fresnel_reflectance(30), 5));
    EXPECT_EQ(form.Frame_r1->row_of("rho_ds")->edit->text().toStdString(),
              show_edit_value(angular_polynomial(40 * std::numbers::pi / 180), 4));
    EXPECT_EQ(form.Frame_Batch1->Start[0]->text().toStdString(), format_number(v, 3));
    const double after[] = {batch_start1, batch_end1, batch_start2, batch_end3};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(after[i], batch[i]) << v << " batch " << i;
    for (int k = 1; k <= n_parameters; ++k) {
      const Fitparameters& now = parameter(k);
      const Fitparameters& was = records[static_cast<std::size_t>(k - 1)];
      // The activity follows the spectrum type; the values stay.
      EXPECT_TRUE(now.fw == was.fw && now.actual == was.actual && now.fit == was.fit)
          << v << " " << parameter_names[k - 1];
    }
  }
}

TEST_F(panels, the_batch_rows_drive_a_forward_series) {
  spec_type = 5;  // absorption grows with C_Y, whose spectrum follows from S alone
  flag_Y_exp = true;
  flag_invert = false;
  flag_batch = true;
  batch_par1 = parameter_number("C_Mie"), batch_par2 = batch_par3 = 0;
  // The series keeps its spectra in the curve slots 1..N.
  fl_b_SaveFwd = fl_sv_table = true;
  dir_svFwd = tmp.path();
  TForm1 form;
  form.show();
  TFrameBatch& b = *form.Frame_Batch1;
  b.ComboPar[0]->setFocus();
  QTest::keyClick(b.ComboPar[0], Qt::Key_Down);
  EXPECT_EQ(batch_par1, parameter_number("C_Y"));
  type_into(b.Start[0], "1");
  type_into(b.End[0], "3");
  type_into(b.Steps[0], "3");
  QTest::mouseClick(form.Controls.StartButton, Qt::LeftButton);
  EXPECT_EQ(nspectra, 3);
  EXPECT_EQ(form.Counter->text().toStdString(), "N = 3");
  const auto total = [](int slot) {
    double sum = 0;
    for (int ch = 1; ch <= Nchannels; ++ch) sum += spec[slot]->y[ch];
    return sum;
  };
  EXPECT_LT(total(1), total(2));
  EXPECT_LT(total(2), total(3));
  EXPECT_TRUE(screen.p.messages.empty());
}

TEST_F(panels, a_steps_entry_is_clamped_to_what_a_series_can_use) {
  const struct {
    const char* text;
    int stored;
  } cases[] = {{"0", 1}, {"-5", 1}, {"7.6", 8}, {"2.5", 2}, {"1e12", INT_MAX}, {"abc", 11}};
  TForm1 form;
  form.show();
  QLineEdit* steps = form.Frame_Batch1->Steps[1];
  for (const auto& c : cases) {
    batch_steps2 = 11;
    type_into(steps, c.text);
    EXPECT_EQ(batch_steps2, c.stored) << c.text;
    QTest::keyClick(steps, Qt::Key_Return);
    EXPECT_EQ(steps->text().toStdString(), format_number(c.stored, 0)) << c.text;
  }
}

TEST_F(panels, log_steps_lift_zero_ends_and_the_mode_boxes_set_the_run) {
  batch_start1 = 0, batch_end1 = 0;
  flag_invert = true, flag_batch = true, flag_readfile = false;
  TForm1 form;
  form.show();
  TFrameBatch& b = *form.Frame_Batch1;
  QTest::mouseClick(b.Log[0], Qt::LeftButton);
  EXPECT_TRUE(batch_log1);
  EXPECT_EQ(batch_start1, 1e-12);
  EXPECT_EQ(batch_end1, 2e-12);
  EXPECT_EQ(b.Start[0]->text(), "1.00E-12");

  ASSERT_TRUE(b.CheckBatch->isVisible());
  QTest::mouseClick(b.CheckBatch, Qt::LeftButton);  // fit of the loaded measurement
  EXPECT_FALSE(flag_batch);
  EXPECT_TRUE(form.Frame_Res1->isVisible());
  EXPECT_TRUE(b.PanelGray->isVisible());
  QTest::mouseClick(b.CheckInvert, Qt::LeftButton);  // a forward series
  EXPECT_FALSE(flag_invert);
  EXPECT_TRUE(flag_batch);
  EXPECT_TRUE(flag_fw_values);
  EXPECT_FALSE(b.CheckBatch->isVisible());
  EXPECT_FALSE(b.CheckReadFile->isVisible());
  EXPECT_FALSE(form.Frame_Res1->isVisible());
  EXPECT_FALSE(b.PanelGray->isVisible());
  EXPECT_TRUE(form.Frame_r1->PanelGray->isVisible());
}

// After File > Load "read from file" shows the loaded measurement while batch mode is off, where
// it does not matter; in batch mode it decides between a file series and a forward series, so it
// shows the switch and a click sets it.
TEST_F(panels, after_a_load_read_from_file_shows_what_a_batch_run_does) {
  flag_invert = true, flag_batch = false, flag_readfile = false, meas_loaded = true;
  TForm1 form;
  form.show();
  TFrameBatch& b = *form.Frame_Batch1;
  EXPECT_TRUE(b.CheckReadFile->isChecked());
  QTest::mouseClick(b.CheckBatch, Qt::LeftButton);
  ASSERT_TRUE(flag_batch);
  EXPECT_FALSE(b.CheckReadFile->isChecked());
  QTest::mouseClick(b.CheckReadFile, Qt::LeftButton);
  EXPECT_TRUE(flag_readfile);
  EXPECT_TRUE(b.CheckReadFile->isChecked());
  QTest::mouseClick(b.CheckReadFile, Qt::LeftButton);
  EXPECT_FALSE(flag_readfile);
  EXPECT_FALSE(b.CheckReadFile->isChecked());
}

// With an image window open the three boxes choose image, area or spectrum, one at a time; once
// the image window has a pixel and an area (after a drag), all three are usable.
TEST_F(panels, in_image_mode_the_three_mode_boxes_exclude_each_other) {
  flag_2D = true;
  image_area_chosen = image_pixel_chosen = true;
  flag_invert = true, flag_batch = false, flag_readfile = false;
  TForm1 form;
  form.show();
  form.update_GUI();
  TFrameBatch& b = *form.Frame_Batch1;
  struct {
    QCheckBox* box;
    bool invert, batch, readfile;
  } clicks[] = {{b.CheckReadFile, false, false, true},
                {b.CheckBatch, false, true, false},
                {b.CheckInvert, true, false, false}};
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.box->objectName().toStdString());
    ASSERT_TRUE(c.box->isVisible());
    ASSERT_TRUE(c.box->isEnabled());
    // Not hidden under the fit-result panel, which image mode shows too.
    const QRect box(c.box->mapTo(&form, QPoint(0, 0)), c.box->size());
    const QRect result(form.Frame_Res1->mapTo(&form, QPoint(0, 0)), form.Frame_Res1->size());
    EXPECT_FALSE(box.intersects(result));
    QTest::mouseClick(c.box, Qt::LeftButton);
    EXPECT_EQ(flag_invert, c.invert);
    EXPECT_EQ(flag_batch, c.batch);
    EXPECT_EQ(flag_readfile, c.readfile);
  }
  flag_2D = false;
}

// Every image mode fits, also the two that clear flag_invert: the surface box shows and sets the
// switch of the fit, and the g rows follow it.
TEST_F(panels, in_image_mode_the_surface_box_switches_the_reflections_of_the_fit) {
  flag_2D = true;
  spec_type = 2;
  flag_above = true;
  flag_surf_inv = true, fl_surf = false;
  TForm1 form;
  form.show();
  TFrameBatch& b = *form.Frame_Batch1;
  const window_controls& c = form.Controls;
  for (QCheckBox* mode : {b.CheckReadFile, b.CheckBatch, b.CheckInvert}) {
    SCOPED_TRACE(mode->objectName().toStdString());
    QTest::mouseClick(mode, Qt::LeftButton);
    ASSERT_TRUE(c.CheckSurface->isVisible());
    EXPECT_EQ(c.CheckSurface->isChecked(), flag_surf_inv);
    QTest::mouseClick(c.CheckSurface, Qt::LeftButton);
    EXPECT_EQ(c.CheckSurface->isChecked(), flag_surf_inv);
    EXPECT_EQ(form.Frame_r1->row_of("g_dd")->edit->isEnabled(), flag_surf_inv);
    EXPECT_FALSE(fl_surf);
  }
  flag_2D = false;
}

TEST_F(panels, the_fit_result_panel_shows_the_last_fit) {
  TForm1 form;
  iteration_count = 132;
  fit_resid = 3.70726e-6;
  fit_panels* p = panels_of(form);
  ASSERT_NE(p, nullptr);
  p->update_parameterlist();
  EXPECT_EQ(form.Frame_Res1->Iterations->text().toStdString(), format_number(132, 1));
  EXPECT_EQ(form.Frame_Res1->Residuum->text().toStdString(), format_number(3.70726e-6, 3));
}

TEST_F(panels, inverting_without_a_measurement_says_so_and_fits_nothing) {
  flag_invert = true, flag_batch = false, meas_loaded = false;
  dir_svFwd = tmp.path();
  TForm1 form;
  form.show();
  nspectra = 1;
  iteration_count = 0;
  QTest::mouseClick(form.Controls.StartButton, Qt::LeftButton);
  ASSERT_EQ(screen.p.messages.size(), 1u);
  EXPECT_NE(screen.p.messages[0].text.find("No measurement loaded"), std::string::npos);
  EXPECT_EQ(iteration_count, 0);
  EXPECT_EQ(nspectra, 1);
}

TEST_F(panels, the_progress_bar_is_hidden_when_the_run_ends) {
  dir_svFwd = tmp.path();
  TForm1 form;
  form.show();
  main_window_view()->show_progress(7, 10);
  EXPECT_TRUE(form.ProgressBar1->isVisible());
  EXPECT_FALSE(
      form.ProgressBar1->geometry().intersects(QRect(0, 0, form.width(), plot_margin_top)));
  QTest::mouseClick(form.Controls.StartButton, Qt::LeftButton);
  EXPECT_FALSE(form.ProgressBar1->isVisible());
}

TEST_F(panels, esc_asks_before_ending_and_file_exit_ends) {
  const struct {
    answer a;
    bool closed;
  } cases[] = {{answer::yes, true}, {answer::no, false}, {answer::cancel, false}};
  for (const auto& c : cases) {
    screen.p.questions.clear();
    screen.p.answers = {c.a};
    TForm1 form;
    form.show();
    // The key reaches the window also from a parameter edit.
    QLineEdit* edit = form.Frame_r1->row_of("C[0]")->edit;
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Escape);
    ASSERT_EQ(screen.p.questions.size(), 1u);
    EXPECT_EQ(screen.p.questions[0], "Programm beenden?");
    EXPECT_EQ(form.isVisible(), !c.closed);
  }
  TForm1 form;
  form.show();
  form.FileMenu.Beenden1->trigger();
  EXPECT_FALSE(form.isVisible());
}

}  // namespace
}  // namespace kemu
