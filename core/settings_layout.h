// The positional layout of the settings file KEMU4.INI: for each of its rows, what the reader takes
// from it and how the writer produces it. Reader and writer both walk this one table.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/state.h"

namespace kemu {

// Rows that every settings file has.
constexpr int settings_rows = 477;
// Rows 478 to 485 (atmosphere and irradiance settings) came later: files written before lack them,
// and their settings then keep the built-in values.
constexpr int extended_settings_rows = 485;

// What a row holds for the reader.
enum class row_kind : std::uint8_t {
  comment,       // not read
  text,          // the whole row
  integer,       // int
  byte,          // integer, low 8 bits kept
  signed_byte,   // integer, low 8 bits kept as signed
  word,          // integer, low 16 bits kept
  boolean,       // integer, exactly 1 = on
  real,          // double
  single,        // float
  colour_value,  // colour name or number in the first nine characters
  fit_range,     // min max dL MaxIter of one fit range
  reals,         // `count` doubles on one row
  parameter,     // seven numbers of a Fitparameters record
};

// How the writer produces a row from the template row of the same number.
enum class write_form : std::uint8_t {
  copy,          // template row unchanged
  program_line,  // "KEMU4.EXE " + version_text
  text,          // the text alone, as it is (file names may hold commas)
  value_int,     // integer value, blanks up to `width`, then the template row's comment
  value_g,       // format_number(value, digits) likewise
  value_f,       // fixed notation with `decimals` (scientific beyond `digits` integer digits)
  overlay,       // colour over the template row; fit-range or wavelength values and the comment
  parameter,     // five numbers, two flags, the template's comment from column 55
};

struct settings_row {
  int row = 0;
  row_kind kind = row_kind::comment;
  void* target = nullptr;  // the variable (for fit_range: the fit_min array of its group)
  int index = 0;           // fit_range: range number 1-4; reals: number of values
  write_form form = write_form::copy;
  int width = 0;     // value forms: columns blanked after the value
  int digits = 0;    // value_g: significant digits; value_f: integer digits before scientific
  int decimals = 0;  // value_f: decimals
  // A row after settings_rows: its text when the template lacks it.
  const char* absent_text = nullptr;
  // Number rows whose setting allows fewer values than its variable holds: an inclusive range
  // (none when allowed_min > allowed_max) or, when not empty, a list of values (integer rows).
  long long allowed_min = 0, allowed_max = -1;
  std::span<const int> allowed_list;
};

// The extended_settings_rows rows, index 0 = row 1, pointing into the records allocated now.
std::vector<settings_row> settings_layout();

// The inclusive range that the row holding the variable at `target` allows (see allowed_min);
// none when that row sets no range.
struct allowed_range {
  long long min, max;
};
std::optional<allowed_range> allowed_range_of(const void* target);
// The settings row that stores `target`; none when no row does.
std::optional<int> settings_row_of(const void* target);

}  // namespace kemu
