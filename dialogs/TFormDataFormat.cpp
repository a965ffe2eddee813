/*
 * Edits the data format: the wavelength grid of computed spectra, the file layout of measurements,
 * batch import and save folders, and a link to the import-manipulation dialog. The constructor
 * copies global settings into members (grid range, flags, wavelength-file settings, the batch mask
 * split into folder and files, the day of year). It then builds the widgets, which later code
 * finds by object name, binds them, and fills the unbound edits. accept assembles the candidate
 * grid from the fields' values and refuses a grid that grid_problem rejects, or a changed grid
 * while an image is shown. apply_extra writes the batch mask and day of year and passes the grid
 * to change_grid.
 */
#include "dialogs/TFormDataFormat.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <tuple>
#include <vector>

#include "core/numbers.h"
#include "core/optics.h"
#include "core/paths.h"
#include "core/platform.h"
#include "core/spectrum_files.h"
#include "dialogs/TFormDataFormatAdvanced.h"
#include "dialogs/choose_spectrum_file.h"
#include "dialogs/option_widgets.h"
#include "gui/platform_qt.h"

namespace kemu::dialogs {
namespace {

// Wavelengths are shown with enough digits for half nanometres (412.5).
constexpr int wavelength_digits = 4;

// The extension, dot included, is taken from the file name alone, so a dot in a folder name does
// not count. "x/s.txt" gives ".txt" and "x.d/data" gives an empty string.
std::string extension_of(const std::string& path) {
  const std::string file = file_name_of(path);
  const std::size_t dot = file.rfind('.');
  return dot == std::string::npos ? std::string() : file.substr(dot);
}

// The control of the grid that `g` changes, and its new value.
std::string grid_change_text(const wavelength_grid& g) {
  const wavelength_grid now = current_grid();
  const auto number = [](double x) { return format_number(x, 7); };
  if (g.from_file != now.from_file)
    return std::string("\"x-values from file\" ") + (g.from_file ? "ticked" : "unticked");
  if (g.resample != now.resample)
    return std::string("\"Resample input spectra using Gaussian function\" ") +
           (g.resample ? "ticked" : "unticked");
  if (g.fwhm != now.fwhm) return "FWHM = " + number(g.fwhm) + " nm";
  if (g.from_file) return "wavelength file " + g.file.FName;
  return "xmin = " + number(g.min) + " nm, xmax = " + number(g.max) +
         " nm, dx = " + number(g.step) + " nm";
}

// Returns the folder with a separator appended, or an empty string when the path has no folder, so
// folder plus file name rebuilds a path.
std::string folder_with_separator(const std::string& path) {
  std::string folder = folder_of(path);
  if (!folder.empty()) folder += path_separator;
  return folder;
}

}  // namespace

TFormDataFormat::TFormDataFormat(QWidget* parent) : option_dialog("Data format", parent) {
  // The checkboxes edit these copies; the global flags change only through change_grid in
  // apply_extra.
  fl_x_file_ = fl_x_file;
  fl_fwhm_ = fl_fwhm;
  // A grid from the wavelength file shows that file's range.
  xxu = fl_x_file ? x_file_min : lambda_min;
  xxo = fl_x_file ? x_file_max : lambda_max;
  // dx always starts from the computed grid's step, even for a file grid.
  dxx = lambda_step;
  t_fwhm0 = fwhm0;
  // The bound edits change t_x, not x_axis; t_x reaches the grid through grid().
  t_x = file_of(*x_axis);
  dir_ldBatch = opened_dir_ = folder_with_separator(mask_ldBatch);
  ext_ldBatch = extension_of(mask_ldBatch);
  files_ldBatch = opened_files_ = file_name_of(mask_ldBatch);
  // Day_b is the edited day; apply_extra writes it only when it is valid.
  Day_b = day_of_year;
  // build_layout must run first: bind_fields and update_enabled look the controls up by object
  // name.
  build_layout();
  bind_fields();
  define_temp_parameters();
  // The batch edits and the manipulation box have no bindings, so they are filled here.
  findChild<QLineEdit*>("EditFilesLoad")->setText(to_qt(files_ldBatch));
  findChild<QLineEdit*>("EditDirRead")->setText(to_qt(dir_ldBatch));
  findChild<QCheckBox*>("CheckManipulate")->setChecked(fl_offset || fl_scale);
  update_enabled();
}

void TFormDataFormat::build_layout() {
  auto* layout = new QVBoxLayout(page());
  layout->setContentsMargins(0, 0, 0, 0);

  auto* grid_group = new QGroupBox(" Wavelengths of calculated spectra ");
  // Rows: 0 range, 1 resampling and FWHM, 2 from-file box, 3 file path and "set", 4 file columns,
  // 5 saving interval.
  auto* g = new QGridLayout(grid_group);
  g->addLayout(line_layout({new_label("xmin ="), new_edit("EditXmin"), new_label("nm"),
                            new_label("xmax ="), new_edit("EditXmax"), new_label("nm"),
                            new_label("dx ="), new_edit("EditDx"), new_label("nm")}),
               0, 0, 1, 2);
  g->addWidget(
      named(new QCheckBox("Resample input spectra using Gaussian function"), "CheckBoxFWHM"), 1, 0);
  g->addLayout(line_layout({new_label("FWHM =", "TextFWHM"), new_edit("EditFWHM"),
                            new_label("nm", "TextFWHMnm")}),
               1, 1);
  auto* xfile = new_edit("EditXfile", 380);
  // The path stays disabled; only ButtonXfile's chooser fills it.
  xfile->setEnabled(false);
  g->addWidget(named(new QCheckBox("x-values from file"), "CheckBoxFile"), 2, 0);
  g->addLayout(line_layout({xfile, named(new QPushButton("set"), "ButtonXfile")}), 3, 0, 1, 2);
  g->addLayout(
      line_layout({new_label("header lines ="), new_edit("EditHeader", 44),
                   new_label("column with x-values ="), new_edit("EditXColumn", 44),
                   new_label("column with FWHM values ="), new_edit("EditFWHMcolumn", 44)}),
      4, 0, 1, 2);
  g->addLayout(line_layout({new_label("Interval for saving data"), new_label("="),
                            new_edit("Edit_dxs", 44), new_label("channels")}),
               5, 0, 1, 2);
  layout->addWidget(grid_group);

  auto* format_group = new QGroupBox(" File format of measurements ");
  auto* f = new QGridLayout(format_group);
  f->addLayout(line_layout({new_label("header lines = "), new_edit("EditHeaderRd", 44),
                            new_label("column with x-values ="), new_edit("EditXRd", 44),
                            new_label("column with y-values ="), new_edit("EditYRd", 44)}),
               0, 0);
  auto* tab_yes = named(new QRadioButton("TAB"), "Radio_tab_yes");
  auto* tab_no =
      named(new QRadioButton("TAB or blanks (max. line length: 256 bytes)"), "Radio_tab_no");
  f->addLayout(line_layout({new_label("columns separated by"), tab_yes, tab_no}), 1, 0);
  auto* deg = named(new QRadioButton("deg (0-90)"), "Radio_deg");
  auto* sr = named(new QRadioButton("sr    (0-pi/2)"), "Radio_sr");
  f->addLayout(line_layout({named(new QCheckBox("sun zenith angle available"), "Check_read_sun"),
                            new_label("line =", "TextLineSun"), new_edit("Edit_line_sun", 40),
                            new_label("column =", "TextColumnSun"), new_edit("Edit_column_sun", 40),
                            new_label("units", "TextUnits"), deg, sr}),
               2, 0);
  f->addLayout(line_layout({named(new QCheckBox("day of year available"), "Check_read_day"),
                            new_label("line =", "TextLineDay"), new_edit("Edit_line_day", 40),
                            new_label("column =", "TextColumnDay"), new_edit("Edit_column_day", 40),
                            new_label("day of year =", "TextDay"), new_edit("Edit_day", 44)}),
               3, 0);
  // Id 1 stands for TAB and for degrees, and 0 for the other choice; the radio bindings store
  // these in fl_tab and fl_sun_unit.
  auto* separators = new QButtonGroup(this);
  separators->setObjectName("SeparatorGroup");
  separators->addButton(tab_yes, 1);
  separators->addButton(tab_no, 0);
  auto* units = new QButtonGroup(this);
  units->setObjectName("UnitGroup");
  units->addButton(deg, 1);
  units->addButton(sr, 0);
  layout->addWidget(format_group);

  auto* batch_group = new QGroupBox(" Batch processing ");
  auto* b = new QGridLayout(batch_group);
  auto* dir_read = new_edit("EditDirRead", 380);
  // The folder is shown disabled; only ButtonDirLoad changes it.
  dir_read->setEnabled(false);
  auto* files_load = new_edit("EditFilesLoad", 70);
  // Only "set" changes the extension.
  files_load->setReadOnly(true);
  auto* dir_save = new_edit("EditDirSave", 380);
  // Disabled, so only ButtonDirSave fills this edit, although it is bound to dir_svInv.
  dir_save->setEnabled(false);
  b->addWidget(named(new QCheckBox("import series of spectra from directory"), "CheckLoad"), 0, 0);
  b->addLayout(line_layout({dir_read, named(new QPushButton("set"), "ButtonDirLoad")}), 1, 0);
  b->addLayout(
      line_layout({new_label("Extension = ", "TextExtension"), files_load,
                   named(new QCheckBox("multiple columns per file"), "Check_multi"),
                   new_label("max. columns =", "TextMaxCol"), new_edit("Edit_max_col", 44)}),
      2, 0);
  b->addWidget(named(new QCheckBox("save analyzed spectra in directory"), "CheckSaveInv"), 3, 0);
  b->addLayout(line_layout({dir_save, named(new QPushButton("set"), "ButtonDirSave")}), 4, 0);
  layout->addWidget(batch_group);

  layout->addLayout(
      line_layout({named(new QCheckBox("manipulate measurements during import"), "CheckManipulate"),
                   named(new QPushButton("set details"), "ButtonManipulate")}));

  // The chooser opens only while "x-values from file" is ticked, starts from x_axis's file, and
  // puts the pick only into the edit.
  connect(findChild<QPushButton*>("ButtonXfile"), &QPushButton::clicked, this, [this] {
    if (!findChild<QCheckBox*>("CheckBoxFile")->isChecked()) return;
    if (const auto picked = choose_spectrum_file("Load file with x-values", x_axis->FName))
      findChild<QLineEdit*>("EditXfile")->setText(*picked);
  });
  connect(findChild<QPushButton*>("ButtonDirLoad"), &QPushButton::clicked, this,
          [this] { ButtonDirLoadClick(); });
  connect(findChild<QPushButton*>("ButtonDirSave"), &QPushButton::clicked, this,
          [this] { ButtonDirSaveClick(); });
  connect(findChild<QPushButton*>("ButtonManipulate"), &QPushButton::clicked, this,
          [this] { ButtonManipulateClick(); });
  // Shows whether a manipulation is on; only "set details" changes it.
  auto* manipulate = findChild<QCheckBox*>("CheckManipulate");
  // A click has already toggled the box; this immediately restores the state given by the flags.
  connect(manipulate, &QCheckBox::clicked, this,
          [manipulate] { manipulate->setChecked(fl_offset || fl_scale); });
}

void TFormDataFormat::bind_fields() {
  // findChild returns null for a name that build_layout did not create.
  auto edit = [this](const char* name) { return findChild<QLineEdit*>(name); };
  auto box = [this](const char* name) { return findChild<QCheckBox*>(name); };
  auto enable_rules = [this] { update_enabled(); };

  // xmin is clamped only from below and xmax only from above.
  bindings.add(
      {.control = edit("EditXmin"),
       .name = "xmin",
       .setting = &xxu,
       .digits = wavelength_digits,
       .range = {.lo = static_cast<double>(lambda_min_limit), .policy = out_of_range::clamp}});
  bindings.add(
      {.control = edit("EditXmax"),
       .name = "xmax",
       .setting = &xxo,
       .digits = wavelength_digits,
       .range = {.hi = static_cast<double>(lambda_max_limit), .policy = out_of_range::clamp}});
  bindings.add({.control = edit("EditDx"),
                .name = "dx",
                .setting = &dxx,
                .range = {.lo = dx_min, .policy = out_of_range::clamp}});
  // enable_rules re-runs update_enabled, so the FWHM row shows or hides with this box.
  bindings.add({.control = box("CheckBoxFWHM"),
                .name = "Resample input spectra using Gaussian function",
                .setting = &fl_fwhm_,
                .kind = field_kind::flag,
                .follow_up = enable_rules});
  bindings.add({.control = edit("EditFWHM"),
                .name = "FWHM",
                .setting = &t_fwhm0,
                .digits = 2,
                .range = {.lo = fwhm_min, .hi = fwhm_max, .policy = out_of_range::clamp}});
  // CheckBoxFileClick refills the range edits from the file range or from the computed grid before
  // it updates the enabling.
  bindings.add({.control = box("CheckBoxFile"),
                .name = "x-values from file",
                .setting = &fl_x_file_,
                .kind = field_kind::flag,
                .follow_up = [this] { CheckBoxFileClick(); }});
  bindings.add({.control = edit("EditXfile"),
                .name = "wavelength file",
                .setting = &t_x.FName,
                .kind = field_kind::text});
  // The wavelength-file column edits write to t_x but take their ranges from x_axis's settings;
  // the FWHM column is stored as YColumn.
  const std::tuple<const char*, const char*, setting_ref, field_range> grid_file_rows[] = {
      {"EditHeader", "header lines", &t_x.Header, {.lo = 0, .hi = 65535}},
      {"EditXColumn", "column with x-values", &t_x.XColumn, settings_range(&x_axis->XColumn)},
      {"EditFWHMcolumn", "column with FWHM values", &t_x.YColumn,
       settings_range(&x_axis->YColumn)}};
  for (const auto& [control, name, setting, range] : grid_file_rows)
    bindings.add({.control = edit(control),
                  .name = name,
                  .setting = setting,
                  .kind = field_kind::integer,
                  .range = range});
  // The saving interval is clamped to at least one channel.
  bindings.add({.control = edit("Edit_dxs"),
                .name = "Interval for saving data",
                .setting = &dxs,
                .kind = field_kind::integer,
                .range = {.lo = 1, .policy = out_of_range::clamp}});

  // The measurement layout is bound straight to measurement's fields, not to dialog copies.
  bindings.add({.control = edit("EditHeaderRd"),
                .name = "measurements: header lines",
                .setting = &measurement->Header,
                .kind = field_kind::integer,
                .range = {.lo = 0}});
  bindings.add({.control = edit("EditXRd"),
                .name = "measurements: column with x-values",
                .setting = &measurement->XColumn,
                .kind = field_kind::integer,
                .range = settings_range(&measurement->XColumn)});
  bindings.add({.control = edit("EditYRd"),
                .name = "measurements: column with y-values",
                .setting = &measurement->YColumn,
                .kind = field_kind::integer,
                .range = settings_range(&measurement->YColumn)});
  bindings.add({.control = findChild<QButtonGroup*>("SeparatorGroup"),
                .name = "columns separated by",
                .setting = &fl_tab,
                .kind = field_kind::radio});
  // Each line/column pair for the sun angle and for the day accepts values from 0 to 255.
  struct line_row {
    const char* control;
    const char* name;
    int* setting;
  };
  const line_row sun_rows[] = {{"Edit_line_sun", "sun zenith angle: line", &Xsun},
                               {"Edit_column_sun", "sun zenith angle: column", &Ysun}};
  const line_row day_rows[] = {{"Edit_line_day", "day of year: line", &Xday},
                               {"Edit_column_day", "day of year: column", &Yday}};
  bindings.add({.control = box("Check_read_sun"),
                .name = "sun zenith angle available",
                .setting = &fl_read_sun,
                .kind = field_kind::flag,
                .follow_up = enable_rules});
  for (const line_row& r : sun_rows)
    bindings.add({.control = edit(r.control),
                  .name = r.name,
                  .setting = r.setting,
                  .kind = field_kind::integer,
                  .range = {.lo = 0, .hi = 255}});
  bindings.add({.control = findChild<QButtonGroup*>("UnitGroup"),
                .name = "units",
                .setting = &fl_sun_unit,
                .kind = field_kind::radio});
  bindings.add({.control = box("Check_read_day"),
                .name = "day of year available",
                .setting = &fl_read_day,
                .kind = field_kind::flag,
                .follow_up = enable_rules});
  for (const line_row& r : day_rows)
    bindings.add({.control = edit(r.control),
                  .name = r.name,
                  .setting = r.setting,
                  .kind = field_kind::integer,
                  .range = {.lo = 0, .hi = 255}});
  // Written only when it lies within 1 to 365.
  bindings.add({.control = edit("Edit_day"),
                .name = "day of year",
                .setting = &Day_b,
                .kind = field_kind::integer});

  bindings.add({.control = box("CheckLoad"),
                .name = "import series of spectra from directory",
                .setting = &flag_readfile,
                .kind = field_kind::flag,
                .follow_up = enable_rules});
  // Ticking this enables the max-columns edit, but only while CheckLoad is also ticked.
  bindings.add({.control = box("Check_multi"),
                .name = "multiple columns per file",
                .setting = &fl_multi,
                .kind = field_kind::flag,
                .follow_up = enable_rules});
  bindings.add({.control = edit("Edit_max_col"),
                .name = "max. columns",
                .setting = &YColMax,
                .kind = field_kind::integer,
                .range = {.lo = 0}});
  bindings.add({.control = box("CheckSaveInv"),
                .name = "save analyzed spectra in directory",
                .setting = &fl_b_SaveInv,
                .kind = field_kind::flag,
                .follow_up = enable_rules});
  bindings.add({.control = edit("EditDirSave"),
                .name = "directory of analyzed spectra",
                .setting = &dir_svInv,
                .kind = field_kind::text});
}

// The rules read the current check states, not the bound settings, so they follow clicks that are
// not yet saved. For example, with CheckLoad off, the extension, "multiple columns" and max
// columns are disabled even if Check_multi is ticked.
void TFormDataFormat::update_enabled() {
  auto on = [this](const char* name) { return findChild<QCheckBox*>(name)->isChecked(); };
  auto enable = [this](std::initializer_list<const char*> names, bool state) {
    for (const char* n : names) findChild<QWidget*>(n)->setEnabled(state);
  };
  const bool from_file = on("CheckBoxFile"), load_all = on("CheckLoad");
  enable({"EditHeader", "EditXColumn", "EditFWHMcolumn", "ButtonXfile"}, from_file);
  // For a file grid, the range and FWHM edits are disabled and the file columns and "set" are
  // enabled; otherwise the reverse.
  enable({"EditXmin", "EditXmax", "EditDx", "EditFWHM"}, !from_file);
  // When resampling is off, the FWHM row is hidden rather than disabled.
  for (const char* n : {"TextFWHM", "EditFWHM", "TextFWHMnm"})
    findChild<QWidget*>(n)->setVisible(on("CheckBoxFWHM"));
  enable({"TextMaxCol", "Edit_max_col"}, on("Check_multi") && load_all);
  enable({"TextLineDay", "Edit_line_day", "TextColumnDay", "Edit_column_day"},
         on("Check_read_day"));
  // The day edit is usable only when the day is not read from the files.
  enable({"TextDay", "Edit_day"}, !on("Check_read_day"));
  enable({"TextLineSun", "Edit_line_sun", "TextColumnSun", "Edit_column_sun", "TextUnits",
          "Radio_deg", "Radio_sr"},
         on("Check_read_sun"));
  enable({"TextExtension", "EditFilesLoad", "Check_multi", "ButtonDirLoad"}, load_all);
  enable({"ButtonDirSave"}, on("CheckSaveInv"));
}

// For a file grid, xmin and xmax show the file's range and dx keeps its text; otherwise the
// computed grid's min, max and step come back. This only sets the edits; the members change when
// the fields are written.
void TFormDataFormat::CheckBoxFileClick() {
  const bool from_file = findChild<QCheckBox*>("CheckBoxFile")->isChecked();
  auto show = [this](const char* name, double v) {
    findChild<QLineEdit*>(name)->setText(
        QString::fromStdString(format_number(v, wavelength_digits)));
  };
  if (from_file) {
    show("EditXmin", x_file_min);
    show("EditXmax", x_file_max);
  } else {
    show("EditXmin", lambda_min);
    show("EditXmax", lambda_max);
    show("EditDx", lambda_step);
  }
  update_enabled();
}

// An empty result means nothing was picked. The folder and extension come from the first file
// picked, and the mask becomes "*" plus that extension, so every file with that extension in the
// folder is imported, not only the ones picked.
void TFormDataFormat::ButtonDirLoadClick() {
  file_dialog d;
  d.title = "Invert files";
  d.initial_folder = dir_ldBatch;
  // The filter is a list of description|pattern pairs: the current extension, forward-calculation
  // files, then all files.
  d.filter = "(*" + ext_ldBatch + ") |*" + ext_ldBatch + "|forward calculation (*." + fwd_ext +
             ")|*." + fwd_ext + "|all files (*.*)|*.*|";
  d.multiple = true;
  const std::vector<std::string> picked = the_platform().open_files(d);
  if (picked.empty()) return;
  dir_ldBatch = folder_with_separator(picked.front());
  ext_ldBatch = extension_of(picked.front());
  files_ldBatch = "*" + ext_ldBatch;
  findChild<QLineEdit*>("EditFilesLoad")->setText(to_qt(files_ldBatch));
  findChild<QLineEdit*>("EditDirRead")->setText(to_qt(dir_ldBatch));
}

void TFormDataFormat::ButtonDirSaveClick() {
  auto* shown = findChild<QLineEdit*>("EditDirSave");
  // An empty result means no folder was chosen, and the edit keeps its text.
  const std::string folder = the_platform().pick_folder(
      "Select directory to save calculated spectra", shown->text().toStdString());
  if (!folder.empty()) shown->setText(to_qt(folder));
}

void TFormDataFormat::ButtonManipulateClick() {
  TFormDataFormatAdvanced details(this);
  // The manipulation settings are written as soon as that dialog is accepted, not when this one
  // is; the checkbox is refreshed either way.
  if (details.exec() == result_ok) details.set_temp_parameters();
  findChild<QCheckBox*>("CheckManipulate")->setChecked(fl_offset || fl_scale);
}

wavelength_grid TFormDataFormat::grid() const {
  // Positional initialisation, so the values follow wavelength_grid's declared member order; the
  // FWHM is narrowed to float.
  return {xxu, xxo, dxx, static_cast<float>(t_fwhm0), fl_x_file_, fl_fwhm_, t_x};
}

void TFormDataFormat::accept() {
  // A true check_fields hands over to option_dialog::accept directly and skips the grid checks.
  if (check_fields()) {
    option_dialog::accept();  // names the field
    return;
  }
  // The grid fields are written only on OK; the table's values tell the grid now.
  wavelength_grid g = grid();
  // Only min, max, step and the from-file flag are taken from the fields; a field without a value
  // leaves the member's value in g. The flag arrives as a double, and any non-zero value means
  // ticked.
  for (int i = 0; i < bindings.size(); ++i) {
    const setting_ref s = bindings.row(i).setting;
    const auto v = bindings.value(i);
    if (!v) continue;
    if (s == setting_ref(&xxu)) g.min = std::get<double>(*v);
    if (s == setting_ref(&xxo)) g.max = std::get<double>(*v);
    if (s == setting_ref(&dxx)) g.step = std::get<double>(*v);
    if (s == setting_ref(&fl_x_file_)) g.from_file = std::get<double>(*v) != 0;
  }
  // An empty problem means the grid is acceptable; otherwise the error is shown and the dialog
  // stays open.
  if (const std::string problem = grid_problem(g); !problem.empty()) {
    the_platform().show_message(message_kind::error, "Error", problem);
    return;
  }
  // The bands of a shown image are fitted as the channels of the grid in use, as the image's
  // layout is kept while it is shown.
  if (flag_image && builds_another_grid(g)) {
    the_platform().show_message(message_kind::error, "Error",
                                "An image is shown (" + hsi_file->FName +
                                    "): its bands are fitted on the wavelength grid " +
                                    "in use, so the grid cannot change (" + grid_change_text(g) +
                                    "). Close the image to change the wavelength grid.");
    return;
  }
  // All checks passed, so the dialog closes with OK.
  option_dialog::accept();
}

void TFormDataFormat::apply_extra() {
  if (dir_ldBatch != opened_dir_ || files_ldBatch != opened_files_)
    mask_ldBatch = dir_ldBatch + files_ldBatch;
  // A day outside 1 to 365 is ignored without a message; the sun distance factor is recomputed
  // only when the day changes.
  if (Day_b >= 1 && Day_b <= 365 && Day_b != day_of_year) {
    day_of_year = Day_b;
    sun_distance_factor = sun_distance_factor_of(day_of_year);
  }
  wavelength_grid g = grid();
  if (flag_2D) {
    // The image's wavelength file gives the grid while it is shown; the range shown from it is not
    // the computed grid of the settings, which comes back when the image closes.
    g.min = lambda_min;
    g.max = lambda_max;
    g.step = lambda_step;
  }
  // change_grid receives the assembled grid, including the resampling flag, the FWHM and the
  // wavelength-file settings.
  change_grid(g);
}

bool run_data_format(QWidget* parent) {
  TFormDataFormat d(parent);
  if (d.exec() != option_dialog::result_ok) return false;
  // The result is false when a field cannot be written.
  return d.set_temp_parameters();
}

}  // namespace kemu::dialogs
