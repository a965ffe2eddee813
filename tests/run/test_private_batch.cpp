// The private batch evaluation on the bundled data set with a short third batch row: the files of
// each pass, the result image and the bitmaps of single-row mode, the settings put back after the
// job and after a failing one, and the settings copy kept without touching the program's own
// settings file or replacing a file unasked.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/colour_table.h"
#include "core/errors.h"
#include "core/paths.h"
#include "image/image_file.h"
#include "image/result_image.h"
#include "main/private_batch.h"
#include "tests/run/inversion_fixture.h"

namespace kemu::testing {
namespace {

class failing_plot : public recording_window {
 public:
  bool SavePlotWindow(const std::string&) override { return false; }
};

class private_batch : public bundled_state {
 protected:
  void SetUp() override {
    bundled_state::SetUp();
    flag_fluo = false;
    spec_type = 2;
    batch_par1 = batch_par2 = 0;
    batch_par3 = parameter_number("C_X");
    batch_start3 = 1;
    batch_end3 = 4;
    batch_steps3 = 3;
    batch_log3 = false;
    flag_invert = false;
    mask_min = 0.5f;
    fl_b_SaveFwd = false;
    fl_sv_table = false;
    series_name = "SPEC";
    hsi_samples = 500;
    hsi_lines = 400;
    lut_ = LUT_file;
    image_ = hsi_file->FName;
  }
  std::string out(const std::string& name) const { return join_path(dir_svFwd, name); }

  void expect_settings_put_back() const {
    EXPECT_EQ(mask_min, 0.5f);
    EXPECT_FALSE(fl_b_SaveFwd);
    EXPECT_FALSE(fl_sv_table);
    EXPECT_EQ(series_name, "SPEC");
    EXPECT_EQ(LUT_file, lut_);
    EXPECT_EQ(hsi_samples, 500);
    EXPECT_EQ(hsi_lines, 400);
    EXPECT_EQ(hsi_file->FName, image_);
    EXPECT_TRUE(cube_fitresult.empty());
  }
  std::string lut_, image_;
};

TEST_F(private_batch, SingleRowModeWritesEachPassTheResultImageAndTheBitmaps) {
  const std::string base = private_batch_base_name();
  EXPECT_EQ(base.substr(0, 8), "C_X_3lin");
  private_batch_job(window_);

  for (const char* ext :
       {".max", ".1st", ".2nd", ".dR", ".hi1", ".hi2", "_Rrs_N.bsq", "_Rrs_N.hdr", "_KEMU.INI"})
    EXPECT_TRUE(file_exists(out(base + ext))) << ext;
  const std::vector<std::string> max = crlf_lines(read_file(out(base + ".max")));
  ASSERT_GE(max.size(), 6u);
  EXPECT_EQ(max[0], "Maxima of spectra delta_Rrs");
  EXPECT_EQ(max[5], "Lambda\t|dRrs|\tC_X");
  // 12 bands of Nchannels x 3 floats.
  EXPECT_EQ(std::filesystem::file_size(out(base + "_Rrs_N.bsq")),
            static_cast<std::uintmax_t>(Nchannels) * 3 * 12 * 4);
  for (const char* prefix :
       {"ch000_", "ch777_", "ch89b_", "ch815_", "ch915_", "ch89w_", "ch_x__", "chAAA_"}) {
    const std::string bmp = read_file(out(prefix + base + ".bmp"));
    ASSERT_GT(bmp.size(), 54u) << prefix;
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    const int row = (3 * Nchannels + 3) / 4 * 4;
    EXPECT_EQ(bmp.size(), 54u + static_cast<std::size_t>(row) * 3) << prefix;
  }
  // The series' settings copy is kept under the job's name, not left as KEMU4.INI.
  EXPECT_FALSE(file_exists(out("KEMU4.INI")));
  expect_settings_put_back();
}

// The colour tables of the job come from the folder of the table in use; the table in use is put
// back afterwards.
TEST_F(private_batch, ColourTablesComeFromTheFolderOfTheTableInUse) {
  temp_folder tables;
  write_file(tables.file("current.lut"), std::string(768, '\x10'));
  std::string red(768, '\0');
  for (int i = 0; i < 256; ++i) red[i] = '\xFF';
  write_file(tables.file("8_Color.lut"), red);
  LUT_file = lut_ = tables.file("current.lut");
  fl_LUT = true;
  read_LUT();
  const auto before = LUT_R;
  private_batch_job(window_);
  // Band 10 holds zeros: entry 0 of 8_Color.lut, pure red (bytes blue, green, red).
  const std::string bmp = read_file(out("chAAA_" + private_batch_base_name() + ".bmp"));
  ASSERT_GT(bmp.size(), 57u);
  EXPECT_EQ(bmp.substr(54, 3), std::string("\0\0\xFF", 3));
  EXPECT_EQ(LUT_R, before);
  expect_settings_put_back();
}

TEST_F(private_batch, AFailingJobPutsTheSettingsBack) {
  failing_plot plot;
  EXPECT_THROW(private_batch_job(plot), io_error);
  expect_settings_put_back();
}

TEST_F(private_batch, SingleRowModeIsRefusedWhileAnImageIsOpen) {
  flag_2D = true;
  hsi_file->FName = "scene.bil";
  EXPECT_THROW(private_batch_job(window_), run_error);
  EXPECT_EQ(hsi_samples, 500);
  EXPECT_EQ(hsi_file->FName, "scene.bil");
}

// Results in the program's folder: its settings file is copied, never moved, and an existing copy
// of the job is replaced only when the user says so.
TEST_F(private_batch, TheProgramsSettingsFileStaysAndNoFileIsReplacedUnasked) {
  batch_par1 = parameter_number("C_Y");  // several-row mode: no bitmaps, faster
  batch_start1 = 0.1;
  batch_end1 = 0.2;
  batch_steps1 = 2;
  temp_folder program;
  write_file(program.file("KEMU4.INI"), read_file(KEMU_SOURCE_DIR "/data/KEMU4.INI"));
  const std::string saved = program_folder;
  program_folder = program.path() + "/";
  dir_svFwd = program.path();
  const std::string target = out(private_batch_base_name() + "_KEMU.INI");
  write_file(target, "mine");
  platform_.p.answers.push_back(answer::no);
  private_batch_job(window_);
  EXPECT_TRUE(file_exists(out("KEMU4.INI")));
  EXPECT_EQ(read_file(target), "mine");

  platform_.p.answers.push_back(answer::yes);
  private_batch_job(window_);
  EXPECT_TRUE(file_exists(out("KEMU4.INI")));
  EXPECT_EQ(read_file(target), read_file(out("KEMU4.INI")));
  program_folder = saved;
}

}  // namespace
}  // namespace kemu::testing
