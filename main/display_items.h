// The Display menu as data: every item with the spectrum record it shows and the rule that decides
// whether it is offered, the submenus and which of their items make them visible, and update_Menu
// as a function of the state (a record counts as defined while its caption is not empty). The
// window builds its menu from these tables. Reads the spectrum records, fl_fwhm and pEd, and which
// records a change of the grid cleared (model/state_preparation.h).
#pragma once

#include <string>
#include <vector>

#include "core/state.h"

namespace kemu {

enum class item_rule {
  always,     // never hidden by the menu
  defined,    // visible while its record is defined
  hidden,     // hidden at start and on every opening
  fwhm,       // visible while the channels have bandwidths (fl_fwhm)
  depth,      // defined, and its caption names pEd
  separator,  // a line
};
enum class submenu_rule {
  kept,    // never touched by the menu
  any,     // visible when one of its counted items is
  hidden,  // always hidden
};

struct display_submenu {
  const char* name;
  const char* caption;
  submenu_rule rule;
};
// The submenus in menu order.
const std::vector<display_submenu>& display_submenus();

struct display_item {
  int submenu;  // index into display_submenus(), -1 for the menu itself
  const char* name;
  const char* caption;
  Attr_spec* (*record)();  // nullptr for separators and the matrices
  item_rule rule;
  bool counted = true;  // makes its submenu visible
  bool matrix = false;  // an excitation-emission matrix, shown as an image
};
// Every item in menu order; an item whose submenu is -1 follows the submenus.
const std::vector<display_item>& display_items();

// update_Menu for one item: whether the menu offers it now.
bool item_offered(const display_item& item);
// An item whose record was cleared when the grid changed (made_on_replaced_grid): the menu shows
// it disabled, its caption saying why, until the record is computed on the grid in use.
bool item_of_replaced_grid(const display_item& item);
// update_Menu for one submenu: whether it is offered now (kept submenus are); an item of the
// replaced grid counts.
bool submenu_offered(int submenu);
// What the caption of an item of the replaced grid adds.
constexpr const char* replaced_grid_word = " (of the previous wavelength grid)";
// The caption of the item now ("10 % depth" for the depth item), with replaced_grid_word for an
// item of the replaced grid.
std::string item_caption(const display_item& item);

}  // namespace kemu
