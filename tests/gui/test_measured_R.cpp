// The measured irradiance reflectance that the bundled settings switch on (data\R.txt, read by the
// fluorescence part of the irradiance below the surface) keeps the file's values: a forward R has
// a record of its own. A forward R in the window, then a forward Rrs, gives the Rrs of a fresh
// start, and the R of a fresh start is the same R again. The Display menu shows the measured R
// under R and the computed one under R_calc.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/plot_helpers.h"
#include "core/state.h"
#include "main/main_window.h"
#include "main/parameter_panel_widget.h"
#include "main/startup.h"
#include "tests/support/dialog_input_qt.h"
#include "tests/support/fresh_window.h"

namespace kemu {
namespace {

class measured_R : public testing::fresh_window {
 protected:
  // A fresh start on the bundled settings with one saved spectrum per series, of spectrum type
  // `type` with C[0] = `C0`.
  void start_fresh(int type, const std::string& C0) {
    std::string C0_row =
        testing::crlf_lines(testing::read_file(testing::bin_dir() + "/KEMU4.INI")).at(436);
    C0_row.replace(0, 8, std::string(8 - C0.size(), ' ') + C0);
    start_again_on(
        {{240, std::to_string(type)}, {274, "1"}, {317, "0"}, {318, "0"}, {437, C0_row}});
    ASSERT_TRUE(flag_use_R);
    ASSERT_EQ(spec_type, type);
    file_R = measured();
    file_R_caption = R->ParText;
    ASSERT_FALSE(file_R_caption.empty());
  }
  // Start; the rows of the saved spectrum after its header.
  std::vector<std::string> start() {
    QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
    for (const auto& m : screen.p.messages) ADD_FAILURE() << m.caption << ": " << m.text;
    screen.p.messages.clear();
    const std::vector<std::string> lines =
        testing::crlf_lines(testing::read_file(tmp.file("results_forward/B1.fwd")));
    return std::vector<std::string>(lines.begin() + 10, lines.end());
  }
  std::vector<double> measured() const {
    return std::vector<double>(&R->y[1], &R->y[1] + Nchannels);
  }
  static std::vector<double> shown() {
    return std::vector<double>(&spec[1]->y[1], &spec[1]->y[1] + Nchannels);
  }
  // The Display item `name`, as the menu offers it on opening.
  QAction* opened_item(const char* name) const {
    emit form->DisplayMenu.Display2->aboutToShow();
    return form->DisplayMenu.Display2->findChild<QAction*>(QString::fromLatin1(name));
  }
  // Display > R is offered, in its submenu, and shows the values and the caption of the file.
  void expect_measured_R_shown() const {
    QAction* item = opened_item("R1");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isVisible());
    EXPECT_TRUE(form->DisplayMenu.Display2->findChild<QMenu*>(QStringLiteral("Display_reflectance"))
                    ->menuAction()
                    ->isVisible());
    item->trigger();
    EXPECT_EQ(shown(), file_R);
    EXPECT_EQ(y_axis_caption, file_R_caption);
    EXPECT_EQ(meas_name, legend_name(R->FName));
  }
  // Focus moves from the spectrum-type list into the parameter panel of the active window (an
  // inactive one sees no focus change).
  void enter_parameter_panel() const {
    form->activateWindow();
    QApplication::processEvents();
    form->Controls.ComboBox->setFocus();
    form->Frame_r1->row_of("C[0]")->edit->setFocus();
  }

  // The measured R as the last start read it.
  std::vector<double> file_R;
  std::string file_R_caption;
};

TEST_F(measured_R, a_forward_R_leaves_the_measured_R_to_the_forward_Rrs_after_it) {
  // Fresh starts: the measured R as the file gives it, the forward R and the forward Rrs.
  ASSERT_NO_FATAL_FAILURE(start_fresh(3, "7.5"));
  const std::vector<double> file_values = measured();
  const std::vector<std::string> fresh_R = start();
  ASSERT_NO_FATAL_FAILURE(start_fresh(2, "2.5"));
  const std::vector<std::string> fresh_Rrs = start();

  // The forward R, once and again, then the type and C[0] changed in the window and Start.
  ASSERT_NO_FATAL_FAILURE(start_fresh(3, "7.5"));
  EXPECT_EQ(start(), fresh_R);
  EXPECT_EQ(start(), fresh_R);
  EXPECT_EQ(measured(), file_values);
  form->Controls.ComboBox->setFocus();
  QTest::keyClick(form->Controls.ComboBox, Qt::Key_Up);
  ASSERT_EQ(spec_type, 2);
  testing::type_into(form->Frame_r1->row_of("C[0]")->edit, "2.5");
  ASSERT_EQ(C[0].fw, 2.5);
  EXPECT_EQ(start(), fresh_Rrs);
  EXPECT_EQ(measured(), file_values);
}

// Display > R shows the measured R: at start, after entering the parameter panel (which clears the
// computed spectra) and after a forward R.
TEST_F(measured_R, display_R_shows_the_measured_R) {
  ASSERT_NO_FATAL_FAILURE(start_fresh(3, "7.5"));
  ASSERT_NO_FATAL_FAILURE(expect_measured_R_shown());
  enter_parameter_panel();
  ASSERT_NO_FATAL_FAILURE(expect_measured_R_shown());
  start();
  ASSERT_NO_FATAL_FAILURE(expect_measured_R_shown());
  enter_parameter_panel();
  ASSERT_NO_FATAL_FAILURE(expect_measured_R_shown());
}

// The R that a Start computed beside the measured one is shown again by R_calc after another
// Display item, until the parameter panel is entered.
TEST_F(measured_R, display_R_calc_shows_the_computed_R_again) {
  ASSERT_NO_FATAL_FAILURE(start_fresh(3, "7.5"));
  QAction* computed_item = opened_item("Rcalc1");
  ASSERT_NE(computed_item, nullptr);
  EXPECT_FALSE(computed_item->isVisible());

  start();
  const std::vector<double> computed = shown();
  ASSERT_NE(computed, file_R);
  opened_item("aw1")->trigger();
  ASSERT_NE(shown(), computed);
  ASSERT_TRUE(opened_item("Rcalc1")->isVisible());
  computed_item->trigger();
  EXPECT_EQ(shown(), computed);
  EXPECT_EQ(y_axis_caption, "Irradiance reflectance");
  EXPECT_EQ(meas_name, "Calculated spectrum");

  enter_parameter_panel();
  EXPECT_FALSE(opened_item("Rcalc1")->isVisible());
}

}  // namespace
}  // namespace kemu
