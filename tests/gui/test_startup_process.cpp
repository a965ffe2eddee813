// The real program started unattended on settings files built from the bundled one: its exit
// status, its messages on standard error, and that nothing is written over a settings file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

extern char** environ;

namespace kemu {
namespace {

using testing::temp_folder;

struct outcome {
  int status = -1;  // exit status, -1 when the program did not exit normally
  std::string err;
};

// Runs `program` with the arguments; the environment is this process's without `drop`, plus `add`.
outcome run(const std::string& program, const std::vector<std::string>& args,
            const temp_folder& work, const std::set<std::string>& drop = {},
            const std::vector<std::string>& add = {"QT_QPA_PLATFORM=offscreen"}) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v = *e;
    const std::string name = v.substr(0, v.find('='));
    bool replaced = drop.count(name) > 0;
    for (const std::string& a : add) replaced |= a.substr(0, a.find('=')) == name;
    if (!replaced) env.push_back(v);
  }
  env.insert(env.end(), add.begin(), add.end());
  std::vector<char*> envp, argv;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  // Where the kernel runs no 32-bit code, the 32-bit program runs under the build's emulator.
  const std::string emulator = KEMU_TEST_EMULATOR;
  std::vector<std::string> all = {program};
  if (!emulator.empty()) all.insert(all.begin(), emulator);
  all.insert(all.end(), args.begin(), args.end());
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  const std::string err_file = work.file("stderr.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = 0;
  outcome o;
  const int rc =
      posix_spawn(&pid, all.front().c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << program;
    return o;
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(wstatus)) o.status = WEXITSTATUS(wstatus);
  o.err = testing::read_file(err_file);
  return o;
}

std::string program() {
  return testing::bin_dir() + "/kemu4";
}

// The bundled settings with some rows replaced; data files stay those beside the built program,
// result folders lie in `folder`.
std::string settings_file(const temp_folder& folder, std::map<int, std::string> rows = {},
                          const std::string& name = "settings.ini") {
  const std::string text = testing::read_file(std::string(KEMU_SOURCE_DIR) + "/data/KEMU4.INI");
  std::vector<std::string> lines;
  for (std::size_t from = 0; from < text.size();) {
    std::size_t end = text.find("\r\n", from);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(from, end - from));
    from = end + 2;
  }
  for (std::string& l : lines)
    if (l.rfind("data\\", 0) == 0) l = testing::bin_dir() + "/" + l;
  rows.try_emplace(209, folder.file("results_forward") + "/*.fwd");
  rows.try_emplace(212, folder.file("results_forward"));
  rows.try_emplace(213, folder.file("results_fits"));
  rows.try_emplace(214, folder.file("results_images"));
  for (const auto& [row, content] : rows) lines.at(row - 1) = content;
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  const std::string path = folder.file(name);
  testing::write_file(path, out);
  return path;
}

TEST(startup_process, an_unattended_run_on_good_settings_ends_by_itself_with_status_0) {
  temp_folder tmp;
  const outcome o = run(program(), {settings_file(tmp)}, tmp);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err.find("Error"), std::string::npos) << o.err;
  EXPECT_TRUE(std::filesystem::is_directory(tmp.file("results_fits")));
}

TEST(startup_process, an_unattended_run_needs_no_display) {
  temp_folder tmp;
  const outcome o = run(program(), {settings_file(tmp)}, tmp,
                        {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}, {});
  EXPECT_EQ(o.status, 0) << o.err;
}

TEST(startup_process, failures_of_the_start_end_with_a_message_and_a_non_zero_status) {
  temp_folder tmp;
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
       settings_file(tmp, {{213, bad_folder}}, "folder.ini"),
       {"Cannot create directory", bad_folder}},
      {"unparsable number",
       settings_file(tmp, {{20, "1,5      header lines"}}, "number.ini"),
       {tmp.file("number.ini"), "row 20"}},
  };
  for (const auto& c : cases) {
    const outcome o = run(program(), {c.settings}, tmp);
    EXPECT_GT(o.status, 0) << c.what << ": the program did not exit normally\n" << o.err;
    for (const std::string& text : c.expected)
      EXPECT_NE(o.err.find(text), std::string::npos) << c.what << ": " << text << "\n" << o.err;
  }
}

TEST(startup_process, a_settings_file_that_failed_to_read_is_not_saved_at_exit) {
  // A copy of the program in a folder of its own, so that its KEMU4.INI can be watched.
  temp_folder tmp;
  const std::string copy = tmp.file("kemu4");
  std::filesystem::copy_file(program(), copy);
  const std::string previous = "previous settings\r\n";
  testing::write_file(tmp.file("KEMU4.INI"), previous);
  // Automatic save on (row 259), then a bad number further down.
  const std::string ini =
      settings_file(tmp, {{259, "1        fl_ini"}, {364, "1.3x3    refractive index"}});
  const outcome o = run(copy, {ini}, tmp);
  EXPECT_GT(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("row 364"), std::string::npos) << o.err;
  EXPECT_EQ(testing::read_file(tmp.file("KEMU4.INI")), previous);
  EXPECT_FALSE(std::filesystem::exists(tmp.file("KEMU4.INI.bak")));
}

}  // namespace
}  // namespace kemu
