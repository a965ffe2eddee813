// The automatic save of the settings when the window closes: settings read from a KEMU4.INI that
// ends early, at the start or by File > Load INI-file, are not saved over it; settings read in
// full are.
#include <gtest/gtest.h>

#include <QAction>
#include <filesystem>
#include <string>
#include <vector>

#include "core/paths.h"
#include "core/state.h"
#include "main/main_window.h"
#include "main/startup.h"
#include "tests/support/application_qt.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

namespace fs = std::filesystem;

class window_save_at_exit : public testing::state_test {
 protected:
  void SetUp() override {
    testing::ensure_application();
    state_test::SetUp();
    const std::string full = testing::read_file(testing::write_settings_variant(
        tmp, {{259, "1        save the settings automatically at exit (fl_ini)"}}, "full.ini"));
    std::vector<std::string> rows = testing::crlf_lines(full);
    rows.resize(430);
    std::string text;
    for (const std::string& r : rows) text += r + "\r\n";
    files[false] = text;
    files[true] = full;
  }
  void TearDown() override { program_folder.clear(); }

  testing::temp_folder tmp;
  testing::scoped_platform screen;
  const std::string ini = tmp.file("KEMU4.INI");
  std::string files[2];  // the settings ending after row 430, and in full
};

TEST_F(window_save_at_exit, only_settings_read_in_full_are_saved_when_the_window_closes) {
  const struct exit_case {
    const char* name;
    bool start_in_full;
    int load_in_full;  // -1: no Load INI-file; else the file it reads
    bool saved;
  } cases[] = {
      {"started on a short file", false, -1, false},
      {"a short file loaded from the menu", true, 0, false},
      {"a file in full loaded after a short start", false, 1, true},
  };
  for (const exit_case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_state();
    fs::remove(ini + ".bak");
    testing::write_file(ini, files[c.start_in_full]);
    prepare_model_state(tmp.file("kemu4"));
    {
      TForm1 form;
      form.show();
      if (c.load_in_full >= 0) {
        testing::write_file(ini, files[c.load_in_full]);
        screen.p.answers.push_back(answer::yes);
        form.FileMenu.LoadINIfile1->trigger();
      }
      form.close();
    }
    const std::string before_exit = testing::read_file(ini);
    shut_down();
    EXPECT_EQ(fs::exists(ini + ".bak"), c.saved);
    if (!c.saved) {
      EXPECT_TRUE(testing::read_file(ini) == before_exit) << "KEMU4.INI was replaced";
      ASSERT_FALSE(screen.p.messages.empty());
      const std::string& warning = screen.p.messages.back().text;
      EXPECT_NE(warning.find("ends after row 430"), std::string::npos) << warning;
      EXPECT_NE(warning.find("They are not saved automatically at exit"), std::string::npos)
          << warning;
    }
  }
}

}  // namespace
}  // namespace kemu
