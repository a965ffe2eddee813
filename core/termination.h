// The request to end the program, which a handler makes and the message loop or the unattended run
// acts on once the handler returns. Reset with the model state.
#pragma once

namespace kemu {

// Asks the program to end with exit_code once the current handler returns (the unattended Start,
// "the program ends" inside a handler). The first request's code is kept.
void request_termination(int exit_code = 0);
bool termination_requested();
int requested_exit_code();
// Called by request_termination, e.g. to leave a running message loop; nullptr for none.
void set_termination_handler(void (*handler)(int exit_code));

}  // namespace kemu
