#include "main/options_menu_qt.h"

#include <QAction>
#include <QMenuBar>

#include "core/platform.h"
#include "core/reflection_factors.h"
#include "core/state.h"
#include "dialogs/TFormData.h"
#include "dialogs/TFormDataFormat.h"
#include "dialogs/TFormDir.h"
#include "dialogs/TFormDisplay.h"
#include "dialogs/TFormGeneral.h"
#include "dialogs/TForm_Models.h"
#include "dialogs/TPopup_FitTuning.h"
#include "dialogs/TPopup_Fitparameters.h"
#include "dialogs/TPopup_Reconstruct.h"
#include "gui/event_guard_qt.h"
#include "gui/view.h"
#include "image/image_options_window.h"
#include "image/image_view.h"
#include "main/menu_items_qt.h"
#include "model/state_preparation.h"

namespace kemu {
namespace {

using dialogs::option_dialog;

// Shows d modally; true when it was confirmed and every field written.
bool confirmed(option_dialog& d) {
  return d.exec() == option_dialog::result_ok && d.set_temp_parameters();
}

// A new sun start value moves the reflection factors that follow it.
void Definefitparameters1Click(window_view& window, QWidget* owner) {
  dialogs::TPopup_Fitparameters d(owner);
  const double sun_before = sun.actual;
  if (!confirmed(d)) return;
  if (sun.actual != sun_before) follow_sun(&Fitparameters::actual);
  window.parameters_changed();
}

// The window follows the dialog also after Cancel.
void Reconstructionmode1Click(window_view& window, QWidget* owner) {
  {
    dialogs::TPopup_Reconstruct d(owner);
    confirmed(d);
  }
  window.update_GUI();
}

void Directories1Click(window_view&, QWidget* owner) {
  dialogs::TFormDir d(owner);
  confirmed(d);
}

// The plot follows the dialog also after Cancel.
void Display1Click(window_view& window, QWidget* owner) {
  {
    dialogs::TFormDisplay d(owner);
    confirmed(d);
  }
  window.plot_options_changed();
}

// The resampling is the user's also while an image is shown: a change stays when it closes. A new
// grid leaves no curve in the plot.
void Dataformatnew1Click(window_view& window, QWidget* owner) {
  const bool resampled = fl_fwhm;
  if (!dialogs::run_data_format(owner)) return;
  if (flag_2D && fl_fwhm != resampled) saved_fl_fwhm = fl_fwhm;
  window.update_GUI();
}

// The factors act while the input spectra are read, so they are read again; what could not be
// read is said, and the program goes on with what was.
void General1Click(window_view& window, QWidget* owner) {
  dialogs::TFormGeneral d(owner);
  if (!confirmed(d)) return;
  if (const std::string problem = prepare_model(); !problem.empty())
    the_platform().show_message(message_kind::warning, "", problem);
  window.update_GUI();
}

struct command {
  QAction* options_menu::*item;
  void (*handler)(window_view&, QWidget*);
};

// The dialogs that write and follow up their settings themselves are opened by their own
// functions.
const command commands[] = {
    {&options_menu::Models1, [](window_view& w, QWidget* o) { dialogs::open_model_options(w, o); }},
    {&options_menu::Data1, [](window_view&, QWidget* o) { dialogs::open_forward_settings(o); }},
    {&options_menu::Fittuning1, [](window_view&, QWidget* o) { dialogs::run_fit_tuning(o); }},
    {&options_menu::Definefitparameters1, Definefitparameters1Click},
    {&options_menu::Reconstructionmode1, Reconstructionmode1Click},
    {&options_menu::Dataformatnew1, Dataformatnew1Click},
    {&options_menu::Directories1, Directories1Click},
    {&options_menu::Display1, Display1Click},
    {&options_menu::General1, General1Click},
    {&options_menu::Opt_2D, [](window_view&, QWidget* o) { run_image_options(o); }},
};

}  // namespace

options_menu create_options_menu(QMenuBar* bar) {
  options_menu m;
  m.Bearbeiten1 = add_menu(bar, "Bearbeiten1", "&Options");
  m.Models1 = add_item(m.Bearbeiten1, "Models1", "&Models");
  m.Data1 = add_item(m.Bearbeiten1, "Data1", "&Forward calculation");
  m.Inverscalculation1 = add_menu(m.Bearbeiten1, "Inverscalculation1", "&Invers calculation");
  m.Fittuning1 = add_item(m.Inverscalculation1, "Fittuning1", "Fit  &tuning");
  m.Definefitparameters1 =
      add_item(m.Inverscalculation1, "Definefitparameters1", "Fit &parameters");
  m.Reconstructionmode1 =
      add_item(m.Inverscalculation1, "Reconstructionmode1", "&Reconstruction mode");
  m.Dataformatnew1 = add_item(m.Bearbeiten1, "Dataformatnew1", "Data format");
  m.Directories1 = add_item(m.Bearbeiten1, "Directories1", "Directories");
  m.Display1 = add_item(m.Bearbeiten1, "Display1", "&Display");
  m.General1 = add_item(m.Bearbeiten1, "General1", "&General");
  m.Opt_2D = add_item(m.Bearbeiten1, "Opt_2D", "2D");
  return m;
}

void install_options_menu(options_menu& m, window_view& window, QWidget* owner) {
  for (const command& c : commands)
    connect_guarded(m.*c.item, &QAction::triggered, owner,
                    [h = c.handler, &window, owner] { h(window, owner); });
}

}  // namespace kemu
