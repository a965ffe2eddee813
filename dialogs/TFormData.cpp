/*
 * Builds the forward-calculation settings page. It has a radiometric-resolution row, three alike
 * error groups (noise, offset, scale) built in one loop from group_texts, and a save-spectra box.
 * Each control is added to bindings with the setting it edits, the name used in problem messages,
 * a kind, and optionally a range and a follow_up that re-runs the enabling rules.
 * define_temp_parameters is called once every binding exists. write_back snapshots the three
 * records' file settings, writes the fields, then reloads the changed files and shows their
 * problems; open_forward_settings calls it only after OK.
 */
#include "dialogs/TFormData.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <string>

#include "core/input_spectra_update.h"
#include "dialogs/choose_spectrum_file.h"

namespace kemu::dialogs {
namespace {

// What differs between the three error groups.
struct group_text {
  // check_name is the checkbox's object name; check_caption is its visible text and also the name
  // of its flag binding.
  const char* check_name;
  const char* check_caption;
  const char* stem;  // Radio_<stem>_constant, Edit_<stem>_file, Button_set_<stem>file, ...
  const char* value_text_name;
  const char* value_caption;
  const char* value_edit_name;
  const char* value_name;  // how a problem names the value
  // Title of the file chooser opened by the group's "set" button.
  const char* load_title;
};

// The order is noise, offset, scale; the constructor's parallel arrays and choose_file's records
// use the same index g, so the orders must match.
constexpr group_text group_texts[] = {
    {"Check_Noise", "include Gaussian distributed noise", "noise", "TextStdDev",
     "StdDev =", "EditNoise", "noise standard deviation", "Load noise file"},
    {"Check_offset", "add offset", "offset", "Text_offset", "Offset =", "Edit_offset", "offset",
     "Load offset file"},
    {"Check_scale", "multiply scale factor", "scale", "Text_scale", "Scale =", "Edit_scale",
     "scale factor", "Load scale file"},
};

// Index k labels the header, x_column and y_column edits of each group, in that order.
constexpr const char* column_captions[] = {
    "header lines =", "column with x-values =", "column with noise values ="};

// Gives the edit an object name and a fixed pixel width.
QLineEdit* edit_named(const QString& name, int width) {
  auto* e = new QLineEdit;
  e->setObjectName(name);
  e->setFixedWidth(width);
  return e;
}

}  // namespace

TFormData::TFormData(QWidget* parent) : option_dialog("Forward calculation settings", parent) {
  setObjectName("FormData");
  // The parallel arrays are indexed by group number in group_texts order, so group g binds to its
  // own record, on flag, constant flag and value.
  Attr_spec* const records[] = {noise, offset, scale};
  bool* const on_flags[] = {&fl_noise, &fl_offset, &fl_scale};
  bool* const constant_flags[] = {&fl_noise_c, &fl_offset_c, &fl_scale_c};
  double* const values[] = {&noise_value, &ofs_value, &scale_value};

  auto* errors = new QGroupBox(" Add errors ");
  auto* errors_layout = new QVBoxLayout(errors);
  auto* radiom_row = new QHBoxLayout;
  Check_Radiom = new QCheckBox("reduce radiometric resolution");
  Check_Radiom->setObjectName("Check_Radiom");
  EditRadiom = edit_named("EditRadiom", 90);
  radiom_row->addWidget(Check_Radiom);
  radiom_row->addWidget(EditRadiom);
  radiom_row->addStretch();
  errors_layout->addLayout(radiom_row);

  // follow_up enables the step edit only while the box is ticked.
  bindings.add({.control = Check_Radiom,
                .name = "reduce radiometric resolution",
                .setting = &fl_radiom,
                .kind = field_kind::flag,
                .follow_up = [this] { EditRadiom->setEnabled(Check_Radiom->isChecked()); },
                .run_on_fill = true});
  // A step of 0 or below would divide by zero.
  bindings.add({.control = EditRadiom,
                .name = "radiometric resolution step",
                .setting = &dynamics,
                .kind = field_kind::double_number,
                .digits = exact_digits,
                .range = {1e-12, 1e300, out_of_range::clamp}});

  // Each pass builds one group's widgets, lays them out, binds them and connects its "set" button.
  for (int g = 0; g < 3; ++g) {
    const group_text& t = group_texts[g];
    const QString stem = t.stem;
    error_group& e = groups[static_cast<std::size_t>(g)];
    e.group = new QGroupBox;
    e.group->setObjectName(QString("Group_") + stem);
    auto* grid = new QGridLayout(e.group);
    e.check = new QCheckBox(t.check_caption);
    e.check->setObjectName(t.check_name);
    e.constant = new QRadioButton("constant");
    e.constant->setObjectName("Radio_" + stem + "_constant");
    e.from_file = new QRadioButton("wavelength dependent, from file");
    e.from_file->setObjectName("Radio_" + stem + "_from_file");
    // The button group's parent is the dialog, so it is freed with the dialog. Id 1 marks
    // "constant" and 0 "from file", which matches the sense of the fl_*_c flag bound to this group
    // below.
    e.choice = new QButtonGroup(this);
    e.choice->addButton(e.constant, 1);
    e.choice->addButton(e.from_file, 0);
    e.value_text = new QLabel(t.value_caption);
    e.value_text->setObjectName(t.value_text_name);
    e.value = edit_named(t.value_edit_name, 90);
    e.file = new QLineEdit;
    e.file->setObjectName("Edit_" + stem + "_file");
    // The path is filled only by the chooser behind "set", not by typing.
    e.file->setReadOnly(true);
    e.file->setMinimumWidth(380);
    e.set = new QPushButton("set");
    e.set->setObjectName("Button_set_" + stem + "file");
    for (int k = 0; k < 3; ++k) {
      e.column_texts[static_cast<std::size_t>(k)] = new QLabel(column_captions[k]);
      // For noise the labels are named Text_noisefile, Text_noisefile1 and Text_noisefile2.
      e.column_texts[static_cast<std::size_t>(k)]->setObjectName(
          "Text_" + stem + "file" + (k == 0 ? QString() : QString::number(k)));
    }
    e.header = edit_named("Edit_Header_" + stem + "file", 50);
    e.x_column = edit_named("Edit_X_" + stem + "file", 50);
    e.y_column = edit_named("Edit_Y_" + stem + "file", 50);

    // Grid rows: 0 checkbox, 1 constant radio with value, 2 from-file radio, 3 path with "set", 4
    // the three label/edit pairs across columns 0 to 5.
    grid->addWidget(e.check, 0, 0, 1, 6);
    auto* constant_row = new QHBoxLayout;
    constant_row->addWidget(e.constant);
    constant_row->addSpacing(20);
    constant_row->addWidget(e.value_text);
    constant_row->addWidget(e.value);
    constant_row->addStretch();
    grid->addLayout(constant_row, 1, 0, 1, 6);
    grid->addWidget(e.from_file, 2, 0, 1, 6);
    auto* file_row = new QHBoxLayout;
    file_row->addWidget(e.file, 1);
    file_row->addWidget(e.set);
    grid->addLayout(file_row, 3, 0, 1, 6);
    QLineEdit* const column_edits[] = {e.header, e.x_column, e.y_column};
    for (int k = 0; k < 3; ++k) {
      // Label k goes in column 2k and its edit in column 2k+1, so k = 2 uses columns 4 and 5.
      grid->addWidget(e.column_texts[static_cast<std::size_t>(k)], 4, 2 * k, Qt::AlignRight);
      grid->addWidget(column_edits[k], 4, 2 * k + 1);
    }
    errors_layout->addWidget(e.group);

    // g is captured by value, so each group's handler updates its own group after the loop ends.
    const auto update = [this, g] { update_group(g); };
    bindings.add({.control = e.check,
                  .name = t.check_caption,
                  .setting = on_flags[g],
                  .kind = field_kind::flag,
                  .follow_up = update,
                  .run_on_fill = true});
    // A change of the radio choice runs the same update, switching between the value controls and
    // the file controls.
    bindings.add({.control = e.choice,
                  .name = QString(t.check_caption) + ": constant or from file",
                  .setting = constant_flags[g],
                  .kind = field_kind::radio,
                  .follow_up = update});
    bindings.add({.control = e.value,
                  .name = t.value_name,
                  .setting = values[g],
                  .kind = field_kind::double_number,
                  .digits = exact_digits});
    // The record's FName, Header, XColumn and YColumn are bound directly, so write_back changes
    // the record itself and can compare it with its snapshot.
    Attr_spec* r = records[g];
    const QString file_name = stem + " file";
    bindings.add(
        {.control = e.file, .name = file_name, .setting = &r->FName, .kind = field_kind::text});
    bindings.add({.control = e.header,
                  .name = "header lines of the " + file_name,
                  .setting = &r->Header,
                  .kind = field_kind::integer,
                  .range = {0, 65535}});
    bindings.add({.control = e.x_column,
                  .name = "x column of the " + file_name,
                  .setting = &r->XColumn,
                  .kind = field_kind::integer,
                  .range = settings_range(&r->XColumn)});
    bindings.add({.control = e.y_column,
                  .name = "y column of the " + file_name,
                  .setting = &r->YColumn,
                  .kind = field_kind::integer,
                  .range = settings_range(&r->YColumn)});
    // The chooser only fills the edit; the record's FName changes when the fields are written
    // back.
    connect(e.set, &QPushButton::clicked, this, [this, g] { choose_file(g); });
  }

  auto* save = new QGroupBox(" Save spectra ");
  auto* save_layout = new QVBoxLayout(save);
  CheckSvFw = new QCheckBox("save all spectra");
  CheckSvFw->setObjectName("CheckSvFw");
  save_layout->addWidget(CheckSvFw);
  auto* table_row = new QHBoxLayout;
  CheckSvTable = new QCheckBox("if N <");
  CheckSvTable->setObjectName("CheckSvTable");
  // A series of more spectra than the plot has curve slots is saved spectrum by spectrum.
  NMax = new QLabel(QString::number(n_curve_slots + 1));
  NMax->setObjectName("NMax");
  // With zero spacing the checkbox, NMax and the label read as one sentence; if n_curve_slots were
  // 20, NMax would show 21.
  table_row->setSpacing(0);
  table_row->addWidget(CheckSvTable);
  table_row->addSpacing(6);
  table_row->addWidget(NMax);
  table_row->addWidget(new QLabel(", save all spectra in a single table"));
  table_row->addStretch();
  save_layout->addLayout(table_row);
  bindings.add({.control = CheckSvFw,
                .name = "save all spectra",
                .setting = &fl_b_SaveFwd,
                .kind = field_kind::flag});
  bindings.add({.control = CheckSvTable,
                .name = "save all spectra in a single table",
                .setting = &fl_sv_table,
                .kind = field_kind::flag});

  auto* layout = new QVBoxLayout(page());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(errors);
  layout->addWidget(save);
  define_temp_parameters();
}

// With the checkbox off, every control in the group except the checkbox is disabled. With it on,
// "constant" enables the value label and edit, and "from file" enables the path, "set", and the
// column labels and edits. For example, on and from file leaves the value edit disabled.
void TFormData::update_group(int g) {
  const error_group& e = groups[static_cast<std::size_t>(g)];
  const bool on = e.check->isChecked();
  const bool constant = e.constant->isChecked();
  e.value_text->setEnabled(on && constant);
  e.value->setEnabled(on && constant);
  e.constant->setEnabled(on);
  e.from_file->setEnabled(on);
  // The casts give the initializer list a single element type, QWidget*.
  for (QWidget* w : {static_cast<QWidget*>(e.file), static_cast<QWidget*>(e.set),
                     static_cast<QWidget*>(e.header), static_cast<QWidget*>(e.x_column),
                     static_cast<QWidget*>(e.y_column)})
    w->setEnabled(on && !constant);
  for (QLabel* l : e.column_texts) l->setEnabled(on && !constant);
}

// records follows the group_texts order. When no file is chosen, the edit is left as it was.
void TFormData::choose_file(int g) {
  const Attr_spec* const records[] = {noise, offset, scale};
  if (const auto chosen = choose_spectrum_file(group_texts[g].load_title, records[g]->FName))
    groups[static_cast<std::size_t>(g)].file->setText(*chosen);
}

// The snapshot must be taken before set_temp_parameters; taken afterwards, it would equal the new
// settings and no changed file would be found. If set_temp_parameters fails, the function returns
// false before any file is read.
bool TFormData::write_back() {
  const std::vector<file_before> before = files_now({noise, offset, scale});
  if (!set_temp_parameters()) return false;
  const std::vector<std::string> problems = reload_changed_files(before);
  show_file_problems(problems);
  return true;
}

// Short-circuit: write_back runs only when exec returned result_ok. Otherwise the result is false
// and nothing is written.
bool open_forward_settings(QWidget* parent) {
  TFormData d(parent);
  return d.exec() == option_dialog::result_ok && d.write_back();
}

}  // namespace kemu::dialogs
