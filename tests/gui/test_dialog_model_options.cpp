// "Model options": opening, untouched OK and Cancel change nothing (bbW500, bbW and Lf included);
// a change made in the dialog gives the same next forward spectra as the same change in the
// settings file; the coupled controls; invalid fields refuse OK; a file that cannot be read keeps
// its spectrum and is reported.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <map>

#include "core/component_spectra.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/settings_layout.h"
#include "core/settings_reader.h"
#include "core/spectra_tables.h"
#include "core/spectrum_files.h"
#include "dialogs/TForm_Models.h"
#include "model/forward.h"
#include "tests/support/application_qt.h"
#include "tests/support/bundled_start.h"
#include "tests/support/dialog_input_qt.h"
#include "tests/support/null_view.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/test_support.h"

namespace kemu::dialogs {
namespace {

// Prints enough digits to tell any two doubles apart, so a rounded value shows up in a comparison.
std::string text_of(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// Every setting of the settings file, rho_dd and rho_ds, and the spectra the dialog may touch.
std::vector<std::string> model_state() {
  // Walks the settings file layout and prints each target through the type its kind names,
  // prefixed by its row number, so a difference points to the row. Kinds not listed add nothing.
  std::vector<std::string> s;
  for (const settings_row& r : settings_layout()) {
    const std::string row = std::to_string(r.row) + ": ";
    switch (r.kind) {
      case row_kind::text:
        s.push_back(row + *static_cast<const std::string*>(r.target));
        break;
      case row_kind::integer:
        s.push_back(row + std::to_string(*static_cast<const int*>(r.target)));
        break;
      case row_kind::byte:
        s.push_back(row + std::to_string(*static_cast<const std::uint8_t*>(r.target)));
        break;
      case row_kind::signed_byte:
        s.push_back(row + std::to_string(*static_cast<const std::int8_t*>(r.target)));
        break;
      case row_kind::boolean:
        s.push_back(row + std::to_string(*static_cast<const bool*>(r.target)));
        break;
      case row_kind::real:
        s.push_back(row + text_of(*static_cast<const double*>(r.target)));
        break;
      case row_kind::single:
        s.push_back(row + text_of(*static_cast<const float*>(r.target)));
        break;
      default:
        break;
    }
  }
  // Adds the fw and actual values of these fit parameters, the sun distance factor and each
  // channel of the listed spectra, bbW and the fluorescence spectra included.
  for (const Fitparameters* p : {&rho_dd, &rho_ds, &sun})
    s.push_back(text_of(p->fw) + " " + text_of(p->actual));
  s.push_back("sun distance " + text_of(sun_distance_factor));
  for (const Attr_spec* r : {aY, aD, bbL, Ed, Ls, R, bbW, bMie_spectrum, bbS, Lf, Rrsf}) {
    std::string v = r->FName + " " + r->ParText + ":";
    for (int k = 1; k <= Nchannels; ++k) v += " " + text_of(r->y[k]);
    s.push_back(v);
  }
  return s;
}

// The next forward spectra of a Start: types 0 (Ed), 1 (Lu), 2 (Rrs), 3 (R) and 6 (Kd) from the
// forward values, the fluorescence spectra cleared first as Start clears them.
std::vector<std::string> next_forward_spectra() {
  // The flag is on only while the routines run, so they compute from the forward values, and it is
  // reset before returning.
  flag_fw_values = true;
  zero_spectrum(*Lf);
  zero_spectrum(*Rrsf);
  std::vector<std::string> table;
  for (int t : {0, 1, 2, 3, 6}) {
    forward_routine(t)();
    const Attr_spec& r = *forward_spectrum(t);
    // Samples every tenth channel (1, 11, 21, and so on), with the wavelength text, enough to see
    // any change in a spectrum.
    for (int k = 1; k <= Nchannels; k += 10)
      table.push_back(std::to_string(t) + " " + wavelength_text(x_axis->y[k]) + " " +
                      text_of(r.y[k]));
  }
  flag_fw_values = false;
  return table;
}

using testing::type_into;

// Fails the test on a missing or disabled control instead of letting a click on a disabled button
// silently do nothing.
void click(QWidget* w) {
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  // The static_cast assumes every control passed in is a button.
  static_cast<QAbstractButton*>(w)->click();
}

class model_options_test : public testing::state_test {
 public:
  void SetUp() override {
    testing::ensure_application();
    start();
  }
  void TearDown() override { program_folder.clear(); }
  // Starts from the bundled settings with the given rows of the settings file replaced, keyed by
  // row number.
  void start(const std::map<int, std::string>& rows = {}) {
    testing::start_on_bundled_settings(tmp, rows);
  }
  QWidget* c(const TForm_Models& d, const char* name) {
    QWidget* w = d.control(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Returns the button with the given id in the named radio group.
  QWidget* radio(const TForm_Models& d, const char* group, int id) {
    return d.radio_group(group)->button(id);
  }
  testing::temp_folder tmp;
  testing::scoped_platform platform;
};

// Sets fluorescence left from an earlier Start, a bbW500 with many digits (calc_bbW derives bbW
// from it) and a rho_dd value. Opening the dialog and pressing OK must leave all of them as they
// were.
TEST_F(model_options_test, opening_and_untouched_ok_change_nothing) {
  Lf->y[5] = 7;  // fluorescence of an earlier Start
  bbW500 = 0.0012345678;
  calc_bbW();
  rho_dd.actual = 0.012345678;
  const std::vector<std::string> before = model_state();
  TForm_Models d;
  EXPECT_EQ(d.windowTitle(), "Model options");
  ASSERT_EQ(d.PageControl1->count(), 10);
  EXPECT_EQ(d.PageControl1->tabText(6), "R_rs");
  // The dialog opens on the tab at index 1.
  EXPECT_EQ(d.PageControl1->currentIndex(), 1);
  EXPECT_EQ(model_state(), before);
  d.ButtonOK->click();
  EXPECT_EQ(d.result(), 1);
  ASSERT_TRUE(d.write_back());
  EXPECT_EQ(model_state(), before);
  EXPECT_TRUE(platform.p.messages.empty());
}

// Edits numbers, header lines, boxes (CheckFluo twice, so it ends as it began), radio groups and a
// file choice, then cancels; the snapshot must not change.
TEST_F(model_options_test, cancel_after_edits_changes_nothing) {
  Lf->y[5] = 7;
  const std::vector<std::string> before = model_state();
  TForm_Models d;
  type_into(c(d, "Editbb1"), "0.005");
  type_into(c(d, "Edit_P"), "900");
  type_into(c(d, "EditYLambda0"), "500");
  type_into(c(d, "EditHeaderEd"), "3");
  click(c(d, "CheckFluo"));
  click(c(d, "CheckFluo"));
  click(c(d, "CheckExp"));
  click(c(d, "CheckUseLs"));
  click(radio(d, "RadioGroupR", 1));
  click(radio(d, "RadioGroupBottom", 3));
  platform.p.open_results.push_back({testing::bin_dir() + "/data/aY.txt"});
  click(c(d, "ButtonDFile"));
  d.ButtonCancel->click();
  EXPECT_EQ(d.result(), 2);
  EXPECT_EQ(model_state(), before);
}

// Each case compares three runs: the base settings, the base with the case's rows (which must give
// other spectra, or the case proves nothing), and the base changed through the dialog, which must
// match the second run.
TEST_F(model_options_test, a_change_gives_the_forward_spectra_of_the_same_settings_file) {
  const std::string aY_file = testing::bin_dir() + "/data/aY.txt";
  const std::string Ed_file = testing::bin_dir() + "/data/Ed.txt";
  struct change_case {
    const char* what;
    std::function<void(model_options_test&, TForm_Models&)> edit;
    std::map<int, std::string> rows;       // the same change in the settings file
    std::map<int, std::string> base = {};  // settings under which the change shows, for both
  };
  const std::vector<change_case> cases = {
      {"Gelbstoff from file", [](auto& t, auto& d) { click(t.c(d, "CheckYFile")); }, {{282, "0"}}},
      {"normalisation wavelength",
       [](auto& t, auto& d) { type_into(t.c(d, "EditDLambda0"), "500"); },
       {{366, "500"}}},
      {"f factor", [](auto& t, auto& d) { click(t.radio(d, "RadioGroupf", 0)); }, {{245, "0"}}},
      {"R algorithm, with the below-water choice",
       [](auto& t, auto& d) { click(t.radio(d, "RadioGroupR", 1)); },
       {{242, "1"}, {244, "1"}}},
      {"sky radiance measurement",
       [](auto& t, auto& d) { click(t.c(d, "CheckUseLs")); },
       {{287, "1"}}},
      {"sky irradiance measurement",
       [](auto& t, auto& d) { click(t.c(d, "CheckUseEd")); },
       {{287, "1"}, {284, "0"}}},
      {"pure water backscattering",
       [](auto& t, auto& d) { type_into(t.c(d, "Editbb1"), "0.002"); },
       {{375, "0.002"}}},
      {"nonlinear backscattering",
       [](auto& t, auto& d) { click(t.c(d, "Check_Nonlinear")); },
       {{307, "0"}}},
      {"scattering shape from phytoplankton",
       [](auto& t, auto& d) { click(t.c(d, "Check_b_aP")); },
       {{306, "0"}}},
      {"fluorescence off", [](auto& t, auto& d) { click(t.c(d, "CheckFluo")); }, {{285, "0"}}},
      {"air pressure",
       [](auto& t, auto& d) { type_into(t.c(d, "Edit_P"), "950"); },
       {{480, "950"}}},
      {"day of year",
       [](auto& t, auto& d) { type_into(t.c(d, "Edit_day"), "200"); },
       {{362, "200"}}},
      {"new detritus file",
       [&](auto& t, auto& d) {
         t.platform.p.open_results.push_back({aY_file});
         click(t.c(d, "ButtonDFile"));
       },
       {{103, aY_file}},
       {{445, "     0.5        0        0        0       10   0  0   C_D"}}},
      {"sky radiance header lines",
       [](auto& t, auto& d) { type_into(t.c(d, "EditHeaderLs"), "100"); },
       {{186, "100"}},
       {{287, "1"}}},
      {"new sky radiance file",
       [&](auto& t, auto& d) {
         click(t.c(d, "CheckUseLs"));
         t.platform.p.open_results.push_back({Ed_file});
         click(t.c(d, "ButtonLsFile"));
       },
       {{287, "1"}, {185, Ed_file}}},
  };
  for (const change_case& k : cases) {
    SCOPED_TRACE(k.what);
    // ASSERT_NO_FATAL_FAILURE stops the case when the bundled start fails, instead of comparing
    // spectra of settings that were not loaded.
    ASSERT_NO_FATAL_FAILURE(start(k.base));
    const std::vector<std::string> unchanged = next_forward_spectra();
    std::map<int, std::string> changed = k.base;
    // The case's rows replace base rows that have the same number.
    for (const auto& [row, text] : k.rows) changed[row] = text;
    ASSERT_NO_FATAL_FAILURE(start(changed));
    const std::vector<std::string> expected = next_forward_spectra();
    EXPECT_NE(expected, unchanged);

    ASSERT_NO_FATAL_FAILURE(start(k.base));
    {
      // The dialog lives in its own scope, so it is destroyed before the spectra are computed.
      TForm_Models d;
      k.edit(*this, d);
      d.ButtonOK->click();
      ASSERT_EQ(d.result(), 1) << d.problem_text().toStdString();
      ASSERT_TRUE(d.write_back());
    }
    EXPECT_EQ(next_forward_spectra(), expected);
    EXPECT_TRUE(platform.p.messages.empty());
  }
}

// The detritus file does not exist. The dialog shows the name, but OK keeps the model state,
// stored name included, and exactly one message names the path.
TEST_F(model_options_test, file_that_cannot_be_read_keeps_its_spectrum_and_is_reported) {
  const std::vector<std::string> before = model_state();
  const std::string missing = tmp.file("missing.txt");
  TForm_Models d;
  platform.p.open_results.push_back({missing});
  click(c(d, "ButtonDFile"));
  EXPECT_EQ(static_cast<QLineEdit*>(c(d, "EditDFile"))->text().toStdString(), missing);
  d.ButtonOK->click();
  ASSERT_TRUE(d.write_back());
  EXPECT_EQ(model_state(), before);
  ASSERT_EQ(platform.p.messages.size(), 1u);
  EXPECT_NE(platform.p.messages[0].text.find(missing), std::string::npos);
}

// Clicks controls that are tied together and checks the partners after each click; the settings
// written on OK must follow the final state.
TEST_F(model_options_test, coupled_controls_follow_each_other) {
  TForm_Models d;
  const auto id = [&](const char* g) { return d.radio_group(g)->checkedId(); };
  const auto on = [&](const char* box) { return static_cast<QCheckBox*>(c(d, box))->isChecked(); };
  // R algorithm and the below-water choice, until that is R / Q.
  click(radio(d, "RadioGroupR", 1));
  // Choosing R algorithm 1 sets the below-water choice to 1, and choosing 0 there puts the
  // algorithm back to 0. Choice 0 shows RadioGroupfrs and hides GroupR, and choice 2 shows it the
  // other way round. With choice 2, choosing algorithm 1 leaves the choice at 2.
  EXPECT_EQ(id("RadioGroupRrsB"), 1);
  click(radio(d, "RadioGroupRrsB", 0));
  EXPECT_EQ(id("RadioGroupR"), 0);
  EXPECT_FALSE(c(d, "RadioGroupfrs")->isHidden());
  EXPECT_TRUE(c(d, "GroupR")->isHidden());
  click(radio(d, "RadioGroupRrsB", 2));
  EXPECT_EQ(id("RadioGroupR"), 0);
  EXPECT_TRUE(c(d, "RadioGroupfrs")->isHidden());
  EXPECT_FALSE(c(d, "GroupR")->isHidden());
  click(radio(d, "RadioGroupR", 1));
  EXPECT_EQ(id("RadioGroupRrsB"), 2);
  // The sky boxes: at most one on, the one that fits the surface switch.
  click(c(d, "CheckUseLs"));
  // Turning sky radiance on also turns on the wavelength-dependent box and turns sky irradiance
  // off.
  EXPECT_TRUE(on("CheckWvDependent"));
  EXPECT_FALSE(on("CheckUseEd"));
  EXPECT_TRUE(c(d, "ButtonLsFile")->isEnabled());
  click(c(d, "CheckWvDependent"));
  // Turning the wavelength-dependent box off swaps sky radiance for sky irradiance, and the file
  // buttons follow.
  EXPECT_FALSE(on("CheckUseLs"));
  EXPECT_TRUE(on("CheckUseEd"));
  EXPECT_FALSE(c(d, "ButtonLsFile")->isEnabled());
  EXPECT_TRUE(c(d, "ButtonE_dFile")->isEnabled());
  click(c(d, "CheckUseLs"));
  EXPECT_FALSE(on("CheckUseEd"));
  EXPECT_TRUE(on("CheckWvDependent"));
  // The paired boxes and the two edits of one value.
  click(c(d, "CheckYFile"));
  // Reading Gelbstoff from file clears the exponential box and enables its file button.
  EXPECT_FALSE(on("CheckExp"));
  EXPECT_TRUE(c(d, "ButtonYFile")->isEnabled());
  type_into(c(d, "EditYLambda0"), "450");
  // The value typed into one edit of a pair is copied into the other.
  EXPECT_EQ(static_cast<QLineEdit*>(c(d, "EditDLambda0"))->text(), "450");
  type_into(c(d, "EditHeaderEd"), "4");
  EXPECT_EQ(static_cast<QLineEdit*>(c(d, "EditHeaderE_d"))->text(), "4");
  type_into(c(d, "Edit_chl_FWHM"), "23.55");
  // A FWHM of 23.55 gives a sigma of 23.55 / 2.355 = 10, shown with two decimals.
  EXPECT_EQ(static_cast<QLineEdit*>(c(d, "Edit_chl_sig"))->text(), "10.00");
  click(c(d, "Check_Nonlinear"));
  // Nonlinear backscattering shows the power edit and hides EditbbX.
  EXPECT_FALSE(c(d, "EditPower")->isHidden());
  EXPECT_TRUE(c(d, "EditbbX")->isHidden());
  click(c(d, "CheckFluo"));
  EXPECT_FALSE(c(d, "Edit_chl_0")->isEnabled());
  click(c(d, "Check_rho_dd_Fresnel"));
  EXPECT_FALSE(c(d, "Edit_rho_dd")->isHidden());
  d.ButtonOK->click();
  ASSERT_TRUE(d.write_back());
  // These values follow the last state of each coupled control.
  EXPECT_EQ(Model_R, 1);
  EXPECT_EQ(Model_R_rsB, 2);
  EXPECT_TRUE(flag_use_sky);
  EXPECT_TRUE(fl_surf);
  EXPECT_FALSE(flag_Y_exp);
  EXPECT_EQ(Lambda_0, 450.0f);
  EXPECT_EQ(Ed->Header, 4);
  EXPECT_EQ(chl_sig, 23.55 / 2.355);  // from the typed FWHM, not from the rounded sigma
  EXPECT_FALSE(flag_bX_linear);
  EXPECT_FALSE(flag_fluo);
  EXPECT_FALSE(flag_fresnel_sun);
}

// Relative humidity 80.6 is stored rounded as 81, and bottom choice 2 is stored as tbottom_fill 1.
TEST_F(model_options_test, the_atmosphere_settings_are_written_rounded_as_shown) {
  TForm_Models d;
  type_into(c(d, "Edit_RH"), "80.6");
  type_into(c(d, "Edit_AM"), "3");
  type_into(c(d, "Edit_pEd"), "10");
  click(radio(d, "RadioGroupBottom", 2));
  d.ButtonOK->click();
  ASSERT_TRUE(d.write_back());
  EXPECT_EQ(rel_humidity, 81);
  EXPECT_EQ(airmass_type, 3);
  EXPECT_EQ(pEd, 10);
  EXPECT_EQ(tbottom_fill, 1);
}

// Each case restarts, makes a valid change plus one bad value, and OK must refuse with the named
// problem and write nothing.
TEST_F(model_options_test, an_invalid_field_refuses_ok_and_writes_nothing) {
  struct bad_case {
    const char* edit;
    const char* text;
    const char* problem;
  };
  const bad_case cases[] = {
      {"EditbX", "", "Specific scattering coefficient of type I: a number is missing"},
      {"Edit_rho_Ed", "0,03", "rho_Ed: \"0,03\" is not a number"},
      {"EditYColEd", "300", "downwelling irradiance file Y-Column must lie between 1 and 255"},
      {"Edit_AM", "300", "Air mass type must lie between 1 and 10"},
      {"Edit_day", "366", "Day of year must lie between 1 and 365"},
      {"EditHeaderD", "70000", "detritus file header lines must lie between 0 and 65535"},
  };
  for (const bad_case& k : cases) {
    SCOPED_TRACE(k.edit);
    ASSERT_NO_FATAL_FAILURE(start());
    const std::vector<std::string> before = model_state();
    TForm_Models d;
    type_into(c(d, "Editbb1"), "0.005");  // a valid change besides the bad one
    type_into(c(d, k.edit), k.text);
    d.ButtonOK->click();
    EXPECT_NE(d.result(), 1);
    EXPECT_NE(d.problem_text().toStdString().find(k.problem), std::string::npos)
        << d.problem_text().toStdString();
    EXPECT_FALSE(d.write_back());
    EXPECT_EQ(model_state(), before);
  }
}

// Runs the menu command once with OK and once with Cancel. Only OK may update the main window and
// change bbW500.
TEST_F(model_options_test, the_menu_command_updates_the_main_window_after_ok_only) {
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    ASSERT_NO_FATAL_FAILURE(start());
    testing::null_window window;
    // Answers the modal dialog once it runs: a new pure-water coefficient, then OK or Cancel.
    QTimer::singleShot(0, [ok] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = dynamic_cast<TForm_Models*>(w); d && d->isVisible()) {
          type_into(d->control("Editbb1"), "0.002");
          (ok ? d->ButtonOK : d->ButtonCancel)->click();
        }
    });
    // On Cancel, bbW500 keeps 0.00111, the value this test expects from the bundled start, and the
    // window gets no update.
    EXPECT_EQ(open_model_options(window, nullptr), ok);
    EXPECT_EQ(window.updates, ok ? 1 : 0);
    EXPECT_EQ(bbW500, ok ? 0.002 : 0.00111);
  }
}

}  // namespace
}  // namespace kemu::dialogs
