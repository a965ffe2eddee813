// The image window TFormat_2D: the 24-bit preview of the image (painted from preview_image of
// image/preview.h), the colour scale above a one-band preview with its range and band name, the
// two text lines below the preview and the hidden band explorer. Opening it for an image switches
// the program to image mode and the batch panel's boxes to the image inversion modes; closing it
// switches back (image/image_view.h). It is the drivers' image_view. Reads and writes the global
// state of core/state.h and of the image modules; sizes in pixels.
#pragma once

#include <QImage>
#include <QScrollArea>
#include <QStringList>

#include "image/image_view.h"

class QCloseEvent;
class QLabel;
class QPainter;
class QPushButton;
class QScrollBar;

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
  // Ends image mode (also the close event); the window is hidden, not destroyed.
  void FormClose();
  // Repaints preview and colour scale.
  void FormPaint();
  // Builds the preview of wPrv x hPrv pixels from the byte planes and places it.
  void PreviewHSI(int wPrv, int hPrv);
  // The byte planes from cube_RGB and mask_2D (image/preview.h).
  void create_RGB(int xmin, int xmax);
  void show_scale();
  void hide_scale();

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

  // The window area under a dragged frame; 1 x 1 while the window is open.
  QImage TempBitmap;
  bool mouse_down = false;
  // Colour of the frames drawn on the window (red).
  colour brush_colour = 0x0000FF;

 signals:
  // The batch panel's three boxes take these captions; with image_mode the second and third box
  // are disabled, else enabled; then the panel shows the flags (update_parameterlist).
  void batchCaptionsChanged(const QStringList& captions, bool image_mode);

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  class Canvas;
  friend class Canvas;
  void paint_client(QPainter& p, const QRect& exposed);
  void emit_captions(bool image_mode);
  int range_width_ = 0;   // horizontal scroll range
  int range_height_ = 0;  // vertical scroll range
  bool open_ = false;     // between FormCreate and FormClose
  Canvas* canvas_ = nullptr;
};

// The image window while it exists.
extern TFormat_2D* Format_2D;

}  // namespace kemu
