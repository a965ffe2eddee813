/*
 * Tests the path helpers: separator normalising, joining, splitting, resolving against
 * program_folder, folder creation, file search, and the choice of a writable data folder. Tests
 * that change program_folder or XDG_DATA_HOME save them first and put them back at the end.
 * Temporary folders are removed before use, so a leftover from an earlier run cannot change
 * results.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/paths.h"

namespace kemu {
namespace {

namespace fs = std::filesystem;

// Shorthand so expected paths can be written with / and compared in the platform's separator form.
std::string n(std::string s) {
  return native_separators(s);
}

TEST(Paths, JoinSplitAndResolve) {
  EXPECT_EQ(native_separators("data\\resample/x.txt"), n("data/resample/x.txt"));
  EXPECT_EQ(join_path("data", "x.txt"), n("data/x.txt"));
  // A separator at the end of the folder or at the start of the name is not doubled.
  EXPECT_EQ(join_path("data\\", "x.txt"), n("data/x.txt"));
  EXPECT_EQ(join_path("data/", "\\x.txt"), n("data/x.txt"));
  EXPECT_EQ(join_path("", "x.txt"), "x.txt");
  // folder_of keeps the input's separators as they are and returns empty when there is no folder
  // part.
  EXPECT_EQ(folder_of("data\\resample/x.txt"), "data\\resample");
  EXPECT_EQ(folder_of("x.txt"), "");
  EXPECT_EQ(file_name_of("data\\resample/x.txt"), "x.txt");
  EXPECT_EQ(file_name_of("x.txt"), "x.txt");

  const std::string saved = program_folder;
  program_folder = n("/opt/kemu/");
  // Relative paths are appended to program_folder after their separators are normalised; an empty
  // path stays empty.
  EXPECT_EQ(resolve_path("data\\E0.txt"), n("/opt/kemu/data/E0.txt"));
  EXPECT_EQ(resolve_path(""), "");
#ifndef _WIN32
  EXPECT_EQ(resolve_path("/abs/E0.txt"), "/abs/E0.txt");
#endif
  program_folder = saved;
}

TEST(Paths, FoldersAndFileSearch) {
  const fs::path dir = fs::path(::testing::TempDir()) / "kemu_paths";
  fs::remove_all(dir);
  const std::string d = dir.string();
  EXPECT_FALSE(folder_exists(d));
  // Creating a/b fails because a does not exist yet.
  EXPECT_FALSE(create_folder(join_path(d, "a/b")));  // one level only
  ASSERT_TRUE(create_folder(d));
  EXPECT_TRUE(create_folder(d));  // exists already
  for (const char* name : {"b.txt", "A.TXT", "c.asc", "noext", "a10.txt"})
    std::ofstream(join_path(d, name)) << "x";
  // A folder named like a text file checks that file_exists and find_files skip folders.
  create_folder(join_path(d, "sub.txt"));
  EXPECT_TRUE(file_exists(join_path(d, "b.txt")));
  EXPECT_FALSE(file_exists(join_path(d, "sub.txt")));
  EXPECT_FALSE(folder_exists(join_path(d, "b.txt")));

  using names = std::vector<std::string>;
  // Matching ignores case (A.TXT matches *.txt), ? stands for exactly one character, and results
  // are sorted by byte value, so uppercase comes first.
  EXPECT_EQ(find_files(d, "*.txt"), (names{"A.TXT", "a10.txt", "b.txt"}));
  EXPECT_EQ(find_files(d, "?.txt"), (names{"A.TXT", "b.txt"}));
  EXPECT_EQ(find_files(d, "*.*"), (names{"A.TXT", "a10.txt", "b.txt", "c.asc", "noext"}));
  // *.* also matches noext, which has no dot, so it behaves like *.
  EXPECT_EQ(find_files(d, "*"), (names{"A.TXT", "a10.txt", "b.txt", "c.asc", "noext"}));
  EXPECT_TRUE(find_files(join_path(d, "missing"), "*").empty());
  fs::remove_all(dir);
}

// A folder below a file stands for one that cannot be written, for any user.
TEST(Paths, WritableFolderFallsBackToTheUsersDataFolder) {
  const fs::path dir = fs::path(::testing::TempDir()) / "kemu_writable";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string d = dir.string();
  std::ofstream(join_path(d, "file")) << "x";
  const std::string saved_folder = program_folder;
  const char* saved_home = std::getenv("XDG_DATA_HOME");
  const std::string home = saved_home ? saved_home : "";
  // Three rows: a writable program folder is used as is; a program folder below a file falls back
  // to XDG_DATA_HOME/KEMU4; with both blocked the result is empty.
  const struct {
    const char *program, *data_home;
    std::string expected;
  } cases[] = {
      {"prog", "user", join_path(d, "prog/data/resample")},
      {"file/prog", "user", join_path(d, "user/KEMU4/data/resample")},
      {"file/prog", "file/user", ""},
  };
  for (const auto& c : cases) {
    program_folder = join_path(d, c.program) + "/";
    ::setenv("XDG_DATA_HOME", join_path(d, c.data_home).c_str(), 1);
    EXPECT_EQ(writable_folder("data/resample"), c.expected) << c.program << " " << c.data_home;
    if (!c.expected.empty()) {
      // The chosen folder must exist and be empty; directory_iterator would throw if it were
      // missing.
      EXPECT_EQ(std::distance(fs::directory_iterator(c.expected), {}), 0);
    }
  }
  program_folder = saved_folder;
  if (saved_home)
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kemu
