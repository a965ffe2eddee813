/*
 * Keeps the first requested exit code in file-level state, calls an optional handler on every
 * request, and clears the request when the model state is reset.
 */
#include "core/termination.h"

#include "core/state.h"

namespace kemu {

namespace {

bool end_requested = false;
int end_code = 0;
void (*termination_handler)(int) = nullptr;

// The installed handler is left in place.
void reset_termination() {
  end_requested = false;
  end_code = 0;
}
const bool registered = add_reset_hook(reset_termination);

}  // namespace

void request_termination(int exit_code) {
  if (!end_requested) {
    end_requested = true;
    end_code = exit_code;
  }
  // Runs on repeated requests too, always passing the first code kept.
  if (termination_handler) termination_handler(end_code);
}

bool termination_requested() {
  return end_requested;
}

int requested_exit_code() {
  return end_code;
}

void set_termination_handler(void (*handler)(int)) {
  termination_handler = handler;
}

}  // namespace kemu
