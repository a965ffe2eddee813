// The follow-up of the model options and forward settings dialogs: after a change, the input and
// component spectra equal those that a start with the changed settings loads; nothing changes
// without a change; a file that cannot be read keeps the previous spectrum and file settings.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/input_spectra_update.h"
#include "core/paths.h"
#include "core/settings_reader.h"
#include "core/spectrum_files.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

using testing::temp_folder;

// The records that the follow-ups read or prepare.
std::vector<Attr_spec*> prepared_records() {
  // The order here is what expect_same_values uses to name a record by index, so both lists must
  // stay in step.
  return {aY, aD, bbL, Ed, Ls, R, bbW, bMie_spectrum, bbS, Lf, Rrsf, noise, offset, scale};
}

// A copy of a record's caption and its first Nchannels values. It is taken by value, so later
// changes to the record do not alter a snapshot.
struct record_values {
  std::string caption;
  std::vector<double> y;
  bool operator==(const record_values&) const = default;
};

std::vector<record_values> prepared_values() {
  std::vector<record_values> out;
  for (const Attr_spec* r : prepared_records()) {
    record_values v{r->ParText, {}};
    for (int k = 1; k <= Nchannels; ++k) v.y.push_back(r->y[k]);
    out.push_back(std::move(v));
  }
  return out;
}

// Reports each mismatch with the record's index and FName. This relies on a and b both coming from
// prepared_values.
void expect_same_values(const std::vector<record_values>& a, const std::vector<record_values>& b) {
  const std::vector<Attr_spec*> records = prepared_records();
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].caption, b[i].caption) << "record " << i;
    EXPECT_EQ(a[i].y, b[i].y) << "record " << i << " (" << records[i]->FName << ")";
  }
}

std::string data_file(const std::string& name) {
  return testing::bin_dir() + "/data/" + name;
}

// SetUp points the global program_folder at this fixture's copy and writes a settings variant into
// tmp. TearDown clears program_folder so it does not keep naming that copy.
class InputSpectraUpdate : public testing::state_test {
 protected:
  void SetUp() override {
    state_test::SetUp();
    program_folder = program.path();
    settings = testing::write_settings_variant(tmp);
  }
  void TearDown() override { program_folder.clear(); }
  // A start on the bundled settings: settings file, then every input spectrum.
  void start(const std::function<void()>& change = {}) {
    reset_state();
    ASSERT_TRUE(read_INI_file(settings, false));
    if (change) change();
    load_input_spectra();
    ASSERT_EQ(load_error_text, "");
  }
  testing::program_folder_copy program;
  temp_folder tmp;
  std::string settings;
};

// For each case, a start with the change gives the expected values. A plain start follows, then
// the change and the matching follow-up. That follow-up must report nothing and reach the same
// values.
TEST_F(InputSpectraUpdate, ChangedSettingsGiveTheSpectraOfAStartWithThem) {
  struct change_case {
    const char* what;
    std::function<void()> change;
    bool forward_settings = false;  // a file of the forward settings
  };
  const std::vector<change_case> cases = {
      {"Gelbstoff from file", [] { flag_Y_exp = false; }},
      {"Gelbstoff from file, other wavelength", [] { flag_Y_exp = false, Lambda_0 = 500; }},
      {"exponential Gelbstoff at another wavelength", [] { Lambda_0 = 400; }},
      {"other detritus file, not normalised",
       [] { flag_norm_D = false, aD->FName = data_file("aP1.txt"); }},
      {"new detritus file while normalised", [] { aD->FName = data_file("aY.txt"); }},
      {"detritus header lines", [] { aD->Header = 40; }},
      {"other detritus file", [] { aD->FName = data_file("aP1.txt"); }},
      {"type I shape from phytoplankton", [] { flag_bX_file = false; }},
      {"type I reference wavelength", [] { Lambda_L = 600; }},
      {"new Ed file", [] { Ed->FName = data_file("Ls.txt"); }},
      {"Ed header lines", [] { Ed->Header = 100; }},
      {"new sky radiance file", [] { Ls->FName = data_file("Ed.txt"); }},
      {"new R file", [] { R->FName = data_file("Kd.txt"); }},
      {"pure water backscattering", [] { bbW500 = 0.002; }},
      {"type II scattering", [] { bMie = 0.5, bbMie = 0.02, Lambda_S = 600; }},
      {"new offset file", [] { offset->FName = data_file("aY.txt"); }, true},
      {"new scale file and header lines",
       [] { scale->FName = data_file("aP0.txt"), scale->Header = 300; }, true},
      {"new noise file", [] { noise->FName = data_file("Ed.txt"); }, true},
  };
  for (const change_case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(start(c.change));
    const std::vector<record_values> expected = prepared_values();

    ASSERT_NO_FATAL_FAILURE(start());
    // Both snapshots are taken before c.change(). The follow-ups compare against them to find what
    // changed.
    const model_inputs before = current_model_inputs();
    const std::vector<file_before> forward_before = files_now({noise, offset, scale});
    c.change();
    // Cases marked as forward settings concern the noise, offset and scale files and go through
    // reload_changed_files. All other cases go through prepare_model_inputs.
    EXPECT_TRUE(c.forward_settings ? reload_changed_files(forward_before).empty()
                                   : prepare_model_inputs(before).empty());
    expect_same_values(prepared_values(), expected);
  }
}

// The 7s written below are values that neither a reload nor a recomputation would give back. If
// they survive, neither follow-up touched a record when nothing changed.
TEST_F(InputSpectraUpdate, NothingChangesWithoutAChange) {
  ASSERT_NO_FATAL_FAILURE(start());
  // Spectra that a start would not give back: a reload or a new exponential would undo them.
  aY->y[5] = 7;
  aD->y[5] = 7;
  Ed->y[5] = 7;
  Lf->y[5] = 7;
  bbW->y[5] = 7;
  const std::vector<record_values> values = prepared_values();
  EXPECT_TRUE(prepare_model_inputs(current_model_inputs()).empty());
  EXPECT_TRUE(reload_changed_files(files_now({noise, offset, scale})).empty());
  expect_same_values(prepared_values(), values);
}

TEST_F(InputSpectraUpdate, FluorescenceSwitchClearsTheFluorescenceSpectra) {
  ASSERT_NO_FATAL_FAILURE(start());
  Lf->y[3] = 1;
  Rrsf->y[3] = 1;
  const model_inputs before = current_model_inputs();
  flag_fluo = !flag_fluo;
  prepare_model_inputs(before);
  EXPECT_EQ(Lf->y[3], 0);
  EXPECT_EQ(Rrsf->y[3], 0);
}

TEST_F(InputSpectraUpdate, FileThatCannotBeReadKeepsSpectrumAndFileSettings) {
  struct failing_case {
    // A pointer to the global pointer is stored because reset_state() in start() replaces the
    // records, so a stored Attr_spec* would be stale.
    Attr_spec** record;  // the global pointer: reset_state() reallocates the records
    std::function<void()> change;
  };
  const std::string missing = tmp.file("missing.txt");
  const std::vector<failing_case> cases = {
      {&aY, [&] { flag_Y_exp = false, aY->FName = missing; }},
      {&aD, [&] { aD->FName = missing; }},
      {&bbL, [&] { bbL->FName = missing, bbL->YColumn = 3; }},
      {&Ed, [&] { Ed->FName = missing; }},
      {&Ls, [&] { Ls->FName = missing, Ls->Header = 3; }},
      {&R, [&] { R->FName = missing; }},
      {&noise, [&] { noise->FName = missing; }},
      {&scale, [&] { scale->YColumn = 9; }},  // a column that the file lacks
  };
  for (const failing_case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(start());
    // The record is read after start() in every pass, for the reason given at record.
    Attr_spec* const record = *c.record;
    SCOPED_TRACE(record->FName);
    const spectrum_file old_file = file_of(*record);
    const std::vector<record_values> values = prepared_values();
    const model_inputs before = current_model_inputs();
    const std::vector<file_before> forward_before = files_now({noise, offset, scale});
    c.change();
    // noise and scale belong to the forward settings and go through reload_changed_files; the
    // other records go through prepare_model_inputs.
    const std::vector<std::string> messages = record == noise || record == scale
                                                  ? reload_changed_files(forward_before)
                                                  : prepare_model_inputs(before);
    ASSERT_EQ(messages.size(), 1u);
    // The message names the missing file. For scale only the column changed, so it names the old
    // file.
    EXPECT_NE(messages[0].find(record == scale ? old_file.FName : missing), std::string::npos)
        << messages[0];
    // File name, column and header lines must all return to their values before the change.
    EXPECT_EQ(file_of(*record), old_file);
    if (record == aY) {
      // The switch takes effect; only the file's values are missing.
      EXPECT_FALSE(flag_Y_exp);
    } else {
      expect_same_values(prepared_values(), values);
    }
  }
}

}  // namespace
}  // namespace kemu
