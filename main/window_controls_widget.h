// The main window's own controls in the band under the plot: the spectrum-type list, the Start
// button, the six model check boxes and the hidden bottom-reflectance label; their handlers, which
// store the switches and bring the window up to date; and which boxes each spectrum type shows.
// Reads and writes spec_type, flag_above, flag_surf_inv / fl_surf, flag_shallow, flag_aW, flag_L,
// flag_Fresnel.
#pragma once

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace kemu {

class window_view;

struct window_controls {
  // Spectrum types 0..7. User changes arrive through QComboBox::activated, since the list also
  // changes its index when the program removes items.
  QComboBox* ComboBox = nullptr;
  QPushButton* StartButton = nullptr;
  QCheckBox* CheckAbove = nullptr;
  QCheckBox* CheckSurface = nullptr;
  QCheckBox* CheckShallow = nullptr;
  QCheckBox* CheckBoxaW = nullptr;
  QCheckBox* CheckBoxL = nullptr;
  QCheckBox* CheckFresnel = nullptr;
  QLabel* Label_calc_Rbottom = nullptr;
};

// The controls on client; the list holds all ten spectrum types.
window_controls create_window_controls(QWidget* client);
// Connects the list and the check boxes to the handlers, which react to the user's clicks only.
// Every handler but those of "include pure water" and "radiance sensor" ends with
// window.update_GUI(); "include pure water" runs the activity of absorption spectra and then
// water_changed (the parameter panel shows the rows again).
void install_window_controls(window_controls& c, window_view& window,
                             std::function<void()> water_changed, QWidget* owner);
// The list's item of spec_type, the boxes' checks from the switches and the boxes of spec_type
// shown, the others hidden.
void show_model_boxes(const window_controls& c);
// Lays the controls out downwards from (left, top).
void place_window_controls(const window_controls& c, int left, int top);

}  // namespace kemu
