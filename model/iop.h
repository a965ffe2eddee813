// Inherent optical properties from the constituent concentrations (forward values): absorption
// a and its phytoplankton part aPhcalc, backscattering bb, scattering b (all 1/m), omega_b, the f
// and Q factors, the irradiance Ed0 just beneath the surface and the chlorophyll fluorescence Lf
// (mW m^-2 nm^-1 sr^-1) with its part Rrsf (1/sr) of the remote sensing reflectance.
#pragma once

namespace kemu {

// Nchannels, checked once against the size of a spectrum, for loops over the records as plain
// arrays (channel i at y.raw()[i - 1]).
int grid_channels();

void calc_a_constituents();  // aPhcalc, a without pure water
// a with pure water (left out only for spectrum type 5 with flag_aW off); entry of type 5.
void calc_a();
void calc_bb();  // bb
void calc_b();   // b
// calc_a, calc_bb, then omegab = bb/(a+bb) (Model_R 0) or bb/a; a vanishing divisor is guarded.
void calc_omega_b();
// calc_omega_b, f_spectrum, and Q_spectrum = f/f_rs once frs has been computed.
void calc_f_Q();

// Ed0 just beneath the surface, then Ed at depth d below it, for calc_Rrsf to divide by; flag_above
// and z are restored.
void calc_Ed0(double d);
// Contribution of excitation channel i to emission channel j with excitation weight q.
double fluorescence_term(int i, int j, double q);
// Lf for sensor depth zs and quantum yield phi (excitation at shorter wavelengths only).
void calc_Lf(double zs, double phi);
// Rrsf = Lf/Ed (capped at 10) when flag_fluo is set, else zeros with an empty caption. Lf, with
// kLuW of the present values, is recomputed only for spectrum types 1 to 3. A measured Ed
// (flag_use_Ed) is kept.
void calc_Rrsf(double zs, double phi);

// The terms of the water column that a forward run with fluorescence needs several times with the
// same parameter values and input spectra.
enum class run_term { a, b, bb, omega_b, Kd, kLuW };  // kLuW stays last: it sizes their flags
// While an enabled run_terms_scope is open, each of them is computed once: a later call of its
// calc_ function leaves the record as the first one wrote it. Closing the outermost scope forgets
// them, so that no run takes the terms of another.
class run_terms_scope {
 public:
  explicit run_terms_scope(bool enabled);
  ~run_terms_scope();
  run_terms_scope(const run_terms_scope&) = delete;
  run_terms_scope& operator=(const run_terms_scope&) = delete;

 private:
  bool enabled_;
};
// Whether t has been computed within the open scope (the caller then returns at once).
bool run_term_current(run_term t);
// Marks t computed, within an open scope.
void run_term_computed(run_term t);

}  // namespace kemu
