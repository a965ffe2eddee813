#include <functional>

#include "core/spectra_tables.h"
#include "image/image_file.h"
#include "image/neighbours.h"
#include "tests/image/image_fixture.h"

namespace kemu {
namespace {

using testing::image_test;

class Neighbours : public image_test {
 protected:
  void mask(int samples, int lines, const std::function<bool(int, int)>& used) {
    hsi_samples = samples;
    hsi_lines = lines;
    mask_2D.assign(static_cast<std::size_t>(samples), line_bool(static_cast<std::size_t>(lines)));
    for (int x = 0; x < samples; ++x)
      for (int z = 0; z < lines; ++z) mask_2D[x][z] = used(x, z);
  }
};

TEST_F(Neighbours, WindowTable) {
  const auto all = [](int, int) { return true; };
  const auto none = [](int, int) { return false; };
  const auto even = [](int x, int) { return x % 2 == 0; };
  struct window_case {
    const char* name;
    int n, x, f, sel_x2;
    std::function<bool(int, int)> used;
    int pixmin, pixmax;
  };
  const window_case cases[] = {
      {"left edge: -3..6 shifted to 0..9, widened by 10", 15, 2, 0, 99, all, 0, 19},
      {"left edge without used pixels", 15, 2, 0, 99, none, 0, 9},
      {"n = 2", 2, 5, 0, 99, none, 4, 6},
      {"n = 3", 3, 5, 0, 99, none, 4, 6},
      {"n = 1", 1, 5, 0, 99, none, 4, 4},
      {"right edge: widened to the left", 15, 98, 0, 99, all, 80, 99},
      {"line 1 counts its own line only", 15, 50, 1, 99, all, 45, 64},
      {"from line 2 the line above counts, halved", 15, 50, 2, 99, all, 45, 63},
      {"unused pixels do not count", 15, 50, 0, 99, even, 45, 59},
      {"selection narrower than the window", 15, 1, 0, 3, all, 0, 3},
      // Windows far wider than the image cover it, without walking a column at a time.
      {"window of 2000000000 columns", 2000000000, 50, 2, 99, all, 0, 99},
      {"window of the largest integer at the right edge", 2147483647, 99, 0, 99, even, 0, 99},
  };
  for (const window_case& c : cases) {
    SCOPED_TRACE(c.name);
    avg_window_2D = c.n;
    sel_x2 = c.sel_x2;
    mask(100, 3, c.used);
    int pixmin = -99, pixmax = -99;
    set_ranges_avg_2D(c.f, c.x, pixmin, pixmax);
    EXPECT_EQ(pixmin, c.pixmin);
    EXPECT_EQ(pixmax, c.pixmax);
  }
}

class NeighbourMeans : public Neighbours {
 protected:
  void SetUp() override {
    Neighbours::SetUp();
    mask(6, 3, [](int x, int z) { return !(x == 4 && z == 0); });
    cube_fitresult.resize(6, 3, 4);
    for (int x = 0; x < 6; ++x)
      for (int z = 0; z < 3; ++z) {
        cube_fitresult(x, z, 0) = static_cast<float>(x + 10 * z);
        cube_fitresult(x, z, 1) = static_cast<float>(100 + x);
      }
    par.fit[1] = 1;  // band 0
    par.fit[9] = 1;  // band 1
    par.c[1] = par.c[9] = par.c[7] = -1;
  }
};

TEST_F(NeighbourMeans, FirstLineUsesThePixelsToTheLeft) {
  average_fitparameters_2D(0, 3, 1, 5);
  EXPECT_EQ(par.c[1], 1.5);
  EXPECT_EQ(par.c[9], 101.5);
  EXPECT_EQ(par.c[7], -1);  // not fitted
}

TEST_F(NeighbourMeans, LaterLinesAddTheLineAbove) {
  // Line 0, columns 1..5 without the unused column 4; line 1, columns 1..2.
  average_fitparameters_2D(1, 3, 1, 5);
  EXPECT_DOUBLE_EQ(par.c[1], (1 + 2 + 3 + 5 + 11 + 12) / 6.0);
  // Line and last column beyond the image are limited to it.
  average_fitparameters_2D(7, 3, 1, 100);
  EXPECT_DOUBLE_EQ(par.c[1], (11 + 12 + 13 + 14 + 15 + 21 + 22) / 7.0);
}

TEST_F(NeighbourMeans, WithoutUsedNeighboursTheStartValueStays) {
  average_fitparameters_2D(0, 0, 0, 5);
  EXPECT_EQ(par.c[1], -1);
  EXPECT_EQ(par.c[9], -1);
}

TEST_F(Neighbours, DepthEstimateAveragesTheNeighboursSpectra) {
  hsi_samples = 4;
  hsi_lines = 2;
  hsi_bands = Nchannels = 5;
  hsi_data_type = 4;
  hsi_file->FName = write_image("img.bil", 4, 2, 5, 4, false,
                                [](int x, int z, int b) { return 100 * z + 10 * x + b; });
  mask(4, 2, [](int x, int) { return x != 2; });
  spec[2]->y[1] = 77;
  zB.actual = -5;
  zB.max = 30;
  zB_analytical_2D(1, 3, 2, 4, 0, 2);
  // The estimate of mode 1 set the start value of zB, within its bounds, and par.
  EXPECT_GE(zB.actual, zB_an_min);
  EXPECT_LE(zB.actual, 30);
  EXPECT_EQ(par.c[26], zB.actual);
  // Columns 0 and 1 of line 1 are used: mean of 100 + b and 110 + b.
  for (int b = 2; b <= 4; ++b) {
    EXPECT_EQ(spec[2]->y[b], 210 + 2 * b);
    EXPECT_EQ(spec[1]->y[b], 105 + b);
  }
  // Outside the range slot 1 keeps the last pixel read, slot 2 its values.
  EXPECT_EQ(spec[1]->y[5], 115);
  EXPECT_EQ(spec[2]->y[1], 77);
}

}  // namespace
}  // namespace kemu
