// Common helpers of the test binaries: a fixture that starts from the built-in state, and the
// folders of the test data and of a temporary work area.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
// Writes raw bytes to a file (for fixtures with exact line ends).
void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);

// Every test starts from the built-in state.
class state_test : public ::testing::Test {
 protected:
  void SetUp() override { reset_state(); }
};

}  // namespace kemu::testing
