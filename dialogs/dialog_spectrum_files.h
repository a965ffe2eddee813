// What the option dialogs that name spectrum files share: the file-open dialog of their "set"
// buttons, which starts from the file in use and offers its extension and all files, and the
// message of the files that could not be read on OK.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace kemu::dialogs {

// Asks for a file (title `title`, proposed name `current`, filter "*" + its extension and "*.*");
// the chosen file's full name for an edit, or none when cancelled.
std::optional<QString> choose_spectrum_file(const std::string& title, const std::string& current);
// One error box with the messages of the files that could not be read, when there are any.
void show_file_problems(const std::vector<std::string>& problems);

}  // namespace kemu::dialogs
