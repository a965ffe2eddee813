/*
 * Builds "Display options" as two groups: axis limits with autoscale, then grid, dots, legend text
 * and background colour. Every control is bound to a setting through bindings, and
 * define_temp_parameters fills them at the end of the constructor. Follow-ups keep the enabling
 * consistent: grid_changed unchecks and disables the subgrid box while the grid is off, and YGray
 * enables the y limits only without autoscale and the dot limit and size only with dots. The
 * colour lives in the ShapeBk swatch until OK; the "set" button opens the platform colour picker
 * after presetting the custom colours.
 */
#include "dialogs/TFormDisplay.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/platform.h"
#include "gui/colour_qt.h"

namespace kemu::dialogs {
namespace {

// The colour picker's custom colours, $00BBGGRR.
constexpr colour custom_colours[] = {0xE1FFFF, 0xC4FFFF, 0xF3E8FF, 0xF2F2F2,
                                     0xC1FFC1, 0xB9DCFF, 0x5FAFAF, 0xF3F4CC};

// Every numeric field of the dialog has this fixed width of 70.
QLineEdit* short_edit() {
  auto* e = new QLineEdit;
  e->setFixedWidth(70);
  return e;
}

}  // namespace

TFormDisplay::TFormDisplay(QWidget* parent) : option_dialog("Display options", parent) {
  Edit_xmin = short_edit();
  Edit_xmax = short_edit();
  Edit_ymin = short_edit();
  Edit_ymax = short_edit();
  EditNmax = short_edit();
  EditDotSize = short_edit();
  CheckBoxAutoscale = new QCheckBox("autoscale");
  CheckBoxGrid = new QCheckBox("display grid");
  CheckBoxSubgrid = new QCheckBox("display subgrid");
  CheckBoxDots = new QCheckBox("show dots");
  CheckBoxFileName = new QCheckBox("display filename");
  CheckBoxPath = new QCheckBox("display path");
  ShapeBk = new colour_swatch;
  ButtonBk = new QPushButton("set");
  label_ymin_ = new QLabel("ymin =");
  label_ymax_ = new QLabel("ymax =");
  label_nmax_ = new QLabel("if number of data points <");
  label_dot_size_ = new QLabel("dot size =");

  auto* ranges = new QGroupBox;
  auto* r = new QGridLayout(ranges);
  r->addWidget(new QLabel("xmin ="), 0, 0);
  r->addWidget(Edit_xmin, 0, 1);
  r->addWidget(new QLabel("xmax ="), 0, 2);
  r->addWidget(Edit_xmax, 0, 3);
  r->addWidget(label_ymin_, 1, 0);
  r->addWidget(Edit_ymin, 1, 1);
  r->addWidget(label_ymax_, 1, 2);
  r->addWidget(Edit_ymax, 1, 3);
  r->addWidget(CheckBoxAutoscale, 1, 4);
  r->setColumnStretch(5, 1);

  auto* look = new QGroupBox;
  auto* g = new QGridLayout(look);
  g->addWidget(CheckBoxGrid, 0, 0);
  g->addWidget(CheckBoxSubgrid, 0, 1, 1, 2);
  g->addWidget(CheckBoxDots, 1, 0);
  g->addWidget(label_nmax_, 1, 1);
  g->addWidget(EditNmax, 1, 2);
  g->addWidget(label_dot_size_, 2, 1, Qt::AlignRight);
  g->addWidget(EditDotSize, 2, 2);
  g->addWidget(CheckBoxFileName, 3, 0);
  g->addWidget(CheckBoxPath, 3, 1, 1, 2);
  auto* background = new QHBoxLayout;
  background->addWidget(new QLabel("Background Color"));
  background->addWidget(ShapeBk);
  background->addWidget(ButtonBk);
  background->addStretch();
  g->addLayout(background, 4, 0, 1, 4);
  g->setColumnStretch(3, 1);

  auto* layout = new QVBoxLayout(page());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ranges);
  layout->addWidget(look);

  // The limits clamp; a minimum above its maximum would turn the axis over, so it is refused.
  const int xmin = bindings.add(
      {.control = Edit_xmin,
       .name = "xmin",
       .setting = &plot_xmin,
       .range = {.lo = static_cast<double>(lambda_min_limit), .policy = out_of_range::clamp}});
  // lo_row ties xmax to the xmin row, so the pair is checked together. A value above
  // lambda_max_limit is clamped to that limit rather than rejected; for example, a typed value
  // twice the limit becomes the limit itself.
  bindings.add({.control = Edit_xmax,
                .name = "xmax",
                .setting = &plot_xmax,
                .range = {.hi = static_cast<double>(lambda_max_limit),
                          .policy = out_of_range::clamp,
                          .lo_row = xmin}});
  // The returned row index lets ymax refer to ymin, as xmax refers to xmin.
  const int ymin = bindings.add({.control = Edit_ymin,
                                 .name = "ymin",
                                 .setting = &plot_ymin,
                                 .range = {.lo = plot_ymin_limit, .policy = out_of_range::clamp}});
  bindings.add({.control = Edit_ymax,
                .name = "ymax",
                .setting = &plot_ymax,
                .range = {.hi = plot_ymax_limit, .policy = out_of_range::clamp, .lo_row = ymin}});
  // No range is given, so any integer is accepted as the dot limit.
  bindings.add({.control = EditNmax,
                .name = "number of data points",
                .setting = &dot_max_n,
                .kind = field_kind::integer});
  // Only an upper bound is set: a dot size above 100 is clamped to 100.
  bindings.add({.control = EditDotSize,
                .name = "dot size",
                .setting = &dot_size,
                .kind = field_kind::integer,
                .range = {.hi = 100, .policy = out_of_range::clamp}});
  // Grid before subgrid: with the grid off the subgrid is off too, and its box says so.
  bindings.add({.control = CheckBoxGrid,
                .name = "display grid",
                .setting = &fl_grid,
                .kind = field_kind::flag,
                .follow_up = [this] { grid_changed(); },
                .run_on_fill = true});
  // No follow-up of its own: the subgrid's enabled state and value are driven by the grid box
  // through grid_changed.
  bindings.add({.control = CheckBoxSubgrid,
                .name = "display subgrid",
                .setting = &fl_subgrid,
                .kind = field_kind::flag});
  // YGray handles both the y-limit and the dot controls, so either box's follow-up refreshes both
  // sets of controls.
  bindings.add({.control = CheckBoxDots,
                .name = "show dots",
                .setting = &fl_dots,
                .kind = field_kind::flag,
                .follow_up = [this] { YGray(); },
                .run_on_fill = true});
  bindings.add({.control = CheckBoxAutoscale,
                .name = "autoscale",
                .setting = &fl_autoscale,
                .kind = field_kind::flag,
                .follow_up = [this] { YGray(); }});
  bindings.add({.control = CheckBoxFileName,
                .name = "display filename",
                .setting = &fl_ShowFilename,
                .kind = field_kind::flag});
  bindings.add({.control = CheckBoxPath,
                .name = "display path",
                .setting = &fl_path,
                .kind = field_kind::flag});
  // The colour, too, is stored only on OK: Cancel keeps the old one.
  bindings.add({.control = ShapeBk,
                .name = "background colour",
                .setting = &color_bk,
                .kind = field_kind::colour});
  // The swatch, not color_bk, is changed here; the binding writes the swatch's value to color_bk
  // on OK.
  connect(ButtonBk, &QPushButton::clicked, this, [this] { choose_background(); });
  define_temp_parameters();
}

// Labels are enabled along with their edits so that disabled fields look disabled as a whole row.
void TFormDisplay::YGray() {
  const bool fixed_y = !CheckBoxAutoscale->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(label_ymin_), static_cast<QWidget*>(label_ymax_),
                     static_cast<QWidget*>(Edit_ymin), static_cast<QWidget*>(Edit_ymax)})
    w->setEnabled(fixed_y);
  const bool dots = CheckBoxDots->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(label_nmax_), static_cast<QWidget*>(label_dot_size_),
                     static_cast<QWidget*>(EditNmax), static_cast<QWidget*>(EditDotSize)})
    w->setEnabled(dots);
}

// With the grid switched on again, the subgrid box becomes enabled but stays unchecked; its
// earlier state is not restored.
void TFormDisplay::grid_changed() {
  const bool grid = CheckBoxGrid->isChecked();
  if (!grid) {
    // The blocker keeps the programmatic uncheck from emitting the box's signals while it is
    // applied.
    const QSignalBlocker block(CheckBoxSubgrid);
    CheckBoxSubgrid->setChecked(false);
  }
  CheckBoxSubgrid->setEnabled(grid);
}

// The eight custom colours are written to Qt's shared slots 0..7 each time the picker opens,
// replacing any the user set in an earlier showing.
void TFormDisplay::choose_background() {
  for (int i = 0; i < static_cast<int>(std::size(custom_colours)); ++i)
    QColorDialog::setCustomColor(i, to_qcolor(custom_colours[i]));
  colour c = ShapeBk->value();
  // The picker starts from the swatch's colour; the swatch changes only when pick_colour returns
  // true.
  if (the_platform().pick_colour(c)) ShapeBk->set_value(c);
}

}  // namespace kemu::dialogs
