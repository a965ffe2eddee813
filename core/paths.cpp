/*
 * Turns file names into full paths with the platform's separators, resolved against
 * program_folder, and answers the program's file-system questions. Most of these go through
 * std::filesystem calls given an error_code, so failures come back as false or empty text rather
 * than exceptions. writable_folder tries a folder below the program's own first and then the same
 * folder below the per-user data folder, probing each by creating a file. find_files lists a
 * folder's regular files that match a wildcard mask, sorted with the matcher's ASCII-only case
 * folding.
 */
#include "core/paths.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace kemu {

// While this is empty, join_path returns a relative name unchanged, so resolve_path then leaves
// relative paths relative.
std::string program_folder;

namespace {

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_absolute(std::string_view p) {
#ifdef _WIN32
  // A leading separator or a ':' as second character counts, so both "C:\data" and "C:data" are
  // treated as absolute.
  return (!p.empty() && is_separator(p[0])) || (p.size() >= 2 && p[1] == ':');
#else
  return !p.empty() && p[0] == '/';
#endif
}

// '*' matches any run, '?' any one character; letter case is ignored.
bool wildcard_match(std::string_view mask, std::string_view name) {
  // star holds the position of the last '*' seen and resume the name position it last began
  // absorbing from, so a mismatch lets that '*' take one more character and retries. Example:
  // "*.txt" against "a.b.txt" fails at 'b' after the first point, lets '*' absorb through it, then
  // matches ".txt".
  size_t m = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      star = m++;
      resume = n;
    } else if (m < mask.size() && (mask[m] == '?' || lower(mask[m]) == lower(name[n]))) {
      ++m, ++n;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

bool less_ignoring_case(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char x = lower(a[i]), y = lower(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  // Texts equal after folding put the shorter first, and equal lengths fall back to byte order, so
  // "A.txt" and "a.txt" still get a fixed order for std::sort.
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// True when files can be created in `folder`, which is made when missing. Asks by creating one:
// the permission bits alone do not say it (a privileged user, a read-only file system).
bool can_create_files_in(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!folder_exists(folder)) return false;
  // The process id keeps two running copies from sharing a probe, and the "x" mode fails on an
  // existing file instead of truncating it.
  const std::string probe = join_path(folder, ".kemu4_probe_" + std::to_string(::getpid()));
  std::FILE* f = std::fopen(probe.c_str(), "wbx");
  if (!f) return false;
  std::fclose(f);
  std::remove(probe.c_str());
  return true;
}

}  // namespace

std::string native_separators(std::string_view p) {
  std::string s(p);
  for (char& c : s)
    if (is_separator(c)) c = path_separator;
  return s;
}

std::string join_path(std::string_view folder, std::string_view name) {
  // Only the separators at the junction are trimmed: join_path("a//", "/b") gives "a" + separator
  // + "b".
  if (folder.empty()) return std::string(name);
  while (!folder.empty() && is_separator(folder.back())) folder.remove_suffix(1);
  while (!name.empty() && is_separator(name.front())) name.remove_prefix(1);
  std::string s(folder);
  s += path_separator;
  s += name;
  return s;
}

std::string resolve_path(std::string_view p) {
  if (p.empty()) return {};
  std::string s = native_separators(p);
  if (is_absolute(s)) return s;
  return join_path(program_folder, s);
}

std::string folder_of(std::string_view p) {
  size_t i = p.find_last_of("\\/");
  return i == std::string_view::npos ? std::string() : std::string(p.substr(0, i));
}

std::string file_name_of(std::string_view p) {
  size_t i = p.find_last_of("\\/");
  return std::string(i == std::string_view::npos ? p : p.substr(i + 1));
}

std::string replace_extension(const std::string& FileName, const std::string& ext) {
  const std::size_t dot = FileName.find_last_of('.');
  const std::size_t sep = FileName.find_last_of("/\\");
  // A point only marks an extension after the last separator: "dir.v2/file" with ".txt" gives
  // "dir.v2/file.txt", while "a.tar.gz" gives "a.tar.txt".
  const bool has_one = dot != std::string::npos && (sep == std::string::npos || dot > sep);
  return (has_one ? FileName.substr(0, dot) : FileName) + ext;
}

bool file_exists(const std::string& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

bool same_absolute_path(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The folder part is made absolute and canonical (weakly_canonical allows parts that do not
  // exist), then the bare file name is added back, so a link that is the file itself is compared
  // by its own name.
  const auto in_real_folder = [&ec](const std::string& p) {
    const fs::path name = fs::absolute(p, ec);
    return fs::weakly_canonical(name.parent_path(), ec) / name.filename();
  };
  return in_real_folder(a) == in_real_folder(b);
}

std::string open_failure(const std::string& p) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (p.empty() || !fs::exists(p, ec)) return file_not_found;
  if (fs::is_directory(p, ec)) return "it is a folder";
  // Cleared so that a failure without a system error reports no stale reason; a file that opens
  // here after all gets the generic text.
  errno = 0;
  if (std::FILE* f = std::fopen(p.c_str(), "rb")) {
    std::fclose(f);
    return "it cannot be opened";
  }
  return errno ? std::strerror(errno) : "it cannot be opened";
}

bool folder_exists(const std::string& p) {
  std::error_code ec;
  return std::filesystem::is_directory(p, ec);
}

bool create_folder(const std::string& p) {
  std::error_code ec;
  std::filesystem::create_directory(p, ec);
  return folder_exists(p);
}

std::string user_data_folder() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home && *data_home) return join_path(data_home, "KEMU4");
  const char* home = std::getenv("HOME");
  if (home && *home) return join_path(join_path(home, ".local/share"), "KEMU4");
  return {};
}

std::string writable_folder(std::string_view sub) {
  const std::string own = resolve_path(sub);
  if (can_create_files_in(own)) return own;
  const std::string user = user_data_folder();
  if (user.empty()) return {};
  const std::string theirs = native_separators(join_path(user, sub));
  return can_create_files_in(theirs) ? theirs : std::string();
}

std::string unwritable_folder_reason(std::string_view sub) {
  return "neither " + resolve_path(sub) + " nor " + join_path(user_data_folder(), sub) +
         " can be written";
}

std::vector<std::string> find_files(const std::string& folder, const std::string& mask) {
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  // A mask ending in ".*" is also tried against the name plus a point, so "README" matches "*.*"
  // with the '*' after the point taking the empty rest.
  const bool any_extension = mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    if (!it->is_regular_file(ec2)) continue;
    std::string name = it->path().filename().string();
    if (wildcard_match(mask, name) || (any_extension && wildcard_match(mask, name + ".")))
      names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end(), less_ignoring_case);
  return names;
}

}  // namespace kemu
