// The plot of the main window's client area: plot rectangle in color_bk, axes with grid and
// sub-grid, tick labels and captions, the measurement's name, the legends and the curves of the
// slots spec[1..nspectra] with their point circles. Everything is drawn into a persistent image
// that the widget shows, so that curves drawn without a full repaint (flag_replot off) stay.
// Reads the plot ranges and switches, the layout sizes, x_axis, Nchannels, spec, curve_colour,
// nspectra, y_axis_caption, x_axis_caption, meas_name. Pixels are client pixels.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <string>

#include "core/state.h"
#include "gui/colour_qt.h"

class QPainter;

namespace kemu {

// A rectangle as the plot keeps it: right and bottom lie one pixel beyond the last one inside.
struct plot_rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const plot_rect&) const = default;
};

class PlotWidget : public QWidget {
  Q_OBJECT

 public:
  explicit PlotWidget(QWidget* parent = nullptr);

  // The plot rectangle, the frame around it and the whole client area, from the last full repaint.
  plot_rect DrawArea, RectArea, ClearArea;
  // Where the y-axis caption and the measurement's name above the plot were last drawn.
  plot_rect CaptionArea, NameArea;

  // Recomputes the three rectangles from the ranges and the client size.
  void DefineAreas();
  // Grid, ticks, tick labels and caption of one axis.
  void XGrid();
  void YGrid();
  // The legend of a measurement and its fit (drawn only when nspectra is 2).
  void Legende();
  // One legend line of a series: a line in c and the text, yofs pixels down.
  void Legend_par(colour c, const std::string& text, int yofs);
  // The curve of slot nr (1..130; another number is a range error), and its circles.
  void Zeichne_Kurve(int nr);
  void Zeichne_Punkte(int nr);
  // The repaint: with flag_replot the client area, plot rectangle, grid, axes, legend, curves and
  // frame; without it only the curves over what is drawn. A range with equal ends has no scale:
  // then only the client area is cleared.
  void Zeichne();
  // The left edge of the frame again.
  void draw_frame_left_edge();
  // Writes the plot with its labels as it is shown, child controls included, as a BMP file:
  // (plot width + plot_margin_left) x (plot height + plot_margin_bottom + plot_margin_top / 2 - 5)
  // pixels from plot_margin_left - plot_margin_right left of the plot and plot_margin_top / 2 - 5
  // above it. False when it could not be written; a previous file is then left as it was.
  bool SavePlotWindow(const std::string& file_name);

  // The drawn image, client size.
  const QImage& canvas();
  // Fill of the client area around the plot.
  QColor button_face() const;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QImage& surface();
  void x_grid(QPainter& p);
  void y_grid(QPainter& p);
  void legend(QPainter& p);
  void curve(QPainter& p, int nr);
  void dots(QPainter& p, int nr);
  void frame(QPainter& p);

  QImage canvas_;
};

}  // namespace kemu
