// The whole of what a settings file sets, as comparable text: for tests that read, write and read
// back settings files.
#pragma once

#include <string>
#include <vector>

#include "core/settings_layout.h"

namespace kemu::testing {

// How many values a value row of this layout entry holds before its comment.
int values_in_row(const settings_row& r);

// Every variable the settings file carries, row by row, and all 50 parameter records; `single`
// compares doubles as single precision (what the writer keeps).
std::vector<std::string> settings_state(bool single = false);
void expect_same_state(const std::vector<std::string>& a, const std::vector<std::string>& b);
// The rows of a settings file as a file written by hand holds them: value rows without their
// comments, comment rows empty.
std::vector<std::string> without_comments(const std::vector<std::string>& rows);

}  // namespace kemu::testing
