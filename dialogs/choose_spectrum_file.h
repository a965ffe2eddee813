// The "set" buttons of the option dialogs that name spectrum files: a file-open dialog that starts
// from the file in use and offers its extension and all files.
#pragma once

#include <QString>
#include <optional>
#include <string>

namespace kemu::dialogs {

// Asks for a file (title `title`, proposed name `current`, filter "*" + its extension and "*.*");
// the chosen file's full name for an edit, or none when cancelled.
std::optional<QString> choose_spectrum_file(const std::string& title, const std::string& current);

}  // namespace kemu::dialogs
