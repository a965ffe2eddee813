// Writer of the positional settings file: overlays the current settings and the 41 stored parameter
// records on a previous settings file used as template, row by row as settings_layout() says, so
// that comment rows and the comments behind values survive. Reads the global settings; writes files
// only (never the template in place: the output goes to a temporary file that replaces it).
#pragma once

#include <string>
#include <vector>

#include "core/settings_layout.h"
#include "core/state.h"

namespace kemu {

// How closely the numbers written read back. `settings`: to single precision, the precision of
// what the dialogs store, so that the file keeps short numbers. `held`: to the value held, also
// where a fit left more digits, for the copies beside results that must give their run again.
enum class number_texts { settings, held };

// Writes `output_name` from the template `template_name`: every row of the row table, CR LF.
// The template is read whole before anything is written, so both names may denote the same file.
// A template that ends early gives the rows it lacks without their comments. A template that cannot
// be opened and a failed write are a kemu::io_error naming the file; the output is then left as it
// was. An output name that is a symbolic link gets the file in the link's place.
void write_INI(const std::string& template_name, const std::string& output_name,
               number_texts texts = number_texts::settings);

// Rewrites KEMU4.INI in the program's folder with itself as template and keeps the previous file as
// KEMU4.INI.bak. The file is replaced only once the backup holds it; a failure (a full disk, a
// write-protected file or backup, a backup that cannot be made) is an io_error and leaves both
// files as they were. A KEMU4.INI that is a symbolic link is written through to its target.
void save_INI();

// The rows of the template `name`; one that cannot be opened is a kemu::io_error naming it.
std::vector<std::string> read_settings_template(const std::string& name);
// The settings file that write_INI makes from these template rows.
std::string settings_text(const std::vector<std::string>& template_rows,
                          number_texts texts = number_texts::settings);
// The output rows made from the template rows (rows after the table are ignored, and rows of the
// table that the template lacks get their standard comments, or none).
std::vector<std::string> settings_rows_from(const std::vector<std::string>& template_rows,
                                            number_texts texts = number_texts::settings);
// One output row from its template row.
std::string settings_row_text(const settings_row& row, const std::string& template_row,
                              number_texts texts = number_texts::settings);

// ---- row helpers: each makes one output row from one template row ----

// A value row: `value` (commas become points) padded with blanks to `width` columns, then the
// template row's comment, the text behind its `values` leading numbers (on a row without numbers,
// behind its first `width` columns): in its own column where the value leaves room, else one blank
// behind the value. The old numbers are replaced whole, whatever their width.
std::string write_value_in_line(const std::string& template_row, const std::string& value,
                                int width, int values = 1);
// `text` over the first characters of the row (commas become points); a shorter row is extended.
// For colours, which fill the nine columns that the reader takes.
std::string write_string_in_line(const std::string& template_row, const std::string& text);
// A parameter row: fw, default, actual, min, max right-aligned in 8 and a blank each, fit and sv
// right-aligned in 3, three blanks, then the template's comment from column 55.
std::string write_fitparameter_line(const std::string& template_row, const Fitparameters& p,
                                    number_texts texts = number_texts::settings);

// ---- value texts ----

// `formatted` cut to 7 characters when it reads back to v as `texts` says; otherwise the shortest
// text that does, so that a value is never written as another number.
std::string settings_value_text(double v, const std::string& formatted,
                                number_texts texts = number_texts::settings);
// The shortest decimal text, fixed or with exponent, that reads back to the single-precision value
// of v; among texts of that length the one nearest to v.
std::string shortest_single_text(double v);
// The shortest decimal text, fixed or with exponent, that reads back to v itself.
std::string shortest_double_text(double v);
// Fixed notation with `decimals` decimals; beyond `precision` integer digits the scientific form
// with `precision` significant digits ("1.23E4").
std::string fixed_or_scientific(double v, int precision, int decimals);

}  // namespace kemu
