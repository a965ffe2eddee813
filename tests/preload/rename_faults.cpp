// Preloaded into a program that a test starts, to see what the program leaves when a rename goes
// wrong or the file system has no hard links; every other call goes on as the system's:
// - a rename whose new name ends with the text of KEMU_KILL_BEFORE_RENAME_TO kills the program with
//   SIGKILL before it renames;
// - KEMU_FAIL_RENAME_TO holds faults separated by commas, each the end of a new name with an
//   optional "#N" (the N-th rename to such a name fails; without it the first) or "#*" (every one
//   fails); such a rename fails with EIO, as on an input/output error;
// - with KEMU_FAIL_LINK set, every hard link fails with EPERM, as on a FAT drive.
#include <dlfcn.h>
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool ends_with(const char* name, const std::string& end) {
  if (end.empty() || name == nullptr) return false;
  const std::size_t n = std::strlen(name);
  return n >= end.size() && end.compare(0, std::string::npos, name + n - end.size()) == 0;
}

struct rename_fault {
  std::string end;
  int nth = 1;  // 0: every one
  int seen = 0;
};

std::vector<rename_fault> read_faults() {
  std::vector<rename_fault> faults;
  const char* text = std::getenv("KEMU_FAIL_RENAME_TO");
  std::string all = text == nullptr ? "" : text;
  for (std::size_t at = 0; at < all.size();) {
    std::size_t comma = all.find(',', at);
    if (comma == std::string::npos) comma = all.size();
    std::string entry = all.substr(at, comma - at);
    rename_fault f;
    if (const std::size_t hash = entry.rfind('#'); hash != std::string::npos) {
      const std::string n = entry.substr(hash + 1);
      f.nth = n == "*" ? 0 : std::atoi(n.c_str());
      entry.erase(hash);
    }
    f.end = entry;
    if (!f.end.empty()) faults.push_back(f);
    at = comma + 1;
  }
  return faults;
}

bool fails(const char* to) {
  static std::vector<rename_fault> faults = read_faults();
  bool failed = false;
  for (rename_fault& f : faults)
    if (ends_with(to, f.end)) {
      ++f.seen;
      failed = failed || f.nth == 0 || f.seen == f.nth;
    }
  return failed;
}

bool links_fail() {
  const char* v = std::getenv("KEMU_FAIL_LINK");
  return v != nullptr && *v != '\0';
}

template <class call>
call system_call(const char* name) {
  return reinterpret_cast<call>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
  const char* kill_at = std::getenv("KEMU_KILL_BEFORE_RENAME_TO");
  if (kill_at != nullptr && ends_with(to, kill_at)) ::raise(SIGKILL);
  if (fails(to)) {
    errno = EIO;
    return -1;
  }
  static const auto system_rename = system_call<int (*)(const char*, const char*)>("rename");
  return system_rename(from, to);
}

extern "C" int link(const char* existing, const char* new_name) {
  if (links_fail()) {
    errno = EPERM;
    return -1;
  }
  static const auto system_link = system_call<int (*)(const char*, const char*)>("link");
  return system_link(existing, new_name);
}

extern "C" int linkat(int from_dir, const char* existing, int to_dir, const char* new_name,
                      int flags) {
  if (links_fail()) {
    errno = EPERM;
    return -1;
  }
  static const auto system_linkat =
      system_call<int (*)(int, const char*, int, const char*, int)>("linkat");
  return system_linkat(from_dir, existing, to_dir, new_name, flags);
}
