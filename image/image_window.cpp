#include "image/image_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>
#include <bit>

#include "core/numbers.h"
#include "core/platform.h"
#include "image/envi_header.h"
#include "image/preview.h"
#include "main/event_guard_qt.h"
#include "main/platform_qt.h"
#include "main/view.h"

namespace kemu {

TFormat_2D* Format_2D = nullptr;

// A colour value $00BBGGRR lies in memory as R, G, B, 0 on a little-endian machine, which is
// QImage's RGBX8888: the preview raster is painted without a copy.
static_assert(std::endian::native == std::endian::little);

namespace {

QColor to_qcolor(colour c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

// preview_image as a QImage sharing its pixels; valid until preview_image changes size.
QImage raster_view() {
  return QImage(reinterpret_cast<const uchar*>(preview_image.pixels.data()), preview_image.width,
                preview_image.height, preview_image.width * 4, QImage::Format_RGBX8888);
}

int screen_width() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s != nullptr ? s->geometry().width() : 1920;
}

}  // namespace

// The scrolled client area: it paints the preview and the colour scale and holds the labels.
class TFormat_2D::Canvas : public QWidget {
 public:
  explicit Canvas(TFormat_2D* owner) : QWidget(owner), owner_(owner) {}

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    owner_->paint_client(p, e->rect());
  }

 private:
  TFormat_2D* owner_;
};

TFormat_2D::TFormat_2D(QWidget* parent) : QScrollArea(parent) {
  setWindowFlag(Qt::Window);
  setObjectName(QStringLiteral("Format_2D"));
  setWindowTitle(QStringLiteral("KEMU-2D"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setWidgetResizable(true);  // at least the scroll range, else the window's client size
  canvas_ = new Canvas(this);
  canvas_->setObjectName(QStringLiteral("client"));
  canvas_->setCursor(Qt::CrossCursor);
  setWidget(canvas_);

  const auto label = [this](const char* name, const QString& text) {
    auto* l = new QLabel(text, canvas_);
    l->setObjectName(QLatin1String(name));
    return l;
  };
  Image_in = label("Image_in", QString());
  Image_in->setScaledContents(true);
  Image_in->resize(0, 0);
  Label_xy = label("Label_xy", QString());
  Label_RGB = label("Label_RGB", QString());
  Label_min = label("Label_min", QString());
  Label_min->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label_max = label("Label_max", QString());
  Label_Band = label("Label_Band", QString());
  Label_Band->setAlignment(Qt::AlignCenter);

  ScrollBar_Bands = new QScrollBar(Qt::Horizontal, canvas_);
  ScrollBar_Bands->setObjectName(QStringLiteral("ScrollBar_Bands"));
  ScrollBar_Bands->resize(73, ScrollBar_Bands->sizeHint().height());
  Button_ScrollBands = new QPushButton(QStringLiteral(">"), canvas_);
  Button_ScrollBands->setObjectName(QStringLiteral("Button_ScrollBands"));
  Label_Scroll_BB = label("Label_Scroll_BB", QStringLiteral("Band"));
  Label_Scroll_BG = label("Label_Scroll_BG", QStringLiteral("Band"));
  Label_Scroll_BR = label("Label_Scroll_BR", QStringLiteral("Band"));
  Label_Scroll_wB = label("Label_Scroll_wB", QStringLiteral("nm"));
  Label_Scroll_wG = label("Label_Scroll_wG", QStringLiteral("nm"));
  Label_Scroll_wR = label("Label_Scroll_wR", QStringLiteral("nm"));
  for (QWidget* c : std::initializer_list<QWidget*>{
           Label_xy, Label_RGB, Label_min, Label_max, Label_Band, ScrollBar_Bands,
           Button_ScrollBands, Label_Scroll_BB, Label_Scroll_BG, Label_Scroll_BR, Label_Scroll_wB,
           Label_Scroll_wG, Label_Scroll_wR})
    c->hide();
  Format_2D = this;
}

TFormat_2D::~TFormat_2D() {
  if (current_image_view() == this) set_image_view(nullptr);
  if (Format_2D == this) Format_2D = nullptr;
}

QWidget* TFormat_2D::client() const {
  return canvas_;
}

void TFormat_2D::FormCreate(int w, int h) {
  enter_image_mode();
  setMaximumHeight(2000);
  setMaximumWidth(screen_width());
  canvas_->setCursor(Qt::CrossCursor);
  // Sizes come from the header before the image is checked against it: kept within what a widget
  // can be, so that a huge line count cannot overflow.
  const auto widget_size = [](long long v) {
    return static_cast<int>(std::clamp<long long>(v, 0, QWIDGETSIZE_MAX));
  };
  range_width_ = widget_size(w);
  range_height_ = widget_size(static_cast<long long>(h) + image_top + 2 * scale_height);
  canvas_->setMinimumSize(range_width_, range_height_);
  resize(std::max(std::min(w, 600), 1),
         std::max(std::min(range_height_, the_platform().screen_height() - 100), 1));
  Label_xy->move(0, range_height_ - 2 * scale_height);
  Label_RGB->move(0, range_height_ - scale_height);

  mouse_down = false;
  TempBitmap = QImage(1, 1, QImage::Format_RGB32);
  brush_colour = 0x0000FF;
  for (QWidget* c : std::initializer_list<QWidget*>{
           Label_xy, Label_RGB, Label_min, Label_max, Label_Band, ScrollBar_Bands,
           Button_ScrollBands, Label_Scroll_BB, Label_Scroll_BG, Label_Scroll_BR, Label_Scroll_wB,
           Label_Scroll_wG, Label_Scroll_wR})
    c->hide();
  open_ = true;
  set_image_view(this);
  emit_captions(true);
  if (window_view* w = main_window_view()) w->image_window_changed();
  canvas_->update();
}

void TFormat_2D::FormClose() {
  if (!open_) return;  // only what this window switched on is switched off
  open_ = false;
  leave_image_mode(hsi_file != nullptr ? hsi_file->FName : std::string());
  hide_progress();
  TempBitmap = QImage();
  if (current_image_view() == this) set_image_view(nullptr);
  emit_captions(false);
  if (window_view* w = main_window_view()) w->image_window_changed();
  canvas_->update();
}

void TFormat_2D::emit_captions(bool image_mode) {
  const batch_captions& c = image_mode ? image_mode_captions : spectra_mode_captions;
  emit batchCaptionsChanged(
      QStringList{QString::fromLatin1(c[0]), QString::fromLatin1(c[1]), QString::fromLatin1(c[2])},
      image_mode);
}

void TFormat_2D::closeEvent(QCloseEvent* e) {
  // An image inversion reads the mask and marks the preview between its pixels: closing the
  // window under it would release both.
  if (calculation_running()) {
    e->ignore();
    return;
  }
  run_guarded([this] { FormClose(); });
  e->accept();
}

void TFormat_2D::FormPaint() {
  canvas_->update();
}

void TFormat_2D::refresh() {
  canvas_->repaint();
}

void TFormat_2D::create_RGB(int xmin, int xmax) {
  kemu::create_RGB(xmin, xmax);
}

void TFormat_2D::PreviewHSI(int wPrv, int hPrv) {
  build_preview(wPrv, hPrv);
  const int window_width = place_preview(wPrv, width());
  if (window_width != width()) resize(window_width, height());
  range_width_ = std::max(range_width_, image_left + wPrv);
  canvas_->setMinimumSize(range_width_, range_height_);
  Image_in->move(image_left, image_top);
  Label_Band->move(scale_left, Label_Band->y());
  if (scale_shown())
    show_scale();
  else if (image_top == scale_space)
    hide_scale();
  canvas_->update();
}

void TFormat_2D::show_scale() {
  Label_min->setText(to_qt(format_number(mask_min, 2)));
  Label_min->adjustSize();
  Label_min->move(scale_left - 15, scale_top + 4);
  Label_max->setText(to_qt(format_number(stretch_max_B, 2)));
  Label_max->adjustSize();
  Label_max->move(scale_left + scale_width + 5, scale_top + 4);
  std::string name = band_name;
  if (name.empty() && hsi_bands > 1) name = "Band " + std::to_string(hsi_band_B);
  Label_Band->setText(to_qt(name));
  Label_Band->setGeometry(scale_left, scale_top + 22, scale_width, Label_Band->sizeHint().height());
  Label_min->show();
  Label_max->show();
  Label_Band->show();
  canvas_->update(scale_left, scale_top, scale_width, scale_height);
}

void TFormat_2D::hide_scale() {
  Label_min->hide();
  Label_max->hide();
  Label_Band->hide();
  canvas_->update(scale_left, scale_top, scale_width, scale_height);
}

void TFormat_2D::paint_client(QPainter& p, const QRect& exposed) {
  p.fillRect(exposed, canvas_->palette().color(QPalette::Window));
  if (preview_image.width > 0) {
    const QRect shown = QRect(image_left, image_top, preview_image.width, preview_image.height)
                            .intersected(exposed);
    if (!shown.isEmpty())
      p.drawImage(shown, raster_view(), shown.translated(-image_left, -image_top));
  }
  if (scale_visible()) {
    const std::vector<colour> columns = colour_scale(scale_width);
    for (int i = 0; i < scale_width; ++i)
      p.fillRect(scale_left + i, scale_top, 1, scale_height, to_qcolor(columns[i]));
  }
}

QImage TFormat_2D::TheGraphic() const {
  if (preview_image.width <= 0) return QImage();
  return raster_view().convertToFormat(QImage::Format_RGB32);
}

void TFormat_2D::mark_as_processed(int x, int f, int farbe) {
  mark_preview_pixel(x, f, farbe);
  canvas_->update(image_left + x, image_top + f, 1, 1);
}

void TFormat_2D::draw_rectangle(int xmin, int xmax, int ymin, int ymax, colour farbe) {
  outline_preview_rectangle(xmin, xmax, ymin, ymax, farbe);
  canvas_->update();
}

void TFormat_2D::show_progress(int position, int maximum) {
  if (window_view* w = main_window_view()) w->show_progress(position, maximum);
}

void TFormat_2D::hide_progress() {
  if (window_view* w = main_window_view()) w->hide_progress();
}

}  // namespace kemu
