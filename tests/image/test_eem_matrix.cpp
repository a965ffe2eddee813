// Excitation-emission matrices in the image arrays: the pixels, the map values with the
// wavelength spacing, and the image geometry of the settings kept.
#include "core/errors.h"
#include "image/eem_matrix.h"
#include "image/envi_header.h"
#include "image/image_file.h"
#include "tests/image/image_fixture.h"

namespace kemu {
namespace {

using testing::image_test;

// Excitation 250, 260, 270 nm; emission 400, 420 nm; value 10 emission + excitation index.
EEMatrix matrix(int n_ex, int n_em) {
  EEMatrix E;
  E.Fname = "/data/eem_phy.txt";
  E.N_ex = n_ex;
  E.N_em = n_em;
  E.EEM.assign(static_cast<std::size_t>(n_em) + 1, line_single(static_cast<std::size_t>(n_ex) + 1));
  for (int j = 1; j <= n_ex; ++j) E.EEM[0][j] = 240.0f + 10 * j;
  for (int i = 1; i <= n_em; ++i) {
    E.EEM[i][0] = 380.0f + 20 * i;
    for (int j = 1; j <= n_ex; ++j) E.EEM[i][j] = 10.0f * i + j;
  }
  return E;
}

class EemMatrix : public image_test {
 protected:
  void SetUp() override {
    image_test::SetUp();
    hsi_samples = 48;
    hsi_lines = 32;
    hsi_bands = 40;
    hsi_band_mask = 15;
    mask_min = 0;
    mask_max = 100;
  }
  void expect_stored_geometry() {
    EXPECT_EQ(hsi_samples, 48);
    EXPECT_EQ(hsi_lines, 32);
    EXPECT_EQ(hsi_bands, 40);
    EXPECT_EQ(hsi_band_mask, 15);
  }
};

TEST_F(EemMatrix, LastEmissionOnTopAndMapValuesBySpacing) {
  EEM_to_2D(matrix(3, 2));
  EXPECT_EQ(hsi_samples, 3);
  EXPECT_EQ(hsi_lines, 2);
  EXPECT_EQ(hsi_bands, 1);
  EXPECT_EQ(hsi_band_mask, 1);
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(cube_RGB(0, 0, p), 21);  // emission 420 nm, excitation 250 nm
    EXPECT_EQ(cube_RGB(2, 0, p), 23);
    EXPECT_EQ(cube_RGB(1, 1, p), 12);  // emission 400 nm, excitation 260 nm
  }
  EXPECT_EQ(n_masked, 0);
  EXPECT_TRUE(flag_mapinfo);
  // Column 2 shows the last excitation, line 1 the first emission wavelength.
  EXPECT_EQ(map_ref_E + 2 * map_dx, 270);
  EXPECT_EQ(map_ref_N + 1 * map_dy, 400);
  EXPECT_EQ(map_ref_N, 420);

  // A second matrix before the first is put away keeps the settings' geometry, not the first's.
  EEM_to_2D(matrix(2, 3));
  restore_image_geometry();
  expect_stored_geometry();
  restore_image_geometry();
  expect_stored_geometry();
}

TEST_F(EemMatrix, OneWavelengthClearsTheMapInformation) {
  struct size_case {
    int n_ex, n_em;
  };
  for (const size_case c : {size_case{1, 3}, size_case{3, 1}}) {
    EEM_to_2D(matrix(c.n_ex, c.n_em));
    EXPECT_FALSE(flag_mapinfo) << c.n_ex << " x " << c.n_em;
    restore_image_geometry();
  }
}

TEST_F(EemMatrix, AMatrixWithoutValuesChangesNothing) {
  EXPECT_THROW(EEM_to_2D(EEMatrix{}), range_error);
  EEMatrix short_rows = matrix(3, 2);
  short_rows.EEM[2].resize(2);
  EXPECT_THROW(EEM_to_2D(short_rows), range_error);
  expect_stored_geometry();
  EXPECT_TRUE(cube_RGB.empty());
}

}  // namespace
}  // namespace kemu
