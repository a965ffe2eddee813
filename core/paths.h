// File and folder names: separators, joining, resolving against the program's folder, and the few
// file-system queries the program needs. Reads `program_folder`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kemu {

#ifdef _WIN32
constexpr char path_separator = '\\';
#else
constexpr char path_separator = '/';
#endif

extern std::string
    program_folder;  // folder of the executable, with trailing separator; set by main

std::string native_separators(
    std::string_view p);  // '\\' and '/' both become the platform separator
// folder + one separator + name ('\\' and '/' at the junction count as separators; the rest of both
// texts is kept as it is). An empty folder gives the name alone.
std::string join_path(std::string_view folder, std::string_view name);
// Native separators; a relative path resolves against program_folder. An empty path stays empty.
std::string resolve_path(std::string_view p);
std::string folder_of(
    std::string_view p);  // text before the last separator ('\\' or '/'), "" if none
std::string file_name_of(std::string_view p);  // text after the last separator, all of p if none
// FileName with its extension (from its last point after the last separator) replaced by `ext`,
// or `ext` appended when it has none.
std::string replace_extension(const std::string& FileName, const std::string& ext);
bool file_exists(const std::string& p);  // an existing file (not a folder)
// True when a and b are the same name once made absolute, with the links, "." and ".." of their
// folders resolved (a link that is the name itself is not followed).
bool same_absolute_path(const std::string& a, const std::string& b);
// Why the file `p` cannot be opened for reading: file_not_found, "it is a folder" or the system's
// reason.
inline constexpr const char* file_not_found = "not found";
std::string open_failure(const std::string& p);
bool folder_exists(const std::string& p);
bool create_folder(const std::string& p);  // one level; true if it exists afterwards
// The per-user data folder of the program: $XDG_DATA_HOME/KEMU4, else ~/.local/share/KEMU4 (""
// when neither variable is set).
std::string user_data_folder();
// Folder `sub` (relative) of the program's folder when files can be created there, else the same
// folder in user_data_folder(); created when missing. "" when neither can be written.
std::string writable_folder(std::string_view sub);
// Why writable_folder(sub) gives "": "neither <program folder>/sub nor <user data folder>/sub can
// be written".
std::string unwritable_folder_reason(std::string_view sub);
// Names (without folder) of the files in `folder` that match a "*.txt"-style mask ('*' and '?',
// letter case ignored, "*.*" also matches names without a point), sorted by name ignoring case.
// A missing folder gives an empty list.
std::vector<std::string> find_files(const std::string& folder, const std::string& mask);

}  // namespace kemu
