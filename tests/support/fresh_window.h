// The main window started as from a fresh clone, on a copy of the program's folder (KEMU4.INI and
// the data) in a folder of the test's own: no settings argument, so the start reads KEMU4.INI
// beside the program, and what a run writes beside it stays in the test.
#pragma once

#include <filesystem>
#include <memory>

#include "core/paths.h"
#include "core/settings_reader.h"
#include "core/state.h"
#include "main/main_window.h"
#include "main/startup.h"
#include "tests/support/application_qt.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/test_support.h"

namespace kemu::testing {

class fresh_window : public state_test {
 protected:
  void SetUp() override {
    ensure_application();
    state_test::SetUp();
    copy_program_folder(tmp);
    program_arguments.clear();
    open();
  }
  void TearDown() override {
    form.reset();
    program_folder.clear();
  }
  // The program ended and started again in its folder, on KEMU4.INI as the bundle has it: what a
  // chain of steps gives is compared with the same last step on a fresh start.
  void restart() {
    form.reset();
    std::filesystem::copy_file(bin_dir() + "/KEMU4.INI", tmp.file("KEMU4.INI"),
                               std::filesystem::copy_options::overwrite_existing);
    reset_state();
    open();
  }

  temp_folder tmp;
  scoped_platform screen;
  std::unique_ptr<TForm1> form;

 private:
  void open() {
    prepare_model_state(tmp.file("kemu4"));
    form = std::make_unique<TForm1>();
    form->show();
  }
};

}  // namespace kemu::testing
