// What the calculation drivers share: the run's timing, the result folders, the settings copy
// beside the results and file names without extension. Reads program_folder; times in seconds.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kemu {

// Time of the last Start and duration of the last run, in seconds.
extern double start_time, calc_time;

// A steady clock in seconds.
double now_seconds();
// Whole milliseconds since start_time, in seconds.
double seconds_since_start();

// The folder of forward results (dir_svFwd) or of fit results (dir_svInv), with a trailing
// separator; an empty setting is the program's folder.
std::string results_folder(const std::string& setting);
// Values that a run sets for its own work (the 1000 m bottom of deep water, say), while it runs.
// The caller keeps the user's values; `exchange` swaps them with those the run works with. It is
// called around every settings copy written meanwhile, so that the copy holds the user's values,
// and once when the object ends, which gives the user's values back however the run ends.
class run_own_values {
 public:
  explicit run_own_values(std::function<void()> exchange);
  ~run_own_values();
  run_own_values(const run_own_values&) = delete;
  run_own_values& operator=(const run_own_values&) = delete;

 private:
  std::function<void()> exchange_;
};

// The current settings as `file`, made from the program's KEMU4.INI as template, every value as
// it is held (input spectra, and start values as a fit left them) but those a run set for its own
// work (run_own_values), so that a run on the file gives the same result. A failed write is a
// kemu::io_error.
void write_run_settings(const std::string& file);
// The rows of the program's KEMU4.INI, the template of the settings copy `copy`, for a run that
// reads them before its first fit; one that cannot be read is a kemu::io_error naming both files.
std::vector<std::string> run_settings_template(const std::string& copy);
// The current settings as write_run_settings writes them, made from these template rows.
std::string run_settings_text(const std::vector<std::string>& template_rows);
// True when KEMU4.INI in `folder` (with a trailing separator) is the program's own settings file.
bool settings_copy_is_program_settings(const std::string& folder);
// The current settings as KEMU4.INI in `folder` (write_run_settings). When that is the program's
// own settings file, which is saved only at exit or on request, it is left as it is.
void write_settings_copy(const std::string& folder);
// The same with the start values the fits began from (merk of every parameter, kept by
// remember_actual) in place of those the fits left in actual, so that running the copy again
// reproduces the run; actual is as before afterwards.
void write_start_settings_copy(const std::string& folder);

// The closing message of a series: `paragraph` added to `text`, after an empty line.
void add_paragraph(std::string& text, const std::string& paragraph);
// The paragraph of a series' closing message that names its spectra (one a line) whose fits
// ended with values that are not finite and so gave no result.
std::string not_finite_paragraph(const std::vector<std::string>& spectra);

// `name` without the text from its last point on.
std::string without_extension(const std::string& name);

}  // namespace kemu
