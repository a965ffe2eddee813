// What the window shows after the fit of one loaded spectrum (File > Load, Start) on the bundled
// settings: a measurement that covers less than the fit ranges is said before its fit (and one that
// a range lies outside is refused); ticked parameters that the fit leaves at their start values
// are named before it (and a fit with none free is refused); a fit that ends with a value that is
// not finite says so and shows no result; a fit that ran no iteration shows the residual of the
// values it shows.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "core/parameters.h"
#include "core/paths.h"
#include "core/state.h"
#include "dialogs/dialog_bindings.h"
#include "main/inversion.h"
#include "main/main_window.h"
#include "main/parameter_panel_widget.h"
#include "main/result_panel_widget.h"
#include "model/fit_engine.h"
#include "tests/support/fresh_window.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

class single_fit_results : public testing::fresh_window {
 protected:
  // File > Load of `path`, then Start.
  void load_and_start(const std::string& path) {
    screen.p.open_results.push_back({path});
    form->FileMenu.LoadSpec->trigger();
    ASSERT_TRUE(meas_loaded);
    QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
  }
  std::string example() const { return tmp.file("data/example_Rrs.txt"); }
  // The text of the one message shown since the last clear, which is of kind `kind`.
  std::string only_message(message_kind kind) {
    EXPECT_EQ(screen.p.messages.size(), 1u);
    if (screen.p.messages.size() != 1) return {};
    EXPECT_EQ(screen.p.messages[0].kind, kind);
    return screen.p.messages[0].text;
  }
  // The example's lines from `from` to `to` nm, with the line ends `end`, in data/`name`.
  std::string cut_example(int from, int to, const std::string& name, const std::string& end) {
    const std::vector<std::string> lines = testing::crlf_lines(testing::read_file(example()));
    std::string text = lines[0] + end;
    for (std::size_t k = 1; k < lines.size(); ++k) {
      const int nm = std::atoi(lines[k].c_str());
      if (!lines[k].empty() && nm >= from && nm <= to) text += lines[k] + end;
    }
    const std::string path = tmp.file("data/" + name);
    testing::write_file(path, text);
    return path;
  }
};

// A measurement that covers less than the fit ranges: Start says so before the fit, naming the
// file, what it covers and each range that reaches beyond it, once for each loaded spectrum,
// whatever the file's line ends; a range wholly outside it is refused before the fit.
TEST_F(single_fit_results, a_measurement_shorter_than_the_fit_ranges_is_said_once_for_each_load) {
  const struct {
    const char* name;
    const char* end;
  } files[] = {{"cut_crlf.txt", "\r\n"}, {"cut_lf.txt", "\n"}, {"cut_cr.txt", "\r"}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const std::string path = cut_example(400, 700, f.name, f.end);
    for (int load = 1; load <= 2; ++load) {
      screen.p.messages.clear();
      iteration_count = 0;
      load_and_start(path);
      EXPECT_EQ(only_message(message_kind::warning),
                "The measurement " + path +
                    " covers 400.0 to 700.0 nm. Beyond that its channels repeat its nearest value, "
                    "which the fit takes for measured values. These fit ranges reach beyond "
                    "it:\nFit range 2 (700.0 to 800.0 nm)\nFit range 3 (400.0 to 800.0 nm)\nFit "
                    "range 4 (400.0 to 800.0 nm)\nChoose fit ranges within the measurement "
                    "(Options > Fit tuning) to fit measured values only.");
      EXPECT_GT(iteration_count, 0);
      // The same spectrum again: fitted without a word.
      screen.p.messages.clear();
      QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
      EXPECT_TRUE(screen.p.messages.empty()) << screen.p.messages[0].text;
    }
  }

  // A file in micrometres lies below the grid: its nearest channel is the grid's first, which
  // ranges from the grid's first wavelength hold.
  std::string micrometres;
  for (const std::string& line : testing::crlf_lines(testing::read_file(example())))
    if (const std::size_t tab = line.find('\t'); tab != std::string::npos)
      micrometres += format_fixed(std::atof(line.c_str()) / 1000, 0, 3) + line.substr(tab) + "\r\n";
  const std::string in_micrometres = tmp.file("data/micrometres.txt");
  testing::write_file(in_micrometres, micrometres);
  const struct {
    std::string path, refusal;
    double first_wavelength;  // of fit ranges 2 to 4
  } refused[] = {
      {cut_example(400, 650, "cut_650.txt", "\r\n"),
       "Fit range 2 (700.0 to 800.0 nm) lies outside the wavelengths of the measurement ~, 400.0 "
       "to 650.0 nm.",
       0},
      {in_micrometres,
       "Fit range 2 (300.0 to 800.0 nm) lies outside the wavelengths of the measurement ~, 0.3 to "
       "0.9 nm.",
       300},
  };
  const double start = C_X.actual;
  for (const auto& r : refused) {
    SCOPED_TRACE(r.path);
    if (r.first_wavelength > 0) {
      for (int k = 2; k <= 4; ++k) fit_min[k] = r.first_wavelength;
      set_fit_ranges();
    }
    screen.p.messages.clear();
    iteration_count = 0;
    load_and_start(r.path);
    std::string refusal = r.refusal;
    refusal.replace(refusal.find('~'), 1, r.path);
    EXPECT_EQ(only_message(message_kind::error),
              refusal + " Choose a fit range within the measurement.");
    EXPECT_EQ(iteration_count, 0);
    EXPECT_EQ(C_X.actual, start);
  }

  // The whole example lies within every range.
  screen.p.messages.clear();
  load_and_start(example());
  for (const auto& m : screen.p.messages) ADD_FAILURE() << m.text;
}

// An irradiance fit below water with the measured Ed in use frees neither beta, alpha nor WV: with
// only them ticked Start refuses the fit, naming them and what holds them, and shows no result;
// with C_Y ticked as well it says that they stay at their start values, and fits C_Y.
TEST_F(single_fit_results, ticked_parameters_that_the_fit_leaves_fixed_are_named_before_it) {
  spec_type = 0;
  flag_above = false;
  ASSERT_TRUE(flag_use_Ed);
  C[0].fit = C_X.fit = C_Y.fit = 0;
  beta.fit = alpha.fit = WV.fit = 1;
  const double starts[] = {beta.actual, alpha.actual, WV.actual};
  const std::string held = "\nbeta, alpha, WV (held by \"use Ed measurement\" on)";
  iteration_count = 0;
  load_and_start(tmp.file("data/Ed.txt"));
  const std::string refusal = only_message(message_kind::error);
  EXPECT_TRUE(refusal.starts_with("Nothing to fit")) << refusal;
  EXPECT_NE(refusal.find(held), std::string::npos) << refusal;
  EXPECT_EQ(iteration_count, 0);
  EXPECT_EQ(nspectra, 1);  // no fit in the plot

  screen.p.messages.clear();
  C_Y.fit = 1;
  QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
  EXPECT_EQ(only_message(message_kind::warning),
            "This fit leaves these ticked parameters at their start values (the other ticked ones "
            "are fitted):" +
                held);
  EXPECT_GT(iteration_count, 0);
  EXPECT_EQ(nspectra, 2);
  EXPECT_EQ(beta.actual, starts[0]);
  EXPECT_EQ(alpha.actual, starts[1]);
  EXPECT_EQ(WV.actual, starts[2]);
}

// One value of 1e300 at 500 nm makes every point of the fit cost infinitely much: the fit ends
// with a residual that is not finite. It is said as an error; the start values stay, in the
// records and in the parameter panel, and no fit table is written.
TEST_F(single_fit_results, a_fit_that_ends_not_finite_says_so_instead_of_showing_a_result) {
  std::string text = testing::read_file(example());
  const std::size_t at = text.find("\n500\t");
  ASSERT_NE(at, std::string::npos);
  text.replace(at + 5, text.find('\n', at + 1) - at - 5, "1e300\r");
  const std::string path = tmp.file("data/far.txt");
  testing::write_file(path, text);
  fl_b_SaveInv = true;
  const double start[3] = {C[0].actual, C_X.actual, C_Y.actual};
  const QString shown = form->Frame_r1->row_of("C[0]")->edit->text();

  load_and_start(path);

  EXPECT_EQ(only_message(message_kind::error),
            "The fit of " + path +
                " ended with values that are not finite (residual = Inf): it gives no result, and "
                "the start values stay. Check the start values and the bounds of the fitted "
                "parameters.");
  EXPECT_EQ(C[0].actual, start[0]);
  EXPECT_EQ(C_X.actual, start[1]);
  EXPECT_EQ(C_Y.actual, start[2]);
  EXPECT_EQ(form->Frame_r1->row_of("C[0]")->edit->text(), shown);
  EXPECT_FALSE(file_exists(fit_table_name(path, measurement->YColumn)));
}

// With every iteration limit of Options > Fit tuning at 1 an Rrs fit runs its estimates only. In
// deep water it has none: nothing would change the start values, and Start refuses the fit. In
// shallow water the depth is estimated and C_X, which only the fit steps would change, is named as
// left at its start value: the panels show them, 0 iterations, and the residual of those values,
// which is that of the curves drawn (over the final fit range, as a fit step weighs it).
TEST_F(single_fit_results, a_fit_of_no_iteration_shows_the_residual_of_the_values_shown) {
  ASSERT_EQ(spec_type, 2);
  ASSERT_EQ(res_mode, 0);
  ASSERT_FALSE(residual_log);
  dsmpl = 0;  // the curve drawn is the model's, not smoothed
  QTimer::singleShot(0, [] {
    auto* d = dynamic_cast<dialogs::option_dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    for (const char* name : {"Iter_1", "Iter_2", "Iter_3", "Iter_all"}) {
      auto* e = d->findChild<QLineEdit*>(name);
      ASSERT_NE(e, nullptr) << name;
      e->setFocus();
      e->selectAll();
      QTest::keyClick(e, Qt::Key_Delete);
      QTest::keyClicks(e, "1");
    }
    d->ButtonOK->click();
  });
  form->OptionsMenu.Fittuning1->trigger();
  for (int k = 1; k <= 4; ++k) ASSERT_EQ(MaxIter[k], 1) << k;

  load_and_start(example());
  EXPECT_TRUE(only_message(message_kind::error).starts_with("Nothing to fit"));
  screen.p.messages.clear();

  flag_shallow = true;
  zB.fit = 1;
  C[0].fit = C_Y.fit = 0;
  ASSERT_EQ(C_X.fit, 1);
  const double start_C_X = C_X.actual;
  QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
  const std::string held = only_message(message_kind::warning);
  EXPECT_TRUE(held.starts_with("This fit leaves these ticked parameters at their start values"))
      << held;
  EXPECT_NE(held.find("\nC_X (held by max. Iterations of fit range 2 at 1 or less"),
            std::string::npos)
      << held;
  EXPECT_EQ(C_X.actual, start_C_X);

  double sum = 0;
  int n = 0;
  const int step = channel_step_of(fit_min[4], fit_dL[4]);
  for (int ch = fit_ch_min[4]; ch <= fit_ch_max[4]; ch += step) {
    const double w = gew->y[ch], d = spec[2]->y[ch] - spec[1]->y[ch];
    if (w == 0) continue;
    sum += w * d * d;
    ++n;
  }
  ASSERT_GT(n, 0);
  const double drawn = std::sqrt(sum) / n;
  EXPECT_GT(drawn, 1e-5);
  EXPECT_NEAR(fit_resid, drawn, 1e-9 * drawn);
  EXPECT_EQ(form->Frame_Res1->Iterations->text().toStdString(), format_number(0, 1));
  EXPECT_EQ(form->Frame_Res1->Residuum->text().toStdString(), format_number(drawn, 3));
}

}  // namespace
}  // namespace kemu
