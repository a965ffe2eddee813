#include "dialogs/TFormDir.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/codepage.h"
#include "core/paths.h"
#include "core/platform.h"

namespace kemu::dialogs {
namespace {

constexpr int narrowest = 500;

// "*.txt" -> ".txt"; "*" -> "".
std::string extension_of(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

// Where the picker opens for a field: its folder as the runs resolve it (empty: the program's
// folder), or the nearest folder above it that exists, since a result folder is made by the first
// run and a missing one would send the picker to the working directory.
std::string picker_start(const std::string& field) {
  std::string folder = field.empty() ? program_folder : resolve_path(field);
  while (!folder.empty() && !folder_exists(folder)) {
    const std::string parent = folder_of(folder);
    if (parent == folder) break;
    folder = parent;
  }
  return folder.empty() ? program_folder : folder;
}

}  // namespace

TFormDir::TFormDir(QWidget* parent) : option_dialog("Directories", parent) {
  // Masks written with '\' or '/' both split at their last separator.
  dir_ldBatch = folder_of(mask_ldBatch);
  ext_ldBatch = extension_of(file_name_of(mask_ldBatch));
  shown_dir_ldBatch = dir_ldBatch;

  struct folder_row {
    QLineEdit*& edit;
    QPushButton*& button;
    const char* edit_name;
    const char* button_name;
    const char* caption;
    std::string* folder;
    QGridLayout* grid;
  };
  auto* read = new QGroupBox("Read spectra");
  auto* save = new QGroupBox("Save results");
  auto* read_grid = new QGridLayout(read);
  auto* save_grid = new QGridLayout(save);
  folder_row rows[] = {
      {EditFilesLoad, ButtonDirLoad, "EditFilesLoad", "ButtonDirLoad", "Inversion:", &dir_ldBatch,
       read_grid},
      {EditDirSaveFw, ButtonDirSaveFw, "EditDirSaveFw", "ButtonDirSaveFw",
       "Forward calculations:", &dir_svFwd, save_grid},
      {EditDirSaveInv, ButtonDirSaveInv, "EditDirSaveInv", "ButtonDirSaveInv",
       "Spectra fit:", &dir_svInv, save_grid},
      {EditDirSaveFit, ButtonDirSaveFit, "EditDirSaveFit", "ButtonDirSaveFit",
       "Image fit:", &dir_svFit, save_grid},
  };
  for (folder_row& r : rows) {
    r.edit = new QLineEdit;
    r.edit->setObjectName(r.edit_name);
    r.button = new QPushButton("set");
    r.button->setObjectName(r.button_name);
    const int line = r.grid->rowCount();
    r.grid->addWidget(new QLabel(r.caption), line, 0);
    r.grid->addWidget(r.edit, line, 1);
    r.grid->addWidget(r.button, line, 2);
    r.grid->setColumnStretch(1, 1);
    r.grid->setColumnMinimumWidth(0, 150);
    bindings.add(
        {.control = r.edit, .name = r.caption, .setting = r.folder, .kind = field_kind::text});
    QLineEdit* edit = r.edit;
    connect(r.button, &QPushButton::clicked, this, [edit] {
      const std::string chosen = the_platform().pick_folder(
          "Select folder", picker_start(utf8_to_cp1252(edit->text().toStdString())));
      if (!chosen.empty()) edit->setText(QString::fromStdString(cp1252_to_utf8(chosen)));
    });
  }
  // Result folders are chosen with their buttons only; their fields have the dialog's background
  // so that they do not look as if typing could change them.
  for (QLineEdit* e : {EditDirSaveFw, EditDirSaveInv, EditDirSaveFit}) {
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    QPalette look = e->palette();
    look.setColor(QPalette::Base, look.color(QPalette::Window));
    e->setPalette(look);
  }
  auto* layout = new QVBoxLayout(page());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(read);
  layout->addWidget(save);
  setMinimumWidth(narrowest);
  resize(std::max(dir_dialog_width, narrowest), sizeHint().height());
  define_temp_parameters();
}

void TFormDir::apply_extra() {
  // An unchanged folder keeps the mask as it was written.
  if (dir_ldBatch != shown_dir_ldBatch) mask_ldBatch = join_path(dir_ldBatch, "*" + ext_ldBatch);
}

void TFormDir::resizeEvent(QResizeEvent* e) {
  option_dialog::resizeEvent(e);
  // The width the user gives the dialog is kept for its next opening.
  if (isVisible()) dir_dialog_width = e->size().width();
}

}  // namespace kemu::dialogs
