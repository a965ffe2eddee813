// The errors of Options > Forward calculation in the spectra that a forward series saves, the
// window run through its dialog and Start: each computed spectrum gets the offset added and is
// multiplied by the scale (constants or spectra from files), and then loses radiometric
// resolution, against the same series without errors on a fresh start; and a fitted series whose
// spectra a huge scale makes fits end not finite, after a good one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/state.h"
#include "core/text_file.h"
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

// The files of a saved, fitted series of four spectra, by name below the program's folder.
std::map<std::string, std::string> series_files(const testing::temp_folder& tmp) {
  std::map<std::string, std::string> files;
  for (const char* name :
       {"results_forward/B1.fwd", "results_forward/B2.fwd", "results_forward/B3.fwd",
        "results_forward/B4.fwd", "results_forward/CHANGES.TXT", "results_forward/KEMU4.INI",
        "results_fits/FITPARS.TXT"})
    files[name] = testing::read_file(tmp.file(name));
  return files;
}

// A good series of four spectra, fitted and saved; then the same series with its spectra scaled
// by so much that some fits or all end not finite. The series computes every spectrum and fits
// each; those whose fits end not finite are named in one warning and in FITPARS.TXT, which ends
// with its summary, as the list file ends with its time line. When no fit gives a result the
// series writes nothing, and the good series' files stay as they were.
TEST_F(forward_series_errors, fits_that_end_not_finite_are_named_and_the_series_is_finished) {
  const struct {
    const char* what;
    const char* row_parameter;  // 7 C_X, 9 C_Y, from 1 to 40
    const char* scale;
    std::vector<int> not_finite;  // spectra 1 to 4
  } cases[] = {
      {"from B2 on", "7", "1e155", {2, 3, 4}},
      {"the first alone", "9", "3e155", {1}},
      {"every fit", "7", "1e157", {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start_again_on({{274, "1"},
                    {278, "1"},
                    {317, c.row_parameter},
                    {318, "0"},
                    {320, "1"},
                    {323, "40"},
                    {326, "4"}});
    QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);
    ASSERT_TRUE(screen.p.messages.empty()) << screen.p.messages[0].text;
    const std::map<std::string, std::string> good = series_files(tmp);

    forward_settings([&c](TFormData& d) { switch_on(d, 2, c.scale); });
    QTest::mouseClick(form->Controls.StartButton, Qt::LeftButton);

    // The closing warning: the spectra not fitted, with the values of the row, then whether the
    // series wrote nothing.
    const bool nothing_fitted = c.not_finite.size() == 4;
    std::vector<std::string> due = {"These spectra were not fitted: "};
    for (int k : c.not_finite) due.push_back("B" + std::to_string(k) + " (");
    if (nothing_fitted) due.insert(due.end(), {"", "No spectrum of the series was fitted: "});
    EXPECT_EQ(screen.p.messages.size(), 1u);
    const std::vector<std::string> message = screen.p.messages.empty()
                                                 ? std::vector<std::string>{}
                                                 : split_lines(screen.p.messages.back().text);
    screen.p.messages.clear();
    EXPECT_EQ(message.size(), due.size());
    for (std::size_t n = 0; n < std::min(message.size(), due.size()); ++n)
      EXPECT_EQ(message[n].rfind(due[n], 0), 0u) << message[n];

    const std::map<std::string, std::string> now = series_files(tmp);
    if (nothing_fitted) {
      for (const auto& [name, text] : good) EXPECT_TRUE(now.at(name) == text) << name << " changed";
      continue;
    }
    for (const auto& [name, text] : good)
      if (name != "results_forward/CHANGES.TXT")
        EXPECT_FALSE(now.at(name) == text) << name << " is the earlier one";
    const std::vector<std::string> list =
        testing::crlf_lines(now.at("results_forward/CHANGES.TXT"));
    EXPECT_NE(std::find(list.begin(), list.end(), "    B4.fwd     40.00"), list.end());
    EXPECT_EQ(list.back().rfind("Calculation time = ", 0), 0u) << list.back();
    // FITPARS.TXT: a line for each spectrum, a fit's or the reason for none, then the summary.
    std::vector<std::string> rows, due_rows;
    for (const std::string& l : testing::crlf_lines(now.at("results_fits/FITPARS.TXT")))
      if (l.rfind("B", 0) == 0 || l.rfind("mean=", 0) == 0 || l.rfind("max=", 0) == 0)
        rows.push_back(l.substr(0, l.find('\t') + 1) +
                       (l.find("\tnot fitted: ") != std::string::npos ? "not fitted" : ""));
    for (int k = 1; k <= 4; ++k) {
      const bool fitted =
          std::find(c.not_finite.begin(), c.not_finite.end(), k) == c.not_finite.end();
      due_rows.push_back("B" + std::to_string(k) + "\t" + (fitted ? "" : "not fitted"));
    }
    due_rows.insert(due_rows.end(), {"mean=\t", "max=\t"});
    EXPECT_EQ(rows, due_rows);
  }
}

}  // namespace
}  // namespace kemu
