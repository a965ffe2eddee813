/*
 * A dialog for the hyperspectral image settings: layout, x and y scales, preview bands, look-up
 * table, mask and the preview during inverse modeling. The constructor copies the settings that
 * decide redrawing into members before anything can change, builds the groups and binds most
 * controls to settings through bindings. The two lists, the green and red bands and the look-up
 * table are written only in apply_extra. apply_extra compares the new settings with the copies to
 * set fl_import_2D and fl_redraw_2D, which show_image_options uses to reload planes, mask and
 * picture. run_image_options chains these steps.
 */
#include "image/image_options_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <array>
#include <climits>

#include "core/codepage.h"
#include "core/colour_table.h"
#include "core/parameters.h"
#include "core/paths.h"
#include "core/platform.h"
#include "core/state.h"
#include "dialogs/option_widgets.h"
#include "image/image_file.h"
#include "image/image_window.h"
#include "image/result_display.h"

namespace kemu {
namespace {

using namespace dialogs;

// The data types of the list, in its order.
constexpr std::array<int, 5> data_types = {1, 2, 3, 4, 12};
// Item i describes data_types[i]; the combo index is turned into a type through that array, so
// both must keep one order.
const char* const data_type_items[] = {"1: 8-bit byte", "2: 16-bit signed integer",
                                       "3: 32-bit signed long integer", "4: 32-bit floating point",
                                       "12: 16-bit unsigned integer"};

// Strings are held in code page 1252; Qt needs them as UTF-8.
QString to_qt(const std::string& s) {
  return QString::fromStdString(cp1252_to_utf8(s));
}

// A grid row: label, control, unit.
void add_row(QGridLayout* g, int row, const char* label, QWidget* control, const char* unit = "") {
  g->addWidget(new_label(label), row, 0);
  g->addWidget(control, row, 1);
  // An empty unit leaves column 2 of the row empty.
  if (*unit) g->addWidget(new_label(unit), row, 2);
}

}  // namespace

TOptions_2D::TOptions_2D(QWidget* parent) : option_dialog("2D options", parent) {
  // Copies of the layout and band settings as they were on opening; apply_extra compares the
  // applied settings with them.
  samples_ = hsi_samples;
  lines_ = hsi_lines;
  bands_ = hsi_bands;
  offset_ = hsi_header_offset;
  band_B_ = hsi_band_B;
  band_mask_ = hsi_band_mask;
  old_G_ = hsi_band_G;
  old_R_ = hsi_band_R;
  rgb_mode_ = hsi_RGB_mode;
  // In one-band mode the green and red fields start as the blue band. Because they edit these
  // members, hsi_band_G and hsi_band_R change only in apply_extra.
  band_G_ = hsi_RGB_mode ? hsi_band_G : hsi_band_B;
  band_R_ = hsi_RGB_mode ? hsi_band_R : hsi_band_B;
  // The table chosen in the dialog is held here and read only when OK applies it.
  lut_file_ = LUT_file;

  // ---- layout ----
  auto* columns = new QHBoxLayout(page());
  columns->setContentsMargins(0, 0, 0, 0);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right);

  auto* image = new QGroupBox(" Hyperspectral image ");
  auto* gi = new QGridLayout(image);
  auto* envi = named(new QCheckBox("Use settings from ENVI header"), "CheckBox_ENVI");
  gi->addWidget(envi, 0, 0, 1, 3);
  QLineEdit* width = new_edit("Edit_Width");
  QLineEdit* height = new_edit("Edit_Height");
  QLineEdit* channels = new_edit("Edit_Channels");
  QLineEdit* header = new_edit("Edit_Header");
  add_row(gi, 1, "Width", width, "pixels");
  add_row(gi, 2, "Height", height, "pixels");
  add_row(gi, 3, "Bands", channels);
  add_row(gi, 4, "Header", header, "bytes");
  ComboBox_DataType = named(new QComboBox, "ComboBox_DataType");
  for (const char* item : data_type_items) ComboBox_DataType->addItem(item);
  gi->addWidget(new_label("Data type"), 5, 0);
  gi->addWidget(ComboBox_DataType, 5, 1, 1, 2);
  ComboBox_interleave = named(new QComboBox, "ComboBox_interleave");
  ComboBox_interleave->addItems({"BIL", "BSQ"});
  add_row(gi, 6, "Interleave", ComboBox_interleave);
  QLineEdit* xscale = new_edit("Edit_xscale");
  xscale->setToolTip("(x units of image) / nm");
  QLineEdit* yscale = new_edit("Edit_yscale");
  yscale->setToolTip("(y units of image) / (y units of spectrum type)");
  add_row(gi, 7, "x scale", xscale);
  add_row(gi, 8, "y scale", yscale);
  // Visible only while an image is shown (set below), when the layout controls are disabled.
  Label_image_open = new_label(
      "An image is shown: close it to change\nits size, bands, header, type or interleave.",
      "Label_image_open");
  gi->addWidget(Label_image_open, 9, 0, 1, 3);
  left->addWidget(image);
  left->addStretch();

  auto* preview = new QGroupBox(" Preview image ");
  auto* gp = new QGridLayout(preview);
  CheckBox_3bands = named(new QCheckBox("3 bands"), "CheckBox_3bands");
  CheckBox_JoinBands = named(new QCheckBox("Scale bands together"), "CheckBox_JoinBands");
  gp->addWidget(CheckBox_3bands, 0, 0);
  gp->addWidget(CheckBox_JoinBands, 0, 1, 1, 2);
  QLineEdit* blue = new_edit("Edit_B");
  Edit_G = new_edit("Edit_G");
  Edit_R = new_edit("Edit_R");
  QLineEdit* contrast_edit = new_edit("Edit_Contrast");
  add_row(gp, 1, "Blue band", blue);
  add_row(gp, 2, "Green band", Edit_G);
  add_row(gp, 3, "Red band", Edit_R);
  add_row(gp, 4, "Contrast", contrast_edit);
  CheckBox_LUT = named(new QCheckBox("Use look-up table"), "CheckBox_LUT");
  gp->addWidget(CheckBox_LUT, 5, 0, 1, 3);
  Edit_LUT = new_edit("Edit_LUT", 140);
  Edit_LUT->setEnabled(false);
  Button_LUT = named(new QPushButton("set"), "Button_LUT");
  gp->addLayout(line_layout({Edit_LUT, Button_LUT}), 6, 0, 1, 3);
  right->addWidget(preview);

  auto* mask = new QGroupBox(" Mask ");
  auto* gm = new QGridLayout(mask);
  QLineEdit* mask_band = new_edit("Edit_Land_channel");
  QLineEdit* below = new_edit("Edit_Thresh_below");
  QLineEdit* above = new_edit("Edit_Thresh_above");
  add_row(gm, 0, "Mask band", mask_band);
  add_row(gm, 1, "Mask values below", below);
  add_row(gm, 2, "Mask values above", above);
  ShapeMask = named(new colour_swatch, "ShapeMask");
  Button_Color = named(new QPushButton("set"), "Button_Color");
  gm->addWidget(new_label("Color"), 3, 0);
  gm->addLayout(line_layout({ShapeMask, Button_Color}), 3, 1, 1, 2);
  right->addWidget(mask);

  auto* during = new QGroupBox(" Preview during inverse modeling  ");
  auto* gd = new QGridLayout(during);
  ComboPrv = named(new QComboBox, "ComboPrv");
  ComboPrv->addItem("none");
  // Names must exist before the loop reads par.name[1..n_parameters]. The combo index is the
  // parameter number, with 0 meaning none.
  init_parameter_names();
  for (int i = 1; i <= n_parameters; ++i) ComboPrv->addItem(to_qt(par.name[i]));
  gd->addWidget(new_label("Parameter"), 0, 0);
  gd->addWidget(ComboPrv, 0, 1, 1, 3);
  QLineEdit* prv_from = new_edit("Prv_Min");
  QLineEdit* prv_to = new_edit("Prv_Max");
  gd->addLayout(line_layout({new_label("Range:   from"), prv_from, new_label("to"), prv_to}), 1, 0,
                1, 4);
  QLineEdit* updt = new_edit("Edit_updt");
  gd->addLayout(line_layout({new_label("Update spectrum after"), updt, new_label("pixels")}), 2, 0,
                1, 4);
  right->addWidget(during);
  right->addStretch();

  // ---- bindings ----
  const auto flag = [this](QCheckBox* box, const char* name, bool* setting) {
    bindings.add({.control = box, .name = name, .setting = setting, .kind = field_kind::flag});
  };
  // Returns the row of the binding, so that another field can refer to this one's value.
  const auto whole = [this](QLineEdit* e, const char* name, int* setting, field_range r) {
    return bindings.add(
        {.control = e, .name = name, .setting = setting, .kind = field_kind::integer, .range = r});
  };
  const auto real = [this](QLineEdit* e, const char* name, setting_ref setting, int digits,
                           field_range r = {}) {
    bindings.add({.control = e,
                  .name = name,
                  .setting = setting,
                  .kind = field_kind::single_number,
                  .digits = digits,
                  .range = r});
  };
  flag(envi, "Use settings from ENVI header", &fl_ENVI);
  whole(width, "Width", &hsi_samples, {.lo = 1});
  whole(height, "Height", &hsi_lines, {.lo = 1});
  // The row of the Bands field becomes hi_row of the band fields, so their upper limit follows the
  // bands entered.
  const int bands_row = whole(channels, "Bands", &hsi_bands, {.lo = 1, .hi = max_channels});
  whole(header, "Header", &hsi_header_offset, {.lo = 0});
  // Scales of 0 or below would divide by zero or turn the spectra over.
  real(xscale, "x scale", &hsi_lambda_factor, 3, {.lo = 1e-12});
  real(yscale, "y scale", &hsi_scale_factor, 3, {.lo = 1e-12});
  // Running the follow-up on fill too means that the enabled controls and the green and red texts
  // match the mode as soon as the dialog opens.
  bindings.add({.control = CheckBox_3bands,
                .name = "3 bands",
                .setting = &hsi_RGB_mode,
                .kind = field_kind::flag,
                .follow_up = [this] { three_bands_changed(); },
                .run_on_fill = true});
  flag(CheckBox_JoinBands, "Scale bands together", &fl_join_bands);
  // A band outside the image would be read past its end.
  const field_range band{.lo = 1, .hi_row = bands_row};
  // Blue and mask are bound to the settings themselves; green and red go through band_G_ and
  // band_R_.
  whole(blue, "Blue band", &hsi_band_B, band);
  whole(Edit_G, "Green band", &band_G_, band);
  whole(Edit_R, "Red band", &band_R_, band);
  real(contrast_edit, "Contrast", &contrast, 3);
  flag(CheckBox_LUT, "Use look-up table", &fl_LUT);
  whole(mask_band, "Mask band", &hsi_band_mask, band);
  real(below, "Mask values below", &mask_min, 2);
  real(above, "Mask values above", &mask_max, 2);
  bindings.add(
      {.control = ShapeMask, .name = "Color", .setting = &color_mask, .kind = field_kind::colour});
  bindings.add({.control = prv_from,
                .name = "Range from",
                .setting = &prv_min,
                .kind = field_kind::double_number,
                .digits = 3});
  bindings.add({.control = prv_to,
                .name = "Range to",
                .setting = &prv_max,
                .kind = field_kind::double_number,
                .digits = 3});
  // An update interval of 0 passes the check; only negative values are refused.
  whole(updt, "Update spectrum after", &update_interval, {.lo = 0});

  connect(Button_LUT, &QPushButton::clicked, this, [this] { Button_LUTClick(); });
  connect(Button_Color, &QPushButton::clicked, this, [this] { Button_ColorClick(); });

  // The lists show their settings; they are read on OK only.
  ComboBox_DataType->setCurrentIndex(-1);
  for (std::size_t i = 0; i < data_types.size(); ++i)
    if (data_types[i] == hsi_data_type) ComboBox_DataType->setCurrentIndex(static_cast<int>(i));
  // Index 0 is BIL and 1 is BSQ; any other value selects nothing and stays as it is.
  ComboBox_interleave->setCurrentIndex(hsi_interleave <= 1 ? hsi_interleave : -1);
  // A preview parameter outside the list shows as none.
  ComboPrv->setCurrentIndex(prv_par >= 0 && prv_par <= n_parameters ? prv_par : 0);
  Edit_LUT->setText(to_qt(file_name_of(lut_file_)));

  // The shown image's planes have its layout.
  for (QWidget* w : std::initializer_list<QWidget*>{width, height, channels, header,
                                                    ComboBox_DataType, ComboBox_interleave})
    w->setEnabled(!flag_image);
  Label_image_open->setVisible(flag_image);

  define_temp_parameters();
}

// In one-band mode the green and red bands are the blue one; the look-up table serves it alone.
void TOptions_2D::three_bands_changed() {
  const bool three = CheckBox_3bands->isChecked();
  CheckBox_LUT->setEnabled(!three);
  Button_LUT->setEnabled(!three);
  Edit_G->setEnabled(three);
  Edit_R->setEnabled(three);
  CheckBox_JoinBands->setEnabled(three);
  // Takes the texts from the settings, not from band_G_ and band_R_. Example: blue 5 and the box
  // cleared: both fields read 5. A text is set only when it differs, which leaves an unchanged
  // field untouched.
  const QString g = QString::number(three ? hsi_band_G : hsi_band_B);
  const QString r = QString::number(three ? hsi_band_R : hsi_band_B);
  if (Edit_G->text() != g) Edit_G->setText(g);
  if (Edit_R->text() != r) Edit_R->setText(r);
}

void TOptions_2D::Button_LUTClick() {
  file_dialog d;
  d.title = "Load LUT";
  d.filter = "*.lut|*.lut|all files (*.*)|*.*";
  d.initial_folder = folder_of(resolve_path(lut_file_));
  d.proposed_name = file_name_of(lut_file_);
  const std::vector<std::string> chosen = the_platform().open_files(d);
  // A cancelled dialog keeps the earlier table. Of several chosen files, only the first is taken.
  if (chosen.empty()) return;
  lut_file_ = chosen.front();
  Edit_LUT->setText(to_qt(file_name_of(lut_file_)));
}

void TOptions_2D::Button_ColorClick() {
  colour c = ShapeMask->value();
  // Only the swatch changes here; its binding writes color_mask when the dialog is applied.
  if (the_platform().pick_colour(c)) ShapeMask->set_value(c);
}

void TOptions_2D::apply_extra() {
  hsi_band_G = band_G_;
  hsi_band_R = band_R_;
  // Index -1, where nothing is selected, leaves the data type and interleave as they were.
  if (const int i = ComboBox_DataType->currentIndex(); i >= 0)
    hsi_data_type = static_cast<std::uint8_t>(data_types[static_cast<std::size_t>(i)]);
  if (const int i = ComboBox_interleave->currentIndex(); i >= 0)
    hsi_interleave = static_cast<std::uint8_t>(i);
  prv_par = ComboPrv->currentIndex();
  // The table is read again only when another file was chosen.
  if (lut_file_ != LUT_file) {
    LUT_file = lut_file_;
    read_LUT();
  }
  // The planes of the shown image hold the bands it was loaded with. Other display bands wait for
  // the next loading, but a new mask band or mode is read into the planes at once.
  const bool same_bands =
      hsi_band_B == band_B_ && (!hsi_RGB_mode || (hsi_band_G == old_G_ && hsi_band_R == old_R_));
  fl_import_2D = hsi_band_mask != band_mask_ || hsi_RGB_mode != rgb_mode_;
  // Any change of size, bands or header offset rules out a redraw, because the shown planes no
  // longer fit the settings.
  fl_redraw_2D = flag_image && (same_bands || hsi_RGB_mode != rgb_mode_) &&
                 hsi_samples == samples_ && hsi_lines == lines_ && hsi_bands == bands_ &&
                 hsi_header_offset == offset_;
}

void show_image_options(const TOptions_2D& d) {
  // Nothing happens unless apply_extra asked for a redraw and the image window exists.
  if (!d.fl_redraw_2D || Format_2D == nullptr) return;
  const busy_cursor busy;
  // Planes are read again only when needed and when the window's picture_shown is false.
  if (d.fl_import_2D && !Format_2D->picture_shown()) import_RGB();
  // A result image is masked by its iteration band, as when it was loaded; the mask limits are
  // those of the hyperspectral images and would leave out every fitted pixel.
  if (result_image_shown())
    mask_fitted_pixels();
  else
    create_mask();
  Format_2D->redraw_image();
}

bool run_image_options(QWidget* parent) {
  // The bands as the dialog shows them: in one-band mode green and red as the blue one.
  changeable_options shown = changeable_options_now();
  if (!shown.bands.rgb) shown.bands.red = shown.bands.green = shown.bands.blue;
  TOptions_2D d(parent);
  // Cancel, or a failure of set_temp_parameters, returns false before anything is kept or redrawn.
  if (d.exec() != option_dialog::result_ok || !d.set_temp_parameters()) return false;
  take_changed_options_as_kept(shown);
  show_image_options(d);
  return true;
}

}  // namespace kemu
