// A start of the program on the bundled settings for tests: the settings file (some rows replaced,
// testing::write_settings_variant), then every input spectrum, as the program starts.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/input_spectra_update.h"
#include "core/paths.h"
#include "core/settings_reader.h"
#include "core/spectrum_files.h"
#include "tests/support/test_support.h"

namespace kemu::testing {

// Resets the state; program_folder becomes `folder`, which holds a copy of the built program's
// folder from the first start on (the caller clears program_folder).
inline void start_on_bundled_settings(const temp_folder& folder,
                                      const std::map<int, std::string>& rows = {}) {
  reset_state();
  if (!std::filesystem::exists(folder.file("KEMU4.INI"))) copy_program_folder(folder);
  program_folder = folder.path() + "/";
  ASSERT_TRUE(read_INI_file(write_settings_variant(folder, rows), false));
  prepare_input_spectra();
  ASSERT_EQ(load_error_text, "");
}

}  // namespace kemu::testing
