// "2D options" on the bundled settings: an untouched OK changes nothing; sizes, band counts and
// band numbers that do not fit the image are refused and change nothing; the layout of a shown
// image cannot be changed; the mask colour, the colour table and the preview parameter are
// written on OK only; the shown image is redrawn, its planes read again for a new mask band or
// mode.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "core/colour_table.h"
#include "image/image_options_window.h"
#include "tests/gui/option_dialog_fixture.h"

namespace kemu::testing {
namespace {

class image_options : public option_dialog_test {
 protected:
  // Reports success only when the dialog accepted OK and set_temp_parameters() also succeeded; the
  // && keeps set_temp_parameters() from running after a refused OK.
  static bool ok(TOptions_2D& d) {
    d.ButtonOK->click();
    return d.result() == dialogs::option_dialog::result_ok && d.set_temp_parameters();
  }
};

// A dialog confirmed with no edits must leave both the settings snapshot and the preview parameter
// exactly as they were.
TEST_F(image_options, untouched_ok_changes_nothing) {
  const settings_picture before = picture();
  const int shown_parameter = prv_par;
  TOptions_2D d;
  EXPECT_EQ(d.windowTitle(), "2D options");
  ASSERT_TRUE(ok(d));
  expect_same(before, picture());
  EXPECT_EQ(prv_par, shown_parameter);
}

TEST_F(image_options, values_that_do_not_fit_the_image_are_refused) {
  // Three-band mode, so the green and red band edits are in use and their values are checked.
  hsi_RGB_mode = true;
  const struct {
    const char* field;
    const char* text;
  } cases[] = {
      {"Edit_Width", "0"},    {"Edit_Height", "-3"},
      {"Edit_Channels", "0"}, {"Edit_Channels", "1301"},
      {"Edit_B", "0"},        {"Edit_G", "88"},
      {"Edit_R", "1000"},     {"Edit_Land_channel", "88"},
      {"Edit_xscale", "0"},   {"Edit_yscale", "-1"},
      {"Edit_Header", "-1"},  {"Edit_updt", "-1"},
  };
  // One snapshot serves every case, and each case builds a new dialog, so a refused value cannot
  // carry over into the next case.
  const settings_picture before = picture();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.text);
    TOptions_2D d;
    type(d, c.field, c.text);
    EXPECT_FALSE(ok(d));
    // A refusal must also explain itself; an empty problem text would count as a failure.
    EXPECT_FALSE(d.problem_text().isEmpty());
    expect_same(before, picture());
  }
  // Fewer bands bound the band numbers too: 87 bands hold the bundled red band 11, 10 do not.
  TOptions_2D d;
  // The same dialog stays open after a refusal and is edited again. With 1301 refused above and
  // 1300 accepted here, 1300 is the largest band count the dialog takes.
  type(d, "Edit_Channels", "10");
  EXPECT_FALSE(ok(d));
  EXPECT_TRUE(d.problem_text().contains("Bands")) << d.problem_text().toStdString();
  type(d, "Edit_Channels", "1300");
  ASSERT_TRUE(ok(d)) << d.problem_text().toStdString();
  EXPECT_EQ(hsi_bands, 1300);
}

TEST_F(image_options, the_layout_of_a_shown_image_cannot_be_changed) {
  // The flag is read when the dialog is built, so each dialog is created only after the flag is
  // set.
  flag_image = true;
  TOptions_2D d;
  for (const char* name : {"Edit_Width", "Edit_Height", "Edit_Channels", "Edit_Header"})
    EXPECT_FALSE(control(d, name)->isEnabled()) << name;
  EXPECT_FALSE(d.ComboBox_DataType->isEnabled());
  EXPECT_FALSE(d.ComboBox_interleave->isEnabled());
  EXPECT_FALSE(d.Label_image_open->isHidden());
  flag_image = false;
  TOptions_2D closed;
  EXPECT_TRUE(control(closed, "Edit_Width")->isEnabled());
  EXPECT_TRUE(closed.Label_image_open->isHidden());
}

TEST_F(image_options, colour_table_mask_colour_and_preview_parameter_are_written_on_ok_only) {
  hsi_RGB_mode = false;  // the colour table serves the one-band preview
  // The table is three planes of 256 bytes, each byte 77, so LUT_R[0] reading 77 after OK shows
  // the file was read.
  const std::string table = work_.file("grey.lut");
  std::string bytes;
  for (int plane = 0; plane < 3; ++plane)
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(77);
  write_file(table, bytes);
  const std::string old_table = LUT_file;
  const colour old_mask = color_mask;
  const int old_parameter = prv_par;
  const double old_min = prv_min;
  const std::uint8_t first_red = LUT_R[0];
  // Cancel runs first, so the OK pass starts from the untouched values. The stubbed file and
  // colour answers are queued again for each pass, because each pass clicks both buttons.
  for (bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "OK" : "Cancel");
    platform_.p.open_results = {{table}};
    platform_.p.colour_results = {0x00123456};
    TOptions_2D d;
    d.Button_LUT->click();
    d.Button_Color->click();
    d.ComboPrv->setCurrentIndex(3);
    type(d, "Prv_Min", "0.25");
    // Before OK or Cancel, only the dialog shows the chosen colour and the table's file name
    // without its folder.
    EXPECT_EQ(d.ShapeMask->value(), 0x00123456u);
    EXPECT_EQ(d.findChild<QLineEdit*>("Edit_LUT")->text(), "grey.lut");
    if (confirm) {
      ASSERT_TRUE(ok(d));
      EXPECT_EQ(LUT_file, table);
      EXPECT_EQ(LUT_R[0], 77u);
      EXPECT_EQ(color_mask, 0x00123456u);
      EXPECT_EQ(prv_par, 3);
      EXPECT_EQ(prv_min, 0.25);
    } else {
      d.ButtonCancel->click();
      EXPECT_EQ(LUT_file, old_table);
      EXPECT_EQ(LUT_R[0], first_red);
      EXPECT_EQ(color_mask, old_mask);
      EXPECT_EQ(prv_par, old_parameter);
      EXPECT_EQ(prv_min, old_min);
    }
  }
}

// The box switches three-band mode off: green and red then show the blue band number, and the
// colour table becomes available for the one-band preview.
TEST_F(image_options, one_band_mode_shows_the_blue_band_for_green_and_red) {
  hsi_RGB_mode = true;
  TOptions_2D d;
  EXPECT_EQ(control(d, "Edit_G")->text(), QString::number(hsi_band_G));
  d.CheckBox_3bands->click();
  EXPECT_EQ(control(d, "Edit_G")->text(), QString::number(hsi_band_B));
  EXPECT_EQ(control(d, "Edit_R")->text(), QString::number(hsi_band_B));
  EXPECT_FALSE(control(d, "Edit_G")->isEnabled());
  EXPECT_TRUE(d.CheckBox_LUT->isEnabled());
}

TEST_F(image_options, the_shown_image_is_redrawn_unless_its_layout_or_display_bands_changed) {
  const struct {
    const char* what;
    bool image;
    const char* field;  // an edit to type into, or a box to click
    const char* text;
    bool redraw, read_planes;
  } cases[] = {
      {"contrast of a shown image", true, "Edit_Contrast", "2", true, false},
      {"lower mask limit of a shown image", true, "Edit_Thresh_below", "0.5", true, false},
      {"blue band of a shown image", true, "Edit_B", "3", false, false},
      {"mask band of a shown image", true, "Edit_Land_channel", "3", true, true},
      {"three-band mode of a shown image", true, "CheckBox_3bands", "", true, true},
      {"contrast without an image", false, "Edit_Contrast", "2", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    flag_image = c.image;
    TOptions_2D d;
    // findChild finds no check box under an edit's name, so edits fall through to typing; only the
    // three-band case clicks, with empty text.
    if (auto* box = d.findChild<QCheckBox*>(c.field))
      box->click();
    else
      type(d, c.field, c.text);
    ASSERT_TRUE(ok(d)) << d.problem_text().toStdString();
    // The two flags are read after OK. For example, a new blue band on a shown image sets neither,
    // while a new mask band sets both.
    EXPECT_EQ(d.fl_redraw_2D, c.redraw);
    EXPECT_EQ(d.fl_import_2D, c.read_planes);
  }
}

}  // namespace
}  // namespace kemu::testing
