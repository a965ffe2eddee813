// The analysis tools on small images written with GDAL and on small point tables: histogram
// counts and the line they trace, heat-map counts, CalVal and x/y readers, depth statistics
// computed by hand.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/errors.h"
#include "image/analysis_tools.h"
#include "image/envi_header.h"
#include "image/image_file.h"
#include "tests/image/image_fixture.h"

namespace kemu {
namespace {

using testing::command_output;
using testing::crlf_lines;
using testing::image_test;
using testing::on_path;
using testing::quoted;
using testing::read_file;
using testing::write_file;

// Sample i of a little-endian raw image of `bytes`-byte integers.
std::int64_t raw_sample(const std::string& raw, std::size_t i, int bytes, bool is_signed) {
  // Builds the sample little-endian: byte b is shifted left by 8·b. For example, the 2-byte pair
  // 0x40, 0x9C gives 0x9C40 = 40000.
  std::uint32_t u = 0;
  for (int b = 0; b < bytes; ++b)
    u |= static_cast<std::uint32_t>(static_cast<unsigned char>(raw[i * bytes + b])) << (8 * b);
  // An unsigned sample comes back as it was assembled.
  if (!is_signed) return u;
  // A signed sample is read back through a narrowing cast, so the 2-byte value 0xFFFF gives −1.
  // Any width other than 2 is treated as a 32-bit sample.
  return bytes == 2 ? static_cast<std::int16_t>(u) : static_cast<std::int32_t>(u);
}

// Adds nothing to image_test; its tests run regression_command or regression_2D and read back
// correl_1.img and correl_1.hdr, which are written beside the image.
class Regression : public image_test {};

// Blue on bin centres, red on the line red = 2.5 blue + 0.4, green on bin centres of its own;
// pixel 0 has blue exactly 0 (the bins are open below) and pixel 1 blue above 2.
constexpr int samples = 10, lines = 6;
// Red is derived from blue with this line. The fit at the end of the first test must recover these
// two numbers from the histogram.
constexpr double slope = 2.5, intercept = 0.4;
// Pixel q, counted row by row. Pixel 0 sits on the lower edge 0, which belongs to no bin. Pixel 1
// lies above the blue range 0 to 2. Every other pixel sits at the centre of bin (7q mod 100),
// whose width is 0.02; for q = 2 that is 14.5 · 0.02 = 0.29, bin 14. Sitting at a centre keeps
// single-precision rounding in the float image from moving a value across a bin edge.
double blue_of(int q) {
  if (q == 0) return 0;
  if (q == 1) return 2.5;
  return ((q * 7) % 100 + 0.5) * 0.02;
}
// Green bins start at 0.008 and are 0.00017 wide; the value sits at the centre of bin (13q mod
// 100). For q = 2 that is 0.008 + 26.5 · 0.00017 = 0.012505, bin 26.
double green_of(int q) {
  return 0.008 + ((q * 13) % 100 + 0.5) * 0.00017;
}

// Runs the whole command path: a GDAL-converted BIL image, its header, the band choice, import
// into cube_RGB, and the histogram file.
TEST_F(Regression, HistogramsOfAGdalImageTraceTheBandLine) {
  if (!on_path("gdal_translate") || !on_path("gdalinfo")) GTEST_SKIP() << "GDAL tools missing";
  ::setenv("GDAL_PAM_ENABLED", "NO", 1);
  // Bands: 1 red, 2 green, 3 blue, 4 mask.
  write_image("source.bsq", samples, lines, 4, 4, true, [](int x, int z, int b) {
    // q is the same pixel number that blue_of and green_of take, so the counts made by hand below
    // see the same values.
    const int q = z * samples + x;
    const double blue = blue_of(q);
    // The mask band (band 4) is 0 for every pixel.
    return b == 1 ? slope * blue + intercept : b == 2 ? green_of(q) : b == 3 ? blue : 0.0;
  });
  // Describes the written source as 10 × 6 × 4 float samples (data type 4) in BSQ order, so that
  // gdal_translate can read it.
  write_header("source.hdr",
               "ENVI\nsamples = 10\nlines = 6\nbands = 4\nheader offset = 0\ndata type = 4\n"
               "interleave = bsq\nbyte order = 0\n");
  const std::string image = dir.file("scene.bil");
  // gdal_translate rewrites the image as ENVI BIL, so the file under test and its header are ones
  // that GDAL wrote, not the fixture.
  command_output("gdal_translate -q -of ENVI -co INTERLEAVE=BIL " + quoted(dir.file("source.bsq")) +
                 " " + quoted(image));
  // The image file name is set before Read_Envi_Header and import_RGB, which read the layout and
  // the samples of this file.
  hsi_file->FName = image;
  Read_Envi_Header(image);
  // Bands 1 to 3 become red, green and blue, matching what the write_image lambda produced; band 4
  // is the mask.
  hsi_band_R = 1;
  hsi_band_G = 2;
  hsi_band_B = 3;
  hsi_band_mask = 4;
  import_RGB();
  flag_image = true;
  regression_command();

  // Beside the image, not on a fixed drive.
  const std::string out = dir.file("correl_1.img");
  // regression_file names correl_1.img in the image's own folder.
  ASSERT_EQ(regression_file(), out);
  const std::string info = command_output("gdalinfo " + quoted(out));
  // Each pair of bands gets a 100 × 100 histogram of 16-bit signed counts.
  EXPECT_NE(info.find("Size is 100, 100"), std::string::npos) << info;
  EXPECT_NE(info.find("Type=Int16"), std::string::npos) << info;
  const std::vector<std::string> header = crlf_lines(read_file(dir.file("correl_1.hdr")));
  EXPECT_EQ(header.at(4), "  Input file: " + image + " }");
  EXPECT_EQ(header.at(13), "  band 3 vs. 2, band 3 vs. 1, band 2 vs. 1 }");

  const std::string raw = read_file(out);
  // 3 planes · 100 · 100 counts · 2 bytes = 60000 bytes.
  ASSERT_EQ(raw.size(), 3u * 100 * 100 * 2);
  // Plane `band`, line k, column j. The column is the bin of the pair's first band (blue, blue,
  // green) and the line is the bin of its second band (green, red, red).
  const auto count = [&raw](int band, int j, int k) {
    return raw_sample(raw, (static_cast<std::size_t>(band) * 100 + k) * 100 + j, 2, true);
  };
  // Counts by hand: each pixel lands in the bins of its values.
  int expected[3][100][100] = {};
  // Pixels 0 and 1 are left out here; only some of their pairs count, and they are handled after
  // the loop.
  for (int q = 2; q < samples * lines; ++q) {
    // Truncation gives the bin index. Red bins are 0.06 wide from 0, so for q = 2: red = 2.5 ·
    // 0.29 + 0.4 = 1.125, and 1.125 / 0.06 = 18.75, bin 18.
    const int jb = static_cast<int>(blue_of(q) / 0.02);
    const int kg = static_cast<int>((green_of(q) - 0.008) / 0.00017);
    const int kr = static_cast<int>((slope * blue_of(q) + intercept) / 0.06);
    ++expected[0][jb][kg];
    ++expected[1][jb][kr];
    ++expected[2][kg][kr];
  }
  // Pixel 0 counts only in the green/red pair; pixel 1's red (6.65) lies above its range too.
  ++expected[2][static_cast<int>((green_of(0) - 0.008) / 0.00017)]
            [static_cast<int>(intercept / 0.06)];
  // total checks that no count falls outside the cells expected, beyond what the cell-by-cell
  // comparison already checks.
  long long total = 0;
  for (int band = 0; band < 3; ++band)
    for (int j = 0; j < 100; ++j)
      for (int k = 0; k < 100; ++k) {
        ASSERT_EQ(count(band, j, k), expected[band][j][k]) << band << " " << j << " " << k;
        total += count(band, j, k);
      }
  // The 58 pixels q = 2 to 59 count in every plane, and pixel 0 adds one count to the green/red
  // plane: 58 + 58 + 59 = 175.
  EXPECT_EQ(total, 58 + 58 + 59);

  // The blue/red histogram traces the line: least squares over the occupied cell centres.
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (int j = 0; j < 100; ++j)
    for (int k = 0; k < 100; ++k) {
      const double c = static_cast<double>(count(1, j, k));
      // The centre of cell (j, k): blue (j + 0.5) · 0.02, red (k + 0.5) · 0.06.
      const double bx = (j + 0.5) * 0.02, ry = (k + 0.5) * 0.06;
      n += c;
      sx += c * bx;
      sy += c * ry;
      sxx += c * bx * bx;
      sxy += c * bx * ry;
    }
  // The usual closed form for the least-squares slope, with n as the sum of the weights.
  const double fitted_slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  const double fitted_intercept = (sy - fitted_slope * sx) / n;
  // The tolerances allow for cell centres that lie up to half a bin (0.01 blue, 0.03 red) away
  // from the true values.
  EXPECT_NEAR(fitted_slope, slope, 0.02);
  EXPECT_NEAR(fitted_intercept, intercept, 0.03);
}

// 200 · 200 = 40000 pixels all fall into one cell. That is more than a 16-bit signed count holds,
// so the counts must be written as 32-bit integers with ENVI data type 3.
TEST_F(Regression, CountsBeyond16BitsAreWrittenWhole) {
  // cube_RGB is indexed (x, z, band), with band 0 red, 1 green and 2 blue; band 3 is left unset.
  cube_RGB.resize(200, 200, 4);
  for (int x = 0; x < 200; ++x)
    for (int z = 0; z < 200; ++z) {
      // Bins: red 3.03 / 0.06 = 50.5 gives 50; green (0.01 − 0.008) / 0.00017 = 11.76 gives 11;
      // blue 1.01 / 0.02 = 50.5 gives 50.
      cube_RGB(x, z, 0) = 3.03f;  // red bin 50
      cube_RGB(x, z, 1) = 0.01f;  // green bin 11
      cube_RGB(x, z, 2) = 1.01f;  // blue bin 50
    }
  flag_image = true;
  hsi_file->FName = dir.file("big.bil");
  // Calls regression_2D on the cube directly, without reading an image; the output goes beside the
  // named (unwritten) big.bil.
  regression_2D();
  const std::string raw = read_file(dir.file("correl_1.img"));
  // 3 planes · 100 · 100 counts · 4 bytes = 120000 bytes.
  ASSERT_EQ(raw.size(), 3u * 100 * 100 * 4);
  EXPECT_EQ(raw_sample(raw, 11 * 100 + 50, 4, true), 40000);
  EXPECT_EQ(raw_sample(raw, 10000 + 50 * 100 + 50, 4, true), 40000);
  EXPECT_EQ(raw_sample(raw, 20000 + 50 * 100 + 11, 4, true), 40000);
  EXPECT_NE(read_file(dir.file("correl_1.hdr")).find("data type = 3\r\n"), std::string::npos);
}

// The name given points to no file; the command must report this once, write no histogram, and
// leave the platform no longer busy.
TEST_F(Regression, WithoutAnImageSaysSoAndWritesNothing) {
  hsi_file->FName = dir.file("none.bil");
  regression_command();
  ASSERT_EQ(message_texts().size(), 1u);
  EXPECT_NE(message_texts()[0].find("load an image first"), std::string::npos);
  EXPECT_FALSE(file_exists(dir.file("correl_1.img")));
  EXPECT_FALSE(platform.p.busy);
}

// histogram_bin(v, min, max, n) uses n bins of width (max − min) / n. Each bin is open below and
// closed above: 0.03 falls in (0.02, 0.04], bin 1; max itself is bin n − 1; min and anything
// outside [min, max] give −1.
TEST_F(Regression, BinsAreOpenBelowAndClosedAbove) {
  EXPECT_EQ(histogram_bin(0, 0, 2, 100), -1);
  EXPECT_EQ(histogram_bin(1e-9, 0, 2, 100), 0);
  EXPECT_EQ(histogram_bin(0.03, 0, 2, 100), 1);
  EXPECT_EQ(histogram_bin(2, 0, 2, 100), 99);
  EXPECT_EQ(histogram_bin(2.0001, 0, 2, 100), -1);
  EXPECT_EQ(histogram_bin(-1, 0, 2, 100), -1);
}

// table writes a point table into the temporary folder and returns its path.
class PointTables : public image_test {
 protected:
  std::string table(const std::string& name, const std::string& text) {
    const std::string path = dir.file(name);
    write_file(path, text);
    return path;
  }
};

// The reader keeps at most 9999 points. The arrays start at index 1, so index 9999 holds data row
// 9999: E = 9999, N = 19998, value 9999 mod 10 = 9. Tabs and blanks both separate columns, and the
// trailing "extra" word is ignored.
TEST_F(PointTables, CalValReaderStopsAt9999PointsAndClearsOnAMissingFile) {
  std::string text = "E N z value\n";
  for (int i = 1; i <= 12000; ++i)
    text += std::to_string(i) + "\t" + std::to_string(2 * i) + " 7 \t" + std::to_string(i % 10) +
            " extra\n";
  CalVal->FName = table("calval.txt", text);
  CalVal->Header = 1;
  // The row at index 9999 holds exactly row 9999's numbers, so the rows beyond the limit have not
  // shifted it.
  EXPECT_TRUE(read_CalVal_data());
  EXPECT_EQ(CalVal->N, 9999);
  EXPECT_EQ(CalVal->map_E[9999], 9999);
  EXPECT_EQ(CalVal->map_N[9999], 19998);
  EXPECT_EQ(CalVal->map_p[9999], 9);

  // A missing file makes the reader return false and empties the table, rather than keep the
  // earlier 9999 points.
  CalVal->FName = dir.file("missing.txt");
  EXPECT_FALSE(read_CalVal_data());
  EXPECT_EQ(CalVal->N, 0);
}

TEST_F(PointTables, CalValLineWithoutFourNumbersIsNamed) {
  CalVal->FName = table("calval.txt", "head\n1 2 3 4\n\n5 6 7 8\n9 10 x 12\n13 14 15 16\n");
  CalVal->Header = 1;
  try {
    read_CalVal_data();
    FAIL() << "no error";
  } catch (const io_error& e) {
    EXPECT_NE(std::string(e.what()).find("calval.txt, line 5"), std::string::npos) << e.what();
  }
  EXPECT_EQ(CalVal->N, 2);
  EXPECT_EQ(CalVal->map_p[2], 8);
}

// Each call takes the next name queued in open_results, as if chosen in an open dialog. A name
// that does not exist empties the table and gives one message naming the file.
TEST_F(PointTables, CalValCommandReadsTheChosenFile) {
  platform.p.open_results.push_back({table("cv.txt", "E\tN\tz\tv\n1\t2\t3\t4.5\n")});
  CalVal_header = 1;
  CalVal_command();
  EXPECT_EQ(CalVal->N, 1);
  EXPECT_EQ(CalVal->map_p[1], 4.5);
  platform.p.open_results.push_back({dir.file("gone.txt")});
  CalVal_command();
  EXPECT_EQ(CalVal->N, 0);
  ASSERT_EQ(message_texts().size(), 1u);
  EXPECT_NE(message_texts()[0].find("gone.txt"), std::string::npos);
}

// The measurement format (2 heading lines, x from column 3, y from column 1) is copied into
// xy_table on every read. map_E[1] is column 3 of the first data row (1) and map_N[1] is its
// column 1 (10).
TEST_F(PointTables, AsciiTableTakesTheMeasurementFormatAndCountsOnlyReadLines) {
  measurement->Header = 2;
  measurement->XColumn = 3;
  measurement->YColumn = 1;
  struct table_case {
    const char* text;
    int points;
    bool warned;
  };
  const table_case cases[] = {
      {"h1\nh2\n10\t0\t1\n20\t0\t2\n30\t0\t3", 3, false},      // last line without end
      {"h1\nh2\n10\t0\t1\n20\t0\t2\n30\t0\t3\r\n", 3, false},  // last line with its end
      {"h1\nh2\n10\t0\t1\n20\t0\t2\n\n", 2, false},            // blank line ends it
      {"h1\nh2\n10\t0\t1\nbad\t0\t2\n30\t0\t3\n", 1, true},    // failed line is no point
      {"h1\nh2\n", 0, false},
  };
  // Messages are cleared before each case, so each warning count covers one read only.
  for (const table_case& c : cases) {
    platform.p.messages.clear();
    xy_table->FName = table("t.txt", c.text);
    read_ascii_table();
    EXPECT_EQ(xy_table->N, c.points) << c.text;
    EXPECT_EQ(xy_table->Header, 2);
    EXPECT_EQ(xy_table->XColumn, 3);
    EXPECT_EQ(xy_table->YColumn, 1);
    if (c.points > 0) {
      EXPECT_EQ(xy_table->map_E[1], 1);
      EXPECT_EQ(xy_table->map_N[1], 10);
    }
    EXPECT_EQ(message_texts().size(), c.warned ? 1u : 0u) << c.text;
    if (c.warned) {
      EXPECT_NE(message_texts()[0].find("line 4"), std::string::npos);
    }
  }
  xy_table->FName = dir.file("missing.txt");
  // A missing file throws io_error here, where the CalVal reader returns false instead.
  EXPECT_THROW(read_ascii_table(), io_error);
}

// Tables of two columns after one heading line, in the measurement format.
class XYTables : public PointTables {
 protected:
  // One heading line, x from column 1, y from column 2, as every table in the heatmap and
  // statistics tests is written.
  void SetUp() override {
    PointTables::SetUp();
    measurement->Header = 1;
    measurement->XColumn = 1;
    measurement->YColumn = 2;
  }
};
using Heatmap = XYTables;

// heatmap_size bins per axis over heatmap_min to heatmap_max, here (6 − 2) / 4 = 1 unit each. The
// map goes to depths.img beside the table, as unsigned 16-bit counts.
TEST_F(Heatmap, CountsFromHeatmapMinWrittenHighestLineFirst) {
  if (!on_path("gdalinfo") || !on_path("gdallocationinfo")) GTEST_SKIP() << "GDAL tools missing";
  ::setenv("GDAL_PAM_ENABLED", "NO", 1);
  heatmap_size = 4;
  heatmap_min = 2;
  heatmap_max = 6;  // one bin per unit from 2
  // (x, y) -> (column, line): (2, 2) -> (0, 0) twice, (-3, 5.4) -> (1, 3), (5.5, 3) -> (4 = M, not
  // counted), (1, 4) -> (-1, not counted), (4.5, 2.6) -> (2 halves to even, 1).
  const std::string path =
      table("depths.txt", "x\ty\n2\t2\n2\t2\n-3\t5.4\n5.5\t3\n1\t4\n4.5\t2.6\n");
  // heatmap_command takes the table from the queued open result.
  platform.p.open_results.push_back({path});
  heatmap_command();
  const std::string img = dir.file("depths.img");
  const std::string info = command_output("gdalinfo " + quoted(img));
  EXPECT_NE(info.find("Size is 4, 4"), std::string::npos) << info;
  EXPECT_NE(info.find("Type=UInt16"), std::string::npos) << info;
  // Counts by hand, [line bin][column bin]; the image's first line is line bin 3.
  const int expected[4][4] = {{2, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}};
  // gdallocationinfo reads one "column line" pair per stdin line and, with -valonly, prints one
  // value for each pair, in the same order as the loop below.
  std::ostringstream coords;
  for (int l = 0; l < 4; ++l)
    for (int c = 0; c < 4; ++c) coords << c << " " << l << "\n";
  write_file(dir.file("coords.txt"), coords.str());
  std::istringstream values(command_output("gdallocationinfo -valonly " + quoted(img) + " < " +
                                           quoted(dir.file("coords.txt"))));
  for (int l = 0; l < 4; ++l)
    for (int c = 0; c < 4; ++c) {
      int v = -1;
      values >> v;
      // Image line l holds line bin 3 − l, because the highest bin is written first.
      EXPECT_EQ(v, expected[3 - l][c]) << "image line " << l << " column " << c;
    }
  const std::vector<std::string> header = crlf_lines(read_file(dir.file("depths.hdr")));
  EXPECT_EQ(header.at(5), "  " + path + " }");
}

// With heatmap_min equal to heatmap_max, no point falls in a bin. The 3 × 3 map is still written
// as 9 zero 16-bit counts, that is 18 NUL bytes, to t.img next to t.txt.
TEST_F(Heatmap, EmptyRangeWritesAnEmptyMapAndAFailedHeaderIsReported) {
  heatmap_size = 3;
  heatmap_min = heatmap_max = 5;
  xy_table->FName = table("t.txt", "x\ty\n1\t1\n");
  read_ascii_table();
  write_heatmap();
  EXPECT_EQ(read_file(dir.file("t.img")), std::string(18, '\0'));

  // A folder where the header should go cannot be written over.
  std::filesystem::create_directory(dir.file("u.hdr"));
  xy_table->FName = table("u.txt", "x\ty\n1\t1\n");
  read_ascii_table();
  try {
    write_heatmap();
    FAIL() << "no error";
  } catch (const io_error& e) {
    EXPECT_NE(std::string(e.what()).find("u.hdr"), std::string::npos) << e.what();
  }
}

class DepthStatistics : public XYTables {
 protected:
  // Queues the table as the opened file, runs the statistics, and returns the lines of
  // depths_sta.txt written beside it.
  std::vector<std::string> run(const std::string& text) {
    platform.p.open_results.push_back({table("depths.txt", text)});
    statistics_command();
    return crlf_lines(read_file(dir.file("depths_sta.txt")));
  }
};

// With n = 4 the bias is S / n = 0.15 m, written as 15 cm. RMSE is the root of bias² + sigma² =
// 0.0225 + 0.07, giving 0.3041, written as 30 cm. Sigma 0.2646 is written as 26 cm.
TEST_F(DepthStatistics, RangeFiveToTenByHand) {
  // Reference x, estimate y (signs dropped, sorted): 1 is below the start; differences 0.1, -0.2,
  // 0.3, 0.4 count, 2.0 is an outlier; 9.5 is the last point after sorting and takes part.
  // S = 0.6, Q = 0.30: sigma = sqrt(0.3/3 - 0.36/12) = 0.2646, bias 0.15, RMSE 0.3041.
  const std::vector<std::string> lines =
      run("ref\test\n-9.5\t9.9\n5\t5.1\n8\t10\n1\t1.3\n6\t-5.8\n7\t7.3\n");
  // Three heading lines, then six rows; each row ends in a tab.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "This file was generated by the program KEMU");
  EXPECT_EQ(lines[1], version_text);
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "Range [m]\t5-10\t");
  EXPECT_EQ(lines[4], "N\t4\t");
  EXPECT_EQ(lines[5], "outliers\t1\t");
  EXPECT_EQ(lines[6], "bias [cm]\t15\t");
  EXPECT_EQ(lines[7], "stddev [cm]\t26\t");
  EXPECT_EQ(lines[8], "RMSE [cm]\t30\t");
}

// The deviation must come out 0, not NaN, even though the variance computed is a little below 0.
// RMSE is then the bias alone, 0.2 m, written as 20 cm.
TEST_F(DepthStatistics, EqualDifferencesGiveZeroDeviation) {
  // Three differences of 0.2 make the variance a little negative in rounding.
  const std::vector<std::string> lines = run("ref\test\n7.5\t7.7\n7.75\t7.95\n8\t8.2\n");
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[4], "N\t3\t");
  EXPECT_EQ(lines[6], "bias [cm]\t20\t");
  EXPECT_EQ(lines[7], "stddev [cm]\t0\t");
  EXPECT_EQ(lines[8], "RMSE [cm]\t20\t");
}

// No reference value reaches the range start at 5, so no row is given values: the file still has
// its nine lines, but each holds only its heading.
TEST_F(DepthStatistics, AllBelowTheStartWritesOnlyTheHeadings) {
  const std::vector<std::string> lines = run("ref\test\n1\t1.1\n2\t2.2\n4.9\t5\n");
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[3], "Range [m]\t");
  EXPECT_EQ(lines[8], "RMSE [cm]\t");
}

}  // namespace
}  // namespace kemu
