#include "main/tools_menu_qt.h"

#include <QMenuBar>

#include "main/menu_items_qt.h"
#include "main/view.h"

namespace kemu {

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

void install_tools_menu(tools_menu&, window_view&, QWidget*) {}

}  // namespace kemu
