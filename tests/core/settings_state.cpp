/*
 * Turns everything a settings file sets into a list of text lines, so that two states can be
 * compared line by line. settings_state walks settings_layout and prints each value row as "row N:
 * values", then adds all parameter records. expect_same_state compares two such lists.
 * without_comments cuts a file's rows down to their values, which lets a written file be compared
 * with one written by hand.
 */
#include "tests/core/settings_state.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>

#include "core/parameters.h"
#include "core/settings_layout.h"
#include "core/state.h"

namespace kemu::testing {

namespace {

// %.9g of the value rounded to float prints exactly what single precision keeps, so doubles that
// differ only beyond float precision give the same text; %.17g round-trips a double exactly.
std::string real_text(double v, bool single) {
  char buf[40];
  if (single)
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<float>(v));
  else
    std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// The seven reals come first, in a fixed order, then the four integer fields; the order only has
// to be the same on both sides of a comparison.
std::string record_text(const Fitparameters& p, bool single) {
  std::string s;
  for (double v : {p.fw, p.default_, p.actual, p.min, p.max, p.merk, p.merkFw})
    s += real_text(v, single) + " ";
  return s + std::to_string(p.fit) + " " + std::to_string(p.sv) + " " + std::to_string(p.merkFit) +
         " " + std::to_string(p.active);
}

}  // namespace

std::vector<std::string> settings_state(bool single) {
  std::vector<std::string> out;
  for (const settings_row& r : settings_layout()) {
    std::string v;
    switch (r.kind) {
      // Comment rows produce no line at all, so they are never compared.
      case row_kind::comment:
        continue;
      case row_kind::text:
        v = *static_cast<const std::string*>(r.target);
        break;
      case row_kind::integer:
        v = std::to_string(*static_cast<const int*>(r.target));
        break;
      case row_kind::byte:
        v = std::to_string(*static_cast<const std::uint8_t*>(r.target));
        break;
      case row_kind::signed_byte:
        v = std::to_string(*static_cast<const std::int8_t*>(r.target));
        break;
      case row_kind::word:
        v = std::to_string(*static_cast<const std::uint16_t*>(r.target));
        break;
      case row_kind::boolean:
        v = std::to_string(*static_cast<const bool*>(r.target));
        break;
      case row_kind::real:
        v = real_text(*static_cast<const double*>(r.target), single);
        break;
      case row_kind::single:
        // A float promoted to double prints exactly at 17 digits, so the `single` flag is not
        // needed here.
        v = real_text(*static_cast<const float*>(r.target), false);
        break;
      case row_kind::colour_value:
        v = std::to_string(*static_cast<const colour*>(r.target));
        break;
      case row_kind::fit_range: {
        // The two fit-range tables share one row kind; the row's target pointer tells the shallow
        // table (fitsh_*) from the deep one, and index picks the entry.
        const bool sh = r.target == static_cast<void*>(&fitsh_min);
        const int k = r.index;
        v = real_text((sh ? fitsh_min : fit_min)[k], single) + " " +
            real_text((sh ? fitsh_max : fit_max)[k], single) + " " +
            std::to_string((sh ? fitsh_dL : fit_dL)[k]) + " " +
            std::to_string((sh ? MaxItersh : MaxIter)[k]);
        break;
      }
      case row_kind::reals:
        // For this kind, index is the count of doubles in the row, not a position.
        for (int k = 0; k < r.index; ++k)
          v += real_text(static_cast<const double*>(r.target)[k], single) + " ";
        break;
      case row_kind::parameter:
        v = record_text(*static_cast<const Fitparameters*>(r.target), single);
        break;
    }
    // The row number in front of each line makes a failed EXPECT_EQ name the row that differs.
    out.push_back("row " + std::to_string(r.row) + ": " + v);
  }
  for (int no = 1; no <= n_parameters; ++no)
    out.push_back("parameter " + std::to_string(no) + ": " + record_text(parameter(no), single));
  return out;
}

void expect_same_state(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // Sizes must agree first; ASSERT returns at once, so the loop never indexes past the shorter
  // list.
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]);
}

int values_in_row(const settings_row& r) {
  switch (r.kind) {
    case row_kind::fit_range:
      return 4;
    case row_kind::reals:
      return r.index;
    case row_kind::parameter:
      return 7;
    default:
      return 1;
  }
}

std::vector<std::string> without_comments(const std::vector<std::string>& rows) {
  std::vector<std::string> out;
  for (const settings_row& r : settings_layout()) {
    // rows is indexed by the 1-based layout row; at() throws when the file has fewer rows than the
    // layout.
    const std::string& row = rows.at(static_cast<std::size_t>(r.row - 1));
    if (r.kind == row_kind::comment) {
      out.emplace_back();
      continue;
    }
    if (r.kind == row_kind::text || r.kind == row_kind::colour_value) {
      out.push_back(row);
      continue;
    }
    const int values = values_in_row(r);
    std::size_t end = 0;
    // Each pass skips spaces and then stops at the next space, so `end` lands just after the last
    // value. For example, "  1.5 2 x" with 2 values gives end 7 and "  1.5 2"; when no space
    // follows, npos keeps the whole row.
    for (int k = 0; k < values; ++k) end = row.find(' ', row.find_first_not_of(' ', end));
    out.push_back(row.substr(0, end));
  }
  return out;
}

}  // namespace kemu::testing
