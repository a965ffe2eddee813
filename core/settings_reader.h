// Reader of the positional settings file KEMU4.INI into the global settings and the 41 stored
// parameter records, and the bitness mark of the version text.
#pragma once

#include <string>
#include <vector>

#include "core/state.h"

namespace kemu {

// The command-line arguments after the program name (set by main).
extern std::vector<std::string> program_arguments;

// The settings file of this run: the first argument exactly as typed, else KEMU4.INI in the
// program's folder.
std::string settings_file_path();

// Reads the settings file into the globals; sets hide_main_form and no_run, creates missing result
// folders, sets sun_distance_factor and the curve colours. Ends the program (program_end) when the
// file is missing or a folder cannot be created; a row that cannot be read is a reported error
// naming the file and the row (the values read before it stay in effect). True when read.
bool read_INI();
// The same for a given file; `unattended` is the flag hide_main_form takes.
bool read_INI_file(const std::string& path, bool unattended);

// Replaces every " - " of version_text by " (64bit) - " or " (32bit) - ".
void add_bitness_to_version();
// " (64bit) - " or " (32bit) - " for this build.
std::string bitness_tag();

}  // namespace kemu
