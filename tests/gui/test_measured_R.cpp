// The measured irradiance reflectance that the bundled settings switch on (data\R.txt, read by the
// fluorescence part of the irradiance below the surface) keeps the file's values: a forward R has
// a record of its own. A forward R in the window, then a forward Rrs, gives the Rrs of a fresh
// start, and the R of a fresh start is the same R again.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace kemu
