// What the window shows after the fit of one loaded spectrum (File > Load, Start) on the bundled
// settings: a fit that ends with a value that is not finite says so and shows no result; a fit
// that ran no iteration shows the residual of the values it shows.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <string>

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
};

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

  ASSERT_EQ(screen.p.messages.size(), 1u);
  EXPECT_EQ(screen.p.messages[0].kind, message_kind::error);
  EXPECT_EQ(screen.p.messages[0].text,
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

// With every iteration limit of Options > Fit tuning at 1 an Rrs fit runs its estimates only: the
// panels show the start values as the result, 0 iterations, and the residual of those values,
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
  for (const auto& m : screen.p.messages) ADD_FAILURE() << m.text;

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
