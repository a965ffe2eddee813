/*
 * Builds "Model options" as ten tabs, each made by a build_ member function. The builders create
 * controls registered by object name (add, control, radio_group), lay them out with the line,
 * group and memo helpers, and bind them either to settings or to temporary t_ and fl_ fields. The
 * constructor derives those temporaries from settings that the dialog shows in another form, and
 * apply_extra maps them back. update_enabled applies a table of enable and visibility rules and
 * shows the rho values calculated from the sun. Follow-ups keep twin fields, paired check boxes
 * and the R and Rrs choices in step. write_back stores everything, updates sun-dependent values
 * and prepares the model inputs; open_model_options runs the dialog modally.
 */
#include "dialogs/TForm_Models.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>
#include <tuple>
#include <variant>

#include "core/component_spectra.h"
#include "core/input_spectra_update.h"
#include "core/numbers.h"
#include "core/optics.h"
#include "core/reflection_factors.h"
#include "dialogs/choose_spectrum_file.h"
#include "gui/view.h"
#include "model/atmosphere.h"
#include "model/fit_engine.h"

namespace kemu::dialogs {
namespace {

// The file rows of the dialog: name edit, its button, header lines and the two columns.
struct file_block_names {
  const char* file_text;  // label before the name ("" when the row has none)
  const char* file_caption;
  const char* edit;
  const char* button;
  const char* button_caption;
  const char* header_text;  // the line of the three numbers
  const char* header;
  const char* x_column;
  const char* y_column;
  const char* x_caption;
  const char* y_caption;
  const char* load_title;
  const char* what;  // how a problem names the file
};

// The order matches file_blocks and block_record's array. file_block's test block <= bL_block
// relies on the Gelbstoff, detritus and scattering blocks coming first.
enum file_block_index { Y_block, D_block, bL_block, Ed_block, E_d_block, Ls_block, R_block };

// One entry per file_block_index, in the same order.
constexpr file_block_names file_blocks[] = {
    {"Text_FileY", "Filename:", "EditYfile", "ButtonYFile", "set", "Text_YHeader", "EditHeaderY",
     "EditXColY", "EditYColY", "X-Column", "Y-Column", "Load Gelbstoff file", "Gelbstoff file"},
    {"TextFileD", "Filename:", "EditDFile", "ButtonDFile", "set", "TextHeaderD", "EditHeaderD",
     "EditXColD", "EditYColD", "X-Column", "Y-Column", "Load Detritus file", "detritus file"},
    {"Text2Filename", "Filename:", "EditbLFile", "ButtonbLFile", "set", "Text2Header",
     "EditHeaderbL", "EditXColbL", "EditYColbL", "Column with x-values", "Column with y-values",
     "Load particle scattering file", "particle scattering file"},
    {"TextFileEd", "File:", "EditEdFile", "ButtonEdFile", "...", "TextHeaderEd", "EditHeaderEd",
     "EditXColEd", "EditYColEd", "X-Column", "Y-Column", "Load downwelling irradiance spectrum",
     "downwelling irradiance file"},
    {"TextFileE_d", "File:", "EditE_dFile", "ButtonE_dFile", "...", "TextHeaderE_d",
     "EditHeaderE_d", "EditXColE_d", "EditYColE_d", "X-Column", "Y-Column",
     "Load downwelling irradiance spectrum", "downwelling irradiance file"},
    {"TextFileLs", "File:", "EditLsFile", "ButtonLsFile", "...", "TextHeaderLs", "EditHeaderLs",
     "EditXColLs", "EditYColLs", "X-Column", "Y-Column", "Load sky radiance spectrum",
     "sky radiance file"},
    {"TextFileR", "File:", "EditRfile", "ButtonRfile", "...", "TextHeaderR", "EditHeaderR",
     "EditXColR", "EditYColR", "X-Column", "Y-Column", "Load irradiance reflectance spectrum",
     "irradiance reflectance file"},
};

// Both Ed blocks return the Ed record, so their fields edit one file; block must be a
// file_block_index value.
Attr_spec* block_record(int block) {
  Attr_spec* const records[] = {aY, aD, bbL, Ed, Ed, Ls, R};
  return records[block];
}

// The two Ed blocks edit one file.
int twin_block(int block) {
  // Ed_block (3) gives 4, E_d_block (4) gives 3, and every other block gives -1, meaning it has no
  // twin.
  return block == Ed_block ? E_d_block : block == E_d_block ? Ed_block : -1;
}

// A read-only memo: literature notes (one a paragraph) or symbol definitions (green).
QLabel* memo(const QStringList& lines, bool symbols) {
  // Symbol lists put one definition per line on green; literature notes are separated by blank
  // lines.
  auto* m = new QLabel(lines.join(symbols ? "\n" : "\n\n"));
  m->setStyleSheet(symbols ? "background-color: #80ff80; padding: 4px;" : "padding: 4px;");
  m->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return m;
}

// One line of controls: captions (plain texts) and widgets side by side, then a stretch.
using line_item = std::variant<QWidget*, const char*>;
// A QWidget* is added as it is, and a const char* becomes a new QLabel. The closing stretch keeps
// the row packed to the left.
QHBoxLayout* line(std::initializer_list<line_item> items) {
  auto* l = new QHBoxLayout;
  for (const line_item& i : items) {
    if (const auto* w = std::get_if<QWidget*>(&i))
      l->addWidget(*w);
    else
      l->addWidget(new QLabel(std::get<const char*>(i)));
  }
  l->addStretch();
  return l;
}

QGroupBox* group(const QString& name, const QString& title) {
  auto* g = new QGroupBox(title);
  g->setObjectName(name);
  return g;
}

// Reads fw or actual according to flag_fw_values at the moment of the call.
double parameter_value(const Fitparameters& p) {
  return flag_fw_values ? p.fw : p.actual;
}
// The address is taken when called; a binding made with it keeps that member even if
// flag_fw_values changes later.
double* parameter_field(Fitparameters& p) {
  return flag_fw_values ? &p.fw : &p.actual;
}

// Turns a double into text with the given digit count through format_number.
QString number(double v, int digits) {
  return QString::fromStdString(format_number(v, digits));
}

}  // namespace

// A row of the binding table that needs no follow-up of its own.
struct TForm_Models::plain_row {
  // For a radio row this names the group box, which add_rows resolves to its QButtonGroup.
  const char* control;  // a control or, for a radio group, its box
  const char* name;
  setting_ref setting;
  field_kind kind;
  int digits = 3;
  // When true the row's follow-up is update_enabled; otherwise it gets an empty function.
  bool enables = false;  // the enabling rules follow its changes
  field_range range{};
};

// Adds each row to bindings, resolving names through control or radio_group; every named control
// must already exist.
void TForm_Models::add_rows(std::initializer_list<plain_row> rows) {
  for (const plain_row& r : rows) {
    QObject* c = r.kind == field_kind::radio ? static_cast<QObject*>(radio_group(r.control))
                                             : control(r.control);
    bindings.add({.control = c,
                  .name = r.name,
                  .setting = r.setting,
                  .kind = r.kind,
                  .digits = r.digits,
                  .range = r.range,
                  .follow_up = r.enables ? std::function<void()>([this] { update_enabled(); })
                                         : std::function<void()>()});
  }
}

TForm_Models::TForm_Models(QWidget* parent) : option_dialog("Model options", parent) {
  setObjectName("Form_Models");
  // The two normalisation fields edit this float setting as an integer copy; apply_extra converts
  // it back.
  t_Lambda_0 = Lambda_0;
  // The radio ids are 0 for "none" and 1 to 6 for types #0 to #5. For example, tbottom_fill -1
  // selects "none" and tbottom_fill 2 selects "Bottom type #2".
  t_bottom_index = tbottom_fill + 1;
  // The box asks for "nonlinear", the setting stores "linear", so the value is inverted here and
  // again in apply_extra.
  t_nonlinear = !flag_bX_linear;
  // The box edits the inversion or the forward surface switch, whichever flag_invert selects.
  fl_wv_Surf = flag_invert ? flag_surf_inv : fl_surf;
  // flag_use_sky is split into two boxes by the surface switch. With the wavelength-dependent
  // surface on it is shown as L_sky, otherwise as E_d; apply_extra ORs the two back together.
  fl_use_Ls = flag_use_sky && fl_wv_Surf;
  fl_use_E_d = flag_use_sky && !fl_wv_Surf;
  // 2.355 relates a Gaussian's FWHM to its sigma; for example, sigma 10 nm shows as FWHM 23.55 nm.
  t_chl_FWHM = 2.355 * chl_sig;

  PageControl1 = new QTabWidget;
  PageControl1->setObjectName("PageControl1");
  // Every tab caption in view: the dialog is as wide as the tab row.
  PageControl1->tabBar()->setUsesScrollButtons(false);
  // Tab order follows this table, so index 1 is the Absorption tab.
  const std::pair<const char*, void (TForm_Models::*)(QWidget*)> tabs[] = {
      {"Atmosphere", &TForm_Models::build_atmosphere},
      {"Absorption", &TForm_Models::build_absorption},
      {"Scattering", &TForm_Models::build_scattering},
      {"Fluorescence", &TForm_Models::build_fluorescence},
      {"Attenuation", &TForm_Models::build_attenuation},
      {"Reflectance", &TForm_Models::build_reflectance},
      {"R_rs", &TForm_Models::build_R_rs},
      {"Surface", &TForm_Models::build_surface},
      {"Bottom", &TForm_Models::build_bottom},
      {"Irradiance", &TForm_Models::build_irradiance},
  };
  for (const auto& [caption, build] : tabs) {
    auto* tab = new QWidget;
    (this->*build)(tab);
    PageControl1->addTab(tab, caption);
  }
  // The Absorption tab is shown first.
  PageControl1->setCurrentIndex(1);
  auto* layout = new QVBoxLayout(page());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PageControl1);

  // Runs after every tab exists because the fill and the rules look controls up by name. The
  // calculated integrals and the enabling then reflect the filled values.
  define_temp_parameters();
  update_E_texts();
  update_enabled();
}

// ---- controls ----

QLineEdit* TForm_Models::edit(const QString& name, int width) {
  // add registers the widget under its name; control(name) finds it again.
  auto* e = add(new QLineEdit, name);
  e->setFixedWidth(width);
  return e;
}

QCheckBox* TForm_Models::check(const QString& name, const QString& caption) {
  return add(new QCheckBox(caption), name);
}

QWidget* TForm_Models::label(const QString& name, const QString& caption) {
  return add(new QLabel(caption), name);
}

// Buttons fill column by column, with per_column the rounded-up quotient. For example, 7 items in
// 2 columns give 4 rows: items 0 to 3 go in column 0 and items 4 to 6 in column 1.
QWidget* TForm_Models::radios(const QString& name, const QString& title, const QStringList& items,
                              int columns) {
  QGroupBox* box = add(group(name, title), name);
  auto* grid = new QGridLayout(box);
  auto* buttons = new QButtonGroup(this);
  const int per_column = (static_cast<int>(items.size()) + columns - 1) / columns;
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i]);
    b->setObjectName(name + "_" + QString::number(i));
    // The button id equals the item index, so checkedId is the value a radio binding stores.
    buttons->addButton(b, i);
    grid->addWidget(b, i % per_column, i / per_column);
  }
  radio_groups_.insert(name, buttons);
  return box;
}

// Valid only for names registered as QCheckBox; the cast is not checked.
bool TForm_Models::checked(const QString& box) const {
  return static_cast<QCheckBox*>(control(box))->isChecked();
}

// QButtonGroup::checkedId gives -1 while no button of the group is checked.
int TForm_Models::choice(const QString& group) const {
  return radio_group(group)->checkedId();
}

// Builds one file row (name, button) and one number row (header, x column, y column) for the
// block, and binds them to the block's record.
QWidget* TForm_Models::file_block(int block) {
  const file_block_names& n = file_blocks[block];
  Attr_spec* r = block_record(block);
  auto* w = new QWidget;
  auto* v = new QVBoxLayout(w);
  v->setContentsMargins(0, 0, 0, 0);
  QLineEdit* name = edit(n.edit, 360);
  // The name is never typed; choose_file sets it, and the binding writes it on OK.
  name->setReadOnly(true);
  // The files of the absorption and scattering tabs show their names disabled.
  if (block <= bL_block) name->setEnabled(false);
  auto* button = add(new QPushButton(n.button_caption), n.button);
  button->setFixedWidth(40);
  // Only the button's name is captured; choose_file finds the block from it.
  connect(button, &QPushButton::clicked, this, [this, b = QString(n.button)] { choose_file(b); });
  v->addLayout(line({label(n.file_text, n.file_caption), name, button}));
  // The number row is registered under header_text so that the enabling rules can find it by name.
  auto* numbers = add(new QWidget, n.header_text);
  auto* h = new QHBoxLayout(numbers);
  h->setContentsMargins(0, 0, 0, 0);
  QLineEdit* header = edit(n.header, 45);
  QLineEdit* x = edit(n.x_column, 35);
  QLineEdit* y = edit(n.y_column, 35);
  for (const line_item& i : {line_item("Header lines"), line_item(header), line_item(n.x_caption),
                             line_item(x), line_item(n.y_caption), line_item(y)}) {
    if (const auto* c = std::get_if<QWidget*>(&i))
      h->addWidget(*c);
    else
      h->addWidget(new QLabel(std::get<const char*>(i)));
  }
  h->addStretch();
  v->addWidget(numbers);

  const QString what = n.what;
  const int twin = twin_block(block);
  // For twin blocks each number field copies its text into the same field of the other Ed block.
  // Both blocks bind the same record fields, so matching texts keep the two rows from writing
  // different values to one setting.
  const auto mirrored = [this, twin](const char* own, const char* other) {
    return std::function<void()>(twin < 0 ? std::function<void()>()
                                          : [this, own, other] { mirror(own, other); });
  };
  const file_block_names* t = twin < 0 ? nullptr : &file_blocks[twin];
  // The name field has no mirror follow-up; choose_file writes the chosen name into both twin
  // fields itself.
  bindings.add({.control = name, .name = what, .setting = &r->FName, .kind = field_kind::text});
  bindings.add({.control = header,
                .name = what + " header lines",
                .setting = &r->Header,
                .kind = field_kind::integer,
                .range = {0, 65535},
                .follow_up = mirrored(n.header, t ? t->header : nullptr)});
  bindings.add({.control = x,
                .name = what + " " + n.x_caption,
                .setting = &r->XColumn,
                .kind = field_kind::integer,
                .range = settings_range(&r->XColumn),
                .follow_up = mirrored(n.x_column, t ? t->x_column : nullptr)});
  bindings.add({.control = y,
                .name = what + " " + n.y_caption,
                .setting = &r->YColumn,
                .kind = field_kind::integer,
                .range = settings_range(&r->YColumn),
                .follow_up = mirrored(n.y_column, t ? t->y_column : nullptr)});
  return w;
}

// ---- tabs ----

void TForm_Models::build_atmosphere(QWidget* tab) {
  QGroupBox* g = group("GroupAtmosphere", "Atmosphere parameters");
  auto* v = new QVBoxLayout(g);
  v->addLayout(line({"Air pressure", edit("Edit_P"), "mbar"}));
  v->addLayout(line({"Air mass type", edit("Edit_AM")}));
  v->addLayout(line({"Relative humidity", edit("Edit_RH"), "%"}));
  v->addLayout(line({"Integrals from", edit("Edit_Integral_min", 50), "to",
                     edit("Edit_Integral_max", 50), "nm"}));
  // Air pressure keeps 6 digits; the air mass type and humidity are integers limited by their
  // settings' ranges.
  add_rows({
      {"Edit_P", "Air pressure", &pressure, field_kind::double_number, 6, false,
       settings_range(&pressure)},
      {"Edit_AM", "Air mass type", &airmass_type, field_kind::integer, 3, false,
       settings_range(&airmass_type)},
      {"Edit_RH", "Relative humidity", &rel_humidity, field_kind::integer, 3, false,
       settings_range(&rel_humidity)},
  });
  // Editing either limit recomputes the three shown integrals at once, before OK.
  const auto integrals = [this] { update_E_texts(); };
  bindings.add({.control = control("Edit_Integral_min"),
                .name = "Integrals from",
                .setting = &E_min,
                .kind = field_kind::integer,
                .follow_up = integrals});
  bindings.add({.control = control("Edit_Integral_max"),
                .name = "Integrals to",
                .setting = &E_max,
                .kind = field_kind::integer,
                .follow_up = integrals});

  QGroupBox* c = group("GroupCalculated", "Calculated parameters");
  auto* cv = new QVBoxLayout(c);
  // Calculated fields are unbound and disabled: they only show values.
  for (const char* name : {"Edit_M", "Edit_MM", "Edit_Moz", "Edit_V", "Edit_Integral_Ed",
                           "Edit_Integral_Edd", "Edit_Integral_Eds"})
    edit(name, 90)->setEnabled(false);
  cv->addLayout(line({"Path length", control("Edit_M")}));
  cv->addLayout(line({"Path length corrected for pressure", control("Edit_MM")}));
  cv->addLayout(line({"Ozone path length", control("Edit_Moz")}));
  cv->addLayout(line({"Horizontal visibility", control("Edit_V"), "km"}));
  cv->addLayout(line({"Integral of Ed:", control("Edit_Integral_Ed"), "W m^-2"}));
  cv->addLayout(line({"Integral of Edd:", control("Edit_Integral_Edd"), "W m^-2"}));
  cv->addLayout(line({"Integral of Eds:", control("Edit_Integral_Eds"), "W m^-2"}));
  static_cast<QLineEdit*>(control("Edit_M"))->setText(number(airmass, 6));
  // Path length scaled by pressure over 1013.25 mbar; for example, air mass 2 at 506.625 mbar
  // shows 1.
  static_cast<QLineEdit*>(control("Edit_MM"))->setText(number(airmass * pressure / 1013.25, 6));
  static_cast<QLineEdit*>(control("Edit_Moz"))->setText(number(airmass_oz, 6));
  // A fixed aerosol scale height of 1 km.
  static_cast<QLineEdit*>(control("Edit_V"))
      ->setText(number(3.91 * 1.0 / max_abs_or(beta.fw, 1e-12), 3));

  auto* l = new QVBoxLayout(tab);
  l->addWidget(g);
  l->addWidget(c);
  l->addStretch();
}

void TForm_Models::build_absorption(QWidget* tab) {
  QGroupBox* y = group("GroupY", "Gelbstoff");
  auto* yv = new QVBoxLayout(y);
  yv->addWidget(check("CheckExp", "Exponential function"));
  yv->addWidget(check("CheckYFile", "Specific absorption from file"));
  yv->addWidget(file_block(Y_block));
  yv->addLayout(line({"Normalize absorption spectrum at", edit("EditYLambda0", 50), "nm"}));
  // CheckExp is bound to flag_Y_exp; CheckYFile is unbound and is kept as its opposite. The
  // blocker stops that programmatic check from re-entering this lambda.
  const auto gelbstoff = [this](bool exp_box) {
    // One switch shown as two boxes.
    auto* other = static_cast<QCheckBox*>(control(exp_box ? "CheckYFile" : "CheckExp"));
    const QSignalBlocker block(other);
    other->setChecked(!checked(exp_box ? "CheckExp" : "CheckYFile"));
    update_enabled();
  };
  bindings.add({.control = control("CheckExp"),
                .name = "Exponential function",
                .setting = &flag_Y_exp,
                .kind = field_kind::flag,
                .follow_up = [gelbstoff] { gelbstoff(true); },
                .run_on_fill = true});
  // clicked, unlike toggled, fires only for user clicks, so the blocked setChecked calls above
  // cannot trigger it.
  connect(static_cast<QCheckBox*>(control("CheckYFile")), &QCheckBox::clicked, this,
          [gelbstoff] { gelbstoff(false); });

  QGroupBox* d = group("GroupD", "Detritus");
  auto* dv = new QVBoxLayout(d);
  dv->addLayout(line({check("CheckNormD", "Normalize absorption spectrum"),
                      label("TextDLambda0", "at"), edit("EditDLambda0", 50), "nm"}));
  dv->addWidget(new QLabel("Specific absorption from file"));
  dv->addWidget(file_block(D_block));
  add_rows({
      {"CheckNormD", "Normalize absorption spectrum", &flag_norm_D, field_kind::flag, 3, true},
  });
  // Both normalisation fields bind t_Lambda_0. Each copies its text to the other so both writes on
  // OK carry one value.
  bindings.add({.control = control("EditYLambda0"),
                .name = "Normalize absorption spectrum at",
                .setting = &t_Lambda_0,
                .kind = field_kind::integer,
                .follow_up = [this] { mirror("EditYLambda0", "EditDLambda0"); }});
  bindings.add({.control = control("EditDLambda0"),
                .name = "Detritus normalisation wavelength",
                .setting = &t_Lambda_0,
                .kind = field_kind::integer,
                .follow_up = [this] { mirror("EditDLambda0", "EditYLambda0"); }});

  auto* l = new QVBoxLayout(tab);
  l->addWidget(y);
  l->addWidget(d);
  l->addStretch();
}

void TForm_Models::build_scattering(QWidget* tab) {
  QGroupBox* w = group("GroupW", "Pure water");
  auto* wv = new QVBoxLayout(w);
  wv->addLayout(line({"Backscattering coefficient", edit("Editbb1"), "m^-1 at", "500 nm"}));
  add_rows({
      {"Editbb1", "Backscattering coefficient of pure water", &bbW500, field_kind::double_number},
  });

  QGroupBox* one = group("GroupX", " Suspended particles Type I ");
  auto* ov = new QVBoxLayout(one);
  ov->addWidget(check("Check_CLisCP",
                      "correlate with phytoplankton (set X = C[0], useful in case-1 water types)"));
  ov->addWidget(check("Check_bFile", "scattering function from file"));
  ov->addWidget(
      check("Check_b_aP", "scattering function calculated from phytoplankton absorption"));
  ov->addWidget(file_block(bL_block));
  // These three stay disabled permanently; the scattering rule enables only the label and button
  // of this block.
  for (const char* e : {"EditHeaderbL", "EditXColbL", "EditYColbL"}) control(e)->setEnabled(false);
  ov->addLayout(line({"Specific scattering coefficient", edit("EditbX"), "m^2 g^-1"}));
  // One place shows the linear or the nonlinear coefficient, as the box below says.
  ov->addLayout(line({"Specific backscattering coefficient", edit("EditbbX"), edit("EditbbL_A"),
                      "m^2 g^-1", label("TextLambdaL", "at"), edit("EditLambdaL", 50), "nm"}));
  ov->addLayout(line({check("Check_Nonlinear", "backscattering nonlinear with concentration"),
                      label("TextPower", "Power of X"), edit("EditPower")}));
  add_rows({
      {"Check_CLisCP", "correlate with phytoplankton", &flag_CLisCP, field_kind::flag},
  });
  // Same pattern as the Gelbstoff pair: Check_bFile holds flag_bX_file, and Check_b_aP shows its
  // opposite.
  const auto scattering = [this](bool file_box) {
    auto* other = static_cast<QCheckBox*>(control(file_box ? "Check_b_aP" : "Check_bFile"));
    const QSignalBlocker block(other);
    other->setChecked(!checked(file_box ? "Check_bFile" : "Check_b_aP"));
    update_enabled();
  };
  bindings.add({.control = control("Check_bFile"),
                .name = "scattering function from file",
                .setting = &flag_bX_file,
                .kind = field_kind::flag,
                .follow_up = [scattering] { scattering(true); },
                .run_on_fill = true});
  connect(static_cast<QCheckBox*>(control("Check_b_aP")), &QCheckBox::clicked, this,
          [scattering] { scattering(false); });
  add_rows({
      {"EditbX", "Specific scattering coefficient of type I", &bX, field_kind::double_number},
      {"EditbbX", "Specific backscattering coefficient of type I", &bbX, field_kind::double_number,
       3, false},
      {"EditbbL_A", "Specific backscattering coefficient of type I (nonlinear)", &bbL_A,
       field_kind::double_number},
      {"Check_Nonlinear", "backscattering nonlinear with concentration", &t_nonlinear,
       field_kind::flag, 3, true},
      {"EditPower", "Power of X", &bbL_B, field_kind::double_number},
      {"EditLambdaL", "Reference wavelength of type I", &Lambda_L, field_kind::integer},
  });

  QGroupBox* two = group("GroupMie", " Suspended particles Type II ");
  auto* tv = new QVBoxLayout(two);
  tv->addLayout(line({"Specific scattering coefficient", edit("EditbMie"), "m^2 g^-1"}));
  tv->addLayout(line({"Specific backscattering coefficient", edit("EditbbMie"), "m^2 g^-1", "at",
                      edit("EditLambdaS", 50), "nm"}));
  add_rows({
      {"EditbMie", "Specific scattering coefficient of type II", &bMie, field_kind::double_number,
       3, false},
      {"EditbbMie", "Specific backscattering coefficient of type II", &bbMie,
       field_kind::double_number},
      {"EditLambdaS", "Reference wavelength of type II", &Lambda_S, field_kind::integer},
  });

  auto* l = new QVBoxLayout(tab);
  l->addWidget(w);
  l->addWidget(one);
  l->addWidget(two);
  l->addStretch();
}

void TForm_Models::build_fluorescence(QWidget* tab) {
  QGroupBox* g = group("GroupChl", "Chlorophyll-a");
  auto* v = new QVBoxLayout(g);
  v->addWidget(check("CheckFluo", "include fluorescence (slows down calculation!)"));
  v->addLayout(line({label("Text_center", "Center wavelength"), edit("Edit_chl_0"), "nm"}));
  v->addLayout(line({label("Text_width", "Peak width"), "sigma =", edit("Edit_chl_sig"), "nm",
                     "FWHM =", edit("Edit_chl_FWHM"), "nm"}));
  v->addLayout(line({label("Text_PAR", "PAR range"), "min =", edit("Edit_PAR_min", 50), "nm",
                     "max =", edit("Edit_PAR_max", 50), "nm"}));
  add_rows({
      {"CheckFluo", "include fluorescence", &flag_fluo, field_kind::flag, 3, true},
      {"Edit_chl_0", "Center wavelength", &chl_0, field_kind::double_number, 4, false},
  });
  // sigma and FWHM show one setting: a change of one rewrites the other, signals blocked.
  const int sigma_row = bindings.size();
  bindings.add({.control = control("Edit_chl_sig"),
                .name = "Peak width sigma",
                .setting = &chl_sig,
                .kind = field_kind::double_number,
                .digits = 4,
                .follow_up = [this, sigma_row] {
                  // The flag records which width was typed last, so apply_extra knows whether to
                  // derive chl_sig from FWHM.
                  fwhm_typed_last = false;
                  // bindings.value gives nothing while the field does not parse; the other field
                  // then keeps its text.
                  if (const auto v = bindings.value(sigma_row)) {
                    auto* e = static_cast<QLineEdit*>(control("Edit_chl_FWHM"));
                    const QSignalBlocker block(e);
                    // For example, sigma 10 rewrites FWHM as 23.55.
                    e->setText(number(2.355 * std::get<double>(*v), 3));
                  }
                }});
  bindings.add({.control = control("Edit_chl_FWHM"),
                .name = "Peak width FWHM",
                .setting = &t_chl_FWHM,
                .kind = field_kind::double_number,
                .follow_up = [this, sigma_row] {
                  fwhm_typed_last = true;
                  if (const auto v = bindings.value(sigma_row + 1)) {
                    auto* e = static_cast<QLineEdit*>(control("Edit_chl_sig"));
                    const QSignalBlocker block(e);
                    // For example, FWHM 23.55 rewrites sigma as 10.
                    e->setText(number(std::get<double>(*v) / 2.355, 4));
                  }
                }});
  add_rows({
      {"Edit_PAR_min", "PAR range min", &PAR_min, field_kind::integer},
      {"Edit_PAR_max", "PAR range max", &PAR_max, field_kind::integer},
  });
  auto* l = new QVBoxLayout(tab);
  l->addWidget(g);
  l->addStretch();
}

void TForm_Models::build_attenuation(QWidget* tab) {
  // Registered by name so that the depth-dependency rules can enable the whole group.
  QGroupBox* kd = add(group("Group_Kd", " Kd "), "Group_Kd");
  auto* kdv = new QGridLayout(kd);
  kdv->addWidget(new QLabel("Kd = ld * (a+bb) / cos(sun_w)"), 0, 0);
  kdv->addLayout(line({"Path length factor of downwelling irradiance", "ld =", edit("Edit_ld")}), 1,
                 0);
  kdv->addWidget(memo({"Gordon (1989)"}, false), 0, 1, 2, 1);

  QGroupBox* kdd = add(group("Group_Kdd", " Kdd "), "Group_Kdd");
  auto* kddv = new QGridLayout(kdd);
  kddv->addWidget(radios("RadioGroup_Kdd", " Kdd model ",
                         {"(a+bb) * ldd / cos(sun_w)", "a * ldda / cos(sun_w) + bb * lddb"}),
                  0, 0);
  kddv->addWidget(new QLabel("Path length factors of direct irradiance"), 1, 0);
  kddv->addLayout(
      line({"ldd =", edit("Edit_ldd"), "ldda =", edit("Edit_ldda"), "lddb =", edit("Edit_lddb")}),
      2, 0);
  kddv->addWidget(memo({"Quessel and Vantrup (2011)"}, false), 0, 1, 3, 1);

  QGroupBox* kds = add(group("Group_Kds", " Kds "), "Group_Kds");
  auto* kdsv = new QGridLayout(kds);
  kdsv->addWidget(new QLabel("Path length factors of diffuse irradiance"), 0, 0);
  kdsv->addLayout(line({"lds0 =", edit("Edit_lds0"), "lds1 =", edit("Edit_lds1")}), 1, 0);
  kdsv->addWidget(memo({"Quessel (2012)"}, false), 0, 1, 2, 1);

  // lds1 is shown with 4 digits, the other path length factors with 5.
  add_rows({
      {"Edit_ld", "ld", &ld, field_kind::double_number, 5},
      {"Edit_ldd", "ldd", &ldd, field_kind::double_number, 5},
      {"Edit_ldda", "ldda", &ldda, field_kind::double_number, 5},
      {"Edit_lddb", "lddb", &lddb, field_kind::double_number, 5},
      {"Edit_lds0", "lds0", &lds0, field_kind::double_number, 5},
      {"Edit_lds1", "lds1", &lds1, field_kind::double_number, 4},
      {"RadioGroup_Kdd", "Kdd model", &Model_Kdd, field_kind::radio},
  });

  auto* l = new QVBoxLayout(tab);
  l->addWidget(kd);
  l->addWidget(kdd);
  l->addWidget(kds);
  l->addWidget(memo(
      {"Kds=(a+bb)*(lds0+lds1*(1-cos(sun_w)))", "sun_w = sun zenith angle below water surface"},
      true));
  l->addStretch();
}

void TForm_Models::build_reflectance(QWidget* tab) {
  auto* grid = new QGridLayout(tab);
  grid->addWidget(radios("RadioGroupR", "Algorithm", {"R = f * bb / (a + bb)", "R = f * bb / a"}),
                  0, 0);
  grid->addWidget(memo({"Gordon et al. (1975)", "Prieur (1976)"}, false), 0, 1);
  grid->addWidget(radios("RadioGroupf", "f factor",
                         {"f = constant ", "f = 0.975 - 0.629 * cos(sun_w) ",
                          "f = 0.6279-0.2227n-0.0513n^2 + (-0.3119+0.2465n) * cos(sun) ",
                          "f = 0.5 / (0.5 + cos(sun_w))  ",
                          "f = p1 * (1 + p2*x + p3*x^2 + p4*x^3) * (1 + p5 / cos(sun_w)) "}),
                  1, 0);
  grid->addWidget(memo({"Gordon et al. (1975)", "Kirk (1984)", "Morel & Gentili (1991)",
                        "Sathyendranath & Platt (1997)", "Albert & Mobley (2003)"},
                       false),
                  1, 1);
  grid->addWidget(
      memo({"sun = sun zenith angle above water surface",
            "sun_w = sun zenith angle below water surface", "n = bb_W / b", "x = bb / (a + bb)"},
           true),
      2, 0);
  grid->setRowStretch(3, 1);
  grid->setColumnStretch(2, 1);
  // An R algorithm of 0 or 1 goes with the same below-water choice, unless that is R / Q.
  bindings.add({.control = radio_group("RadioGroupR"),
                .name = "Algorithm",
                .setting = &Model_R,
                .kind = field_kind::radio,
                .follow_up = [this] {
                  if (choice("RadioGroupRrsB") < 2) {
                    QAbstractButton* b =
                        radio_group("RadioGroupRrsB")->button(choice("RadioGroupR"));
                    const QSignalBlocker block(b);
                    b->setChecked(true);
                  }
                  update_enabled();
                }});
  add_rows({
      {"RadioGroupf", "f factor", &Model_f, field_kind::radio},
  });
}

void TForm_Models::build_R_rs(QWidget* tab) {
  auto* grid = new QGridLayout(tab);
  grid->addWidget(radios("RadioGroupRrsB", "Below water surface",
                         {"Rrs- = f_rs * bb / (a + bb)", "Rrs- = f_rs * bb / a", "Rrs- = R / Q"}),
                  0, 0);
  grid->addWidget(radios("RadioGroupRrsA", "Above water surface",
                         {"Rrs+ = xi * Rrs- / (1 - sigma- * Q * Rrs-) + R_surf",
                          "Rrs+ = xi / Q * R / (1 - sigma- * R) + R_surf",
                          "Rrs+ = xi * Rrs- / (1 - sigma * R) + R_surf"}),
                  1, 0);
  grid->addWidget(radios("RadioGroupfrs", "f_rs factor",
                         {"f_rs = p1 * (1 + p2*x + p3*x^2 + p4*x^3) * [1 + p5 / cos(sun_w)] * "
                          "[(1 + p7 / cos(view_w))",
                          "f_rs = f / Q"}),
                  2, 0);
  QGroupBox* r = add(group("GroupR", "Irradiance reflectance"), "GroupR");
  auto* rv = new QVBoxLayout(r);
  rv->addWidget(check("CheckUseR", "use R measurement"));
  rv->addWidget(file_block(R_block));
  grid->addWidget(r, 3, 0);
  grid->addWidget(memo({"xi = (1 - sigma) * (1 - sigma_L-) / n_W^2",
                        "sun_w = sun zenith angle below water surface",
                        "view_w = viewing angle below water surface"},
                       true),
                  4, 0);
  grid->setRowStretch(5, 1);
  // The reverse link: a below-water choice of 0 or 1 selects the same R algorithm, while R / Q (2)
  // leaves the R choice as it is.
  bindings.add({.control = radio_group("RadioGroupRrsB"),
                .name = "Below water surface",
                .setting = &Model_R_rsB,
                .kind = field_kind::radio,
                .follow_up = [this] {
                  if (const int i = choice("RadioGroupRrsB"); i < 2) {
                    QAbstractButton* b = radio_group("RadioGroupR")->button(i);
                    const QSignalBlocker block(b);
                    b->setChecked(true);
                  }
                  update_enabled();
                }});
  // The above-water choice enables updates because the R measurement group is shown when that
  // choice is not 0 or when below-water is R / Q.
  add_rows({
      {"RadioGroupRrsA", "Above water surface", &Model_R_rsA, field_kind::radio, 3, true},
      {"RadioGroupfrs", "f_rs factor", &Model_f_rs, field_kind::radio},
      {"CheckUseR", "use R measurement", &flag_use_R, field_kind::flag, 3, true},
  });
}

void TForm_Models::build_surface(QWidget* tab) {
  QGroupBox* g = group("GroupSurface", "Radiation reflected at the water surface ");
  auto* v = new QVBoxLayout(g);
  v->addWidget(check("CheckUseLs", "use L_sky measurement"));
  v->addWidget(file_block(Ls_block));
  v->addWidget(check("CheckUseEd", "use E_d measurement"));
  v->addWidget(file_block(E_d_block));
  v->addWidget(check("CheckWvDependent", "Wavelength dependent surface reflectance"));
  v->addLayout(line(
      {"Reflection factor of diffuse downwelling irradiance", "rho_Ed =", edit("Edit_rho_Ed")}));
  // All three boxes share sky_clicked, which receives the name of the box that changed.
  for (const auto& [box, setting, name] :
       {std::tuple{"CheckUseLs", &fl_use_Ls, "use L_sky measurement"},
        std::tuple{"CheckUseEd", &fl_use_E_d, "use E_d measurement"},
        std::tuple{"CheckWvDependent", &fl_wv_Surf, "Wavelength dependent surface reflectance"}})
    bindings.add({.control = control(box),
                  .name = name,
                  .setting = setting,
                  .kind = field_kind::flag,
                  .follow_up = [this, b = QString(box)] { sky_clicked(b); }});
  add_rows({
      {"Edit_rho_Ed", "rho_Ed", &rho_Ed, field_kind::double_number},
  });
  auto* l = new QVBoxLayout(tab);
  l->addWidget(g);
  l->addStretch();
}

void TForm_Models::build_bottom(QWidget* tab) {
  QGroupBox* f = group("GroupBRDF", " Reflection factors of bottom substrate ");
  auto* fv = new QVBoxLayout(f);
  QStringList types = {"none"};
  // Six bottom types, #0 to #5, each a row with its BRDF field; the radio list gets "none" plus
  // these six.
  for (int k = 0; k <= 5; ++k) {
    const QString n = QString::number(k);
    fv->addLayout(line(
        {add(new QLabel("Bottom type #" + n), "TextBRDF" + n), edit("Edit_BRDF" + n), "sr^-1"}));
    bindings.add({.control = control("Edit_BRDF" + n),
                  .name = "Reflection factor of bottom type #" + n,
                  .setting = &BRDF[k],
                  .kind = field_kind::double_number});
    types << "Bottom type #" + n;
  }
  // 7 items in 2 columns: "none" to #2 in the first column and #3 to #5 in the second.
  QWidget* fill = radios("RadioGroupBottom",
                         " Adjust areal fraction of bottom substrates (forward mode) ", types, 2);
  add_rows({
      {"RadioGroupBottom", "Adjust areal fraction of bottom substrates", &t_bottom_index,
       field_kind::radio},
  });
  QGroupBox* sums =
      group("GroupSum", " Adjust areal fraction of bottom substrates (inverse mode) ");
  auto* sv = new QVBoxLayout(sums);
  sv->addLayout(line({"Sum of areal fractions", "min =", edit("Edit_sum_min")}));
  sv->addLayout(line({"Sum of areal fractions", "max =", edit("Edit_sum_max")}));
  add_rows({
      {"Edit_sum_min", "Sum of areal fractions min", &SfA_min, field_kind::double_number},
      {"Edit_sum_max", "Sum of areal fractions max", &SfA_max, field_kind::double_number},
  });
  auto* l = new QVBoxLayout(tab);
  l->addWidget(f);
  l->addWidget(fill);
  l->addWidget(sums);
  l->addStretch();
}

void TForm_Models::build_irradiance(QWidget* tab) {
  auto* grid = new QGridLayout(tab);
  QGroupBox* rho = group("GroupRho", "");
  auto* rv = new QGridLayout(rho);
  rv->addWidget(
      check("Check_rho_dd_Fresnel", "Calculate rho_dd using sun zenith angle and Fresnel equation"),
      0, 0);
  // While calculated, a disabled box shows the value the model computes; the setting's own box
  // keeps what it was filled with.
  for (const char* e : {"Edit_rho_dd_calculated", "Edit_rho_ds_calculated"})
    edit(e)->setEnabled(false);
  rv->addLayout(line({"rho_dd =", edit("Edit_rho_dd"), control("Edit_rho_dd_calculated")}), 1, 0);
  rv->addWidget(
      check("Check_rho_ds", "Calculate rho_ds using sun zenith angle and empirical equation"), 2,
      0);
  rv->addLayout(line({"rho_ds =", edit("Edit_rho_ds"), control("Edit_rho_ds_calculated")}), 3, 0);
  rv->addWidget(memo({"Jerlov (1976)\n\n\n\nQuessel (2012)"}, false), 2, 1, 2, 1);
  grid->addWidget(rho, 0, 0, 1, 2);
  QGroupBox* up = group("GroupRhoU", " Reflection factor for upwelling irradiance ");
  auto* uv = new QVBoxLayout(up);
  uv->addLayout(line({"rho_u =", edit("Edit_rho_u")}));
  grid->addWidget(up, 1, 0, 1, 2);
  QGroupBox* ed = group("GroupEd", " Subsurface downwelling irradiance ");
  auto* ev = new QVBoxLayout(ed);
  ev->addWidget(check("CheckEdUseEd", "use E_d measurement"));
  ev->addWidget(file_block(Ed_block));
  grid->addWidget(ed, 2, 0, 1, 2);
  grid->addWidget(radios("RadioGroupEd", " Depth dependency ",
                         {"Ed(z) = Ed(0) * exp{-Kd*z}",
                          "Ed(z) = fdd*Edd(0)*exp{-Kdd*z} + fds*Eds(0)*exp{-Kds*z}"}),
                  3, 0);
  grid->addWidget(memo({"Gordon (1989)", "Quessel (2012)"}, false), 3, 1);
  auto* misc = new QVBoxLayout;
  misc->addLayout(line({"Day of year", "D =", edit("Edit_day", 50)}));
  misc->addLayout(
      line({"Average spectrum by (forward model only)", "+-", edit("Edit_dsmpl", 50), "channels"}));
  misc->addLayout(
      line({"Percentage of remaining irradiance", "p_Ed =", edit("Edit_pEd", 50), "%"}));
  grid->addLayout(misc, 4, 0, 1, 2);
  grid->setRowStretch(5, 1);

  // rho_dd and rho_ds bind to fw or actual as flag_fw_values stood when the dialog was built.
  add_rows({
      {"Check_rho_dd_Fresnel", "Calculate rho_dd", &flag_fresnel_sun, field_kind::flag, 3, true},
      {"Edit_rho_dd", "rho_dd", parameter_field(rho_dd), field_kind::double_number, 4, false},
      {"Check_rho_ds", "Calculate rho_ds", &flag_calc_rho_ds, field_kind::flag, 3, true},
      {"Edit_rho_ds", "rho_ds", parameter_field(rho_ds), field_kind::double_number, 4, false},
      {"Edit_rho_u", "rho_u", &rho_u, field_kind::double_number, 4, false},
      {"CheckEdUseEd", "use E_d measurement", &flag_use_Ed, field_kind::flag, 3, true},
      {"RadioGroupEd", "Depth dependency", &Model_Ed, field_kind::radio, 3, true},
  });
  // The sun-distance factor is defined for the days of one year.
  add_rows({
      {"Edit_day", "Day of year", &day_of_year, field_kind::integer, 3, false, {1, 365}},
      {"Edit_dsmpl", "Average spectrum by", &dsmpl, field_kind::integer},
      {"Edit_pEd", "Percentage of remaining irradiance", &pEd, field_kind::integer, 3, false,
       settings_range(&pEd)},
  });
}

// ---- rules and follow-ups ----

void TForm_Models::update_enabled() {
  // A rule sets either visibility or enabled state for each listed control, according to its when
  // condition.
  struct rule {
    const char* routine;  // the routine's name, for the reader
    bool visibility;      // shows or hides rather than enables
    std::vector<const char*> controls;
    bool when;
  };
  // The conditions read the controls, not the settings, so the rules follow unsaved edits in the
  // open dialog.
  const bool from_file = checked("CheckYFile");
  const bool bL_file = checked("Check_bFile");
  const bool nonlinear = checked("Check_Nonlinear");
  const int rsB = choice("RadioGroupRrsB");
  const bool use_Ed = checked("CheckEdUseEd");
  const bool use_E_d = checked("CheckUseEd");
  const bool use_Ls = checked("CheckUseLs");
  const bool use_R = checked("CheckUseR");
  const int depth = choice("RadioGroupEd");
  const bool fluo = checked("CheckFluo");
  const bool fresnel = checked("Check_rho_dd_Fresnel");
  const bool rho_ds_calc = checked("Check_rho_ds");
  const std::vector<rule> rules = {
      {"active_FilePar",
       false,
       {"Text_FileY", "Text_YHeader", "ButtonYFile", "EditHeaderY", "EditXColY", "EditYColY"},
       from_file},
      {"active_FilebLPar", false, {"Text2Filename", "Text2Header", "ButtonbLFile"}, bL_file},
      {"active_Linear", true, {"TextPower", "EditPower", "EditbbL_A"}, nonlinear},
      {"inactive_Linear", true, {"EditbbX"}, !nonlinear},
      {"InActivateEd",
       false,
       {"TextFileEd", "ButtonEdFile", "TextHeaderEd", "EditHeaderEd", "EditXColEd", "EditYColEd"},
       use_Ed},
      {"InActivateE_d",
       false,
       {"TextFileE_d", "ButtonE_dFile", "TextHeaderE_d", "EditHeaderE_d", "EditXColE_d",
        "EditYColE_d"},
       use_E_d},
      {"InActivateLs",
       false,
       {"TextFileLs", "ButtonLsFile", "TextHeaderLs", "EditHeaderLs", "EditXColLs", "EditYColLs"},
       use_Ls},
      {"InActivateR",
       false,
       {"TextFileR", "ButtonRfile", "TextHeaderR", "EditHeaderR", "EditXColR", "EditYColR"},
       use_R},
      {"InActivate_ld (Kd)", false, {"Group_Kd"}, depth == 0},
      {"InActivate_ld (Kdd, Kds)", false, {"Group_Kdd", "Group_Kds"}, depth == 1},
      {"InActivateFluo",
       false,
       {"Text_center", "Text_width", "Text_PAR", "Edit_chl_0", "Edit_chl_sig", "Edit_chl_FWHM",
        "Edit_PAR_min", "Edit_PAR_max"},
       fluo},
      {"detritus normalisation", true, {"TextDLambda0", "EditDLambda0"}, checked("CheckNormD")},
      {"f_rs factor", true, {"RadioGroupfrs"}, rsB < 2},
      {"R measurement", true, {"GroupR"}, choice("RadioGroupRrsA") != 0 || rsB == 2},
      {"rho_dd calculated", true, {"Edit_rho_dd_calculated"}, fresnel},
      {"rho_dd typed", true, {"Edit_rho_dd"}, !fresnel},
      {"rho_ds calculated", true, {"Edit_rho_ds_calculated"}, rho_ds_calc},
      {"rho_ds typed", true, {"Edit_rho_ds"}, !rho_ds_calc},
  };
  // Every listed name must be registered, since control is not checked for null.
  for (const rule& r : rules)
    for (const char* name : r.controls) {
      QWidget* w = control(name);
      if (r.visibility)
        w->setVisible(r.when);
      else
        w->setEnabled(r.when);
    }
  // The sun value is fw or actual per flag_fw_values. fresnel_reflectance receives the stored
  // angle as it is, while angular_polynomial receives it converted from degrees to radians.
  const double sun_zenith = parameter_value(sun);
  static_cast<QLineEdit*>(control("Edit_rho_dd_calculated"))
      ->setText(number(fresnel_reflectance(sun_zenith), 4));
  static_cast<QLineEdit*>(control("Edit_rho_ds_calculated"))
      ->setText(number(angular_polynomial(sun_zenith * std::numbers::pi / 180), 4));
}

// Limits are rounded half to even, so "400.5" gives 400 and "401.5" gives 402. Text that does not
// parse falls back to the stored E_min or E_max.
void TForm_Models::update_E_texts() {
  // From the range as it stands in the two edits (the stored one while an edit is invalid).
  const auto edit_value = [this](const char* name, int stored) {
    const QString t = static_cast<QLineEdit*>(control(name))->text();
    const parsed_number p = parse_number(t.toStdString());
    return p.ok ? round_half_even(p.value) : static_cast<double>(stored);
  };
  const double lo = edit_value("Edit_Integral_min", E_min);
  const double hi = edit_value("Edit_Integral_max", E_max);
  const std::pair<const char*, const Attr_spec*> integrals[] = {
      {"Edit_Integral_Ed", Ed}, {"Edit_Integral_Edd", Edd}, {"Edit_Integral_Eds", Eds}};
  for (const auto& [name, record] : integrals)
    static_cast<QLineEdit*>(control(name))->setText(number(band_integral(*record, lo, hi), 4));
}

// Blocking the target keeps its own follow-up from mirroring the text straight back.
void TForm_Models::mirror(const QString& from, const QString& to) {
  auto* target = static_cast<QLineEdit*>(control(to));
  const QSignalBlocker block(target);
  target->setText(static_cast<QLineEdit*>(control(from))->text());
}

// Turning L_sky on sets the surface switch and clears E_d, and turning E_d on does the opposite.
// Toggling the surface switch while a sky box is on moves the check to the box that fits. Turning
// a sky box off changes nothing else. The blockers stop the programmatic changes from re-entering
// this follow-up.
void TForm_Models::sky_clicked(const QString& box) {
  // At most one of the two sky boxes is on: the one that fits the surface switch.
  auto* ls = static_cast<QCheckBox*>(control("CheckUseLs"));
  auto* ed = static_cast<QCheckBox*>(control("CheckUseEd"));
  auto* wv = static_cast<QCheckBox*>(control("CheckWvDependent"));
  const QSignalBlocker b1(ls), b2(ed), b3(wv);
  if (box == "CheckUseLs" && ls->isChecked()) {
    wv->setChecked(true);
    ed->setChecked(false);
  } else if (box == "CheckUseEd" && ed->isChecked()) {
    wv->setChecked(false);
    ls->setChecked(false);
  } else if (box == "CheckWvDependent" && (ls->isChecked() || ed->isChecked())) {
    ls->setChecked(wv->isChecked());
    ed->setChecked(!wv->isChecked());
  }
  update_enabled();
}

// Finds the block by its button name. After a pick, the block's name field is set, and for an Ed
// block the twin's field is set too.
void TForm_Models::choose_file(const QString& button) {
  for (int block = 0; block < static_cast<int>(std::size(file_blocks)); ++block) {
    const file_block_names& n = file_blocks[block];
    if (button != n.button) continue;
    // The file dialog starts from the file in use, not from one chosen earlier in this showing.
    const auto chosen = choose_spectrum_file(n.load_title, block_record(block)->FName);
    if (!chosen) return;
    static_cast<QLineEdit*>(control(n.edit))->setText(*chosen);
    if (const int twin = twin_block(block); twin >= 0)
      static_cast<QLineEdit*>(control(file_blocks[twin].edit))->setText(*chosen);
    return;
  }
}

// Maps the temporaries back to their settings: for example, radio index 0 gives tbottom_fill -1,
// and index 3 gives 2.
void TForm_Models::apply_extra() {
  Lambda_0 = static_cast<float>(t_Lambda_0);
  tbottom_fill = static_cast<std::int8_t>(t_bottom_index - 1);
  flag_bX_linear = !t_nonlinear;
  (flag_invert ? flag_surf_inv : fl_surf) = fl_wv_Surf;
  flag_use_sky = fl_use_Ls || fl_use_E_d;
  // Without a typed FWHM, chl_sig keeps the value its own binding wrote.
  if (fwhm_typed_last) chl_sig = t_chl_FWHM / 2.355;
}

// Records the model inputs, the day and the two sun switches before storing, so later steps react
// only to what changed. Returns false, with nothing further done, when the bindings refuse to
// store.
bool TForm_Models::write_back() {
  const model_inputs before = current_model_inputs();
  const int day = day_of_year;
  const bool fresnel_sun = flag_fresnel_sun, calc_rho_ds = flag_calc_rho_ds;
  if (!set_temp_parameters()) return false;
  // A switch that makes a reflection factor follow the sun gives it the sun's value now.
  if (flag_fresnel_sun != fresnel_sun || flag_calc_rho_ds != calc_rho_ds)
    for (const value_kind kind : {&Fitparameters::fw, &Fitparameters::actual}) follow_sun(kind);
  if (day_of_year != day) {
    // For day 3, c is 1.0167 and the factor about 1.0337; for day 185, c is about 0.9833 and the
    // factor about 0.9669.
    const double c = 1 + 0.0167 * std::cos(2 * std::numbers::pi * (day_of_year - 3) / 365.0);
    sun_distance_factor = c * c;
  }
  // Inputs are prepared by comparison with the state before OK. The fit ranges are reset
  // afterwards, and the files' problems are only reported, so OK still succeeds.
  const std::vector<std::string> problems = prepare_model_inputs(before);
  set_fit_ranges();
  show_file_problems(problems);
  return true;
}

bool open_model_options(window_view& window, QWidget* owner) {
  TForm_Models d(owner);
  // The window is updated only when the dialog was accepted and its values were stored.
  if (d.exec() != option_dialog::result_ok || !d.write_back()) return false;
  window.update_GUI();
  return true;
}

}  // namespace kemu::dialogs
