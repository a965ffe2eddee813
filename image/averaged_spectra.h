// Averaged spectra of measurement files: for every file of the batch folder that matches the batch
// file mask, the mean of its spectrum columns with their relative standard deviation and variance,
// written beside it with the ending ".avg". Reads mask_ldBatch, the measurement format (Header,
// XColumn, YColumn of `measurement`, YColMax, fl_tab) and the flags of the single values read from
// each file (fl_read_day, fl_read_sun, fl_read_view, fl_read_dphi); writes meas_name and
// lambda_read. Wavelengths in nm, angles in degrees.
//
// Entry function of the Tools menu:
//   average_spectra_command()  "average spectra": average_spectra with the busy cursor meanwhile
#pragma once

#include <string>
#include <vector>

#include "core/state.h"

namespace kemu {

// An input file and the ".avg" file written for it (names without folder).
struct averaging_job {
  std::string input, output;
};
// The jobs for the files `names` of one folder: ".avg" files are no inputs; the output is the
// input's name with its extension replaced by ".avg", or, when two inputs share that name (a.txt
// and a.dat), the input's full name followed by ".avg" for each of them, so that no output
// replaces an input or another output.
std::vector<averaging_job> averaging_jobs(const std::vector<std::string>& names);

// Writes one ".avg" file (channels 1..n of x, mean, sigma and variance; `spectra` the number of
// averaged spectra) with day_of_year and sun.actual in its heading. A file that cannot be written
// is a kemu::io_error.
void write_averaged_spectra(const std::string& file_name, const spektrum& x, const spektrum& mean,
                            const spektrum& sigma, const spektrum& variance, int n, int spectra);

// Averages every file the batch mask lists (listed once, before anything is written), in name
// order. The single values read from a file go into its heading; the model's day of year and
// angle parameters are as before afterwards. An output that would replace a file the run reads
// (one of the files averaged, core/run_inputs.h) is refused before anything is written.
void average_spectra();

void average_spectra_command();

}  // namespace kemu
