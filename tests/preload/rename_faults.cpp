// Preloaded into a program that a test starts, to see what the program leaves when a rename goes
// wrong; every other rename goes on as the system's:
// - a rename whose new name ends with the text of KEMU_KILL_BEFORE_RENAME_TO kills the program with
//   SIGKILL before it renames;
// - the first rename whose new name ends with the text of KEMU_FAIL_RENAME_TO fails with EIO, as
//   on an input/output error (the later ones, which put a previous file back, go on).
#include <dlfcn.h>
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool ends_with_variable(const char* name, const char* variable) {
  const char* end = std::getenv(variable);
  if (end == nullptr || *end == '\0' || name == nullptr) return false;
  const std::size_t n = std::strlen(name), m = std::strlen(end);
  return n >= m && std::strcmp(name + n - m, end) == 0;
}

bool failed_once = false;

}  // namespace

extern "C" int rename(const char* from, const char* to) {
  if (ends_with_variable(to, "KEMU_KILL_BEFORE_RENAME_TO")) ::raise(SIGKILL);
  if (!failed_once && ends_with_variable(to, "KEMU_FAIL_RENAME_TO")) {
    failed_once = true;
    errno = EIO;
    return -1;
  }
  using rename_call = int (*)(const char*, const char*);
  static const auto system_rename = reinterpret_cast<rename_call>(::dlsym(RTLD_NEXT, "rename"));
  return system_rename(from, to);
}
