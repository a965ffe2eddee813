#include "main/batch_panel_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>
#include <climits>
#include <cmath>

#include "core/numbers.h"
#include "core/parameters.h"
#include "core/state.h"
#include "gui/event_guard_qt.h"
#include "gui/platform_qt.h"
#include "image/image_view.h"

namespace kemu {

namespace {

// The settings of the three rows.
struct batch_settings {
  int& par;
  double& start;
  double& end;
  int& steps;
  bool& log;
};
batch_settings row_settings(int row) {
  switch (row) {
    case 0:
      return {batch_par1, batch_start1, batch_end1, batch_steps1, batch_log1};
    case 1:
      return {batch_par2, batch_start2, batch_end2, batch_steps2, batch_log2};
    default:
      return {batch_par3, batch_start3, batch_end3, batch_steps3, batch_log3};
  }
}

// Items 40..49 of the lists ("delta_r" .. "gamma_r") are not offered; item 40 then is "f_nw".
constexpr int first_removed_item = 40, last_removed_item = 49;

// Places, pixels: the mode boxes in the first line, the headings and the three rows below.
constexpr int x_par = 2, w_par = 80, x_from = 86, w_value = 60, x_to = 150, x_steps = 214,
              w_steps = 40, x_log = 258, mode_top = 4, heading_top = 28, row_top = 46,
              row_step = 26, row_height = 22, panel_w = 304;

void show_number(QLineEdit* e, double value, int digits) {
  const QSignalBlocker quiet(e);
  e->setText(to_qt(format_number(value, digits)));
}

// The steps that a typed number stands for: rounded to the nearest whole number, at least 1 and
// at most the largest int, so that no entry makes a series of no or of overflowing steps.
int steps_of(double typed) {
  if (std::isnan(typed)) return 1;
  const double r = round_half_even(std::clamp(typed, 1.0, static_cast<double>(INT_MAX)));
  return static_cast<int>(r);
}

}  // namespace

TFrameBatch::TFrameBatch(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("Frame_Batch1"));
  QFont small = font();
  small.setPointSize(8);
  setFont(small);
  resize(panel_w, batch_frame_height);
  const auto heading = [this](const char* text, int x) {
    (new QLabel(QString::fromLatin1(text), this))->move(x, heading_top);
  };
  heading("Parameter", x_par);
  heading("from", x_from);
  heading("to", x_to);
  heading("steps", x_steps);
  heading("log", x_log);

  for (int r = 0; r < 3; ++r) {
    const QString n = QString::number(r + 1);
    const int y = row_top + r * row_step;
    QComboBox* list = ComboPar[r] = new QComboBox(this);
    list->setObjectName(QStringLiteral("ComboPar") + n);
    list->setGeometry(x_par, y, w_par, row_height);
    const auto edit = [this, y](const QString& name, int x, int w) {
      auto* e = new QLineEdit(this);
      e->setObjectName(name);
      e->setGeometry(x, y, w, row_height);
      return e;
    };
    Start[r] = edit(QStringLiteral("Start") + n, x_from, w_value);
    End[r] = edit(QStringLiteral("End") + n, x_to, w_value);
    Steps[r] = edit(QStringLiteral("Steps") + n, x_steps, w_steps);
    Start[r]->setText(QStringLiteral("0.1"));
    End[r]->setText(QStringLiteral("10"));
    Steps[r]->setText(QStringLiteral("11"));
    Log[r] = new QCheckBox(this);
    Log[r]->setObjectName(QStringLiteral("Log") + n);
    Log[r]->setGeometry(x_log, y, 20, row_height);

    QObject::connect(list, &QComboBox::activated, this,
                     [r](int index) { run_guarded([&] { row_settings(r).par = index; }); });
    // A from or to value passes through single precision; a text that is no number is ignored.
    const auto on_value = [this](QLineEdit* e, double& (*field)(int), int row) {
      QObject::connect(e, &QLineEdit::textEdited, this, [field, row](const QString& text) {
        run_guarded([&] {
          const parsed_number v = parse_number(from_qt(text));
          if (v.ok) field(row) = to_single(v.value);
        });
      });
    };
    on_value(
        Start[r], [](int row) -> double& { return row_settings(row).start; }, r);
    on_value(
        End[r], [](int row) -> double& { return row_settings(row).end; }, r);
    QLineEdit* steps = Steps[r];
    QObject::connect(steps, &QLineEdit::textEdited, this, [r](const QString& text) {
      run_guarded([&] {
        const parsed_number v = parse_number(from_qt(text));
        if (v.ok) row_settings(r).steps = steps_of(to_single(v.value));
      });
    });
    // Once the entry is done the field shows the steps in use.
    QObject::connect(steps, &QLineEdit::editingFinished, this,
                     [steps, r] { show_number(steps, row_settings(r).steps, 0); });
    QObject::connect(Log[r], &QCheckBox::clicked, this,
                     [this, r] { run_guarded([&] { LogClick(r); }); });
  }

  const auto mode_box = [this](const char* name) {
    auto* box = new QCheckBox(this);
    box->setObjectName(QString::fromLatin1(name));
    return box;
  };
  CheckInvert = mode_box("CheckInvert");
  CheckBatch = mode_box("CheckBatch");
  CheckReadFile = mode_box("CheckReadFile");
  const auto on_mode = [this](QCheckBox* box, void (TFrameBatch::*handler)()) {
    QObject::connect(box, &QCheckBox::clicked, this, [this, handler] {
      run_guarded([&] {
        (this->*handler)();
        if (mode_changed) mode_changed();
      });
    });
  };
  on_mode(CheckInvert, &TFrameBatch::CheckInvertClick);
  on_mode(CheckBatch, &TFrameBatch::CheckBatchClick);
  on_mode(CheckReadFile, &TFrameBatch::CheckReadFileClick);

  PanelGray = new QWidget(this);
  PanelGray->setObjectName(QStringLiteral("PanelGray"));
  PanelGray->setAutoFillBackground(true);
  QPalette grey = PanelGray->palette();
  grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  PanelGray->setPalette(grey);
  PanelGray->setGeometry(0, heading_top - 4, panel_w, batch_frame_height);
  PanelGray->hide();
}

void TFrameBatch::FormCreate() {
  for (QComboBox* list : ComboPar) {
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItem(QStringLiteral("none"));
    for (int i = 1; i <= n_parameters; ++i) list->addItem(to_qt(par.name[i]));
  }
  update_parameterlist();
}

void TFrameBatch::trim_parameter_lists() {
  for (QComboBox* list : ComboPar) {
    const QSignalBlocker quiet(list);
    for (int i = last_removed_item; i >= first_removed_item; --i)
      if (i < list->count()) list->removeItem(i);
  }
}

void TFrameBatch::update_parameterlist() {
  resize(panel_w, batch_frame_height);
  for (int r = 0; r < 3; ++r) {
    const batch_settings s = row_settings(r);
    {
      const QSignalBlocker quiet(ComboPar[r]);
      ComboPar[r]->setCurrentIndex(s.par < ComboPar[r]->count() ? s.par : -1);
    }
    show_number(Start[r], s.start, 3);
    show_number(End[r], s.end, 3);
    show_number(Steps[r], s.steps, 0);
    Log[r]->setChecked(s.log);
  }
  const batch_captions& captions = current_batch_captions();
  CheckInvert->setText(QString::fromLatin1(captions[0]));
  CheckBatch->setText(QString::fromLatin1(captions[1]));
  CheckReadFile->setText(QString::fromLatin1(captions[2]));
  // Side by side, each as wide as its caption.
  int x = x_par;
  for (QCheckBox* box : {CheckInvert, CheckBatch, CheckReadFile}) {
    box->adjustSize();
    box->move(x, mode_top);
    x += box->width() + 6;
  }
  CheckInvert->setChecked(flag_invert);
  CheckBatch->setChecked(flag_batch);
  // An area or a spectrum of the image can be inverted once the image window has one.
  CheckBatch->setEnabled(!flag_2D || image_area_chosen);
  CheckReadFile->setEnabled(!flag_2D || image_pixel_chosen);
  if (flag_2D) {
    CheckReadFile->setChecked(flag_readfile);
    CheckBatch->show();
    CheckReadFile->show();
    repaint();
  } else {
    // The loaded measurement shows as read from file only while batch mode is off, where the
    // switch does not matter; in batch mode the box must show, and a click set, what runs: a file
    // series or a forward series.
    CheckReadFile->setChecked(flag_readfile || (meas_loaded && !flag_batch));
    CheckBatch->setVisible(flag_invert);
    CheckReadFile->setVisible(flag_invert);
  }
}

void TFrameBatch::LogClick(int row) {
  const batch_settings s = row_settings(row);
  s.log = Log[row]->isChecked();
  if (!s.log) return;
  if (s.start < 1e-12) {
    s.start = 1e-12;
    show_number(Start[row], s.start, 3);
  }
  if (s.end < 1e-12) {
    s.end = 2e-12;
    show_number(End[row], s.end, 3);
  }
}

void TFrameBatch::CheckInvertClick() {
  flag_invert = CheckInvert->isChecked();
  if (flag_2D) {
    flag_batch = false;
    flag_readfile = false;
    return;
  }
  flag_fw_values = !flag_invert;
  // A forward calculation always runs as a series.
  if (!flag_invert) flag_batch = true;
}

void TFrameBatch::CheckBatchClick() {
  flag_batch = CheckBatch->isChecked();
  if (flag_2D) flag_invert = flag_readfile = false;
}

void TFrameBatch::CheckReadFileClick() {
  flag_readfile = CheckReadFile->isChecked();
  if (flag_2D) flag_invert = flag_batch = false;
}

}  // namespace kemu
