// The Start button's drivers without a window: the values of a batch row, the spectra files and
// their names, the single table, the list file, the settings copy, the Pause-key abort, and what
// Start keeps and dispatches. Spectrum type 5 on one channel at 440 nm, where the absorption is
// C[0] + 10 C_Y, so that each spectrum shows the values the series set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/parameters.h"
#include "core/paths.h"
#include "core/settings_reader.h"
#include "core/spectrum_files.h"
#include "core/state.h"
#include "main/forward_series.h"
#include "main/run_helpers.h"
#include "main/start_dispatch.h"
#include "main/startup.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

namespace fs = std::filesystem;

// Records what the drivers ask of the window.
class recording_view : public main_view {
 public:
  int repaints = 0;
  std::vector<double> drawn;  // channel 1 of each curve drawn
  std::vector<std::pair<std::string, int>> legend;
  std::vector<std::string> counter;
  bool counter_visible = false;
  int left_edges = 0;
  std::vector<std::string> saved;
  bool save_succeeds = true;
  double zB_during_run = -1;

  void Zeichne() override {
    ++repaints;
    zB_during_run = zB.fw;
  }
  void Zeichne_Kurve(int nr) override { drawn.push_back(spec[nr]->y[1]); }
  void Zeichne_Punkte(int) override {}
  void Legend_par(colour, const std::string& text, int yofs) override {
    legend.emplace_back(text, yofs);
  }
  void draw_frame_left_edge() override { ++left_edges; }
  void show_counter(const std::string& text, bool visible) override {
    counter.push_back(text);
    counter_visible = visible;
  }
  bool SavePlotWindow(const std::string& file_name) override {
    saved.push_back(file_name);
    return save_succeeds;
  }
};

std::vector<std::string> lines_of(const std::string& path) {
  return testing::crlf_lines(testing::read_file(path));
}

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

class forward_series : public testing::state_test {
 protected:
  void SetUp() override {
    state_test::SetUp();
    kept_program_folder = program_folder;
    program_folder = tmp.path() + "/";
    fs::copy_file(std::string(KEMU_SOURCE_DIR) + "/data/KEMU4.INI", tmp.file("KEMU4.INI"));
    configure();
  }
  void TearDown() override { program_folder = kept_program_folder; }

  // The fixture's settings, again after each reset_state().
  void configure() {
    init_parameter_names();
    Nchannels = 1;
    x_axis->y[1] = 440;
    aP[0]->y[1] = 1;
    aY->y[1] = 10;
    gew->y[1] = 1;  // the fits of an inverting series weigh their one channel
    flag_Y_exp = false;
    spec_type = 5;
    for (int k = 1; k <= 3; ++k) row(k, 0, 0, 0, 1);
    dir_svFwd = tmp.file("results");
    fs::create_directories(dir_svFwd);  // the settings reader creates it at start
    C[0].fw = 0.5;
  }

  static void row(int k, int par_no, double start, double end, int steps, bool log = false) {
    int* pars[] = {&batch_par1, &batch_par2, &batch_par3};
    double* starts[] = {&batch_start1, &batch_start2, &batch_start3};
    double* ends[] = {&batch_end1, &batch_end2, &batch_end3};
    int* counts[] = {&batch_steps1, &batch_steps2, &batch_steps3};
    bool* logs[] = {&batch_log1, &batch_log2, &batch_log3};
    *pars[k - 1] = par_no;
    *starts[k - 1] = start;
    *ends[k - 1] = end;
    *counts[k - 1] = steps;
    *logs[k - 1] = log;
  }
  std::string results(const std::string& name) const { return tmp.file("results/" + name); }
  std::vector<std::string> spectra_files() const {
    std::vector<std::string> names;
    if (!fs::exists(tmp.file("results"))) return names;
    for (const auto& e : fs::directory_iterator(tmp.file("results"))) {
      const std::string n = e.path().filename().string();
      if (n.size() > 4 && n.substr(n.size() - 4) == ".fwd") names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // The list file's spectrum rows (name and values), after the header.
  std::vector<std::vector<std::string>> list_rows() const {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& l : lines_of(results("CHANGES.TXT")))
      if (l.find(".fwd") != std::string::npos) rows.push_back(words_of(l));
    return rows;
  }

  testing::temp_folder tmp;
  testing::scoped_platform screen;
  recording_view view;
  std::string kept_program_folder;
};

TEST_F(forward_series, a_row_runs_its_values_linear_logarithmic_and_with_start_above_end) {
  const double log_step = std::log(100.0) / 10;
  const struct {
    const char* what;
    double start, end;
    bool log;
  } cases[] = {{"linear", 0.1, 10, false},
               {"logarithmic", 0.1, 10, true},
               {"start above end", 10, 0.1, false}};
  for (const auto& c : cases) {
    reset_state();
    configure();
    row(3, 1, c.start, c.end, 11, c.log);
    recording_view v;
    Forward_Mode(v);
    ASSERT_EQ(v.drawn.size(), 11u) << c.what;
    for (int k = 0; k <= 10; ++k) {
      const double expected = c.log ? 0.1 * std::exp(k * log_step) : 0.1 + k * 0.99;
      EXPECT_NEAR(v.drawn[k], expected, 1e-6 * expected) << c.what << " value " << k;
    }
    // The swapped ends stay in the settings.
    EXPECT_EQ(batch_start3, 0.1) << c.what;
    EXPECT_EQ(batch_end3, 10) << c.what;
    // The series legend names the first and the last value.
    ASSERT_EQ(v.legend.size(), 2u) << c.what;
    EXPECT_EQ(v.legend[0].first, "C[0] = " + format_number(0.1, 0)) << c.what;
    EXPECT_EQ(v.legend[0].second, 0) << c.what;
    EXPECT_EQ(v.legend[1].first, "C[0] = " + format_number(10, 0)) << c.what;
    EXPECT_EQ(v.legend[1].second, 20) << c.what;
    EXPECT_EQ(v.counter.front(), "11") << c.what;
    EXPECT_EQ(v.counter[1], "1/11") << c.what;
    EXPECT_EQ(v.counter.back(), "N = 11") << c.what;
    EXPECT_TRUE(v.counter_visible) << c.what;
    // The forward values and the repaint switch are as before.
    EXPECT_EQ(C[0].fw, 0.5) << c.what;
    EXPECT_TRUE(flag_replot) << c.what;
  }
}

TEST_F(forward_series, a_logarithmic_row_from_0_runs_as_many_values_as_it_counts) {
  // Alone, and in the single table at its limit of 130 slots.
  row(1, 1, 0, 10, 130, true);
  fl_b_SaveFwd = true;
  fl_sv_table = true;
  Forward_Mode(view);
  EXPECT_EQ(view.drawn.size(), 130u);  // each curve as it is computed
  EXPECT_EQ(list_rows().size(), 130u);
  EXPECT_EQ(nspectra, 130);
  const std::vector<std::string> table = lines_of(results("SPEC.fwd"));
  ASSERT_GT(table.size(), 7u);
  EXPECT_EQ(words_of(table[7]).size(), 131u);  // "No." and 1..130
  EXPECT_EQ(view.counter.back(), "N = 130");

  // As the inner row of two: each value of the outer row gets its three.
  reset_state();
  configure();
  row(1, 1, 1, 2, 2);
  row(3, 9, 0, 10, 3, true);
  recording_view v;
  Forward_Mode(v);
  EXPECT_EQ(v.drawn, (std::vector<double>{1, 1, 1, 2, 2, 2}));
}

TEST_F(forward_series, spectra_files_are_named_by_the_number_of_spectra) {
  const struct {
    int n;
    std::vector<std::string> first_last;
  } cases[] = {{1, {"B1.fwd", "B1.fwd"}},
               {9, {"B1.fwd", "B9.fwd"}},
               {10, {"B01.fwd", "B10.fwd"}},
               {11, {"B01.fwd", "B11.fwd"}}};
  for (const auto& c : cases) {
    reset_state();
    configure();
    fs::remove_all(tmp.file("results"));
    row(2, 1, 1, c.n, c.n);
    fl_b_SaveFwd = true;
    recording_view v;
    Forward_Mode(v);
    const std::vector<std::string> files = spectra_files();
    ASSERT_EQ(files.size(), static_cast<std::size_t>(c.n)) << c.n;
    EXPECT_EQ(files.front(), c.first_last[0]) << c.n;
    EXPECT_EQ(files.back(), c.first_last[1]) << c.n;
    const auto rows = list_rows();
    ASSERT_EQ(rows.size(), files.size()) << c.n;
    for (std::size_t k = 0; k < rows.size(); ++k) EXPECT_EQ(rows[k][0], files[k]) << c.n;
    // Each file holds its spectrum: the last line is the channel and C[0].
    const std::vector<std::string> last = lines_of(results(files.back()));
    EXPECT_EQ(words_of(last.back()), (std::vector<std::string>{"440.00", format_number(c.n, 4)}))
        << c.n;
  }
}

TEST_F(forward_series, the_single_table_takes_up_to_130_spectra) {
  const struct {
    int n;
    bool table;
  } cases[] = {{2, true}, {130, true}, {131, false}};
  for (const auto& c : cases) {
    reset_state();
    configure();
    fs::remove_all(tmp.file("results"));
    row(1, 1, 1, c.n, c.n);
    fl_b_SaveFwd = true;
    fl_sv_table = true;
    recording_view v;
    Forward_Mode(v);
    const std::vector<std::string> files = spectra_files();
    if (c.table) {
      EXPECT_EQ(files, std::vector<std::string>{"SPEC.fwd"}) << c.n;
      const std::vector<std::string> table = lines_of(results("SPEC.fwd"));
      ASSERT_EQ(table.size(), 11u) << c.n;
      EXPECT_EQ(words_of(table[7]).size(), static_cast<std::size_t>(c.n) + 1) << c.n;
      const std::vector<std::string> values = words_of(table.back());
      EXPECT_EQ(values.back(), format_number(c.n, 4)) << c.n;
      // Each curve drawn as it is computed, over the plot drawn once.
      EXPECT_EQ(v.drawn.size(), static_cast<std::size_t>(c.n)) << c.n;
      EXPECT_EQ(v.repaints, 1) << c.n;
    } else {
      ASSERT_EQ(files.size(), 131u);
      EXPECT_EQ(files.front(), "B001.fwd");
      EXPECT_EQ(files.back(), "B131.fwd");
      EXPECT_EQ(lines_of(results("B131.fwd")).back(), "440.00\t" + format_number(131, 4) + "\t");
      // The plot keeps what its slots hold: the first 129 spectra and the last.
      EXPECT_EQ(nspectra, 130);
      EXPECT_EQ(spec[129]->y[1], 129);
      EXPECT_EQ(spec[130]->y[1], 131);
    }
    EXPECT_EQ(list_rows().size(), static_cast<std::size_t>(c.n)) << c.n;
    EXPECT_TRUE(fl_sv_table) << c.n;  // switched off for the run only
  }
}

TEST_F(forward_series, the_list_file_names_each_spectrum_with_the_values_of_its_rows) {
  row(1, 1, 1, 2, 2);       // C[0], outermost
  row(2, 9, 0.25, 0.5, 2);  // C_Y
  fl_b_SaveFwd = true;
  Forward_Mode(view);
  const std::vector<std::string> lines = lines_of(results("CHANGES.TXT"));
  ASSERT_EQ(lines.size(), 16u);
  const std::vector<std::string> header = {
      "This file was generated by the program KEMU",
      version_text,
      "",
      "List of parameter values which differ from one spectrum to the next",
      "Common parameter set of all spectra in file: KEMU4.INI",
      "All spectra are the results of forward calculations",
      "Spectra = Absorption (m^-1)",
      ""};
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 8), header);
  EXPECT_EQ(words_of(lines[8]), (std::vector<std::string>{"Spectrum", "C[0]", "C_Y"}));
  EXPECT_EQ(lines[9], "");
  const double expected[4][2] = {{1, 0.25}, {1, 0.5}, {2, 0.25}, {2, 0.5}};
  for (int k = 0; k < 4; ++k) {
    const std::vector<std::string> w = words_of(lines[10 + k]);
    ASSERT_EQ(w.size(), 3u) << lines[10 + k];
    EXPECT_EQ(w[0], "B" + std::to_string(k + 1) + ".fwd");
    EXPECT_EQ(parse_number(w[1]).value, expected[k][0]) << lines[10 + k];
    EXPECT_EQ(parse_number(w[2]).value, expected[k][1]) << lines[10 + k];
    EXPECT_DOUBLE_EQ(view.drawn[k], expected[k][0] + 10 * expected[k][1]);
  }
  EXPECT_EQ(lines[14], "");
  EXPECT_EQ(lines[15].rfind("Calculation time = ", 0), 0u) << lines[15];
  EXPECT_EQ(lines[15].substr(lines[15].size() - 4), " sec") << lines[15];
  // The settings of the run beside the results.
  const std::vector<std::string> copy = lines_of(results("KEMU4.INI"));
  ASSERT_GE(copy.size(), 477u);
  EXPECT_EQ(words_of(copy[316])[0], "1");  // parameter of row 1
  EXPECT_EQ(words_of(copy[317])[0], "9");  // parameter of row 2
}

TEST_F(forward_series, the_pause_key_ends_the_series_after_the_current_spectrum) {
  for (const answer a : {answer::yes, answer::no}) {
    reset_state();
    configure();
    fs::remove_all(tmp.file("results"));
    row(1, 1, 1, 11, 11);
    fl_b_SaveFwd = true;
    // Each poll reads the key and then forgets it; the press comes during the second spectrum.
    screen.p.pause_script = {{}, {}, {false, true}, {}};
    screen.p.answers = {a};
    screen.p.questions.clear();
    recording_view v;
    Forward_Mode(v);
    EXPECT_EQ(screen.p.questions, std::vector<std::string>{"Abort processing?"});
    const std::size_t n = a == answer::yes ? 2 : 11;
    EXPECT_EQ(v.drawn.size(), n);
    // The end of the run as after a complete one: list file closed with the time, settings copy.
    const std::vector<std::string> lines = lines_of(results("CHANGES.TXT"));
    EXPECT_EQ(list_rows().size(), n);
    EXPECT_EQ(lines.back().rfind("Calculation time = ", 0), 0u);
    EXPECT_TRUE(fs::exists(results("KEMU4.INI")));
    EXPECT_EQ(v.counter.back(), "N = " + std::to_string(n));
    EXPECT_EQ(C[0].fw, 0.5);
  }
}

// A row that takes the sun to the horizon or below is refused before the first spectrum, named
// with the value it reaches, and nothing is written; a row that ends below 90 degrees runs.
TEST_F(forward_series, a_row_reaching_a_sun_at_the_horizon_is_refused_before_the_first_spectrum) {
  const struct {
    const char* what;
    bool inverting;
    double end;
    const char* refusal;
  } cases[] = {
      {"forward", false, 100,
       "Batch row 2: the sun zenith angle sun runs from 60.0 to 100 degrees and reaches 90.0,"},
      {"inverting", true, 100, "reaches 90.0,"},
      {"below the horizon", false, 89.5, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset_state();
    configure();
    fs::remove_all(tmp.file("results"));
    spec_type = 0;  // the downwelling irradiance needs the sun above the horizon
    flag_invert = c.inverting;
    row(2, parameter_number("sun"), 60, c.end, 5);
    fl_b_SaveFwd = true;
    recording_view v;
    if (c.refusal == nullptr) {
      EXPECT_NO_THROW(Forward_Mode(v));
      EXPECT_EQ(spectra_files().size(), 5u);
      continue;
    }
    try {
      Forward_Mode(v);
      ADD_FAILURE() << "the series ran";
    } catch (const run_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
    }
    EXPECT_TRUE(spectra_files().empty());
    EXPECT_FALSE(fs::exists(results("CHANGES.TXT")));
  }
}

TEST_F(forward_series, a_batch_run_leaves_forward_values_and_fit_flags_as_they_were) {
  // Inverting and plain series: each fit of an inverting one saves the forward values itself.
  for (const bool inverting : {true, false}) {
    reset_state();
    configure();
    dir_svInv = tmp.file("fits");
    fs::create_directories(dir_svInv);
    flag_invert = inverting;
    flag_batch = true;
    row(1, 1, 1, 3, 3);
    C[0].fit = 1;
    C_Y.fw = 0.25;
    C_Y.fit = 1;
    C_X.fit = 1;  // no effect on an absorption spectrum: the fit's preparation clears it
    recording_view v;
    Run_Batch(v);
    SCOPED_TRACE(inverting ? "inverting" : "forward");
    EXPECT_EQ(C[0].fw, 0.5);
    EXPECT_EQ(C_Y.fw, 0.25);
    EXPECT_EQ(C[0].fit, 1);
    EXPECT_EQ(C_Y.fit, 1);
    EXPECT_EQ(C_X.fit, 1);
  }
}

// An inverting series fits each spectrum from the fit before; its settings copy keeps the start
// values of the run.
TEST_F(forward_series, the_settings_copy_of_an_inverting_series_holds_its_start_values) {
  dir_svInv = tmp.file("fits");
  fs::create_directories(dir_svInv);
  flag_invert = true;
  row(1, 1, 1, 3, 3);
  C[0].fit = 1;
  fl_b_Reset = false;
  C[0].actual = 0.7;
  const double start_C0 = C[0].actual;
  Forward_Mode(view);
  ASSERT_NE(C[0].actual, start_C0);
  // Row 437 holds C[0]: forward, default, start value, ...
  std::istringstream c0_row(lines_of(results("KEMU4.INI")).at(436));
  double fw = 0, default_value = 0, start = 0;
  c0_row >> fw >> default_value >> start;
  EXPECT_FLOAT_EQ(start, start_C0);
}

// A plain series steps the forward values of its rows; its settings copy keeps those the run
// started with, as the settings do after it.
TEST_F(forward_series, the_settings_copy_of_a_plain_series_holds_its_forward_values) {
  row(1, 1, 1, 3, 3);
  fl_b_SaveFwd = true;
  Forward_Mode(view);
  ASSERT_EQ(C[0].fw, 0.5);
  std::istringstream c0_row(lines_of(results("KEMU4.INI")).at(436));
  double fw = 0;
  c0_row >> fw;
  EXPECT_EQ(fw, 0.5);
}

// The copy beside a saved series names the input spectra that the series computed with, not those
// of the program's KEMU4.INI.
TEST_F(forward_series, the_settings_copy_names_the_input_spectra_of_the_series) {
  row(1, 1, 1, 2, 2);
  fl_b_SaveFwd = true;
  const std::string water = aW->FName + " (as read)";
  aW->FName = water;
  albedo[3]->YColumn = 3;
  Forward_Mode(view);
  const std::vector<std::string> copy = lines_of(results("KEMU4.INI"));
  ASSERT_GE(copy.size(), 142u);
  EXPECT_EQ(copy.at(54), water);
  EXPECT_EQ(copy.at(141).substr(0, 2), "3 ");
}

TEST_F(forward_series, the_settings_copy_is_not_written_over_the_program_settings) {
  const std::string before = testing::read_file(tmp.file("KEMU4.INI"));
  dir_svFwd = "";  // results go to the program's folder
  row(1, 1, 1, 2, 2);
  fl_b_SaveFwd = true;
  Forward_Mode(view);
  EXPECT_EQ(lines_of(tmp.file("CHANGES.TXT")).size(), 14u);
  EXPECT_TRUE(fs::exists(tmp.file("B1.fwd")));
  EXPECT_EQ(testing::read_file(tmp.file("KEMU4.INI")), before);
}

// No output of a series replaces a file that it reads: an input spectrum named like one of the
// series' outputs is refused before the first spectrum, naming both, and stays as it was.
TEST_F(forward_series, an_output_that_would_replace_an_input_is_refused_before_the_first_spectrum) {
  dir_svInv = tmp.file("fits");
  fs::create_directories(dir_svInv);
  const struct {
    const char* what;
    bool inverting, single_table, save_fits;
    std::string output;
  } cases[] = {
      {"spectra file", false, false, false, results("B2.fwd")},
      {"list file", false, false, false, results("CHANGES.TXT")},
      {"single table", false, true, false, results("SPEC.fwd")},
      {"settings copy", false, false, false, results("KEMU4.INI")},
      {"fit-result table", true, false, false, tmp.file("fits/FITPARS.TXT")},
      {"fit table of a spectrum", true, false, true, tmp.file("fits/B1.inv")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(results(""));
    fs::create_directories(dir_svFwd);
    testing::write_file(c.output, "the user's water absorption\r\n");
    aW->FName = c.output;
    row(1, 1, 1, 2, 2);
    fl_b_SaveFwd = true;
    fl_sv_table = c.single_table;
    fl_b_SaveInv = c.save_fits;
    flag_invert = c.inverting;
    C[0].fit = 1;
    try {
      Forward_Mode(view);
      ADD_FAILURE() << "the series ran";
    } catch (const io_error& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find("Cannot write " + c.output), std::string::npos) << text;
      EXPECT_NE(text.find("the input spectrum aW"), std::string::npos) << text;
    }
    EXPECT_EQ(testing::read_file(c.output), "the user's water absorption\r\n");
    EXPECT_FALSE(fs::exists(results("B1.fwd")));
    EXPECT_TRUE(view.drawn.empty());
  }
}

TEST_F(forward_series, start_runs_what_the_mode_flags_select_with_the_depths_kept) {
  const struct {
    bool image, invert, batch, readfile;
    bool series;
  } cases[] = {{false, false, true, false, true},   {false, true, true, false, true},
               {false, false, false, false, false}, {false, true, true, true, false},
               {true, false, false, false, false},  {true, false, true, false, false}};
  for (const auto& c : cases) {
    reset_state();
    configure();
    C[0].fit = 1;  // what the fitting cases fit
    flag_2D = c.image;
    if (c.image) {  // a one-band image on the one-channel grid
      hsi_bands = 1;
      fl_x_file = true;
      x_file_max = 440;
    }
    flag_invert = c.invert;
    flag_batch = c.batch;
    flag_readfile = c.readfile;
    row(1, 1, 1, 3, 3);
    recording_view v;
    StartButtonClick(v);
    const std::string at = std::to_string(c.image) + std::to_string(c.invert) +
                           std::to_string(c.batch) + std::to_string(c.readfile);
    EXPECT_EQ(!v.counter.empty(), c.series) << at;
    EXPECT_EQ(v.left_edges, 1) << at;
    EXPECT_EQ(v.saved, std::vector<std::string>{results("KEMU_plot.bmp")}) << at;
  }

  // Without shallow water the run sees a bottom 1000 m deep; the depths come back afterwards.
  reset_state();
  configure();
  row(1, 1, 1, 3, 3);
  flag_shallow = false;
  zB.fw = 3;
  zB.actual = 4;
  z.fw = 0.5;
  hide_main_form = true;
  screen.p.messages.clear();
  view.save_succeeds = false;
  StartButtonClick(view);
  EXPECT_EQ(view.zB_during_run, 1000);
  EXPECT_EQ(zB.fw, 3);
  EXPECT_EQ(zB.actual, 4);
  EXPECT_EQ(z.fw, 0.5);
  ASSERT_EQ(screen.p.messages.size(), 1u);
  EXPECT_EQ(screen.p.messages[0].kind, message_kind::warning);
  EXPECT_EQ(screen.p.messages[0].text, "Could not save screenshot");
  EXPECT_TRUE(termination_requested());  // the unattended run ends after Start
  EXPECT_GE(calc_time, 0);
}

}  // namespace
}  // namespace kemu
