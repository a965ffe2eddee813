/*
 * Builds a group box of check boxes, one per entry of boxes, each bound to the sv flag of its
 * parameter record. Boxes marked visible fill a five-column grid row by row; the others are hidden
 * children of the group outside the layout, so their values pass through unchanged and box_of
 * still finds them. Every box is filled from the settings once all bindings exist.
 */
#include "dialogs/TPopup_Reconstruct.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>
#include <string_view>

#include "core/parameters.h"

namespace kemu::dialogs {
namespace {

// control is the object name, parameter the name looked up with parameter_number, and visible
// decides whether the box enters the grid.
struct reconstruct_box {
  const char* control;
  std::string_view parameter;
  bool visible;
};

// In the order the group shows them; the last seven stand for parameters the window never offers.
constexpr reconstruct_box boxes[] = {
    {"Check_CP", "C[0]", true},
    {"Check_C1", "C[1]", true},
    {"Check_C2", "C[2]", true},
    {"Check_C3", "C[3]", true},
    {"Check_C4", "C[4]", true},
    {"Check_C5", "C[5]", true},
    {"Check_CL", "C_X", true},
    {"Check_CMie", "C_Mie", true},
    {"Check_CY", "C_Y", true},
    {"Check_S", "S", true},
    {"Check_n", "n", true},
    {"Check_TW", "T_W", true},
    {"Check_Q", "Q", true},
    {"Check_fluo", "fluo", true},
    {"Check_rho_L", "rho_L", true},
    {"Check_rho_dd", "rho_dd", true},
    {"Check_rho_ds", "rho_ds", true},
    {"Check_beta", "beta", true},
    {"Check_alpha", "alpha", true},
    {"Check_f_dd", "f_dd", true},
    {"Check_f_ds", "f_ds", true},
    {"Check_H_oz", "H_oz", true},
    {"Check_WV", "WV", true},
    {"Check_f", "f", true},
    {"Check_z", "z", true},
    {"Check_zB", "zB", true},
    {"Check_sun", "sun", true},
    {"Check_view", "view", true},
    {"Check_dphi", "dphi", true},
    {"Check_fA0", "fA[0]", true},
    {"Check_fA1", "fA[1]", true},
    {"Check_fA2", "fA[2]", true},
    {"Check_fA3", "fA[3]", true},
    {"Check_fA4", "fA[4]", true},
    {"Check_fA5", "fA[5]", true},
    {"Check_CD", "C_D", true},
    {"Check_g_dd", "g_dd", true},
    {"Check_g_dsr", "g_dsr", true},
    {"Check_g_dsa", "g_dsa", true},
    {"Check_f_nw", "f_nw", true},
    {"Check_delta_r", "delta_r", false},
    {"Check_alpha_d", "alpha_d", false},
    {"Check_beta_d", "beta_d", false},
    {"Check_gamma_d", "gamma_d", false},
    {"Check_delta_d", "delta_d", false},
    {"Check_dummy", "dummy", false},
    {"Check_test", "test", false},
};
// Row-major placement: the twelfth visible box (shown 11) goes to row 2, column 1, and the 40
// visible boxes fill eight rows.
constexpr int columns = 5;

}  // namespace

TPopup_Reconstruct::TPopup_Reconstruct(QWidget* parent)
    : option_dialog("Reconstruction mode settings", parent) {
  GroupSaveErr = new QGroupBox("Save relative error");
  auto* grid = new QGridLayout(GroupSaveErr);
  int shown = 0;
  for (const reconstruct_box& r : boxes) {
    const int no = parameter_number(r.parameter);
    auto* box = new QCheckBox(QString::fromStdString(par.name[no]));
    box->setObjectName(r.control);
    // box_of finds a box by this property.
    box->setProperty("parameter", no);
    if (r.visible) {
      grid->addWidget(box, shown / columns, shown % columns);
      ++shown;
    } else {
      // Without a layout the box would have no parent; as a hidden child of the group it is
      // unseen, so evaluate keeps its value without checks.
      box->setParent(GroupSaveErr);
      box->hide();
    }
    // A box holds one of two states, so sv values other than 0 and 1 come back as 0.
    bindings.add({.control = box,
                  .name = box->text(),
                  .setting = &parameter(no).sv,
                  .kind = field_kind::flag});
  }
  auto* layout = new QVBoxLayout(page());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(GroupSaveErr);
  define_temp_parameters();
}

// Linear search over all check boxes under the group, hidden ones included; nullptr when no box
// carries that number.
QCheckBox* TPopup_Reconstruct::box_of(int no) const {
  for (QCheckBox* box : GroupSaveErr->findChildren<QCheckBox*>())
    if (box->property("parameter").toInt() == no) return box;
  return nullptr;
}

}  // namespace kemu::dialogs
