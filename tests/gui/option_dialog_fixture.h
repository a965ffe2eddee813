// The bundled settings and data set for the option dialog tests, typing into controls found by
// name, and a picture of the settings (every row of the settings file, the double values behind
// the rows and the spectra the dialogs may read) to tell whether an OK changed anything.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "core/input_spectra_update.h"
#include "core/parameters.h"
#include "core/paths.h"
#include "core/settings_reader.h"
#include "core/settings_writer.h"
#include "core/spectrum_files.h"
#include "model/fit_engine.h"
#include "tests/support/application_qt.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/test_support.h"

namespace kemu::testing {

struct settings_picture {
  std::string rows;             // the settings file written from the state
  std::vector<double> doubles;  // values the rows show rounded
  std::vector<spektrum> spectra;
  std::vector<std::string> names;
  int channels = 0;
  bool operator==(const settings_picture&) const = default;
};

// Names the first part in which two pictures differ.
inline void expect_same(const settings_picture& a, const settings_picture& b) {
  const std::vector<std::string> ra = crlf_lines(a.rows), rb = crlf_lines(b.rows);
  for (std::size_t k = 0; k < std::min(ra.size(), rb.size()); ++k)
    if (ra[k] != rb[k]) {
      ADD_FAILURE() << "settings row " << k + 1 << ": \"" << ra[k] << "\" != \"" << rb[k] << "\"";
      break;
    }
  EXPECT_EQ(ra.size(), rb.size());
  for (std::size_t k = 0; k < a.doubles.size(); ++k)
    EXPECT_EQ(a.doubles[k], b.doubles[k]) << "value " << k;
  EXPECT_EQ(a.names, b.names);
  for (std::size_t k = 0; k < a.spectra.size(); ++k)
    EXPECT_TRUE(a.spectra[k] == b.spectra[k]) << "spectrum " << k << " (" << a.names[k] << ")";
  EXPECT_EQ(a.channels, b.channels);
}

class option_dialog_test : public state_test {
 protected:
  void SetUp() override {
    ensure_application();
    state_test::SetUp();
    saved_folder_ = program_folder;
    start_with(source_settings());
  }
  void TearDown() override { program_folder = saved_folder_; }

  static std::string source_settings() { return KEMU_SOURCE_DIR "/data/KEMU4.INI"; }

  // The state a start on `settings` in the test's copy of the program folder leaves.
  void start_with(const std::string& settings) const { start_with(settings, program_.path()); }
  // The same in the program folder `folder`.
  static void start_with(const std::string& settings, const std::string& folder) {
    reset_state();
    program_folder = folder;
    ASSERT_TRUE(read_INI_file(settings, false));
    prepare_input_spectra();
    ASSERT_EQ(load_error_text, "");
    set_fit_ranges();
    init_parameter_names();
    fitpars_to_par();
  }

  settings_picture picture() const {
    const std::string out = work_.file("picture.ini");
    write_INI(source_settings(), out);
    settings_picture p{read_file(out), {}, {}, {}, Nchannels};
    for (double v : {lambda_min, lambda_max, lambda_step, static_cast<double>(fwhm0), res_max,
                     LambdazB, dLambdazB, LambdaLfsh, dLambdaLfsh, sun_distance_factor})
      p.doubles.push_back(v);
    for (int k = 1; k <= 4; ++k)
      for (double v : {fit_min[k], fit_max[k], fitsh_min[k], fitsh_max[k]}) p.doubles.push_back(v);
    for (int k = 1; k <= 3; ++k) p.doubles.push_back(LambdaPY[k]);
    for (int k = 1; k <= 2; ++k)
      for (double v : {LambdaLf[k], dLambdaLf[k], dLambdaPY[k]}) p.doubles.push_back(v);
    for (int k = 1; k <= 4; ++k) p.doubles.push_back(fit_ch_min[k] * 10000 + fit_ch_max[k]);
    for (Attr_spec* r : {x_axis, gew, Ed, offset, scale, aW, E0, aP[0], measurement, spec[1]}) {
      p.spectra.push_back(r->y);
      p.names.push_back(r->FName);
    }
    return p;
  }

  template <class T = QLineEdit>
  static T* control(QWidget& dialog, const char* name) {
    T* c = dialog.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // Types `text` into the edit as a user would, replacing what it shows.
  static void type(QWidget& dialog, const char* name, const QString& text) {
    QLineEdit* e = control(dialog, name);
    if (!e) return;
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
  }

  // A copy of a bundled data file under a folder path longer than 255 characters.
  std::string long_named_copy(const std::string& data_file) const {
    std::string folder = work_.path();
    for (int k = 0; k < 6; ++k) {
      folder +=
          "/folder_with_a_long_name_to_make_a_path_beyond_255_characters_" + std::to_string(k);
      create_folder(folder);
    }
    const std::string path = folder + "/" + data_file;
    write_file(path, read_file(bin_dir() + "/data/" + data_file));
    EXPECT_GT(path.size(), 300u);
    return path;
  }

  program_folder_copy program_;
  temp_folder work_;
  scoped_platform platform_;

 private:
  std::string saved_folder_;
};

}  // namespace kemu::testing
