/*
 * Checks how the settings reader turns the rows of a settings file into the program's global
 * settings. SetUp reads the bundled KEMU4.INI, whose line count must equal extended_settings_rows,
 * and points program_folder at a temporary folder so that folders the reader creates land there.
 * Tests replace or drop rows, write them to a temporary file with CR LF or chosen line ends, and
 * read that file back with read_INI_file. Calls to reset_state between cases keep one case's
 * values from reaching the next. The cases cover value forms, range and allowed-value checks,
 * short files and their warning, the separate parse_settings and apply_settings steps, and the
 * choice of settings file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "core/errors.h"
#include "core/paths.h"
#include "core/settings_layout.h"
#include "core/settings_reader.h"
#include "core/spectrum_files.h"
#include "core/text_file.h"
#include "tests/core/settings_state.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

using testing::temp_folder;

// Fixture whose `rows` hold the bundled file; read_with and read_rows build a variant of it and
// read it into the global state.
class SettingsReader : public testing::state_test {
 protected:
  void SetUp() override {
    state_test::SetUp();
    program_folder = tmp.path() + "/";
    ASSERT_TRUE(read_all_lines(std::string(KEMU_SOURCE_DIR) + "/data/KEMU4.INI", rows));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(extended_settings_rows));
  }
  void TearDown() override { program_folder.clear(); }
  // Writes the bundled settings with row `row` (1-based) replaced, and reads them.
  void read_with(int row, const std::string& text) {
    std::vector<std::string> r = rows;
    // .at throws std::out_of_range for a row of 0 or a row past the end of the file.
    r.at(static_cast<std::size_t>(row - 1)) = text;
    read_rows(r);
  }
  // Writes the rows, each ending in CR LF unless `ends` gives it another end, and reads them.
  void read_rows(const std::vector<std::string>& r, const std::map<int, std::string>& ends = {}) {
    std::string bytes;
    for (std::size_t k = 0; k < r.size(); ++k) {
      // `ends` is keyed by 1-based row, so the key is k + 1.
      const auto end = ends.find(static_cast<int>(k + 1));
      bytes += r[k] + (end == ends.end() ? "\r\n" : end->second);
    }
    testing::write_file(file(), bytes);
    read_INI_file(file(), false);
  }
  std::string file() const { return tmp.file("settings.ini"); }
  temp_folder tmp;
  std::vector<std::string> rows;
};

// curve_colour[7] is changed first, so the loop below proves that reading sets every slot;
// plot_xmax is captured first because the bundled file must hold its built-in value.
TEST_F(SettingsReader, BundledFileHoldsTheBuiltInValues) {
  const double plot_xmax_builtin = plot_xmax;
  curve_colour[7] = 0x123456;
  read_rows(rows);
  EXPECT_EQ(no_run, 0);
  EXPECT_FALSE(hide_main_form);
  EXPECT_EQ(plot_xmax, plot_xmax_builtin);
  EXPECT_EQ(spec_type, 2);
  EXPECT_EQ(tbottom_fill, -1);
  EXPECT_EQ(color_bk, 0x00E1FFFFu);
  EXPECT_DOUBLE_EQ(res_max, 9e-5);
  EXPECT_EQ(fitsh_dL[3], 5);
  EXPECT_EQ(fitsh_max[3], 500);
  EXPECT_EQ(LambdaPY[1], 412.5);
  EXPECT_EQ(BRDF[5], 0.31);
  EXPECT_EQ(avg_window_2D, 15);
  EXPECT_EQ(x_axis->FName, "data\\lambda.txt");
  EXPECT_EQ(gew->YColumn, 2);
  EXPECT_EQ(C[0].fit, 1);
  EXPECT_EQ(dummy.max, 1);
  EXPECT_EQ(zB.fw, 3);
  for (int k = 1; k <= n_curve_slots; ++k) ASSERT_EQ(curve_colour[k], 0xFF0000u);
  // Reading the bundled file creates these result folders inside program_folder, which is the
  // temporary folder.
  EXPECT_TRUE(folder_exists(tmp.file("results_forward")));
  EXPECT_TRUE(folder_exists(tmp.file("results_images")));
}

// Each case changes one row of the bundled file and checks the variable it feeds: leading blanks
// and tabs, trailing text after a value, scientific notation, colour names, $-prefixed hex, rows
// of several numbers, and a folder row whose whole text, comment included, becomes the name.
TEST_F(SettingsReader, RowKinds) {
  const std::string folder_with_comment = tmp.file("out dir") + "  folder for fits";
  struct row_case {
    int row;
    std::string text;
    std::function<void()> check;
  };
  const std::vector<row_case> cases = {
      {8, "  3\tthree header lines", [] { EXPECT_EQ(x_axis->Header, 3); }},
      {253, "1 on", [] { EXPECT_TRUE(fl_subgrid); }},
      {254, "2", [] { EXPECT_FALSE(fl_grid); }},
      {255, "-1", [] { EXPECT_FALSE(fl_dots); }},
      {226, "3.5E2 nm", [] { EXPECT_EQ(lambda_min, 350); }},
      {231, "2.7", [] { EXPECT_EQ(fwhm0, 2.7f); }},
      {248, "-3", [] { EXPECT_EQ(tbottom_fill, -3); }},
      {249, "clRed     rest", [] { EXPECT_EQ(color_bk, 0x0000FFu); }},
      {250, "$00112233 x", [] { EXPECT_EQ(color_mask, 0x00112233u); }},
      {336, "410.5  700  2  50",
       [] {
         EXPECT_EQ(fit_min[4], 410.5);
         EXPECT_EQ(fit_max[4], 700);
         EXPECT_EQ(fit_dL[4], 2);
         EXPECT_EQ(MaxIter[4], 50);
       }},
      {345, "410 440.5 450", [] { EXPECT_EQ(LambdaPY[2], 440.5); }},
      {362, "3", [] { EXPECT_NEAR(sun_distance_factor, 1.03367889, 1e-8); }},
      {433, "0", [] { EXPECT_EQ(avg_window_2D, 0); }},
      {57, "0", [] { EXPECT_EQ(aW->XColumn, 0); }},
      {483, "0", [] { EXPECT_EQ(pEd, 0); }},
      {440, "2 2 2 2 2 0 0", [] { EXPECT_EQ(C[3].min, C[3].max); }},
      {437, "1.5 2 3 -1 10 1 0   C[0] comment",
       [] {
         EXPECT_EQ(C[0].fw, 1.5);
         EXPECT_EQ(C[0].default_, 2);
         EXPECT_EQ(C[0].actual, 3);
         EXPECT_EQ(C[0].min, -1);
         EXPECT_EQ(C[0].max, 10);
         EXPECT_EQ(C[0].fit, 1);
         EXPECT_EQ(C[0].sv, 0);
       }},
      {213, folder_with_comment,
       [&] {
         EXPECT_EQ(dir_svInv, folder_with_comment);
         EXPECT_TRUE(folder_exists(folder_with_comment));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row) + ": " + c.text);
    // Each case starts from the built-in state, so a value left over from an earlier case cannot
    // make a check pass.
    reset_state();
    read_with(c.row, c.text);
    c.check();
  }
}

// The listed parameter numbers have no row in the file; values set before reset_state must be
// gone, and reading must not fill them, so each equals a value-initialised Fitparameters.
TEST_F(SettingsReader, ParametersWithoutRowStayZero) {
  test.fw = 5;
  delta_r.max = 3;
  reset_state();
  read_rows(rows);
  for (int no : {40, 41, 42, 43, 44, 46, 47, 48, 49}) EXPECT_EQ(parameter(no), Fitparameters{});
}

TEST_F(SettingsReader, EmptyNumberRowTakesTheNextRowsNumber) {
  // Every later row is read one row late, until an integer row meets a real number.
  try {
    // Row 222 emptied: row 222 takes row 223's number, so plot_xmin becomes 905 and the values
    // read before the throw stay set when conversion_error leaves the reader.
    read_with(222, "");
    FAIL() << "expected a conversion error";
  } catch (const conversion_error& e) {
    EXPECT_EQ(plot_xmin, 905);
    EXPECT_EQ(plot_xmax, 0);
    EXPECT_NE(std::string(e.what()).find("row 237"), std::string::npos) << e.what();
  }
}

// Each bad row must give a run_error whose text holds the given part; for rows of several numbers
// the message names the short row itself.
TEST_F(SettingsReader, BadInputNamesFileAndRow) {
  struct bad_case {
    int row;
    std::string text;
    std::string expect;
  };
  const std::vector<bad_case> cases = {
      {226, "1,5", "row 226"},
      {217, "abc", "row 217"},
      {249, "notacolour", "row 249"},
      {440, "1 2 x 4 5 0 0", "row 440"},
      // rows of several numbers that hold fewer: the row itself is named, not the next one
      {333, "400 800", "Row 333 (fit range) of the settings file"},
      {341, "800", "Row 341 (wavelength) of the settings file"},
      {437, "1 1 1 0 10", "Row 437 (parameter) of the settings file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    reset_state();
    try {
      read_with(c.row, c.text);
      FAIL() << "no error";
    } catch (const run_error& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find(c.expect), std::string::npos) << m;
    }
  }
  // The same short fit-range row again, this time checking that the message counts the numbers
  // found against the numbers expected.
  reset_state();
  try {
    read_with(333, "400 800");
    FAIL() << "no error";
  } catch (const run_error& e) {
    EXPECT_NE(std::string(e.what()).find("holds 2 of its 4 numbers"), std::string::npos)
        << e.what();
  }
}

// A file that ends before its last row is read: what it lacks reads as 0, empty text or off (rows
// 478 on keep their values), and a warning names the file and its last row.
TEST_F(SettingsReader, ShortFileReadsTheMissingValuesAsZeroAndWarns) {
  // Catches the messages the reader shows, so the warning can be counted and read.
  testing::scoped_platform shown;
  const struct {
    int rows;                       // rows the file keeps
    std::vector<std::string> more;  // rows after them
    int first_missing;              // first row whose value the file lacks
  } cases[] = {
      {300, {}, 301},
      {476, {}, 477},
      {100, {}, 103},  // rows 101 and 102 are comments
      {0, {}, 7},
      // an empty number row at the end takes no value from anywhere
      {229, {""}, 230},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows");
    reset_state();
    // Reference state from the whole file, taken after a reset so it matches the reset done before
    // the short read.
    read_rows(rows);
    const std::vector<std::string> whole = testing::settings_state();

    reset_state();
    // Set after the reset to show that rows after settings_rows keep their values when a file is
    // short; it is then put back to 1013.25 so the entries can be compared with the whole file.
    pressure = 900;
    shown.p.messages.clear();
    // c.rows must not exceed rows.size(); `more` adds rows such as a trailing blank.
    std::vector<std::string> r(rows.begin(), rows.begin() + c.rows);
    r.insert(r.end(), c.more.begin(), c.more.end());
    read_rows(r);
    EXPECT_EQ(pressure, 900);
    pressure = 1013.25;
    // Entries "row N: value": as in the whole file before first_missing, then 0 (a record all 0,
    // a text empty) up to row 477, then as built in.
    const std::vector<std::string> state = testing::settings_state();
    ASSERT_EQ(state.size(), whole.size());
    for (std::size_t k = 0; k < state.size(); ++k) {
      int row = 0;
      // Entries that do not begin with "row N:" are not checked.
      if (std::sscanf(state[k].c_str(), "row %d:", &row) != 1) continue;
      if (row >= c.first_missing && row <= settings_rows) {
        const std::string value = state[k].substr(state[k].find(':') + 1);
        // The value may contain only zeros and blanks, so an empty text and a record of zeros both
        // pass.
        EXPECT_EQ(value.find_first_not_of("0 "), std::string::npos) << state[k];
      } else {
        EXPECT_EQ(state[k], whole[k]);
      }
    }
    ASSERT_EQ(shown.p.messages.size(), 1u);
    EXPECT_EQ(shown.p.messages[0].kind, message_kind::warning);
    const std::string& m = shown.p.messages[0].text;
    EXPECT_NE(m.find(file()), std::string::npos) << m;
    EXPECT_NE(m.find("ends after row " + std::to_string(r.size())), std::string::npos) << m;
    // When only row 477 is missing, the warning names that single row; otherwise it names a range
    // ending at 477.
    const std::string missing = c.first_missing == 477
                                    ? "settings of row 477 are missing"
                                    : "rows " + std::to_string(c.first_missing) + " to 477";
    EXPECT_NE(m.find(missing), std::string::npos) << m;
  }
  // A whole file gives no warning.
  shown.p.messages.clear();
  // The state is not reset, so the full file alone must raise no warning.
  read_rows(rows);
  EXPECT_TRUE(shown.p.messages.empty());
}

// A file-name row that the file leaves blank, or lacks, is named with the file when its spectrum
// is loaded; a name emptied after the reading is named by its row alone.
TEST_F(SettingsReader, AFileNameRowWithoutNameIsNamedWhenItsSpectrumIsLoaded) {
  testing::scoped_platform shown;
  // With 0, 1 or 5 rows, row 7 is never reached; loading the spectra must name row 7 and the file
  // instead of failing on an empty name.
  for (const int kept : {0, 1, 5}) {
    SCOPED_TRACE(std::to_string(kept) + " rows");
    read_rows(std::vector<std::string>(rows.begin(), rows.begin() + kept));
    load_input_spectra();
    EXPECT_EQ(load_error_text,
              "ERROR: Row 7 of the settings file " + file() + " gives no file name");
  }
  // A row of blanks reads as no file name; load_spectrum returns false and names row 55 and the
  // file.
  read_with(55, "   ");
  EXPECT_FALSE(load_spectrum(*aW));
  EXPECT_EQ(load_error_text,
            "ERROR: Row 55 of the settings file " + file() + " gives no file name");
  read_rows(rows);
  // Emptied after a complete reading, so the message names the row but no settings file.
  aW->FName.clear();
  EXPECT_FALSE(load_spectrum(*aW));
  EXPECT_EQ(load_error_text,
            "ERROR: No file name is given for the file of row 55 of the settings file");
}

TEST_F(SettingsReader, MissingFileAndUncreatableFolderEndTheProgram) {
  try {
    // With true, a missing file ends the program: program_end carries the caption and the path,
    // no_run becomes 1, and hide_main_form is set.
    read_INI_file(tmp.file("none.ini"), true);
    FAIL() << "no end";
  } catch (const program_end& e) {
    EXPECT_EQ(e.caption, "ERROR: FILE NOT FOUND");
    EXPECT_EQ(e.text, tmp.file("none.ini"));
    EXPECT_EQ(no_run, 1);
    EXPECT_TRUE(hide_main_form);
  }
  try {
    // Linux does not allow folders to be created under /proc, so the folder of row 212 cannot be
    // made and the reader ends the program.
    read_with(212, "/proc/no such folder/x");
    FAIL() << "no end";
  } catch (const program_end& e) {
    EXPECT_EQ(e.caption, "Cannot create directory");
    EXPECT_EQ(e.text, "/proc/no such folder/x");
  }
}

// The bundled state is read once as the reference; a case with no message must read to it exactly
// despite other line ends, missing comments or a changed row, and every other case must fail with
// a run_error naming the file.
TEST_F(SettingsReader, BrokenFilesGiveAClearMessageOrTheValuesAsWritten) {
  read_rows(rows);
  const std::vector<std::string> bundled = testing::settings_state();
  struct broken_case {
    const char* name;
    std::map<int, std::string> rows;   // replaced rows
    std::map<int, std::string> ends;   // line ends other than CR LF
    std::vector<std::string> message;  // parts of the message; none: the bundled values are read
    bool hand_written = false;         // the rows without comments
  };
  const std::string bad = "of the settings file ";
  const broken_case cases[] = {
      // each row ends with its own line end
      {"one row edited with an LF tool", {{203, "data/scene.bil"}}, {{203, "\n"}}, {}},
      {"LF first row in a CR LF file", {}, {{1, "\n"}}, {}},
      {"CR and LF rows", {}, {{7, "\r"}, {218, "\n"}, {476, "\r"}, {477, "\n"}}, {}},
      {"without comments", {}, {}, {}, true},
      {"without comments, LF ends", {}, {{1, "\n"}, {2, "\n"}, {250, "\n"}}, {}, true},
      // integers beyond their variable
      {"integer beyond 32 bits",
       {{217, "4294967297"}},
       {},
       {"Value 4294967297 in row 217", bad,
        "outside the range of its variable, -2147483648 to 2147483647"}},
      {"integer just beyond", {{412, "2147483648"}}, {}, {"Value 2147483648 in row 412"}},
      {"negative integer beyond", {{413, "-2147483649"}}, {}, {"Value -2147483649 in row 413"}},
      {"switch beyond 32 bits", {{253, "4294967297"}}, {}, {"Value 4294967297 in row 253"}},
      {"column of 300", {{9, "300"}}, {}, {"Value 300 in row 9", "0 to 255"}},
      {"spectrum type of 300", {{240, "300"}}, {}, {"Value 300 in row 240", "0 to 255"}},
      {"bottom type of 200", {{248, "200"}}, {}, {"Value 200 in row 248", "-128 to 127"}},
      {"fit interval of 256", {{335, "400 800 256 100"}}, {}, {"Value 256 in row 335"}},
      {"fit flag of 257", {{440, "1 1 1 0 10 257 1"}}, {}, {"Value 257 in row 440"}},
      {"bandwidth limit beyond single precision",
       {{233, "1e308"}},
       {},
       {"Value 1e308 in row 233", "outside the range of a single-precision number"}},
      // values the setting does not allow
      {"spectrum type 10",
       {{240, "10"}},
       {},
       {"Value 10 in row 240", bad, "is not allowed; allowed values: 0 to 9"}},
      {"Model_R_rsA 7", {{243, "7"}}, {}, {"Value 7 in row 243", "allowed values: 0 to 2"}},
      {"res_mode 7", {{359, "7"}}, {}, {"Value 7 in row 359", "allowed values: 0 to 2"}},
      {"bottom type 6", {{248, "6"}}, {}, {"Value 6 in row 248", "allowed values: -128 to 5"}},
      {"ENVI data type 7",
       {{422, "7"}},
       {},
       {"Value 7 in row 422", "allowed values: 1, 2, 3, 4, 12"}},
      {"interleave 2", {{420, "2"}}, {}, {"Value 2 in row 420", "allowed values: 0 to 1"}},
      {"mask band 0", {{425, "0"}}, {}, {"Value 0 in row 425", "allowed values: 1 or more"}},
      // values that would make every fit meaningless
      {"parameter minimum above its maximum",
       {{437, "1 1 1 100 0 1 1"}},
       {},
       {"Value 0 in row 437", bad, "not allowed as the maximum: it lies below the minimum 100"}},
      {"y column 0", {{58, "0"}}, {}, {"Value 0 in row 58", "allowed values: 1 to 255"}},
      {"negative neighbourhood", {{433, "-7"}}, {}, {"Value -7 in row 433", "0 or more"}},
      {"negative air pressure", {{480, "-1013"}}, {}, {"Value -1013 in row 480", "0 to 1100"}},
      {"air mass type 0", {{481, "0"}}, {}, {"Value 0 in row 481", "allowed values: 1 to 10"}},
      {"humidity 1e6", {{482, "1e6"}}, {}, {"Value 1e6 in row 482", "allowed values: 0 to 100"}},
      {"negative pEd", {{483, "-5"}}, {}, {"Value -5 in row 483", "allowed values: 0 to 100"}},
  };
  for (const broken_case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_state();
    // without_comments gives the rows as a user might write them by hand.
    std::vector<std::string> r = c.hand_written ? testing::without_comments(rows) : rows;
    for (const auto& [row, text] : c.rows) r.at(static_cast<std::size_t>(row - 1)) = text;
    if (c.message.empty()) {
      try {
        read_rows(r, c.ends);
      } catch (const run_error& e) {
        ADD_FAILURE() << e.what();
        continue;
      }
      if (c.rows.count(203)) {
        EXPECT_EQ(hsi_file->FName, "data/scene.bil");
        // Put back to the bundled name so that the whole-state comparison below can pass.
        hsi_file->FName = "data\\demo_image.bil";
      }
      testing::expect_same_state(bundled, testing::settings_state());
      continue;
    }
    try {
      read_rows(r, c.ends);
      ADD_FAILURE() << "read without error";
    } catch (const run_error& e) {
      for (const std::string& part : c.message)
        EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(file()), std::string::npos) << e.what();
    }
  }
}

// The parser leaves the settings and the file system alone; applying its rows does what reading
// the file does, the problem after the rows read before it.
TEST_F(SettingsReader, ParserTouchesNothingUntilApplied) {
  // Index 211 is row 212 (an absolute folder) and index 225 is row 226, whose "x" cannot be read
  // as a number.
  std::vector<std::string> r = rows;
  r.at(211) = tmp.file("absolute results");
  r.at(225) = "x";  // row 226
  std::string text;
  for (const std::string& row : r) text += row + "\r\n";
  const std::vector<std::string> before = testing::settings_state();
  // parse_settings takes the text and a name used only in messages; it must leave the globals as
  // they were and create no folder.
  const parsed_settings parsed = parse_settings(text, "given.ini");
  testing::expect_same_state(before, testing::settings_state());
  EXPECT_FALSE(folder_exists(tmp.file("absolute results")));
  // 225 rows were parsed, those before the bad row; then one conversion problem names row 226 and
  // the given file name.
  EXPECT_EQ(parsed.rows.size(), 225u);
  ASSERT_EQ(parsed.problems.size(), 1u);
  EXPECT_EQ(parsed.problems[0].type, read_problem::kind::conversion);
  EXPECT_NE(parsed.problems[0].message.find("row 226"), std::string::npos);
  EXPECT_NE(parsed.problems[0].message.find("given.ini"), std::string::npos);

  // Applying sets the rows parsed before the problem, so the folder of row 212 exists by the time
  // conversion_error is thrown.
  EXPECT_THROW(apply_settings(parsed), conversion_error);
  EXPECT_TRUE(folder_exists(tmp.file("absolute results")));
}

TEST_F(SettingsReader, SettingsFileOfTheRun) {
  // The first program argument is the settings file; without any, KEMU4.INI in program_folder is
  // used.
  program_arguments = {"some/file.ini"};
  EXPECT_EQ(settings_file_path(), "some/file.ini");
  program_arguments.clear();
  EXPECT_EQ(settings_file_path(), join_path(program_folder, "KEMU4.INI"));
}

TEST(VersionText, CarriesTheBitnessTag) {
  reset_state();
  // The tag follows the pointer size: 64bit when sizeof(void*) is 8, otherwise 32bit.
  add_bitness_to_version();
  const std::string expected = sizeof(void*) == 8
                                   ? "Version 4.1 (64bit) - Latest update: 21 Dez 2016"
                                   : "Version 4.1 (32bit) - Latest update: 21 Dez 2016";
  EXPECT_EQ(version_text, expected);
}

}  // namespace
}  // namespace kemu
