#include "main/plot_widget.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <algorithm>
#include <exception>

#include "core/numbers.h"
#include "core/plot_helpers.h"
#include "core/text_file.h"
#include "gui/platform_qt.h"

namespace kemu {

namespace {

QFont axis_font(bool bold = false) {
  QFont f(QStringLiteral("MS Sans Serif"), 10);
  f.setStyleHint(QFont::SansSerif);
  f.setBold(bold);
  return f;
}

QRect qt_rect(const plot_rect& r) {
  return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Text with its top left corner at (left, top), on `fill` when given; returns where it lies.
plot_rect text_out(QPainter& p, int left, int top, const QString& s, const QColor* fill = nullptr) {
  const QFontMetrics fm = p.fontMetrics();
  const QRect r(left, top, fm.horizontalAdvance(s), fm.height());
  if (fill != nullptr) p.fillRect(r, *fill);
  p.setPen(Qt::black);
  p.drawText(left, top + fm.ascent(), s);
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Without a scale the pixel mapping has nothing to map to.
bool ranges_usable() {
  return plot_xmax != plot_xmin && plot_ymax != plot_ymin;
}

bool in_x_range(double x) {
  return x >= plot_xmin && x <= plot_xmax;
}

}  // namespace

PlotWidget::PlotWidget(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor PlotWidget::button_face() const {
  return palette().color(QPalette::Button);
}

QImage& PlotWidget::surface() {
  const QSize s = size().expandedTo(QSize(1, 1));
  if (canvas_.size() != s) {
    QImage next(s, QImage::Format_RGB32);
    // Fonts keep the size they have on the screen.
    next.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    next.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    next.fill(button_face());
    if (!canvas_.isNull()) {
      QPainter p(&next);
      p.drawImage(0, 0, canvas_);
    }
    canvas_ = std::move(next);
  }
  return canvas_;
}

const QImage& PlotWidget::canvas() {
  return surface();
}

void PlotWidget::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  p.drawImage(e->rect(), surface(), e->rect());
}

void PlotWidget::DefineAreas() {
  const int w = width(), h = height();
  DrawArea = {x_to_pixel(plot_xmin, w), y_to_pixel(plot_ymax, h), x_to_pixel(plot_xmax, w),
              y_to_pixel(plot_ymin, h)};
  RectArea = {DrawArea.left, DrawArea.top, DrawArea.right + 1, DrawArea.bottom + 1};
  ClearArea = {0, 0, w, h};
}

void PlotWidget::x_grid(QPainter& p) {
  const int w = width(), h = height();
  double first = 0, step = 0;
  int n = 0;
  tick_spacing(plot_xmin, plot_xmax, first, step, n);
  const int bottom = y_to_pixel(plot_ymin, h), top = y_to_pixel(plot_ymax, h);
  const auto vertical = [&](double x) {
    const int px = x_to_pixel(x, w);
    p.drawLine(px, bottom, px, top);
  };
  if (fl_grid) {
    p.setPen(button_face());
    if (fl_subgrid) {
      for (int i = -1; i <= n; ++i)
        for (int j = 0; j <= 5; ++j) vertical(first + (i + j / 6.0) * step);
      p.setPen(Qt::black);
    }
    for (int i = 0; i < n; ++i) vertical(first + i * step);
  }
  p.setFont(axis_font());
  const QColor face = button_face();
  const QFontMetrics fm = p.fontMetrics();
  for (int i = 0; i < n; ++i) {
    const double x = first + i * step;
    const int px = x_to_pixel(x, w);
    p.setPen(Qt::black);
    p.drawLine(px, bottom, px, bottom + 8);
    const QString label = to_qt(format_number(x, 3));
    text_out(p, px - fm.horizontalAdvance(label) / 2, bottom + fm.height(), label, &face);
  }
  p.setFont(axis_font(true));
  const QFontMetrics bold = p.fontMetrics();
  const QString caption = to_qt(x_axis_caption);
  text_out(p, x_to_pixel((plot_xmin + plot_xmax) / 2, w) - bold.horizontalAdvance(caption) / 2,
           bottom + x_caption_offset + bold.height(), caption, &face);
  p.setFont(axis_font());
}

void PlotWidget::y_grid(QPainter& p) {
  const int w = width(), h = height();
  double first = 0, step = 0;
  int n = 0;
  tick_spacing(plot_ymin, plot_ymax, first, step, n);
  const int left = x_to_pixel(plot_xmin, w), right = x_to_pixel(plot_xmax, w);
  const auto horizontal = [&](double y) {
    const int py = y_to_pixel(y, h);
    p.drawLine(left, py, right, py);
  };
  if (fl_grid) {
    p.setPen(button_face());
    if (fl_subgrid) {
      for (int i = -1; i <= n; ++i)
        for (int j = 0; j <= 5; ++j) horizontal(first + (i + j / 6.0) * step);
      p.setPen(Qt::black);
    }
    for (int i = 0; i < n; ++i) horizontal(first + i * step);
  }
  p.setFont(axis_font());
  const QColor face = button_face();
  const QFontMetrics fm = p.fontMetrics();
  for (int i = 0; i < n; ++i) {
    const double y = first + i * step;
    const int py = y_to_pixel(y, h);
    p.setPen(Qt::black);
    p.drawLine(left - 6, py, left, py);
    const QString label = to_qt(format_number(y, 2));
    text_out(p, left - 10 - fm.horizontalAdvance(label), py - fm.height() / 2, label, &face);
  }
  const int top = y_to_pixel(plot_ymax, h);
  p.setFont(axis_font(true));
  const QFontMetrics bold = p.fontMetrics();
  const int line_top = top - y_caption_raise - bold.height();
  // Caption and name share the line from the caption's start to the plot's right edge. When both
  // do not fit, the name keeps up to half of it and is shortened at its start (a path keeps its
  // file name); the caption is shortened at its end to what is left.
  QString caption = to_qt(y_axis_caption), name = to_qt(meas_name);
  const int room = right - (left - y_caption_shift);
  const int gap = name.isEmpty() ? 0 : fm.horizontalAdvance(QStringLiteral("    "));
  const int name_width = fm.horizontalAdvance(name);
  if (bold.horizontalAdvance(caption) + gap + name_width > room) {
    const int name_room =
        std::min(name_width, std::max(room - gap - bold.horizontalAdvance(caption), room / 2));
    if (name_room < name_width) name = fm.elidedText(name, Qt::ElideLeft, name_room);
    caption = bold.elidedText(caption, Qt::ElideRight, room - gap - fm.horizontalAdvance(name));
  }
  CaptionArea = text_out(p, left - y_caption_shift, line_top, caption, &face);
  p.setFont(axis_font());
  NameArea = text_out(p, right - fm.horizontalAdvance(name), line_top, name, &face);
}

void PlotWidget::legend(QPainter& p) {
  if (nspectra != 2) return;
  p.setFont(axis_font());
  const QString first = to_qt(spec[1]->ParText), second = to_qt(spec[2]->ParText);
  const QFontMetrics fm = p.fontMetrics();
  // A caption wider than the room left of the frame moves the legend left, so that no caption
  // runs into the frame.
  const int widest = std::max(fm.horizontalAdvance(first), fm.horizontalAdvance(second));
  const int last_x = qt_rect(RectArea).right() - 4;
  const int W = std::min(width() - plot_margin_right, last_x + 90 - widest), T = plot_margin_top;
  p.setPen(to_qcolor(curve_colour[1]));
  p.drawLine(W - 150, T + 32, W - 100, T + 32);
  p.setPen(to_qcolor(curve_colour[2]));
  p.drawLine(W - 150, T + 48, W - 100, T + 48);
  text_out(p, W - 90, T + 26, first);
  text_out(p, W - 90, T + 42, second);
}

void PlotWidget::curve(QPainter& p, int nr) {
  const Attr_spec& s = *spec[nr];
  const int w = width(), h = height();
  QPolygon line;
  line.reserve(Nchannels);
  // Channel 1 is the start point even outside the x range; it is clamped to the edge.
  line << QPoint(x_to_pixel(x_axis->y[1], w), y_to_pixel(s.y[1], h));
  for (int ch = 2; ch <= Nchannels; ++ch)
    if (in_x_range(x_axis->y[ch]))
      line << QPoint(x_to_pixel(x_axis->y[ch], w), y_to_pixel(s.y[ch], h));
  p.setPen(to_qcolor(curve_colour[nr]));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(line);
}

void PlotWidget::dots(QPainter& p, int nr) {
  const Attr_spec& s = *spec[nr];
  const int w = width(), h = height();
  const int d = dot_size;
  p.setPen(to_qcolor(curve_colour[nr]));
  p.setBrush(to_qcolor(color_bk));
  for (int ch = 1; ch <= Nchannels; ++ch) {
    if (!in_x_range(x_axis->y[ch])) continue;
    const int x = x_to_pixel(x_axis->y[ch], w), y = y_to_pixel(s.y[ch], h);
    p.drawEllipse(QRect(x - d, y - d, 2 * d, 2 * d));
  }
  p.setBrush(Qt::NoBrush);
}

void PlotWidget::frame(QPainter& p) {
  const QRect r = qt_rect(RectArea);
  p.fillRect(r.left(), r.top(), r.width(), 1, Qt::black);
  p.fillRect(r.left(), r.bottom(), r.width(), 1, Qt::black);
  p.fillRect(r.left(), r.top(), 1, r.height(), Qt::black);
  p.fillRect(r.right(), r.top(), 1, r.height(), Qt::black);
}

void PlotWidget::XGrid() {
  QPainter p(&surface());
  x_grid(p);
  update();
}

void PlotWidget::YGrid() {
  QPainter p(&surface());
  y_grid(p);
  update();
}

void PlotWidget::Legende() {
  QPainter p(&surface());
  legend(p);
  update();
}

void PlotWidget::Legend_par(colour c, const std::string& text, int yofs) {
  const int x0 = fl_legend_left ? RectArea.left + 40 : RectArea.right - 130;
  const int y0 = fl_legend_top ? RectArea.top + 50 : RectArea.bottom - 52;
  QPainter p(&surface());
  p.setPen(to_qcolor(c));
  p.drawLine(x0, y0 + yofs, x0 + 30, y0 + yofs);
  p.setFont(axis_font());
  text_out(p, x0 + 40, y0 + yofs - 8, to_qt(text));
  update();
}

void PlotWidget::Zeichne_Kurve(int nr) {
  const Attr_spec& checked = *spec[nr];  // a slot outside 1..130 is a range error
  (void)checked;
  if (!ranges_usable()) return;
  QPainter p(&surface());
  curve(p, nr);
  update();
}

void PlotWidget::Zeichne_Punkte(int nr) {
  const Attr_spec& checked = *spec[nr];
  (void)checked;
  if (!ranges_usable()) return;
  QPainter p(&surface());
  dots(p, nr);
  update();
}

void PlotWidget::Zeichne() {
  QPainter p(&surface());
  if (flag_replot) {
    if (!ranges_usable()) {
      p.fillRect(rect(), button_face());
      update();
      return;
    }
    DefineAreas();
    p.fillRect(qt_rect(ClearArea), button_face());
    p.fillRect(qt_rect(DrawArea), to_qcolor(color_bk));
    x_grid(p);
    y_grid(p);
    legend(p);
  } else if (!ranges_usable()) {
    return;
  }
  for (int nr = 1; nr <= nspectra; ++nr) {
    curve(p, nr);
    if (fl_dots && Nchannels < dot_max_n) dots(p, nr);
  }
  if (flag_replot) frame(p);
  update();
}

void PlotWidget::draw_frame_left_edge() {
  QPainter p(&surface());
  p.fillRect(RectArea.left, RectArea.top, 1, RectArea.bottom - RectArea.top, Qt::black);
  update();
}

bool PlotWidget::SavePlotWindow(const std::string& file_name) {
  try {
    // Before the first repaint the rectangles are still to be computed.
    if (DrawArea.right <= DrawArea.left && ranges_usable()) DefineAreas();
    // The block the screen copy takes, in client coordinates: shifted right by plot_margin_right,
    // so that it ends with the right edge of the frame and the last tick label.
    const int above = plot_margin_top / 2 - 5;
    const QRect region(DrawArea.left - plot_margin_left + plot_margin_right, DrawArea.top - above,
                       DrawArea.right - DrawArea.left + plot_margin_left,
                       DrawArea.bottom - DrawArea.top + plot_margin_bottom + above);
    if (region.width() <= 0 || region.height() <= 0) return false;
    // What the window shows there, the controls over the plot included.
    QImage shot(region.size(), QImage::Format_RGB32);
    shot.fill(button_face());
    {
      QPainter p(&shot);
      render(&p, QPoint(), QRegion(region));
    }
    // Through the program's writer, which puts the file in place of a link of that name instead
    // of writing the file the link leads to.
    QByteArray bytes;
    QBuffer encoded(&bytes);
    if (!encoded.open(QIODevice::WriteOnly) || !shot.save(&encoded, "BMP")) return false;
    text_writer out(file_name);
    remove_stale_temporaries(out.target());  // those of saves that were killed
    out.write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    out.commit();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace kemu
