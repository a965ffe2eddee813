// Direct and diffuse components of measured downwelling irradiance. A file whose columns hold
// spectra E_k = f_dd,k Edd + f_ds,k Eds of the same direct and diffuse irradiance Edd, Eds with
// different weights is inverted column by column (spectrum type 0); the fitted f_dd and f_ds of
// each column are logged in Ed.tmp, and at the end of the series every suitable pair of columns of
// one file is solved for Edd and Eds. Each pair gives a result file named after the measurement
// file and the two columns ("Ed_series_0312.$" for columns 3 and 12 of Ed_series.txt); very.tmp
// lists the pairs solved. All files lie in the folder given to open_Ed_tmp, lines end in CR LF.
// Reads the x column and header lines of the measurement record, fl_tab, YColMax, the fit value of
// sun (par) and version_text.
#pragma once

#include <string>
#include <vector>

#include "core/text_file.h"

namespace kemu {

// Whether a file series of spectrum type 0 separates the components: built in, off.
extern bool fl_separate_Ed;

struct Ed_tmp_row {
  double f_dd, f_ds;
  int column;
  std::string file;
};

// The log of a series: Ed.tmp and its rows.
struct Ed_tmp_log {
  line_file file;
  std::string folder;  // with a trailing separator
  std::vector<Ed_tmp_row> rows;
};

// Creates Ed.tmp in `folder` (with a trailing separator) with its six header lines; throws
// io_error when it cannot be created.
void open_Ed_tmp(Ed_tmp_log& log, const std::string& folder);
// Appends the row of one fitted column of the measurement file `file`.
void write_Ed_tmp_line(Ed_tmp_log& log, const std::string& file, int column, double f_dd,
                       double f_ds);
// Closes the log, solves the pairs of columns within each file and writes their result files and
// very.tmp. A column that cannot be read again is an io_error naming file and column.
void separate_direct_diffuse(Ed_tmp_log& log);

// The result file name of columns col1 and col2 of `file`: its name without extension, "_", each
// column with at least two digits, ".$".
std::string direct_diffuse_name(const std::string& file, int col1, int col2);

}  // namespace kemu
