#include "core/platform.h"

#include <iostream>

namespace kemu {

namespace {
console_platform console;
platform* current = &console;
}  // namespace

platform& the_platform() { return *current; }

void set_platform(platform* p) { current = p ? p : &console; }

void console_platform::show_message(message_kind kind, const std::string& caption,
                                    const std::string& text) {
  std::cerr << (caption.empty() ? "" : caption + ": ") << text << std::endl;
}

answer console_platform::ask(const std::string& caption, const std::string& text, bool,
                             answer preset) {
  std::cerr << caption << (caption.empty() ? "" : ": ") << text << " -> "
            << (preset == answer::yes ? "Yes" : preset == answer::no ? "No" : "Cancel") << std::endl;
  return preset;
}

void report_error(const std::exception& e) {
  the_platform().show_message(message_kind::error, "Error", e.what());
}

}  // namespace kemu
