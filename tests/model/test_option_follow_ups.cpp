// The follow-ups of the option dialogs on the bundled data set: a grid change gives what the same
// grid in the settings file gives at start-up, refused grids and files that fail leave the state
// as it was with a message, and spectrum files are read again only into a copy.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/paths.h"
#include "core/settings_reader.h"
#include "core/spectrum_files.h"
#include "model/fit_engine.h"
#include "model/option_follow_ups.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/test_support.h"

namespace kemu::testing {
namespace {

// What a grid change may touch.
struct grid_picture {
  // Each field is something a grid change may touch. values and names hold one entry per record
  // that picture() lists, in the same order, so index k names the same record in two pictures.
  int channels;
  std::vector<spektrum> values;
  std::vector<std::string> names;
  checked_array<int, 1, 4> fit_lo, fit_hi;
  int range_lo, range_hi;
  wavelength_grid grid;
  // The defaulted equality is not what the tests use: expect_same compares field by field, so a
  // failure names the part that differs and the first channel where a record differs.
  bool operator==(const grid_picture&) const = default;
};

// Values are compared over channels 1 to max_channels, not just the current Nchannels, so values
// left beyond the end of a grid also count as differences. Both pictures come from picture(),
// which always lists the same 15 records, so b has as many records as a.
void expect_same(const grid_picture& a, const grid_picture& b) {
  EXPECT_EQ(a.channels, b.channels);
  EXPECT_EQ(a.names, b.names);
  EXPECT_EQ(a.fit_lo, b.fit_lo);
  EXPECT_EQ(a.fit_hi, b.fit_hi);
  EXPECT_EQ(a.range_lo, b.range_lo);
  EXPECT_EQ(a.range_hi, b.range_hi);
  EXPECT_TRUE(a.grid == b.grid);
  for (std::size_t k = 0; k < a.values.size(); ++k)
    for (int ch = 1; ch <= max_channels; ++ch)
      if (a.values[k][ch] != b.values[k][ch]) {
        // The break ends the channel loop, so each record reports at most its first differing
        // channel.
        ADD_FAILURE() << "record " << k << " channel " << ch << ": " << a.values[k][ch]
                      << " != " << b.values[k][ch];
        break;
      }
}

grid_picture picture() {
  // The braces follow the field order: channel count, two empty lists that the loop fills, fit
  // channels, range channels, then the grid.
  grid_picture p{Nchannels,  {},           {},           fit_ch_min,
                 fit_ch_max, range_ch_min, range_ch_max, current_grid()};
  for (Attr_spec* r : {x_axis, aW, E0, aP[0], albedo[3], aD, aY, bbW, bbS, Ed, gew, offset, scale,
                       measurement, spec[1]}) {
    p.values.push_back(r->y);
    p.names.push_back(r->FName);
  }
  return p;
}

const std::string coarse_grid = test_data("spectra/coarse_10nm.txt");  // 400-700 nm, 10 nm
// This path is not expected to exist, so reading it fails; the message checks below search for
// this name.
const std::string missing_file = "/nonexistent/kemu_missing.txt";

class option_follow_ups : public state_test {
 protected:
  void SetUp() override {
    state_test::SetUp();
    // program_folder is saved before start_with changes it, and TearDown puts it back for the
    // tests that follow.
    saved_folder_ = program_folder;
    start_with({});
  }
  void TearDown() override { program_folder = saved_folder_; }
  // The state that a start on the bundled settings with `rows` changed leaves.
  void start_with(const std::map<int, std::string>& rows) {
    // The state is reset first, so nothing from a previous start survives into the picture taken
    // afterwards.
    reset_state();
    program_folder = program_.path();
    ASSERT_TRUE(read_INI_file(write_settings_variant(settings_, rows), false));
    load_input_spectra();
    // A start counts only if the input spectra loaded with no error text; set_fit_ranges then runs
    // on the grid that was loaded.
    ASSERT_EQ(load_error_text, "");
    set_fit_ranges();
  }
  program_folder_copy program_;
  temp_folder settings_;
  // The scripted platform collects the messages that the tests count and search.
  scoped_platform platform_;

 private:
  std::string saved_folder_;
};

// Each row starts with its `to` settings to record the expected picture, starts again with `from`,
// then changes only the grid.
TEST_F(option_follow_ups, grid_change_equals_the_same_grid_at_start_up) {
  struct row {
    const char* what;
    std::map<int, std::string> from, to;
  };
  const row rows[] = {
      {"computed grid 400-800 nm, 5 nm", {}, {{226, "400"}, {227, "800"}, {228, "5"}}},
      {"to a wavelength file", {}, {{7, coarse_grid}, {265, "1"}}},
      // Only the file name differs: a new file is a new grid.
      {"another wavelength file", {{265, "1"}}, {{7, coarse_grid}, {265, "1"}}},
      {"back to a computed grid", {{7, coarse_grid}, {265, "1"}}, {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    start_with(r.to);
    const grid_picture expected = picture();
    start_with(r.from);
    // The grids must differ; otherwise the comparison after the change would hold without
    // change_grid doing anything.
    ASSERT_NE(picture().grid, expected.grid);
    EXPECT_TRUE(change_grid(expected.grid));
    expect_same(picture(), expected);
    // A grid that is accepted produces no message.
    EXPECT_TRUE(platform_.p.messages.empty());
  }
}

TEST_F(option_follow_ups, measurement_goes_onto_the_new_grid_and_the_plot_empties) {
  // Both spectra are 2 × wavelength, a straight line, and the test expects exactly 2 × wavelength
  // at every channel of the new grid.
  for (int k = 1; k <= Nchannels; ++k) measurement->y[k] = spec[1]->y[k] = 2 * x_axis->y[k];
  nspectra = 2;
  wavelength_grid g = current_grid();
  g.min = 400;
  g.max = 800;
  g.step = 5;
  ASSERT_TRUE(change_grid(g));
  // 400 to 800 nm in 5 nm steps: (800 − 400)/5 + 1 = 81 channels.
  ASSERT_EQ(Nchannels, 81);
  for (int k = 1; k <= Nchannels; ++k) {
    EXPECT_EQ(measurement->y[k], 2 * x_axis->y[k]) << k;
    EXPECT_EQ(spec[1]->y[k], 2 * x_axis->y[k]) << k;
  }
  EXPECT_EQ(nspectra, 0);
}

TEST_F(option_follow_ups, refused_or_failing_grids_change_nothing_and_say_why) {
  struct row {
    const char* what;
    double min, max, step;
    bool from_file;
    std::string file;
    std::string message_part;
  };
  const row rows[] = {
      {"first above last", 800, 400, 1, false, "", "must lie below the last"},
      {"first equals last", 500, 500, 1, false, "", "must lie below the last"},
      {"too many channels", 300, 950, 0.1, false, "", "at most 1300 channels"},
      {"no step", 300, 950, 0, false, "", "must be above 0"},
      {"wavelength file missing", 300, 950, 1, true, missing_file, "not found"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    platform_.p.messages.clear();
    const grid_picture before = picture();
    wavelength_grid g = current_grid();
    g.min = r.min;
    g.max = r.max;
    g.step = r.step;
    g.from_file = r.from_file;
    if (!r.file.empty()) g.file.FName = r.file;
    // grid_problem finds fault only with the computed grids; the file row passes this check and is
    // refused only when change_grid cannot read the file.
    EXPECT_EQ(grid_problem(g).empty(), r.from_file);
    EXPECT_FALSE(change_grid(g));
    expect_same(picture(), before);
    ASSERT_EQ(platform_.p.messages.size(), 1u);
    EXPECT_NE(platform_.p.messages[0].text.find(r.message_part), std::string::npos)
        << platform_.p.messages[0].text;
  }
}

TEST_F(option_follow_ups, grid_limit_is_1300_channels) {
  // 300 to 1599 nm in 1 nm steps is 1300 channels and is accepted; ending at 1600 nm gives 1301
  // and is refused.
  EXPECT_EQ(grid_problem({300, 1599, 1, 3, false, false, {}}), "");
  EXPECT_NE(grid_problem({300, 1600, 1, 3, false, false, {}}), "");
}

// A file that fails keeps the spectrum in use with its source; a file that reads replaces it.
TEST_F(option_follow_ups, spectrum_files_read_again_only_into_a_copy) {
  struct row {
    const char* what;
    Attr_spec* record;
    bool fit_tuning;  // else "Manipulate measurements"
    std::string file;
    bool reads;
  };
  const std::string flat = test_data("spectra/flat_300_950.txt");
  flag_use_Ed = true;
  fl_Ed = false;
  const row rows[] = {
      {"weights missing", gew, true, missing_file, false},
      {"Ed missing", Ed, true, missing_file, false},
      {"offset missing", offset, false, missing_file, false},
      {"scale missing", scale, false, missing_file, false},
      {"weights read", gew, true, flat, true},
      {"scale read", scale, false, flat, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    platform_.p.messages.clear();
    const Attr_spec before = *r.record;
    spectrum_file wanted = file_of(*r.record);
    wanted.FName = r.file;
    wanted.Header = 1;
    // All four files start as the current ones, so only the row's file differs from what is
    // already in use.
    spectrum_file weights = file_of(*gew), Ed_file = file_of(*Ed);
    spectrum_file offset_file = file_of(*offset), scale_file = file_of(*scale);
    (r.record == gew      ? weights
     : r.record == Ed     ? Ed_file
     : r.record == offset ? offset_file
                          : scale_file) = wanted;
    const bool read = r.fit_tuning ? apply_fit_tuning_files(weights, Ed_file)
                                   : apply_manipulation_files(offset_file, scale_file);
    EXPECT_EQ(read, r.reads);
    if (r.reads) {
      EXPECT_EQ(r.record->FName, r.file);
      EXPECT_NE(r.record->y, before.y);
      EXPECT_TRUE(platform_.p.messages.empty());
    } else {
      // On failure the record keeps its source file, values and caption, and exactly one message
      // names the missing file and says the old spectrum stays in use.
      EXPECT_EQ(file_of(*r.record), file_of(before));
      EXPECT_EQ(r.record->y, before.y);
      EXPECT_EQ(r.record->ParText, before.ParText);
      ASSERT_EQ(platform_.p.messages.size(), 1u);
      EXPECT_NE(platform_.p.messages[0].text.find(missing_file), std::string::npos);
      EXPECT_NE(platform_.p.messages[0].text.find("stay in use"), std::string::npos);
    }
    // Whether the file reads or not, nothing is left in load_error_text; a failure is reported
    // only through the message.
    EXPECT_EQ(load_error_text, "");
  }
}

TEST_F(option_follow_ups, Ed_is_read_again_with_its_factor_and_fit_ranges_follow_the_grid) {
  flag_use_Ed = true;
  mult_Ed = 2;
  ASSERT_FALSE(fl_Ed) << "the bundled Ed is in the model's units";
  const spektrum bundled = Ed->y;
  fl_Ed = true;
  fit_min[1] = 412.5;
  fit_max[1] = 500;
  // Setting the fit channels to 0 first shows that the call recomputes them from fit_min and
  // fit_max.
  fit_ch_min[1] = fit_ch_max[1] = 0;
  EXPECT_TRUE(apply_fit_tuning_files(file_of(*gew), file_of(*Ed)));
  // With fl_Ed set, reading Ed again applies mult_Ed: channel 100 becomes twice the bundled value.
  EXPECT_DOUBLE_EQ(Ed->y[100], bundled[100] * 2);
  EXPECT_EQ(fit_ch_min[1], nearest_channel(412.5));
  EXPECT_EQ(fit_ch_max[1], nearest_channel(500));

  // A new file while the measurement is unused: read, so that the name tells the values.
  flag_use_Ed = false;
  fl_Ed = false;
  spectrum_file flat = file_of(*Ed);
  flat.FName = test_data("spectra/flat_300_950.txt");
  EXPECT_TRUE(apply_fit_tuning_files(file_of(*gew), flat));
  EXPECT_EQ(Ed->FName, flat.FName);
  EXPECT_NE(Ed->y[100], bundled[100] * 2);
}

}  // namespace
}  // namespace kemu::testing
