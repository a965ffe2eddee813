// The one global model state of the program: record types, the 50 model parameters, the parameter
// table, the spectrum records, the curve slots of the plot and every setting with its built-in value.
// Everything is read and written in place from the main thread; reset_state() restores the built-ins.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/checked_array.h"

namespace kemu {

constexpr int max_channels = 1300;
constexpr int n_parameters = 50;
constexpr int n_curve_slots = 130;
constexpr int max_points = 10000;

// A colour value of the platform: $00BBGGRR (blue-green-red byte order).
using colour = std::uint32_t;

// One value per channel of the wavelength grid, channels 1 to 1300.
using spektrum = checked_array<double, 1, max_channels>;

struct Attr_spec {
  std::string ParText;  // caption; empty = not defined
  std::string FName;    // file it is read from
  int Header = 0;       // header lines of that file
  std::uint8_t XColumn = 0;
  std::uint8_t YColumn = 0;
  spektrum y;
  bool sim = false;  // computed by the model for the current spectrum type
  double avg = 0;    // mean of y over the averaging range
};

struct Fitparameters {
  double fw = 0;        // forward value
  double default_ = 0;  // default value
  double actual = 0;    // fit start value, then fit result
  double min = 0, max = 0;
  std::uint8_t fit = 0;  // 1 = fitted
  std::uint8_t sv = 0;   // 1 = relative error goes into the fit-result table
  double merk = 0, merkFw = 0;
  std::uint8_t merkFit = 0;
  bool active = false;
  bool operator==(const Fitparameters&) const = default;
};

struct param {
  checked_array<double, 1, n_parameters> c, step_c, cmin, cmax;
  checked_array<std::uint8_t, 1, n_parameters> fit, map;
  checked_array<std::string, 1, n_parameters> name, desc;
};

struct CalVal_data {
  std::string FName;
  int Header = 0;
  std::uint8_t XColumn = 0, YColumn = 0;
  int N = 0;
  checked_array<double, 1, max_points> map_E, map_N, map_p;
};

// Image arrays (one line, a frame of lines).
using line_bool = std::vector<bool>;
using line_byte = std::vector<std::uint8_t>;
using line_int16 = std::vector<std::int16_t>;
using line_int32 = std::vector<std::int32_t>;
using line_single = std::vector<float>;
using line_word = std::vector<std::uint16_t>;
using frame_bool = std::vector<line_bool>;
using frame_byte = std::vector<line_byte>;
using frame_int16 = std::vector<line_int16>;
using frame_single = std::vector<line_single>;
using frame_word = std::vector<line_word>;

// ---- the 50 model parameters (numbers 1..50 through parameter(no)) ----
#define KEMU_SINGLE_PARAMETERS(X)                                                                \
  X(C_X) X(C_Mie) X(C_Y) X(S) X(n) X(T_W) X(Q) X(fluo) X(rho_L) X(rho_dd) X(rho_ds) X(beta)      \
  X(alpha) X(f_dd) X(f_ds) X(H_oz) X(WV) X(f) X(z) X(zB) X(sun) X(view) X(dphi) X(C_D) X(g_dd)   \
  X(g_dsr) X(g_dsa) X(delta_r) X(alpha_d) X(beta_d) X(gamma_d) X(delta_d) X(dummy) X(test)      \
  X(alpha_r) X(beta_r) X(gamma_r) X(f_nw)
#define KEMU_DECLARE_PARAMETER(name) extern Fitparameters name;
KEMU_SINGLE_PARAMETERS(KEMU_DECLARE_PARAMETER)
#undef KEMU_DECLARE_PARAMETER
extern checked_array<Fitparameters, 0, 5> C;   // phytoplankton classes, numbers 1-6
extern checked_array<Fitparameters, 0, 5> fA;  // bottom fractions, numbers 30-35
// The record of parameter number no (1..50); a number outside is a range error.
Fitparameters& parameter(int no);

extern param par;  // parameter table of the fit

// ---- spectrum records ----
#define KEMU_SPECTRUM_RECORDS(X)                                                                \
  X(x_axis) X(FWHM) X(offset) X(scale) X(noise) X(E0) X(aO2) X(aO3) X(aWV) X(aW) X(dawdT)       \
  X(Rnw) X(aD) X(aY) X(bbL) X(measurement) X(Ed) X(Ls) X(Kd) X(R) X(gew) X(aph_A) X(aph_B)      \
  X(TO2) X(TO3) X(T_wv) X(taua) X(T_r) X(T_as) X(T_aa) X(Edd) X(Eds) X(Edsr) X(Edsa) X(r_d)     \
  X(bbW) X(bMie_spectrum) X(bbS) X(Ed0) X(Lu) X(Lr) X(Lf) X(Kdd) X(Kds) X(KEuW) X(KEuB)         \
  X(kLuW) X(kLuB) X(kz90) X(Rrs) X(Rcalc) X(Rsurf) X(Rrsf) X(f_spectrum) X(frs) X(Q_spectrum)   \
  X(bottom) X(a) X(b) X(bb) X(acalc) X(aPhcalc) X(bcalc) X(bbcalc) X(omegab) X(Stest)           \
  X(hsi_file) X(tA) X(tC) X(CMF_L) X(CMF_M) X(CMF_S) X(u_c) X(u_t) X(u_p) X(u_n) X(bb0)         \
  X(Rrs_zeros_1st) X(Rrs_zeros_2nd) X(lambda_read) X(t_sum) X(tM) X(tR)
#define KEMU_DECLARE_RECORD(name) extern Attr_spec* name;
KEMU_SPECTRUM_RECORDS(KEMU_DECLARE_RECORD)
#undef KEMU_DECLARE_RECORD
extern checked_array<Attr_spec*, 0, 5> aP;      // specific absorption of phytoplankton classes
extern checked_array<Attr_spec*, 0, 5> albedo;  // albedo of bottom types

// ---- curve slots of the plot ----
extern checked_array<Attr_spec*, 1, n_curve_slots> spec;
extern checked_array<colour, 1, n_curve_slots> curve_colour;

extern CalVal_data* CalVal;
extern CalVal_data* xy_table;

// ---- settings with their built-in values: X(type, name, built-in) ----
#define KEMU_SETTINGS(X) \
  X(int, lambda_min_limit, 100) \
  X(int, lambda_max_limit, 1000) \
  X(double, dx_min, 0.1) \
  X(double, plot_ymin_limit, -100) \
  X(double, plot_ymax_limit, 100000) \
  X(double, plot_xmin, 395) \
  X(double, plot_xmax, 905) \
  X(double, plot_ymin, 0) \
  X(double, plot_ymax, 3) \
  X(double, lambda_min, 300) \
  X(double, lambda_max, 950) \
  X(double, lambda_step, 1) \
  X(int, dsmpl, 1) \
  X(int, dxs, 2) \
  X(float, fwhm0, 3) \
  X(float, fwhm_min, 1) \
  X(float, fwhm_max, 50) \
  X(std::uint16_t, dot_size, 3) \
  X(std::uint16_t, dot_max_n, 100) \
  X(int, dir_dialog_width, 600) \
  X(double, mult_Ed, 3.1415926) \
  X(double, mult_E0, 0.1) \
  X(double, mult_Rrs, 0.319) \
  X(std::uint8_t, spec_type, 2) \
  X(std::uint8_t, Model_Ed, 1) \
  X(std::uint8_t, Model_R, 0) \
  X(std::uint8_t, Model_R_rsA, 0) \
  X(std::uint8_t, Model_R_rsB, 0) \
  X(std::uint8_t, Model_f, 4) \
  X(std::uint8_t, Model_f_rs, 0) \
  X(std::uint8_t, Model_Kdd, 0) \
  X(std::int8_t, tbottom_fill, -1) \
  X(colour, color_bk, 0x00E1FFFF) \
  X(colour, color_mask, 0x00000000) \
  X(int, par_index, 2) \
  X(float, reserved_single_1, 0) \
  X(float, reserved_single_2, 10) \
  X(float, reserved_single_3, 1) \
  X(int, batch_par1, 1) \
  X(int, batch_par2, 7) \
  X(int, batch_par3, 0) \
  X(double, batch_start1, 0) \
  X(double, batch_start2, 0) \
  X(double, batch_start3, 0) \
  X(double, batch_end1, 10) \
  X(double, batch_end2, 10) \
  X(double, batch_end3, 10) \
  X(int, batch_steps1, 11) \
  X(int, batch_steps2, 11) \
  X(int, batch_steps3, 11) \
  X(int, YColMax, 70) \
  X(double, LambdaLfsh, 800) \
  X(double, dLambdaLfsh, 0) \
  X(double, LambdazB, 650) \
  X(double, dLambdazB, 50) \
  X(double, zB_an_min, 0.1) \
  X(double, C_X_an_min, 0.1) \
  X(double, C0_an_min, 0.1) \
  X(double, C_Y_an_min, 0.01) \
  X(double, ni_a_start, 5) \
  X(double, ni_a_step, 1) \
  X(double, ni_tolerance, 0.01) \
  X(double, SfA_min, 0.5) \
  X(double, SfA_max, 2) \
  X(double, res_max, 9E-5) \
  X(std::uint8_t, res_mode, 0) \
  X(int, day_of_year, 100) \
  X(double, T_W0, 20) \
  X(double, n_W, 1.33) \
  X(double, lambda_a, 550) \
  X(float, Lambda_0, 440) \
  X(double, Lambda_L, 550) \
  X(double, Lambda_S, 500) \
  X(double, chl_0, 685) \
  X(double, chl_sig, 10.6) \
  X(int, PAR_min, 400) \
  X(int, PAR_max, 700) \
  X(int, E_min, 400) \
  X(int, E_max, 800) \
  X(double, bbW500, 0.00111) \
  X(double, bbL_A, 0.0006) \
  X(double, bbL_B, -0.37) \
  X(double, bbX, 0.0086) \
  X(double, bbMie, 0.01) \
  X(double, bX, 0.45) \
  X(double, bMie, 0.3) \
  X(double, rho_ds_p0, 0.05825) \
  X(double, rho_ds_p1, 0.04405) \
  X(double, rho_ds_p2, 0.1722) \
  X(double, rho_u, 0.54) \
  X(double, rho_Ed, 0.03) \
  X(double, rho_Lu, 0.02) \
  X(double, dynamics, 0.001) \
  X(double, ofs_value, 0.0001) \
  X(double, scale_value, 1) \
  X(double, noise_value, 0.0001) \
  X(double, ldd, 1) \
  X(double, ldda, 0) \
  X(double, lddb, 0) \
  X(double, lds0, 1.139) \
  X(double, lds1, 0.5715) \
  X(double, lds_reserved, 0) \
  X(double, ld, 1.0546) \
  X(bool, enable_2D, false) \
  X(bool, fl_join_bands, false) \
  X(bool, hsi_RGB_mode, true) \
  X(bool, fl_LUT, true) \
  X(bool, fl_ENVI, true) \
  X(int, hsi_samples, 500) \
  X(int, hsi_lines, 400) \
  X(int, hsi_bands, 87) \
  X(int, hsi_bands_out, 1) \
  X(int, hsi_header_offset, 0) \
  X(int, hsi_band_R, 11) \
  X(int, hsi_band_G, 7) \
  X(int, hsi_band_B, 2) \
  X(std::uint8_t, hsi_interleave, 0) \
  X(std::uint8_t, hsi_interleave_out, 0) \
  X(std::uint8_t, hsi_data_type, 2) \
  X(float, hsi_lambda_factor, 1) \
  X(float, hsi_scale_factor, 1) \
  X(int, hsi_band_mask, 15) \
  X(float, mask_min, 0) \
  X(float, mask_max, 0.001) \
  X(int, update_interval, 10) \
  X(float, contrast, 1) \
  X(int, prv_par, 26) \
  X(double, prv_min, 0) \
  X(double, prv_max, 6) \
  X(int, avg_window_2D, 15) \
  X(bool, fl_subgrid, false) \
  X(bool, fl_grid, true) \
  X(bool, fl_dots, true) \
  X(bool, fl_autoscale, true) \
  X(bool, fl_ShowFilename, true) \
  X(bool, fl_path, false) \
  X(bool, fl_ini, false) \
  X(bool, fl_sv_table, false) \
  X(bool, fl_log_time, true) \
  X(bool, fl_Ed, true) \
  X(bool, fl_E0, true) \
  X(bool, fl_Rrs, true) \
  X(bool, fl_x_file, false) \
  X(bool, fl_fwhm, false) \
  X(bool, fl_read_day, false) \
  X(bool, fl_read_sun, false) \
  X(bool, fl_sun_unit, true) \
  X(bool, batch_log1, false) \
  X(bool, batch_log2, false) \
  X(bool, batch_log3, false) \
  X(bool, flag_batch, true) \
  X(bool, fl_b_SaveFwd, false) \
  X(bool, fl_b_SaveInv, false) \
  X(bool, flag_readfile, false) \
  X(bool, fl_b_Reset, false) \
  X(bool, flag_invert, false) \
  X(bool, fl_fit_statistics, true) \
  X(bool, fl_multi, false) \
  X(bool, residual_log, false) \
  X(bool, flag_Y_exp, true) \
  X(bool, flag_surf_inv, true) \
  X(bool, fl_surf, true) \
  X(bool, flag_fluo, true) \
  X(bool, flag_use_Ed, true) \
  X(bool, flag_use_sky, false) \
  X(bool, flag_use_R, true) \
  X(bool, fl_radiom, false) \
  X(bool, fl_offset, false) \
  X(bool, fl_offset_c, false) \
  X(bool, fl_scale, false) \
  X(bool, fl_scale_c, false) \
  X(bool, fl_noise, false) \
  X(bool, fl_noise_c, true) \
  X(bool, fl_tab, false) \
  X(bool, flag_aW, true) \
  X(bool, flag_above, true) \
  X(bool, flag_shallow, false) \
  X(bool, flag_L, true) \
  X(bool, flag_anX_R, true) \
  X(bool, flag_anX_Rsh, true) \
  X(bool, flag_anCY_R, true) \
  X(bool, flag_anzB, true) \
  X(bool, flag_Fresnel, true) \
  X(bool, flag_bX_file, true) \
  X(bool, flag_bX_linear, true) \
  X(bool, flag_CLisCP, false) \
  X(bool, flag_norm_D, true) \
  X(bool, flag_norm_Y, true) \
  X(double, pressure, 1013.25) \
  X(std::uint8_t, airmass_type, 1) \
  X(double, rel_humidity, 60) \
  X(double, Lambda_M, 549.66) \
  X(int, pEd, 1) \
  X(bool, flag_fresnel_sun, true) \
  X(bool, flag_calc_rho_ds, true) \
  X(bool, flag_aph_C, true) \
  X(double, aD_star, 0.027) \
  X(double, fluo_factor, 0.5) \
  X(bool, fl_Rbottom, false) \
  X(double, dzEd, 0) \
  X(double, dzEu, 0) \
  X(double, dzLu, 0.265) \
  X(int, min_iterations, 6) \
  X(int, fit_channel_step, 1) \
  X(bool, flag_fit_init, true) \
  X(float, lambda_range_min, 400) \
  X(float, lambda_range_max, 800) \
  X(int, Xview, 10) \
  X(int, Yview, 5) \
  X(int, Xdphi, 10) \
  X(int, Ydphi, 5) \
  X(bool, fl_read_view, false) \
  X(bool, fl_read_dphi, false) \
  X(bool, fl_colour_series, true) \
  X(bool, fl_legend_left, false) \
  X(bool, fl_legend_top, false) \
  X(bool, fl_load_avg, false) \
  X(std::uint16_t, CalVal_header, 1) \
  X(std::uint16_t, CalVal_dot_radius, 3) \
  X(std::uint16_t, heatmap_size, 400) \
  X(double, heatmap_min, 0) \
  X(double, heatmap_max, 10) \
  X(std::string, changes_filename, "CHANGES.TXT") \
  X(std::string, series_name, "SPEC") \
  X(std::string, plot_bmp_name, "KEMU_plot.bmp") \
  X(std::string, fwd_ext, "fwd") \
  X(std::string, inv_ext, "inv") \
  X(std::string, x_axis_caption, "wavelength (nm)") \
  X(std::string, version_text, "Version 4.1 - Latest update: 21 Dez 2016") \
  X(bool, flag_2D, false) \
  X(bool, hide_main_form, false) \
  X(std::uint8_t, no_run, 0) \
  X(bool, flag_image, false) \
  X(bool, flag_EEM, false) \
  X(bool, flag_fw_values, false) \
  X(bool, flag_private, false) \
  X(bool, flag_image_avg, false) \
  X(bool, flag_from_image, false) \
  X(bool, meas_loaded, false) \
  X(int, Xsun, 10) \
  X(int, Ysun, 5) \
  X(int, Xday, 7) \
  X(int, Yday, 2) \
  X(std::string, LUT_file, "") \
  X(std::string, mask_ldBatch, "") \
  X(std::string, dir_svFwd, "") \
  X(std::string, dir_svInv, "") \
  X(std::string, dir_svFit, "") \
  X(double, sun_distance_factor, 1) \
  X(int, Nchannels, 1) \
  X(int, range_ch_min, 1) \
  X(int, range_ch_max, 1300) \
  X(int, window_height, 704) \
  X(int, window_width, 992) \
  X(double, dpi_factor, 1) \
  X(int, panel_width, 315) \
  X(int, private_rows_height, 114) \
  X(int, param_frame_height, 552) \
  X(int, plot_margin_left, 70) \
  X(int, plot_margin_bottom, 64) \
  X(int, plot_margin_right, 16) \
  X(int, plot_margin_top, 48) \
  X(int, control_gap, 6) \
  X(int, bottom_panel_height, 170) \
  X(int, batch_frame_height, 130) \
  X(int, x_caption_offset, 20) \
  X(int, y_caption_raise, 6) \
  X(int, y_caption_shift, 40) \
  X(std::string, y_axis_caption, "") \
  X(std::string, meas_name, "") \
  X(bool, flag_replot, true) \
  X(std::string, load_error_text, "") \
  X(std::uint8_t, read_status, 0) \
  X(int, nspectra, 0) \
  X(unsigned, spec_index, 1)


#define KEMU_DECLARE_SETTING(type, name, value) extern type name;
KEMU_SETTINGS(KEMU_DECLARE_SETTING)
#undef KEMU_DECLARE_SETTING

// Fit ranges (rows 333-340) and wavelengths of the estimates (rows 341-346).
extern checked_array<double, 1, 4> fit_min, fit_max, fitsh_min, fitsh_max;
extern checked_array<std::uint8_t, 1, 4> fit_dL, fitsh_dL;
extern checked_array<int, 1, 4> MaxIter, MaxItersh;
extern checked_array<double, 1, 2> LambdaLf, dLambdaLf;
extern checked_array<double, 1, 3> LambdaPY, dLambdaPY;
extern checked_array<double, 0, 5> BRDF;  // reflection factor (1/sr) of the bottom types

// Restores every built-in value of the state and reallocates the records (captions empty, values 0).
// Tests call it in SetUp. Modules with state of their own add a hook.
void reset_state();
using reset_hook = void (*)();
// Registers a function that reset_state() calls after the core state is restored.
bool add_reset_hook(reset_hook hook);

// Allocates the 94 spectrum records, the 130 curve slots and the two point tables (captions empty).
void allocate_spectra();
// Releases them.
void free_spectra();
// Empties the captions of the computed spectra and clears their sim flags; a Kd read from a file
// and a measured R in use (flag_use_R) keep theirs.
void clear_spectra();
// After a fit: marks the spectra computed for spec_type and gives them their captions.
void mark_simulated_spectra();

}  // namespace kemu
