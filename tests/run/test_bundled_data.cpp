// The computed files of the bundled data set are what the data tools of this build make of the
// bundled settings and input spectra, byte for byte: a change of the model or of the settings
// that would leave them stale shows here, and so does a build (32-bit) that computes them
// otherwise.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/test_support.h"

namespace kemu::testing {
namespace {

namespace fs = std::filesystem;

TEST(bundled_data, the_data_tools_make_the_bundled_files_again) {
  const std::string bundled = std::string(KEMU_SOURCE_DIR) + "/data/";
  // A repository of its own: the tools replace the files of its data folder (all of them, or none
  // when they fail).
  temp_folder repository;
  fs::create_directory(repository.file("data"));
  for (const auto& e : fs::directory_iterator(bundled))
    if (e.is_regular_file())
      fs::copy_file(e.path(), repository.file("data/" + e.path().filename().string()));
  const struct {
    const char* tool;
    std::vector<std::string> files;
  } tools[] = {
      {"make_example_spectra", {"Ed.txt", "Ls.txt", "R.txt", "Kd.txt", "example_Rrs.txt"}},
      {"make_demo_image", {"demo_image.bil", "demo_image.hdr"}},
  };
  for (const auto& t : tools) {
    SCOPED_TRACE(t.tool);
    const program_outcome o =
        run_program(bin_dir() + "/" + t.tool, {repository.path()}, repository);
    ASSERT_EQ(o.status, 0) << o.err;
    for (const std::string& f : t.files)
      EXPECT_TRUE(read_file(repository.file("data/" + f)) == read_file(bundled + f))
          << f << " differs from data/" << f;
  }
}

}  // namespace
}  // namespace kemu::testing
