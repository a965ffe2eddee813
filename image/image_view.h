// The image window as the calculation drivers and the other windows see it, without Qt: the
// interface the image inversion marks its pixels through, the place of the preview and of the
// colour scale in the window, the captions of the batch panel's three boxes, and the image mode
// that opening and closing the window switch (flag_2D, the batch flags, the wavelength-file
// settings of x_axis). Reads and writes the global state of core/state.h; sizes in pixels.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/state.h"

namespace kemu {

// What a driver may do with the open image window.
class image_view {
 public:
  virtual ~image_view() = default;
  // Paints preview pixel (x column, f line) in grey level farbe (0..255) and repaints it.
  virtual void mark_as_processed(int x, int f, int farbe) = 0;
  // Outlines columns xmin..xmax and lines ymin..ymax of the preview in colour farbe.
  virtual void draw_rectangle(int xmin, int xmax, int ymin, int ymax, colour farbe) = 0;
  // The main window's progress bar, from 0 to maximum, at position.
  virtual void show_progress(int position, int maximum) = 0;
  virtual void hide_progress() = 0;
  // Repaints the window (preview and, when shown, the colour scale).
  virtual void refresh() = 0;
};
// The open image window, nullptr when there is none. The window registers itself.
image_view* current_image_view();
void set_image_view(image_view* view);

// ---- place of the preview and the colour scale (reset by reset_state) ----
extern int image_left;           // 0
extern int image_top;            // 45 with the colour scale above the preview, else 0
extern int scale_left;           // 200
extern int scale_top;            // 5
extern int scale_width;          // 100
extern int scale_height;         // 20, also the height of each text line below the preview
constexpr int scale_space = 45;  // image_top when the colour scale is shown

// The one-band preview goes through the colour table and shows the colour scale.
bool scale_shown();

// ---- the batch panel's three boxes (invert, batch, read from file) ----
using batch_captions = std::array<const char*, 3>;
constexpr batch_captions spectra_mode_captions = {"invert spectra", "batch mode", "read from file"};
constexpr batch_captions image_mode_captions = {"invert image", "invert area", "invert spectrum"};
// The captions for flag_2D.
const batch_captions& current_batch_captions();

// ---- image mode ----
// While the image window is open, "invert area" and "invert spectrum" are offered only once a
// rectangle was dragged and a pixel clicked (or a rectangle's mean shown) since it opened.
extern bool image_area_chosen, image_pixel_chosen;
// A click on a pixel: "invert spectrum" offered and chosen alone.
void choose_pixel_mode();
// A dragged rectangle: "invert area" offered and chosen alone.
void choose_area_mode();
// The batch flags while the image window is open.
extern bool saved_flag_invert, saved_flag_batch, saved_flag_readfile;
// The wavelength-file settings that an image replaces (kept by "Load image").
extern bool saved_fl_x_file, saved_fl_fwhm;
extern std::string saved_x_FName;
extern int saved_x_Header;
extern std::uint8_t saved_x_XColumn, saved_x_YColumn;
// Keeps fl_x_file, fl_fwhm and the file name, header lines and columns of x_axis.
void keep_grid_settings();
// Gives those and the batch flags their kept values again; they stay kept.
void put_back_replaced_settings();
// Exchanges the wavelength-file settings in effect (the image's) with those kept.
void swap_grid_settings();

// Opening the window for an image: clears the selection, flag_image_avg and flag_from_image;
// sets flag_2D; keeps the batch flags and leaves only flag_invert ("invert image") set, with area
// and pixel not chosen; image_top for the colour scale.
void enter_image_mode();
// Closing it: clears flag_image and flag_EEM, last_image_file := image_file, releases the image
// data of the window (release_image_data), clears flag_2D, restores the kept wavelength-file
// settings and the batch flags (put_back_replaced_settings; the grid is not reloaded here).
void leave_image_mode(const std::string& image_file);

// Places a preview wPrv pixels wide in a window window_width wide: image_left, and scale_left
// with it for a preview narrower than the scale's two widths. Returns the window's new width
// (2 scale_width then, else window_width).
int place_preview(int wPrv, int window_width);

}  // namespace kemu
