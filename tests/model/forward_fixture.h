// The forward-model fixture of tests/data/forward: a 9-channel grid with its input spectra, the
// fixture's parameter values and settings (no fluorescence, computed R, no Rrs factor). The same
// values are used by tests/model/golden/forward_reference.py.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/component_spectra.h"
#include "core/state.h"
#include "tests/support/test_support.h"

namespace kemu::testing {

constexpr int fixture_channels = 9;

// Fills the grid, the input records, the parameters and the fixture settings; then the
// component spectra bbW, bbS, bMie_spectrum as the program computes them at start.
inline void load_forward_fixture() {
  const std::string path = test_data("forward/inputs.txt");
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  std::vector<Attr_spec*> columns = {x_axis, E0, aO2, aO3, aWV,       aW,        dawdT, aP[0],
                                     aP[1],  aD, aY,  bbL, albedo[0], albedo[1], Rnw,   R};
  int ch = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    ++ch;
    std::istringstream row(line);
    for (Attr_spec* r : columns) ASSERT_TRUE(row >> r->y[ch]) << path << " line " << ch + 2;
  }
  ASSERT_EQ(ch, fixture_channels);
  Nchannels = ch;

  const double c[6] = {2, 0.5, 0, 0, 0, 0}, fa[6] = {0.6, 0.4, 0, 0, 0, 0};
  for (int k = 0; k <= 5; ++k) {
    C[k].fw = c[k];
    fA[k].fw = fa[k];
  }
  C_X.fw = 1.5;
  C_Mie.fw = 0.8;
  C_Y.fw = 0.3;
  C_D.fw = 0.2;
  n.fw = n.actual = -1;
  T_W.fw = 15;
  Q.fw = 5;
  fluo.fw = 0.01;
  rho_L.fw = 0.02;
  rho_dd.fw = 0.02;
  rho_ds.fw = 0.066;
  beta.fw = 0.2;
  alpha.fw = 1.317;
  f_dd.fw = 1;
  f_ds.fw = 1;
  H_oz.fw = 0.3;
  WV.fw = 2.5;
  f.fw = 0.33;
  z.fw = 1.5;
  zB.fw = 3;
  sun.fw = 30;
  view.fw = 10;
  g_dd.fw = 0.02;
  g_dsr.fw = 0.32;
  g_dsa.fw = 0.32;
  f_nw.fw = 0;

  flag_fluo = false;
  flag_use_R = false;
  fl_Rrs = false;
  sun_distance_factor = 1.02;

  calc_bbW();
  calc_bbS();
  calc_bMie();
}

// |actual - expected| within a relative tolerance (and exactly 0 where 0 is expected).
inline ::testing::AssertionResult near_relative(double actual, double expected, double rel) {
  if (std::fabs(actual - expected) <= rel * std::fabs(expected))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << actual << " differs from " << expected << " by more than " << rel << " relative";
}

class forward_test : public state_test {
 protected:
  void SetUp() override {
    state_test::SetUp();
    ASSERT_NO_FATAL_FAILURE(load_forward_fixture());
  }
};

}  // namespace kemu::testing
