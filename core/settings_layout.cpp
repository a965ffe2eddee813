/*
 * Builds the table of the 485 settings rows that the settings reader and writer both walk. Each
 * entry ties a row number to its variable, its reading kind, its writing form and its allowed
 * values. A layout_builder starts with every row as a comment copied from the template, and only
 * the rows holding settings are overwritten. The table holds addresses of the current records, so
 * every query rebuilds it and searches it by address.
 */
#include "core/settings_layout.h"

namespace kemu {

namespace {

// set changes only kind, target, form and formats, so any range, list, index or absent_text given
// through allow or at() survives a later set of the same row.
class layout_builder {
 public:
  // Row r sits in rows_[r - 1], so row 1 is rows_[0].
  layout_builder() : rows_(extended_settings_rows) {
    for (int r = 1; r <= extended_settings_rows; ++r) rows_[r - 1].row = r;
  }
  // vector::at makes a row number outside 1 to extended_settings_rows throw std::out_of_range.
  settings_row& at(int r) { return rows_.at(static_cast<std::size_t>(r - 1)); }
  void set(int r, row_kind kind, void* target, write_form form, int width = 0, int digits = 0,
           int decimals = 0) {
    settings_row& s = at(r);
    s.kind = kind;
    s.target = target;
    s.form = form;
    s.width = width;
    s.digits = digits;
    s.decimals = decimals;
  }
  // Four rows: file name, header lines, x column, y column of an input record.
  void block(int r, Attr_spec* rec, int width) {
    set(r, row_kind::text, &rec->FName, write_form::text);
    set(r + 1, row_kind::integer, &rec->Header, write_form::value_int, width);
    set(r + 2, row_kind::byte, &rec->XColumn, write_form::value_int, width);
    set(r + 3, row_kind::byte, &rec->YColumn, write_form::value_int, width);
    // Values count from column 1; an x column of 0 reads column 1, as older files rely on.
    allow(r + 3, 1, UINT8_MAX);
  }
  void integer(int r, int* v) { set(r, row_kind::integer, v, write_form::value_int, 8); }
  // These number rows are written with a width of 8. For value_g, c counts significant digits; in
  // real_f, p is the integer digits allowed before scientific notation and d is the decimals.
  void real_g(int r, double* v, int c) { set(r, row_kind::real, v, write_form::value_g, 8, c); }
  void single_g(int r, float* v, int c) { set(r, row_kind::single, v, write_form::value_g, 8, c); }
  void real_f(int r, double* v, int p, int d) {
    set(r, row_kind::real, v, write_form::value_f, 8, p, d);
  }
  void boolean(int r, bool* v) { set(r, row_kind::boolean, v, write_form::value_int, 8); }
  void byte(int r, std::uint8_t* v) { set(r, row_kind::byte, v, write_form::value_int, 8); }
  // An inclusive range that the reader checks. With the defaults of 0 and -1, allowed_min exceeds
  // allowed_max, which means no range.
  void allow(int r, long long min, long long max) {
    at(r).allowed_min = min;
    at(r).allowed_max = max;
  }
  // Only a view is kept, so the array passed must outlive every copy of the table.
  void allow(int r, std::span<const int> values) { at(r).allowed_list = values; }
  std::vector<settings_row> take() { return std::move(rows_); }

 private:
  std::vector<settings_row> rows_;
};

std::vector<settings_row> build_layout() {
  layout_builder L;
  // Rows 1 to 3, 5 and 6 stay template copies.
  L.set(4, row_kind::comment, nullptr, write_form::program_line);

  // Input spectrum blocks. Every block is written from the records, so that a file written holds
  // the input spectra in use, not those of its template.
  Attr_spec* const early[] = {x_axis, offset, scale, noise};
  // Blocks sit six rows apart: four rows of the record, then two template rows. x_axis fills rows
  // 7 to 10 and noise starts at 25; the 21 middle blocks begin at 31, and albedo[5] starts at 31 +
  // 6 * 20 = 151.
  for (int k = 0; k < 4; ++k) L.block(7 + 6 * k, early[k], 5);
  Attr_spec* const middle[] = {
      E0,    aO2, aO3, aWV, aW,        dawdT,     aP[0],     aP[1],     aP[2],     aP[3],    aP[4],
      aP[5], aD,  aY,  bbL, albedo[0], albedo[1], albedo[2], albedo[3], albedo[4], albedo[5]};
  for (int k = 0; k < 21; ++k) L.block(31 + 6 * k, middle[k], 8);
  L.block(157, Rnw, 5);
  // The measurement block ends at 166. The sun and day columns fill rows 167 to 170, and the
  // measured records restart at 173, with gew at 197 to 200.
  L.block(163, measurement, 8);
  L.integer(167, &Xsun);
  L.integer(168, &Ysun);
  L.integer(169, &Xday);
  L.integer(170, &Yday);
  Attr_spec* const measured[] = {R, Ed, Ls, Kd, gew};
  for (int k = 0; k < 5; ++k) L.block(173 + 6 * k, measured[k], 8);

  // The reader creates the folders of rows 209 and 212 to 214 when they are missing.
  L.set(203, row_kind::text, &hsi_file->FName, write_form::text);
  L.set(206, row_kind::text, &LUT_file, write_form::text);
  L.set(209, row_kind::text, &mask_ldBatch, write_form::text);
  L.set(212, row_kind::text, &dir_svFwd, write_form::text);
  L.set(213, row_kind::text, &dir_svInv, write_form::text);
  L.set(214, row_kind::text, &dir_svFit, write_form::text);

  L.integer(217, &lambda_min_limit);
  L.integer(218, &lambda_max_limit);
  L.real_g(219, &dx_min, 2);
  L.real_g(220, &plot_ymin_limit, 1);
  L.real_g(221, &plot_ymax_limit, 1);
  L.real_g(222, &plot_xmin, 3);
  L.real_g(223, &plot_xmax, 3);
  L.real_g(224, &plot_ymin, 2);
  L.real_g(225, &plot_ymax, 2);
  L.real_g(226, &lambda_min, 3);
  L.real_g(227, &lambda_max, 3);
  L.real_g(228, &lambda_step, 3);
  L.integer(229, &dsmpl);
  L.integer(230, &dxs);
  L.single_g(231, &fwhm0, 3);
  L.single_g(232, &fwhm_min, 3);
  L.single_g(233, &fwhm_max, 3);
  L.set(234, row_kind::word, &dot_size, write_form::value_int, 8);
  L.set(235, row_kind::word, &dot_max_n, write_form::value_int, 8);
  L.integer(236, &dir_dialog_width);
  L.real_g(237, &mult_Ed, 5);
  L.real_g(238, &mult_E0, 5);
  L.real_g(239, &mult_Rrs, 5);
  std::uint8_t* const models[] = {&spec_type,   &Model_Ed, &Model_R,    &Model_R_rsA,
                                  &Model_R_rsB, &Model_f,  &Model_f_rs, &Model_Kdd};
  for (int k = 0; k < 8; ++k) L.byte(240 + k, models[k]);
  L.set(248, row_kind::signed_byte, &tbottom_fill, write_form::value_int, 8);
  // The spectrum types, the model choices and the bottom types (negative: none).
  const struct {
    int row;
    long long min, max;
  } choices[] = {{240, 0, 9}, {241, 0, 1}, {242, 0, 1}, {243, 0, 2},   {244, 0, 2},
                 {245, 0, 4}, {246, 0, 1}, {247, 0, 1}, {248, -128, 5}};
  // The reader rejects, for example, 3 in row 241 or 6 in row 248, and lists the allowed values in
  // its message.
  for (const auto& c : choices) L.allow(c.row, c.min, c.max);
  L.set(249, row_kind::colour_value, &color_bk, write_form::overlay);
  L.set(250, row_kind::colour_value, &color_mask, write_form::overlay);

  bool* const switches[] = {&fl_subgrid,     &fl_grid,         &fl_dots,
                            &fl_autoscale,   &fl_ShowFilename, &fl_path,
                            &fl_ini,         &fl_sv_table,     &fl_log_time,
                            &fl_Ed,          &fl_E0,           &fl_Rrs,
                            &fl_x_file,      &fl_fwhm,         &fl_read_day,
                            &fl_read_sun,    &fl_sun_unit,     &batch_log1,
                            &batch_log2,     &batch_log3,      &flag_batch,
                            &fl_b_SaveFwd,   &fl_b_SaveInv,    &flag_readfile,
                            &fl_b_Reset,     &flag_invert,     &fl_fit_statistics,
                            &fl_multi,       &residual_log,    &flag_Y_exp,
                            &flag_surf_inv,  &fl_surf,         &flag_fluo,
                            &flag_use_Ed,    &flag_use_sky,    &flag_use_R,
                            &fl_radiom,      &fl_offset,       &fl_offset_c,
                            &fl_scale,       &fl_scale_c,      &fl_noise,
                            &fl_noise_c,     &fl_tab,          &flag_aW,
                            &flag_above,     &flag_shallow,    &flag_L,
                            &flag_anX_R,     &flag_anX_Rsh,    &flag_anCY_R,
                            &flag_anzB,      &flag_Fresnel,    &flag_bX_file,
                            &flag_bX_linear, &flag_CLisCP,     &flag_norm_D,
                            &flag_norm_Y};
  // Ties the array to the loop's 58 rows, 253 to 310; rows 311 and 312 stay template copies.
  static_assert(std::size(switches) == 58);
  for (int k = 0; k < 58; ++k) L.boolean(253 + k, switches[k]);

  L.integer(313, &par_index);
  L.single_g(314, &reserved_single_1, 2);
  L.single_g(315, &reserved_single_2, 2);
  L.single_g(316, &reserved_single_3, 3);
  int* const batch_ints[] = {&batch_par1, &batch_par2, &batch_par3};
  double* const batch_reals[] = {&batch_start1, &batch_start2, &batch_start3,
                                 &batch_end1,   &batch_end2,   &batch_end3};
  int* const batch_steps[] = {&batch_steps1, &batch_steps2, &batch_steps3, &YColMax};
  for (int k = 0; k < 3; ++k) L.integer(317 + k, batch_ints[k]);
  for (int k = 0; k < 6; ++k) L.real_g(320 + k, batch_reals[k], 3);
  for (int k = 0; k < 4; ++k) L.integer(326 + k, batch_steps[k]);

  // Each fit_range row points at its group's array and carries its range number k. The reader
  // tells the shallow group apart by comparing the target with &fitsh_min and writes element k, so
  // ranges 1 to 4 fill indices 1 to 4: deep ranges at rows 333 to 336, shallow ones at 337 to 340.
  for (int k = 1; k <= 4; ++k) {
    L.set(332 + k, row_kind::fit_range, &fit_min, write_form::overlay);
    L.at(332 + k).index = k;
    L.set(336 + k, row_kind::fit_range, &fitsh_min, write_form::overlay);
    L.at(336 + k).index = k;
  }
  // For reals rows, index is the count of numbers on the row. The reader copies them into
  // consecutive doubles from the target: two for LambdaLf, three for LambdaPY.
  L.set(341, row_kind::reals, &LambdaLf, write_form::overlay);
  L.at(341).index = 2;
  L.set(342, row_kind::reals, &dLambdaLf, write_form::overlay);
  L.at(342).index = 2;
  L.real_f(343, &LambdaLfsh, 3, 0);
  L.real_f(344, &dLambdaLfsh, 3, 0);
  L.set(345, row_kind::reals, &LambdaPY, write_form::overlay);
  L.at(345).index = 3;
  L.set(346, row_kind::reals, &dLambdaPY, write_form::overlay);
  L.at(346).index = 3;
  L.real_f(347, &LambdazB, 3, 0);
  L.real_f(348, &dLambdazB, 3, 0);
  double* const estimates[] = {&zB_an_min, &C_X_an_min,   &C0_an_min, &C_Y_an_min, &ni_a_start,
                               &ni_a_step, &ni_tolerance, &SfA_min,   &SfA_max,    &res_max};
  for (int k = 0; k < 10; ++k) L.real_g(349 + k, estimates[k], 2);
  L.byte(359, &res_mode);
  L.allow(359, 0, 2);

  // Applying this row sets sun_distance_factor; day 3 gives (1 + 0.0167)^2, about 1.034.
  L.integer(362, &day_of_year);
  L.real_f(363, &T_W0, 4, 1);
  L.real_f(364, &n_W, 7, 5);
  L.real_f(365, &lambda_a, 3, 0);
  L.set(366, row_kind::single, &Lambda_0, write_form::value_f, 8, 3, 0);
  L.real_f(367, &Lambda_L, 3, 0);
  L.real_f(368, &Lambda_S, 3, 0);
  L.real_f(369, &chl_0, 5, 1);
  L.real_f(370, &chl_sig, 5, 2);
  L.integer(371, &PAR_min);
  L.integer(372, &PAR_max);
  L.integer(373, &E_min);
  L.integer(374, &E_max);
  double* const constants5[] = {&bbW500,      &bbL_A,       &bbL_B,     &bbX,       &bbMie,
                                &bX,          &bMie,        &rho_ds_p0, &rho_ds_p1, &rho_ds_p2,
                                &rho_u,       &rho_Ed,      &rho_Lu,    &dynamics,  &ofs_value,
                                &scale_value, &noise_value, &ldd,       &ldda,      &lddb};
  // Twenty constants fill rows 375 to 394, four more fill 395 to 398, and the six BRDF values fill
  // 399 to 404.
  for (int k = 0; k < 20; ++k) L.real_f(375 + k, constants5[k], 7, 5);
  double* const constants6[] = {&lds0, &lds1, &lds_reserved, &ld};
  for (int k = 0; k < 4; ++k) L.real_f(395 + k, constants6[k], 7, 6);
  for (int k = 0; k <= 5; ++k) L.real_g(399 + k, &BRDF[k], 5);

  bool* const image_switches[] = {&enable_2D, &fl_join_bands, &hsi_RGB_mode, &fl_LUT, &fl_ENVI};
  for (int k = 0; k < 5; ++k) L.boolean(407 + k, image_switches[k]);
  int* const image_ints[] = {&hsi_samples,       &hsi_lines,  &hsi_bands,  &hsi_bands_out,
                             &hsi_header_offset, &hsi_band_R, &hsi_band_G, &hsi_band_B};
  for (int k = 0; k < 8; ++k) L.integer(412 + k, image_ints[k]);
  L.byte(420, &hsi_interleave);
  L.byte(421, &hsi_interleave_out);
  L.byte(422, &hsi_data_type);
  // Static, so the span stored for row 422 still points at live values after build_layout returns.
  static constexpr int envi_data_types[] = {1, 2, 3, 4, 12};
  L.allow(420, 0, 1);  // BIL, BSQ
  L.allow(421, 0, 1);
  L.allow(422, envi_data_types);
  L.single_g(423, &hsi_lambda_factor, 2);
  L.single_g(424, &hsi_scale_factor, 2);
  L.integer(425, &hsi_band_mask);
  // Because the maximum is INT32_MAX, the reader's message says "1 or more".
  L.allow(425, 1, INT32_MAX);  // bands count from 1
  L.single_g(426, &mask_min, 2);
  L.single_g(427, &mask_max, 2);
  L.integer(428, &update_interval);
  L.set(429, row_kind::single, &contrast, write_form::value_f, 8, 4, 2);
  L.integer(430, &prv_par);
  L.real_g(431, &prv_min, 3);
  L.real_g(432, &prv_max, 3);
  L.integer(433, &avg_window_2D);
  L.allow(433, 0, INT32_MAX);  // a window of 0 or 1 holds the left neighbour only

  // The 41 parameter records fill rows 437 to 477, ending exactly at settings_rows.
  Fitparameters* const stored[] = {
      &C[0],  &C[1],  &C[2],  &C[3],   &C[4],  &C[5],   &C_X,   &C_Mie, &C_D,   &C_Y,   &S,
      &n,     &T_W,   &Q,     &rho_dd, &rho_L, &rho_ds, &beta,  &alpha, &f_dd,  &f_ds,  &H_oz,
      &WV,    &f,     &z,     &zB,     &sun,   &view,   &dphi,  &f_nw,  &fA[0], &fA[1], &fA[2],
      &fA[3], &fA[4], &fA[5], &fluo,   &g_dd,  &g_dsr,  &g_dsa, &dummy};
  static_assert(std::size(stored) == 41);
  for (int k = 0; k < 41; ++k)
    L.set(437 + k, row_kind::parameter, stored[k], write_form::parameter);

  // Rows that older files lack; a template without them gives the value and these comments.
  L.at(478).absent_text = "";
  L.at(479).absent_text = "Atmosphere and irradiance";
  L.real_f(480, &pressure, 4, 2);
  L.at(480).absent_text = "         air pressure (mbar)";
  L.byte(481, &airmass_type);
  L.at(481).absent_text = "         air mass type";
  L.real_f(482, &rel_humidity, 3, 0);
  L.at(482).absent_text = "         relative humidity (%)";
  L.integer(483, &pEd);
  L.at(483).absent_text = "         percentage of remaining irradiance (%)";
  // What air and a remaining fraction can be on earth.
  L.allow(480, 0, 1100);  // mbar
  L.allow(481, 1, 10);    // from maritime to continental aerosol
  L.allow(482, 0, 100);   // %
  L.allow(483, 0, 100);   // %
  L.boolean(484, &flag_fresnel_sun);
  L.at(484).absent_text = "         rho_dd from the sun zenith angle (Fresnel)";
  L.boolean(485, &flag_calc_rho_ds);
  L.at(485).absent_text = "         rho_ds from the sun zenith angle";
  return L.take();
}

}  // namespace

std::vector<settings_row> settings_layout() {
  // Built on each use: the table points into the records, which reset_state() reallocates.
  return build_layout();
}

// Returns the first matching row that sets a range. A row that has only a list, such as row 422,
// gives none.
std::optional<allowed_range> allowed_range_of(const void* target) {
  for (const settings_row& r : build_layout())
    if (r.target == target && r.allowed_min <= r.allowed_max)
      return allowed_range{r.allowed_min, r.allowed_max};
  return std::nullopt;
}

// For a fit_range group this is its first range row: 333 for &fit_min and 337 for &fitsh_min.
std::optional<int> settings_row_of(const void* target) {
  for (const settings_row& r : build_layout())
    if (r.target == target) return r.row;
  return std::nullopt;
}

}  // namespace kemu
