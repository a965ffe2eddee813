#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/settings_layout.h"
#include "core/settings_reader.h"
#include "core/settings_writer.h"
#include "core/state.h"
#include "core/text_file.h"
#include "tests/core/settings_state.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

namespace fs = std::filesystem;
using testing::expect_same_state;
using testing::read_file;
using testing::settings_state;
using testing::write_file;

std::string bundled_ini() {
  return std::string(KEMU_SOURCE_DIR) + "/data/KEMU4.INI";
}

std::vector<std::string> lines_of(const std::string& path) {
  std::vector<std::string> lines;
  EXPECT_TRUE(read_all_lines(path, lines)) << path;
  return lines;
}

const settings_row& layout_row(int row) {
  static std::vector<settings_row> layout;
  layout = settings_layout();
  return layout.at(static_cast<std::size_t>(row - 1));
}

// Works in a folder of its own that stands in for the program's folder.
class SettingsWriterTest : public testing::state_test {
 protected:
  void SetUp() override {
    testing::state_test::SetUp();
    saved_folder_ = program_folder;
    program_folder = dir_.path() + "/";
  }
  void TearDown() override { program_folder = saved_folder_; }
  std::string file(const std::string& name) const { return dir_.file(name); }
  std::string copy_bundled(const std::string& name) const {
    write_file(file(name), read_file(bundled_ini()));
    return file(name);
  }

  testing::temp_folder dir_;
  std::string saved_folder_;
};

TEST_F(SettingsWriterTest, BundledFileRoundTripsWithItsComments) {
  const std::string ini = copy_bundled("KEMU4.INI");
  ASSERT_TRUE(read_INI_file(ini, false));
  const std::vector<std::string> before = settings_state();
  // Values that the row forms alone would round (g(5), g(3), the integer wavelengths).
  ASSERT_EQ(mult_Ed, 3.1415926);
  ASSERT_EQ(alpha.fw, 1.317);
  ASSERT_EQ(LambdaPY[1], 412.5);

  const std::string out = file("out.ini");
  write_INI(ini, out);
  reset_state();
  ASSERT_TRUE(read_INI_file(out, false));
  expect_same_state(before, settings_state());

  // Comment rows are copied; every other row keeps the template's comment in its own columns.
  const std::vector<std::string> t = lines_of(ini), o = lines_of(out);
  ASSERT_EQ(o.size(), static_cast<std::size_t>(extended_settings_rows));
  for (const settings_row& r : settings_layout()) {
    const std::string& tr = t[r.row - 1];
    const std::string& orow = o[r.row - 1];
    if (r.kind == row_kind::comment) {
      if (r.form == write_form::copy) {
        EXPECT_EQ(orow, tr) << "row " << r.row;
      }
      continue;
    }
    if (r.kind == row_kind::text) continue;
    const int values = testing::values_in_row(r);
    if (r.form == write_form::copy) {
      EXPECT_EQ(orow, tr) << "row " << r.row;
      continue;
    }
    std::size_t c = 0;
    for (int k = 0; k < values; ++k) {
      c = tr.find_first_not_of(' ', c);
      c = tr.find(' ', c);
    }
    c = tr.find_first_not_of(' ', c);
    ASSERT_NE(c, std::string::npos) << "row " << r.row << " has a comment in the bundled file";
    ASSERT_GE(orow.size(), c) << "row " << r.row;
    EXPECT_EQ(orow.substr(c), tr.substr(c)) << "row " << r.row;
  }
  EXPECT_EQ(o[3], "KEMU4.EXE " + version_text);
  EXPECT_EQ(read_file(out).substr(0, 2 + t[0].size()), t[0] + "\r\n");
}

// The text behind the `values` numbers at the start of a row.
std::string comment_behind(const std::string& row, int values) {
  std::size_t c = 0;
  for (int k = 0; k < values && c != std::string::npos; ++k) {
    c = row.find_first_not_of(" \t", c);
    if (c != std::string::npos) c = row.find_first_of(" \t", c);
  }
  if (c != std::string::npos) c = row.find_first_not_of(" \t", c);
  return c == std::string::npos ? std::string() : row.substr(c);
}

// A plain save of each bundled settings file: every value reads back as it was, every comment stays
// whole, and saving the result again changes nothing.
TEST_F(SettingsWriterTest, PlainSaveOfTheBundledFilesIsStable) {
  for (const char* name : {"KEMU4.INI", "demo.ini"}) {
    SCOPED_TRACE(name);
    reset_state();
    const std::string ini = file(name);
    write_file(ini, read_file(std::string(KEMU_SOURCE_DIR) + "/data/" + name));
    ASSERT_TRUE(read_INI_file(ini, false));
    const std::string out = file("out.ini");
    write_INI(ini, out);
    const parsed_settings before = parse_settings(read_file(ini), ini);
    const parsed_settings after = parse_settings(read_file(out), out);
    ASSERT_TRUE(before.problems.empty());
    ASSERT_TRUE(after.problems.empty()) << after.problems[0].message;
    ASSERT_EQ(after.rows.size(), before.rows.size());
    const std::vector<std::string> t = lines_of(ini), o = lines_of(out);
    for (const settings_row& r : settings_layout()) {
      const std::size_t i = static_cast<std::size_t>(r.row - 1);
      EXPECT_TRUE(after.rows[i] == before.rows[i]) << "row " << r.row << ": " << o[i];
      if (r.kind != row_kind::comment && r.kind != row_kind::text) {
        EXPECT_EQ(comment_behind(o[i], testing::values_in_row(r)),
                  comment_behind(t[i], testing::values_in_row(r)))
            << "row " << r.row << ": " << o[i];
      }
    }
    write_INI(out, file("again.ini"));
    EXPECT_EQ(read_file(file("again.ini")), read_file(out));
  }
  // A shorter value than the template's leaves nothing of the old one.
  mult_Ed = 3.5;
  write_INI(file("out.ini"), file("changed.ini"));
  EXPECT_EQ(lines_of(file("changed.ini"))[236], "3.5000    factor on Ed");
}

// File and folder names are written as they are, on every row that holds one.
TEST_F(SettingsWriterTest, FileNamesKeepTheirCommas) {
  const std::string ini = copy_bundled("KEMU4.INI");
  ASSERT_TRUE(read_INI_file(ini, false));
  std::vector<int> written;
  for (const settings_row& r : settings_layout()) {
    if (r.kind != row_kind::text || r.form == write_form::copy) continue;
    *static_cast<std::string*>(r.target) =
        "data\\site 3,5\\row " + std::to_string(r.row) + ",1.txt";
    written.push_back(r.row);
  }
  ASSERT_EQ(written.size(), 38u);
  const std::string out = file("out.ini");
  write_INI(ini, out);
  const std::vector<std::string> o = lines_of(out);
  for (const int row : written)
    EXPECT_EQ(o[static_cast<std::size_t>(row - 1)],
              "data\\site 3,5\\row " + std::to_string(row) + ",1.txt");
}

TEST_F(SettingsWriterTest, AwkwardValuesReadBackAsTheSameSingles) {
  const std::string ini = copy_bundled("KEMU4.INI");
  ASSERT_TRUE(read_INI_file(ini, false));
  // Values that the 7-column field or the row's rounding would turn into other numbers.
  res_max = -9.0E-12;        // g(2) "-9.0E-12", cut to "-9.0E-1"
  noise_value = 0.000001;    // f(7,5) "0.00000"
  lds1 = 1e-7;               // f(7,6) "0.000000"
  bbX = 123456789.0;         // f(7,5) "123456789.00000"
  LambdazB = 1234.5;         // f(3,0) scientific
  dx_min = 0.123456;         // g(2)
  hsi_samples = 123456789;   // an integer of nine digits
  x_axis->Header = 1234567;  // wider than its field of 5
  fit_min[1] = 412.5;
  fitsh_max[3] = 512.25;
  MaxIter[2] = 123456;  // wider than its field of 6
  dLambdaPY[2] = 0.5;
  color_bk = 0xC0DCC0;  // clMoneyGreen: longer than the nine columns read back
  C_Y.fw = 1.2345678e-9;
  C_Y.max = 12345678.0;
  n.min = -0.0001234;
  const std::vector<std::string> before = settings_state(true);

  const std::string out = file("out.ini");
  write_INI(ini, out);
  reset_state();
  ASSERT_TRUE(read_INI_file(out, false));
  expect_same_state(before, settings_state(true));
  // Written a second time over its own output, the file stays as it is.
  write_INI(out, file("again.ini"));
  EXPECT_EQ(read_file(file("again.ini")), read_file(out));
}

TEST_F(SettingsWriterTest, RowKinds) {
  version_text = "Version 4.1 (64bit) - Latest update: 21 Dez 2016";
  x_axis->FName = "data\\a,b.txt";
  Rnw->FName = "data\\a,b.txt";
  mask_ldBatch = "res,1\\*.fwd";
  aD->FName = "data\\my aD.txt";
  aD->Header = 3;
  aY->FName = "data\\aY,2.txt";
  bbL->YColumn = 4;
  E0->FName = "elsewhere.txt";
  bbL_B = -0.37;
  noise_value = 0.000001;
  fl_grid = true;
  tbottom_fill = -1;
  mult_Ed = 3.1416;
  color_mask = 0;
  LambdaPY[1] = 410;
  LambdaPY[2] = 442;
  C_Y = {0.3, 0.3, 0.3, 0, 10, 1, 1};
  struct row_case {
    int row;
    std::string template_row;
    std::string expected;
  };
  const row_case cases[] = {
      {1, "any comment, kept", "any comment, kept"},
      {4, "KEMU4.EXE", "KEMU4.EXE Version 4.1 (64bit) - Latest update: 21 Dez 2016"},
      // text rows: the text alone, commas and all
      {7, "old name", "data\\a,b.txt"},
      {157, "old name", "data\\a,b.txt"},
      {209, "old", "res,1\\*.fwd"},
      // every input spectrum's file is written, not the template's: those of the model options
      // dialog (aD, aY, bbL) and those read from the settings file alone (E0)
      {103, "data\\aD.txt", "data\\my aD.txt"},
      {104, "1        header lines", "3        header lines"},
      {109, "data\\aY.txt", "data\\aY,2.txt"},
      {118, "2        y column", "4        y column"},
      {31, "data\\E0.txt", "elsewhere.txt"},
      // value rows: the old value replaced whole, the comment kept in its column
      {254, "0        plot grid (fl_grid)", "1        plot grid (fl_grid)"},
      {248, "3        bottom type", "-1       bottom type"},
      {8, "1234567890 header lines", "0          header lines"},
      {237, "3.1415926 factor on Ed", "3.1416    factor on Ed"},
      {237, "3.1415926\tfactor on Ed", "3.1416    factor on Ed"},
      {237, "3.14 factor on Ed", "3.1416  factor on Ed"},
      {237, "3.14159 factor on Ed", "3.1416  factor on Ed"},
      {236, "12345678 width", "600      width"},
      // cut to 7 characters where the cut text is the same number
      {377, "-0.37    exponent", "-0.3700  exponent"},
      // a template row shorter than the value field takes the value too
      {377, "", "-0.3700 "},
      {377, "abcdef", "-0.3700 "},
      {248, "-1", "-1      "},
      // a small value that the row's form would write as 0
      {391, "0.0001   noise", "1E-6     noise"},
      // overlays
      {250, "clBlack   colour of masked image pixels", "  clBlack colour of masked image pixels"},
      {333, "400    800     1   100     fit range 1 (deep water)",
       "400    800     1   100     fit range 1 (deep water)"},
      // the left-over "30" of the longer old text would join the third value
      {345, "412.5  442.5    430     wavelengths", "410    442    430       wavelengths"},
      {341, "8", "800    900"},
      {342, "0        0     their half widths", "0      0       their half widths"},
      {346, "0        0      0     their half widths", "0      0      0       their half widths"},
      {345, "1 2 3 wavelengths", "410    442    430 wavelengths"},
      // parameter row: g(3) in 8 columns, flags in 3, the comment from column 55
      {446, "     0.3      0.3      0.3        0       10   1  1   C_Y",
       "   0.300    0.300    0.300        0     10.0   1  1   C_Y"},
  };
  for (const row_case& c : cases)
    EXPECT_EQ(settings_row_text(layout_row(c.row), c.template_row), c.expected) << "row " << c.row;
}

TEST(SettingsValueText, KeepsTheRowsFormWhereExact) {
  struct value_case {
    double v;
    std::string part;
    std::string expected;
  };
  const value_case cases[] = {
      {-0.37, "-0.37000", "-0.3700"},
      {0.5715, "0.571500", "0.57150"},
      {9e-5, "9.0E-5", "9.0E-5"},
      {-9e-12, "-9.0E-12", "-9E-12"},
      {0.000001, "0.00000", "1E-6"},
      {3.1415926, "3.1416", "3.1415926"},
      {123456789.0, "123456789.00000", "123456790"},
      {0.30000000000000004, "0.30", "0.30"},
      {1e30, "1.0E+30", "1.0E+30"},
      {1.5e30, "1.0E+30", "1.5E30"},
  };
  for (const value_case& c : cases)
    EXPECT_EQ(settings_value_text(c.v, c.part), c.expected) << c.part;
  EXPECT_EQ(fixed_or_scientific(440, 3, 0), "440");
  EXPECT_EQ(fixed_or_scientific(1234.5, 3, 0), "1.23E3");
  EXPECT_EQ(fixed_or_scientific(0.00111, 7, 5), "0.00111");
}

// A copy that gives a run again holds each value as the run held it: a start value that a fit left
// with all the digits of a double, a dialog entry kept in single precision, input spectra other
// than the template's. Single-precision settings and values that are short already stay short.
TEST_F(SettingsWriterTest, CopiesOfARunHoldItsValuesAsHeld) {
  const std::string ini = copy_bundled("KEMU4.INI");
  ASSERT_TRUE(read_INI_file(ini, false));
  C[0].actual = 2.0123456789012345;
  C_X.actual = static_cast<float>(0.1);
  bbX = static_cast<float>(0.0086);
  fit_min[2] = 700.25;
  aW->FName = "data\\aW of my own.txt";
  aW->Header = 2;
  fwhm0 = 3.3f;
  const std::vector<std::string> before = settings_state();

  const std::string out = file("copy.ini");
  write_INI(ini, out, number_texts::held);
  const std::vector<std::string> o = lines_of(out);
  EXPECT_EQ(o[54], "data\\aW of my own.txt");
  EXPECT_EQ(o[55], "2        header lines");
  EXPECT_EQ(o[230].substr(0, 9), "3.30     ");
  EXPECT_EQ(o[436].substr(0, 36), "       1        1 2.0123456789012346");
  reset_state();
  ASSERT_TRUE(read_INI_file(out, false));
  expect_same_state(before, settings_state());

  // The settings file itself keeps the short texts of single precision.
  write_INI(out, file("saved.ini"));
  EXPECT_EQ(lines_of(file("saved.ini"))[436].substr(0, 27), "       1        1 2.0123457");
}

TEST(SettingsValueText, HeldValuesReadBackExactly) {
  for (const double v :
       {0.1, static_cast<double>(0.1f), 2.0123456789012345, -9e-12, 1e-300, 123456789.0, 1.0 / 3})
    EXPECT_EQ(parse_number(settings_value_text(v, format_number(v, 3), number_texts::held)).value,
              v)
        << v;
  EXPECT_EQ(settings_value_text(0.5, "0.50", number_texts::held), "0.50");
  EXPECT_EQ(shortest_double_text(static_cast<double>(0.1f)), "0.10000000149011612");
  EXPECT_EQ(shortest_double_text(-9e-12), "-9E-12");
  EXPECT_EQ(shortest_double_text(1500), "1500");
}

TEST_F(SettingsWriterTest, SameFileAsTemplateAndOutput) {
  const std::string ini = copy_bundled("KEMU4.INI");
  ASSERT_TRUE(read_INI_file(ini, false));
  spec_type = 3;
  write_INI(ini, ini);
  const std::vector<std::string> o = lines_of(ini);
  ASSERT_EQ(o.size(), static_cast<std::size_t>(extended_settings_rows));
  EXPECT_EQ(o[239], "3        spectrum type");
  EXPECT_EQ(o[436], "       1        1        1        0      100   1  1   C[0]");
}

TEST_F(SettingsWriterTest, BadTemplateLeavesTheOutputAlone) {
  const std::string out = file("out.ini");
  write_file(out, "previous settings\r\n");
  try {
    write_INI(file("missing.ini"), out);
    FAIL() << "a missing template was accepted";
  } catch (const io_error& e) {
    EXPECT_NE(std::string(e.what()).find(file("missing.ini")), std::string::npos) << e.what();
  }
  EXPECT_EQ(read_file(out), "previous settings\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), {}), 1);
}

// A template that ends early (as a settings file may, which then reads its missing values as 0)
// gives every row: those it lacks without comments, the later rows with their standard ones.
TEST_F(SettingsWriterTest, ShortTemplateGivesTheRowsItLacks) {
  const std::vector<std::string> bundled = lines_of(bundled_ini());
  const std::string short_ini = file("short.ini");
  std::string text;
  for (std::size_t k = 0; k < 405; ++k) text += bundled[k] + "\r\n";
  write_file(short_ini, text);
  ASSERT_TRUE(read_INI_file(bundled_ini(), false));
  hsi_samples = 123;
  C[0].fw = 2.5;
  const std::vector<std::string> before = settings_state(true);
  const std::string out = file("out.ini");
  write_INI(short_ini, out);
  const std::vector<std::string> o = lines_of(out);
  ASSERT_EQ(o.size(), static_cast<std::size_t>(extended_settings_rows));
  for (std::size_t k = 0; k < 405; ++k)
    if (layout_row(static_cast<int>(k + 1)).form == write_form::copy) {
      EXPECT_EQ(o[k], bundled[k]) << "row " << k + 1;
    }
  EXPECT_EQ(o[405], "");  // a comment row the template lacks
  EXPECT_EQ(o[411], "123     ");
  EXPECT_EQ(o[436], "    2.50        1        1        0      100   1  1   ");
  EXPECT_EQ(o[479], bundled[479]);
  reset_state();
  ASSERT_TRUE(read_INI_file(out, false));
  expect_same_state(before, settings_state(true));
}

TEST_F(SettingsWriterTest, SaveKeepsTheBackup) {
  const std::string ini = copy_bundled("KEMU4.INI");
  const std::string bak = ini + ".bak";
  ASSERT_TRUE(read_INI_file(ini, false));
  const std::string original = read_file(ini);
  spec_type = 3;
  save_INI();
  EXPECT_EQ(read_file(bak), original);
  const std::string first = read_file(ini);
  EXPECT_NE(first, original);
  EXPECT_EQ(lines_of(ini)[239], "3        spectrum type");

  spec_type = 5;
  save_INI();  // a second save replaces the backup
  EXPECT_EQ(read_file(bak), first);
  EXPECT_EQ(lines_of(ini)[239], "5        spectrum type");
}

TEST_F(SettingsWriterTest, FailedSaveLeavesFileAndBackup) {
  const std::string ini = copy_bundled("KEMU4.INI");
  const std::string bak = ini + ".bak";
  write_file(bak, "older backup\r\n");
  ASSERT_TRUE(read_INI_file(ini, false));
  const std::string original = read_file(ini);
  spec_type = 3;
  // No temporary file can be created beside KEMU4.INI.
  for (int k = 0; k < max_temporaries; ++k) fs::create_directory(temporary_name(ini, k));
  EXPECT_THROW(save_INI(), io_error);
  EXPECT_EQ(read_file(ini), original);
  EXPECT_EQ(read_file(bak), "older backup\r\n");

  // A template that cannot be read fails before anything is replaced as well.
  fs::remove(temporary_name(ini, 0));
  fs::remove(ini);
  fs::create_directory(ini);
  EXPECT_THROW(save_INI(), io_error);
  EXPECT_TRUE(fs::is_directory(ini));
  EXPECT_EQ(read_file(bak), "older backup\r\n");
}

// Templates as users write them by hand: without comments, with rows of other line ends.
TEST_F(SettingsWriterTest, HandWrittenTemplatesTakeEveryValue) {
  const std::vector<std::string> bundled = lines_of(bundled_ini());
  const std::vector<std::string> bare = testing::without_comments(bundled);
  const std::map<int, std::string> lf_rows = {{1, "\n"}, {240, "\n"}, {248, "\r"}, {437, "\n"}};
  const struct {
    const char* name;
    const std::vector<std::string>& rows;
    std::map<int, std::string> ends;
  } templates[] = {{"without comments", bare, {}},
                   {"without comments, other line ends", bare, lf_rows},
                   {"bundled, other line ends", bundled, lf_rows}};
  for (const auto& t : templates) {
    SCOPED_TRACE(t.name);
    std::string bytes;
    for (std::size_t k = 0; k < t.rows.size(); ++k) {
      const auto end = t.ends.find(static_cast<int>(k + 1));
      bytes += t.rows[k] + (end == t.ends.end() ? "\r\n" : end->second);
    }
    const std::string ini = file("hand.ini");
    write_file(ini, bytes);
    reset_state();
    ASSERT_TRUE(read_INI_file(ini, false));
    spec_type = 3;
    tbottom_fill = 2;
    mult_Ed = 3.25;
    C[0].fw = 1.5;
    const std::vector<std::string> before = settings_state(true);
    write_INI(ini, file("out.ini"));
    reset_state();
    ASSERT_TRUE(read_INI_file(file("out.ini"), false));
    expect_same_state(before, settings_state(true));
  }
}

// A disk with room for a given number of bytes, and optionally no hard links, for the writers.
class simulated_disk {
 public:
  simulated_disk(std::size_t room, bool hard_links) : saved_(writer_calls()) {
    room_ = room;
    writer_calls().write = write_within_room;
    if (!hard_links)
      writer_calls().link = [](const std::string&, const std::string&) { return EPERM; };
  }
  ~simulated_disk() { writer_calls() = saved_; }

 private:
  static std::size_t write_within_room(const void* data, std::size_t size, std::FILE* f) {
    const std::size_t n = std::fwrite(data, 1, std::min(size, room_), f);
    room_ -= n;
    if (n < size) errno = ENOSPC;
    return n;
  }
  static inline std::size_t room_ = 0;
  file_system_calls saved_;
};

TEST_F(SettingsWriterTest, SaveKeepsSettingsAndBackupOnAFullDiskAndAProtectedFile) {
  const std::string ini = file("KEMU4.INI");
  const std::string bak = ini + ".bak";
  const std::string original = read_file(bundled_ini());
  // The size of the new file: every save below writes spectrum type 3 over the bundled 2.
  write_file(ini, original);
  ASSERT_TRUE(read_INI_file(ini, false));
  spec_type = 3;
  write_INI(ini, file("expected.ini"));
  const std::string saved = read_file(file("expected.ini"));
  constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();

  const struct {
    const char* name;
    std::size_t room;
    bool hard_links, protect, linked;
    bool saves;
    std::string message;
    bool protect_backup = false;
  } cases[] = {
      {"room enough", unlimited, true, false, false, true, ""},
      {"room for one copy", saved.size(), true, false, false, true, ""},
      {"room for less than one copy", saved.size() - 1, true, false, false, false,
       "Error writing file " + ini},
      {"no hard links, room for one copy", saved.size(), false, false, false, false,
       "the settings were not saved"},
      {"no hard links, room for two copies", 2 * saved.size(), false, false, false, true, ""},
      {"write-protected", unlimited, true, true, false, false, "write-protected"},
      {"write-protected backup", unlimited, true, false, false, false, "write-protected", true},
      {"symbolic link", unlimited, true, false, true, true, ""},
      {"symbolic link, no hard links", unlimited, false, false, true, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(ini);
    const std::string real = file("elsewhere/settings.ini");
    fs::create_directories(file("elsewhere"));
    write_file(c.linked ? real : ini, original);
    if (c.linked) fs::create_symlink(real, ini);
    write_file(bak, "older backup\r\n");
    const std::string target = c.linked ? real : ini;
    if (c.protect) fs::permissions(ini, fs::perms::owner_write, fs::perm_options::remove);
    if (c.protect_backup) fs::permissions(bak, fs::perms::owner_write, fs::perm_options::remove);
    const fs::perms mode = fs::status(target).permissions();
    const fs::perms backup_mode = fs::status(bak).permissions();
    try {
      simulated_disk disk(c.room, c.hard_links);
      save_INI();
      EXPECT_TRUE(c.saves) << "saved";
    } catch (const io_error& e) {
      EXPECT_FALSE(c.saves) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(read_file(target), c.saves ? saved : original);
    EXPECT_EQ(read_file(bak), c.saves ? original : "older backup\r\n");
    EXPECT_EQ(fs::status(target).permissions(), mode);
    EXPECT_EQ(fs::status(bak).permissions(), backup_mode);
    EXPECT_EQ(fs::is_symlink(ini), c.linked);
    // no temporary file is left behind
    for (const auto& entry : fs::directory_iterator(dir_.path()))
      EXPECT_EQ(entry.path().string().find(temporary_mark), std::string::npos) << entry.path();
    if (c.protect) fs::permissions(ini, fs::perms::owner_write, fs::perm_options::add);
    if (c.protect_backup) fs::permissions(bak, fs::perms::owner_write, fs::perm_options::add);
  }
}

}  // namespace
}  // namespace kemu
