// "Data format" and "Manipulate measurements" on the bundled settings: an untouched OK changes
// nothing, a grid set in the dialog gives what the same grid in the settings file gives at
// start-up, refused grids and failing files change nothing and say why, and Cancel inside
// "Manipulate measurements" stays Cancel.
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <map>

#include "core/optics.h"
#include "dialogs/TFormDataFormat.h"
#include "dialogs/TFormDataFormatAdvanced.h"
#include "tests/gui/option_dialog_fixture.h"

namespace kemu::testing {
namespace {

using dialogs::option_dialog;
using dialogs::TFormDataFormat;
using dialogs::TFormDataFormatAdvanced;

const std::string coarse_grid = test_data("spectra/coarse_10nm.txt");  // 400-700 nm, 10 nm

// Fixture for TFormDataFormat tests: settings are loaded through start_with, files the dialogs
// would ask for are queued in platform_.p.open_results, and messages are collected in
// platform_.p.messages.
class data_format : public option_dialog_test {
 protected:
  // Answers the next modal dialog: clicks its OK or its Cancel once it runs.
  static void answer_next_dialog(bool ok, std::function<void(QDialog&)> before = {}) {
    // The zero-delay timer fires only when an event loop runs, which is the modal loop started by
    // the following click, so this must be called before that click. Each call answers exactly one
    // dialog.
    QTimer::singleShot(0, [ok, before] {
      // ASSERT_NE inside the lambda returns only from the lambda; the outer test continues and
      // fails on its own checks.
      auto* d = dynamic_cast<option_dialog*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      if (before) before(*d);
      (ok ? d->ButtonOK : d->ButtonCancel)->click();
    });
  }
  // Presses OK and requires result 1, printing the dialog's problem text on failure, then applies
  // the fields.
  static void ok_and_apply(TFormDataFormat& d) {
    d.ButtonOK->click();
    ASSERT_EQ(d.result(), 1) << d.problem_text().toStdString();
    ASSERT_TRUE(d.set_temp_parameters());
  }
};

TEST_F(data_format, untouched_ok_changes_nothing) {
  struct row {
    const char* what;
    std::function<void()> set;
  };
  // Each row changes the bundled settings in one way and then expects an untouched OK to give back
  // exactly the state it started from.
  const row rows[] = {
      {"bundled settings", [] {}},
      {"first wavelength 412.5", [] { lambda_min = 412.5; }},
      // A step that single precision cannot hold.
      {"step 0.1 in double precision",
       [] {
         lambda_min = 400;
         lambda_max = 450;
         lambda_step = 0.1;
       }},
      {"long names",
       [this] {
         x_axis->FName = long_named_copy("lambda.txt");
         dir_svInv = x_axis->FName + "_results";
         mask_ldBatch = long_named_copy("example_Rrs.txt");  // a file, not a mask
       }},
      {"grid from a long-named wavelength file",
       [this] {
         x_axis->FName = long_named_copy("lambda.txt");
         fl_x_file = true;
         // The dialog shows the file's range, but an untouched OK must keep lambda_min at 350.
         lambda_min = 350;  // the file's range is shown, the settings stay
       }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // Each row starts from the bundled settings, so changes made by an earlier row do not carry
    // over.
    start_with(source_settings());
    r.set();
    // The snapshot is taken only after spectra are loaded and fit ranges are set, so it matches
    // what start-up would have built from these settings.
    load_input_spectra();
    ASSERT_EQ(load_error_text, "");
    set_fit_ranges();
    const settings_picture before = picture();
    // mask_ldBatch is compared separately from picture(); in the "long names" row it holds a
    // single file.
    const std::string mask = mask_ldBatch;
    TFormDataFormat d;
    ok_and_apply(d);
    expect_same(picture(), before);
    EXPECT_EQ(mask_ldBatch, mask);
    EXPECT_TRUE(platform_.p.messages.empty());
  }
}

TEST_F(data_format, grid_set_in_the_dialog_equals_the_same_grid_at_start_up) {
  struct row {
    const char* what;
    // Settings-file entries keyed by number: `to` writes the variant whose start-up state is
    // expected, and `from` writes the state the dialog edits from.
    std::map<int, std::string> from, to;
    std::function<void(TFormDataFormat&)> edit;
  };
  const row rows[] = {
      {"computed 400-800 nm, 5 nm",
       {},
       {{226, "400"}, {227, "800"}, {228, "5"}},
       [](TFormDataFormat& d) {
         type(d, "EditXmin", "400");
         type(d, "EditXmax", "800");
         type(d, "EditDx", "5");
       }},
      {"to a wavelength file",
       {},
       {{7, coarse_grid}, {265, "1"}},
       [this](TFormDataFormat& d) {
         control<QCheckBox>(d, "CheckBoxFile")->click();
         // Queued answer for the file dialog that ButtonXfile opens next.
         platform_.p.open_results.push_back({coarse_grid});
         control<QPushButton>(d, "ButtonXfile")->click();
       }},
      // Same range and switch, only another file.
      {"another wavelength file",
       {{265, "1"}},
       {{7, coarse_grid}, {265, "1"}},
       [this](TFormDataFormat& d) {
         platform_.p.open_results.push_back({coarse_grid});
         control<QPushButton>(d, "ButtonXfile")->click();
       }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // Starts up once from the target variant to capture the expected state, then starts again from
    // the `from` variant for the dialog to edit.
    start_with(write_settings_variant(work_, r.to));
    const settings_picture expected = picture();
    start_with(write_settings_variant(work_, r.from));
    TFormDataFormat d;
    r.edit(d);
    ok_and_apply(d);
    expect_same(picture(), expected);
    EXPECT_TRUE(platform_.p.messages.empty());
  }
}

TEST_F(data_format, grids_that_cannot_be_built_are_refused_with_the_limit) {
  struct row {
    const char* xmin;
    const char* xmax;
    const char* dx;
    const char* message_part;
  };
  // The third grid would need (950 - 300) / 0.1 + 1 = 6501 channels, which is above the 1300
  // allowed.
  const row rows[] = {{"800", "400", "1", "must lie below the last"},
                      {"500", "500", "1", "must lie below the last"},
                      {"300", "950", "0.1", "at most 1300 channels"}};
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.xmin) + " " + r.xmax + " " + r.dx);
    // Each row must produce exactly one message, so earlier rows' messages are removed first.
    platform_.p.messages.clear();
    const settings_picture before = picture();
    TFormDataFormat d;
    type(d, "EditXmin", r.xmin);
    type(d, "EditXmax", r.xmax);
    type(d, "EditDx", r.dx);
    d.ButtonOK->click();
    EXPECT_NE(d.result(), 1);
    ASSERT_EQ(platform_.p.messages.size(), 1u);
    EXPECT_NE(platform_.p.messages[0].text.find(r.message_part), std::string::npos)
        << platform_.p.messages[0].text;
    // Applied anyway (the opener never does): the grid stays as it was.
    platform_.p.messages.clear();
    // Its return value is ignored; only the unchanged grid matters here.
    d.set_temp_parameters();
    expect_same(picture(), before);
  }
}

TEST_F(data_format, a_wavelength_file_that_fails_keeps_the_grid) {
  const settings_picture before = picture();
  TFormDataFormat d;
  control<QCheckBox>(d, "CheckBoxFile")->click();
  // The file does not exist; OK still succeeds, and the grid stays as it was, with one message
  // naming the file.
  platform_.p.open_results.push_back({work_.file("missing.txt")});
  control<QPushButton>(d, "ButtonXfile")->click();
  ok_and_apply(d);
  expect_same(picture(), before);
  ASSERT_EQ(platform_.p.messages.size(), 1u);
  EXPECT_NE(platform_.p.messages[0].text.find("missing.txt"), std::string::npos);
}

// Switches to click first, so that the edit is enabled.
using switches = std::vector<const char*>;

// Each row first makes a valid edit to Edit_dxs and then a bad one elsewhere; refusing OK must
// also keep dxs unchanged.
TEST_F(data_format, fields_are_checked_before_any_is_written) {
  struct row {
    switches first;
    const char* control;
    const char* text;
  };
  const row rows[] = {{{}, "EditXRd", "300"},
                      {{"Check_read_sun"}, "Edit_line_sun", "256"},
                      {{"CheckBoxFile"}, "EditXColumn", "256"},
                      {{"CheckBoxFile"}, "EditHeader", "70000"},
                      {{}, "EditHeaderRd", "-1"},
                      {{"CheckLoad", "Check_multi"}, "Edit_max_col", "2.5e"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.control);
    const settings_picture before = picture();
    TFormDataFormat d;
    type(d, "Edit_dxs", "5");
    // These boxes enable the edit under test; some rows need two.
    for (const char* box : r.first) control<QCheckBox>(d, box)->click();
    type(d, r.control, r.text);
    d.ButtonOK->click();
    EXPECT_NE(d.result(), 1);
    EXPECT_FALSE(d.problem_text().isEmpty());
    EXPECT_FALSE(d.set_temp_parameters());
    expect_same(picture(), before);
  }
}

TEST_F(data_format, edits_store_what_they_show) {
  struct row {
    switches first;
    const char* control;
    const char* text;
    std::function<double()> value;
    double expected;
  };
  // Edit_dxs at 0 or -3 and Edit_day at 0 or 366 are accepted with result 1, and the stored values
  // these rows expect are 1 and 100. Day 200 also sets the sun distance factor through
  // sun_distance_factor_of(200).
  const row rows[] = {
      {{}, "Edit_dxs", "0", [] { return dxs; }, 1},
      {{}, "Edit_dxs", "-3", [] { return dxs; }, 1},
      {{}, "Edit_day", "0", [] { return day_of_year; }, 100},
      {{}, "Edit_day", "366", [] { return day_of_year; }, 100},
      {{}, "Edit_day", "200", [] { return day_of_year; }, 200},
      {{}, "Edit_day", "200", [] { return sun_distance_factor; }, sun_distance_factor_of(200)},
      {{}, "EditHeaderRd", "3", [] { return measurement->Header; }, 3},
      {{}, "EditYRd", "4", [] { return measurement->YColumn; }, 4},
      {{"CheckLoad", "Check_multi"}, "Edit_max_col", "12", [] { return YColMax; }, 12},
      {{"Check_read_day"}, "Edit_column_day", "9", [] { return Yday; }, 9},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.control) + " = " + r.text);
    // Each row starts from the bundled settings, so the expected values do not depend on earlier
    // rows.
    start_with(source_settings());
    TFormDataFormat d;
    for (const char* box : r.first) control<QCheckBox>(d, box)->click();
    type(d, r.control, r.text);
    ok_and_apply(d);
    EXPECT_EQ(r.value(), r.expected);
  }
}

// A grid limit raises or lowers what is typed; the grid is then built on it.
TEST_F(data_format, grid_limits_apply_as_typed) {
  TFormDataFormat d;
  type(d, "EditXmin", "50");
  type(d, "EditXmax", "1200");
  type(d, "EditDx", "2");
  ok_and_apply(d);
  // 50 is raised to 100 and 1200 is lowered to 1000, so with a 2 nm step the grid has (1000 - 100)
  // / 2 + 1 = 451 channels.
  EXPECT_EQ(lambda_min, 100);
  EXPECT_EQ(lambda_max, 1000);
  EXPECT_EQ(Nchannels, 451);
}

TEST_F(data_format, batch_folder_takes_the_platform_separator) {
  TFormDataFormat d;
  control<QCheckBox>(d, "CheckLoad")->click();
  const std::string folder = work_.path();
  // The folder and mask come from the first file picked: b.dat gives "*.dat", and the second file
  // plays no part.
  platform_.p.open_results.push_back({folder + "/b.dat", folder + "/a.txt"});
  control<QPushButton>(d, "ButtonDirLoad")->click();
  EXPECT_EQ(control(d, "EditFilesLoad")->text(), "*.dat");
  ok_and_apply(d);
  // The stored mask joins the folder and the shown mask with path_separator, even though the
  // picked names used '/'.
  EXPECT_EQ(mask_ldBatch, folder + path_separator + "*.dat");
  EXPECT_TRUE(flag_readfile);
}

// File > Load leaves the loaded file as the mask: the dialog shows that file, not a mask it does
// not use; picking a file of that same folder makes the series take all files of its extension.
TEST_F(data_format, a_single_file_as_mask_is_shown_as_it_is_used) {
  const std::string folder = work_.path();
  // The mask is a single file, as File > Load leaves it, so the dialog shows that file's name.
  mask_ldBatch = folder + "/s1.txt";
  TFormDataFormat d;
  EXPECT_EQ(control(d, "EditFilesLoad")->text(), "s1.txt");
  control<QCheckBox>(d, "CheckLoad")->click();
  platform_.p.open_results.push_back({folder + "/s1.txt"});
  control<QPushButton>(d, "ButtonDirLoad")->click();
  // Picking a file in the same folder turns the mask into all files with that file's extension.
  EXPECT_EQ(control(d, "EditFilesLoad")->text(), "*.txt");
  ok_and_apply(d);
  EXPECT_EQ(mask_ldBatch, folder + path_separator + "*.txt");
}

TEST_F(data_format, x_values_from_file_show_the_files_range) {
  TFormDataFormat d;
  auto* from_file = control<QCheckBox>(d, "CheckBoxFile");
  type(d, "EditXmin", "500");
  from_file->click();
  // Switching to a wavelength file replaces the typed 500 with the file's range and disables the
  // range edits, while the header edit stays enabled.
  EXPECT_EQ(control(d, "EditXmin")->text(), "300.0");
  EXPECT_EQ(control(d, "EditXmax")->text(), "950.0");
  EXPECT_FALSE(control(d, "EditXmin")->isEnabled());
  EXPECT_TRUE(control(d, "EditHeader")->isEnabled());
  from_file->click();
  // Switching back keeps the file's range in the edit and enables it again.
  EXPECT_EQ(control(d, "EditXmin")->text(), "300.0");
  EXPECT_TRUE(control(d, "EditXmin")->isEnabled());
}

TEST_F(data_format, cancel_inside_manipulate_measurements_stays_cancel) {
  const settings_picture before = picture();
  TFormDataFormat d;
  // The inner dialog changes a switch and then cancels, so neither the switch nor the outer check
  // box may change.
  answer_next_dialog(false, [](QDialog& inner) {
    EXPECT_EQ(inner.windowTitle(), "Manipulate measurements");
    control<QCheckBox>(inner, "CheckBoxMultiply")->click();
  });
  control<QPushButton>(d, "ButtonManipulate")->click();
  EXPECT_EQ(d.result(), 0);  // still open
  EXPECT_FALSE(control<QCheckBox>(d, "CheckManipulate")->isChecked());
  EXPECT_FALSE(fl_scale);
  d.ButtonCancel->click();
  // Cancel on the outer dialog gives 2, and the settings match the snapshot.
  EXPECT_EQ(d.result(), 2);
  expect_same(picture(), before);
}

TEST_F(data_format, manipulate_measurements_applies_at_once_and_keeps_a_failing_file) {
  const Attr_spec scale_before = *scale;
  TFormDataFormat d;
  const std::string missing = work_.file("missing_scale.txt");
  // Here the inner dialog picks a missing scale file and confirms with OK.
  answer_next_dialog(true, [missing, this](QDialog& inner) {
    control<QCheckBox>(inner, "CheckBoxMultiply")->click();
    platform_.p.open_results.push_back({missing});
    control<QPushButton>(inner, "ButtonScaleFile")->click();
  });
  control<QPushButton>(d, "ButtonManipulate")->click();
  EXPECT_EQ(d.result(), 0);
  // OK in the inner dialog applies at once, while the outer dialog is still open (result 0).
  EXPECT_TRUE(fl_scale);
  EXPECT_TRUE(control<QCheckBox>(d, "CheckManipulate")->isChecked());
  // The failing file leaves the scale's name and values as they were, and one message names the
  // file.
  EXPECT_EQ(scale->FName, scale_before.FName);
  EXPECT_TRUE(scale->y == scale_before.y);
  ASSERT_EQ(platform_.p.messages.size(), 1u);
  EXPECT_NE(platform_.p.messages[0].text.find(missing), std::string::npos);

  // The check box only shows the switches.
  auto* manipulate = control<QCheckBox>(d, "CheckManipulate");
  // The check box only reflects the inner dialog's switches, so clicking it leaves it checked.
  manipulate->click();
  EXPECT_TRUE(manipulate->isChecked());
}

TEST_F(data_format, manipulate_measurements_reads_a_new_offset_file) {
  const std::string other = long_named_copy("noise.txt");
  TFormDataFormatAdvanced inner;
  // The offset file button stays disabled until CheckBoxAdd is clicked.
  EXPECT_FALSE(control<QPushButton>(inner, "ButtonOffsetFile")->isEnabled());
  control<QCheckBox>(inner, "CheckBoxAdd")->click();
  platform_.p.open_results.push_back({other});
  control<QPushButton>(inner, "ButtonOffsetFile")->click();
  inner.ButtonOK->click();
  ASSERT_TRUE(inner.set_temp_parameters());
  EXPECT_TRUE(fl_offset);
  EXPECT_EQ(offset->FName, other);
  // y[1] holds the second value read from the newly picked offset file.
  EXPECT_EQ(offset->y[1], 0.0001);
}

}  // namespace
}  // namespace kemu::testing
