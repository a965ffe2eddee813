// An image run in the main window, whose panels show the fits at the update interval: what the
// panels show must not reach the fits, so the result is the same at every interval.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/optics.h"
#include "core/state.h"
#include "image/envi_header.h"
#include "image/image_file.h"
#include "image/image_view.h"
#include "main/image_inversion.h"
#include "main/main_window.h"
#include "tests/run/image_run_fixture.h"
#include "tests/support/application_qt.h"
#include "tests/support/scripted_platform.h"

namespace kemu {
namespace {

testing::pixel_water known(int x, int y) {
  return {1 + 0.4 * x, 0.7 + 0.5 * y, 0.2 + 0.05 * (x + y), false};
}

class image_run_panels : public testing::state_test {
 protected:
  void SetUp() override {
    testing::ensure_application();
    state_test::SetUp();
  }
  void TearDown() override { program_folder = kept_folder_; }

  // The result bands of every pixel after a run at `interval` with the panels of a shown window.
  std::vector<float> run(const std::string& interval) {
    const std::string settings = testing::demo_settings_file(dir_, {{428, interval}});
    EXPECT_TRUE(testing::load_settings_state(dir_, settings, false));
    const std::string image = testing::write_model_image(dir_, "scene", 20, 2, known);
    reset_state();
    EXPECT_TRUE(testing::load_settings_state(dir_, settings, false));
    keep_grid_settings();
    hsi_file->FName = image;
    Read_Envi_Header(image);
    import_RGB();
    enter_image_mode();
    platform_.p.save_results.push_back(dir_.file("result.fit"));
    TForm1 form;
    form.show();
    // A stored reflection factor other than the angle's, which the panels show.
    EXPECT_TRUE(flag_Fresnel);
    rho_L.actual = 0.02;
    EXPECT_NE(fresnel_reflectance(view.actual), rho_L.actual);
    EXPECT_NO_THROW(Invert_2D(form));
    for (const auto& m : platform_.p.messages) ADD_FAILURE() << m.caption << ": " << m.text;
    EXPECT_EQ(rho_L.actual, 0.02);
    std::vector<float> bands;
    for (int y = 0; y < cube_fitresult.lines(); ++y)
      for (int x = 0; x < cube_fitresult.samples(); ++x)
        for (int b = 0; b < cube_fitresult.planes(); ++b) bands.push_back(cube_fitresult(x, y, b));
    return bands;
  }

  std::string kept_folder_ = program_folder;
  testing::temp_folder dir_;
  testing::scoped_platform platform_;
};

TEST_F(image_run_panels, the_result_is_the_same_at_every_update_interval) {
  const std::vector<float> every_pixel = run("1        update_interval");
  const std::vector<float> rarely = run("1000     update_interval");
  ASSERT_EQ(every_pixel.size(), 20u * 2u * 5u);
  EXPECT_EQ(every_pixel, rarely);
}

}  // namespace
}  // namespace kemu
