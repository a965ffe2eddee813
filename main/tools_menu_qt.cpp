/*
 * Builds the Tools menu and wires each of its items to a handler through one table. Each table
 * entry holds a pointer to a tools_menu member, a handler and whether the command is a long
 * calculation. install_tools_menu reads the actions through those pointers, so create_tools_menu
 * must run first. Calculations are connected with connect_calculation and the other commands with
 * connect_guarded.
 */
#include "main/tools_menu_qt.h"

#include <QAction>
#include <QMenuBar>

#include "core/state.h"
#include "dialogs/TFormRbottom.h"
#include "gui/event_guard_qt.h"
#include "gui/view.h"
#include "image/analysis_tools.h"
#include "image/averaged_spectra.h"
#include "image/image_window.h"
#include "image/result_image.h"
#include "main/image_difference.h"
#include "main/menu_items_qt.h"

namespace kemu {
namespace {

// The plot follows the dialog also after Cancel.
void RbottomClick(window_view& window, QWidget* owner) {
  {
    // The inner block destroys the dialog before plot_options_changed runs.
    dialogs::TFormRbottom d(owner);
    // update_GUI runs only on OK and only when set_temp_parameters returns true; Cancel skips it.
    if (d.exec() == dialogs::option_dialog::result_ok && d.set_temp_parameters())
      window.update_GUI();
  }
  window.plot_options_changed();
}

struct command {
  // A pointer to member lets the one table serve whichever tools_menu install_tools_menu is given.
  QAction* tools_menu::*item;
  void (*handler)(window_view&, QWidget*);
  bool calculates;  // a long run: input is held off, the Pause key stops it
};

const command commands[] = {
    {&tools_menu::Rbottom, RbottomClick, false},
    {&tools_menu::BSQBIL1, [](window_view&, QWidget*) { BSQtoBIL(hsi_file->FName); }, true},
    {&tools_menu::regression1, [](window_view&, QWidget*) { regression_command(); }, true},
    {&tools_menu::CalVal1, [](window_view&, QWidget*) { CalVal_command(); }, false},
    {&tools_menu::Subtract1, [](window_view&, QWidget*) { Subtract1Click(); }, true},
    {&tools_menu::averagespectra1, [](window_view&, QWidget*) { average_spectra_command(); }, true},
    {&tools_menu::heatmap1, [](window_view&, QWidget*) { heatmap_command(); }, false},
    {&tools_menu::statistics1, [](window_view&, QWidget*) { statistics_command(); }, false},
    {&tools_menu::banddemo1,
     [](window_view&, QWidget*) {
       // With no image window (Format_2D null) the item does nothing.
       if (Format_2D != nullptr) Format_2D->Explore_bands();
     },
     false},
};

}  // namespace

tools_menu create_tools_menu(QMenuBar* bar) {
  tools_menu m;
  m.Tools = add_menu(bar, "Tools", "&Tools");
  m.Rbottom = add_item(m.Tools, "Rbottom", "derive bottom reflectance");
  m.BSQBIL1 = add_item(m.Tools, "BSQBIL1", "BSQ > BIL");
  m.regression1 = add_item(m.Tools, "regression1", "regression");
  m.CalVal1 = add_item(m.Tools, "CalVal1", "CalVal");
  m.Subtract1 = add_item(m.Tools, "Subtract1", "Subtract HSI");
  m.averagespectra1 = add_item(m.Tools, "averagespectra1", "average spectra");
  m.heatmap1 = add_item(m.Tools, "heatmap1", "heatmap");
  m.statistics1 = add_item(m.Tools, "statistics1", "statistics");
  m.banddemo1 = add_item(m.Tools, "banddemo1", "explore bands");
  return m;
}

void install_tools_menu(tools_menu& m, window_view& window, QWidget* owner) {
  for (const command& c : commands) {
    // The handler is copied into the slot, but window is captured by reference, so it must outlive
    // the menu's connections.
    auto run = [h = c.handler, &window, owner] { h(window, owner); };
    if (c.calculates)
      connect_calculation(m.*c.item, &QAction::triggered, owner, run);
    else
      connect_guarded(m.*c.item, &QAction::triggered, owner, run);
  }
}

}  // namespace kemu
