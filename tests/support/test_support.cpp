#include "tests/support/test_support.h"

#include <atomic>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace kemu::testing {

std::string test_data(const std::string& name) {
  return name.empty() ? std::string(KEMU_TEST_DATA) : std::string(KEMU_TEST_DATA) + "/" + name;
}

std::string bin_dir() { return KEMU_BIN_DIR; }

temp_folder::temp_folder() {
  static std::atomic<int> counter{0};
  const auto base = std::filesystem::temp_directory_path() /
                    ("kemu_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  std::filesystem::remove_all(base);
  std::filesystem::create_directories(base);
  path_ = base.string();
}

temp_folder::~temp_folder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string temp_folder::file(const std::string& name) const { return path_ + "/" + name; }

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace kemu::testing
