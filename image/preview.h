// The image preview without the window: the stretch of the display planes of cube_RGB, the three
// byte planes (contrast, colour table, mask colour), the 24-bit preview raster built from them, the
// colour scale, and single-pixel marks. The image window only paints preview_image. Reads cube_RGB,
// mask_2D, the selection sel_*, contrast, fl_LUT, fl_join_bands, hsi_RGB_mode, mask_min and
// color_mask; writes the LUT when it reads or resets the colour table.
#pragma once

#include <cstdint>
#include <vector>

#include "core/state.h"

namespace kemu {

// Byte planes [hsi_samples][hsi_lines]; preview colour = R + 256 G + 65536 B.
extern frame_byte preview_R, preview_G, preview_B;
// Stretch maxima of the three planes; stretch_max_B is also the upper label of the colour scale.
extern float stretch_max_R, stretch_max_G, stretch_max_B;

// A raster of colour values (red in the lowest byte), pixel (x, y) at pixels[y * width + x].
struct preview_raster {
  int width = 0;
  int height = 0;
  std::vector<colour> pixels;
  void resize(int w, int h);  // every pixel 0 (black)
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  colour at(int x, int y) const;      // outside: a reported range error
  void set(int x, int y, colour c) {  // outside: nothing
    if (contains(x, y)) pixels[static_cast<std::size_t>(y) * width + x] = c;
  }
};
// The preview of the shown image (the image window's TheGraphic).
extern preview_raster preview_image;

// The rounded absolute value of x (halves to even), 255 when it is 255 or more; 0 for NaN.
std::uint8_t to_byte(double x);

// Stretch maxima from the used pixels of columns xmin..xmax (limited to the image) and all lines,
// within the selection sel_x1..sel_x2 - 1, sel_y1..sel_y2 - 1 when it holds a used pixel.
void determine_range_RGB(int xmin, int xmax);
// The byte planes from cube_RGB and mask_2D (equal arguments mean every column). In one-band
// mode red and green take the blue band's number; with fl_LUT the colour table is read, otherwise
// it becomes the identity.
void create_RGB(int xmin, int xmax);
// preview_image of wPrv x hPrv pixels from the byte planes (PreviewHSI without the window).
void build_preview(int wPrv, int hPrv);
// Colours of the columns 0..width-1 of the colour scale: table entry to_byte(i 255 contrast /
// width).
std::vector<colour> colour_scale(int width);

// Pixel (x, f) of the preview in grey level farbe (0..255): a fitted pixel of an inversion.
void mark_preview_pixel(int x, int f, int farbe);
// Releases what only the open image window needs: HSI_4, the byte planes, preview_image,
// cube_fitresult and mask_2D (cube_RGB stays until the next image).
void release_image_data();

// Outline of columns xmin..xmax and lines ymin..ymax in colour farbe (pixels outside are skipped).
void outline_preview_rectangle(int xmin, int xmax, int ymin, int ymax, colour farbe);

}  // namespace kemu
