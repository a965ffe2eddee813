// Direct and diffuse irradiance from pairs of fitted columns: the solution of a pair, the pairs
// that are skipped, and pairs taken within each file of a series, each with its own result file.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/direct_diffuse.h"
#include "core/paths.h"
#include "core/state.h"
#include "tests/support/test_support.h"

namespace kemu::testing {
namespace {

// The numbers of a result line.
std::vector<double> entry(const std::string& line) {
  std::vector<double> v;
  std::istringstream in(line);
  for (double x; in >> x;) v.push_back(x);
  return v;
}

class direct_diffuse_test : public state_test {
 protected:
  void SetUp() override {
    state_test::SetUp();
    measurement->XColumn = 1;
    measurement->Header = 1;
    fl_tab = false;
    YColMax = 10;
  }
  // A measurement file with a caption and columns x, then one column per entry of `columns`,
  // each constant over three wavelengths.
  std::string measurement_file(const std::string& name, const std::vector<double>& columns) {
    std::string text = "caption\r\n";
    for (double w : {400.0, 500.0, 600.0}) {
      text += std::to_string(w);
      for (double v : columns) text += "\t" + std::to_string(v);
      text += "\r\n";
    }
    const std::string path = folder_.file(name);
    write_file(path, text);
    return path;
  }
  std::string folder() const { return folder_.path() + path_separator; }
  std::vector<std::string> result(const std::string& name) const {
    return crlf_lines(read_file(folder_.file(name)));
  }

  temp_folder folder_;
};

TEST_F(direct_diffuse_test, PairGivesDirectAndDiffuseIrradiance) {
  const std::string file = measurement_file("Ed_series.txt", {1, 1});
  Ed_tmp_log log;
  open_Ed_tmp(log, folder());
  write_Ed_tmp_line(log, file, 2, 0.8, 0.2);
  write_Ed_tmp_line(log, file, 3, 0.4, 0.6);
  separate_direct_diffuse(log);

  const std::vector<std::string> lines = result("Ed_series_0203.$");
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[3], "Direct and diffuse component of " + file);
  EXPECT_EQ(lines[6], "fdd\tfds\tx-col\ty-col");
  EXPECT_EQ(lines[7], "0.80000\t0.20000\t1\t2");
  EXPECT_EQ(lines[10], "Lamda\tEdd\tEds\tEdd+Eds");
  // Eds = (2.5 - 1.25) / 1.25, Edd = (1 - 0.2) / 0.8
  EXPECT_EQ(entry(lines[11]), (std::vector<double>{400, 1, 1, 2}));
  const std::vector<std::string> list = result("very.tmp");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1], "Ed_series_0203.$\t2\t3\t0.80000\t0.40000\t1.25");
  const std::vector<std::string> tmp = result("Ed.tmp");
  ASSERT_EQ(tmp.size(), 8u);
  EXPECT_EQ(tmp[5], "f_dd\tf_ds\tcol\tFile");
  EXPECT_EQ(tmp[6], "0.80000000\t0.20000000\t2\t" + file);
}

TEST_F(direct_diffuse_test, UnsuitablePairsAreSkippedAndAZeroFractionEndsItsPass) {
  struct rows_case {
    const char* what;
    std::vector<std::pair<double, double>> fractions;  // columns 2, 3, ...
    std::vector<std::string> results;
  };
  const rows_case cases[] = {
      {"small direct fraction", {{0.8, 0.2}, {0.05, 0.6}}, {}},
      {"nearly equal ratios", {{0.8, 0.2}, {0.75, 0.2}}, {}},
      {"zero fraction ends the first pass and bounds the first rows",
       {{0.8, 0.2}, {0, 0.5}, {0.4, 0.6}},
       {}},
      {"every pair", {{0.8, 0.2}, {0.4, 0.6}, {0.2, 0.8}}, {"f_0203.$", "f_0204.$", "f_0304.$"}},
  };
  for (const rows_case& c : cases) {
    SCOPED_TRACE(c.what);
    temp_folder out;
    const std::string file = measurement_file("f.txt", {1, 2, 3});
    Ed_tmp_log log;
    open_Ed_tmp(log, out.path() + path_separator);
    int column = 2;
    for (const auto& [fdd, fds] : c.fractions) write_Ed_tmp_line(log, file, column++, fdd, fds);
    separate_direct_diffuse(log);
    const std::vector<std::string> list = crlf_lines(read_file(out.file("very.tmp")));
    ASSERT_EQ(list.size(), c.results.size() + 1);
    for (std::size_t k = 0; k < c.results.size(); ++k) {
      EXPECT_EQ(list[k + 1].substr(0, list[k + 1].find('\t')), c.results[k]);
      EXPECT_TRUE(file_exists(out.file(c.results[k])));
    }
  }
}

// Two files of a series: each pair is made of the rows of one file and solved from that file's
// columns, and the results of the same columns in both files do not overwrite each other.
TEST_F(direct_diffuse_test, PairsStayWithinTheirFile) {
  const std::string a = measurement_file("morning.txt", {1, 1});
  const std::string b = measurement_file("noon.txt", {2, 2});
  Ed_tmp_log log;
  open_Ed_tmp(log, folder());
  write_Ed_tmp_line(log, a, 2, 0.8, 0.2);
  write_Ed_tmp_line(log, a, 3, 0.4, 0.6);
  write_Ed_tmp_line(log, b, 2, 0.8, 0.2);
  write_Ed_tmp_line(log, b, 3, 0.4, 0.6);
  separate_direct_diffuse(log);

  EXPECT_EQ(result("very.tmp").size(), 3u);
  EXPECT_EQ(entry(result("morning_0203.$")[11]), (std::vector<double>{400, 1, 1, 2}));
  EXPECT_EQ(entry(result("noon_0203.$")[11]), (std::vector<double>{400, 2, 2, 4}));
}

}  // namespace
}  // namespace kemu::testing
