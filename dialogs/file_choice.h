// The file choice of the option dialogs' "set" and "..." buttons, and the text conversion at the
// Qt boundary that their edits need.
#pragma once

#include <QString>
#include <string>

namespace kemu::dialogs {

// Asks for one file through the platform: `title`, the current name proposed, a filter of the
// files with the current name's extension and of all files. Empty when cancelled.
std::string pick_spectrum_file(const std::string& title, const std::string& current_name);

// Windows-1252 text as a QString.
QString to_qt_text(const std::string& s);

}  // namespace kemu::dialogs
