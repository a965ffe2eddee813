// The main window started as from a fresh clone, on a copy of the program's folder (KEMU4.INI and
// the data) in a folder of the test's own: no settings argument, so the start reads KEMU4.INI
// beside the program, and what a run writes beside it stays in the test.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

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
  void restart() { start_again_on({}); }
  // A fresh start again, on the bundled KEMU4.INI with `rows` (numbers from 1) replaced.
  void start_again_on(const std::map<int, std::string>& rows) {
    std::vector<std::string> lines = crlf_lines(read_file(bin_dir() + "/KEMU4.INI"));
    for (const auto& [row, text] : rows) lines.at(row - 1) = text;
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    write_file(tmp.file("KEMU4.INI"), text);
    form.reset();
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
