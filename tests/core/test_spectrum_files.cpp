#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/settings_reader.h"
#include "core/spectrum_files.h"
#include "core/state.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

using testing::temp_folder;
using testing::test_data;
using testing::write_file;

// Channels first, first + step, ... (n of them); the slots above stay 0.
void set_grid(double first, double step, int n) {
  x_axis->y.fill(0);
  Nchannels = n;
  for (int k = 1; k <= n; ++k) x_axis->y[k] = first + (k - 1) * step;
}

class SpectrumFileTest : public testing::state_test {
 protected:
  void SetUp() override {
    state_test::SetUp();
    set_grid(400, 1, 301);
  }
  std::string put(const std::string& name, const std::string& bytes) {
    write_file(dir.file(name), bytes);
    return dir.file(name);
  }
  temp_folder dir;
};

// ---- read_spectrum_file ----

struct read_case {
  const char* name;
  std::string bytes;
  int header, x_column, y_column;
  bool tab;
  int status, count;
  std::string caption;
  std::vector<std::pair<double, double>> pairs;  // expected at indexes 1, 2, ...
};

TEST_F(SpectrumFileTest, ReadsTheCasesOfTheFileFormat) {
  const std::vector<std::pair<double, double>> abc = {{400, 1}, {401, 2}, {402, 3}};
  const read_case cases[] = {
      {"crlf", "cap\r\n400\t1\r\n401\t2\r\n402\t3\r\n", 1, 1, 2, false, 1, 3, "cap", abc},
      {"cr", "cap\r400\t1\r401\t2\r402\t3\r", 1, 1, 2, false, 1, 3, "cap", abc},
      {"lf", "cap\n400\t1\n401\t2\n402\t3\n", 1, 1, 2, false, 1, 3, "cap", abc},
      {"tab mode", "cap\r\n400\t1\r\n401\t2\r\n402\t3\r\n", 1, 1, 2, true, 1, 3, "cap", abc},
      // blanks of any length read like tabs; the caption keeps its blanks
      {"blank runs", "a  cap\r\n   400    1\r\n401 \t2\r\n402\t\t3  \r\n", 1, 1, 2, false, 1, 3,
       "a  cap", abc},
      {"blanks in tab mode", "cap\r\n400 1\r\n401 2\r\n402 3\r\n", 1, 1, 2, true, 3, 1, "cap", {}},
      // the caption is line 1 and data start at line 2 also without header lines
      {"header 0", "cap\n400 1\n401 2\n402 3\n", 0, 1, 2, false, 1, 3, "cap", abc},
      {"header 3", "cap\nskip 1\nskip 2\n400 1\n401 2\n402 3\n", 3, 1, 2, false, 1, 3, "cap", abc},
      {"two data lines", "cap\n400 1\n401 2\n", 1, 1, 2, false, 3, 2, "cap", {{400, 1}, {401, 2}}},
      {"last line without line end", "cap\n400 1\n401 2\n402 3", 1, 1, 2, false, 1, 3, "cap", abc},
      {"text lines before the data", "cap\nwavelength value\n# nm\n400 1\n401 2\n402 3\n", 1, 1, 2,
       false, 1, 3, "cap", abc},
      // the line that stops the reading gives no pair: index count repeats the last one
      {"text line after the data",
       "cap\n400 1\n401 2\n402 3\nend of data\n403 4\n",
       1,
       1,
       2,
       false,
       1,
       4,
       "cap",
       {{400, 1}, {401, 2}, {402, 3}, {402, 3}}},
      {"empty line in tab mode",
       "cap\n400\t1\n401\t2\n402\t3\n\n",
       1,
       1,
       2,
       true,
       1,
       4,
       "cap",
       {{400, 1}, {401, 2}, {402, 3}, {402, 3}}},
      {"empty lines dropped when normalised", "cap\n400 1\n\n \n401 2\n402 3\n\n", 1, 1, 2, false,
       1, 3, "cap", abc},
      {"column beyond the line", "cap\n400 1\n401 2\n402 3\n", 1, 1, 3, false, 3, 1, "cap", {}},
      {"columns in either order", "cap\n1 400 9\n2 401 9\n3 402 9\n", 1, 2, 1, false, 1, 3, "cap",
       abc},
      {"third column", "cap\n400 9 1\n401 9 2\n402 9 3\n", 1, 1, 3, false, 1, 3, "cap", abc},
      {"equal columns",
       "cap\n400\n401\n402\n",
       1,
       1,
       1,
       false,
       1,
       3,
       "cap",
       {{400, 400}, {401, 401}, {402, 402}}},
      // three tabs become two: an empty column, so the line is unreadable
      {"three tabs",
       "cap\n400\t\t\t9\n401\t2\n402\t3\n403\t4\n",
       1,
       1,
       2,
       false,
       1,
       3,
       "cap",
       {{401, 2}, {402, 3}, {403, 4}}},
      {"number that does not parse",
       "cap\n400 1\n401 2,5\n402 3\n",
       1,
       1,
       2,
       false,
       3,
       2,
       "cap",
       {{400, 1}, {400, 1}}},
      {"exponents",
       "cap\n4e2 1E-3\n401 -2.5e+1\n402 .5\n",
       1,
       1,
       2,
       false,
       1,
       3,
       "cap",
       {{400, 0.001}, {401, -25}, {402, 0.5}}},
      {"empty file", "", 1, 1, 2, false, 3, 1, "", {}},
  };
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_state();
    set_grid(400, 1, 301);
    lambda_read->y.fill(-1);  // stale wavelengths of an earlier file
    spec[1]->y.fill(7);
    // The parser takes the same from the bytes and leaves the wavelengths alone.
    const parsed_spectrum p = parse_spectrum(c.bytes, {c.x_column, c.y_column, c.header, c.tab});
    EXPECT_EQ(p.status, c.status);
    EXPECT_EQ(p.count, c.count);
    EXPECT_EQ(p.caption, c.caption);
    ASSERT_GE(p.x.size(), c.pairs.size() + 1);
    for (size_t k = 0; k < c.pairs.size(); ++k) {
      EXPECT_EQ(p.x[k + 1], c.pairs[k].first) << "index " << k + 1;
      EXPECT_EQ(p.y[k + 1], c.pairs[k].second) << "index " << k + 1;
    }
    EXPECT_EQ(lambda_read->y[1], -1);
    int count = -1;
    const int status = read_spectrum_file(*spec[1], put("s.txt", c.bytes), c.x_column, c.y_column,
                                          c.header, count, c.tab);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(spec[1]->ParText, c.caption);
    EXPECT_FALSE(spec[1]->sim);
    for (size_t k = 0; k < c.pairs.size(); ++k) {
      EXPECT_EQ(lambda_read->y[k + 1], c.pairs[k].first) << "index " << k + 1;
      EXPECT_EQ(spec[1]->y[k + 1], c.pairs[k].second) << "index " << k + 1;
    }
    EXPECT_EQ(spec[1]->y[1300], 0);  // all values are cleared before the reading
  }
}

TEST_F(SpectrumFileTest, PassesOverAtMost999LinesBeforeTheData) {
  auto file_with = [](int text_lines) {
    std::string s = "cap\n";
    for (int k = 0; k < text_lines; ++k) s += "text\n";
    return s + "400 1\n401 2\n402 3\n";
  };
  int count = 0;
  EXPECT_EQ(read_spectrum_file(*spec[1], put("a.txt", file_with(999)), 1, 2, 1, count, false), 1);
  EXPECT_EQ(lambda_read->y[1], 400);
  EXPECT_EQ(read_spectrum_file(*spec[1], put("b.txt", file_with(1000)), 1, 2, 1, count, false), 3);
  EXPECT_EQ(count, 1);
}

// Reading stops at the first line without a number pair; when data lines follow it, what was
// taken, that line with its text and the first line left unread are said. A line at the end, or
// lines after it that give no pair, are no reason to say anything.
TEST_F(SpectrumFileTest, SaysWhenDataLinesFollowTheLineThatStopsTheReading) {
  const struct part_case {
    const char* name;
    std::string bytes;
    std::string read_in_part;
  } cases[] = {
      {"a decimal comma", "cap\n400 1\n401 2\n402 3\n403 4,5\n404 5\n405 6\n",
       "is read in part: the reading stops at line 5 (\"403 4,5\"): \"4,5\" in column 2 is not a "
       "number; numbers take a decimal point, not a comma. Only the 3 pairs before it are taken, "
       "up to x = 402; the data lines from line 6 on are not read"},
      {"a text line and a blank line before the rest", "cap\n400 1\n401 2\nmore:\n\n402 3\n",
       "is read in part: the reading stops at line 4 (\"more:\"): \"more:\" in column 1 is not a "
       "number. Only the 2 pairs before it are taken, up to x = 401; the data lines from line 6 "
       "on are not read"},
      {"a text line at the end", "cap\n400 1\n401 2\n402 3\nend of table\n", ""},
      {"text lines after the stop", "cap\n400 1\n401 2\n402 3\n-- notes --\nsee above\n", ""},
      {"the whole file", "cap\n400 1\n401 2\n402 3\n", ""},
  };
  for (const part_case& c : cases) {
    SCOPED_TRACE(c.name);
    const parsed_spectrum p = parse_spectrum(c.bytes, {1, 2, 1, false});
    EXPECT_EQ(p.status, spectrum_read);
    EXPECT_EQ(p.read_in_part, c.read_in_part);
  }
}

// A header count from the settings beyond the file's lines (up to the int limit) ends at the end
// of the file instead of skipping two billion lines that are not there.
TEST_F(SpectrumFileTest, HeaderCountBeyondTheFileEndsAtItsEnd) {
  const parsed_spectrum p = parse_spectrum("cap\n400 1\n401 2\n", {1, 2, 2147483647, false});
  EXPECT_EQ(p.status, spectrum_too_short);
  EXPECT_EQ(p.count, 1);
  EXPECT_EQ(p.caption, "cap");
}

TEST_F(SpectrumFileTest, TakesAtMost1300Pairs) {
  for (const int lines : {1299, 1300, 1400}) {
    std::string s = "cap\r\n";
    for (int k = 1; k <= lines; ++k)
      s += std::to_string(k) + "\t" + std::to_string(k * 10) + "\r\n";
    int count = 0;
    lambda_read->y.fill(-1);
    EXPECT_EQ(read_spectrum_file(*spec[1], put("long.txt", s), 1, 2, 1, count, false), 1);
    EXPECT_EQ(count, std::min(lines, 1300)) << lines;
    EXPECT_EQ(lambda_read->y[1299], 1299) << lines;
    EXPECT_EQ(spec[1]->y[1299], 12990) << lines;
    // the 1300th line fills the last index
    EXPECT_EQ(lambda_read->y[1300], lines == 1299 ? -1 : 1300) << lines;
    EXPECT_EQ(spec[1]->y[1300], lines == 1299 ? 0 : 13000) << lines;
  }
}

TEST_F(SpectrumFileTest, MissingFileClearsValuesKeepsCaptionAndWritesNothing) {
  spec[1]->ParText = "old";
  spec[1]->y.fill(5);
  int count = 0;
  EXPECT_EQ(read_spectrum_file(*spec[1], dir.file("none.txt"), 1, 2, 1, count, false), 4);
  EXPECT_EQ(spec[1]->ParText, "old");
  EXPECT_EQ(spec[1]->y[1], 0);
  EXPECT_EQ(read_spectrum_file(*spec[1], dir.path(), 1, 2, 1, count, false), 4);  // a folder
}

TEST_F(SpectrumFileTest, NormalisingLeavesNoFileBehindAndNoUserFileTouched) {
  dir_svFwd = dir.path();
  const std::string user_file = put("loe.tmp", "user data\r\n");
  const std::string source = put("s.txt", "cap\n400  1\n401  2\n402  3\n");
  int count = 0;
  EXPECT_EQ(read_spectrum_file(*spec[1], source, 1, 2, 1, count, false), 1);
  EXPECT_EQ(testing::read_file(user_file), "user data\r\n");
  EXPECT_EQ(testing::read_file(source), "cap\n400  1\n401  2\n402  3\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST_F(SpectrumFileTest, TrimsAndResolvesTheFileName) {
  const std::string saved = program_folder;
  program_folder = dir.path() + "/";
  put("s.txt", "cap\n400 1\n401 2\n402 3\n");
  int count = 0;
  EXPECT_EQ(read_spectrum_file(*spec[1], "  s.txt ", 1, 2, 1, count, false), 1);
  program_folder = saved;
}

TEST_F(SpectrumFileTest, AveragesOverTheAveragingRange) {
  set_grid(400, 100, 5);  // 400 .. 800
  E_min = 500;
  E_max = 700;
  int count = 0;
  read_spectrum_file(*spec[1], put("s.txt", "c\n400 1\n500 2\n600 3\n700 7\n800 9\n"), 1, 2, 1,
                     count, false);
  EXPECT_DOUBLE_EQ(spec[1]->avg, (2 + 3 + 7) / 3.0);
}

TEST(CollapseBlanks, MakesTabSeparatedText) {
  const std::pair<const char*, const char*> cases[] = {
      {"  400   1", "400\t1"},
      {"\t 400 1", "400\t1"},
      {"400 \t 1", "400\t\t1"},  // blank, tab, blank: three tabs become two
      {"1\t\t2", "1\t2"},
      {"1\t\t\t2", "1\t\t2"},
      {"1\t\t\t\t2", "1\t\t2"},
      {"1 2 ", "1\t2\t"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(collapse_blanks(in), out) << "'" << in << "'";
}

TEST_F(SpectrumFileTest, ColumnReaderReportsTheLastLineButKeepsItsNumbers) {
  text_reader in;
  ASSERT_TRUE(in.open(put("s.txt", "1\t2\t3\r\n4\tx\t6\r\n7\t8\t9")));
  double x = 0, y = 0;
  EXPECT_TRUE(read_xy_columns(in, 3, 1, x, y));
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 1);
  EXPECT_FALSE(read_xy_columns(in, 1, 2, x, y));  // "x" is no number
  EXPECT_FALSE(read_xy_columns(in, 1, 2, x, y));  // the end of the file follows
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
  EXPECT_FALSE(read_xy_columns(in, 1, 2, x, y));  // nothing left
}

// With a cache a file is parsed once per format, and again only when it changed: the reads give
// exactly what reading the file gives.
TEST_F(SpectrumFileTest, ACacheGivesWhatTheFileGivesUntilTheFileChanges) {
  const std::string file = put("s.txt", "caption\n400 1 7\n401 2 8\n402 3 9\n");
  const auto read = [&file](int y_column) {
    int count = 0;
    const int status = read_spectrum_file(*spec[1], file, 1, y_column, 1, count, false);
    return std::vector<double>{static_cast<double>(status), static_cast<double>(count),
                               lambda_read->y[2], spec[1]->y[1], spec[1]->y[3]};
  };
  const std::vector<double> plain = read(2), third_column = read(3);
  spectrum_file_cache cache;
  EXPECT_EQ(read(2), plain);
  EXPECT_EQ(read(3), third_column);
  EXPECT_EQ(read(2), plain);
  EXPECT_EQ(spec[1]->ParText, "caption");
  // A file that changed in size is read again, also within one tick of its modification time.
  write_file(file, "caption\n400 5 7\n401 6 8\n402 7 9\n403 8 9\n");
  EXPECT_EQ(read(2), (std::vector<double>{1, 4, 401, 5, 7}));
  {
    spectrum_file_cache nested;  // shares the first
    EXPECT_EQ(read(2), (std::vector<double>{1, 4, 401, 5, 7}));
  }
  std::filesystem::remove(file);
  EXPECT_EQ(read(2)[0], spectrum_not_found);
}

// ---- nearest_channel and resample_to_grid ----

TEST_F(SpectrumFileTest, NearestChannelTakesTheLowestOnTies) {
  set_grid(400, 10, 3);  // 400, 410, 420; slots above hold 0
  EXPECT_EQ(nearest_channel(404), 1);
  EXPECT_EQ(nearest_channel(405), 1);
  EXPECT_EQ(nearest_channel(406), 2);
  EXPECT_EQ(nearest_channel(1000), 3);
  EXPECT_EQ(nearest_channel(100), 1);  // the slots above the grid take no part
}

// Reads a fixture and places it onto the grid 400..700 nm in 1 nm steps.
bool read_and_place(const std::string& fixture) {
  int count = 0;
  EXPECT_EQ(read_spectrum_file(*spec[1], test_data("spectra/" + fixture), 1, 2, 1, count, false),
            1);
  return resample_to_grid(spec[1]->y, count);
}

TEST_F(SpectrumFileTest, CoarseFileFillsChannelsFromTheNeighbourTowardsTheMiddle) {
  EXPECT_TRUE(read_and_place("coarse_10nm.txt"));  // 400..700 every 10 nm, value wavelength/100
  auto at = [](double w) { return spec[1]->y[nearest_channel(w)]; };
  EXPECT_DOUBLE_EQ(at(400), 4);
  EXPECT_DOUBLE_EQ(at(410), 4.1);
  EXPECT_DOUBLE_EQ(at(405), 4);    // lower half: the channel below
  EXPECT_DOUBLE_EQ(at(549), 5.4);  // channel 150 is the last of the lower half
  EXPECT_DOUBLE_EQ(at(551), 5.6);  // upper half: the channel above
  EXPECT_DOUBLE_EQ(at(655), 6.6);
  EXPECT_DOUBLE_EQ(at(700), 7);
}

TEST_F(SpectrumFileTest, ShortFileRepeatsItsEndValues) {
  EXPECT_TRUE(read_and_place("short_500_600.txt"));  // 500..600 every 5 nm, value = wavelength
  for (double w : {400.0, 450.0, 499.0, 500.0}) EXPECT_EQ(spec[1]->y[nearest_channel(w)], 500) << w;
  for (double w : {600.0, 601.0, 650.0, 700.0}) EXPECT_EQ(spec[1]->y[nearest_channel(w)], 600) << w;
  // between the pairs: the lower half repeats the pair below, the upper half the pair above
  EXPECT_EQ(spec[1]->y[nearest_channel(503)], 500);
  EXPECT_EQ(spec[1]->y[nearest_channel(553)], 555);
}

TEST_F(SpectrumFileTest, NearestPairWinsAChannelAndTheFirstOnATie) {
  set_grid(400, 1, 11);
  auto place = [](std::vector<std::pair<double, double>> pairs) {
    for (size_t k = 0; k < pairs.size(); ++k) {
      lambda_read->y[k + 1] = pairs[k].first;
      spec[1]->y[k + 1] = pairs[k].second;
    }
    return resample_to_grid(spec[1]->y, static_cast<int>(pairs.size()));
  };
  place({{400, 0}, {404.7, 1}, {405.125, 2}, {410, 0}});
  EXPECT_EQ(spec[1]->y[6], 2);
  place({{400, 0}, {404.75, 1}, {405.25, 2}, {410, 0}});
  EXPECT_EQ(spec[1]->y[6], 1);
  // an exact -9999 counts as no value: the channel is filled from its neighbour
  place({{400, 5}, {401, -9999}, {402, 6}, {410, 8}});
  EXPECT_EQ(spec[1]->y[2], 5);
  // all pairs in one channel
  EXPECT_FALSE(place({{404.9, 1}, {405, 2}, {405.1, 3}}));
}

// Rising grids are searched by bisection, others by a scan: both give each pair the nearest
// channel and the first of two equally near ones; a pair far outside finds an end channel.
TEST_F(SpectrumFileTest, PairsFindTheNearestChannelOnRisingAndOtherGrids) {
  constexpr int n = 11;
  // Odd pairs lie 0.3 nm below their channel, even ones halfway to the channel above.
  const auto offset = [](int k) { return k % 2 == 1 ? -0.3 : 1.25; };
  for (const double step : {2.5, -2.5}) {
    SCOPED_TRACE(step);
    set_grid(step > 0 ? 400 : 425, step, n);
    for (int k = 1; k <= n; ++k) {
      lambda_read->y[k] = x_axis->y[k] + offset(k);
      spec[1]->y[k] = k;
    }
    lambda_read->y[n + 1] = std::numeric_limits<double>::infinity();
    spec[1]->y[n + 1] = 99;
    EXPECT_TRUE(resample_to_grid(spec[1]->y, n + 1));
    for (int k = 1; k <= n; ++k) {
      // Falling, the channel above an even pair comes first and keeps its own odd pair.
      const int nearest = step > 0 || k % 2 == 1 ? k : k - 1;
      EXPECT_EQ(nearest_channel(x_axis->y[k] + offset(k)), nearest) << k;
      if (nearest == k) {
        EXPECT_EQ(spec[1]->y[k], k) << k;
      }
    }
  }
}

TEST_F(SpectrumFileTest, GridOfOneChannel) {
  set_grid(500, 1, 1);
  lambda_read->y[1] = 400;
  lambda_read->y[2] = 501;
  spec[1]->y[1] = 3;
  spec[1]->y[2] = 4;
  EXPECT_FALSE(resample_to_grid(spec[1]->y, 2));
  EXPECT_EQ(spec[1]->y[1], 4);
}

// ---- load_spectrum ----

// The bytes of an ASCII text saved as UTF-16, as editors offer it ("Unicode").
std::string utf16(std::string_view text, bool big_endian, bool byte_order_mark) {
  std::string bytes = byte_order_mark ? (big_endian ? "\xFE\xFF" : "\xFF\xFE") : "";
  for (const char c : text) {
    bytes += big_endian ? '\0' : c;
    bytes += big_endian ? c : '\0';
  }
  return bytes;
}

TEST_F(SpectrumFileTest, LoadSpectrumSaysWhyAFileFails) {
  std::filesystem::create_directory(dir.file("folder.txt"));
  const std::string spectrum = "cap\r\n400\t1\r\n500\t2\r\n600\t3\r\n";
  const std::string not_single_byte = ": the file is not single-byte text (";
  const std::string save_as = "); save it as ANSI text (Windows-1252)";
  const struct {
    const char* name;
    std::string bytes;  // "": no file of that name is written
    int status;
    std::string why;  // after "ERROR reading file NAME" or "ERROR: File NAME"; "": read
  } cases[] = {
      {"good.txt", "cap\n400 1\n500 2\n600 3\n", 1, ""},
      {"two.txt", "cap\n400 1\n500 2\n", 3, ": too few data lines (2)"},
      {"comma.txt", "cap\n400 1\n401 2,5\n402 3\n", 3,
       ": too few data lines (1); line 3 (\"401 2,5\"): \"2,5\" in column 2 is not a number; "
       "numbers take a decimal point, not a comma"},
      {"decimal commas.txt", "cap\nnm\tRrs\n405,0\t0,00403\n415,0\t0,00412\n425,0\t0,00398\n", 3,
       ": no data line with numbers in columns 1 and 2; line 3 (\"405,0\t0,00403\"): \"405,0\" in "
       "column 1 is not a number; numbers take a decimal point, not a comma"},
      {"commas between columns.txt", "cap\n400.5,1\n401.5,2\n402.5,3\n", 3,
       ": no data line with numbers in columns 1 and 2; line 2 (\"400.5,1\"): \"400.5,1\" in "
       "column 1 is not a number; columns are separated by blanks or tabs, not by \",\""},
      {"semicolons between columns.txt", "cap\nnm;Rrs\n950;0,000991\n951;0,000992\n", 3,
       ": no data line with numbers in columns 1 and 2; line 3 (\"950;0,000991\"): "
       "\"950;0,000991\" in column 1 is not a number; columns are separated by blanks or tabs, "
       "not by \";\""},
      {"one column.txt", "cap\n400\n401\n402\n", 3,
       ": no data line with numbers in columns 1 and 2; line 2: no column 2"},
      {"one_channel.txt", "cap\n500 1\n500.2 2\n500.4 3\n", 1,
       ": all its wavelengths fall into one channel of the wavelength grid (301 channels)"},
      {"utf-16 le.txt", utf16(spectrum, false, true), 3,
       not_single_byte + "it starts with a UTF-16 byte order mark" + save_as},
      {"utf-16 be.txt", utf16(spectrum, true, true), 3,
       not_single_byte + "it starts with a UTF-16 byte order mark" + save_as},
      {"utf-16 le without mark.txt", utf16(spectrum, false, false), 3,
       not_single_byte + "it holds NUL bytes, as UTF-16 text does" + save_as},
      {"missing.txt", "", 4, " not found"},
      {"folder.txt", "", 4, " cannot be read: it is a folder"},
  };
  Attr_spec& r = *aW;
  r.Header = 1;
  r.XColumn = 1;
  r.YColumn = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    r.FName = c.bytes.empty() ? dir.file(c.name) : put(c.name, c.bytes);
    load_error_text = "old message";
    EXPECT_EQ(load_spectrum(r), c.why.empty());
    EXPECT_EQ(read_status, c.status);
    const std::string start = c.status == 4 ? "ERROR: File " : "ERROR reading file ";
    EXPECT_EQ(load_error_text, c.why.empty() ? "" : start + r.FName + c.why);
    if (c.why.empty()) {
      EXPECT_EQ(r.y[nearest_channel(500)], 2);
    }
  }
}

// ---- load_input_spectra ----

class LoadInputSpectraTest : public SpectrumFileTest {
 protected:
  void SetUp() override {
    SpectrumFileTest::SetUp();
    const std::string flat = test_data("spectra/flat_300_950.txt");  // value 2 everywhere
    for (Attr_spec* r : inputs()) {
      r->FName = flat;
      r->Header = 1;
      r->XColumn = 1;
      r->YColumn = 2;
    }
    x_axis->FName = put("lambda.txt", wavelength_file({{300, 1}, {400, 2}, {500, 3}}));
    fl_x_file = false;
    lambda_min = 400;
    lambda_max = 700;
    lambda_step = 1;
  }
  static std::vector<Attr_spec*> inputs() {
    std::vector<Attr_spec*> v = {x_axis, offset, scale, noise, E0, aO2, aO3, aWV, aW, dawdT,
                                 aD,     aY,     bbL,   Rnw,   Ed, Ls,  Kd,  R,   gew};
    for (int k = 0; k <= 5; ++k) v.push_back(aP[k]), v.push_back(albedo[k]);
    return v;
  }
  static std::string wavelength_file(std::vector<std::pair<double, double>> rows) {
    std::string s = "Wavelengths\r\n";
    for (auto [w, b] : rows) s += std::to_string(w) + "\t" + std::to_string(b) + "\r\n";
    return s;
  }
};

TEST_F(LoadInputSpectraTest, ComputedGridAndDerivedSpectra) {
  fl_fwhm = true;
  fwhm0 = 0.5;  // raised to fwhm_min
  mult_E0 = 0.1;
  mult_Ed = 3;
  load_input_spectra();
  EXPECT_EQ(load_error_text, "");
  EXPECT_EQ(Nchannels, 301);
  EXPECT_EQ(x_axis->y[301], 700);
  EXPECT_EQ(x_axis->ParText, "Wavelengths");
  EXPECT_EQ(fwhm0, fwhm_min);
  EXPECT_EQ(FWHM->y[301], fwhm_min);
  EXPECT_FLOAT_EQ(x_file_min, 300);
  EXPECT_FLOAT_EQ(x_file_max, 500);
  EXPECT_FLOAT_EQ(x_file_step, 100);
  EXPECT_DOUBLE_EQ(E0->y[1], 0.2);
  EXPECT_DOUBLE_EQ(Ed->y[301], 6);
  EXPECT_DOUBLE_EQ(aW->y[150], 2);
  EXPECT_DOUBLE_EQ(aD->y[1], 1);  // normalised at Lambda_0
  EXPECT_EQ(aY->ParText, "Normalised Gelbstoff absorption");
  EXPECT_DOUBLE_EQ(aY->y[nearest_channel(440)], 1);
  EXPECT_EQ(range_ch_min, 1);
  EXPECT_EQ(range_ch_max, 301);
  EXPECT_DOUBLE_EQ(bbW->y[101], bbW500);  // 500 nm
}

TEST_F(LoadInputSpectraTest, NumberOfChannelsOfTheComputedGrid) {
  struct grid_case {
    double min, max, step;
    int channels;
  };
  const grid_case cases[] = {
      {400, 405, 2, 3},  // 2.5 steps: halves to the even neighbour
      {400, 407, 2, 5},  // 3.5 steps
      {300, 950, 0.1, 1300}, {500, 500, 1, 1},
      {500, 400, 1, 1},  // no channel at all: still a grid of one channel
  };
  for (const grid_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.min) + " " + std::to_string(c.max));
    lambda_min = c.min;
    lambda_max = c.max;
    lambda_step = c.step;
    EXPECT_NO_THROW(load_input_spectra());
    EXPECT_EQ(Nchannels, c.channels);
    // on one channel every spectrum falls into that channel and counts as unreadable
    EXPECT_EQ(load_error_text, c.channels == 1 ? "ERROR reading file " + offset->FName +
                                                     ": all its wavelengths fall into one channel "
                                                     "of the wavelength grid (1 channel)"
                                               : "");
  }
}

TEST_F(LoadInputSpectraTest, GridFromTheWavelengthFile) {
  fl_x_file = true;
  fl_fwhm = true;
  lambda_min_limit = 350;
  lambda_max_limit = 650;
  x_axis->FName = put("lambda2.txt", wavelength_file({{300, 5},
                                                      {400, 0.5},
                                                      {450, 4},
                                                      {500, 70},
                                                      {600, 6},
                                                      {700, 7},
                                                      {0, 0}}));  // trailing zero wavelength
  load_input_spectra();
  EXPECT_EQ(load_error_text, "");
  EXPECT_EQ(Nchannels, 4);
  const double grid[] = {400, 450, 500, 600}, fwhm[] = {1, 4, 50, 6};
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(x_axis->y[k], grid[k - 1]);
    EXPECT_EQ(FWHM->y[k], fwhm[k - 1]);
  }
  EXPECT_FLOAT_EQ(x_file_min, 400);
  EXPECT_FLOAT_EQ(x_file_max, 600);
  EXPECT_FLOAT_EQ(x_file_step, 50);
  // a one-channel grid from the file: no channel 0 is touched
  x_axis->FName = put("lambda3.txt", wavelength_file({{300, 1}, {500, 1}, {700, 1}}));
  EXPECT_NO_THROW(load_input_spectra());
  EXPECT_EQ(Nchannels, 1);
  EXPECT_EQ(x_axis->y[1], 500);
  EXPECT_EQ(load_error_text.substr(0, 20 + offset->FName.size()),
            "ERROR reading file " + offset->FName + ":");
}

TEST_F(LoadInputSpectraTest, BadWavelengthFileStopsWithAMessageAndKeepsTheGrid) {
  std::filesystem::create_directory(dir.file("folder"));
  const struct {
    const char* name;
    std::string bytes;  // empty: no file, or the folder
    bool from_file;
    double step;
    std::string why;  // after the file name
  } cases[] = {
      {"missing", "", false, 1, " not found"},
      {"folder", "", false, 1, " cannot be read: it is a folder"},
      {"one line", wavelength_file({{400, 1}}), false, 1, ": too few data lines (1)"},
      {"below the limit", wavelength_file({{50, 1}, {60, 1}, {70, 1}}), false, 1,
       ": no wavelength at or above lambda_min_limit, 100 nm (row 217 of the settings file)"},
      {"decreasing", wavelength_file({{700, 1}, {600, 1}, {500, 1}}), true, 1,
       ": the wavelengths do not increase: 600 nm follows 700 nm"},
      {"repeated", wavelength_file({{400, 1}, {500, 1}, {500, 1}, {600, 1}}), true, 1,
       ": the wavelengths do not increase: 500 nm follows 500 nm"},
      {"no channel within the limits", wavelength_file({{50, 1}, {60, 1}, {1100, 1}, {1200, 1}}),
       true, 1,
       ": no wavelength from lambda_min_limit to lambda_max_limit, 100 to 1000 nm (rows 217 and "
       "218 of the settings file)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_grid(400, 1, 301);
    x_axis->ParText = "grid in use";
    x_axis->FName = c.bytes.empty() ? dir.file(c.name) : put("bad.txt", c.bytes);
    fl_x_file = c.from_file;
    gew->ParText = "untouched";
    load_error_text.clear();
    load_input_spectra();
    const std::string start = c.bytes.empty() ? "ERROR: File " : "Error reading file ";
    EXPECT_EQ(load_error_text, start + x_axis->FName + c.why);
    EXPECT_EQ(Nchannels, 301);
    EXPECT_EQ(x_axis->y[1], 400);
    EXPECT_EQ(x_axis->ParText, "grid in use");
    EXPECT_EQ(gew->ParText, "untouched");
  }
  // a computed grid without a step names the setting, not the first spectrum
  x_axis->FName = put("lambda.txt", wavelength_file({{300, 1}, {400, 2}, {500, 3}}));
  fl_x_file = false;
  lambda_step = 0;
  load_input_spectra();
  EXPECT_EQ(load_error_text,
            "ERROR: the wavelength grid needs a step above 0; lambda_step (row 228 of the settings "
            "file) is 0");
  EXPECT_EQ(Nchannels, 301);
  EXPECT_EQ(offset->ParText, "");
}

// Grids whose slots above the last channel hold other wavelengths (the wavelength file's y
// column), and grids of the most channels: every channel of the grid takes the value of its own
// wavelength.
TEST_F(LoadInputSpectraTest, EveryChannelOfTheGridTakesItsOwnWavelengthsValue) {
  // value = wavelength, from 300.3 to 893.3 nm
  std::string ramp = "ramp\r\n";
  for (int w = 300; w <= 893; ++w)
    ramp += format_number(w + 0.3, 7) + "\t" + format_number(w + 0.3, 7) + "\r\n";
  const std::string ramp_file = put("ramp.txt", ramp);
  const struct {
    const char* name;
    double first, step;  // wavelengths of the one-column wavelength file
    int lines;
    bool from_file;  // else the grid 400 to 703 nm in steps of 1 nm
    int channels;
    double tolerance;  // the ramp's step is 1 nm
  } cases[] = {
      {"computed grid, one-column file", 300, 0.5, 1300, false, 304, 0.5},
      {"1300 channels", 350, 0.5, 1300, true, 1300, 1},
      {"more lines than channels", 300, 0.5, 1400, true, 1300, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_grid(300, 1, 651);  // the earlier grid
    std::string lambda = "Wavelengths\r\n";
    for (int k = 0; k < c.lines; ++k) lambda += format_number(c.first + k * c.step, 7) + "\r\n";
    x_axis->FName = put("lambda.txt", lambda);
    x_axis->XColumn = x_axis->YColumn = 1;
    fl_x_file = c.from_file;
    lambda_min = 400;
    lambda_max = 703;
    for (Attr_spec* r : inputs())
      if (r != x_axis) r->FName = ramp_file;
    load_input_spectra();
    EXPECT_EQ(load_error_text, "");
    ASSERT_EQ(Nchannels, c.channels);
    for (int k = 1; k <= Nchannels; ++k) {
      ASSERT_NEAR(aW->y[k], std::clamp(x_axis->y[k], 300.3, 893.3), c.tolerance) << "channel " << k;
      ASSERT_EQ(nearest_channel(x_axis->y[k]), k);
    }
  }
}

TEST_F(LoadInputSpectraTest, FailingSpectrumStopsTheLoading) {
  aW->FName = dir.file("aW_missing.txt");
  gew->ParText = "untouched";
  load_input_spectra();
  EXPECT_EQ(load_error_text, "ERROR: File " + aW->FName + " not found");
  EXPECT_EQ(gew->ParText, "untouched");
  EXPECT_DOUBLE_EQ(E0->y[1], 2);  // read but not multiplied
  EXPECT_EQ(bbW->ParText, "");    // nothing derived
}

TEST_F(LoadInputSpectraTest, GelbstoffFromFileIsNormalisedAtLambda0) {
  flag_Y_exp = false;
  flag_norm_Y = true;
  aY->FName = test_data("spectra/short_500_600.txt");
  Lambda_0 = 550;
  load_input_spectra();
  EXPECT_EQ(load_error_text, "");
  EXPECT_DOUBLE_EQ(aY->y[nearest_channel(600)], 600.0 / 550);
}

// The bundled settings and data set, as the program finds them beside its executable.
TEST_F(SpectrumFileTest, StartUpLoadsTheBundledDataSet) {
  const std::string saved = program_folder;
  const testing::program_folder_copy program;
  program_folder = program.path();
  ASSERT_TRUE(read_INI_file(std::string(KEMU_SOURCE_DIR) + "/data/KEMU4.INI", false));
  load_input_spectra();
  program_folder = saved;
  EXPECT_EQ(load_error_text, "");
  ASSERT_EQ(Nchannels, 651);
  EXPECT_EQ(x_axis->y[1], 300);
  EXPECT_EQ(x_axis->y[651], 950);
  // pure-water absorption at 440 nm (WOPP v3: 0.00522 1/m)
  EXPECT_DOUBLE_EQ(aW->y[nearest_channel(440)], 0.00522);
  // extraterrestrial irradiance at 550 nm (ASTM G173: 1.863 W m^-2 nm^-1 = 1863 mW m^-2 nm^-1);
  // the bundled data are in the model's units, so the settings apply no factor to them
  ASSERT_FALSE(fl_E0);
  EXPECT_DOUBLE_EQ(E0->y[nearest_channel(550)], 1863);
  EXPECT_EQ(range_ch_min, nearest_channel(400));
  EXPECT_EQ(x_axis->y[range_ch_max], 800);
}

// ---- single values of a measurement file ----

TEST_F(SpectrumFileTest, DayOfYear) {
  const std::string lines = "l1\nl2\nl3\nl4\nl5\nl6\n";
  auto factor = [](int day) {
    const double c = 1 + 0.0167 * std::cos(2 * std::numbers::pi * (day - 3) / 365.0);
    return c * c;
  };
  day_of_year = 100;
  EXPECT_TRUE(read_day_of_year(put("d1.txt", lines + "day\t172.5\n")));
  EXPECT_EQ(day_of_year, 172);  // halves to the even neighbour
  EXPECT_DOUBLE_EQ(sun_distance_factor, factor(172));
  sun_distance_factor = 0;
  EXPECT_TRUE(read_day_of_year(put("d2.txt", lines + "day\t400\n")));
  EXPECT_EQ(day_of_year, 172);
  EXPECT_DOUBLE_EQ(sun_distance_factor, factor(172));
  Yday = 1;
  EXPECT_TRUE(read_day_of_year(put("d3.txt", lines + "33\tx\n")));
  EXPECT_EQ(day_of_year, 33);
  EXPECT_THROW(read_day_of_year(dir.file("none.txt")), io_error);
}

TEST_F(SpectrumFileTest, AnglesFromAMeasurementFile) {
  std::string lines;
  for (int k = 1; k <= 9; ++k) lines += "line " + std::to_string(k) + "\r\n";
  const std::string file = put("m.txt", lines + "a\tb\tc\td\t1.2\r\n");
  fl_sun_unit = false;  // radians
  EXPECT_TRUE(read_sun_zenith(file));
  EXPECT_DOUBLE_EQ(sun.fw, 1.2 * 180 / std::numbers::pi);
  EXPECT_EQ(sun.actual, sun.fw);
  EXPECT_EQ(sun.merk, sun.fw);

  fl_sun_unit = true;
  EXPECT_TRUE(read_view_angle(put("v.txt", lines + "a\tb\tc\td\t95.2\r\n")));
  EXPECT_EQ(view.fw, 5);
  Xdphi = 2;
  Ydphi = 1;
  EXPECT_TRUE(read_dphi(put("p.txt", "x\n60\n")));
  EXPECT_EQ(dphi.actual, 60);

  // no number there, or no file: the parameter keeps its value
  sun.fw = sun.actual = 30;
  EXPECT_FALSE(read_sun_zenith(put("blanks.txt", lines + "a b c d 40\r\n")));
  EXPECT_FALSE(read_sun_zenith(put("short.txt", "a\r\n")));
  EXPECT_FALSE(read_sun_zenith(dir.file("none.txt")));
  EXPECT_EQ(sun.fw, 30);
  EXPECT_EQ(sun.actual, 30);
}

}  // namespace
}  // namespace kemu
