#include "image/image_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>
#include <bit>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/platform.h"
#include "core/plot_helpers.h"
#include "gui/colour_qt.h"
#include "gui/event_guard_qt.h"
#include "gui/platform_qt.h"
#include "gui/view.h"
#include "image/envi_header.h"
#include "image/image_file.h"
#include "image/pixel_selection.h"
#include "image/preview.h"
#include "image/result_display.h"
#include "model/state_preparation.h"

namespace kemu {

TFormat_2D* Format_2D = nullptr;

// A colour value $00BBGGRR lies in memory as R, G, B, 0 on a little-endian machine, which is
// QImage's RGBX8888: the preview raster is painted without a copy.
static_assert(std::endian::native == std::endian::little);

namespace {

// preview_image as a QImage sharing its pixels; valid until preview_image changes size.
QImage raster_view() {
  return QImage(reinterpret_cast<const uchar*>(preview_image.pixels.data()), preview_image.width,
                preview_image.height, preview_image.width * 4, QImage::Format_RGBX8888);
}

int screen_width() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s != nullptr ? s->geometry().width() : 1920;
}

// The plot that pixel spectra and rectangle means go to.
main_view* plot_view() {
  return main_window_view();
}

// Milliseconds between two steps of the band animation.
constexpr int animation_step_ms = 100;

}  // namespace

// The scrolled client area: it paints the preview and the colour scale, holds the labels and
// takes the mouse.
class TFormat_2D::Canvas : public QWidget {
 public:
  explicit Canvas(TFormat_2D* owner) : QWidget(owner), owner_(owner) { setMouseTracking(true); }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    owner_->paint_client(p, e->rect());
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    const QPoint p = e->position().toPoint();
    run_guarded([this, p] { owner_->FormMouseDown(p); });
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    const QPoint p = e->position().toPoint();
    run_guarded([this, p] { owner_->show_coordinates(p); });
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    const QPoint p = e->position().toPoint();
    run_guarded([this, p] { owner_->FormMouseUp(p); });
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
  setFocusPolicy(Qt::StrongFocus);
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
  Image_in->setAttribute(Qt::WA_TransparentForMouseEvents);
  Image_in->resize(0, 0);
  Label_xy = label("Label_xy", QString());
  Label_RGB = label("Label_RGB", QString());
  Label_values = label("Label_values", QString());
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
           Label_xy, Label_RGB, Label_values, Label_min, Label_max, Label_Band, ScrollBar_Bands,
           Button_ScrollBands, Label_Scroll_BB, Label_Scroll_BG, Label_Scroll_BR, Label_Scroll_wB,
           Label_Scroll_wG, Label_Scroll_wR})
    c->hide();
  ScrollBar_Bands->setFocusPolicy(Qt::NoFocus);
  Button_ScrollBands->setFocusPolicy(Qt::NoFocus);
  connect(ScrollBar_Bands, &QScrollBar::valueChanged, this, [this](int position) {
    run_guarded([this, position] { ScrollBar_BandsScroll(position); });
  });
  connect_guarded(Button_ScrollBands, &QPushButton::clicked, this,
                  [this] { Button_ScrollBandsClick(); });
  animation_ = new QTimer(this);
  animation_->setInterval(animation_step_ms);
  connect_guarded(animation_, &QTimer::timeout, this, [this] {
    if (!open_ || !animation_shows(animation_position_)) {
      animation_->stop();
      return;
    }
    ScrollBar_BandsScroll(animation_position_);
    animation_position_ += 2;
  });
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
  dragged_ = false;
  cursor_shown_ = false;
  picture_ = false;
  Rahmen = QRect();
  brush_colour = 0x0000FF;
  for (QWidget* c : std::initializer_list<QWidget*>{
           Label_xy, Label_RGB, Label_values, Label_min, Label_max, Label_Band, ScrollBar_Bands,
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
  animation_->stop();
  leave_image_mode(hsi_file != nullptr ? hsi_file->FName : std::string());
  restore_display_bands();
  hide_progress();
  mouse_down = false;
  picture_ = false;
  Image_in->clear();
  Image_in->resize(0, 0);
  if (current_image_view() == this) set_image_view(nullptr);
  emit_captions(false);
  // The settings' wavelength grid and input spectra again, not the image's bands. What cannot be
  // read is said, and the program goes on with what was.
  if (const std::string problem = prepare_model(); !problem.empty())
    the_platform().show_message(message_kind::warning, "", problem);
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

void TFormat_2D::redraw_image() {
  // One stretch for every caller: all columns and lines, or the selection.
  create_RGB(0, hsi_samples - 1);
  PreviewHSI(hsi_samples, hsi_lines);
}

void TFormat_2D::PreviewHSI(int wPrv, int hPrv) {
  build_preview(wPrv, hPrv);
  // A colour scale switched on after the window opened (one band, colour table) needs the place
  // above the preview that it would have had from the start.
  if (scale_shown() && image_top < scale_space) {
    range_height_ += scale_space - image_top;
    image_top = scale_space;
    Label_xy->move(0, range_height_ - 2 * scale_height);
    Label_RGB->move(0, range_height_ - scale_height);
    Label_values->move(0, range_height_);
    fit_height(range_height_ + (Label_values->isHidden() ? 0 : scale_height));
  }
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
  std::string name = shown_band_name();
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
      // The raster's fourth bytes are 0: painted as they are, a small exposed part (a pixel that
      // an inversion marks) draws nothing. An opaque copy of the part always draws.
      p.drawImage(shown.topLeft(), raster_view()
                                       .copy(shown.translated(-image_left, -image_top))
                                       .convertToFormat(QImage::Format_RGB32));
  }
  if (scale_visible()) {
    const std::vector<colour> columns = colour_scale(scale_width);
    for (int i = 0; i < scale_width; ++i)
      p.fillRect(scale_left + i, scale_top, 1, scale_height, to_qcolor(columns[i]));
  }
  if (mouse_down && dragged_ && !Rahmen.isEmpty()) {
    p.setPen(to_qcolor(brush_colour));
    p.setBrush(Qt::NoBrush);
    p.drawRect(Rahmen.adjusted(0, 0, -1, -1));
  }
  if (cursor_shown_) {
    // The pixel cursor of the arrow keys: a small cross around its pixel.
    p.setPen(to_qcolor(brush_colour));
    p.drawLine(mouseA.x() - 4, mouseA.y(), mouseA.x() - 2, mouseA.y());
    p.drawLine(mouseA.x() + 2, mouseA.y(), mouseA.x() + 4, mouseA.y());
    p.drawLine(mouseA.x(), mouseA.y() - 4, mouseA.x(), mouseA.y() - 2);
    p.drawLine(mouseA.x(), mouseA.y() + 2, mouseA.x(), mouseA.y() + 4);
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

void TFormat_2D::show_picture(const QImage& picture) {
  picture_ = true;
  Image_in->setPixmap(QPixmap::fromImage(picture));
  Image_in->resize(picture.size());
  Image_in->move(image_left, image_top);
  Image_in->show();
}

void TFormat_2D::show_curves(int curves) {
  spec_index = 1;
  nspectra = curves;
  meas_name = legend_name(hsi_file->FName);
  // The plot may not have shown a spectrum of this type before.
  set_y_caption();
  if (fl_autoscale) autoscale_y();
  Farben1();
  if (main_view* v = plot_view()) v->Zeichne();
}

void TFormat_2D::show_spectrum() {
  int column = 0, line = 0;
  if (!open_ || picture_ || !pixel_at(mouseA.x(), mouseA.y(), column, line)) return;
  // A spectrum with values that are not numbers or infinite has no plot range, nor would its fit
  // end: the step changes nothing and names the cause.
  std::string not_finite;
  select_pixel(column, line, not_finite);
  if (!not_finite.empty()) {
    the_platform().show_message(message_kind::warning, "Warning",
                                "Pixel (" + std::to_string(column) + ", " + std::to_string(line) +
                                    ") is not plotted: its spectrum holds " + not_finite + ".");
    return;
  }
  choose_pixel_mode();
  if (window_view* w = main_window_view()) w->image_window_changed();
  // A result pixel holds fitted values, a residual and an iteration count: no spectrum.
  if (result_image_shown()) {
    Label_values->setText(to_qt(result_pixel_text(hsi_file->y)));
    Label_values->adjustSize();
    Label_values->move(0, range_height_);
    Label_values->show();
    fit_height(range_height_ + scale_height);
    fit_text_width(Label_values->width());
    return;
  }
  *spec[1] = *hsi_file;
  show_curves(1);
}

void TFormat_2D::average_spectrum() {
  std::string not_finite;
  if (!open_ || picture_ || !average_rectangle(stddev, not_finite)) return;
  if (!not_finite.empty()) {
    the_platform().show_message(
        message_kind::warning, "Warning",
        "The mean of pixels (" + std::to_string(rect_x1) + ", " + std::to_string(rect_y1) +
            ") to (" + std::to_string(rect_x2 - 1) + ", " + std::to_string(rect_y2 - 1) +
            ") is not plotted: their spectra hold " + not_finite + ".");
    return;
  }
  *spec[1] = *hsi_file;
  spec[1]->ParText = "Mean";
  *spec[2] = *hsi_file;
  spec[2]->ParText = "Stddev";
  spec[2]->y = stddev;
  curve_colour[2] = 0x0000FF;
  // The plot draws a rectangle's two curves as a measurement, not as a batch.
  const bool kept_batch = flag_batch;
  flag_batch = false;
  show_curves(2);
  flag_batch = kept_batch;
  flag_image_avg = true;
  choose_area_mode();
  if (window_view* w = main_window_view()) w->image_window_changed();
}

void TFormat_2D::FormMouseDown(QPoint p) {
  mouse0 = mouseA = p;
  mouse_down = true;
  dragged_ = false;
  Rahmen = QRect();
}

void TFormat_2D::show_coordinates(QPoint p) {
  const QRect old_frame = Rahmen;
  mouseA = p;
  int column = 0, line = 0;
  if (mouse_down && p != mouse0) {
    dragged_ = true;
    mark_rectangle(mouse0.x(), mouse0.y(), p.x(), p.y());
    Rahmen = QRect(QPoint(std::min(p.x(), mouse0.x()), std::min(p.y(), mouse0.y())),
                   QPoint(std::max(p.x(), mouse0.x()), std::max(p.y(), mouse0.y())));
    canvas_->update(old_frame.united(Rahmen).adjusted(-1, -1, 1, 1));
  }
  if (!open_ || !pixel_at(p.x(), p.y(), column, line)) {
    Label_xy->hide();
    Label_RGB->hide();
    return;
  }
  const position_texts t = describe_pixel(column, line, stddev);
  Label_xy->setText(to_qt(t.xy));
  Label_xy->adjustSize();
  Label_xy->show();
  // A picture has no band values.
  Label_RGB->setText(picture_ ? QString() : to_qt(t.values));
  Label_RGB->adjustSize();
  Label_RGB->setVisible(!picture_);
  fit_text_width(std::max(Label_xy->width(), picture_ ? 0 : Label_RGB->width()));
}

void TFormat_2D::fit_height(int height_needed) {
  canvas_->setMinimumHeight(std::max(canvas_->minimumHeight(), height_needed));
  const int wanted = std::min(height_needed, the_platform().screen_height() - 100);
  if (height() < wanted) resize(width(), wanted);
}

void TFormat_2D::fit_text_width(int text_width) {
  // A narrow image leaves the window narrower than its texts: it grows to show them whole.
  if (text_width <= range_width_) return;
  range_width_ = text_width;
  canvas_->setMinimumSize(range_width_, canvas_->minimumHeight());
  if (width() < text_width) resize(std::min(text_width, screen_width()), height());
}

void TFormat_2D::FormMouseUp(QPoint p) {
  if (!mouse_down) return;
  mouseA = p;
  cursor_shown_ = false;
  const bool rectangle = dragged_ && (rect_x2 - rect_x1 > 1 || rect_y2 - rect_y1 > 1);
  // A drag ends with the rectangle's mean, a click with the pixel's spectrum; a click after a drag
  // never averages the old rectangle again.
  mouse_down = false;
  dragged_ = false;
  canvas_->update(Rahmen.adjusted(-1, -1, 1, 1));
  Rahmen = QRect();
  if (rectangle)
    average_spectrum();
  else
    show_spectrum();
}

void TFormat_2D::FormKeyDown(int key) {
  const QPoint before = mouseA;
  switch (key) {
    case Qt::Key_Left:
      mouseA.rx() -= 1;
      break;
    case Qt::Key_Up:
      mouseA.ry() -= 1;
      break;
    case Qt::Key_Right:
      mouseA.rx() += 1;
      break;
    case Qt::Key_Down:
      mouseA.ry() += 1;
      break;
    default:
      break;
  }
  if (mouseA != before) {
    cursor_shown_ = true;
    ensureVisible(mouseA.x(), mouseA.y(), 8, 8);
    canvas_->update(QRect(before, QSize(1, 1)).adjusted(-5, -5, 5, 5));
    canvas_->update(QRect(mouseA, QSize(1, 1)).adjusted(-5, -5, 5, 5));
  }
  // The plot, the selection and its mean flag change together, when the pixel is plotted; the
  // texts below the preview then follow.
  show_spectrum();
  show_coordinates(mouseA);
}

void TFormat_2D::keyPressEvent(QKeyEvent* e) {
  // The arrow keys move the pixel cursor, not the scroll bars.
  const int key = e->key();
  run_guarded([this, key] { FormKeyDown(key); });
  e->accept();
}

void TFormat_2D::show_explorer_labels() {
  Label_Scroll_BB->setText(QString::number(hsi_band_B));
  Label_Scroll_BG->setText(QStringLiteral("Bands   ") + QString::number(hsi_band_G));
  Label_Scroll_BR->setText(QString::number(hsi_band_R));
  Label_Scroll_wB->setText(to_qt(band_wavelength_text(hsi_band_B)));
  Label_Scroll_wG->setText(to_qt(band_wavelength_text(hsi_band_G)));
  Label_Scroll_wR->setText(to_qt(band_wavelength_text(hsi_band_R)));
  for (QLabel* l : {Label_Scroll_BB, Label_Scroll_BG, Label_Scroll_BR, Label_Scroll_wB,
                    Label_Scroll_wG, Label_Scroll_wR}) {
    l->adjustSize();
    l->repaint();
  }
}

void TFormat_2D::Explore_bands() {
  if (!open_ || picture_) return;
  const int S = scale_height;
  // The explorer takes three text lines below the image.
  const int H = range_height_ + 3 * S;
  canvas_->setMinimumSize(range_width_, H);
  resize(width(), std::min(range_height_, the_platform().screen_height() - 100) + 3 * S);
  for (QWidget* c : std::initializer_list<QWidget*>{
           ScrollBar_Bands, Button_ScrollBands, Label_Scroll_BB, Label_Scroll_BG, Label_Scroll_BR,
           Label_Scroll_wB, Label_Scroll_wG, Label_Scroll_wR})
    c->show();
  for (QLabel* l : {Label_xy, Label_RGB, Label_values, Label_min, Label_max}) l->hide();
  const int bar_width = hsi_bands > 40 ? hsi_bands : 73;
  const int left = std::max((width() - bar_width) / 2, 35);
  ScrollBar_Bands->setGeometry(left, H - 2 * S, bar_width, ScrollBar_Bands->sizeHint().height());
  const int band_left = left - 35;
  const int nm_left = left + bar_width + 10;
  Label_Scroll_BB->move(band_left, H - 3 * S + 4);
  Label_Scroll_wB->move(nm_left, H - 3 * S + 4);
  Label_Scroll_BG->move(band_left, H - 2 * S);
  Label_Scroll_wG->move(nm_left, H - 2 * S);
  Label_Scroll_BR->move(band_left, H - S - 4);
  Label_Scroll_wR->move(nm_left, H - S - 4);
  Button_ScrollBands->setGeometry(nm_left + 60, H - 2 * S, 24, S);
  {
    const QSignalBlocker quiet(ScrollBar_Bands);
    ScrollBar_Bands->setRange(1, std::max(hsi_bands, 1));
    ScrollBar_Bands->setValue(hsi_band_B);
  }
  start_band_explorer();
  show_explorer_labels();
}

void TFormat_2D::ScrollBar_BandsScroll(int position) {
  if (!open_ || picture_) return;
  explore_band(position);
  show_explorer_labels();
  import_RGB();
  redraw_image();
  canvas_->repaint();
  const QSignalBlocker quiet(ScrollBar_Bands);
  ScrollBar_Bands->setValue(position);
}

void TFormat_2D::Button_ScrollBandsClick() {
  animation_position_ = 2;
  animation_->start();
}

bool TFormat_2D::animation_running() const {
  return animation_->isActive();
}

void TFormat_2D::show_progress(int position, int maximum) {
  if (window_view* w = main_window_view()) w->show_progress(position, maximum);
}

void TFormat_2D::hide_progress() {
  if (window_view* w = main_window_view()) w->hide_progress();
}

}  // namespace kemu
