// The Pause key as a way to stop a long run: the key's state through the platform interface and the
// Yes/No question asked when it was pressed. No model state.
#pragma once

#include <string>

namespace kemu {

// Queries the Pause key once: true when it is down now or was pressed since the previous query.
// Runs call it before they start, so that an earlier press is forgotten.
bool pause_pressed();

// When the Pause key is down or was pressed since the last query, asks `question` (Yes/No) and
// returns true for Yes; otherwise false without asking. A press is reported once.
bool ask_abort(const std::string& question);

}  // namespace kemu
