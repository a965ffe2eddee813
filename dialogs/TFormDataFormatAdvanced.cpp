/*
 * Builds the "Manipulate measurements" dialog from the two-entry manipulations table. Each entry
 * gets a group with a switch, a disabled file-name field with a "set" button, and three integer
 * fields for header lines and the x and y columns. The file and format fields are bound to the
 * working copies t_ofs and t_scale, which start as file_of the offset and scale records. Each
 * switch's follow-up enables or disables its button and format fields, and also runs when the
 * dialog is filled. On OK the bindings write fl_offset, fl_scale and the working copies, and
 * apply_extra hands both copies to apply_manipulation_files.
 */
#include "dialogs/TFormDataFormatAdvanced.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/choose_spectrum_file.h"

namespace kemu::dialogs {
namespace {

// One manipulating spectrum: its switch and the names of its controls.
struct manipulation {
  // The control names are object names: update_enabled and pick_file find the widgets again
  // through findChild, so each name must be unique in the dialog. The caption also serves as the
  // switch binding's name, and "what" prefixes the other binding names.
  const char* check;
  const char* caption;
  const char* file;
  const char* button;
  const char* edits[3];
  const char* what;
};

// Index 0 is the offset entry and index 1 the scale entry; the constructor (by address) and
// pick_file (by index) both depend on this order.
constexpr manipulation manipulations[] = {
    {"CheckBoxAdd",
     "Subtract from each measurement the following spectrum",
     "EditOffsetFile",
     "ButtonOffsetFile",
     {"EditOffsetHeader", "EditOffsetX", "EditOffsetY"},
     "Offset"},
    {"CheckBoxMultiply",
     "Multiply each measurement with the following spectrum",
     "EditScaleFile",
     "ButtonScaleFile",
     {"EditScaleHeader", "EditScaleX", "EditScaleY"},
     "Scale"},
};

}  // namespace

TFormDataFormatAdvanced::TFormDataFormatAdvanced(QWidget* parent)
    : option_dialog("Manipulate measurements", parent) {
  // The fields bind to these copies rather than to the records, so the records change only through
  // apply_extra.
  t_ofs = file_of(*offset);
  t_scale = file_of(*scale);
  auto* layout = new QVBoxLayout(page());
  layout->setContentsMargins(0, 0, 0, 0);
  for (const manipulation& m : manipulations) {
    // Comparing addresses picks the offset entry, so table order decides which copy, flag and
    // record each group uses.
    const bool is_offset = &m == &manipulations[0];
    spectrum_file& source = is_offset ? t_ofs : t_scale;
    auto* group = new QGroupBox;
    auto* grid = new QGridLayout(group);
    auto* box = new QCheckBox(m.caption);
    box->setObjectName(m.check);
    grid->addWidget(box, 0, 0, 1, 6);
    auto* file = new QLineEdit;
    file->setObjectName(m.file);
    // The name cannot be typed; only pick_file changes it, and the binding still writes it on OK.
    file->setEnabled(false);
    file->setMinimumWidth(420);
    auto* set = new QPushButton("set");
    set->setObjectName(m.button);
    grid->addWidget(file, 1, 0, 1, 5);
    grid->addWidget(set, 1, 5);
    const char* captions[] = {"header lines =", "column with x-values =", "column with y-values ="};
    for (int k = 0; k < 3; ++k) {
      auto* e = new QLineEdit;
      e->setObjectName(m.edits[k]);
      e->setFixedWidth(48);
      grid->addWidget(new QLabel(captions[k]), 2, 2 * k);
      grid->addWidget(e, 2, 2 * k + 1);
    }
    layout->addWidget(group);

    bindings.add({.control = box,
                  .name = m.caption,
                  .setting = is_offset ? &fl_offset : &fl_scale,
                  .kind = field_kind::flag,
                  .follow_up = [this] { update_enabled(); },
                  .run_on_fill = true});
    bindings.add({.control = file,
                  .name = QString(m.what) + " file",
                  .setting = &source.FName,
                  .kind = field_kind::text});
    // The record supplies only the allowed column ranges; header lines are limited to 0..65535
    // whatever the record says.
    const Attr_spec& record = is_offset ? *offset : *scale;
    const setting_ref settings[] = {&source.Header, &source.XColumn, &source.YColumn};
    const field_range ranges[] = {
        {.lo = 0, .hi = 65535}, settings_range(&record.XColumn), settings_range(&record.YColumn)};
    for (int k = 0; k < 3; ++k)
      bindings.add({.control = findChild<QLineEdit*>(m.edits[k]),
                    .name = QString(m.what) + ": " + captions[k],
                    .setting = settings[k],
                    .kind = field_kind::integer,
                    .range = ranges[k]});
    // is_offset is captured by value, so each button opens the picker for its own group.
    connect(set, &QPushButton::clicked, this, [this, is_offset] { pick_file(is_offset); });
  }
  define_temp_parameters();
}

// The file-name field is not touched here and stays disabled; only the button and the three format
// fields follow the switch.
void TFormDataFormatAdvanced::update_enabled() {
  for (const manipulation& m : manipulations) {
    const bool on = findChild<QCheckBox*>(m.check)->isChecked();
    findChild<QPushButton*>(m.button)->setEnabled(on);
    for (const char* e : m.edits) findChild<QLineEdit*>(e)->setEnabled(on);
  }
}

// Does nothing while the switch is off. The picker starts from record.FName, the file in use,
// rather than a file chosen earlier in this showing. If no file is picked, the field keeps its
// text.
void TFormDataFormatAdvanced::pick_file(bool offset_file) {
  const manipulation& m = manipulations[offset_file ? 0 : 1];
  if (!findChild<QCheckBox*>(m.check)->isChecked()) return;
  const Attr_spec& record = offset_file ? *offset : *scale;
  if (const auto picked = choose_spectrum_file(
          offset_file ? "Load offset spectrum" : "Load scaling spectrum", record.FName))
    findChild<QLineEdit*>(m.file)->setText(*picked);
}

// Runs with the working copies as the bindings left them, so a changed file or format reaches
// apply_manipulation_files together with its flag.
void TFormDataFormatAdvanced::apply_extra() {
  apply_manipulation_files(t_ofs, t_scale);
}

}  // namespace kemu::dialogs
