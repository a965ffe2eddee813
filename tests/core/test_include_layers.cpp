// The folders depend one way: each source file includes headers of its own folder and of the
// folders below it only (main/ above image/, image/ above dialogs/, those above gui/, model/ and
// core/), so that no window reaches up into the one that opens it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

struct layer {
  const char* folder;
  std::set<std::string> may_include;
};

const layer layers[] = {
    {"core", {"core"}},
    {"model", {"core", "model"}},
    {"gui", {"core", "gui"}},
    {"dialogs", {"core", "model", "gui", "dialogs"}},
    {"image", {"core", "model", "gui", "dialogs", "image"}},
    {"main", {"core", "model", "gui", "dialogs", "image", "main"}},
};

TEST(include_layers, no_source_file_includes_a_header_of_a_folder_above_its_own) {
  for (const layer& l : layers) {
    const fs::path folder = fs::path(KEMU_SOURCE_DIR) / l.folder;
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
      const std::string ext = e.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      std::ifstream in(e.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        const std::string key = "#include \"";
        if (line.rfind(key, 0) != 0) continue;
        const std::size_t slash = line.find('/', key.size());
        if (slash == std::string::npos) continue;
        const std::string included = line.substr(key.size(), slash - key.size());
        EXPECT_TRUE(l.may_include.contains(included))
            << l.folder << "/" << e.path().filename().string() << ":" << n << ": " << line;
      }
    }
  }
}

}  // namespace
