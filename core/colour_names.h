// Colour values as the settings file writes them: a colour name of the platform's list ("clBlue")
// or a number (decimal, or hexadecimal after '$'), in blue-green-red byte order.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/state.h"

namespace kemu {

// The colour of a name or number; empty when the text is neither.
std::optional<colour> colour_from_text(std::string_view text);
// The name of a listed colour, else "$" and eight hexadecimal digits.
std::string colour_to_text(colour c);
// Red, green and blue of a colour value (system colours map to their usual light-theme values).
void colour_to_rgb(colour c, int& r, int& g, int& b);

}  // namespace kemu
