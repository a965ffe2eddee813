#include "core/platform.h"

#include <unistd.h>

#include <algorithm>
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
  end_progress_line();
  std::cerr << (caption.empty() ? "" : caption + ": ") << text << std::endl;
}

answer console_platform::ask(const std::string& caption, const std::string& text, bool,
                             answer preset) {
  end_progress_line();
  std::cerr << caption << (caption.empty() ? "" : ": ") << text << " -> "
            << (preset == answer::yes ? "Yes" : preset == answer::no ? "No" : "Cancel") << std::endl;
  return preset;
}

void console_platform::show_run_progress(const std::string& text) {
  // A file or pipe gets no progress: its reader wants the messages, not a line per image line.
  if (!isatty(STDERR_FILENO)) return;
  // The line is rewritten in place; blanks cover the rest of a longer previous text.
  std::cerr << '\r' << text
            << std::string(progress_width_ > text.size() ? progress_width_ - text.size() : 0, ' ')
            << std::flush;
  progress_width_ = std::max<std::size_t>(text.size(), 1);
}

void console_platform::show_run_summary(const std::string& text) {
  end_progress_line();
  std::cout << text << std::endl;
}

void console_platform::end_progress_line() {
  if (progress_width_ == 0) return;
  std::cerr << '\n';
  progress_width_ = 0;
}

void report_error(const std::exception& e) {
  the_platform().show_message(message_kind::error, "Error", e.what());
}

}  // namespace kemu
