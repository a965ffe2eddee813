/*
 * Holds the image window's placement globals and the image-mode state, with a reset hook that
 * restores their starting values. enter_image_mode keeps the batch flags in the saved_ variables
 * and leaves only flag_invert set. leave_image_mode releases the image data and gives the flags
 * back through put_back_replaced_settings. keep_grid_settings, put_back_replaced_settings and
 * swap_grid_settings share the same saved wavelength-file values, so keep_grid_settings must run
 * before an image replaces them.
 */
#include "image/image_view.h"

#include <algorithm>

#include "core/spectra_tables.h"
#include "image/envi_header.h"
#include "image/preview.h"

namespace kemu {

int image_left = 0;
int image_top = 0;
int scale_left = 200;
int scale_top = 5;
int scale_width = 100;
int scale_height = 20;

bool image_area_chosen = false, image_pixel_chosen = false;
bool saved_flag_invert = false, saved_flag_batch = false, saved_flag_readfile = false;
bool saved_fl_x_file = false, saved_fl_fwhm = false;
std::string saved_x_FName;
int saved_x_Header = 0;
std::uint8_t saved_x_XColumn = 0, saved_x_YColumn = 0;

namespace {

image_view* the_view = nullptr;

// Gives every global above the value of its definition again; hooked exists only so the hook is
// registered during static initialisation.
const bool hooked = add_reset_hook([] {
  image_left = 0;
  image_top = 0;
  scale_left = 200;
  scale_top = 5;
  scale_width = 100;
  scale_height = 20;
  image_area_chosen = image_pixel_chosen = false;
  saved_flag_invert = saved_flag_batch = saved_flag_readfile = false;
  saved_fl_x_file = saved_fl_fwhm = false;
  saved_x_FName.clear();
  saved_x_Header = 0;
  saved_x_XColumn = saved_x_YColumn = 0;
});

}  // namespace

image_view* current_image_view() {
  return the_view;
}

void set_image_view(image_view* view) {
  the_view = view;
}

bool scale_shown() {
  // True only when fl_LUT is set and hsi_RGB_mode is not.
  return fl_LUT && !hsi_RGB_mode;
}

const batch_captions& current_batch_captions() {
  return flag_2D ? image_mode_captions : spectra_mode_captions;
}

void choose_pixel_mode() {
  image_pixel_chosen = true;
  flag_invert = false;
  flag_batch = false;
  flag_readfile = true;
}

void choose_area_mode() {
  image_area_chosen = true;
  flag_invert = false;
  flag_batch = true;
  flag_readfile = false;
}

void keep_grid_settings() {
  saved_fl_x_file = fl_x_file;
  saved_fl_fwhm = fl_fwhm;
  saved_x_FName = x_axis->FName;
  saved_x_Header = x_axis->Header;
  saved_x_XColumn = x_axis->XColumn;
  saved_x_YColumn = x_axis->YColumn;
}

void put_back_replaced_settings() {
  fl_x_file = saved_fl_x_file;
  fl_fwhm = saved_fl_fwhm;
  x_axis->FName = saved_x_FName;
  x_axis->Header = saved_x_Header;
  x_axis->XColumn = saved_x_XColumn;
  x_axis->YColumn = saved_x_YColumn;
  flag_invert = saved_flag_invert;
  flag_batch = saved_flag_batch;
  flag_readfile = saved_flag_readfile;
}

// Calling it twice leaves both sets as they were; the batch flags are not touched.
void swap_grid_settings() {
  std::swap(fl_x_file, saved_fl_x_file);
  std::swap(fl_fwhm, saved_fl_fwhm);
  std::swap(x_axis->FName, saved_x_FName);
  std::swap(x_axis->Header, saved_x_Header);
  std::swap(x_axis->XColumn, saved_x_XColumn);
  std::swap(x_axis->YColumn, saved_x_YColumn);
}

void enter_image_mode() {
  sel_x1 = sel_x2 = sel_y1 = sel_y2 = 0;
  image_top = scale_shown() ? scale_space : 0;
  flag_2D = true;
  flag_image_avg = false;
  flag_from_image = false;
  // Kept before they are overwritten, so that leave_image_mode can restore them.
  saved_flag_invert = flag_invert;
  saved_flag_batch = flag_batch;
  saved_flag_readfile = flag_readfile;
  flag_invert = true;
  flag_batch = false;
  flag_readfile = false;
  image_area_chosen = image_pixel_chosen = false;
}

void leave_image_mode(const std::string& image_file) {
  flag_image = false;
  flag_EEM = false;
  last_image_file = image_file;
  release_image_data();
  flag_2D = false;
  put_back_replaced_settings();
}

int place_preview(int wPrv, int window_width) {
  // With scale_width 100 and wPrv 80, the window becomes 200 wide and image_left = scale_left =
  // (200 - 80) / 3 = 40. At wPrv 250, image_left is 0 and scale_left keeps its value.
  if (wPrv < 2 * scale_width) {
    window_width = 2 * scale_width;
    image_left = std::max((window_width - wPrv) / 3, 0);
    scale_left = image_left;
  } else {
    image_left = 0;
  }
  return window_width;
}

}  // namespace kemu
