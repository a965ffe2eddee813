// One sun zenith, one pair of surface reflection factors: with "rho_dd from the sun zenith angle"
// and "rho_ds from the sun zenith angle" on, as the bundled settings have them, a sun of 45 degrees
// gives the irradiance below water of the reflection factors of 45 degrees, whichever way the sun
// came, and the records of rho_dd and rho_ds hold those factors. Through the window, on a copy of
// the program folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <numbers>
#include <string>

#include "core/optics.h"
#include "core/spectrum_files.h"
#include "core/state.h"
#include "dialogs/TPopup_Fitparameters.h"
#include "dialogs/dialog_bindings.h"
#include "main/batch_panel_widget.h"
#include "main/main_window.h"
#include "main/parameter_panel_widget.h"
#include "model/atmosphere.h"
#include "model/reflectance.h"
#include "tests/support/dialog_input_qt.h"
#include "tests/support/fresh_window.h"

namespace kemu {
namespace {

namespace fs = std::filesystem;

constexpr double sun_angle = 45;
const std::string sun_row = "      45       45       45        0       80   0  0   sun";

double rho_ds_of(double sun_zenith) {
  return angular_polynomial(sun_zenith * std::numbers::pi / 180);
}

class reflection_factors_of_the_sun : public testing::fresh_window {
 protected:
  void start_button() {
    QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
    for (const auto& m : screen.p.messages) ADD_FAILURE() << m.caption << ": " << m.text;
    screen.p.messages.clear();
  }
  void type_sun(double angle) {
    testing::type_into(form->Frame_r1->row_of("sun")->edit, QString::number(angle));
  }
  // A box of the batch panel clicked until it shows `on`.
  static void set_box(QCheckBox* box, bool on) {
    if (box->isChecked() != on) box->click();
    ASSERT_EQ(box->isChecked(), on) << box->objectName().toStdString();
  }
  // A measurement file whose first line gives the sun zenith in its third column: `y` on the grid.
  std::string measurement_with_sun(const std::string& name, const spektrum& y) {
    std::string text = "site\t0\t45\r\n";
    char line[64];
    for (int i = 1; i <= Nchannels; ++i) {
      std::snprintf(line, sizeof line, "%.1f\t%.17g\r\n", x_axis->y[i], y[i]);
      text += line;
    }
    const std::string file = tmp.file(name);
    testing::write_file(file, text);
    return file;
  }
  void load_spectrum(const std::string& file) {
    screen.p.open_results.push_back({file});
    form->FileMenu.LoadSpec->trigger();
  }
  // The next modal option dialog gets `edit`, then OK.
  static void answer_dialog(std::function<void(dialogs::option_dialog&)> edit) {
    QTimer::singleShot(0, [edit] {
      auto* d = dynamic_cast<dialogs::option_dialog*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      edit(*d);
      d->ButtonOK->click();
      if (d->isVisible()) {
        ADD_FAILURE() << d->problem_text().toStdString();
        d->ButtonCancel->click();
      }
    });
  }
};

// The irradiance below water of the sun zenith `angle` with its reflection factors typed in and
// the switches off; the state is as before afterwards.
spektrum irradiance_with_typed_factors(double angle) {
  const Fitparameters kept[] = {sun, rho_dd, rho_ds};
  const bool fresnel = flag_fresnel_sun, empirical = flag_calc_rho_ds;
  flag_fresnel_sun = flag_calc_rho_ds = false;
  sun.fw = angle;
  rho_dd.fw = fresnel_reflectance(angle);
  rho_ds.fw = rho_ds_of(angle);
  calc_downwelling();
  const spektrum y = Ed->y;
  flag_fresnel_sun = fresnel;
  flag_calc_rho_ds = empirical;
  sun = kept[0];
  rho_dd = kept[1];
  rho_ds = kept[2];
  return y;
}

// How many channels of two spectra differ, and the wavelength of the first ("" when none does).
std::string channels_differing(const spektrum& got, const spektrum& expected) {
  int count = 0;
  double first = 0;
  for (int i = 1; i <= Nchannels; ++i)
    if (got[i] != expected[i] && count++ == 0) first = x_axis->y[i];
  return count == 0 ? "" : std::to_string(count) + " from " + std::to_string(first) + " nm";
}

// The forward values and the fit values of rho_dd and rho_ds are those of the sun of their kind.
void expect_factors_of_the_sun() {
  EXPECT_EQ(rho_dd.fw, fresnel_reflectance(sun.fw));
  EXPECT_EQ(rho_ds.fw, rho_ds_of(sun.fw));
  EXPECT_EQ(rho_dd.actual, fresnel_reflectance(sun.actual));
  EXPECT_EQ(rho_ds.actual, rho_ds_of(sun.actual));
}

// Every way a user gives the sun zenith, then Start of a forward calculation: the downwelling
// irradiance just below the surface (one spectrum) is that of the factors of 45 degrees.
TEST_F(reflection_factors_of_the_sun, every_way_to_the_sun_gives_its_irradiance_below_water) {
  // Spectrum type Ed below water, one spectrum (no batch row), the forward mode of the bundle.
  const std::map<int, std::string> below_water = {
      {240, "0        spectrum type"},
      {298, "0        above-water spectrum (flag_above)"},
      {317, "0        parameter of batch row 1"},
      {318, "0        parameter of batch row 2"}};
  const auto with = [&below_water](std::map<int, std::string> rows) {
    rows.insert(below_water.begin(), below_water.end());
    return rows;
  };
  const struct {
    const char* name;
    std::map<int, std::string> rows;
    std::function<void()> step;
  } cases[] = {
      {"typed in the panel", below_water, [this] { type_sun(sun_angle); }},
      {"read from the settings file", with({{463, sun_row}}), [] {}},
      {"read again with Load INI-file after another was typed", with({{463, sun_row}}),
       [this] {
         type_sun(60);
         screen.p.answers.push_back(answer::yes);
         form->FileMenu.LoadINIfile1->trigger();
       }},
      {"read from a loaded measurement",
       with({{268, "1        read sun zenith"}, {167, "1        line"}, {168, "3        column"}}),
       [this] {
         load_spectrum(measurement_with_sun("sun.txt", Ed->y));
         set_box(form->Frame_Batch1->CheckInvert, false);
         set_box(form->Frame_Batch1->CheckBatch, true);
       }},
      // The series sets the sun; the records are given back at its end.
      {"set by a row of a forward series",
       with({{317, "27       parameter of batch row 1"},
             {320, "45       first value of row 1"},
             {323, "45       last value of row 1"},
             {326, "1        steps of row 1"}}),
       [] {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start_again_on(c.rows);
    ASSERT_TRUE(flag_fresnel_sun && flag_calc_rho_ds && !flag_above && spec_type == 0);
    c.step();
    for (const auto& m : screen.p.messages) ADD_FAILURE() << m.caption << ": " << m.text;
    screen.p.messages.clear();
    expect_factors_of_the_sun();
    start_button();
    const spektrum started = Ed->y;
    EXPECT_EQ(channels_differing(started, irradiance_with_typed_factors(sun_angle)), "")
        << "Ed at 518 nm " << started[nearest_channel(518)];
    expect_factors_of_the_sun();
  }
}

// A file series of radiance below water reading the sun of 45 degrees from its file fits as the
// fit of the same file does after the sun was typed: the fluorescence of the fit takes the
// irradiance below water of that sun's reflection factors too. Afterwards sun, rho_dd and rho_ds
// are as before the series.
TEST_F(reflection_factors_of_the_sun, a_series_reading_the_sun_fits_as_the_typed_sun_does) {
  const std::map<int, std::string> rows = {
      {240, "1        spectrum type"},
      {298, "0        above-water spectrum (flag_above)"},
      {286, "0        use a measured Ed spectrum (flag_use_Ed)"},
      {167, "1        line"},
      {168, "3        column"},
      {209, "series\\*.txt"}};
  start_again_on(rows);
  ASSERT_TRUE(flag_fluo && !flag_use_Ed && spec_type == 1);
  fs::create_directory(tmp.file("series"));
  const double kept_sun = sun.fw;
  sun.fw = sun_angle;
  calc_Lu();
  sun.fw = kept_sun;
  const std::string file = measurement_with_sun("series/lu.txt", Lu->y);

  load_spectrum(file);
  type_sun(sun_angle);
  start_button();
  const spektrum typed_fit = spec[2]->y;

  start_again_on(rows);
  fl_read_sun = true;
  const Fitparameters* records[] = {&sun, &rho_dd, &rho_ds};
  double before[3][2];
  for (int k = 0; k < 3; ++k) before[k][0] = records[k]->fw, before[k][1] = records[k]->actual;
  TFrameBatch& batch = *form->Frame_Batch1;
  set_box(batch.CheckInvert, true);
  set_box(batch.CheckBatch, true);
  set_box(batch.CheckReadFile, true);
  start_button();
  ASSERT_TRUE(fs::exists(tmp.file("results_fits/FITPARS.TXT")));
  EXPECT_EQ(channels_differing(spec[2]->y, typed_fit), "");
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(records[k]->fw, before[k][0]) << k;
    EXPECT_EQ(records[k]->actual, before[k][1]) << k;
  }
}

// A sun start value given in the fit parameters dialog, a switch ticked in the models dialog and a
// sun that a fit found move the records of rho_dd and rho_ds with the sun, as a typed sun does, so
// that the dialogs and Save INI-file show the factors that the next run takes.
TEST_F(reflection_factors_of_the_sun, a_sun_from_a_dialog_or_a_fit_takes_its_factors_along) {
  const std::map<int, std::string> Ed_above_water = {
      {240, "0        spectrum type"}, {298, "1        above-water spectrum (flag_above)"}};
  const struct {
    const char* name;
    std::map<int, std::string> rows;
    std::function<void()> step;
  } cases[] = {
      {"sun start value in the fit parameters dialog",
       {},
       [this] {
         answer_dialog([](dialogs::option_dialog& d) {
           testing::type_into(static_cast<dialogs::TPopup_Fitparameters&>(d).controls_of(27).start,
                              "60");
         });
         form->OptionsMenu.Definefitparameters1->trigger();
         EXPECT_EQ(sun.actual, 60);
       }},
      {"rho_ds switched on in the models dialog",
       {{485, "0        rho_ds from the sun zenith angle"}},
       [this] {
         ASSERT_FALSE(flag_calc_rho_ds);
         answer_dialog([](dialogs::option_dialog& d) {
           auto* box = d.findChild<QCheckBox*>("Check_rho_ds");
           ASSERT_NE(box, nullptr);
           box->click();
         });
         form->OptionsMenu.Models1->trigger();
         EXPECT_TRUE(flag_calc_rho_ds);
       }},
      {"sun fitted to an irradiance of 30 degrees", Ed_above_water,
       [this] {
         const double kept_sun = sun.fw;
         sun.fw = 30;
         calc_downwelling();
         sun.fw = kept_sun;
         load_spectrum(measurement_with_sun("Ed.txt", Ed->y));
         for (int i = 1; i <= n_parameters; ++i) parameter(i).fit = 0;
         sun.fit = 1;
         sun.actual = sun_angle;
         start_button();
         EXPECT_NEAR(sun.actual, 30, 0.5);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start_again_on(c.rows);
    c.step();
    for (const auto& m : screen.p.messages) ADD_FAILURE() << m.caption << ": " << m.text;
    screen.p.messages.clear();
    expect_factors_of_the_sun();
  }
}

}  // namespace
}  // namespace kemu
