// Inherent optical properties of channel i for the fit kernels: the Gelbstoff and particle
// spectra, absorption a and its phytoplankton part, backscattering bb, omega_b and the
// attenuations Kd, Kdd, Kds of the downwelling light (all 1/m). They take the parameters from
// par.c and the terms of ev (fit_memo.h), and store their values at channel i of aY, bbS,
// aPhcalc, acalc, bbcalc, omegab, Kd, Kdd and Kds.
// A part of the unit of fit_functions.cpp (see fit_memo.h).
#pragma once

#include <algorithm>
#include <cmath>

#include "core/optics.h"
#include "core/state.h"
#include "model/fit_memo.h"
#include "model/guards.h"

namespace kemu {
namespace {

inline double aY_exp_of(double S, int i) {
  const double x = -S * (at(x_axis, i) - Lambda_0);
  return x < -100 ? std::exp(-100.0) : x > 30 ? std::exp(30.0) : std::exp(x);
}

inline double k_bbS(double n, int i) {
  const double x =
      std::clamp(n * std::log(std::max(at(x_axis, i) / Lambda_S, tiny_value)), -100.0, 30.0);
  return at(bbS, i) = bbMie * std::exp(x);
}

KEMU_HOT double k_a_constituents(int i) {
  if (ev.fit_S_exp) at(aY, i) = aY_exp_of(c(10), i);
  Attr_spec* const* P = aP.raw();
  double s = 0;
  if (ev.n_aP == 6) {
    for (int k = 0; k <= 5; ++k) s += c(1 + k) * at(P[k], i);
  } else if (ev.n_aP == 1) {
    const int k = ev.aP_class[0];
    s += c(1 + k) * at(P[k], i);
  } else {
    for (int j = 0; j < ev.n_aP; ++j) {
      const int k = ev.aP_class[j];
      s += c(1 + k) * at(P[k], i);
    }
  }
  at(aPhcalc, i) = s;
  if (!ev.aPh_caption) {
    aPhcalc->ParText = "Phytoplankton absorption (1/m)";
    ev.aPh_caption = true;
  }
  return s + c(9) * at(aY, i) + c(36) * aD_star * at(aD, i);
}

KEMU_HOT double k_a(int i) {
  if (iops_stored) return at(acalc, i);
  double v = k_a_constituents(i);
  if (ev.with_water) v = v + (at(aW, i) + ev.dT * at(dawdT, i));
  return at(acalc, i) = v;
}

KEMU_HOT double k_bb(int i) {
  if (iops_stored) return at(bbcalc, i);
  if (ev.fit_n) k_bbS(c(11), i);
  const double v = at(bbW, i) + ev.Xb * at(bbL, i) + c(8) * at(bbS, i);
  at(bbcalc, i) = v;
  if (!ev.bb_caption) {
    bbcalc->ParText = "Backscattering of water + constituents (1/m)";
    bbcalc->sim = true;
    ev.bb_caption = true;
  }
  return v;
}

// omega_b from the absorption av and backscattering bv of channel i.
KEMU_HOT double k_omega(int i, double av, double bv) {
  if (iops_stored) return at(omegab, i);
  const double d = clamp_divisor(Model_R == 0 ? av + bv : av);
  return at(omegab, i) = std::min(bv / d, 1.0);
}

KEMU_HOT double k_omega_full(int i) {
  if (iops_stored) return at(omegab, i);
  const double bv = k_bb(i);
  const double av = k_a(i);
  return k_omega(i, av, bv);
}

inline double k_Kd(int i, double av, double bv) {
  Kd->sim = true;
  return at(Kd, i) = ld * (av + bv) / ev.cw_s;
}

inline double kdd_of(int i, double av, double bv, double cw) {
  Kdd->sim = true;
  return at(Kdd, i) = Model_Kdd == 0 ? (av + bv) * ldd / cw : ldda * av / cw + lddb * bv;
}

inline double kds_of(int i, double av, double bv, double factor) {
  Kds->sim = true;
  return at(Kds, i) = (av + bv) * factor;
}

inline double k_Kd_full(int i) {
  const double av = k_a(i);
  const double bv = k_bb(i);
  return k_Kd(i, av, bv);
}

}  // namespace
}  // namespace kemu
