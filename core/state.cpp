/*
 * Defines the global model state that state.h declares and the functions that reset and mark it.
 * The X-macro lists give each parameter, record pointer and setting its definition, and the same
 * lists drive resetting and clearing. Records are owned by record_storage, and the global pointers
 * only refer into it, so allocate_spectra and free_spectra invalidate every record pointer taken
 * before them. reset_state restores settings, parameters and par, reallocates all records and then
 * runs the registered hooks. clear_spectra and mark_simulated_spectra work on records that
 * allocate_spectra has already created.
 */
#include "core/state.h"

#include <memory>
#include <vector>

namespace kemu {

// Builds a message such as "Range check error: index 51 outside 1..50" and throws it as
// range_error.
void throw_index_error(long long index, long long lo, long long hi) {
  throw range_error("Range check error: index " + std::to_string(index) + " outside " +
                    std::to_string(lo) + ".." + std::to_string(hi));
}

// Each listed parameter becomes a namespace-scope Fitparameters whose fields all start at 0.
#define KEMU_DEFINE_PARAMETER(name) Fitparameters name;
KEMU_SINGLE_PARAMETERS(KEMU_DEFINE_PARAMETER)
#undef KEMU_DEFINE_PARAMETER
checked_array<Fitparameters, 0, 5> C;
checked_array<Fitparameters, 0, 5> fA;
param par;

// Every record pointer is null until allocate_spectra runs, so touching a record before that
// dereferences null.
#define KEMU_DEFINE_RECORD(name) Attr_spec* name = nullptr;
KEMU_SPECTRUM_RECORDS(KEMU_DEFINE_RECORD)
#undef KEMU_DEFINE_RECORD
checked_array<Attr_spec*, 0, 5> aP;
checked_array<Attr_spec*, 0, 5> albedo;
checked_array<Attr_spec*, 1, n_curve_slots> spec;
checked_array<colour, 1, n_curve_slots> curve_colour;
CalVal_data* CalVal = nullptr;
CalVal_data* xy_table = nullptr;

// Settings get their built-in values at static initialisation; restore_builtin_settings reapplies
// the same list with the same values.
#define KEMU_DEFINE_SETTING(type, name, value) type name = value;
KEMU_SETTINGS(KEMU_DEFINE_SETTING)
#undef KEMU_DEFINE_SETTING

checked_array<double, 1, 4> fit_min, fit_max, fitsh_min, fitsh_max;
checked_array<std::uint8_t, 1, 4> fit_dL, fitsh_dL;
checked_array<int, 1, 4> MaxIter, MaxItersh;
checked_array<double, 1, 2> LambdaLf, dLambdaLf;
checked_array<double, 1, 3> LambdaPY, dLambdaPY;
checked_array<double, 0, 5> BRDF;

namespace {

// Parameter numbers 1..50 in the order of the parameter-name table.
Fitparameters* const parameter_table[n_parameters] = {
    &C[0],    &C[1],   &C[2],   &C[3],     &C[4],   &C[5],    &C_X,     &C_Mie,   &C_Y,
    &S,       &n,      &T_W,    &Q,        &fluo,   &rho_L,   &rho_dd,  &rho_ds,  &beta,
    &alpha,   &f_dd,   &f_ds,   &H_oz,     &WV,     &f,       &z,       &zB,      &sun,
    &view,    &dphi,   &fA[0],  &fA[1],    &fA[2],  &fA[3],   &fA[4],   &fA[5],   &C_D,
    &g_dd,    &g_dsr,  &g_dsa,  &delta_r,  &alpha_d, &beta_d, &gamma_d, &delta_d, &dummy,
    &test,    &alpha_r, &beta_r, &gamma_r, &f_nw};

// Each record sits behind its own unique_ptr, so its address stays fixed when the vector grows and
// the global pointers remain valid until the storage is cleared.
std::vector<std::unique_ptr<Attr_spec>> record_storage;
std::unique_ptr<CalVal_data> calval_storage, xy_storage;

// A function-local static is constructed on first use, so hooks registered from other files'
// static initialisers find the list ready, whatever order the files are initialised in.
std::vector<reset_hook>& reset_hooks() {
  static std::vector<reset_hook> hooks;
  return hooks;
}

// A value-initialised record has an empty caption and file name, zero columns and header, and all
// 1300 values at 0.
Attr_spec* new_record() {
  record_storage.push_back(std::make_unique<Attr_spec>());
  return record_storage.back().get();
}

// The fit ranges are indexed from 1, so each table element k-1 fills index k; for example, range 3
// of the shallow-water fit gets 400..500 nm with step 5, and range 4 gets step 1.
void restore_builtin_settings() {
#define KEMU_RESET_SETTING(type, name, value) name = value;
  KEMU_SETTINGS(KEMU_RESET_SETTING)
#undef KEMU_RESET_SETTING
  const double fmin[4] = {400, 700, 400, 400}, fmax[4] = {800, 800, 800, 800};
  const double shmin[4] = {400, 700, 400, 400}, shmax[4] = {800, 800, 500, 800};
  const std::uint8_t shdl[4] = {5, 5, 5, 1};
  for (int k = 1; k <= 4; ++k) {
    fit_min[k] = fmin[k - 1];
    fit_max[k] = fmax[k - 1];
    fit_dL[k] = 1;
    MaxIter[k] = 100;
    fitsh_min[k] = shmin[k - 1];
    fitsh_max[k] = shmax[k - 1];
    fitsh_dL[k] = shdl[k - 1];
    MaxItersh[k] = 100;
  }
  LambdaLf[1] = 800;
  LambdaLf[2] = 900;
  dLambdaLf.fill(0);
  LambdaPY[1] = 412.5;
  LambdaPY[2] = 442.5;
  LambdaPY[3] = 430;
  dLambdaPY.fill(0);
  // All six bottom types get 0.31; 0xFF0000 read in the $00BBGGRR order of colour is pure blue for
  // every curve slot.
  BRDF.fill(0.31);
  curve_colour.fill(0xFF0000);
}

}  // namespace

// Looks the number up in parameter_table at no-1; for example, number 30 reaches index 29, which
// is fA[0], the first bottom fraction.
Fitparameters& parameter(int no) {
  if (no < 1 || no > n_parameters) throw_index_error(no, 1, n_parameters);
  return *parameter_table[no - 1];
}

// Always returns true, so a call can initialise a namespace-scope variable. Hooks run in the order
// they were registered, and a hook registered twice runs twice.
bool add_reset_hook(reset_hook hook) {
  reset_hooks().push_back(hook);
  return true;
}

void allocate_spectra() {
  // Freeing first destroys any earlier records, so a second allocation never leaves two sets
  // alive; old pointers dangle afterwards.
  free_spectra();
  // The order of allocation: inputs, measured, computed, image, private and tool records, the curve
  // slots, the reader's work record and the last private records.
  x_axis = new_record(); FWHM = new_record(); offset = new_record(); scale = new_record();
  noise = new_record(); E0 = new_record(); aO2 = new_record(); aO3 = new_record();
  aWV = new_record(); aW = new_record(); dawdT = new_record();
  for (int k = 0; k <= 5; ++k) {
    aP[k] = new_record();
    albedo[k] = new_record();
  }
  Rnw = new_record(); aD = new_record(); aY = new_record(); bbL = new_record();
  measurement = new_record(); Ed = new_record(); Ls = new_record(); Kd = new_record();
  R = new_record(); gew = new_record();
  aph_A = new_record(); aph_B = new_record();
  // Iterating over the addresses of the globals lets a single loop assign each pointer its new
  // record.
  for (Attr_spec** r : {&TO2, &TO3, &T_wv, &taua, &T_r, &T_as, &T_aa, &Edd, &Eds, &Edsr, &Edsa,
                        &r_d, &bbW, &bMie_spectrum, &bbS, &Ed0, &Lu, &Lr, &Lf, &Kdd, &Kds, &KEuW,
                        &KEuB, &kLuW, &kLuB, &kz90, &Rrs, &Rsurf, &Rrsf, &f_spectrum, &frs,
                        &Q_spectrum, &bottom, &a, &b, &bb, &acalc, &aPhcalc, &bcalc, &bbcalc,
                        &omegab, &Stest, &Rcalc})
    *r = new_record();
  hsi_file = new_record();
  for (Attr_spec** r : {&tA, &tC, &CMF_L, &CMF_M, &CMF_S, &u_c, &u_t, &u_p, &u_n, &bb0,
                        &Rrs_zeros_1st, &Rrs_zeros_2nd})
    *r = new_record();
  for (int k = 1; k <= n_curve_slots; ++k) spec[k] = new_record();
  lambda_read = new_record();
  t_sum = new_record(); tM = new_record(); tR = new_record();
  // The two point tables have their own owners, separate from record_storage.
  calval_storage = std::make_unique<CalVal_data>();
  xy_storage = std::make_unique<CalVal_data>();
  CalVal = calval_storage.get();
  xy_table = xy_storage.get();
}

// Pointers are set to null before the storage is destroyed, so nothing refers to freed records;
// after this, any use of a record dereferences null.
void free_spectra() {
#define KEMU_CLEAR_RECORD(name) name = nullptr;
  KEMU_SPECTRUM_RECORDS(KEMU_CLEAR_RECORD)
#undef KEMU_CLEAR_RECORD
  aP.fill(nullptr);
  albedo.fill(nullptr);
  spec.fill(nullptr);
  CalVal = xy_table = nullptr;
  record_storage.clear();
  calval_storage.reset();
  xy_storage.reset();
}

void reset_state() {
  // Settings come first and hooks come last, so the hooks see the fully restored core state and
  // freshly allocated records.
  restore_builtin_settings();
  // Going through parameter(no) resets all 50 parameters, including the six elements each of C and
  // fA.
  for (int no = 1; no <= n_parameters; ++no) parameter(no) = Fitparameters{};
  par = param{};
  allocate_spectra();
  for (reset_hook hook : reset_hooks()) hook();
}

void clear_spectra() {
  for (Attr_spec* r : {bbL, bMie_spectrum, bbS, aY, TO2, TO3, T_wv, taua, T_r, T_as, T_aa, Ed0, Ed,
                       Edd, Eds, Edsr, Edsa, r_d, Lu, Lr, Ls, Lf}) {
    r->ParText.clear();
    r->sim = false;
  }
  // A Kd read from a file keeps its caption, and so does a measured R while the model uses it.
  if (Kd->sim) Kd->ParText.clear();
  Kd->sim = false;
  if (R->sim || !flag_use_R) R->ParText.clear();
  R->sim = false;
  for (Attr_spec* r : {Kdd, Kds, KEuW, KEuB, kLuW, kLuB, kz90, Rrs, Rsurf, Rrsf, f_spectrum, frs,
                       Q_spectrum, bottom, a, b, bb, acalc, aPhcalc, bcalc, bbcalc, omegab,
                       Rcalc}) {
    r->ParText.clear();
    r->sim = false;
  }
}

void mark_simulated_spectra() {
  // Each case sets only the flags it names; the other sim flags keep whatever they held before,
  // for example false after clear_spectra.
  switch (spec_type) {
    case 0: {
      // Spectra under water are marked only when the model is not above water and no Ed is used;
      // with the built-in flag_above set, below is false.
      const bool below = !flag_above && !flag_use_Ed;
      acalc->sim = bbcalc->sim = Kdd->sim = Kds->sim = below;
      r_d->sim = Edd->sim = Edsr->sim = Edsa->sim = Eds->sim = !flag_use_Ed;
      break;
    }
    case 1:
      acalc->sim = !flag_above && !flag_use_Ed;
      bbcalc->sim = true;
      Kd->sim = flag_fluo;
      Kdd->sim = Kds->sim = r_d->sim = Edd->sim = Edsr->sim = Edsa->sim = Eds->sim = flag_use_Ed;
      kLuW->sim = Ed0->sim = Rrsf->sim = Lf->sim = flag_fluo;
      Lr->sim = flag_above;
      omegab->sim = true;
      break;
    // For types 2 and 3, b is unmarked and four spectra follow flag_fluo; any type above 3 only
    // unmarks b.
    case 2:
    case 3:
      b->sim = false;
      kLuW->sim = Ed0->sim = Rrsf->sim = Lf->sim = flag_fluo;
      break;
    default:
      b->sim = false;
      break;
  }
  // The absorption caption names only the constituents when flag_aW is off and spec_type is 5.
  const std::string a_caption = (!flag_aW && spec_type == 5) ? "Absorption of water constituents (m^-1)"
                                                             : "Absorption coefficient (m^-1)";
  const std::string bottom_caption =
      flag_L ? "Bottom remote sensing reflectance (1/sr)" : "Bottom albedo";
  const struct {
    Attr_spec* record;
    const std::string caption;
  } captions[] = {
      {T_r, "Transmittance of the atmosphere after Rayleigh scattering"},
      {taua, "Aerosol optical thickness"},
      {T_as, "Transmittance of the atmosphere after aerosol scattering"},
      {T_aa, "Transmittance of the atmosphere after aerosol absorption"},
      {TO2, "Transmittance of the atmosphere after oxygen absorption"},
      {TO3, "Transmittance of the atmosphere after ozone absorption"},
      {T_wv, "Transmittance of the atmosphere after water vapor absorption"},
      {Edd, "Downwelling direct irradiance (mW m^-2 nm^-1)"},
      {Edsr, "Downwelling irradiance due to Rayleigh scattering (mW m^-2 nm^-1)"},
      {Edsa, "Downwelling irradiance due to aerosol scattering (mW m^-2 nm^-1)"},
      {Eds, "Downwelling diffuse irradiance (mW m^-2 nm^-1)"},
      {r_d, "Ratio of direct to diffuse downwelling irradiance"},
      {acalc, "Absorption of water + constituents (1/m)"},
      {bbcalc, "Backscattering of water + constituents (1/m)"},
      {a, a_caption},
      {bb, "Backscattering coefficient (m^-1)"},
      {b, "Scattering coefficient (m^-1)"},
      {omegab, "omega_b"},
      {f_spectrum, "f factor"},
      {Ed0, "Downwelling irradiance just beneath water surface (mW m^-2 nm^-1)"},
      {Lf, "Chl-a fluorescence component of upwelling radiance (mW m^-2 nm^-1 sr^-1)"},
      {Rrsf, "Chl-a fluorescence component of remote sensing reflectance (1/sr)"},
      {R, "Irradiance reflectance"},
      {Rcalc, "Irradiance reflectance"},
      {Rrs, "Remote sensing reflectance (sr^-1)"},
      {Lu, "Upwelling radiance (mW m^-2 nm^-1 sr^-1)"},
      {Ls, "Sky radiance (mW m^-2 nm^-1 sr^-1)"},
      {Lr, "Radiance reflected at the water surface (mW m^-2 nm^-1 sr^-1)"},
      {Rsurf, "Surface reflectance (1/sr)"},
      {bottom, bottom_caption},
      {Kd, "Diffuse attenuation coefficient (1/m)"},
      {Kdd, "Attenuation coefficient of direct irradiance (1/m)"},
      {Kds, "Attenuation coefficient of diffuse irradiance (1/m)"},
      {KEuW, "Diffuse attenuation of upwelling irradiance backscattered in water (1/m)"},
      {KEuB, "Diffuse attenuation of upwelling irradiance reflected from the bottom (1/m)"},
      {kLuW, "Attenuation of upwelling radiance backscattered in water (1/m)"},
      {kLuB, "Attenuation of upwelling radiance reflected from the bottom (1/m)"},
      {kz90, "Penetration depth (m)"},
  };
  // Only records marked simulated receive a caption; unmarked ones keep their current caption, so
  // a measured R that is not simulated keeps its own caption.
  for (const auto& c : captions)
    if (c.record->sim) c.record->ParText = c.caption;
}

}  // namespace kemu
