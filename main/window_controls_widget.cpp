/*
 * Creates the spectrum-type list, the Start button, six model check boxes and a label, and
 * connects the list and boxes to handlers that store the global switches. The handlers mostly end
 * in update_GUI, and show_model_boxes then copies the switches back into the controls and shows
 * only the boxes the current spectrum type uses. Because the handlers listen to clicked and
 * activated, setting checks or the index from code does not run them again. place_window_controls
 * stacks the controls with two pairs sharing a row, which works because boxes_of never shows both
 * boxes of a pair.
 */
#include "main/window_controls_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <utility>

#include "core/state.h"
#include "gui/event_guard_qt.h"
#include "gui/view.h"
#include "main/parameter_activity.h"

namespace kemu {

namespace {

// The list holds all ten spectrum types while the window's creation selects the stored one; the
// last two are removed afterwards.
const char* const spectrum_type_items[] = {"Downwelling irradiance",
                                           "Upwelling radiance",
                                           "Remote sensing reflectance",
                                           "Irradiance reflectance",
                                           "Specular reflectance",
                                           "Absorption",
                                           "Attenuation",
                                           "Bottom reflectance",
                                           "Downwelling irradiance (old)",
                                           "Test"};

// Which boxes a spectrum type shows; a condition of the switches for the conditional ones.
struct shown_boxes {
  // Each field tells whether the box of that name is shown.
  bool above, surface, fresnel, shallow, water, radiance;
};
// Example: type 2 with flag_above set and flag_2D set shows the above, surface and shallow boxes
// but hides Fresnel. Type 3 shows only shallow, and types 6, 9 and any other value fall to default
// and show none.
shown_boxes boxes_of(int type) {
  const bool above_no_image = flag_above && !flag_2D;
  switch (type) {
    case 0:
    case 8:
      return {true, false, false, false, false, false};
    case 1:
    case 2:
      return {true, flag_above, above_no_image, true, false, false};
    case 3:
      return {false, false, false, true, false, false};
    case 4:
      return {false, true, above_no_image, false, false, false};
    case 5:
      return {false, false, false, false, true, false};
    case 7:
      return {false, false, false, false, false, true};
    default:
      return {};
  }
}

// Returns a reference, so reading and writing go to the same switch: flag_surf_inv while
// inverting, fl_surf otherwise.
bool& surface_switch() {
  return inverting() ? flag_surf_inv : fl_surf;
}

}  // namespace

window_controls create_window_controls(QWidget* client) {
  window_controls c;
  c.ComboBox = new QComboBox(client);
  c.ComboBox->setObjectName(QStringLiteral("ComboBox"));
  // Items are added in spectrum-type order, so a list index equals the type number stored in
  // spec_type.
  for (const char* item : spectrum_type_items) c.ComboBox->addItem(QString::fromLatin1(item));

  c.StartButton = new QPushButton(QStringLiteral("Start"), client);
  c.StartButton->setObjectName(QStringLiteral("StartButton"));

  const auto check = [client](const char* name, const char* caption) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), client);
    box->setObjectName(QString::fromLatin1(name));
    return box;
  };
  c.CheckShallow = check("CheckShallow", "shallow water");
  c.CheckBoxaW = check("CheckBoxaW", "include pure water");
  c.CheckAbove = check("CheckAbove", "above water");
  c.CheckBoxL = check("CheckBoxL", "radiance sensor");
  c.CheckSurface = check("CheckSurface", "wavelength dependent surface reflections");
  c.CheckFresnel = check("CheckFresnel", "calculate rho_L from viewing angle");

  c.Label_calc_Rbottom =
      new QLabel(QStringLiteral("No fit! Calculation of bottom reflectance activated."), client);
  c.Label_calc_Rbottom->setObjectName(QStringLiteral("Label_calc_Rbottom"));
  c.Label_calc_Rbottom->setStyleSheet(QStringLiteral("color: red"));
  c.Label_calc_Rbottom->hide();  // never shown
  return c;
}

void install_window_controls(window_controls& c, window_view& window,
                             std::function<void()> water_changed, QWidget* owner) {
  QObject::connect(c.ComboBox, &QComboBox::activated, owner, [&window](int index) {
    run_guarded([&] {
      // The index is stored as spec_type without translation.
      spec_type = index;
      window.update_GUI();
    });
  });
  // QCheckBox::clicked comes only from the user, so the setChecked calls in show_model_boxes do
  // not feed back into these handlers.
  const auto on_click = [owner](QCheckBox* box, auto handler) {
    QObject::connect(box, &QCheckBox::clicked, owner,
                     [box, handler](bool) { run_guarded([&] { handler(box->isChecked()); }); });
  };
  QCheckBox* surface = c.CheckSurface;
  on_click(c.CheckAbove, [surface, &window](bool on) {
    flag_above = on;
    // The surface box is hidden at once, before update_GUI refreshes the window.
    if (!on) surface->hide();
    window.update_GUI();
  });
  on_click(c.CheckSurface, [&window](bool on) {
    surface_switch() = on;
    window.update_GUI();
  });
  on_click(c.CheckShallow, [&window](bool on) {
    flag_shallow = on;
    window.update_GUI();
  });
  on_click(c.CheckFresnel, [&window](bool on) {
    flag_Fresnel = on;
    window.update_GUI();
  });
  // The callback is moved into the handler, which calls it after set_active_a instead of calling
  // update_GUI.
  on_click(c.CheckBoxaW, [changed = std::move(water_changed)](bool on) {
    flag_aW = on;
    set_active_a();
    changed();
  });
  // Only flag_L is stored; the window is not refreshed.
  on_click(c.CheckBoxL, [](bool on) { flag_L = on; });
}

void show_model_boxes(const window_controls& c) {
  {
    // The list follows spec_type also when settings were loaded; 8 selects nothing.
    const QSignalBlocker quiet(c.ComboBox);
    // An index at or past the list's count becomes -1, which clears the selection.
    c.ComboBox->setCurrentIndex(spec_type < c.ComboBox->count() ? spec_type : -1);
  }
  c.Label_calc_Rbottom->hide();
  c.CheckAbove->setChecked(flag_above);
  c.CheckSurface->setChecked(surface_switch());
  c.CheckShallow->setChecked(flag_shallow);
  c.CheckBoxaW->setChecked(flag_aW);
  c.CheckBoxL->setChecked(flag_L);
  c.CheckFresnel->setChecked(flag_Fresnel);
  const shown_boxes b = boxes_of(spec_type);
  c.CheckAbove->setVisible(b.above);
  c.CheckSurface->setVisible(b.surface);
  c.CheckFresnel->setVisible(b.fresnel);
  c.CheckShallow->setVisible(b.shallow);
  c.CheckBoxaW->setVisible(b.water);
  c.CheckBoxL->setVisible(b.radiance);
}

void place_window_controls(const window_controls& c, int left, int top) {
  const auto fit = [](QWidget* w, int x, int y) {
    w->setGeometry(x, y, w->sizeHint().width(), w->sizeHint().height());
  };
  // bottom() is the widget's last pixel row, hence the +1. Example: a widget at y 10 and height 20
  // has bottom 29, so a gap of 4 gives 34.
  const auto below = [](const QWidget* w, int gap) { return w->geometry().bottom() + 1 + gap; };
  fit(c.ComboBox, left, top);
  fit(c.StartButton, left, below(c.ComboBox, control_gap));
  fit(c.CheckShallow, left, below(c.StartButton, control_gap));
  // CheckBoxaW shares CheckShallow's row; boxes_of shows the water box for type 5 only and the
  // shallow box for types 1 to 3 only.
  fit(c.CheckBoxaW, left, c.CheckShallow->y());
  fit(c.CheckAbove, left, below(c.CheckShallow, 2));
  // CheckBoxL shares CheckAbove's row; the radiance box is shown for type 7 only, and the above
  // box never is for that type.
  fit(c.CheckBoxL, left, c.CheckAbove->y());
  fit(c.CheckSurface, left, below(c.CheckAbove, 2));
  fit(c.CheckFresnel, left, below(c.CheckSurface, 2));
  fit(c.Label_calc_Rbottom, left, below(c.CheckFresnel, 2));
}

}  // namespace kemu
