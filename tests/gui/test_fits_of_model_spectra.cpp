// Fits of the program's own forward spectra through the window, on a copy of the program folder:
// a spectrum of the forward model, loaded with File > Load and fitted with Start, comes back with
// its parameters, and the fit table holds a curve on the measurement. A parameter that does not
// act on the spectrum type is not offered for the fit.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/state.h"
#include "main/main_window.h"
#include "main/parameter_panel_widget.h"
#include "main/result_panel_widget.h"
#include "model/forward.h"
#include "tests/support/fresh_window.h"

namespace kemu {
namespace {

namespace fs = std::filesystem;

class fits_of_model_spectra : public testing::fresh_window {
 protected:
  // Chooses spectrum type `type` in the window's list, as a user does with the arrow keys.
  void choose_type(int type) {
    QComboBox* list = form->Controls.ComboBox;
    list->setFocus();
    while (spec_type > type) QTest::keyClick(list, Qt::Key_Up);
    while (spec_type < type) QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(spec_type, type);
  }
  // A parameter of a fit: its value in the forward spectrum and the start of the fit.
  struct fitted_value {
    Fitparameters* p;
    double truth, start;
  };
  // The forward spectrum of the current type for these parameter values, written as a
  // measurement file (one header line, wavelength and value); the forward values stay as they were.
  std::string measurement_of(const std::vector<fitted_value>& values, const std::string& name) {
    std::vector<double> kept;
    for (const fitted_value& v : values) {
      kept.push_back(v.p->fw);
      v.p->fw = v.truth;
    }
    forward_routine(spec_type)();
    const Attr_spec& y = *forward_spectrum(spec_type);
    std::string text = "Forward spectrum\r\n";
    char line[64];
    for (int i = 1; i <= Nchannels; ++i) {
      std::snprintf(line, sizeof line, "%.1f\t%.17g\r\n", x_axis->y[i], y.y[i]);
      text += line;
    }
    for (std::size_t k = 0; k < values.size(); ++k) values[k].p->fw = kept[k];
    const std::string file = tmp.file(name);
    testing::write_file(file, text);
    return file;
  }
  void load_and_start(const std::string& file) {
    screen.p.open_results.push_back({file});
    form->FileMenu.LoadSpec->trigger();
    QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
    for (const auto& m : screen.p.messages) ADD_FAILURE() << m.text;
  }
  // Measurement and fit of the fit table written by the last fit, from 400 to 800 nm: the largest
  // difference in units of the last of the 4 significant digits that the table prints, and its
  // wavelength.
  struct table_difference {
    double largest = -1, at = 0;
  };
  table_difference fit_table_difference(const std::string& table) const {
    table_difference d;
    const std::string text = testing::read_file(table);
    std::size_t at = text.find("\r\nLambda\t");
    EXPECT_NE(at, std::string::npos) << table;
    if (at == std::string::npos) return d;
    at = text.find("\r\n", at + 2);
    double x, m, f;
    for (; at != std::string::npos; at = text.find("\r\n", at + 2)) {
      if (std::sscanf(text.c_str() + at + 2, "%lf %lf %lf", &x, &m, &f) != 3) continue;
      if (x < 400 || x > 800) continue;
      const double r = std::fabs(f - m) / std::pow(10.0, std::floor(std::log10(std::fabs(m))) - 3);
      if (r > d.largest) d = {r, x};
    }
    return d;
  }
};

// The radiance and the irradiance, whose parts the forward model averages over neighbouring
// channels, are fitted by a model that averages them the same way, and the curve of the fit is that
// model's spectrum, not averaged once more: the radiance above water with a measured Ed,
// wavelength-dependent surface reflections and fluorescence, as the bundled settings have them,
// and 1 m below the surface, where the direct irradiance is averaged after its way down through the
// water; the modelled irradiance above and below the surface, averaged over 3 and 5 channels.
TEST_F(fits_of_model_spectra, the_fit_of_a_forward_spectrum_ends_on_its_curve) {
  struct round_trip {
    const char* name;
    int type;
    bool above;
    int smoothing;  // half width in channels
    double stop;    // residual at which the fit may stop
    std::vector<fitted_value> values;
  };
  ASSERT_TRUE(flag_above && flag_use_Ed && flag_surf_inv && fl_surf && dsmpl == 1 &&
              flag_fresnel_sun && flag_calc_rho_ds);
  const double bundled_stop = res_max;
  // The irradiance, some hundred times the radiance, would stop at the bundled residual before it
  // is on its curve.
  const double irradiance_stop = bundled_stop / 100;
  const std::vector<fitted_value> water = {{&C[0], 3, 1}, {&C_X, 2.5, 1}, {&C_Y, 0.7, 0.3}};
  const std::vector<fitted_value> atmosphere = {
      {&beta, 0.3, 0.2}, {&alpha, 1.0, 1.317}, {&WV, 3, 2.5}};
  const round_trip cases[] = {
      {"Lu_above", 1, true, 1, bundled_stop, water},
      {"Lu_below", 1, false, 1, bundled_stop, water},
      {"Ed_above_1", 0, true, 1, irradiance_stop, atmosphere},
      {"Ed_above_2", 0, true, 2, irradiance_stop, atmosphere},
      {"Ed_below_1", 0, false, 1, irradiance_stop, atmosphere},
      {"Ed_below_2", 0, false, 2, irradiance_stop, atmosphere},
  };
  for (const round_trip& t : cases) {
    SCOPED_TRACE(t.name);
    choose_type(t.type);
    flag_above = t.above;
    // The bundled measured Ed serves the radiance above water.
    flag_use_Ed = t.type == 1 && t.above;
    dsmpl = t.smoothing;
    res_max = t.stop;
    z.fw = t.above ? 0 : 1;
    // Only the case's values are fitted; the others stand at the forward values, also those that
    // an earlier case fitted.
    for (int i = 1; i <= n_parameters; ++i) {
      parameter(i).fit = 0;
      parameter(i).actual = parameter(i).fw;
    }
    const std::string file = measurement_of(t.values, std::string(t.name) + ".txt");
    fl_b_SaveInv = true;
    dir_svInv = tmp.file("fits");
    fs::create_directories(dir_svInv);
    for (const fitted_value& v : t.values) {
      v.p->fit = 1;
      v.p->actual = v.start;
    }
    load_and_start(file);

    for (std::size_t k = 0; k < t.values.size(); ++k) {
      const fitted_value& v = t.values[k];
      EXPECT_NEAR(v.p->actual, v.truth, 3e-4 * v.truth) << "value " << k + 1 << " of the case";
    }
    // Converged on a residual near 0, well before the 1500 iterations that the steps and the
    // fluorescence rounds of the radiance run on a curve the model cannot meet.
    const int iterations = form->Frame_Res1->Iterations->text().toInt();
    EXPECT_GT(iterations, 0);
    EXPECT_LT(iterations, 1000);
    EXPECT_LT(form->Frame_Res1->Residuum->text().toDouble(), 1e-5)
        << form->Frame_Res1->Residuum->text().toStdString();
    const std::string table = dir_svInv + "/" + t.name + "_col2." + inv_ext;
    const table_difference d = fit_table_difference(table);
    EXPECT_GE(d.largest, 0);
    // A curve that the table's rounding splits from the measurement differs in one digit.
    EXPECT_LT(d.largest, 1.5) << "at " << d.at << " nm";
  }
}

// The type I particles only scatter: on an absorption spectrum C_X has neither an edit nor a fit
// switch, whether or not it is tied to C[0], and a fit that had it ticked does not report it.
TEST_F(fits_of_model_spectra, C_X_is_not_offered_for_the_fit_of_an_absorption_spectrum) {
  const TFrame_p::row* row = form->Frame_r1->row_of("C_X");
  C_X.fit = 1;
  for (const bool tied : {true, false}) {
    flag_CLisCP = tied;
    choose_type(tied ? 6 : 4);
    choose_type(5);
    EXPECT_FALSE(row->edit->isEnabled()) << tied;
    EXPECT_FALSE(row->box->isEnabled()) << tied;
  }
  EXPECT_TRUE(form->Frame_r1->row_of("C_Y")->box->isEnabled());
  const std::string file =
      measurement_of({{&C[0], 3, 0}, {&C_X, 10, 0}, {&C_Y, 0.7, 0}}, "a_forward.txt");
  C_X.actual = 2.5;
  load_and_start(file);
  EXPECT_EQ(C_X.fit, 0);
  EXPECT_FALSE(row->box->isChecked());
  EXPECT_FALSE(row->box->isEnabled());
  EXPECT_EQ(C_X.actual, 2.5);
  EXPECT_NEAR(C_Y.actual, 0.7, 1e-3 * 0.7);
}

}  // namespace
}  // namespace kemu
