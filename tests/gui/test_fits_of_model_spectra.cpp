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
#include <numbers>
#include <string>
#include <vector>

#include "core/state.h"
#include "main/main_window.h"
#include "main/parameter_panel_widget.h"
#include "main/result_panel_widget.h"
#include "model/atmosphere.h"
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
  // The largest relative difference of two curves from 400 to 800 nm, and its wavelength.
  struct curve_difference {
    double largest = -1, at = 0;
    void add(double x, double measured, double fitted) {
      if (x < 400 || x > 800) return;
      const double r = std::fabs(fitted / measured - 1);
      if (r > largest) *this = {r, x};
    }
  };
  // Measurement and fit of the fit table written by the last fit.
  curve_difference fit_table_difference(const std::string& table) const {
    curve_difference d;
    const std::string text = testing::read_file(table);
    std::size_t at = text.find("\r\nLambda\t");
    EXPECT_NE(at, std::string::npos) << table;
    if (at == std::string::npos) return d;
    at = text.find("\r\n", at + 2);
    double x, m, f;
    for (; at != std::string::npos; at = text.find("\r\n", at + 2))
      if (std::sscanf(text.c_str() + at + 2, "%lf %lf %lf", &x, &m, &f) == 3) d.add(x, m, f);
    return d;
  }
  // Measurement (slot 1) and fit (slot 2) as the plot shows them.
  static curve_difference plotted_difference() {
    curve_difference d;
    for (int i = 1; i <= Nchannels; ++i) d.add(x_axis->y[i], spec[1]->y[i], spec[2]->y[i]);
    return d;
  }
};

// A fit of the program's own forward spectrum of every fittable type ends on it: the values come
// back and the curve of the fit, the model at the fitted values, lies on the measurement, above and
// below the surface, in deep and shallow water, with the irradiance parts averaged over 1, 3 and 5
// channels. Where the forward model averages them (the irradiance, the radiance, the surface
// reflection Ls / Ed), the fit averages them the same way; no curve is averaged once more. The
// radiance and the reflectance above water take a measured Ed, with wavelength-dependent surface
// reflections and fluorescence, as the bundled settings have them; below the surface the sensor is
// 1 m deep, where the direct irradiance is averaged after its way down.
TEST_F(fits_of_model_spectra, the_fit_of_a_forward_spectrum_ends_on_its_curve) {
  struct fitted_type {
    const char* name;
    int type;
    bool sides;       // the type is computed above and below the surface
    bool depths;      // it sees the bottom in shallow water
    bool irradiance;  // some hundred times the reflectances: it would stop at the bundled residual
                      // before it is on its curve
    std::vector<fitted_value> values;
  };
  ASSERT_TRUE(flag_above && flag_use_Ed && flag_use_R && flag_surf_inv && fl_surf && dsmpl == 1 &&
              flag_fresnel_sun && flag_calc_rho_ds && flag_fluo);
  const double bundled_stop = res_max;
  const std::vector<fitted_value> water = {{&C[0], 3, 1}, {&C_X, 2.5, 1}, {&C_Y, 0.7, 0.3}};
  const std::vector<fitted_value> atmosphere = {
      {&beta, 0.3, 0.2}, {&alpha, 1.0, 1.317}, {&WV, 3, 2.5}};
  const fitted_type types[] = {
      // Below the surface it takes the measured R, which holds no bottom.
      {"Ed", 0, true, false, true, atmosphere},
      {"Lu", 1, true, true, false, water},
      {"Rrs", 2, true, true, false, water},
      {"R", 3, true, true, false, water},
      // Below the surface it has no meaning (refused, a test of its own).
      {"Rsurf", 4, false, false, false, {{&beta, 0.3, 0.2}, {&alpha, 1.0, 1.317}}},
      {"a", 5, false, false, false, {{&C[0], 3, 1}, {&C_Y, 0.7, 0.3}}},
      {"Kd", 6, false, false, false, water},
      {"bottom", 7, false, false, false, {{&fA[0], 0.6, 0.9}, {&fA[1], 0.3, 0.1}}},
  };
  for (const fitted_type& t : types)
    for (const bool above : {true, false}) {
      if (!above && !t.sides) continue;
      for (const bool shallow : {false, true}) {
        if (shallow && !t.depths) continue;
        for (const int smoothing : {0, 1, 2}) {
          const std::string name = std::string(t.name) + (above ? "_above" : "_below") +
                                   (shallow ? "_shallow_" : "_deep_") + std::to_string(smoothing);
          SCOPED_TRACE(name);
          choose_type(t.type);
          flag_above = above;
          flag_shallow = shallow;
          dsmpl = smoothing;
          res_max = t.irradiance ? bundled_stop / 100 : bundled_stop;
          z.fw = above ? 0 : 1;
          // The forward spectrum and the fit see the same irradiance. The measured R that the
          // irradiance below the surface takes would be the loaded R measurement itself, which
          // its forward spectrum cannot have seen: the model's R serves there. A measured Ed
          // serves the radiance and the reflectance above water: the model's.
          flag_use_R = t.type != 3;
          flag_use_Ed = false;
          if ((t.type == 1 || t.type == 2) && above) {
            calc_downwelling();
            flag_use_Ed = true;
          }
          // Only the case's values are fitted; the others stand at the forward values, also those
          // that an earlier case fitted.
          for (int i = 1; i <= n_parameters; ++i) {
            parameter(i).fit = 0;
            parameter(i).actual = parameter(i).fw;
          }
          const std::string file = measurement_of(t.values, name + ".txt");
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
            EXPECT_NEAR(v.p->actual, v.truth, 3e-4 * v.truth)
                << "value " << k + 1 << " of the case";
          }
          // Converged on a residual near 0, well before the 1500 iterations that the steps and
          // the fluorescence rounds of the radiance run on a curve the model cannot meet.
          const int iterations = form->Frame_Res1->Iterations->text().toInt();
          EXPECT_GT(iterations, 0);
          EXPECT_LT(iterations, 1000);
          EXPECT_LT(form->Frame_Res1->Residuum->text().toDouble(), 1e-5)
              << form->Frame_Res1->Residuum->text().toStdString();
          const curve_difference shown = plotted_difference();
          EXPECT_GE(shown.largest, 0);
          EXPECT_LT(shown.largest, 5e-4) << "at " << shown.at << " nm";
          // The table holds four significant digits: each of its two values is rounded by up to
          // half a unit of the fourth.
          const curve_difference saved =
              fit_table_difference(dir_svInv + "/" + name + "_col2." + inv_ext);
          EXPECT_GE(saved.largest, 0);
          EXPECT_LT(saved.largest, 1.5e-3) << "at " << saved.at << " nm";
        }
      }
    }
}

// The specular reflectance made of the irradiance is the sky radiance reflected at the surface
// over the irradiance above it. Below the surface a forward series and a fit of it are refused
// before they compute anything, naming the type and the box; with surface reflections that are
// not wavelength dependent (rho_L / pi on either side) the fit runs.
TEST_F(fits_of_model_spectra, a_specular_reflectance_below_water_is_refused) {
  ASSERT_TRUE(flag_batch && !flag_invert && fl_surf && flag_surf_inv && flag_above);
  choose_type(2);
  QTest::mouseClick(form->Controls.CheckAbove, Qt::LeftButton);
  ASSERT_FALSE(flag_above);
  choose_type(4);
  const auto refused = [this](const char* what) {
    ASSERT_EQ(screen.p.messages.size(), 1u) << what;
    const std::string& text = screen.p.messages[0].text;
    EXPECT_NE(text.find("Specular reflectance"), std::string::npos) << text;
    EXPECT_NE(text.find("\"above water\""), std::string::npos) << text;
    screen.p.messages.clear();
  };
  fl_b_SaveFwd = true;
  const Attr_spec kept = *Rsurf;
  QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
  refused("forward series");
  EXPECT_EQ(Rsurf->y, kept.y);
  if (fs::exists(tmp.file("results_forward")))
    for (const auto& entry : fs::directory_iterator(tmp.file("results_forward")))
      ADD_FAILURE() << "written: " << entry.path();

  std::string text = "Specular reflectance\r\n";
  for (int nm = 300; nm <= 950; ++nm) text += std::to_string(nm) + "\t0.006\r\n";
  const std::string file = tmp.file("Rsurf.txt");
  testing::write_file(file, text);
  fl_b_SaveInv = true;
  dir_svInv = tmp.file("fits");
  fs::create_directories(dir_svInv);
  beta.fit = 1;
  beta.actual = 0.25;
  screen.p.open_results.push_back({file});
  form->FileMenu.LoadSpec->trigger();
  ASSERT_TRUE(flag_invert && !flag_batch);
  QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
  refused("fit");
  EXPECT_EQ(beta.actual, 0.25);
  EXPECT_FALSE(fs::exists(dir_svInv + "/Rsurf_col2." + inv_ext));

  QTest::mouseClick(form->Controls.CheckSurface, Qt::LeftButton);
  ASSERT_FALSE(flag_surf_inv);
  QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
  // The concentrations ticked in the bundled settings do not act on this type: said, not refused.
  for (const auto& m : screen.p.messages)
    if (m.text.find("leaves these ticked parameters at their start values") == std::string::npos)
      ADD_FAILURE() << m.text;
  EXPECT_TRUE(fs::exists(dir_svInv + "/Rsurf_col2." + inv_ext));
  EXPECT_DOUBLE_EQ(spec[2]->y[100], rho_L.actual / std::numbers::pi);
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
