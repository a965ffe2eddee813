// The image window TFormat_2D: the 24-bit preview of the image (painted from preview_image of
// image/preview.h) or a picture, the colour scale above a one-band preview with its range and band
// name, the two text lines below the preview and the band explorer. A click shows the pixel's
// spectrum in the main window's plot, a drag the mean and deviation of a rectangle (image/
// pixel_selection.h); the arrow keys move a pixel cursor of the window's own, since the screen
// pointer cannot be moved on every platform. Opening it for an image switches
// the program to image mode and the batch panel's boxes to the image inversion modes; closing it
// switches back (image/image_view.h). It is the drivers' image_view. Reads and writes the global
// state of core/state.h and of the image modules; sizes in pixels.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QScrollArea>
#include <QStringList>

#include "image/image_view.h"

class QCloseEvent;
class QKeyEvent;
class QLabel;
class QPainter;
class QPushButton;
class QScrollBar;
class QTimer;

namespace kemu {

class TFormat_2D : public QScrollArea, public image_view {
  Q_OBJECT

 public:
  // Caption "KEMU-2D"; sets Format_2D.
  explicit TFormat_2D(QWidget* parent = nullptr);
  ~TFormat_2D() override;

  // Prepares the window for an image of w x h pixels and switches to image mode. Load image calls
  // it after the header is read (and after connecting batchCaptionsChanged).
  void FormCreate(int w, int h);
  // Ends image mode (also the close event): the settings the image replaced come back, and the
  // grid and input spectra are prepared for them as at start (a file that cannot be read is said
  // in a warning, and the grid in use stays). The window is hidden, not destroyed.
  void FormClose();
  // Repaints preview and colour scale.
  void FormPaint();
  // Builds the preview of wPrv x hPrv pixels from the byte planes and places it.
  void PreviewHSI(int wPrv, int hPrv);
  // The byte planes from cube_RGB and mask_2D, stretched over every column (image/preview.h), and
  // their preview built, placed and repainted: what every new plane or display setting runs.
  void redraw_image();
  void show_scale();
  void hide_scale();
  // A picture file instead of an image of samples: shown as it is, without pixel spectra.
  void show_picture(const QImage& picture);
  bool picture_shown() const { return picture_; }

  // ---- interaction; points in client coordinates (client()) ----
  // The spectrum of the pixel under mouseA into the plot ("invert spectrum"); in a result image
  // the pixel's values by band name into Label_values instead.
  void show_spectrum();
  void FormMouseDown(QPoint p);
  // Mouse move: position and values below the preview; while the button is down, the frame.
  void show_coordinates(QPoint p);
  // Button released: the rectangle's mean after a drag, else the pixel's spectrum.
  void FormMouseUp(QPoint p);
  // Arrow keys move the pixel cursor by one pixel; every key then shows the spectrum under it.
  void FormKeyDown(int key);
  // Mean and deviation of the marked rectangle (rect_*) into the plot ("invert area").
  void average_spectrum();
  // The band explorer below the preview; the animation steps on a timer.
  void Explore_bands();
  void ScrollBar_BandsScroll(int position);
  void Button_ScrollBandsClick();
  bool animation_running() const;

  // ---- image_view ----
  void mark_as_processed(int x, int f, int farbe) override;
  void draw_rectangle(int xmin, int xmax, int ymin, int ymax, colour farbe) override;
  void show_progress(int position, int maximum) override;
  void hide_progress() override;
  void refresh() override;

  // A copy of the preview bitmap (empty when there is none), e.g. for "Save image".
  QImage TheGraphic() const;
  // The scrolled client area; window coordinates of the Parts are its coordinates.
  QWidget* client() const;
  // The colour scale is drawn (an open window with a one-band preview through the colour table).
  bool scale_visible() const { return open_ && scale_shown(); }

  // ---- controls ----
  QLabel* Image_in = nullptr;  // picture files
  QLabel* Label_xy = nullptr;
  QLabel* Label_RGB = nullptr;
  QLabel* Label_values = nullptr;  // the clicked pixel of a result image, below Label_RGB
  QLabel* Label_min = nullptr;
  QLabel* Label_max = nullptr;
  QLabel* Label_Band = nullptr;
  QScrollBar* ScrollBar_Bands = nullptr;
  QPushButton* Button_ScrollBands = nullptr;
  QLabel* Label_Scroll_BB = nullptr;
  QLabel* Label_Scroll_BG = nullptr;
  QLabel* Label_Scroll_BR = nullptr;
  QLabel* Label_Scroll_wB = nullptr;
  QLabel* Label_Scroll_wG = nullptr;
  QLabel* Label_Scroll_wR = nullptr;

  QPoint mouse0;  // where the button went down
  QPoint mouseA;  // the mouse point, or the pixel cursor after an arrow key
  QRect Rahmen;   // the frame of the drag, drawn over the preview while the button is down
  bool mouse_down = false;
  // Colour of the frames drawn on the window (red).
  colour brush_colour = 0x0000FF;
  // Standard deviations of the last rectangle (the plot's slot 2 until it is redrawn).
  spektrum stddev;

 signals:
  // The batch panel's three boxes take these captions; with image_mode the second and third box
  // are disabled, else enabled; then the panel shows the flags (update_parameterlist).
  void batchCaptionsChanged(const QStringList& captions, bool image_mode);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  class Canvas;
  friend class Canvas;
  void paint_client(QPainter& p, const QRect& exposed);
  void emit_captions(bool image_mode);
  void show_curves(int curves);
  void show_explorer_labels();
  // Widens the scroll range and the window (within the screen) for a text line this wide.
  void fit_text_width(int text_width);
  // Makes the scroll range and the window (within the screen) this high at least.
  void fit_height(int height_needed);
  int range_width_ = 0;        // horizontal scroll range
  int range_height_ = 0;       // vertical scroll range
  bool open_ = false;          // between FormCreate and FormClose
  bool picture_ = false;       // a picture file is shown
  bool dragged_ = false;       // the button moved since it went down
  bool cursor_shown_ = false;  // the pixel cursor was moved by a key
  int animation_position_ = 0;
  QTimer* animation_ = nullptr;
  Canvas* canvas_ = nullptr;
};

// The image window while it exists.
extern TFormat_2D* Format_2D;

}  // namespace kemu
