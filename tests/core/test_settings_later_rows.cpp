// The rows after row 477 (atmosphere and irradiance settings): they round-trip through the writer
// and the reader, and a file written before them loads with the built-in values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/paths.h"
#include "core/settings_layout.h"
#include "core/settings_reader.h"
#include "core/settings_writer.h"
#include "core/text_file.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

using testing::temp_folder;

// Fixture that holds the bundled settings rows and writes variants of them into a temporary folder
// that also serves as the program folder.
class SettingsLaterRows : public testing::state_test {
 protected:
  // program_folder is set before anything is read, and the size check guarantees that old_file can
  // slice up to extended_settings_rows rows.
  void SetUp() override {
    state_test::SetUp();
    program_folder = tmp.path() + "/";
    ASSERT_TRUE(read_all_lines(std::string(KEMU_SOURCE_DIR) + "/data/KEMU4.INI", bundled));
    ASSERT_EQ(bundled.size(), static_cast<std::size_t>(extended_settings_rows));
  }
  // Cleared so that later tests do not keep pointing at this test's temporary folder.
  void TearDown() override { program_folder.clear(); }
  // Every row, the last one included, ends in CR LF; writing again under the same name replaces
  // the earlier file.
  std::string write(const std::string& name, const std::vector<std::string>& rows) const {
    std::string bytes;
    for (const std::string& r : rows) bytes += r + "\r\n";
    testing::write_file(tmp.file(name), bytes);
    return tmp.file(name);
  }
  // The first `rows` bundled rows, by default settings_rows, which is the length of a file written
  // before the later rows; `rows` must not exceed bundled.size().
  std::vector<std::string> old_file(std::size_t rows = settings_rows) const {
    return {bundled.begin(), bundled.begin() + static_cast<std::ptrdiff_t>(rows)};
  }
  temp_folder tmp;
  std::vector<std::string> bundled;
};

// Values that differ from the built-in ones, set and checked row by row.
struct later_values {
  double pressure_;
  int airmass;
  double humidity;
  int p_Ed;
  bool fresnel, rho_ds_calc;
};

// Writes the globals directly; airmass is narrowed to std::uint8_t, so it must stay within 0 to
// 255.
void set_values(const later_values& v) {
  pressure = v.pressure_;
  airmass_type = static_cast<std::uint8_t>(v.airmass);
  rel_humidity = v.humidity;
  pEd = v.p_Ed;
  flag_fresnel_sun = v.fresnel;
  flag_calc_rho_ds = v.rho_ds_calc;
}

// Exact comparisons, so each value must read back unchanged from the text the writer gives it.
void expect_values(const later_values& v) {
  EXPECT_EQ(pressure, v.pressure_);
  EXPECT_EQ(airmass_type, v.airmass);
  EXPECT_EQ(rel_humidity, v.humidity);
  EXPECT_EQ(pEd, v.p_Ed);
  EXPECT_EQ(flag_fresnel_sun, v.fresnel);
  EXPECT_EQ(flag_calc_rho_ds, v.rho_ds_calc);
}

// The values that both reset_state and the bundled file give; the round trip checks them after
// reading either template.
const later_values built_in = {1013.25, 1, 60, 1, true, true};

// With both a full template and one cut after settings_rows rows, the writer must give all
// extended_settings_rows rows, so rows the template lacks still get their values.
TEST_F(SettingsLaterRows, RoundTripThroughWriterAndReader) {
  const later_values changed = {987.5, 3, 81, 10, false, false};
  for (const bool old_template : {false, true}) {
    SCOPED_TRACE(old_template ? "template without the rows" : "bundled template");
    reset_state();
    const std::string tmpl = write("template.ini", old_template ? old_file() : bundled);
    ASSERT_TRUE(read_INI_file(tmpl, false));
    expect_values(built_in);
    set_values(changed);
    const std::string out = tmp.file("out.ini");
    write_INI(tmpl, out);
    std::vector<std::string> rows;
    ASSERT_TRUE(read_all_lines(out, rows));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(extended_settings_rows));
    // Indexes are 0-based: index 479 is row 480, written with two decimals, and index 484 is the
    // flag row, written as 0 for false.
    EXPECT_EQ(rows[479], "987.50   air pressure (mbar)");
    EXPECT_EQ(rows[484], "0        rho_ds from the sun zenith angle");
    reset_state();
    ASSERT_TRUE(read_INI_file(out, false));
    expect_values(changed);
  }
}

TEST_F(SettingsLaterRows, FileWithoutThemKeepsTheBuiltInValues) {
  struct old_case {
    const char* what;
    std::vector<std::string> rows;
  };
  // A file whose last line is empty must not count the blank as row 478.
  std::vector<std::string> trailing_blank = old_file();
  trailing_blank.push_back("");
  // 480 rows whose last one, row 480, holds only spaces; a blank value reads as absent rather than
  // as an error.
  std::vector<std::string> blank_value = old_file(480);
  blank_value.back() = "   ";
  const std::vector<old_case> cases = {
      {"477 rows", old_file()},
      {"a blank row after them", trailing_blank},
      {"the title row only", old_file(479)},
      {"a blank value row", blank_value},
  };
  for (const old_case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_state();
    // Values set before the reading; they show that the reader leaves absent rows alone instead of
    // resetting them.
    set_values({900, 2, 10, 5, false, false});
    ASSERT_TRUE(read_INI_file(write("old.ini", c.rows), false));
    EXPECT_EQ(dummy.max, 1);  // the last old row is read
    // The reader leaves them as they were: at a start, the built-in values.
    expect_values({900, 2, 10, 5, false, false});
  }
  // Rows present up to some point are read; the rest keep their values.
  reset_state();
  // Rows 480 and 481 (indexes 479 and 480) are given and row 482 is absent, so humidity keeps the
  // 60 from reset_state.
  std::vector<std::string> partial = old_file(481);
  partial[479] = "950      air pressure (mbar)";
  partial[480] = "4";
  ASSERT_TRUE(read_INI_file(write("partial.ini", partial), false));
  EXPECT_EQ(pressure, 950);
  EXPECT_EQ(airmass_type, 4);
  EXPECT_EQ(rel_humidity, 60);
}

TEST_F(SettingsLaterRows, BadValueNamesItsRow) {
  std::vector<std::string> rows = bundled;
  // Index 482 is row 483; the message numbers rows from 1.
  rows[482] = "x1       percentage of remaining irradiance (%)";
  try {
    read_INI_file(write("bad.ini", rows), false);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("row 483"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace kemu
