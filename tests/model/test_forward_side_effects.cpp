// Side effects of the forward routines: the radiance-sensor switch flag_L left by the shallow-water
// reflectances, the sensor depth z restored after above-water calls, flag_fluo and Rrsf kept by
// the irradiance chain, a measured Ed kept by the routines that compute Ed on the way, and the
// first channel of the fluorescence, its sum equal to the sum over channel pairs, and the
// transmittances taken again only while their inputs are the same.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "model/atmosphere.h"
#include "model/forward.h"
#include "model/iop.h"
#include "tests/model/forward_fixture.h"

namespace kemu::testing {
namespace {

struct flag_L_case {
  const char* what;
  forward_fn routine;
  bool above, shallow, use_R, fluo;
  bool before, after;
};

// After R of shallow water flag_L is off, after Rrs (or Lu) below the surface it is on; deep water
// leaves it alone. Above the surface Rsurf recomputes the irradiance, whose chain runs R (unless a
// measured R is used) and so switches flag_L off again.
const flag_L_case flag_L_cases[] = {
    {"R shallow below", calc_R, false, true, false, false, true, false},
    {"R shallow above", calc_R, true, true, false, false, true, false},
    {"R deep", calc_R, false, false, false, false, true, true},
    {"R shallow with fluorescence", calc_R, false, true, false, true, true, false},
    {"Rrs shallow below", calc_Rrs, false, true, false, false, false, true},
    {"Rrs shallow below, measured R", calc_Rrs, false, true, true, false, false, true},
    {"Rrs shallow below with fluorescence", calc_Rrs, false, true, false, true, false, true},
    {"Rrs shallow above", calc_Rrs, true, true, false, false, true, false},
    {"Rrs shallow above, measured R", calc_Rrs, true, true, true, false, false, true},
    {"Rrs deep below", calc_Rrs, false, false, false, false, false, false},
    {"Lu shallow below", calc_Lu, false, true, false, false, false, true},
    {"Ed shallow below", calc_downwelling, false, true, false, false, true, false},
    {"Ed shallow, measured R", calc_downwelling, false, true, true, false, true, true},
    {"Kd shallow", calc_Kd, false, true, false, false, false, false},
    {"bottom", calc_bottom, false, true, false, false, true, true},
    {"a", calc_a, false, true, false, false, true, true},
};

using SideEffects = forward_test;

TEST_F(SideEffects, FlagLAfterEachRoutine) {
  for (const flag_L_case& c : flag_L_cases) {
    SCOPED_TRACE(c.what);
    reset_state();
    ASSERT_NO_FATAL_FAILURE(load_forward_fixture());
    flag_above = c.above;
    flag_shallow = c.shallow;
    flag_use_R = c.use_R;
    flag_fluo = c.fluo;
    spec_type = 2;
    flag_L = c.before;
    c.routine();
    EXPECT_EQ(flag_L, c.after);
  }
}

TEST_F(SideEffects, BottomCaptionFollowsFlagL) {
  flag_L = true;
  calc_bottom();
  EXPECT_EQ(bottom->ParText, "Bottom remote sensing reflectance (1/sr)");
  flag_L = false;
  calc_bottom();
  EXPECT_EQ(bottom->ParText, "Bottom albedo");
}

// Above the surface R, Rrs and Lu are computed at z = 0 (which matters in shallow water and for
// fluorescence) and the user's z is back afterwards.
TEST_F(SideEffects, DepthRestoredAfterAboveWaterCalls) {
  struct entry {
    const char* what;
    forward_fn routine;
    Attr_spec* (*record)();
  } entries[] = {{"R", calc_R, [] { return R; }},
                 {"Rrs", calc_Rrs, [] { return Rrs; }},
                 {"Lu", calc_Lu, [] { return Lu; }}};
  for (const entry& e : entries) {
    for (bool fluorescence : {false, true}) {
      SCOPED_TRACE(std::string(e.what) + (fluorescence ? " with fluorescence" : ""));
      reset_state();
      ASSERT_NO_FATAL_FAILURE(load_forward_fixture());
      flag_above = true;
      flag_shallow = true;
      flag_fluo = fluorescence;
      spec_type = 2;
      z.fw = 0;
      e.routine();
      const spektrum at_surface = e.record()->y;
      z.fw = 1.2;
      e.routine();
      EXPECT_EQ(z.fw, 1.2);
      EXPECT_TRUE(flag_above);
      EXPECT_EQ(e.record()->y, at_surface);
    }
  }
}

TEST_F(SideEffects, DepthUsedBelowTheSurface) {
  flag_above = false;
  flag_shallow = true;
  z.fw = 0;
  calc_Rrs();
  const spektrum at_surface = Rrs->y;
  z.fw = 1.2;
  calc_Rrs();
  EXPECT_EQ(z.fw, 1.2);
  EXPECT_NE(Rrs->y, at_surface);
}

TEST_F(SideEffects, IrradianceChainKeepsFluorescenceState) {
  flag_fluo = true;
  spec_type = 2;
  for (int i = 1; i <= Nchannels; ++i) Rrsf->y[i] = 0.001 * i;
  Rrsf->ParText = "kept";
  Rrsf->sim = false;
  const Attr_spec before = *Rrsf;
  for (bool above : {true, false}) {
    flag_above = above;
    calc_downwelling();
    EXPECT_TRUE(flag_fluo);
    EXPECT_EQ(Rrsf->y, before.y);
    EXPECT_EQ(Rrsf->ParText, "kept");
    EXPECT_FALSE(Rrsf->sim);
  }
  // R inside the chain carried no fluorescence term, also not the one left in Rrsf.
  flag_fluo = false;
  const spektrum inside = R->y;
  zero_spectrum(*Rrsf);
  calc_R();
  EXPECT_EQ(R->y, inside);
}

// Below the surface the irradiance is that of the water without its fluorescence, also where the
// fluorescence was computed just before it: the radiance, and the irradiance after a radiance left
// its fluorescence in Rrsf. Its reflectance term takes R without the fluorescence term.
TEST_F(SideEffects, IrradianceBelowTheSurfaceIsTheSameWithAndWithoutFluorescence) {
  struct irradiance_case {
    const char* what;
    int type;
    int before;  // type computed first, -1 for none
  };
  const irradiance_case cases[] = {
      {"Lu", 1, -1},
      {"Ed after Lu", 0, 1},
      {"Ed after Rrs", 0, 2},
      {"Ed after R", 0, 3},
  };
  flag_above = false;
  flag_use_Ed = false;
  z.fw = 1;
  C[0].fw = 4;
  for (const irradiance_case& c : cases) {
    SCOPED_TRACE(c.what);
    spektrum without{};
    for (const bool fluorescence : {false, true}) {
      flag_fluo = fluorescence;
      // As the window clears them at Start.
      zero_spectrum(*Lf);
      zero_spectrum(*Rrsf);
      if (c.before >= 0) {
        spec_type = static_cast<std::uint8_t>(c.before);
        forward_routine(c.before)();
      }
      spec_type = static_cast<std::uint8_t>(c.type);
      forward_routine(c.type)();
      if (!fluorescence) {
        without = Ed->y;
        continue;
      }
      ASSERT_GT(Rrsf->y[7], 0);
      for (int i = 1; i <= Nchannels; ++i)
        EXPECT_TRUE(near_relative(Ed->y[i], without[i], 1e-14)) << "channel " << i;
    }
  }
}

struct measured_Ed_case {
  const char* what;
  void (*setup)();
  forward_fn routine;
  Attr_spec* (*record)();
};

// Routines that compute Ed on the way to their own spectrum.
const measured_Ed_case measured_Ed_cases[] = {
    {"Rrsf",
     [] {
       flag_above = false;
       flag_fluo = true;
       spec_type = 2;
     },
     [] { calc_Rrsf(z.fw, fluo.fw); }, [] { return Rrsf; }},
    {"R with fluorescence",
     [] {
       flag_above = false;
       flag_fluo = true;
       spec_type = 3;
     },
     calc_R, [] { return R; }},
    {"Rrs below with fluorescence",
     [] {
       flag_above = false;
       flag_fluo = true;
       spec_type = 2;
     },
     calc_Rrs, [] { return Rrs; }},
    {"Rrs above, wavelength-dependent surface reflection", [] { fl_surf = true; }, calc_Rrs,
     [] { return Rrs; }},
    {"Rsurf", [] { fl_surf = true; }, calc_Rsurf, [] { return Rsurf; }},
    {"Lr", [] { fl_surf = false; }, calc_Lr, [] { return Lr; }},
    {"Lu below", [] { flag_above = false; }, calc_Lu, [] { return Lu; }},
    {"Lu below with fluorescence",
     [] {
       flag_above = false;
       flag_fluo = true;
       spec_type = 1;
     },
     calc_Lu, [] { return Lu; }},
    // The non-water term multiplies by Ed: from the sky-radiance path, then from Lr.
    {"Lu above, non-water, wavelength-dependent surface reflection",
     [] {
       flag_above = true;
       fl_surf = true;
       f_nw.fw = 0.3;
     },
     calc_Lu, [] { return Lu; }},
    {"Lu above, non-water, constant surface reflection",
     [] {
       flag_above = true;
       fl_surf = false;
       f_nw.fw = 0.3;
     },
     calc_Lu, [] { return Lu; }},
};

TEST_F(SideEffects, MeasuredEdKeptByRoutinesThatComputeItOnTheWay) {
  for (const measured_Ed_case& c : measured_Ed_cases) {
    SCOPED_TRACE(c.what);
    reset_state();
    ASSERT_NO_FATAL_FAILURE(load_forward_fixture());
    c.setup();
    flag_use_Ed = false;
    c.routine();
    const spektrum with_computed_Ed = c.record()->y;

    reset_state();
    ASSERT_NO_FATAL_FAILURE(load_forward_fixture());
    c.setup();
    flag_use_Ed = true;
    for (int i = 1; i <= Nchannels; ++i) Ed->y[i] = 1000 + i;
    Ed->ParText = "measured";
    Ed->sim = false;
    const spektrum measured = Ed->y;
    c.routine();
    EXPECT_EQ(Ed->y, measured);
    EXPECT_EQ(Ed->ParText, "measured");
    EXPECT_FALSE(Ed->sim);
    // The spectrum itself is still computed with the model's own irradiance.
    EXPECT_EQ(c.record()->y, with_computed_Ed);
  }
}

// Ed is the spectrum of type 0: its forward calculation shows the computed irradiance.
TEST_F(SideEffects, TypeZeroComputesEdAlsoWithAMeasuredEdInUse) {
  flag_use_Ed = true;
  Ed->y.fill(1000);
  calc_downwelling();
  EXPECT_NE(Ed->y[3], 1000);
  EXPECT_EQ(Ed->ParText, "Downwelling irradiance (mW m^-2 nm^-1)");
}

TEST_F(SideEffects, FluorescenceStartsAtZeroInChannelOne) {
  flag_fluo = true;
  spec_type = 1;
  Lf->y.fill(7);
  calc_Lf(1.0, 0.01);
  EXPECT_EQ(Lf->y[1], 0);
  EXPECT_GT(Lf->y[7], 0);
  EXPECT_EQ(Lf->ParText, "Fluorescence component of upwelling radiance (mW m^-2 nm^-1 sr^-1)");
  EXPECT_TRUE(Lf->sim);
}

// The fluorescence of a run is that of its own values: the attenuation of the upwelling radiance
// that an earlier run with other concentrations left is not taken again.
TEST_F(SideEffects, FluorescenceOfARunFollowsItsOwnValues) {
  flag_fluo = true;
  spec_type = 2;
  for (bool above : {true, false}) {
    SCOPED_TRACE(above ? "above" : "below");
    flag_above = above;
    C[0].fw = 20;
    calc_Rrs();
    C[0].fw = 2;
    calc_Rrs();
    const Attr_spec after_another_run = *Rrs;
    kLuW->sim = false;
    calc_Rrs();
    EXPECT_GT(Rrsf->y[7], 0);
    EXPECT_EQ(after_another_run.y, Rrs->y);
  }
}

// calc_Rrs shares a, b, bb, omega_b, Kd and kLuW between the fluorescence and the reflectance
// below the surface: the same bits as the two parts computing each of them afresh.
TEST_F(SideEffects, RrsWithFluorescenceSharesTermsWithoutChangingThem) {
  flag_fluo = true;
  spec_type = 2;
  fl_Rrs = false;
  f_nw.fw = 0;
  for (int model : {0, 1, 2})
    for (bool shallow : {false, true})
      for (bool above : {false, true}) {
        SCOPED_TRACE(std::to_string(model) + (shallow ? " shallow" : " deep") +
                     (above ? " above" : " below"));
        Model_R_rsA = model;
        flag_shallow = shallow;
        flag_above = above;
        const double z_before = z.fw;
        if (above) z.fw = 0;
        calc_Rrsf(z.fw, fluo.fw);
        if (above)
          calc_Rrs_above();
        else
          calc_Rrs_below();
        z.fw = z_before;
        const Attr_spec separately = *Rrs;
        calc_Rrs();
        EXPECT_EQ(separately.y, Rrs->y);
      }
}

TEST_F(SideEffects, RunTermsAreForgottenWhenTheirScopeCloses) {
  {
    run_terms_scope run(true);
    calc_omega_b();
    const double first = omegab->y[7];
    C[0].fw *= 4;
    calc_omega_b();
    EXPECT_EQ(first, omegab->y[7]);  // within the scope: the run's values
  }
  const double kept = omegab->y[7];
  calc_omega_b();
  EXPECT_NE(kept, omegab->y[7]);
  {
    run_terms_scope not_enabled(false);
    const double before = omegab->y[7];
    C[0].fw *= 4;
    calc_omega_b();
    EXPECT_NE(before, omegab->y[7]);
  }
}

TEST_F(SideEffects, FluorescenceRecomputedOnlyForRadianceAndReflectanceTypes) {
  flag_fluo = true;
  for (int t : {0, 4, 5, 6, 7}) {
    spec_type = t;
    Lf->y.fill(0);
    Lf->sim = false;
    calc_Rrsf(1.0, 0.01);
    EXPECT_FALSE(Lf->sim) << t;
  }
  for (int t : {1, 2, 3}) {
    spec_type = t;
    Lf->sim = false;
    calc_Rrsf(1.0, 0.01);
    EXPECT_TRUE(Lf->sim) << t;
    EXPECT_GT(Rrsf->y[7], 0) << t;
  }
}

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Lf of channel j as the sum over the channel pairs: every channel below j in channel order.
double Lf_of_pairs(int j, double phi) {
  double s = 0;
  for (int i = 1; i <= j - 1; ++i)
    s += fluorescence_term(i, j, phi * fluo_factor * aPhcalc->y[i]) *
         (x_axis->y[i + 1] - x_axis->y[i]);
  return s;
}

struct fluorescence_case {
  const char* what;
  double sigma;  // chl_sig
  double phi;
  std::function<void()> change;  // after a first run, which leaves kLuW for the second
};

TEST_F(SideEffects, FluorescenceEqualsTheSumOverChannelPairs) {
  const fluorescence_case cases[] = {
      {"fixture", 10.6, 0.01, [] {}},
      {"wide emission band", 200, 0.02, [] {}},
      {"narrow emission band", 1, 0.01, [] {}},
      {"no yield", 10.6, 0, [] {}},
      {"negative yield", 10.6, -0.01, [] {}},
      {"infinite attenuation", 60, 0.01,
       [] { kLuW->y[2] = std::numeric_limits<double>::infinity(); }},
      {"NaN attenuation", 60, 0.01, [] { kLuW->y[4] = std::numeric_limits<double>::quiet_NaN(); }},
      // Negative kLuW, and divisors of 0 where it cancels Kd of the channel below.
      {"cancelling attenuation", 60, 0.01,
       [] {
         for (int j = 2; j <= Nchannels; ++j) kLuW->y[j] = -Kd->y[j - 1];
       }},
      {"vanishing attenuation", 60, 0.01, [] { kLuW->y.fill(0); }},
  };
  flag_fluo = true;
  spec_type = 1;
  for (const fluorescence_case& fc : cases) {
    chl_sig = fc.sigma;
    calc_Lf(1.0, fc.phi);
    fc.change();
    calc_Lf(1.0, fc.phi);
    for (int j = 1; j <= Nchannels; ++j)
      EXPECT_TRUE(same_bits(Lf->y[j], Lf_of_pairs(j, fc.phi)))
          << fc.what << ", channel " << j << ": " << Lf->y[j] << " vs " << Lf_of_pairs(j, fc.phi);
  }
}

// Just beneath the surface the irradiance at the sensor depth is the one at the surface: the
// records equal those of the chain run once at depth 0.
TEST_F(SideEffects, IrradianceAtTheSurfaceEqualsTheChainAtDepthZero) {
  for (const bool use_R : {true, false}) {
    SCOPED_TRACE(use_R ? "measured R" : "modelled R");
    flag_use_R = use_R;
    calc_Ed0(0);
    const Attr_spec* records[] = {Ed0, Ed, Edd, Eds, Edsr, Edsa, r_d, Kd, Kdd, Kds, R, Rrsf};
    std::vector<spektrum> after_Ed0;
    for (const Attr_spec* r : records) after_Ed0.push_back(r->y);
    flag_above = false;
    z.fw = 0;
    calc_downwelling();
    for (int k = 0; k < static_cast<int>(after_Ed0.size()); ++k)
      for (int i = 1; i <= Nchannels; ++i)
        ASSERT_TRUE(same_bits(records[k]->y[i], k == 0 ? Ed->y[i] : after_Ed0[k][i]))
            << "record " << k << ", channel " << i;
  }
}

struct atmosphere_change {
  const char* what;
  std::function<void()> change;
};

// The irradiance chain computed again after one of the inputs of the transmittances changed
// gives the transmittances and irradiance of the changed input.
TEST_F(SideEffects, TransmittancesFollowEveryInput) {
  const atmosphere_change changes[] = {
      {"nothing", [] {}},
      {"sun", [] { sun.fw = 50; }},
      {"pressure", [] { pressure = 900; }},
      {"beta", [] { beta.fw = 0.3; }},
      {"alpha", [] { alpha.fw = 0.5; }},
      {"lambda_a", [] { lambda_a = 600; }},
      {"humidity", [] { rel_humidity = 40; }},
      {"air mass type", [] { airmass_type = 5; }},
      {"ozone", [] { H_oz.fw = 0.2; }},
      {"water vapour", [] { WV.fw = 3; }},
      {"wavelength", [] { x_axis->y[3] += 1; }},
      {"oxygen", [] { aO2->y[5] += 0.1; }},
      {"ozone spectrum", [] { aO3->y[2] += 0.1; }},
      {"water vapour spectrum", [] { aWV->y[6] += 0.1; }},
      {"channels", [] { Nchannels = 8; }},
  };
  for (const atmosphere_change& ac : changes) {
    reset_state();
    load_forward_fixture();
    // After reset_state, which allocates the records anew.
    Attr_spec* records[] = {T_r, taua, T_as, T_aa, TO2, TO3, T_wv, Edsr, Edsa, Ed};
    flag_above = true;
    calc_downwelling();
    ac.change();
    calc_downwelling();
    std::vector<Attr_spec> chain;
    for (Attr_spec* r : records) chain.push_back(*r);
    // Each routine on its own computes afresh.
    calc_omega_a();
    calc_F_a();
    calc_airmass();
    calc_T_r();
    calc_taua();
    calc_T_as();
    calc_T_aa();
    calc_TO2();
    calc_TO3();
    calc_T_wv();
    calc_Edd();
    calc_Eds();
    calc_Ed();
    for (std::size_t k = 0; k < chain.size(); ++k)
      for (int i = 1; i <= Nchannels; ++i)
        EXPECT_TRUE(same_bits(chain[k].y[i], records[k]->y[i]))
            << ac.what << ", " << records[k]->ParText << ", channel " << i;
  }
}

}  // namespace
}  // namespace kemu::testing
