// Preloaded into a program that a test starts: a rename whose new name ends with the text of
// KEMU_KILL_BEFORE_RENAME_TO kills the program with SIGKILL before it renames, so that the test
// sees the files that a kill at that moment leaves. Every other rename goes on as the system's.
#include <dlfcn.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>

extern "C" int rename(const char* from, const char* to) {
  const char* end = std::getenv("KEMU_KILL_BEFORE_RENAME_TO");
  if (end != nullptr && *end != '\0' && to != nullptr) {
    const std::size_t n = std::strlen(to), m = std::strlen(end);
    if (n >= m && std::strcmp(to + n - m, end) == 0) ::raise(SIGKILL);
  }
  using rename_call = int (*)(const char*, const char*);
  static const auto system_rename = reinterpret_cast<rename_call>(::dlsym(RTLD_NEXT, "rename"));
  return system_rename(from, to);
}
