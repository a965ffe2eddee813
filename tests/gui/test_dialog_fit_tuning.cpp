// "Fit tuning" on the bundled settings: an untouched OK changes nothing, each edit stores what it
// shows or refuses OK without writing anything, the groups of one range show each other's value,
// captions follow the fit flags, and files that fail to read keep the spectra in use.
#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <functional>

#include "core/numbers.h"
#include "dialogs/TPopup_FitTuning.h"
#include "tests/gui/option_dialog_fixture.h"

namespace kemu::testing {
namespace {

using dialogs::TPopup_FitTuning;

// Takes every helper it uses from option_dialog_test; it exists only to name this test group.
class fit_tuning : public option_dialog_test {};

TEST_F(fit_tuning, untouched_ok_changes_nothing) {
  // Values that three shown digits would round, and file names beyond 255 characters.
  fit_min[2] = 412.5;
  fit_max[3] = 442.25;
  dLambdaPY[1] = 0.123456;
  LambdazB = 650.5;
  res_max = 1.2345e-5;
  set_fit_ranges();
  // These copies have names longer than 255 characters; the size check after OK shows that the Ed
  // name was not cut short.
  gew->FName = long_named_copy("gew.txt");
  Ed->FName = long_named_copy("Ed.txt");
  ASSERT_TRUE(load_spectrum(*Ed));
  flag_use_Ed = true;
  const settings_picture before = picture();
  TPopup_FitTuning d;
  EXPECT_EQ(control(d, "LambdaCY_1")->text(), "412.5");
  EXPECT_EQ(control(d, "fmin_2")->text(), "412.5");
  d.ButtonOK->click();
  ASSERT_EQ(d.result(), 1);
  ASSERT_TRUE(d.set_temp_parameters());
  expect_same(picture(), before);
  EXPECT_EQ(Ed->FName.size(), before.names[2].size());
  // An untouched OK must not report a problem to the user.
  EXPECT_TRUE(platform_.p.messages.empty());
}

TEST_F(fit_tuning, each_edit_stores_what_it_shows_or_refuses_ok) {
  struct row {
    const char* control;
    const char* text;
    // An empty std::function marks a row where OK must be refused; otherwise it reads the global
    // that the typed text should reach.
    std::function<double()> value;  // none: OK is refused
    double expected;
  };
  const row rows[] = {
      {"dk_2", "0.5", {}, 0},
      {"dk_2", "1.4", [] { return fit_dL[2]; }, 1},
      {"dk_2", "2.5", [] { return fit_dL[2]; }, 2},
      {"dk_2", "300", {}, 0},  // above 255
      {"dnest_sh", "7", [] { return fitsh_dL[1]; }, 7},
      {"fmin_1", "900", {}, 0},  // above the end of its range
      {"fmax_4", "350", {}, 0},  // below the start
      {"fmax_4", "400", [] { return fit_max[4]; }, 400},
      {"Iter_1", "-5", [] { return MaxIter[1]; }, 0},
      {"Iter_all", "250", [] { return MaxIter[4]; }, 250},
      {"Editz_Iter", "55", [] { return MaxIter[2]; }, 55},
      {"LambdaIR", "1000", {}, 0},  // beyond lambda_max 950
      {"LambdaIR", "950", [] { return LambdaLf[1]; }, 950},
      {"LambdaCY_2", "442.5", [] { return LambdaPY[2]; }, 442.5},
      {"dLambdaIR", "-10", [] { return dLambdaLf[1]; }, 10},
      {"Edit_dLambdazB", "12.5", [] { return dLambdazB; }, 12.5},
      {"Edit_res_max", "1e-4", [] { return res_max; }, to_single(1e-4)},
      {"Edit_res_max", "", {}, 0},
      {"fmax_CYS", "5x", {}, 0},
      {"EditXColGew", "300", {}, 0},
      {"EditHeaderEd2", "70000", {}, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.control) + " = \"" + r.text + "\"");
    // Every row restarts from the same source settings and takes its own picture, so refusals are
    // compared against this row's start and not an earlier row's writes.
    start_with(source_settings());
    const settings_picture before = picture();
    TPopup_FitTuning d;
    type(d, r.control, r.text);
    d.ButtonOK->click();
    // Refusal rows check four things: OK is not accepted, a problem is named, writing fails and
    // the settings picture is unchanged.
    if (!r.value) {
      EXPECT_NE(d.result(), 1);
      EXPECT_FALSE(d.problem_text().isEmpty());
      EXPECT_FALSE(d.set_temp_parameters());
      expect_same(picture(), before);
      continue;
    }
    ASSERT_EQ(d.result(), 1) << d.problem_text().toStdString();
    ASSERT_TRUE(d.set_temp_parameters());
    EXPECT_EQ(r.value(), r.expected);
  }
}

// A step above 255 in one group and valid changes elsewhere: nothing is written.
TEST_F(fit_tuning, one_bad_field_writes_no_other) {
  const settings_picture before = picture();
  TPopup_FitTuning d;
  // 321 iterations and the residual choice are valid; only the step of 256 in df_XYsh is above
  // 255, and that alone must keep all three from being written.
  type(d, "Iter_all", "321");
  d.findChild<QButtonGroup*>("ResiduumGroup")->button(2)->click();
  type(d, "df_XYsh", "256");
  d.ButtonOK->click();
  EXPECT_NE(d.result(), 1);
  EXPECT_FALSE(d.set_temp_parameters());
  expect_same(picture(), before);
}

TEST_F(fit_tuning, the_groups_of_one_range_show_each_others_value) {
  TPopup_FitTuning d;
  const struct {
    const char* typed;
    std::vector<const char*> others;
    const char* text;
  } rows[] = {{"Editz_Lmin", {"fmin_2", "fmin_XY"}, "710"},
              {"fmin_XY", {"fmin_2", "Editz_Lmin"}, "720"},
              {"df_CYS", {"dk_3"}, "4"},
              {"EditYColEd2", {"EditYColEd"}, "3"}};
  for (const auto& r : rows) {
    type(d, r.typed, r.text);
    for (const char* other : r.others) EXPECT_EQ(control(d, other)->text(), r.text) << other;
  }
  d.ButtonOK->click();
  ASSERT_EQ(d.result(), 1);
  // The copy is taken after OK but before writing, because the Ed file is read again only when the
  // settings are written.
  const Attr_spec Ed_before = *Ed;
  ASSERT_TRUE(d.set_temp_parameters());
  EXPECT_EQ(fit_min[2], 720);
  EXPECT_EQ(fit_dL[3], 4);
  // The Ed file has no column 3: the measurement and its columns stay as they were.
  EXPECT_EQ(Ed->YColumn, Ed_before.YColumn);
  EXPECT_TRUE(Ed->y == Ed_before.y);
  // Exactly one message reports that the Ed file has no column 3.
  ASSERT_EQ(platform_.p.messages.size(), 1u);
}

TEST_F(fit_tuning, Ed_boxes_are_one_switch) {
  TPopup_FitTuning d;
  auto* rrs = control<QCheckBox>(d, "CheckRrsUseEd");
  auto* irr = control<QCheckBox>(d, "CheckEdUseEd");
  ASSERT_TRUE(rrs->isChecked() && irr->isChecked());
  // Unchecking the irradiance box also unchecks the reflectance box and disables the Ed header,
  // file button and group, since both boxes set the single flag_use_Ed.
  irr->click();
  EXPECT_FALSE(rrs->isChecked());
  EXPECT_FALSE(control(d, "EditHeaderEd")->isEnabled());
  EXPECT_FALSE(control<QPushButton>(d, "ButtonEdFile")->isEnabled());
  EXPECT_FALSE(control<QGroupBox>(d, "GroupRrsEd")->isEnabled());
  d.ButtonOK->click();
  ASSERT_TRUE(d.set_temp_parameters());
  EXPECT_FALSE(flag_use_Ed);
}

TEST_F(fit_tuning, captions_and_groups_follow_the_fit_flags) {
  struct row {
    const char* what;
    std::vector<Fitparameters*> fitted;
    const char* anx;
    const char* ancy;
    // Trailing spaces in the expected captions are part of the text; an empty caption means the
    // group must be hidden.
    const char* xy;  // caption of the range-2 group, "" when hidden
    const char* cys;
  };
  const row rows[] = {
      {"C_X and C_Y",
       {&C_X, &C_Y},
       "Analytic estimate of C_X ",
       "Analytic estimate of C_Y",
       "Pre-fit of C_X, C_Y",
       "Pre-fit of C_Y"},
      {"S alone",
       {&S},
       "Analytic estimate of C_X and C_Mie",
       "Analytic estimate of C[0] and C_Y",
       "",
       ""},
      {"C[3], C_Mie, S",
       {&C[3], &C_Mie, &S},
       "Analytic estimate of C_Mie",
       "Analytic estimate of C[0] ",
       "Pre-fit of C_Mie",
       "Pre-fit of C[0], S"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // Every fit flag is cleared before each row, so only the listed parameters count as fitted.
    for (int no = 1; no <= n_parameters; ++no) parameter(no).fit = 0;
    for (Fitparameters* p : r.fitted) p->fit = 1;
    TPopup_FitTuning d;
    // The dialog is shown so that isVisible reflects the fit flags and not only whether the window
    // is shown.
    d.show();
    d.each_type->setCurrentIndex(d.deep_tab);
    EXPECT_EQ(control<QCheckBox>(d, "CheckAnX")->text(), r.anx);
    EXPECT_EQ(control<QCheckBox>(d, "CheckAnCY")->text(), r.ancy);
    for (auto [group, caption] : {std::pair{"GroupXY", r.xy}, {"GroupCYS", r.cys}}) {
      auto* g = control<QGroupBox>(d, group);
      EXPECT_EQ(g->isVisible(), *caption != '\0') << group;
      if (*caption) {
        EXPECT_EQ(g->title(), caption);
      }
    }
  }
  // f fitted with a constant f factor: the second infrared wavelength appears.
  f.fit = 1;
  Model_f = 0;
  TPopup_FitTuning d;
  d.show();
  d.each_type->setCurrentIndex(d.deep_tab);
  EXPECT_TRUE(control(d, "LambdaIR2")->isVisible());
  EXPECT_TRUE(control<QCheckBox>(d, "CheckAnX")->text().endsWith(" and f"));
}

TEST_F(fit_tuning, irradiance_reflectance_tab_follows_shallow_water) {
  for (bool shallow : {false, true}) {
    flag_shallow = shallow;
    TPopup_FitTuning d;
    EXPECT_EQ(d.windowTitle(), "Fit tuning");
    // Shallow water shows only the shallow tab and deep water only the deep one, while both tab
    // widgets still open on the same current tabs.
    EXPECT_EQ(d.each_type->isTabVisible(d.deep_tab), !shallow);
    EXPECT_EQ(d.each_type->isTabVisible(d.shallow_tab), shallow);
    EXPECT_EQ(d.all_types->tabText(d.all_types->currentIndex()), "Residual");
    EXPECT_EQ(d.each_type->tabText(d.each_type->currentIndex()), "Remote sensing reflectance");
  }
}

// A weights or Ed file that fails keeps the spectrum and its name and says so; one that reads
// replaces it. Picked through the "..." buttons.
TEST_F(fit_tuning, files_that_fail_keep_the_spectra_in_use) {
  struct row {
    const char* button;
    Attr_spec* record;
    std::string file;
    bool reads;
  };
  // The missing file fails to read; the long-named copy of noise.txt reads and holds different
  // values from the spectrum in use.
  const std::string missing = work_.file("missing.txt");
  const std::string other = long_named_copy("noise.txt");
  const row rows[] = {{"ButtonGewFile", gew, missing, false},
                      {"ButtonEdFile2", Ed, missing, false},
                      {"ButtonGewFile", gew, other, true},
                      {"ButtonEdFile", Ed, other, true}};
  flag_use_Ed = true;
  fl_Ed = false;
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.button) + " " + r.file);
    platform_.p.messages.clear();
    const Attr_spec before = *r.record;
    TPopup_FitTuning d;
    // Queues the answer the file dialog gives when the button asks for a file.
    platform_.p.open_results.push_back({r.file});
    control<QPushButton>(d, r.button)->click();
    // The Ed file name is shown in both Ed name fields, whichever button picked it.
    if (r.record == Ed) {
      EXPECT_EQ(control(d, "EditEdFile")->text().toStdString(), r.file);
      EXPECT_EQ(control(d, "EditEdFile2")->text().toStdString(), r.file);
    }
    d.ButtonOK->click();
    ASSERT_EQ(d.result(), 1);
    // The return value is not checked: a file that fails still lets the other settings be written,
    // and the record's state tells the result.
    d.set_temp_parameters();
    if (r.reads) {
      EXPECT_EQ(r.record->FName, r.file);
      EXPECT_FALSE(r.record->y == before.y);
      EXPECT_TRUE(platform_.p.messages.empty());
    } else {
      EXPECT_EQ(r.record->FName, before.FName);
      EXPECT_TRUE(r.record->y == before.y);
      ASSERT_EQ(platform_.p.messages.size(), 1u);
      // The single message must name the path that failed.
      EXPECT_NE(platform_.p.messages[0].text.find(missing), std::string::npos);
    }
  }
}

TEST_F(fit_tuning, cancel_leaves_everything) {
  const settings_picture before = picture();
  TPopup_FitTuning d;
  type(d, "fmin_4", "450");
  control<QCheckBox>(d, "CheckLn")->click();
  // A failing file pick before Cancel must neither change the spectrum nor be recorded.
  platform_.p.open_results.push_back({work_.file("missing.txt")});
  control<QPushButton>(d, "ButtonGewFile")->click();
  d.ButtonCancel->click();
  EXPECT_EQ(d.result(), 2);
  expect_same(picture(), before);
}

}  // namespace
}  // namespace kemu::testing
