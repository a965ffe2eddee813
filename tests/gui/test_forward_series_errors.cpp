// The errors of Options > Forward calculation in the spectra that a forward series saves, the
// window run through its dialog and Start: each computed spectrum gets the offset added and is
// multiplied by the scale (constants or spectra from files), and then loses radiometric
// resolution, against the same series without errors on a fresh start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/state.h"
#include "dialogs/TFormData.h"
#include "main/main_window.h"
#include "main/startup.h"
#include "tests/support/dialog_input_qt.h"
#include "tests/support/fresh_window.h"

namespace kemu {
namespace {

using dialogs::TFormData;

// One channel of a saved spectrum.
struct channel {
  double nm, value;
};

class forward_series_errors : public testing::fresh_window {
 protected:
  void SetUp() override {
    fresh_window::SetUp();
    // A wavelength-dependent offset and scale of the user's.
    std::string offset_file = "offset of the user\r\n", scale_file = "scale of the user\r\n";
    for (int nm = 300; nm <= 1000; ++nm) {
      offset_file += std::to_string(nm) + "\t" + std::to_string(nm * 1e-6) + "\r\n";
      scale_file += std::to_string(nm) + "\t" + std::to_string(1 + nm / 1000.0) + "\r\n";
    }
    testing::write_file(tmp.file("data/offset_own.txt"), offset_file);
    testing::write_file(tmp.file("data/scale_own.txt"), scale_file);
  }

  // A fresh start on the bundled settings with one spectrum per series, saved, and the user's
  // offset and scale files.
  void start_fresh() {
    start_again_on({{13, "data\\offset_own.txt"},
                    {19, "data\\scale_own.txt"},
                    {274, "1"},
                    {317, "0"},
                    {318, "0"}});
  }
  // Options > Forward calculation, `edit` in the dialog, OK.
  void forward_settings(std::function<void(TFormData&)> edit) {
    QTimer::singleShot(0, [edit] {
      if (auto* d = dynamic_cast<TFormData*>(QApplication::activeModalWidget())) {
        edit(*d);
        d->ButtonOK->click();
      }
    });
    form->OptionsMenu.Data1->trigger();
  }
  // Start; the channels of the series' one saved spectrum.
  std::vector<channel> start() {
    QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
    for (const auto& m : screen.p.messages) ADD_FAILURE() << m.caption << ": " << m.text;
    screen.p.messages.clear();
    std::vector<channel> out;
    const std::vector<std::string> lines =
        testing::crlf_lines(testing::read_file(tmp.file("results_forward/B1.fwd")));
    for (std::size_t k = 10; k < lines.size(); ++k) {
      std::istringstream in(lines[k]);
      channel c{};
      if (in >> c.nm >> c.value) out.push_back(c);
    }
    return out;
  }
};

// Switches a group (1 offset, 2 scale) on, with its constant or its file.
void switch_on(TFormData& d, int g, const char* constant) {
  TFormData::error_group& group = d.groups[g];
  if (!group.check->isChecked()) group.check->click();
  if (constant) {
    group.constant->click();
    testing::type_into(group.value, constant);
  } else {
    group.from_file->click();
  }
}

TEST_F(forward_series_errors, the_saved_spectra_hold_offset_and_scale_then_the_resolution) {
  start_fresh();
  const std::vector<channel> plain = start();
  ASSERT_GT(plain.size(), 300u);

  const struct {
    const char* what;
    const char* offset;  // nullptr: the user's offset file
    const char* scale;
    double resolution;  // 0: full resolution
    // The spectrum due before the resolution, from the spectrum without errors.
    std::function<double(double nm, double v)> expected;
  } cases[] = {
      {"constants", "0.001", "2", 0, [](double, double v) { return (v + 0.001) * 2; }},
      {"files", nullptr, nullptr, 0,
       [](double nm, double v) { return (v + nm * 1e-6) * (1 + nm / 1000); }},
      // Resolution first would give values 0.0006 off the steps of 0.001.
      {"constants, then the resolution", "0.0003", "2", 0.001,
       [](double, double v) { return (v + 0.0003) * 2; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start_fresh();
    forward_settings([&c](TFormData& d) {
      switch_on(d, 1, c.offset);
      switch_on(d, 2, c.scale);
      if (c.resolution > 0) {
        d.Check_Radiom->click();
        testing::type_into(d.EditRadiom, QString::number(c.resolution));
      }
    });
    ASSERT_TRUE(fl_offset && fl_scale);
    const std::vector<channel> saved = start();
    ASSERT_EQ(saved.size(), plain.size());
    int differing = 0;
    for (std::size_t k = 0; k < saved.size(); ++k) {
      // The files hold four digits; a resolution step moves a value by up to half a step.
      const double due = c.expected(plain[k].nm, plain[k].value);
      const double v = saved[k].value;
      const bool on_step = c.resolution == 0 ||
                           std::fabs(v / c.resolution - std::nearbyint(v / c.resolution)) < 1e-6;
      if ((!on_step || std::fabs(v - due) > c.resolution / 2 + 1e-3 * std::fabs(due)) &&
          ++differing <= 3)
        ADD_FAILURE() << plain[k].nm << " nm: " << v << ", due " << due;
    }
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
}  // namespace kemu
