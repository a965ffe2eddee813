// "Load INI-file" without the window: the settings file of this run read again over the current
// settings, and then grid, input spectra, model function, fit ranges, colour table and parameter
// table prepared for them as at start. A file that is missing or cannot be read to its end, and
// input spectra that the new settings cannot load, leave every setting as it was. Reads and writes
// the global settings, the records and par.
#pragma once

#include <string>
#include <vector>

#include "core/state.h"

namespace kemu {

// The values of every setting that the settings file holds, and of what its reader derives from
// them (curve colours, sun distance, the run switches).
class settings_snapshot {
 public:
  settings_snapshot();  // takes the current values
  void restore() const;

 private:
  struct raw_value {
    void* target;
    std::vector<unsigned char> bytes;
  };
  std::vector<raw_value> values_;
  std::vector<std::pair<std::string*, std::string>> texts_;
};

// Reads `path` (the settings file of the run) and prepares the model for it. A failure is a
// kemu::io_error or the reader's error, with the previous settings and spectra in effect.
void reload_settings(const std::string& path);

}  // namespace kemu
