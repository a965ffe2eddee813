// The real program started unattended on settings files built from the bundled one: its exit
// status, its messages on standard error, and that nothing is written over a settings file.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

using testing::program_outcome;
using testing::run_program;
using testing::temp_folder;
using testing::write_settings_variant;

// The built program copied into `tmp` with its settings template and data, so that what a run
// writes beside the program stays in the test.
std::string program_in(const temp_folder& tmp) {
  testing::copy_program(tmp);
  return tmp.file("kemu4");
}

TEST(startup_process, an_unattended_run_on_good_settings_ends_by_itself_with_status_0) {
  temp_folder tmp;
  const program_outcome o = run_program(program_in(tmp), {write_settings_variant(tmp)}, tmp);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err.find("Error"), std::string::npos) << o.err;
  EXPECT_TRUE(std::filesystem::is_directory(tmp.file("results_fits")));
}

TEST(startup_process, an_unattended_run_needs_no_display) {
  temp_folder tmp;
  const program_outcome o = run_program(program_in(tmp), {write_settings_variant(tmp)}, tmp,
                                        {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}, {});
  EXPECT_EQ(o.status, 0) << o.err;
}

// The variables that lead Qt to a display; a test sets those it needs. Without
// XDG_RUNTIME_DIR, Wayland finds no display of its own choice either.
const std::set<std::string> display_variables = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY",
                                                 "XDG_SESSION_TYPE", "XDG_RUNTIME_DIR"};

// A display that cannot be opened (a stale DISPLAY after a remote login closed) or a platform that
// does not exist is said once, in the run's words, and the run goes on as one without a display,
// also when QT_QPA_PLATFORM names the display's platform.
TEST(startup_process, an_unattended_run_whose_display_cannot_be_opened_runs_without_one) {
  const struct display_case {
    const char* name;
    std::vector<std::string> environment;
    std::string warning;
  } cases[] = {
      {"an X display", {"DISPLAY=:4242"}, "The display :4242 cannot be opened"},
      {"a Wayland display",
       {"WAYLAND_DISPLAY=kemu-test-no-display"},
       "The display kemu-test-no-display cannot be opened"},
      {"both",
       {"DISPLAY=:4242", "WAYLAND_DISPLAY=kemu-test-no-display"},
       "The displays kemu-test-no-display and :4242 cannot be opened"},
      {"the X platform named",
       {"QT_QPA_PLATFORM=xcb", "DISPLAY=:4242"},
       "The display :4242 cannot be opened"},
      {"the X platform named without a display",
       {"QT_QPA_PLATFORM=xcb"},
       "The display DISPLAY (not set) cannot be opened"},
      {"a platform that does not exist",
       {"QT_QPA_PLATFORM=nosuchplatform"},
       "The platform nosuchplatform cannot be opened"},
      {"a platform that does not exist before the X platform",
       {"QT_QPA_PLATFORM=nosuchplatform;xcb", "DISPLAY=:4242"},
       "The display :4242 and the platform nosuchplatform cannot be opened"},
      // Qt takes the first platform that opens: those after offscreen are never tried.
      {"offscreen before a platform that does not exist",
       {"QT_QPA_PLATFORM=offscreen;nosuchplatform"},
       ""},
      {"offscreen before the X platform", {"QT_QPA_PLATFORM=offscreen;xcb", "DISPLAY=:4242"}, ""},
  };
  for (const display_case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_folder tmp;
    const program_outcome o = run_program(program_in(tmp), {write_settings_variant(tmp)}, tmp,
                                          display_variables, c.environment);
    EXPECT_EQ(o.status, 0) << o.err;
    if (c.warning.empty()) {
      EXPECT_EQ(o.err.find("cannot be opened"), std::string::npos) << o.err;
    } else {
      EXPECT_NE(o.err.find("Warning: " + c.warning + "; the run goes on without a display."),
                std::string::npos)
          << o.err;
    }
    EXPECT_EQ(o.err.find("qt.qpa"), std::string::npos) << o.err;
    EXPECT_TRUE(std::filesystem::is_directory(tmp.file("results_fits")));
  }
}

// The window cannot be shown without a display: the start says so in its own words, names the
// platform asked for or what the display variables hold and that an unattended run needs none,
// and ends with status 1.
TEST(startup_process, the_window_without_a_display_ends_with_a_message_and_status_1) {
  const struct display_case {
    const char* name;
    std::vector<std::string> environment;
    std::string held;
  } cases[] = {
      {"no display", {}, "DISPLAY is not set and WAYLAND_DISPLAY is not set"},
      {"an X display", {"DISPLAY=:4242"}, "DISPLAY is \":4242\" and WAYLAND_DISPLAY is not set"},
      {"a Wayland display",
       {"WAYLAND_DISPLAY=kemu-test-no-display"},
       "DISPLAY is not set and WAYLAND_DISPLAY is \"kemu-test-no-display\""},
      {"both",
       {"DISPLAY=:4242", "WAYLAND_DISPLAY=kemu-test-no-display"},
       "DISPLAY is \":4242\" and WAYLAND_DISPLAY is \"kemu-test-no-display\""},
      {"the X platform named",
       {"QT_QPA_PLATFORM=xcb", "DISPLAY=:4242"},
       "DISPLAY is \":4242\" and WAYLAND_DISPLAY is not set"},
      // The platform asked for is what failed, not the displays it never looks at.
      {"a platform that does not exist",
       {"QT_QPA_PLATFORM=nosuchplatform", "DISPLAY=:4242"},
       "QT_QPA_PLATFORM is \"nosuchplatform\""},
      {"a platform that does not exist before the X platform",
       {"QT_QPA_PLATFORM=nosuchplatform;xcb"},
       "QT_QPA_PLATFORM is \"nosuchplatform;xcb\", DISPLAY is not set and WAYLAND_DISPLAY is not "
       "set"},
  };
  temp_folder tmp;
  const std::string copy = program_in(tmp);
  for (const display_case& c : cases) {
    SCOPED_TRACE(c.name);
    const program_outcome o = run_program(copy, {}, tmp, display_variables, c.environment);
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_NE(o.err.find("Error: No display could be opened (" + c.held +
                         "), and the window needs one. An unattended run, kemu4 SETTINGS with the "
                         "name of a settings file, runs without a display."),
              std::string::npos)
        << o.err;
    EXPECT_EQ(o.err.find("Reinstalling"), std::string::npos) << o.err;
  }
}

TEST(startup_process, failures_of_the_start_end_with_a_message_and_a_non_zero_status) {
  temp_folder tmp;
  const std::string copy = program_in(tmp);
  testing::write_file(tmp.file("plain_file"), "x");
  const std::string missing = tmp.file("no such settings.ini");
  const std::string bad_folder = tmp.file("plain_file") + "/fits";
  const struct {
    const char* what;
    std::string settings;
    std::vector<std::string> expected;
  } cases[] = {
      {"missing settings file", missing, {"ERROR: FILE NOT FOUND", missing}},
      {"folder not creatable",
       write_settings_variant(tmp, {{213, bad_folder}}, "folder.ini"),
       {"Cannot create directory", bad_folder}},
      {"unparsable number",
       write_settings_variant(tmp, {{20, "1,5      header lines"}}, "number.ini"),
       {tmp.file("number.ini"), "row 20"}},
      {"value its setting does not allow",
       write_settings_variant(tmp, {{437, "1 1 1 100 0 1 1   C[0]"}}, "range.ini"),
       {tmp.file("range.ini"), "Value 0 in row 437", "below the minimum 100"}},
  };
  for (const auto& c : cases) {
    const program_outcome o = run_program(copy, {c.settings}, tmp);
    EXPECT_GT(o.status, 0) << c.what << ": the program did not exit normally\n" << o.err;
    for (const std::string& text : c.expected)
      EXPECT_NE(o.err.find(text), std::string::npos) << c.what << ": " << text << "\n" << o.err;
  }
}

TEST(startup_process, an_unattended_run_on_a_settings_file_that_ends_early_warns_and_runs) {
  temp_folder tmp;
  std::vector<std::string> rows =
      testing::crlf_lines(testing::read_file(write_settings_variant(tmp)));
  rows.resize(476);
  std::string text;
  for (const std::string& r : rows) text += r + "\r\n";
  const std::string ini = tmp.file("short.ini");
  testing::write_file(ini, text);
  const program_outcome o = run_program(program_in(tmp), {ini}, tmp);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("Warning: The settings file " + ini + " ends after row 476"),
            std::string::npos)
      << o.err;
  EXPECT_EQ(o.err.find("Error"), std::string::npos) << o.err;
}

TEST(startup_process, a_settings_file_that_failed_to_read_is_not_saved_at_exit) {
  // A copy of the program in a folder of its own, so that its KEMU4.INI can be watched.
  temp_folder tmp;
  const std::string copy = tmp.file("kemu4");
  std::filesystem::copy_file(testing::bin_dir() + "/kemu4", copy);
  const std::string previous = "previous settings\r\n";
  testing::write_file(tmp.file("KEMU4.INI"), previous);
  // Automatic save on (row 259), then a bad number further down.
  const std::string ini =
      write_settings_variant(tmp, {{259, "1        fl_ini"}, {364, "1.3x3    refractive index"}});
  const program_outcome o = run_program(copy, {ini}, tmp);
  EXPECT_GT(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("row 364"), std::string::npos) << o.err;
  EXPECT_EQ(testing::read_file(tmp.file("KEMU4.INI")), previous);
  EXPECT_FALSE(std::filesystem::exists(tmp.file("KEMU4.INI.bak")));
}

}  // namespace
}  // namespace kemu
