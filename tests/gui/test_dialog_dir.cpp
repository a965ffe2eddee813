// "Directories": the batch mask's folder, chosen with the folder picker or typed, and the result
// folders, chosen with the picker only; the picker starts at the field's folder; the mask keeps
// its extension and is rebuilt only when its folder changed.
#include <gtest/gtest.h>

#include <QPalette>
#include <QPushButton>
#include <filesystem>

#include "core/paths.h"
#include "dialogs/TFormDir.h"
#include "tests/support/dialog_test_qt.h"
#include "tests/support/scripted_platform.h"

namespace kemu::dialogs {
namespace {

using testing::type_text;

struct dir_settings {
  std::string mask, fwd, inv, fit;
  static dir_settings now() { return {mask_ldBatch, dir_svFwd, dir_svInv, dir_svFit}; }
  bool operator==(const dir_settings&) const = default;
};

struct dir_test : testing::dialog_test {
  void SetUp() override {
    dialog_test::SetUp();
    // Written on another system: backslashes.
    mask_ldBatch = "E:\\spectra\\*.txt";
    dir_svFwd = "E:\\results\\fwd";
    dir_svInv = "/home/user/inv";
    dir_svFit = "";
    before = dir_settings::now();
  }
  dir_settings before;
  testing::scoped_platform screen;
};

TEST_F(dir_test, shows_the_folders_and_untouched_ok_keeps_them) {
  TFormDir d;
  EXPECT_EQ(d.windowTitle(), "Directories");
  EXPECT_EQ(d.EditFilesLoad->text(), "E:\\spectra");
  EXPECT_EQ(d.EditDirSaveFw->text(), "E:\\results\\fwd");
  EXPECT_TRUE(d.EditDirSaveFw->isReadOnly());
  d.ButtonOK->click();
  EXPECT_EQ(d.result(), 1);
  ASSERT_TRUE(d.set_temp_parameters());
  EXPECT_EQ(dir_settings::now(), before);
}

TEST_F(dir_test, chosen_folders_are_stored_on_ok) {
  struct pick_case {
    QPushButton* TFormDir::*button;
    const char* initial_mask;
    const char* chosen;
    dir_settings expected_change;  // empty texts: unchanged
  } cases[] = {
      {&TFormDir::ButtonDirLoad,
       "E:\\spectra\\*.txt",
       "/data/new",
       {join_path("/data/new", "*.txt"), "", "", ""}},
      {&TFormDir::ButtonDirLoad,
       "/data/old/*",
       "/data/new",
       {join_path("/data/new", "*"), "", "", ""}},
      {&TFormDir::ButtonDirSaveFw, "E:\\spectra\\*.txt", "/r/fwd", {"", "/r/fwd", "", ""}},
      {&TFormDir::ButtonDirSaveInv, "E:\\spectra\\*.txt", "/r/inv", {"", "", "/r/inv", ""}},
      {&TFormDir::ButtonDirSaveFit, "E:\\spectra\\*.txt", "/r/fit", {"", "", "", "/r/fit"}},
      // A cancelled picker changes nothing.
      {&TFormDir::ButtonDirSaveFit, "E:\\spectra\\*.txt", "", {"", "", "", ""}},
  };
  for (const pick_case& c : cases) {
    SCOPED_TRACE(c.chosen);
    SetUp();
    mask_ldBatch = c.initial_mask;
    before = dir_settings::now();
    TFormDir d;
    screen.p.folder_results.push_back(c.chosen);
    (d.*c.button)->click();
    ASSERT_TRUE(d.set_temp_parameters());
    dir_settings expected = before;
    for (auto field :
         {&dir_settings::mask, &dir_settings::fwd, &dir_settings::inv, &dir_settings::fit})
      if (!(c.expected_change.*field).empty()) expected.*field = c.expected_change.*field;
    EXPECT_EQ(dir_settings::now(), expected);
  }
}

// The picker opens at the field's folder, a relative one in the program's folder as the runs
// take it, and at the nearest folder that exists when the field's is not made yet; never in the
// working directory.
TEST_F(dir_test, the_picker_opens_at_the_folder_of_its_field) {
  testing::temp_folder program;
  const std::string kept_folder = program_folder;
  program_folder = program.path() + "/";
  for (const char* sub : {"results_fits", "spectra", "elsewhere"})
    std::filesystem::create_directory(program.file(sub));
  const struct {
    const char* what;
    QPushButton* TFormDir::*button;
    std::string* setting;
    std::string value;
    std::string expected;
  } cases[] = {
      {"relative result folder", &TFormDir::ButtonDirSaveFit, &dir_svFit, "results_fits",
       program.file("results_fits")},
      {"absolute result folder", &TFormDir::ButtonDirSaveInv, &dir_svInv, program.file("elsewhere"),
       program.file("elsewhere")},
      {"no result folder", &TFormDir::ButtonDirSaveFw, &dir_svFwd, "", program.path()},
      {"result folder not made yet", &TFormDir::ButtonDirSaveFit, &dir_svFit,
       "results_fits/new/deeper", program.file("results_fits")},
      {"relative batch mask", &TFormDir::ButtonDirLoad, &mask_ldBatch, "spectra\\*.txt",
       program.file("spectra")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    *c.setting = c.value;
    TFormDir d;
    screen.p.folder_starts.clear();
    (d.*c.button)->click();
    ASSERT_EQ(screen.p.folder_starts.size(), 1u);
    EXPECT_TRUE(std::filesystem::equivalent(screen.p.folder_starts[0], c.expected))
        << screen.p.folder_starts[0];
  }
  program_folder = kept_folder;
}

// The result fields show that they take no typing: text typed into them is not taken, the tab key
// passes them by, and their background is not that of an editable field.
TEST_F(dir_test, the_result_fields_are_read_only_and_look_it) {
  TFormDir d;
  d.show();
  const QColor editable = d.EditFilesLoad->palette().color(QPalette::Base);
  for (QLineEdit* e : {d.EditDirSaveFw, d.EditDirSaveInv, d.EditDirSaveFit}) {
    SCOPED_TRACE(e->objectName().toStdString());
    const QString shown = e->text();
    e->setFocus();
    QTest::keyClicks(e, "results_fits2");
    EXPECT_EQ(e->text(), shown);
    EXPECT_FALSE(e->focusPolicy() & Qt::TabFocus);
    EXPECT_NE(e->palette().color(QPalette::Base), editable);
  }
  ASSERT_TRUE(d.set_temp_parameters());
  EXPECT_EQ(dir_settings::now(), before);
}

TEST_F(dir_test, a_typed_batch_folder_is_what_is_stored) {
  TFormDir d;
  type_text(d.EditFilesLoad, "/typed/folder");
  ASSERT_TRUE(d.set_temp_parameters());
  EXPECT_EQ(mask_ldBatch, join_path("/typed/folder", "*.txt"));
}

TEST_F(dir_test, cancel_after_choosing_keeps_every_folder) {
  TFormDir d;
  screen.p.folder_results = {"/a", "/b"};
  d.ButtonDirLoad->click();
  d.ButtonDirSaveFw->click();
  d.ButtonCancel->click();
  EXPECT_EQ(d.result(), 2);
  EXPECT_EQ(dir_settings::now(), before);
}

TEST_F(dir_test, keeps_its_width_across_openings_and_never_gets_narrower_than_500) {
  dir_dialog_width = 640;
  {
    TFormDir d;
    d.show();
    EXPECT_EQ(d.width(), 640);
    d.resize(400, d.height());
    EXPECT_EQ(d.width(), 500);
    d.resize(720, d.height());
    d.ButtonCancel->click();
  }
  EXPECT_EQ(dir_dialog_width, 720);
  TFormDir again;
  again.show();
  EXPECT_EQ(again.width(), 720);
}

}  // namespace
}  // namespace kemu::dialogs
