// Golden values of the forward model on the 9-channel fixture: every case runs one entry routine
// from the fixture plus its own changes and compares the records with the values that
// tests/model/golden/forward_reference.py computes independently (embedded from
// forward_expected.inc), to a relative tolerance of 1e-12; flag_L after the call is compared too.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/forward.h"
#include "tests/model/forward_fixture.h"

namespace kemu::testing {
namespace {

// Tolerance handed to near_relative for every channel, so the independently computed reference
// values need not match bit for bit.
constexpr double golden_tolerance = 1e-12;

// One reference row names the case it belongs to, the record to look up through record_named, the
// flag_L expected after the run, and one value per fixture channel, where values[i-1] holds
// channel i.
struct golden_row {
  const char* case_name;
  const char* record;
  bool flag_L_after;
  std::vector<double> values;
};

// The table is built once, on the first call, from the embedded include. A case may own several
// rows, one per record it checks, and each test scans all of them.
const std::vector<golden_row>& golden_rows() {
  static const std::vector<golden_row> rows = {
#include "tests/model/golden/forward_expected.inc"
  };
  return rows;
}

// A case applies its change on top of the fixture state and then runs its routine. Its name both
// selects the reference rows and becomes the test name.
struct golden_case {
  const char* name;
  void (*change)();
  forward_fn routine;
};

// Must match CASES of forward_reference.py.
const golden_case cases[] = {
    {"Ed_above", [] { flag_above = true; }, calc_downwelling},
    {"Ed_below", [] { flag_above = false; }, calc_downwelling},
    {"Ed_below_measured_R",
     [] {
       // Only the settings that differ from the fixture are listed; everything else keeps the
       // fixture's values.
       flag_above = false;
       dsmpl = 0;
       flag_use_R = true;
       flag_fresnel_sun = false;
       flag_calc_rho_ds = false;
       view.fw = -1;
     },
     calc_downwelling},
    {"Ed_above_dsmpl2",
     [] {
       flag_above = true;
       dsmpl = 2;
       pressure = 950;
       sun.fw = 55;
     },
     calc_downwelling},
    {"Rrs_deep_below", [] { flag_above = false; }, calc_Rrs},
    {"Rrs_deep_below_frs1",
     [] {
       flag_above = false;
       Model_f_rs = 1;
     },
     calc_Rrs},
    {"Rrs_deep_below_rsB2",
     [] {
       flag_above = false;
       Model_R_rsB = 2;
     },
     calc_Rrs},
    {"Rrs_deep_below_modelR1",
     [] {
       flag_above = false;
       Model_R = 1;
       Model_R_rsB = 1;
     },
     calc_Rrs},
    {"Rrs_shallow_below",
     [] {
       flag_above = false;
       flag_shallow = true;
     },
     calc_Rrs},
    {"Rrs_shallow_below_rsB2",
     [] {
       flag_above = false;
       flag_shallow = true;
       Model_R_rsB = 2;
     },
     calc_Rrs},
    {"Rrs_deep_above_rsA0", [] { Model_R_rsA = 0; }, calc_Rrs},
    {"Rrs_deep_above_rsA1", [] { Model_R_rsA = 1; }, calc_Rrs},
    {"Rrs_deep_above_rsA2", [] { Model_R_rsA = 2; }, calc_Rrs},
    {"Rrs_shallow_above_rsA0",
     [] {
       flag_shallow = true;
       Model_R_rsA = 0;
     },
     calc_Rrs},
    {"Rrs_shallow_above_rsA1",
     [] {
       flag_shallow = true;
       Model_R_rsA = 1;
     },
     calc_Rrs},
    {"Rrs_shallow_above_rsA2_rsB2",
     [] {
       flag_shallow = true;
       Model_R_rsA = 2;
       Model_R_rsB = 2;
     },
     calc_Rrs},
    {"Rrs_deep_above_frs1_view-1",
     [] {
       Model_f_rs = 1;
       view.fw = -1;
     },
     calc_Rrs},
    {"Rrs_above_nonwater_factor",
     [] {
       fl_surf = false;
       f_nw.fw = 0.25;
       fl_Rrs = true;
       mult_Rrs = 2;
     },
     calc_Rrs},
    {"Rrs_below_fluorescence",
     [] {
       flag_above = false;
       flag_fluo = true;
       spec_type = 2;
     },
     calc_Rrs},
    {"R_deep_above", [] { flag_above = true; }, calc_R},
    {"R_deep_below_modelf1",
     [] {
       flag_above = false;
       Model_f = 1;
     },
     calc_R},
    {"R_shallow_below",
     [] {
       flag_above = false;
       flag_shallow = true;
     },
     calc_R},
    {"R_fluorescence",
     [] {
       flag_above = false;
       flag_fluo = true;
       spec_type = 3;
     },
     calc_R},
    {"Kd", [] { flag_bX_linear = false; }, calc_Kd},
    {"Kd_Kdd_model1_view-1",
     [] {
       Model_Kdd = 1;
       ldda = 0.9;
       lddb = 1.1;
       view.fw = -1;
       flag_CLisCP = true;
     },
     calc_Kd},
    {"bottom_radiance", [] { flag_L = true; }, calc_bottom},
    {"bottom_albedo", [] { flag_L = false; }, calc_bottom},
    {"Lu_below", [] { flag_above = false; }, calc_Lu},
    {"Lu_above_surf",
     [] {
       flag_above = true;
       f_nw.fw = 0.1;
     },
     calc_Lu},
    {"Lu_above_no_surf",
     [] {
       flag_above = true;
       fl_surf = false;
     },
     calc_Lu},
    {"Rsurf_surf", [] { fl_surf = true; }, calc_Rsurf},
    {"a_constituents",
     [] {
       spec_type = 5;
       flag_aW = false;
     },
     calc_a},
};

// The map is rebuilt on every call because it stores the current values of the record pointers,
// which reset_state allocates anew. An unknown name gives nullptr, so the caller can assert on it
// instead of dereferencing.
Attr_spec* record_named(const std::string& name) {
  const std::map<std::string, Attr_spec*> records = {{"Ed", Ed},         {"Edd", Edd},
                                                     {"Eds", Eds},       {"Edsr", Edsr},
                                                     {"Edsa", Edsa},     {"r_d", r_d},
                                                     {"T_r", T_r},       {"TO2", TO2},
                                                     {"TO3", TO3},       {"T_wv", T_wv},
                                                     {"Rrs", Rrs},       {"frs", frs},
                                                     {"kLuW", kLuW},     {"kLuB", kLuB},
                                                     {"KEuW", KEuW},     {"KEuB", KEuB},
                                                     {"Rsurf", Rsurf},   {"Lf", Lf},
                                                     {"Rrsf", Rrsf},     {"Ed0", Ed0},
                                                     {"R", R},           {"f_spectrum", f_spectrum},
                                                     {"omegab", omegab}, {"bottom", bottom},
                                                     {"Kd", Kd},         {"Kdd", Kdd},
                                                     {"Kds", Kds},       {"kz90", kz90},
                                                     {"b", b},           {"bb", bb},
                                                     {"a", a},           {"aPhcalc", aPhcalc},
                                                     {"Lu", Lu},         {"Lr", Lr},
                                                     {"Ls", Ls}};
  auto it = records.find(name);
  return it == records.end() ? nullptr : it->second;
}

// Each parameter instance gets its own fixture object, so the changes made by one case never reach
// the next.
class golden_test : public forward_test, public ::testing::WithParamInterface<golden_case> {};

// The order matters: the change must precede the routine. Every matching row is compared after the
// same single run, so flag_L is checked once per row against that row's expectation.
TEST_P(golden_test, MatchesReference) {
  const golden_case& c = GetParam();
  c.change();
  c.routine();
  int compared = 0;
  for (const golden_row& row : golden_rows()) {
    if (std::string(row.case_name) != c.name) continue;
    SCOPED_TRACE(std::string(c.name) + " / " + row.record);
    Attr_spec* r = record_named(row.record);
    ASSERT_NE(r, nullptr);
    // The row length is checked before indexing, so a short row stops at this assertion instead of
    // reading past the end of values.
    ASSERT_EQ(row.values.size(), static_cast<size_t>(fixture_channels));
    // Records are indexed from 1, so channel i is compared with values[i-1].
    for (int i = 1; i <= fixture_channels; ++i)
      EXPECT_TRUE(near_relative(r->y[i], row.values[i - 1], golden_tolerance)) << "channel " << i;
    // The expectations in flag_L_after let the table show which routines switch flag_L.
    EXPECT_EQ(flag_L, row.flag_L_after);
    ++compared;
  }
  // A case with no rows would otherwise pass without comparing anything, for example after a name
  // typed differently here and in the reference table.
  EXPECT_GT(compared, 0) << "no reference rows for " << c.name;
}

// Test names may contain only letters, digits and underscores, so each '-' becomes 'm'. For
// example, "Rrs_deep_above_frs1_view-1" is registered as "Rrs_deep_above_frs1_viewm1".
INSTANTIATE_TEST_SUITE_P(Forward, golden_test, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<golden_case>& info) {
                           std::string s = info.param.name;
                           for (char& ch : s)
                             if (ch == '-') ch = 'm';
                           return s;
                         });

// This is the reverse of the check in MatchesReference: a row whose case name matches no entry of
// cases fails here instead of being skipped silently.
TEST(GoldenTable, EveryReferenceRowHasACase) {
  for (const golden_row& row : golden_rows()) {
    bool found = false;
    // The cases are compared by string content, not by pointer, because the row names and the case
    // names are separate literals.
    for (const golden_case& c : cases) found = found || std::string(c.name) == row.case_name;
    EXPECT_TRUE(found) << row.case_name;
  }
}

}  // namespace
}  // namespace kemu::testing
