// Reflectances and radiances of channel i for the fit kernels: the f and f_rs factors, the
// irradiance reflectance R, the remote sensing reflectance Rrs (1/sr) of deep and shallow water
// below and above the surface, the attenuations of upwelling light (1/m), the bottom terms, and
// the sky radiance Ls, the specular reflection Rsurf (1/sr), Lr, Lf and Lu (mW m^-2 nm^-1 sr^-1).
// They read par.c, ev and kept (fit_memo.h) and the input spectra, and store their values at
// channel i of f_spectrum, frs, Q_spectrum, KEuW, KEuB, kLuW, kLuB, Rsurf and Lr (and of the
// records of fit_iop.h and fit_atmosphere.h that they compute on the way).
// A part of the unit of fit_functions.cpp (see fit_memo.h).
#pragma once

#include <cmath>

#include "core/optics.h"
#include "core/state.h"
#include "model/constants.h"
#include "model/fit_atmosphere.h"
#include "model/fit_functions.h"
#include "model/fit_iop.h"
#include "model/fit_memo.h"
#include "model/guards.h"
#include "model/reflectance.h"

namespace kemu {
namespace {

// f factor of Model_f (model 0 and unknown models: the forward value of f, as f_factor does).
KEMU_HOT double f_of(double w, int i) {
  switch (Model_f) {
    case 1:
      return ev.f1;
    case 2: {
      const double e = at(bbW, i) / at(bbcalc, i);
      return 0.6279 - 0.2227 * e - 0.0513 * e * e + (0.2465 * e - 0.3119) * ev.cos_t;
    }
    case 3:
      return ev.f3;
    case 4: {
      using namespace f_coefficients;
      return p1 * (1 + p2 * w + p3 * w * w + p4 * w * w * w) * ev.f4_tail;
    }
    default:
      return f.fw;
  }
}

KEMU_HOT double frs_of(double w, int i) {
  if (Model_f_rs == 0) {
    using namespace f_rs_coefficients;
    return q1 * (1 + q2 * w + q3 * w * w + q4 * w * w * w) * ev.frs_s * ev.frs_v;
  }
  // A Q factor of 0 would divide by zero.
  return f_of(w, i) / clamp_divisor(c(13));
}

KEMU_HOT double k_R_deep(int i, double w) {
  const double fv = Model_f > 0 ? f_of(w, i) : c(24);
  at(f_spectrum, i) = fv;
  return fv * w + c(13) * at(Rrsf, i);
}

inline double omega_log(int i) {
  return std::log(log_argument(1 + at(omegab, i)));
}

// The attenuation of the upwelling light from its base (a + bb, divided by the in-water viewing
// cosine for radiances), which the water and the bottom term of a channel share.
inline double KEuW_of(int i, double base, double lw) {
  return at(KEuW, i) = base * std::exp(KEuW_exp * lw) * ev.KEuW_s;
}
inline double KEuB_of(int i, double base, double lw) {
  return at(KEuB, i) = base * std::exp(KEuB_exp * lw) * ev.KEuB_s;
}
inline double kLuW_of(int i, double base, double lw) {
  return at(kLuW, i) = base * std::exp(kLuW_exp * lw) * ev.kLuW_s;
}
inline double kLuB_of(int i, double base, double lw) {
  return at(kLuB, i) = base * std::exp(kLuB_exp * lw) * ev.kLuB_s;
}
inline double KEu_base(int i) {
  return at(acalc, i) + at(bbcalc, i);
}
inline double kLu_base(int i) {
  return (at(acalc, i) + at(bbcalc, i)) / ev.cw_v;
}
inline double k_KEuW(int i, double lw) {
  return KEuW_of(i, KEu_base(i), lw);
}
inline double k_KEuB(int i, double lw) {
  return KEuB_of(i, KEu_base(i), lw);
}
inline double k_kLuW(int i, double lw) {
  return kLuW_of(i, kLu_base(i), lw);
}
inline double k_kLuB(int i, double lw) {
  return kLuB_of(i, kLu_base(i), lw);
}

inline double k_bottom_albedo(int i) {
  if (ev.bottom_albedo_keep == keep_use) return kept.bottom_albedo[i - 1];
  Attr_spec* const* A = albedo.raw();
  double s = 0;
  for (int k = 0; k <= 5; ++k) s += c(30 + k) * at(A[k], i);
  if (ev.bottom_albedo_keep == keep_fill) kept.bottom_albedo[i - 1] = s;
  return s;
}

inline double k_bottom_Rrs(int i) {
  if (ev.bottom_Rrs_keep == keep_use) return kept.bottom_Rrs[i - 1];
  Attr_spec* const* A = albedo.raw();
  double s = 0;
  for (int k = 0; k <= 5; ++k) s += ev.cBRDF[k] * at(A[k], i);
  if (ev.bottom_Rrs_keep == keep_fill) kept.bottom_Rrs[i - 1] = s;
  return s;
}

inline double shallow_dz() {
  const double dz = c(26) - c(25);
  return dz > 0.001 ? dz : 0.001;
}

double k_R_shallow(int i) {
  const double av = k_a(i);
  const double bv = k_bb(i);
  const double K = k_Kd(i, av, bv);
  const double dz = shallow_dz();
  const double Rd = k_R_deep(i, k_omega(i, av, bv));
  const double lw = omega_log(i);
  const double base = KEu_base(i);
  const double kw = KEuW_of(i, base, lw);
  const double kb = KEuB_of(i, base, lw);
  return Rd * (1 - A1_R * std::exp(-(K + kw) * dz)) +
         A2_R * k_bottom_albedo(i) * std::exp(-(K + kb) * dz);
}

double k_R(int i) {
  if (flag_shallow) return k_R_shallow(i);
  return k_R_deep(i, k_omega_full(i));
}

KEMU_HOT double k_Rrs_deep(int i, double w) {
  if (Model_R_rsB < 2) {
    const double fr = std::fabs(at(bbcalc, i)) > tiny_value ? frs_of(w, i) : 0;
    at(frs, i) = fr;
    const double r = fr * w + at(Rrsf, i);
    // Q once R was computed: into R, or into its own record while a measured R is in use.
    if (computed_R()->sim) {
      const double fs = at(f_spectrum, i);
      at(Q_spectrum, i) = std::fabs(fr) <= tiny_value ? Q.fw : fs / fr;
    }
    return r;
  }
  const double Rv = flag_use_R ? at(R, i) : k_R(i);
  // A Q factor of 0 would divide by zero.
  return Rv / clamp_divisor(c(13));
}

KEMU_HOT double k_Rrs_shallow(int i) {
  const double av = k_a(i);
  const double bv = k_bb(i);
  const double K = k_Kd(i, av, bv);
  const double dz = shallow_dz();
  const double Rd = k_Rrs_deep(i, k_omega(i, av, bv));
  const double lw = omega_log(i);
  const double base = kLu_base(i);
  const double kw = kLuW_of(i, base, lw);
  const double kb = kLuB_of(i, base, lw);
  return Rd * (1 - A1_rs * std::exp(-(K + kw) * dz)) +
         A2_rs * k_bottom_Rrs(i) * std::exp(-(K + kb) * dz);
}

KEMU_HOT double k_Rrs_below(int i) {
  if (flag_shallow) return k_Rrs_shallow(i);
  return k_Rrs_deep(i, k_omega_full(i));
}

// Model_R_rsA 0 from the below-surface Rrs r.
KEMU_HOT double Rrs_above_0_of(double r) {
  return r / clamp_divisor(1 - ev.rho_u_Q * r);
}

KEMU_HOT double k_Rrs_above_0(int i) {
  return Rrs_above_0_of(k_Rrs_below(i));
}

inline double k_Rrs_above_1(int i) {
  const double Rv = flag_use_R ? at(R, i) : k_R(i);
  return Rv / clamp_divisor(c(13) * (1 - rho_u * Rv));
}

inline double k_Rrs_above_2(int i) {
  // R first, as in the forward model, so that Q_spectrum sees this evaluation's f.
  const double Rv = flag_use_R ? at(R, i) : k_R(i);
  const double r = k_Rrs_below(i);
  return r / clamp_divisor(1 - rho_u * Rv);
}

// ---- surface, sky and radiance ----

KEMU_HOT double k_Ls(int i) {
  if (flag_use_sky) return at(Ls, i);
  return c(37) * at(Edd, i) + c(38) * at(Edsr, i) + c(39) * at(Edsa, i);
}

inline double k_Lf(int i) {
  return flag_fluo ? at(Lf, i) : 0;
}

KEMU_HOT double k_Rsurf(int i) {
  double v;
  if (ev.surf_keep == keep_use) {
    v = kept.surf[i - 1];
  } else if (flag_surf_inv) {
    double E;
    if (flag_use_Ed) {
      E = at(Ed, i);
    } else {
      // The irradiance above the surface; only k_Ed reads flag_above.
      restore_on_exit<bool> keep_above(flag_above);
      flag_above = true;
      E = k_Ed(i);
    }
    E = clamp_divisor(E);
    const double L = flag_use_sky ? at(Ls, i) : k_Ls(i);
    v = c(15) * L / E;
    if (ev.surf_keep == keep_fill) kept.surf[i - 1] = v;
  } else {
    v = ev.rho_L_pi;
  }
  at(Rsurf, i) = v;
  Rsurf->sim = true;
  return v;
}

// Rrs above the surface from the water's part r just above it.
KEMU_HOT double Rrs_above_of(int i, double r) {
  fit_Ed_cos_ratio = ev.cos_ratio;
  double v = ev.surf_k * r + k_Rsurf(i);
  const double fnw = c(50);
  if (std::fabs(fnw) > tiny_value) v = (1 - fnw) * v + fnw * at(Rnw, i) / pi;
  return v;
}

KEMU_HOT double k_Rrs_above(int i) {
  double r;
  if (Model_R_rsA == 0)
    r = k_Rrs_above_0(i);
  else if (Model_R_rsA == 1)
    r = k_Rrs_above_1(i);
  else
    r = k_Rrs_above_2(i);
  return Rrs_above_of(i, r);
}

double k_Lu_below(int i) {
  const double r = k_Rrs_below(i);
  const double e = k_Ed(i);
  return r * e + k_Lf(i);
}

double k_Lr(int i) {
  restore_on_exit<bool> keep_above(flag_above);
  flag_above = true;
  const double v = flag_surf_inv ? c(15) * k_Ls(i) : c(15) * k_Ed(i) / pi;
  return at(Lr, i) = v;
}

double k_Lu_above(int i) {
  const double u = k_Lu_below(i);
  const double l = k_Lr(i);
  double v = ev.Lu_k * u + l;
  const double fnw = c(50);
  if (std::fabs(fnw) > tiny_value) v = (1 - fnw) * v + fnw * k_Ed(i) * at(Rnw, i) / pi;
  return v;
}

}  // namespace
}  // namespace kemu
