// The worked examples and boundary behaviour of the forward model: atmosphere scalars and caps,
// the refraction factor, the kz90 caption, the surface and non-water terms, the shallow-water
// layer floor, fluorescence limits and the captions that depend on settings.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "model/forward.h"
#include "model/private_model.h"
#include "tests/model/forward_fixture.h"

namespace kemu::testing {
namespace {

constexpr double pi = std::numbers::pi;

// A grid of one channel at lambda with nothing but the built-in state.
void one_channel(double lambda) {
  Nchannels = 1;
  x_axis->y[1] = lambda;
}

using AtmosphereExample = state_test;

// With the sun at the zenith, the airmass lands just under 1, and the later Rayleigh, aerosol
// forward-scattering and single-scattering results all build on these settings, so the four calls
// run in this order.
TEST_F(AtmosphereExample, AirmassRayleighAndAerosolScalars) {
  one_channel(500);
  sun.fw = 0;
  alpha.fw = 1;
  calc_airmass();
  EXPECT_NEAR(airmass, 0.99971, 5e-6);
  // M' = 1 at 500 nm: T_r = exp(-1/6.89379).
  pressure = 1013.25 / airmass;
  // Scaling the pressure by 1/airmass cancels the airmass of 0.99971, so the Rayleigh
  // transmittance depends only on the 500 nm wavelength.
  calc_T_r();
  EXPECT_NEAR(T_r->y[1], 0.86497, 5e-6);
  calc_F_a();
  EXPECT_NEAR(F_a, 0.91531, 5e-6);
  calc_omega_a();
  EXPECT_NEAR(omega_a, 0.98675, 5e-6);
}

TEST_F(AtmosphereExample, ForwardScatteringIsFlatOutsideTheAlphaRange) {
  sun.fw = 40;
  // Each call overwrites alpha.fw and recomputes the global F_a, so the returned value is taken
  // before the next call changes it.
  const auto F_at = [](double a) {
    alpha.fw = a;
    calc_F_a();
    return F_a;
  };
  EXPECT_EQ(F_at(-0.5), F_at(0));  // B = 0.18
  EXPECT_EQ(F_at(2), F_at(5));     // B = 0.35
  // A value inside the range differs from the flat value at 0, so the equalities above come from
  // clamping and not from a constant F_a.
  EXPECT_NE(F_at(0.6), F_at(0));
}

TEST_F(AtmosphereExample, GasExponentsAreCappedAt30) {
  one_channel(600);
  sun.fw = 20;
  H_oz.fw = 1;
  // With ozone 1, a negative absorption of -1000 would make the exponent far above 30, so the
  // capped result is exactly exp(30).
  aO3->y[1] = -1000;
  calc_airmass();
  calc_TO3();
  EXPECT_EQ(TO3->y[1], std::exp(30.0));
}

// Above the surface, moving the depth from 0 to 7 m must leave every channel of Ed bit for bit the
// same.
TEST_F(AtmosphereExample, AboveTheSurfaceDepthPlaysNoPart) {
  ASSERT_NO_FATAL_FAILURE(load_forward_fixture());
  flag_above = true;
  z.fw = 0;
  calc_downwelling();
  const spektrum at_0 = Ed->y;
  z.fw = 7;
  calc_downwelling();
  for (int i = 1; i <= Nchannels; ++i) EXPECT_EQ(Ed->y[i], at_0[i]);
}

// With a measured R switched on, the downwelling calculation must neither rewrite R nor give it a
// caption.
TEST_F(AtmosphereExample, MeasuredReflectanceIsKept) {
  ASSERT_NO_FATAL_FAILURE(load_forward_fixture());
  flag_above = false;
  flag_use_R = true;
  const spektrum measured = R->y;
  calc_downwelling();
  EXPECT_EQ(R->y, measured);
  EXPECT_TRUE(R->ParText.empty());
}

using AttenuationExample = state_test;

TEST_F(AttenuationExample, RefractionFactorOnlyForViewMinusOne) {
  one_channel(500);
  sun.fw = 30;
  view.fw = -1;
  calc_Kd();
  EXPECT_NEAR(Ed_cos_ratio, 1.0700, 5e-5);
  view.fw = 0;
  calc_Kd();
  EXPECT_EQ(Ed_cos_ratio, 1);
}

TEST_F(AttenuationExample, DepthCaptionForEuphoticDepth) {
  one_channel(500);
  sun.fw = 0;
  // With the sun at 0, Kd equals aW times ld (checked below), so the 1 % depth is ln(100)/Kd =
  // 12.3456 m, shown rounded as 12.35 in the caption.
  aW->y[1] = std::log(100.0) / (12.3456 * ld);
  calc_Kd();
  EXPECT_NEAR(kz90->y[1], 12.3456, 1e-9);
  EXPECT_EQ(kz90->ParText,
            "Depth (m) where 1 % of downwelling irradiance remains. Euphotic depth: 12.35 m");
  EXPECT_FALSE(kz90->sim);
  EXPECT_DOUBLE_EQ(Kd->avg, aW->y[1] * ld);
}

TEST_F(AttenuationExample, DepthCaptionVariants) {
  Nchannels = 3;
  const double lambda[3] = {350, 500, 750};
  for (int i = 1; i <= 3; ++i) {
    x_axis->y[i] = lambda[i - 1];
    aW->y[i] = 0.5;
  }
  // With pEd 0, every channel gets depth 0. Of 350, 500 and 750 nm, only the caption's PAR average
  // is asserted, and it reads 0.00 m.
  pEd = 0;
  calc_Kd();
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(kz90->y[i], 0);
  EXPECT_EQ(kz90->ParText,
            "Depth (m) where 0 % of downwelling irradiance remains. Average over PAR: 0.00 m");

  // A vanishing Kd gets 999 and stays out of the means; no PAR channel left ends the caption.
  pEd = 10;
  // aW 0 at 500 nm makes Kd vanish there, so that channel takes the marker 999. Kd->avg falls to 0
  // and the caption drops its average part.
  aW->y[2] = 0;
  calc_Kd();
  EXPECT_EQ(kz90->y[2], 999);
  EXPECT_EQ(Kd->avg, 0);
  EXPECT_EQ(kz90->ParText, "Depth (m) where 10 % of downwelling irradiance remains.");
}

TEST_F(AttenuationExample, DirectAttenuationModelOneWithDefaultsIsZero) {
  ASSERT_NO_FATAL_FAILURE(load_forward_fixture());
  // Under the fixture defaults, model 1 gives a direct attenuation of exactly zero while the total
  // Kd stays positive.
  Model_Kdd = 1;
  calc_Kd();
  for (int i = 1; i <= Nchannels; ++i) {
    EXPECT_EQ(Kdd->y[i], 0);
    EXPECT_GT(Kd->y[i], 0);
  }
}

TEST_F(AttenuationExample, ConstantSurfaceReflectanceWithoutIrradiance) {
  ASSERT_NO_FATAL_FAILURE(load_forward_fixture());
  // With fl_surf off, Rsurf is the constant rho_L/pi in every channel, and Ed is not refreshed.
  fl_surf = false;
  calc_Rsurf();
  for (int i = 1; i <= Nchannels; ++i) EXPECT_EQ(Rsurf->y[i], rho_L.fw / pi);
  EXPECT_EQ(Rsurf->ParText, "Surface reflectance (1/sr)");
  EXPECT_FALSE(Ed->sim);
}

TEST_F(AttenuationExample, MeasuredSkyRadianceIsKept) {
  ASSERT_NO_FATAL_FAILURE(load_forward_fixture());
  flag_use_Ed = false;  // Ed computed, to check the ratio against it
  flag_use_sky = true;
  Ls->y.fill(3);
  Ls->ParText = "measured sky";
  calc_Rsurf();
  // The measured sky radiance of 3 survives, and Rsurf becomes rho_L times that radiance over the
  // computed Ed, checked at channel 4.
  EXPECT_EQ(Ls->y[4], 3);
  EXPECT_EQ(Ls->ParText, "measured sky");
  EXPECT_NEAR(Rsurf->y[4], rho_L.fw * 3 / Ed->y[4], 1e-15);
}

using ReflectanceExample = forward_test;

TEST_F(ReflectanceExample, NonWaterFractionOne) {
  flag_use_Ed = false;  // Ed computed, to check Lu against it
  // With a non-water fraction of 1, Rrs is purely Rnw/pi, and Lu follows as Ed times that Rrs.
  f_nw.fw = 1;
  calc_Rrs();
  for (int i = 1; i <= Nchannels; ++i) EXPECT_NEAR(Rrs->y[i], Rnw->y[i] / pi, 1e-17);
  calc_Lu();
  for (int i = 1; i <= Nchannels; ++i) EXPECT_NEAR(Lu->y[i], Ed->y[i] * Rnw->y[i] / pi, 1e-12);
}

TEST_F(ReflectanceExample, RrsFactorDoublesBeforeMixing) {
  fl_surf = false;
  // The pure-water Rrs is taken first with the surface off. The mixed result then expects the
  // factor 2 on the water part only: 0.75·2·water + 0.25·Rnw/pi.
  calc_Rrs();
  const spektrum water = Rrs->y;
  f_nw.fw = 0.25;
  fl_Rrs = true;
  mult_Rrs = 2;
  calc_Rrs();
  for (int i = 1; i <= Nchannels; ++i)
    EXPECT_NEAR(Rrs->y[i], 0.75 * (2 * water[i]) + 0.25 * Rnw->y[i] / pi, 1e-16);
}

TEST_F(ReflectanceExample, AboveWaterModelThreeOnlyAddsTheSurface) {
  fl_surf = false;
  // The preset Rrs of 0.001·i is used as the below-water value. Model 3 only passes it through the
  // surface factor t and adds rho_L/pi.
  Model_R_rsA = 3;
  for (int i = 1; i <= Nchannels; ++i) Rrs->y[i] = 0.001 * i;
  calc_Rrs();
  const double t = (1 - rho_Ed) * (1 - rho_Lu) / (n_W * n_W);
  for (int i = 1; i <= Nchannels; ++i) EXPECT_NEAR(Rrs->y[i], t * 0.001 * i + rho_L.fw / pi, 1e-16);
}

TEST_F(ReflectanceExample, LayerBelowOneMillimetreCountsAsOne) {
  flag_above = false;
  flag_shallow = true;
  // zB at z-2, z and z+0.0004 gives layers of -2 m, 0 m and 0.4 mm. Each must give the same R and
  // Rrs as the first depth, which serves as the reference.
  const double depths[] = {z.fw - 2, z.fw, z.fw + 0.0004};
  spektrum R_floor, Rrs_floor;
  for (double d : depths) {
    zB.fw = d;
    calc_R();
    calc_Rrs();
    if (d == depths[0]) {
      R_floor = R->y;
      Rrs_floor = Rrs->y;
      continue;
    }
    EXPECT_EQ(R->y, R_floor) << "zB " << d;
    EXPECT_EQ(Rrs->y, Rrs_floor) << "zB " << d;
  }
}

TEST_F(ReflectanceExample, DeepWaterLeavesFlagLAlone) {
  // In deep water, calc_R and calc_Rrs must keep flag_L as it was set, whether false or true.
  for (bool before : {false, true}) {
    flag_L = before;
    calc_R();
    calc_Rrs();
    EXPECT_EQ(flag_L, before);
  }
}

using IopExample = forward_test;

TEST_F(IopExample, AbsorptionCaptionFollowsPureWater) {
  spec_type = 5;
  flag_aW = false;
  // The constituents-only caption appears only for type 5 with flag_aW off. With water included,
  // channel 9 absorbs more, and type 2 always gets the full coefficient caption.
  calc_a();
  EXPECT_EQ(a->ParText, "Absorption of water constituents (m^-1)");
  const spektrum constituents = a->y;
  flag_aW = true;
  calc_a();
  EXPECT_EQ(a->ParText, "Absorption coefficient (m^-1)");
  EXPECT_GT(a->y[9], constituents[9]);
  spec_type = 2;
  flag_aW = false;
  calc_a();
  EXPECT_EQ(a->ParText, "Absorption coefficient (m^-1)");
}

TEST_F(IopExample, NoTypeOneParticlesWithPowerLaw) {
  flag_bX_linear = false;
  // With the power law and C_X 0, only water and the Mie term remain in bb, channel by channel.
  C_X.fw = 0;
  calc_bb();
  for (int i = 1; i <= Nchannels; ++i) EXPECT_EQ(bb->y[i], bbW->y[i] + C_Mie.fw * bbS->y[i]) << i;
}

TEST_F(IopExample, OmegaBDoesNotRefreshScattering) {
  calc_omega_b();
  EXPECT_FALSE(b->sim);
  EXPECT_TRUE(b->ParText.empty());
  EXPECT_EQ(omegab->ParText, "omega_b = bb / (a+bb)");
}

TEST_F(IopExample, QSpectrumWaitsForTheRsFactor) {
  flag_above = false;
  // Before calc_Rrs has computed frs, calc_f_Q leaves the Q spectrum untouched. Afterwards Q is f
  // divided by frs.
  calc_f_Q();
  EXPECT_FALSE(Q_spectrum->sim);
  EXPECT_TRUE(Q_spectrum->ParText.empty());
  calc_Rrs();  // computes frs
  calc_f_Q();
  EXPECT_EQ(Q_spectrum->ParText, "Q factor (sr)");
  for (int i = 1; i <= Nchannels; ++i) EXPECT_EQ(Q_spectrum->y[i], f_spectrum->y[i] / frs->y[i]);
}

TEST_F(IopExample, FluorescenceRatioIsCappedAndOffMeansZero) {
  flag_fluo = true;
  spec_type = 0;  // Lf is not recomputed for this type
  Lf->y.fill(5);
  Ed->y.fill(0.01);
  Ed->y[2] = 0;
  // A ratio of 5 to 0.01 lies far above the cap, and channel 2 with Ed 0 would divide by zero.
  // Every channel reads exactly 10.
  calc_Rrsf(0, 0.01);
  for (int i = 1; i <= Nchannels; ++i) EXPECT_EQ(Rrsf->y[i], 10);
  EXPECT_EQ(Rrsf->ParText, "Fluorescence component of remote sensing reflectance (1/sr)");

  flag_fluo = false;
  Rrsf->sim = false;
  // With fluorescence off, every channel is zeroed, the caption is cleared and sim is set, even
  // though it was false before.
  calc_Rrsf(0, 0.01);
  for (int i = 1; i <= Nchannels; ++i) EXPECT_EQ(Rrsf->y[i], 0);
  EXPECT_TRUE(Rrsf->ParText.empty());
  EXPECT_TRUE(Rrsf->sim);
}

TEST_F(IopExample, FluorescenceNeedsPositiveWeightInsidePar) {
  Kd->y.fill(0.1);
  kLuW->y.fill(0.1);
  Ed0->y.fill(1000);
  EXPECT_GT(fluorescence_term(8, 7, 0.01), 0);  // 700 nm excites 685 nm
  EXPECT_EQ(fluorescence_term(9, 7, 0.01), 0);  // 760 nm lies outside PAR
  // A quantum yield of zero or below yields no term for the same channel pair that gave a positive
  // one.
  EXPECT_EQ(fluorescence_term(8, 7, 0), 0);
  EXPECT_EQ(fluorescence_term(8, 7, -0.01), 0);
}

TEST_F(IopExample, IrradianceBeneathTheSurface) {
  flag_above = true;
  z.fw = 4;
  // calc_Ed0 must restore flag_above and z. Its Ed at 2.5 m must match a later below-water run at
  // 2.5 m, and Ed0 must match one at z 0.
  calc_Ed0(2.5);
  EXPECT_TRUE(flag_above);
  EXPECT_EQ(z.fw, 4);
  EXPECT_EQ(Ed0->ParText, "Downwelling irradiance just beneath water surface (mW m^-2 nm^-1)");
  const spektrum at_d = Ed->y;
  flag_above = false;
  z.fw = 0;
  calc_downwelling();
  EXPECT_EQ(Ed->y, Ed0->y);
  z.fw = 2.5;
  calc_downwelling();
  EXPECT_EQ(Ed->y, at_d);
}

TEST(ForwardTable, EntryPerSpectrumType) {
  reset_state();
  const forward_fn expected[] = {calc_downwelling, calc_Lu, calc_Rrs,    calc_R,        calc_Rsurf,
                                 calc_a,           calc_Kd, calc_bottom, private_model, calc_Stest};
  // A measured R switched on (built in) keeps the file's values: the forward R has a record of
  // its own.
  ASSERT_TRUE(flag_use_R);
  // While a measured R is on, type 3 points to Rcalc. Type 8's routine shares the Ed record.
  Attr_spec* const records[] = {Ed, Lu, Rrs, Rcalc, Rsurf, a, Kd, bottom, Ed, Stest};
  for (int t = 0; t < 10; ++t) {
    EXPECT_EQ(forward_routine(t), expected[t]) << t;
    EXPECT_EQ(forward_spectrum(t), records[t]) << t;
  }
  flag_use_R = false;
  EXPECT_EQ(forward_spectrum(3), R);
  // Indices just outside 0 to 9 give null for both the routine and the record.
  for (int t : {-1, 10}) {
    EXPECT_EQ(forward_routine(t), nullptr) << t;
    EXPECT_EQ(forward_spectrum(t), nullptr) << t;
  }
}

}  // namespace
}  // namespace kemu::testing

namespace kemu::testing {
namespace {

TEST(AtmosphereScalars, RestoredByResetState) {
  reset_state();
  // reset_state puts the four scalars back to 0 and the cosine ratio back to 1, whatever they held
  // before.
  omega_a = F_a = airmass = airmass_oz = 5;
  Ed_cos_ratio = 2;
  reset_state();
  EXPECT_EQ(omega_a, 0);
  EXPECT_EQ(F_a, 0);
  EXPECT_EQ(airmass, 0);
  EXPECT_EQ(airmass_oz, 0);
  EXPECT_EQ(Ed_cos_ratio, 1);
}

}  // namespace
}  // namespace kemu::testing
