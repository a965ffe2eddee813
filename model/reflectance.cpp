#include "model/reflectance.h"

#include <cmath>
#include <numbers>

#include "core/optics.h"
#include "core/state.h"
#include "model/atmosphere.h"
#include "model/attenuation.h"
#include "model/constants.h"
#include "model/guards.h"
#include "model/input_checks.h"
#include "model/iop.h"
#include "model/measured_Ed.h"

namespace kemu {

namespace {

constexpr const char* Rrs_caption = "Remote sensing reflectance (sr^-1)";
constexpr const char* Lu_caption = "Upwelling radiance (mW m^-2 nm^-1 sr^-1)";

// Water layer between sensor and bottom (m), at least 1 mm.
double layer_thickness() {
  const double dz = zB.fw - z.fw;
  return dz > 0.001 ? dz : 0.001;
}

}  // namespace

void calc_R_deep() {
  calc_f_Q();
  if (flag_fluo) calc_Rrsf(z.fw, fluo.fw);
  const double q = Q.fw;
  Attr_spec* r = computed_R();
  for (int i = 1; i <= Nchannels; ++i) r->y[i] = f_spectrum->y[i] * omegab->y[i] + q * Rrsf->y[i];
  finish(r, "Irradiance reflectance");
}

void calc_R_shallow() {
  // The bottom term needs the albedo; the switch stays off afterwards.
  flag_L = false;
  calc_bottom();
  calc_Kd();
  calc_KEuW(sun.fw);
  calc_KEuB(sun.fw);
  const double dz = layer_thickness();
  Attr_spec* r = computed_R();
  for (int i = 1; i <= Nchannels; ++i)
    r->y[i] = r->y[i] * (1 - A1_R * std::exp(-(Kd->y[i] + KEuW->y[i]) * dz)) +
              A2_R * bottom->y[i] * std::exp(-(Kd->y[i] + KEuB->y[i]) * dz);
  finish(r, "Irradiance reflectance");
}

void calc_R() {
  restore_on_exit<double> keep_z(z.fw);
  if (flag_above) z.fw = 0;
  calc_R_deep();
  if (flag_shallow) calc_R_shallow();
}

void calc_Rrs_deep_below() {
  if (Model_R_rsB <= 1) {
    const double s = sun.fw, v = view.fw, q = Q.fw;
    const bool with_f = f_spectrum->sim;
    for (int i = 1; i <= Nchannels; ++i) {
      const double w = omegab->y[i];
      const double r = f_rs_factor(w, bbW->y[i] / bb->y[i], s, v, q);
      frs->y[i] = r;
      Rrs->y[i] = r * w + Rrsf->y[i];
      if (with_f) Q_spectrum->y[i] = safe_ratio(r, f_spectrum->y[i]);
    }
    finish(frs, "f_rs factor");
  } else {
    if (!flag_use_R) calc_R_deep();
    // A Q of 0 would divide by zero.
    const double q = clamp_divisor(Q.fw);
    for (int i = 1; i <= Nchannels; ++i) Rrs->y[i] = R->y[i] / q;
  }
  finish(Rrs, Rrs_caption);
  if (f_spectrum->sim) finish(Q_spectrum, "Q factor (sr)");
}

void calc_Rrs_shallow_below() {
  // The bottom term needs the bottom Rrs; the switch stays on afterwards.
  flag_L = true;
  calc_bottom();
  calc_Kd();
  calc_kLuW();
  calc_kLuB();
  const double dz = layer_thickness();
  for (int i = 1; i <= Nchannels; ++i)
    Rrs->y[i] = Rrs->y[i] * (1 - A1_rs * std::exp(-(Kd->y[i] + kLuW->y[i]) * dz)) +
                A2_rs * bottom->y[i] * std::exp(-(Kd->y[i] + kLuB->y[i]) * dz);
  finish(Rrs, Rrs_caption);
}

void calc_Rrs_below() {
  calc_omega_b();
  calc_Rrs_deep_below();
  if (flag_shallow) calc_Rrs_shallow_below();
}

void calc_Rrs_above_0() {
  calc_Rrs_below();
  const double q = Q.fw;
  for (int i = 1; i <= Nchannels; ++i)
    Rrs->y[i] = Rrs->y[i] / clamp_divisor(1 - rho_u * q * Rrs->y[i]);
}

void calc_Rrs_above_1() {
  if (!flag_use_R) calc_R();
  const double q = Q.fw;
  for (int i = 1; i <= Nchannels; ++i)
    Rrs->y[i] = R->y[i] / clamp_divisor(q * (1 - rho_u * R->y[i]));
}

void calc_Rrs_above_2() {
  if (!flag_use_R) calc_R();
  calc_Rrs_below();
  for (int i = 1; i <= Nchannels; ++i) Rrs->y[i] = Rrs->y[i] / clamp_divisor(1 - rho_u * R->y[i]);
}

namespace {

// Rrs above the surface without its specular reflection.
void Rrs_above_of_model() {
  switch (Model_R_rsA) {
    case 0:
      calc_Rrs_above_0();
      break;
    case 1:
      calc_Rrs_above_1();
      break;
    case 2:
      calc_Rrs_above_2();
      break;
    default:
      break;
  }
}

void add_surface_reflection() {
  calc_Rsurf();
  Ed_cos_ratio = sun.fw < 90 && view.fw == -1 ? cos_w(sun.fw) / std::cos(sun.fw * pi / 180) : 1;
  const double t = (1 - rho_Ed) * (1 - rho_Lu) / (n_W * n_W) * Ed_cos_ratio;
  for (int i = 1; i <= Nchannels; ++i) Rrs->y[i] = t * Rrs->y[i] + Rsurf->y[i];
  finish(Rrs, Rrs_caption);
}

}  // namespace

void calc_Rrs_above() {
  Rrs_above_of_model();
  add_surface_reflection();
}

void calc_Rrs() {
  check_Q(Q.fw);
  restore_on_exit<double> keep_z(z.fw);
  if (flag_above) z.fw = 0;
  {
    // The fluorescence and the reflectance below the surface share the water column's terms; the
    // irradiance of the surface reflection computes its own, as it does without fluorescence.
    run_terms_scope shared_terms(flag_fluo);
    if (flag_fluo) calc_Rrsf(z.fw, fluo.fw);
    if (flag_above)
      Rrs_above_of_model();
    else
      calc_Rrs_below();
  }
  if (flag_above) add_surface_reflection();
  if (fl_Rrs)
    for (int i = 1; i <= Nchannels; ++i) Rrs->y[i] *= mult_Rrs;
  const double fnw = f_nw.fw;
  if (std::fabs(fnw) > tiny_value)
    for (int i = 1; i <= Nchannels; ++i) Rrs->y[i] = (1 - fnw) * Rrs->y[i] + fnw * Rnw->y[i] / pi;
  finish(Rrs, Rrs_caption);
}

void calc_Lu_below() {
  measured_Ed_scope keep_measured_Ed;
  restore_on_exit<double> keep_z(z.fw);
  restore_on_exit<bool> keep_above(flag_above);
  if (flag_above) z.fw = 0;
  if (flag_fluo) calc_Rrsf(z.fw, fluo.fw);
  // The fluorescence leaves the irradiance just below the surface in Ed; Lu is made of the
  // irradiance on the sensor's side of the surface, as without fluorescence.
  calc_downwelling();
  calc_Rrs_below();
  for (int i = 1; i <= Nchannels; ++i) Lu->y[i] = Ed->y[i] * Rrs->y[i] + Lf->y[i];
  finish(Lu, Lu_caption);
}

void calc_Lr() {
  measured_Ed_scope keep_measured_Ed;
  if (!flag_use_sky) {
    if (fl_surf)
      calc_Ls();
    else
      calc_downwelling();
  }
  const double r = rho_L.fw;
  for (int i = 1; i <= Nchannels; ++i) Lr->y[i] = fl_surf ? r * Ls->y[i] : r * Ed->y[i] / pi;
  finish(Lr, "Radiance reflected at the water surface (mW m^-2 nm^-1 sr^-1)");
}

void calc_Lu_above() {
  // The non-water term reads the Ed that calc_Lr computes.
  measured_Ed_scope keep_measured_Ed;
  calc_Lr();
  const double t = (1 - rho_Lu) / (n_W * n_W);
  for (int i = 1; i <= Nchannels; ++i) Lu->y[i] = t * Lu->y[i] + Lr->y[i];
  const double fnw = f_nw.fw;
  if (std::fabs(fnw) > tiny_value)
    for (int i = 1; i <= Nchannels; ++i)
      Lu->y[i] = (1 - fnw) * Lu->y[i] + fnw * Ed->y[i] * Rnw->y[i] / pi;
  finish(Lu, Lu_caption);
}

void calc_Lu() {
  check_Q(Q.fw);
  // One scope for both parts: with wavelength-dependent surface reflections the above-water part
  // reads the Ed of the below-water part.
  measured_Ed_scope keep_measured_Ed;
  calc_Lu_below();
  if (flag_above) calc_Lu_above();
}

}  // namespace kemu
