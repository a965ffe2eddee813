// The 64-bit and the 32-bit program compute the same spectra. Each build computes a sample of
// every forward spectrum type on the forward fixture, writes it as a spectra table (and the values
// at full precision) into its parity folder and checks its own bitness tag. The build that is given
// the other build's parity folder (the 32-bit build, by `make test`) compares the two: the tables
// must agree to the last printed digit, the full-precision values within a rounding margin.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/component_spectra.h"
#include "core/settings_reader.h"
#include "core/spectra_tables.h"
#include "model/forward.h"
#include "tests/model/forward_fixture.h"

namespace kemu::testing {
namespace {

const char* const own_tag = INTPTR_MAX == INT64_MAX ? " (64bit) - " : " (32bit) - ";
const char* const other_tag = INTPTR_MAX == INT64_MAX ? " (32bit) - " : " (64bit) - ";

// Every forward type in the fixture's settings, then variants that take other branches.
struct sample_case {
  void (*change)();
  int type;
};
const sample_case samples[] = {
    {[] {}, 0},
    {[] {}, 1},
    {[] {}, 2},
    {[] {}, 3},
    {[] {}, 4},
    {[] {}, 5},
    {[] {}, 6},
    {[] {}, 7},
    {[] { flag_above = false; }, 0},
    {[] { flag_above = false; }, 2},
    {[] { flag_shallow = true; }, 2},
    {[] {
       flag_above = false;
       flag_shallow = true;
     },
     3},
    {[] {
       flag_above = true;
       dsmpl = 2;
       pressure = 950;
       sun.fw = 55;
     },
     0},
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// One line per curve: its values at channels 1..Nchannels, 17 significant digits.
std::string full_precision_values() {
  std::string out;
  char buf[32];
  for (int k = 1; k <= nspectra; ++k) {
    for (int i = 1; i <= Nchannels; ++i) {
      std::snprintf(buf, sizeof buf, "%.17g ", spec[k]->y[i]);
      out += buf;
    }
    out += '\n';
  }
  return out;
}

class BuildParity : public forward_test {
 protected:
  void SetUp() override {
    forward_test::SetUp();
    // Each sample starts from the fixture alone; the slots are filled afterwards because
    // reset_state() renews every record.
    std::vector<Attr_spec> curves;
    for (const sample_case& s : samples) {
      reset_state();
      ASSERT_NO_FATAL_FAILURE(load_forward_fixture());
      s.change();
      forward_routine(s.type)();
      curves.push_back(*forward_spectrum(s.type));
    }
    reset_state();
    ASSERT_NO_FATAL_FAILURE(load_forward_fixture());
    add_bitness_to_version();
    dxs = 1;
    nspectra = static_cast<int>(curves.size());
    for (int k = 1; k <= nspectra; ++k) {
      *spec[k] = curves[k - 1];
      average_range(*spec[k]);
    }
    std::filesystem::create_directories(KEMU_PARITY_DIR);
    table_path_ = std::string(KEMU_PARITY_DIR) + "/spectra_table.txt";
    values_path_ = std::string(KEMU_PARITY_DIR) + "/spectra_values.txt";
    write_spectra_table(table_path_);
    write_file(values_path_, full_precision_values());
  }

  std::string table_path_, values_path_;
};

TEST_F(BuildParity, SampleSpectraMatchTheOtherBuild) {
  const std::vector<std::string> own = lines_of(read_file(table_path_));
  ASSERT_EQ(own.size(), 10u + fixture_channels) << table_path_;
  // Line 4 of a spectra table is the version text.
  EXPECT_NE(own[3].find(own_tag), std::string::npos) << own[3];
  EXPECT_EQ(own[3].find(other_tag), std::string::npos) << own[3];

  const std::string reference_dir = KEMU_PARITY_REFERENCE;
  if (reference_dir.empty()) return;  // the first build of `make test` only provides its tables

  const std::string reference_path = reference_dir + "/spectra_table.txt";
  ASSERT_TRUE(std::filesystem::exists(reference_path))
      << reference_path << " is missing: run the other build's tests first (make test does)";
  const std::vector<std::string> other = lines_of(read_file(reference_path));
  ASSERT_EQ(other.size(), own.size()) << reference_path << " vs " << table_path_;
  for (std::size_t i = 0; i < own.size(); ++i) {
    if (i == 3) {
      // The same version text, apart from the bitness tag: a table of this build would not do.
      std::string o = other[i];
      const std::size_t at = o.find(other_tag);
      ASSERT_NE(at, std::string::npos) << reference_path << " line 4: " << o;
      o.replace(at, std::string(other_tag).size(), own_tag);
      EXPECT_EQ(o, own[i]) << "version text";
      continue;
    }
    EXPECT_EQ(other[i], own[i]) << "line " << i + 1 << " of " << table_path_ << " and "
                                << reference_path;
  }

  // Below the printed digits, the two builds differ at most by the last bits of the mathematical
  // library's results (its 32-bit exp, log, pow round differently in rare cases).
  const std::vector<std::string> own_values = lines_of(read_file(values_path_));
  const std::vector<std::string> other_values =
      lines_of(read_file(reference_dir + "/spectra_values.txt"));
  ASSERT_EQ(other_values.size(), own_values.size());
  for (std::size_t k = 0; k < own_values.size(); ++k) {
    std::istringstream a(own_values[k]), b(other_values[k]);
    std::vector<double> x, y;
    for (double v; a >> v;) x.push_back(v);
    for (double v; b >> v;) y.push_back(v);
    ASSERT_EQ(x.size(), y.size()) << "curve " << k + 1;
    double scale = 0;
    for (double v : y) scale = std::max(scale, std::fabs(v));
    for (std::size_t i = 0; i < x.size(); ++i)
      EXPECT_LE(std::fabs(x[i] - y[i]), 1e-12 * scale)
          << "curve " << k + 1 << " (type " << samples[k].type << "), channel " << i + 1 << ": "
          << x[i] << " vs " << y[i];
  }
}

}  // namespace
}  // namespace kemu::testing
