// Common helpers of the test binaries: a fixture that starts from the built-in state, the folders
// of the test data and of a temporary work area, and settings files made from the bundled ones.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/state.h"

namespace kemu::testing {

// Folder of the small test fixtures (tests/data).
std::string test_data(const std::string& name = "");
// The built program's folder (bundled settings and data beside the executable).
std::string bin_dir();
// A fresh empty folder for one test, removed with the fixture.
class temp_folder {
 public:
  temp_folder();
  ~temp_folder();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const;

 private:
  std::string path_;
};
// A copy of the built program's folder in `to`: its data folder and KEMU4.INI, so that a program
// started there reads them as from a fresh clone.
void copy_program_folder(const temp_folder& to);
// The same with the built program itself beside them, for runs of it as a process.
void copy_program(const temp_folder& to);
// A copy of the built program's folder of a test's own, for a state started there: what a start
// or a command writes beside the program (resampled spectra, the settings file and its backup,
// result folders) stays in the copy, and the build's folder, which other tests copy while this
// one runs, stays as it was built.
class program_folder_copy {
 public:
  program_folder_copy() { copy_program_folder(folder_); }
  // The folder as program_folder holds it, with its trailing separator.
  std::string path() const { return folder_.path() + "/"; }

 private:
  temp_folder folder_;
};
// Writes raw bytes to a file (for fixtures with exact line ends).
void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
// The lines of a text whose lines end in CR LF; a last line without its end counts too.
std::vector<std::string> crlf_lines(const std::string& text);

// Writes `name` in `folder`: the bundled settings file data/`bundled` with the rows naming data
// files ("data\...") pointing at the data beside the built program, the result folders in `folder`
// (rows 209, 212-214) and then `rows` (row number from 1, text) replacing theirs. Returns its path.
std::string write_settings_variant(const temp_folder& folder, std::map<int, std::string> rows = {},
                                   const std::string& name = "settings.ini",
                                   const std::string& bundled = "KEMU4.INI");

// Every test starts from the built-in state.
class state_test : public ::testing::Test {
 protected:
  void SetUp() override { reset_state(); }
};

}  // namespace kemu::testing
