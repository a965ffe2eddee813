// The one preparation for new settings or a new grid on the bundled data set: on the same grid a
// computed record stays defined unless the records are to be cleared; a new grid clears it and
// tells it as made on the replaced grid until it is computed again; while an image is shown its
// grid is the table built for it, not what its file holds.
#include <gtest/gtest.h>

#include <string>

#include "core/spectrum_files.h"
#include "model/state_preparation.h"
#include "tests/support/bundled_start.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/test_support.h"

namespace kemu::testing {
namespace {

class state_preparation : public state_test {
 protected:
  void SetUp() override {
    state_test::SetUp();
    start_on_bundled_settings(tmp);
    // A record as a calculation leaves it.
    Rrs->ParText = "Rrs";
    Rrs->y[1] = 0.005;
  }
  void TearDown() override { program_folder.clear(); }

  temp_folder tmp;
  scoped_platform platform;
};

TEST_F(state_preparation, a_computed_record_stays_on_the_same_grid_unless_cleared) {
  EXPECT_EQ(prepare_model(), "");
  EXPECT_EQ(Rrs->ParText, "Rrs");
  EXPECT_FALSE(made_on_replaced_grid(*Rrs));
  EXPECT_EQ(prepare_model({.clear_computed = true}), "");
  EXPECT_EQ(Rrs->ParText, "");
  EXPECT_FALSE(made_on_replaced_grid(*Rrs));
}

TEST_F(state_preparation, a_new_grid_clears_what_lay_on_the_old_one_until_it_is_made_again) {
  lambda_step *= 2;
  EXPECT_EQ(prepare_model(), "");
  EXPECT_EQ(Rrs->ParText, "");
  EXPECT_TRUE(made_on_replaced_grid(*Rrs));
  EXPECT_FALSE(made_on_replaced_grid(*aW));  // read again on the new grid
  Rrs->y[1] = 0.004;                         // computed again
  EXPECT_FALSE(made_on_replaced_grid(*Rrs));
}

TEST_F(state_preparation, an_image_grid_is_kept_in_memory_while_the_image_is_shown) {
  const std::string table = tmp.file("lambda.txt");
  // Three channels from `first` + 10 nm in steps of 10 nm.
  const auto table_of = [](int first) {
    std::string t = "image\r\n\r\n\r\n\r\nband\twavel.\tFWHM\r\n";
    for (int b = 1; b <= 3; ++b)
      t += std::to_string(b) + "\t" + std::to_string(first + 10 * b) + "\t10\r\n";
    return t + "\r\n";
  };
  fl_x_file = true;
  x_axis->FName = table;
  x_axis->Header = 5;
  x_axis->XColumn = 2;
  x_axis->YColumn = 3;
  write_file(table, table_of(490));
  EXPECT_EQ(prepare_model({.image_grid = read_file(table)}), "");
  EXPECT_EQ(x_axis->y[1], 500);
  write_file(table, table_of(390));  // another image's table over it
  flag_2D = true;
  EXPECT_EQ(prepare_model(), "");
  EXPECT_EQ(Nchannels, 3);
  EXPECT_EQ(x_axis->y[1], 500);
  flag_2D = false;  // the image closed: the file is the grid again
  EXPECT_EQ(prepare_model(), "");
  EXPECT_EQ(x_axis->y[1], 400);
}

}  // namespace
}  // namespace kemu::testing
