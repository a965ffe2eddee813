// The real program run unattended at the edges of its surroundings, on a copy of its folder: a
// settings file that ends early is never saved over KEMU4.INI at exit, outputs whose names are
// symbolic links take the links' places and leave the files they led to alone, a console that
// cannot take a line neither stops the run nor loses a file, and an image row that names no file
// is named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/state.h"
#include "core/text_file.h"
#include "tests/run/image_run_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

namespace fs = std::filesystem;
using testing::console_end;
using testing::program_outcome;
using testing::run_program;
using testing::temp_folder;

constexpr int samples = 2, lines = 2, bands = 5;
constexpr std::size_t result_size = samples * lines * bands * 4;

testing::pixel_water water(int x, int y) {
  return {1 + 0.5 * x, 0.6 + 0.8 * y, 0.15 + 0.1 * x, false};
}

// A copy of the program with its settings template in a folder of its own; the demo settings
// name the image scene.bil and the pure-water absorption aW.txt there, so that its resampled copy
// goes to the folder's data/resample.
class unattended_edges : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(testing::bin_dir() + "/kemu4", program);
    fs::copy_file(testing::bin_dir() + "/data/aW.txt", tmp.file("aW.txt"));
    settings = settings_with({});
    reset_state();
    ASSERT_TRUE(testing::load_settings_state(tmp, settings, true));
    testing::write_model_image(tmp, "scene", samples, lines, water);
  }
  std::string settings_with(std::map<int, std::string> rows, const std::string& name = "demo.ini") {
    rows.try_emplace(203, image);
    rows.try_emplace(55, tmp.file("aW.txt"));
    return testing::demo_settings_file(tmp, rows, name);
  }
  std::vector<std::string> progress() const {
    std::vector<std::string> l;
    read_all_lines(tmp.file("results_fits/PROGRESS.TXT"), l);
    return l;
  }

  temp_folder tmp;
  const std::string program = tmp.file("kemu4");
  const std::string image = tmp.file("scene.bil");
  std::string settings;
};

const char* const save_at_exit = "1        save the settings automatically at exit (fl_ini)";

// A file that ends after row 430 reads the 47 parameter rows as 0; with the save at exit on, that
// save would put those zeros into KEMU4.INI and its previous content into the backup only. With
// no parameter ticked the run has nothing to fit and ends in an error, after which the save at
// exit is due as after any run.
TEST_F(unattended_edges, settings_that_end_early_are_not_saved_at_exit) {
  std::vector<std::string> rows =
      testing::crlf_lines(testing::read_file(settings_with({{259, save_at_exit}}, "short.ini")));
  rows.resize(430);
  std::string text;
  for (const std::string& r : rows) text += r + "\r\n";
  testing::write_file(tmp.file("short.ini"), text);
  const std::string kept = testing::read_file(tmp.file("KEMU4.INI"));

  const program_outcome o = run_program(program, {tmp.file("short.ini")}, tmp);
  EXPECT_NE(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("Nothing to fit: no parameter that acts on this spectrum type is ticked"),
            std::string::npos)
      << o.err;
  EXPECT_NE(o.err.find("Warning: The settings file " + tmp.file("short.ini") +
                       " ends after row 430: the settings of rows 431 to 477 are missing and read "
                       "as 0, empty text or off. They are not saved automatically at exit, which "
                       "would write these values into " +
                       tmp.file("KEMU4.INI") + "."),
            std::string::npos)
      << o.err;
  EXPECT_TRUE(testing::read_file(tmp.file("KEMU4.INI")) == kept) << "KEMU4.INI was replaced";
  EXPECT_FALSE(fs::exists(tmp.file("KEMU4.INI.bak")));
}

// The temporaries that killed saves of the settings and of the plot left (the settings' own, the
// backup's, which include second names of the settings file) are removed by the next save, which
// leaves none of its own; files of other names stay, a user's KEMU4.INI.tmp or KEMU4.INI.bak.new
// among them. A KEMU4.INI that links to the user's settings.ini has the settings' temporaries
// beside that file, where a user's settings.ini.tmp stays too.
TEST_F(unattended_edges, a_save_removes_the_temporaries_that_killed_saves_left) {
  const std::string ini = tmp.file("KEMU4.INI");
  const std::string plot = tmp.file("results_forward/KEMU_plot.bmp");
  fs::create_directories(tmp.file("results_forward"));
  fs::create_directories(tmp.file("mine"));
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "KEMU4.INI links to mine/settings.ini" : "KEMU4.INI itself");
    const std::string file = linked ? tmp.file("mine/settings.ini") : ini;
    if (linked) {
      fs::rename(ini, file);
      fs::create_symlink(file, ini);
    }
    const std::vector<std::string> stale = {file + ".kemu4-tmp", file + ".kemu4-tmp1",
                                            file + ".kemu4-tmp42", plot + ".kemu4-tmp"};
    // A save killed before its backup was renamed leaves a second name of the settings file.
    const std::vector<std::string> second_names = {ini + ".bak.kemu4-tmp", ini + ".bak.kemu4-tmp1"};
    const std::vector<std::string> others = {
        file + ".tmp",    file + ".tmp1",    file + ".tmp42",      file + ".bak.new",
        ini + ".bak.new", ini + ".bak.new1", file + ".kemu4-tmpx", file + ".kemu4-tmp100",
        ini + ".bak.old", ini + ".new",      plot + ".tmp",        plot + ".kemu4-tmp.keep"};
    for (const std::string& f : stale) testing::write_file(f, "left by a killed save");
    for (const std::string& f : second_names) fs::create_hard_link(file, f);
    for (const std::string& f : others) testing::write_file(f, "keep");

    const program_outcome o = run_program(program, {settings_with({{259, save_at_exit}})}, tmp);
    ASSERT_EQ(o.status, 0) << o.err;
    for (const std::vector<std::string>* removed : {&stale, &second_names})
      for (const std::string& f : *removed) EXPECT_FALSE(fs::exists(f)) << f;
    for (const std::string& f : others) EXPECT_EQ(testing::read_file(f), "keep") << f;
    EXPECT_TRUE(fs::exists(ini + ".bak"));
    EXPECT_EQ(fs::is_symlink(ini), linked);
    EXPECT_EQ(testing::read_file(plot).substr(0, 2), "BM");
    for (const auto& e : fs::recursive_directory_iterator(tmp.path()))
      if (e.path().string().find(temporary_mark) != std::string::npos)
        EXPECT_NE(std::find(others.begin(), others.end(), e.path().string()), others.end())
            << e.path();
    for (const std::string& f : others) fs::remove(f);
  }
}

// Each output of an image run, its name a symbolic link to a file the run does not read: the run
// writes the output in the link's place and leaves that file as it was.
TEST_F(unattended_edges, outputs_take_the_place_of_links_and_leave_the_files_they_led_to) {
  const std::string other = tmp.file("someone's file.txt");
  const std::string kept = "a file that is no output of the run\n";
  const struct linked_output {
    const char* name;
    std::string starts_with;  // what the output begins with
  } cases[] = {
      {"results_fits/PROGRESS.TXT", image + "\r\nfit finished\r\n100\r\n"},
      {"results_images/scene_3p.fit", ""},
      {"results_images/scene_3p.hdr", "ENVI\r\n"},
      {"results_images/scene_3p.KEMU4.par", ""},
      {"results_forward/KEMU_plot.bmp", "BM"},
      {"data/resample/aW.txt", "This file was created by KEMU.2D\r\n"},
  };
  for (const linked_output& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string output = tmp.file(c.name);
    testing::write_file(other, kept);
    fs::create_directories(fs::path(output).parent_path());
    fs::remove(output);
    fs::create_symlink(other, output);

    const program_outcome o = run_program(program, {settings}, tmp);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(testing::read_file(other) == kept) << "the file the link led to was written";
    EXPECT_FALSE(fs::is_symlink(output));
    const std::string written = testing::read_file(output);
    EXPECT_TRUE(written.starts_with(c.starts_with)) << written.substr(0, 80);
  }
  EXPECT_EQ(testing::read_file(tmp.file("results_images/scene_3p.fit")).size(), result_size);
  std::vector<std::string> copy;
  ASSERT_TRUE(read_all_lines(tmp.file("results_images/scene_3p.KEMU4.par"), copy));
  ASSERT_GE(copy.size(), 4u);
  EXPECT_TRUE(copy[3].starts_with("KEMU4.EXE ")) << copy[3];
}

// Standard output or error on a pipe whose reader has gone, or on a full disk: the lines are lost,
// the run writes every file (the save at exit included) and ends with status 0.
TEST_F(unattended_edges, a_console_that_takes_no_line_loses_no_file) {
  // A pixel with a sample that is not a number makes the run warn on standard error.
  std::string bytes = testing::read_file(image);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::memcpy(bytes.data() + static_cast<std::size_t>(19 * samples) * 4, &nan, 4);
  testing::write_file(image, bytes);
  const std::string saving = settings_with({{259, save_at_exit}}, "saving.ini");
  const std::string warning = "pixels were not fitted";
  const struct console_case {
    const char* name;
    console_end out, err;
  } cases[] = {
      {"output on a closed pipe", console_end::closed_pipe, console_end::file},
      {"error on a closed pipe", console_end::file, console_end::closed_pipe},
      {"both on a closed pipe", console_end::closed_pipe, console_end::closed_pipe},
      {"both on a full disk", console_end::full_disk, console_end::full_disk},
  };
  for (const console_case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : {"results_forward/KEMU_plot.bmp", "results_images/scene_3p.fit",
                          "results_fits/PROGRESS.TXT", "KEMU4.INI.bak"})
      fs::remove(tmp.file(f));
    const program_outcome o =
        testing::run_program_with_console(program, {saving}, tmp, c.out, c.err);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(testing::read_file(tmp.file("results_forward/KEMU_plot.bmp")).substr(0, 2), "BM");
    EXPECT_EQ(testing::read_file(tmp.file("results_images/scene_3p.fit")).size(), result_size);
    const std::vector<std::string> p = progress();
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p[1], "fit finished");
    EXPECT_TRUE(fs::exists(tmp.file("KEMU4.INI.bak"))) << "no save at exit";
    if (c.err == console_end::file) {
      EXPECT_NE(o.err.find(warning), std::string::npos) << o.err;
    }
    if (c.out == console_end::file) {
      EXPECT_TRUE(o.out.starts_with("Pixels fitted: 3")) << o.out;
    }
  }
}

// An image row left empty (or blank) names no file: the run ends naming the settings file and the
// row, not an image of no name.
TEST_F(unattended_edges, a_settings_file_that_names_no_image_names_its_row) {
  for (const char* row : {"", "   "}) {
    SCOPED_TRACE("row 203 \"" + std::string(row) + "\"");
    const std::string named = settings_with({{203, row}}, "no_image.ini");
    const program_outcome o = run_program(program, {named}, tmp);
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find("ERROR: Row 203 of the settings file " + named + " gives no file name"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(o.err.find("Cannot open image file"), std::string::npos) << o.err;
  }
}

}  // namespace
}  // namespace kemu
