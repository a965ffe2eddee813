// A model test on the bundled settings and data set of the built program (in a copy of its
// folder), with the fit ranges set; the program folder is put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/paths.h"
#include "core/settings_reader.h"
#include "core/spectrum_files.h"
#include "core/state.h"
#include "model/fit_engine.h"
#include "tests/support/test_support.h"

namespace kemu::testing {

class bundled_model_test : public state_test {
 protected:
  void SetUp() override {
    state_test::SetUp();
    saved_folder_ = program_folder;
    program_folder = program_.path();
    ASSERT_TRUE(read_INI_file(program_folder + "KEMU4.INI", false));
    load_input_spectra();
    ASSERT_EQ(load_error_text, "");
    set_fit_ranges();
  }
  void TearDown() override { program_folder = saved_folder_; }

 private:
  program_folder_copy program_;
  std::string saved_folder_;
};

}  // namespace kemu::testing
