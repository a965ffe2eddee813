// "Forward calculation settings": values shown uncut, untouched OK and Cancel change nothing, the
// enable rules of the error groups, and the noise, offset and scale files read whenever their name,
// header lines or columns change (a file that fails keeps its spectrum and is reported).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

#include "core/paths.h"
#include "core/settings_reader.h"
#include "core/spectrum_files.h"
#include "dialogs/TFormData.h"
#include "tests/support/application_qt.h"
#include "tests/support/bundled_start.h"
#include "tests/support/dialog_input_qt.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/test_support.h"

namespace kemu::dialogs {
namespace {

// What the dialog may change: its settings and the three spectra with their file settings.
std::vector<std::string> forward_settings_state() {
  // Builds one string per setting, so that comparing two snapshots shows exactly which setting
  // changed.
  std::vector<std::string> s;
  auto add = [&s](const std::string& name, double v) {
    char buf[64];
    // "%.17g" prints enough digits to tell any two doubles apart, so a value rounded by the dialog
    // (0.012345 read back as 0.01235, say) changes the snapshot.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    s.push_back(name + "=" + buf);
  };
  // Each flag goes through add as a double, so it prints as 0 or 1.
  for (const auto& [name, flag] :
       std::initializer_list<std::pair<const char*, bool>>{{"fl_b_SaveFwd", fl_b_SaveFwd},
                                                           {"fl_sv_table", fl_sv_table},
                                                           {"fl_radiom", fl_radiom},
                                                           {"fl_noise", fl_noise},
                                                           {"fl_noise_c", fl_noise_c},
                                                           {"fl_offset", fl_offset},
                                                           {"fl_offset_c", fl_offset_c},
                                                           {"fl_scale", fl_scale},
                                                           {"fl_scale_c", fl_scale_c}})
    add(name, flag);
  add("dynamics", dynamics);
  add("noise_value", noise_value);
  add("ofs_value", ofs_value);
  add("scale_value", scale_value);
  // For each of the three spectra, the file settings go on one line and then each channel from 1
  // to Nchannels is added. A file that is read again, or one that fails to load, therefore shows
  // in the snapshot.
  for (const Attr_spec* r : {noise, offset, scale}) {
    s.push_back(r->FName + " " + std::to_string(r->Header) + " " + std::to_string(r->XColumn) +
                " " + std::to_string(r->YColumn) + " " + r->ParText);
    for (int k = 1; k <= Nchannels; ++k) add(r->FName, r->y[k]);
  }
  return s;
}

using testing::type_into;

// Each test starts from the bundled settings copied into its own temp folder, with a scripted
// platform that answers file dialogs and records messages.
class forward_settings_test : public testing::state_test {
 protected:
  void SetUp() override {
    testing::ensure_application();
    state_test::SetUp();
    // ASSERT_NO_FATAL_FAILURE ends SetUp as soon as the bundled start fails, so a test never runs
    // on half-loaded settings.
    ASSERT_NO_FATAL_FAILURE(testing::start_on_bundled_settings(tmp));
    // Every group on, so that its controls take input: noise constant, offset and scale from file.
    fl_radiom = fl_noise = fl_offset = fl_scale = true;
    // With noise constant, its value edit takes input. With offset and scale read from file, their
    // file, header and column edits take input.
    fl_noise_c = true;
    fl_offset_c = fl_scale_c = false;
  }
  void TearDown() override { program_folder.clear(); }
  template <class T>
  static T* child(const TFormData& d, const char* name) {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value; a missing name is reported and nullptr comes back.
    T* w = d.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  testing::temp_folder tmp;
  testing::scoped_platform platform;
};

// Sets values that a short number format would cut, then checks that each edit shows them in full
// and that OK with no edits writes back a state equal to the snapshot, down to the last digit.
TEST_F(forward_settings_test, values_are_shown_uncut_and_untouched_ok_changes_nothing) {
  noise_value = 0.012345;
  dynamics = 1e-12;
  ofs_value = -0.00025;
  const std::vector<std::string> before = forward_settings_state();
  TFormData d;
  EXPECT_EQ(d.windowTitle(), "Forward calculation settings");
  EXPECT_EQ(child<QLineEdit>(d, "EditNoise")->text(), "0.012345");
  EXPECT_EQ(child<QLineEdit>(d, "EditRadiom")->text(), "1e-12");
  EXPECT_EQ(child<QLineEdit>(d, "Edit_offset")->text(), "-0.00025");
  EXPECT_EQ(d.NMax->text(), "131");
  EXPECT_EQ(child<QLineEdit>(d, "Edit_scale_file")->text(), QString::fromStdString(scale->FName));
  d.ButtonOK->click();
  // A result of 1 means the dialog was accepted.
  EXPECT_EQ(d.result(), 1);
  // write_back stores the dialog's fields into the settings and returns false when it refuses.
  ASSERT_TRUE(d.write_back());
  EXPECT_EQ(forward_settings_state(), before);
  EXPECT_TRUE(platform.p.messages.empty());
}

// Edits every kind of control (a number, a column, a file name, a radio button and each check
// box), then cancels; nothing may reach the settings.
TEST_F(forward_settings_test, cancel_after_edits_changes_nothing) {
  const std::vector<std::string> before = forward_settings_state();
  TFormData d;
  type_into(child<QLineEdit>(d, "EditNoise"), "0.5");
  type_into(child<QLineEdit>(d, "Edit_Y_offsetfile"), "3");
  // The scripted platform answers the next file dialog with this path, so it has to be queued
  // before the button is clicked.
  platform.p.open_results.push_back({testing::bin_dir() + "/data/aY.txt"});
  child<QPushButton>(d, "Button_set_scalefile")->click();
  // Makes sure the file name really changed in the dialog, so the unchanged snapshot after Cancel
  // shows that Cancel discarded it.
  ASSERT_NE(child<QLineEdit>(d, "Edit_scale_file")->text().toStdString(), scale->FName);
  child<QRadioButton>(d, "Radio_noise_from_file")->click();
  for (const char* box :
       {"CheckSvFw", "CheckSvTable", "Check_Radiom", "Check_Noise", "Check_offset", "Check_scale"})
    child<QCheckBox>(d, box)->click();
  d.ButtonCancel->click();
  EXPECT_EQ(d.result(), 2);
  EXPECT_EQ(forward_settings_state(), before);
}

// Each case gives the group's on and constant flags and which controls must then be enabled. Off
// disables everything but the check box; on with constant enables value and radios; on from file
// enables radios and file controls.
TEST_F(forward_settings_test, enable_rules_of_an_error_group) {
  struct rule_case {
    bool on, constant;
    bool value, radios, file;  // enabled: value text and edit, radio buttons, file controls
  };
  const rule_case cases[] = {
      {false, true, false, false, false},
      {false, false, false, false, false},
      {true, true, true, true, false},
      {true, false, false, true, true},
  };
  for (const rule_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.on) + std::to_string(c.constant));
    fl_offset = c.on;
    fl_offset_c = c.constant;
    TFormData d;
    // Index 1 is the group that fl_offset and fl_offset_c drive in this test.
    const TFormData::error_group& g = d.groups[1];
    // The check box stays enabled in every case, so the user can always turn the group back on.
    EXPECT_TRUE(g.check->isEnabled());
    EXPECT_EQ(g.value_text->isEnabled(), c.value);
    EXPECT_EQ(g.value->isEnabled(), c.value);
    EXPECT_EQ(g.constant->isEnabled(), c.radios);
    EXPECT_EQ(g.from_file->isEnabled(), c.radios);
    for (QWidget* w : std::initializer_list<QWidget*>{g.file, g.set, g.header, g.x_column,
                                                      g.y_column, g.column_texts[2]})
      EXPECT_EQ(w->isEnabled(), c.file) << w->objectName().toStdString();
    // The user's click runs the same rule.
    g.check->click();
    // The click flips the group on or off, so the radio buttons end up the other way round.
    // Example: the case {false, true} has radios disabled, and after the click they are enabled.
    EXPECT_EQ(g.constant->isEnabled(), !c.radios);
  }
  // The radiometric step has no radio buttons; its edit simply follows its check box.
  fl_radiom = false;
  TFormData d;
  EXPECT_FALSE(d.EditRadiom->isEnabled());
  d.Check_Radiom->click();
  EXPECT_TRUE(d.EditRadiom->isEnabled());
}

// Each case builds the expected snapshot by making the change directly and loading the spectra as
// a fresh start would. It then starts again, makes the same change through the dialog and compares
// the two.
TEST_F(forward_settings_test, files_are_read_when_name_header_or_column_changed) {
  const std::string aY_file = testing::bin_dir() + "/data/aY.txt";
  struct file_case {
    const char* what;
    std::function<void(TFormData&)> edit;
    std::function<void()> same_settings;  // the change made directly, for a fresh load
  };
  const std::vector<file_case> cases = {
      {"new scale file",
       [&](TFormData& d) {
         platform.p.open_results.push_back({aY_file});
         child<QPushButton>(d, "Button_set_scalefile")->click();
       },
       [&] { scale->FName = aY_file; }},
      {"header lines only",
       [&](TFormData& d) { type_into(child<QLineEdit>(d, "Edit_Header_offsetfile"), "200"); },
       [] { offset->Header = 200; }},
      {"y column only",
       [&](TFormData& d) { type_into(child<QLineEdit>(d, "Edit_Y_scalefile"), "1"); },
       [] { scale->YColumn = 1; }},
  };
  // A file that is not constant, so that other header lines give other values.
  const auto varying_offset = [&] {
    // aY.txt has values that vary, so reading it with 200 header lines gives other numbers than
    // the default, and a header change that is not read again would show.
    offset->FName = aY_file;
    ASSERT_TRUE(load_spectrum(*offset));
  };
  for (const file_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Calling SetUp again restarts from the bundled settings, so each case starts from the same
    // state.
    SetUp();
    varying_offset();
    c.same_settings();
    // Reads the spectra files under the changed settings, giving the values the dialog must reach.
    load_input_spectra();
    const std::vector<std::string> expected = forward_settings_state();
    // Starts again so the dialog opens on the unchanged settings, with the same varying offset
    // file.
    SetUp();
    varying_offset();
    TFormData d;
    c.edit(d);
    d.ButtonOK->click();
    ASSERT_TRUE(d.write_back());
    EXPECT_EQ(forward_settings_state(), expected);
    EXPECT_TRUE(platform.p.messages.empty());
  }
}

// Picks a file that does not exist. The dialog shows its name, but after OK the offset spectrum
// and its stored file name stay as they were, and exactly one message names the path.
TEST_F(forward_settings_test, file_that_cannot_be_read_keeps_its_spectrum_and_is_reported) {
  const std::vector<std::string> before = forward_settings_state();
  const std::string missing = tmp.file("missing.txt");
  TFormData d;
  platform.p.open_results.push_back({missing});
  child<QPushButton>(d, "Button_set_offsetfile")->click();
  EXPECT_EQ(child<QLineEdit>(d, "Edit_offset_file")->text(), QString::fromStdString(missing));
  // A cancelled file dialog leaves the name.
  child<QPushButton>(d, "Button_set_scalefile")->click();
  // No answer is queued for this file dialog.
  EXPECT_EQ(child<QLineEdit>(d, "Edit_scale_file")->text(), QString::fromStdString(scale->FName));
  d.ButtonOK->click();
  ASSERT_TRUE(d.write_back());
  EXPECT_EQ(forward_settings_state(), before);
  // Only the failed offset file is reported; the cancelled scale dialog adds no message.
  ASSERT_EQ(platform.p.messages.size(), 1u);
  EXPECT_NE(platform.p.messages[0].text.find(missing), std::string::npos);
}

// Each case first makes a valid change, then types one bad value. OK must refuse, name the
// problem, and store neither change.
TEST_F(forward_settings_test, an_invalid_field_refuses_ok_and_writes_nothing) {
  struct bad_case {
    const char* edit;
    const char* text;
    const char* problem;
  };
  const bad_case cases[] = {
      {"Edit_Y_offsetfile", "300", "y column of the offset file must lie between 1 and 255"},
      {"Edit_Header_scalefile", "70000", "header lines of the scale file must lie between"},
      {"EditNoise", "", "noise standard deviation: a number is missing"},
      {"EditRadiom", "1,5", "radiometric resolution step: \"1,5\" is not a number"},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.edit);
    SetUp();
    // Taken after SetUp, so each case compares against its own fresh start.
    const std::vector<std::string> before = forward_settings_state();
    TFormData d;
    d.CheckSvFw->click();  // a valid change before the bad one
    type_into(child<QLineEdit>(d, c.edit), c.text);
    d.ButtonOK->click();
    // Any result other than 1 counts, since the refused dialog is not accepted.
    EXPECT_NE(d.result(), 1);
    EXPECT_NE(d.problem_text().toStdString().find(c.problem), std::string::npos)
        << d.problem_text().toStdString();
    EXPECT_FALSE(d.write_back());
    EXPECT_EQ(forward_settings_state(), before);
  }
}

// A typed 0 is stored as 1e-12 rather than zero, and the radiometric switch stays on.
TEST_F(forward_settings_test, a_resolution_step_of_zero_is_stored_as_the_smallest_step) {
  TFormData d;
  type_into(d.EditRadiom, "0");
  d.ButtonOK->click();
  ASSERT_TRUE(d.write_back());
  EXPECT_EQ(dynamics, 1e-12);
  EXPECT_TRUE(fl_radiom);
}

}  // namespace
}  // namespace kemu::dialogs
