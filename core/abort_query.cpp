#include "core/abort_query.h"

#include "core/platform.h"

namespace kemu {

bool pause_pressed() {
  const pause_state s = the_platform().query_pause();
  return s.down || s.pressed_since;
}

bool ask_abort(const std::string& question) {
  const bool pressed = pause_pressed();
  // A second query clears the "pressed since" bit, so that one press asks once.
  the_platform().query_pause();
  if (!pressed) return false;
  return the_platform().ask("Confirm", question, false, answer::yes) == answer::yes;
}

}  // namespace kemu
