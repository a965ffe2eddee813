// "Model options": the equations and parameterisations of the bio-optical model, its constants and
// the input spectrum files that can replace modelled spectra, on ten tabs. Reads the model
// settings; on write_back writes them (the atmosphere and irradiance settings, the model choices,
// the switches, the constants, rho_dd and rho_ds of the forward or the fit values, the file
// settings of aY, aD, bbL, Ed, Ls and R) and prepares the input spectra again.
#pragma once

#include <QHash>
#include <QString>
#include <functional>

#include "dialogs/dialog_bindings.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QTabWidget;

namespace kemu {
class window_view;
}

namespace kemu::dialogs {

class TForm_Models : public option_dialog {
 public:
  explicit TForm_Models(QWidget* parent = nullptr);

  // After OK: writes every field back, reads the input files whose name, header lines or columns
  // changed and prepares the spectra that depend on the changed settings (a file that cannot be
  // read keeps its spectrum and file settings, and its message is shown), then converts the fit
  // ranges to channels. False (nothing written) while a field is invalid.
  bool write_back();

  // Tabs "Atmosphere", "Absorption", "Scattering", "Fluorescence", "Attenuation", "Reflectance",
  // "R_rs", "Surface", "Bottom", "Irradiance".
  QTabWidget* PageControl1 = nullptr;

  // A control by its name ("Edit_P", "CheckUseLs", "RadioGroupR" is the box of a radio group).
  QWidget* control(const QString& name) const { return widgets_.value(name); }
  QButtonGroup* radio_group(const QString& name) const { return radio_groups_.value(name); }

 protected:
  void apply_extra() override;

 private:
  // The enabling routines, each from the current state of the controls.
  void update_enabled();
  void update_E_texts();
  // Keeps the two edits of one setting showing the same text (Lambda_0; the Ed file's two tabs).
  void mirror(const QString& from, const QString& to);
  // The sky measurement boxes and the surface switch after a click on one of them.
  void sky_clicked(const QString& box);
  void choose_file(const QString& button);

  struct plain_row;
  void add_rows(std::initializer_list<plain_row> rows);
  bool checked(const QString& box) const;
  int choice(const QString& group) const;
  template <class T>
  T* add(T* w, const QString& name) {
    w->setObjectName(name);
    widgets_.insert(name, w);
    return w;
  }
  QLineEdit* edit(const QString& name, int width = 70);
  QCheckBox* check(const QString& name, const QString& caption);
  QWidget* label(const QString& name, const QString& caption);
  // A group box of radio buttons with ids 0, 1, ... in `columns` columns.
  QWidget* radios(const QString& name, const QString& title, const QStringList& items,
                  int columns = 1);
  QWidget* file_block(int block);
  void build_atmosphere(QWidget* tab);
  void build_absorption(QWidget* tab);
  void build_scattering(QWidget* tab);
  void build_fluorescence(QWidget* tab);
  void build_attenuation(QWidget* tab);
  void build_reflectance(QWidget* tab);
  void build_R_rs(QWidget* tab);
  void build_surface(QWidget* tab);
  void build_bottom(QWidget* tab);
  void build_irradiance(QWidget* tab);

  // Fields of settings that no single control edits as they are stored.
  double t_Lambda_0 = 0;     // the float Lambda_0, edited on two edits
  int t_bottom_index = 0;    // tbottom_fill + 1
  bool t_nonlinear = false;  // not flag_bX_linear
  bool fl_wv_Surf = false;   // flag_surf_inv in inverse mode, else fl_surf
  bool fl_use_Ls = false;    // flag_use_sky while the surface reflection is wavelength dependent
  bool fl_use_E_d = false;   // flag_use_sky while it is not
  double t_chl_FWHM = 0;     // 2.355 chl_sig
  bool fwhm_typed_last = false;
  QHash<QString, QWidget*> widgets_;
  QHash<QString, QButtonGroup*> radio_groups_;
};

// The Options menu's "Models": shows the dialog (owner: the main window's widget) and, on OK,
// writes it back and brings the main window up to date (update_GUI). True when the settings were
// written.
bool open_model_options(window_view& window, QWidget* owner);

}  // namespace kemu::dialogs
