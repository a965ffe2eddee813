/*
 * Implements the shared test helpers: folder locations fixed at build time, a numbered temporary
 * folder per instance, copies of the program folder, raw file reading and writing, CR LF line
 * splitting and settings variants built from the bundled file. A gtest listener, appended at
 * static initialisation, records write times under the build's program folder before each test. It
 * fails the test if any entry appears, changes or disappears by its end.
 */
#include "tests/support/test_support.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>
#include <sstream>

namespace kemu::testing {
namespace {

// The build's program folder is read and copied by every test binary that runs beside this one, so
// no test may write there: each test fails that leaves a file or folder of it added, changed or
// removed. Folders count too, so that a file written and removed again is seen.
class build_folder_guard : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { before_ = entries(); }
  void OnTestEnd(const ::testing::TestInfo&) override {
    const std::map<std::string, std::filesystem::file_time_type> after = entries();
    std::string changed;
    // A path counts as changed when it is new or its write time differs; the second loop reports
    // paths that are gone.
    for (const auto& [path, time] : after) {
      const auto was = before_.find(path);
      if (was == before_.end() || was->second != time) changed += "\n  " + path;
    }
    for (const auto& [path, time] : before_)
      if (!after.contains(path)) changed += "\n  " + path + " (removed)";
    if (!changed.empty())
      ADD_FAILURE() << "The build's program folder changed during this test (by it or by a test "
                       "running beside it); a test works on its own copy of it:"
                    << changed;
  }

 private:
  static std::map<std::string, std::filesystem::file_time_type> entries() {
    std::map<std::string, std::filesystem::file_time_type> found;
    // Errors land in ec instead of throwing, and the loop checks !ec, so an unreadable entry or
    // time ends the walk early without failing.
    std::error_code ec;
    found[bin_dir()] = std::filesystem::last_write_time(bin_dir(), ec);
    for (std::filesystem::recursive_directory_iterator it(bin_dir(), ec), end; !ec && it != end;
         it.increment(ec))
      found[it->path().string()] = it->last_write_time(ec);
    return found;
  }
  std::map<std::string, std::filesystem::file_time_type> before_;
};

// Every test binary links this file, so each one installs the guard before its tests run.
const bool guard_installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new build_folder_guard);
  return true;
}();

}  // namespace

std::string test_data(const std::string& name) {
  // An empty name gives the data folder itself, with no trailing separator.
  return name.empty() ? std::string(KEMU_TEST_DATA) : std::string(KEMU_TEST_DATA) + "/" + name;
}

std::string bin_dir() {
  return KEMU_BIN_DIR;
}

temp_folder::temp_folder() {
  static std::atomic<int> counter{0};
  // The process id plus a counter shared by all instances keeps names apart within one binary and
  // across binaries running side by side, e.g. kemu_test_4321_0, then kemu_test_4321_1.
  const auto base = std::filesystem::temp_directory_path() /
                    ("kemu_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  std::filesystem::remove_all(base);
  std::filesystem::create_directories(base);
  path_ = base.string();
}

temp_folder::~temp_folder() {
  std::error_code ec;
  // The error code keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string temp_folder::file(const std::string& name) const {
  return path_ + "/" + name;
}

void copy_program_folder(const temp_folder& to) {
  std::filesystem::copy(bin_dir() + "/data", to.file("data"),
                        std::filesystem::copy_options::recursive);
  std::filesystem::copy_file(bin_dir() + "/KEMU4.INI", to.file("KEMU4.INI"));
}

void copy_program(const temp_folder& to) {
  std::filesystem::copy_file(bin_dir() + "/kemu4", to.file("kemu4"));
  copy_program_folder(to);
}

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

std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  // Each piece ends at the next CR LF, and after the last piece from jumps past the end, so
  // "a\r\nb" and "a\r\nb\r\n" both give {a, b}, while "a\r\n\r\nb" gives {a, "", b}.
  for (std::size_t from = 0; from < text.size();) {
    std::size_t end = text.find("\r\n", from);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(from, end - from));
    from = end + 2;
  }
  return lines;
}

std::string write_settings_variant(const temp_folder& folder, std::map<int, std::string> rows,
                                   const std::string& name, const std::string& bundled) {
  std::vector<std::string> lines =
      crlf_lines(read_file(std::string(KEMU_SOURCE_DIR) + "/data/" + bundled));
  for (std::string& l : lines)
    if (l.rfind("data\\", 0) == 0) l = bin_dir() + "/" + l;
  // try_emplace keeps any row the caller gave, so these defaults fill rows 209 and 212-214 only
  // where unset; at() throws for a row past the file's end.
  rows.try_emplace(209, folder.file("results_forward") + "/*.fwd");
  rows.try_emplace(212, folder.file("results_forward"));
  rows.try_emplace(213, folder.file("results_fits"));
  rows.try_emplace(214, folder.file("results_images"));
  for (const auto& [row, content] : rows) lines.at(row - 1) = content;
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  const std::string path = folder.file(name);
  write_file(path, out);
  return path;
}

}  // namespace kemu::testing
