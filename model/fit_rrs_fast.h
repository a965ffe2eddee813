// The remote sensing reflectance over the fit channels of a simplex run gathered into plain arrays
// (rule 4 of fit_memo.h): the expressions of the kernels of fit_reflectance.h on the same values,
// loop by loop, so that the loops over the channels run side by side. Reads par.c, ev, kept and
// the input spectra; writes aY and bbS at once when their exponents are fitted, and aPhcalc,
// acalc, bbcalc, omegab, frs, Q_spectrum, Rsurf, Kd, kLuW and kLuB when its records are written.
// A part of the unit of fit_functions.cpp (see fit_memo.h).
#pragma once

#include <algorithm>
#include <cmath>

#include "core/optics.h"
#include "core/state.h"
#include "model/fit_engine.h"
#include "model/fit_functions.h"
#include "model/fit_iop.h"
#include "model/fit_memo.h"
#include "model/fit_reflectance.h"
#include "model/guards.h"
#include "model/reflectance.h"

namespace kemu {
namespace {

// The inputs of the reflectance at the channels of a simplex run, lo + j step for j < n, gathered
// once per run (rule 4 of fit_memo.h).
struct channel_block {
  bool ok = false;
  int lo = 0, step = 1, n = 0;
  double aP[6][max_channels];
  double aY[max_channels], aD[max_channels], aW[max_channels], dawdT[max_channels];
  double bbW[max_channels], bbL[max_channels], bbS[max_channels];
  double Rrsf[max_channels], Rnw[max_channels], f[max_channels];
};
channel_block block;

void gather(double* to, const Attr_spec* r) {
  const double* y = r->y.raw();
  for (int j = 0; j < block.n; ++j) to[j] = y[block.lo - 1 + j * block.step];
}

void gather_block(int lo, int last, int step) {
  block.lo = lo;
  block.step = step;
  block.n = (last - lo) / step + 1;
  for (int k = 0; k <= 5; ++k) gather(block.aP[k], aP[k]);
  gather(block.aY, aY);
  gather(block.aD, aD);
  gather(block.aW, aW);
  gather(block.dawdT, dawdT);
  gather(block.bbW, bbW);
  gather(block.bbL, bbL);
  gather(block.bbS, bbS);
  gather(block.Rrsf, Rrsf);
  gather(block.Rnw, Rnw);
  gather(block.f, f_spectrum);
  block.ok = true;
}

// What an evaluation over the block computed, by j, and the records it belongs in (pending), which
// get them when anything may read them (rule 4 of fit_memo.h).
struct block_values {
  double aY[max_channels], bbS[max_channels];
  double aPh[max_channels], a[max_channels], bb[max_channels], w[max_channels];
  double fr[max_channels], Q[max_channels], Rd[max_channels], Rsurf[max_channels];
  double K[max_channels], lw[max_channels], kw[max_channels], kb[max_channels];
  double bottom[max_channels];
};
block_values out;

struct pending_records {
  bool any = false;
  int lo = 0, step = 1, n = 0;
  bool Q = false, surface = false, shallow = false;
};
pending_records pending;

void put(Attr_spec* r, const double* from) {
  double* y = r->y.raw();
  for (int j = 0; j < pending.n; ++j) y[pending.lo - 1 + j * pending.step] = from[j];
}

void write_pending_records() {
  if (!pending.any) return;
  pending.any = false;
  put(aPhcalc, out.aPh);
  put(acalc, out.a);
  put(bbcalc, out.bb);
  put(omegab, out.w);
  put(frs, out.fr);
  aPhcalc->ParText = "Phytoplankton absorption (1/m)";
  bbcalc->ParText = "Backscattering of water + constituents (1/m)";
  bbcalc->sim = true;
  if (pending.Q) put(Q_spectrum, out.Q);
  if (pending.surface) {
    put(Rsurf, out.Rsurf);
    Rsurf->sim = true;
  }
  if (pending.shallow) {
    put(Kd, out.K);
    put(kLuW, out.kw);
    put(kLuB, out.kb);
    Kd->sim = true;
  }
}

// The fast evaluation covers the remote sensing reflectance below the surface with f_rs of its
// polynomial (Model_R_rsB 0 or 1, Model_f_rs 0), and above the surface after Model_R_rsA 0.
bool block_evaluation_applies(double (*mf)(int)) {
  if (!(kept.depth > 0 && kept.enabled)) return false;
  if (!(Model_R_rsB < 2 && Model_f_rs == 0)) return false;
  return mf == fit_Rrs_below || (mf == fit_Rrs_above && Model_R_rsA == 0);
}

// k_Rrs_above (Model_R_rsA 0) or k_Rrs_below over the channels of the block into fd: the same
// expressions on the same values, loop by loop.
void evaluate_block(bool above, int lo, int last, int step, fit_pair* fd) {
  if (!block.ok || block.lo != lo || block.step != step || block.n != (last - lo) / step + 1)
    gather_block(lo, last, step);
  const bool shallow = flag_shallow, with_Q = computed_R()->sim;
  if (pending.any &&
      (pending.lo != lo || pending.step != step || pending.n != block.n || pending.Q != with_Q ||
       pending.surface != above || pending.shallow != shallow))
    write_pending_records();
  const int n = block.n;

  const double* aYv = block.aY;
  if (ev.fit_S_exp) {
    for (int j = 0; j < n; ++j) {
      const int ch = lo + j * step;
      out.aY[j] = at(aY, ch) = aY_exp_of(c(10), ch);
    }
    aYv = out.aY;
  }
  const double* bbSv = block.bbS;
  if (ev.fit_n) {
    for (int j = 0; j < n; ++j) out.bbS[j] = k_bbS(c(11), lo + j * step);
    bbSv = out.bbS;
  }

  // The phytoplankton classes one after the other, so that each channel adds them in class order.
  double* __restrict s = out.aPh;
  for (int j = 0; j < n; ++j) s[j] = 0;
  for (int m = 0; m < ev.n_aP; ++m) {
    const int k = ev.aP_class[m];
    const double ck = c(1 + k);
    const double* __restrict P = block.aP[k];
    for (int j = 0; j < n; ++j) s[j] += ck * P[j];
  }

  // Short loops without branches inside, which run two channels at a time. Where a value is taken
  // or not, it is stored first and replaced where it is not: the compiler keeps such loops free of
  // branches.
  const double* __restrict Y = aYv;
  const double* __restrict bS = bbSv;
  double* __restrict A = out.a;
  double* __restrict B = out.bb;
  double* __restrict O = out.w;
  double* __restrict Fr = out.fr;
  {
    const double c9 = c(9), cD = c(36) * aD_star;
    const double* __restrict D = block.aD;
    for (int j = 0; j < n; ++j) A[j] = s[j] + c9 * Y[j] + cD * D[j];
  }
  if (ev.with_water) {
    const double dT = ev.dT;
    const double* __restrict W = block.aW;
    const double* __restrict dW = block.dawdT;
    for (int j = 0; j < n; ++j) A[j] = A[j] + (W[j] + dT * dW[j]);
  }
  {
    const double Xb = ev.Xb, c8 = c(8);
    const double* __restrict bW = block.bbW;
    const double* __restrict bL = block.bbL;
    for (int j = 0; j < n; ++j) B[j] = bW[j] + Xb * bL[j] + c8 * bS[j];
  }
  if (Model_R == 0)
    for (int j = 0; j < n; ++j) O[j] = std::min(B[j] / clamp_divisor(A[j] + B[j]), 1.0);
  else
    for (int j = 0; j < n; ++j) O[j] = std::min(B[j] / clamp_divisor(A[j]), 1.0);
  {
    using namespace f_rs_coefficients;
    const double fs = ev.frs_s, fv = ev.frs_v;
    for (int j = 0; j < n; ++j) {
      const double w = O[j];
      Fr[j] = q1 * (1 + q2 * w + q3 * w * w + q4 * w * w * w) * fs * fv;
      if (!(std::fabs(B[j]) > tiny_value)) Fr[j] = 0;
    }
    const double* __restrict F = block.Rrsf;
    double* __restrict Rd = out.Rd;
    for (int j = 0; j < n; ++j) Rd[j] = Fr[j] * O[j] + F[j];
  }
  if (with_Q) {
    const double q = Q.fw;
    const double* __restrict f = block.f;
    double* __restrict Qv = out.Q;
    for (int j = 0; j < n; ++j) {
      Qv[j] = f[j] / Fr[j];
      if (std::fabs(Fr[j]) <= tiny_value) Qv[j] = q;
    }
  }

  double* r = out.Rd;  // the reflectance below the surface, shallow water included
  if (shallow) {
    const double cw_s = ev.cw_s, cw_v = ev.cw_v;
    for (int j = 0; j < n; ++j) {
      out.K[j] = ld * (out.a[j] + out.bb[j]) / cw_s;
      out.lw[j] = std::log(log_argument(1 + out.w[j]));
    }
    const double sW = ev.kLuW_s, sB = ev.kLuB_s;
    for (int j = 0; j < n; ++j) {
      const double base = (out.a[j] + out.bb[j]) / cw_v;
      const double lw = out.lw[j];
      out.kw[j] = base * std::exp(kLuW_exp * lw) * sW;
      out.kb[j] = base * std::exp(kLuB_exp * lw) * sB;
    }
    for (int j = 0; j < n; ++j) out.bottom[j] = k_bottom_Rrs(lo + j * step);
    const double dz = shallow_dz();
    for (int j = 0; j < n; ++j) {
      const double K = out.K[j];
      out.Rd[j] = out.Rd[j] * (1 - A1_rs * std::exp(-(K + out.kw[j]) * dz)) +
                  A2_rs * out.bottom[j] * std::exp(-(K + out.kb[j]) * dz);
    }
  }

  if (above) {
    fit_Ed_cos_ratio = ev.cos_ratio;
    if (!flag_surf_inv) {
      for (int j = 0; j < n; ++j) out.Rsurf[j] = ev.rho_L_pi;
    } else if (ev.surf_keep == keep_use) {
      for (int j = 0; j < n; ++j) out.Rsurf[j] = kept.surf[lo - 1 + j * step];
    } else {
      for (int j = 0; j < n; ++j) out.Rsurf[j] = k_Rsurf(lo + j * step);
    }
    const double k = ev.surf_k, rq = ev.rho_u_Q, fnw = c(50);
    const bool nw = std::fabs(fnw) > tiny_value;
    const double* __restrict Rs = out.Rsurf;
    const double* __restrict N = block.Rnw;
    double* __restrict v = out.lw;  // free again
    for (int j = 0; j < n; ++j) {
      const double x = r[j];
      const double v0 = k * (x / clamp_divisor(1 - rq * x)) + Rs[j];
      const double v1 = (1 - fnw) * v0 + fnw * N[j] / pi;
      v[j] = nw ? v1 : v0;
    }
    for (int j = 0; j < n; ++j) fd[lo - 1 + j * step].modelled = v[j];
  } else {
    for (int j = 0; j < n; ++j) fd[lo - 1 + j * step].modelled = r[j];
  }

  pending.any = true;
  pending.lo = lo;
  pending.step = step;
  pending.n = n;
  pending.Q = with_Q;
  pending.surface = above;
  pending.shallow = shallow;
}

}  // namespace
}  // namespace kemu
