// Reader of the positional settings file KEMU4.INI into the global settings and the 41 stored
// parameter records, and the bitness mark of the version text.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/errors.h"
#include "core/state.h"

namespace kemu {

// The command-line arguments after the program name (set by main).
extern std::vector<std::string> program_arguments;

// The settings file of this run: the first argument exactly as typed, else KEMU4.INI in the
// program's folder.
std::string settings_file_path();

// The four numbers of a fit-range row and the seven of a parameter row.
struct fit_range_value {
  double min = 0, max = 0;
  long long dL = 0, iterations = 0;
  bool operator==(const fit_range_value&) const = default;
};
struct parameter_value {
  double fw = 0, default_ = 0, actual = 0, min = 0, max = 0;
  long long fit = 0, sv = 0;
  bool operator==(const parameter_value&) const = default;
};
// What one row of the settings file gave (nothing for a comment row), in the row kind's form.
using settings_value = std::variant<std::monostate, std::string, long long, double, float, colour,
                                    fit_range_value, std::vector<double>, parameter_value>;

// The rows of a settings file as read, without touching the settings.
struct parsed_settings {
  std::vector<settings_value> rows;    // index 0 = row 1: the rows read before the reading ended
  std::vector<read_problem> problems;  // the row that stopped the reading, if one did
  // Not empty when the file ends before row 477: its missing values then read as 0, empty text or
  // off (they are in `rows`), and this names the file, its last row and the rows missing.
  std::string warning;
};

// Reads the text of a settings file; `path` only names it in the messages.
parsed_settings parse_settings(std::string_view text, const std::string& path);
// Puts the rows read into the globals in row order, creating the result folders (rows 209, 212 to
// 214) and setting sun_distance_factor (row 362) as they come; then throws the problem that
// stopped the reading. A folder that cannot be created ends the program (program_end).
void apply_settings(const parsed_settings& settings);

// Reads the settings file into the globals; sets hide_main_form and no_run, creates missing result
// folders, sets sun_distance_factor and the curve colours. Ends the program (program_end) when the
// file is missing or a folder cannot be created; a row that cannot be read is a reported error
// naming the file and the row (the values read before it stay in effect). A file that ends early
// is read as parse_settings says, with its warning shown through the platform (which adds, when
// fl_ini is set, that these settings are not saved automatically at exit). True when read in full,
// false when the file ended early.
bool read_INI();
// The same for a given file; `unattended` is the flag hide_main_form takes.
bool read_INI_file(const std::string& path, bool unattended);

// The message of a record's file name `FName` that is empty when its spectrum is to be read,
// naming the row of the settings file that stores it, and the file when the settings file read
// last gave the row empty ("ERROR: Row 7 of the settings file <path> gives no file name").
std::string no_file_name_text(const std::string& FName);

// Replaces every " - " of version_text by " (64bit) - " or " (32bit) - ".
void add_bitness_to_version();
// " (64bit) - " or " (32bit) - " for this build.
std::string bitness_tag();

}  // namespace kemu
