#include "main/image_inversion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/abort_query.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/parameters.h"
#include "core/paths.h"
#include "core/platform.h"
#include "core/run_inputs.h"
#include "core/settings_reader.h"
#include "core/spectra_tables.h"
#include "core/spectrum_files.h"
#include "core/state.h"
#include "core/text_file.h"
#include "image/band_grid.h"
#include "image/envi_header.h"
#include "image/image_file.h"
#include "image/image_view.h"
#include "image/neighbours.h"
#include "image/pixel_selection.h"
#include "image/result_display.h"
#include "image/result_image.h"
#include "main/inversion.h"
#include "main/run_helpers.h"
#include "model/fit_engine.h"
#include "model/guards.h"
#include "model/input_checks.h"

namespace kemu {

namespace {

constexpr int z_number = parameter_number("z");

// The pixel spectra of one image line at a time: the file stays open for the whole run and each
// line is read once, in as few reads as the layout allows. The values are those extract_spektrum
// reads (data type, byte order, hsi_scale_factor).
class line_spectra {
 public:
  explicit line_spectra(const std::string& path) : path_(path), file_(path, true) {
    check_image_file(path, file_.size());
    size_ = sample_size(hsi_data_type);
    row_bytes_ = static_cast<std::size_t>(hsi_samples) * size_;
    buffer_.resize(row_bytes_ * static_cast<std::size_t>(hsi_bands));
    scale_ = hsi_scale_factor != 1 && hsi_scale_factor > 1e-12;
  }
  line_spectra(const line_spectra&) = delete;
  line_spectra& operator=(const line_spectra&) = delete;

  // Reads all bands of line v.
  void read_line(int v) {
    const std::int64_t samples = hsi_samples, lines = hsi_lines, bands = hsi_bands;
    if (hsi_interleave == 1) {
      for (std::int64_t b = 0; b < bands; ++b)
        file_.read(hsi_header_offset + ((b * lines + v) * samples) * size_,
                   buffer_.data() + static_cast<std::size_t>(b) * row_bytes_, row_bytes_);
    } else {
      file_.read(hsi_header_offset + (v * bands * samples) * size_, buffer_.data(), buffer_.size());
    }
    line_ = v;
  }
  // Pixel (h, line read last) into spek.y[1..hsi_bands]; sets flag_from_image.
  void spectrum(Attr_spec& spek, int h) const {
    samples(spek, h);
    flag_from_image = true;
  }
  // The same without flag_from_image.
  void samples(Attr_spec& spek, int h) const {
    if (h < 0 || h >= hsi_samples || line_ < 0)
      throw range_error("Pixel (" + std::to_string(h) + ", " + std::to_string(line_) +
                        ") lies outside image " + path_);
    const bool big_endian = hsi_byte_order == 1;
    for (int k = 1; k <= hsi_bands; ++k) {
      const unsigned char* p = buffer_.data() + static_cast<std::size_t>(k - 1) * row_bytes_ +
                               static_cast<std::size_t>(h) * size_;
      double value = sample_at(p, hsi_data_type, big_endian);
      if (scale_) value = value / hsi_scale_factor;
      spek.y[k] = value;
    }
  }

 private:
  std::string path_;
  image_stream file_;
  int size_ = 0;
  std::size_t row_bytes_ = 0;
  std::vector<unsigned char> buffer_;
  bool scale_ = false;
  int line_ = -1;
};

// The neighbour means read mask_2D. While they run it holds only the pixels fitted in this run
// (all of them used), so that pixels outside the area, which hold 0, never give start values.
class fitted_pixels_as_mask {
 public:
  explicit fitted_pixels_as_mask(frame_bool& fitted) : fitted_(fitted) {
    std::swap(mask_2D, fitted_);
  }
  fitted_pixels_as_mask(const fitted_pixels_as_mask&) = delete;
  ~fitted_pixels_as_mask() { std::swap(mask_2D, fitted_); }

 private:
  frame_bool& fitted_;
};

// The channels the fit steps reach: from the lowest to the highest channel of the fit ranges
// that the fit sequence uses, within the image's bands.
struct channel_span {
  int lo = 1, hi = 0;
};
channel_span fitted_channels() {
  channel_span c{max_channels, 0};
  const unsigned modes = fit_modes_in_use();
  for (int k = 1; k <= 4; ++k) {
    if ((modes & (1u << k)) == 0) continue;
    c.lo = std::min(c.lo, fit_ch_min[k]);
    c.hi = std::max(c.hi, fit_ch_max[k]);
  }
  c.lo = std::max(c.lo, 1);
  c.hi = std::min({c.hi, hsi_bands, Nchannels});
  return c;
}

// The pixels left out for samples that are not finite in the fitted channels: how many, which
// bands hold such samples and what they hold.
class left_out_samples {
 public:
  explicit left_out_samples(channel_span c) : c_(c), bands_(static_cast<std::size_t>(c.hi) + 1) {}
  // True when the spectrum is finite in the fitted channels; else it is counted.
  bool fittable(const Attr_spec& spectrum) {
    bool finite = true;
    for (int ch = c_.lo; ch <= c_.hi; ++ch) {
      const double v = spectrum.y[ch];
      if (std::isfinite(v)) continue;
      finite = false;
      bands_[static_cast<std::size_t>(ch)] = true;
      (std::isnan(v) ? not_numbers_ : infinite_) = true;
    }
    if (!finite) ++pixels_;
    return finite;
  }
  int pixels() const { return pixels_; }
  // "infinite values in bands 6 to 30 (455.0 to 695.0 nm)", one range of bands after the other.
  std::string text() const {
    std::string what = not_numbers_ && infinite_ ? "values that are not numbers and infinite values"
                       : not_numbers_            ? "values that are not numbers"
                                                 : "infinite values";
    std::vector<std::pair<int, int>> runs;
    for (int b = c_.lo; b <= c_.hi; ++b) {
      if (!bands_[static_cast<std::size_t>(b)]) continue;
      if (!runs.empty() && runs.back().second == b - 1)
        runs.back().second = b;
      else
        runs.emplace_back(b, b);
    }
    const auto nm = [](int b) { return format_number(x_axis->y[b], 4); };
    const bool several = runs.size() > 1 || runs[0].first < runs[0].second;
    what += several ? " in bands " : " in band ";
    for (std::size_t k = 0; k < runs.size(); ++k) {
      const auto [first, last] = runs[k];
      if (k > 0) what += k + 1 == runs.size() ? " and " : ", ";
      what += first == last ? std::to_string(first) + " (" + nm(first) + " nm)"
                            : std::to_string(first) + " to " + std::to_string(last) + " (" +
                                  nm(first) + " to " + nm(last) + " nm)";
    }
    return what;
  }

 private:
  channel_span c_;
  std::vector<bool> bands_;
  bool not_numbers_ = false, infinite_ = false;
  int pixels_ = 0;
};

// The fitted values of par, the residual and the iteration count into the result of pixel (x, y),
// as the result image holds them. A fit that ends with a value that is not finite there (it
// diverged, or went beyond single precision) is no result: the pixel keeps the values of an
// unfitted pixel, and false is returned.
bool store_fit_result(int x, int y, int n_result) {
  int b = 0;
  for (int i = 1; i <= n_parameters && b < n_result; ++i)
    if (par.fit[i] == 1) cube_fitresult(x, y, b++) = static_cast<float>(par.c[i]);
  cube_fitresult(x, y, n_result) = static_cast<float>(fit_resid);
  bool finite = true;
  for (b = 0; b <= n_result; ++b) finite = finite && std::isfinite(cube_fitresult(x, y, b));
  if (!finite)
    for (b = 0; b <= n_result; ++b) cube_fitresult(x, y, b) = 0;
  else
    cube_fitresult(x, y, n_result + 1) = static_cast<float>(iteration_count);
  return finite;
}

// The start values of the records and par as saved at the start of the run.
void reset_start_values() {
  restore_actual();
  fitpars_to_par();
}

// The run's progress for a terminal: lines done of the area, and the percentage of PROGRESS.TXT.
std::string progress_text(int done, int lines, const std::string& percent) {
  return file_name_of(hsi_file->FName) + ": " + std::to_string(done) + " of " +
         std::to_string(lines) + " lines fitted (" + percent + " %)";
}

// PROGRESS.TXT only records how far the run has come: a write that fails (a full disk) is warned
// about once, and the run goes on.
class progress_record {
 public:
  explicit progress_record(std::vector<std::string> lines) : lines(std::move(lines)) {}
  void save() {
    try {
      write_progress_file(lines);
    } catch (const io_error& e) {
      if (warned_) return;
      warned_ = true;
      the_platform().show_message(message_kind::warning, "Warning",
                                  std::string(e.what()) +
                                      ". PROGRESS.TXT only records how far the run has come; the "
                                      "run goes on (this is said once).");
    }
  }
  std::vector<std::string> lines;  // image, state, percentage

 private:
  bool warned_ = false;
};

constexpr const char* nothing_written =
    " Nothing was fitted or written, and an earlier result of the name is left as it was.";

// A run whose area the mask leaves without a pixel fits nothing: what the mask band holds there
// against its limits (an integer image whose divisor was left at 1 gives values far above the
// limits of reflectances).
std::string all_masked_text(const image_area& a) {
  float lo = 0, hi = 0;
  bool any = false, not_numbers = false, infinite = false;
  for (int y = a.y1; y <= a.y2; ++y)
    for (int x = a.x1; x <= a.x2; ++x) {
      const float v = cube_RGB(x, y, 3);
      if (!std::isfinite(v)) {
        (std::isnan(v) ? not_numbers : infinite) = true;
        continue;
      }
      lo = any ? std::min(lo, v) : v;
      hi = any ? std::max(hi, v) : v;
      any = true;
    }
  return "No pixel can be fitted: the mask leaves out every pixel, as the values of the mask "
         "band " +
         std::to_string(hsi_band_mask) +
         (any           ? " range from " + message_number(lo) + " to " + message_number(hi)
          : !infinite   ? std::string(" are not numbers")
          : not_numbers ? std::string(" are not numbers or infinite")
                        : std::string(" are infinite")) +
         ", outside its limits " + message_number(mask_min) + " to " + message_number(mask_max) +
         " (Options > 2D; rows 424 to 427 of the settings file: the divisor of the samples, the "
         "mask band and its limits)." +
         nothing_written;
}

// A run that can fit no pixel of its area, as the mask leaves them all out or their samples are
// not finite in the fitted channels, is refused before its first fit, naming the cause. Reads the
// area's lines up to the first pixel that can be fitted.
void refuse_area_without_fittable_pixel(line_spectra& image, const image_area& a,
                                        channel_span fitted) {
  left_out_samples left_out(fitted);
  Attr_spec pixel;
  bool used = false;
  for (int y = a.y1; y <= a.y2; ++y) {
    image.read_line(y);
    for (int x = a.x1; x <= a.x2; ++x) {
      if (!pixel_used(x, y)) continue;
      used = true;
      image.samples(pixel, x);
      if (left_out.fittable(pixel)) return;
    }
  }
  if (!used) throw run_error(all_masked_text(a));
  throw run_error("No pixel can be fitted: the " + std::to_string(left_out.pixels()) +
                  " pixels that the mask leaves in hold " + left_out.text() +
                  ", within the fit range of bands " + std::to_string(fitted.lo) + " to " +
                  std::to_string(fitted.hi) + "." + nothing_written);
}

// Writes the settings copy beside the completed result (none for an empty name) and puts the
// result's files in place together: a kill meanwhile leaves no files of two runs side by side, and
// an error the earlier result of the name whole.
void put_result_in_place(result_image_file& result, result_header_file& header,
                         const std::string& settings_copy,
                         const std::vector<std::string>& copy_template) {
  std::optional<text_writer> copy;
  std::vector<text_writer*> files;
  if (!settings_copy.empty()) {
    copy.emplace(settings_copy);
    // The image's grid and display bands are its own, as for Save INI-file: the copy names the
    // settings' wavelength file and bands, and a run on it takes them from the image again.
    const auto swap_image_settings = [] {
      swap_grid_settings();
      swap_display_bands();
    };
    swap_image_settings();
    const at_exit back(swap_image_settings);
    copy->write(run_settings_text(copy_template));
    files.push_back(&*copy);
  }
  files.push_back(&result.file());
  commit_together(files, header.file());
}

}  // namespace

std::string progress_file_name() {
  return results_folder(dir_svInv) + "PROGRESS.TXT";
}

void write_progress_file(const std::vector<std::string>& lines) {
  text_writer out(progress_file_name());
  for (const std::string& l : lines) out.write_line(l);
  out.commit_after_removing();
}

image_area inversion_area(bool whole_image) {
  if (hsi_samples < 1 || hsi_lines < 1) return {0, -1, 0, -1};
  image_area a;
  if (whole_image) return {0, hsi_samples - 1, 0, hsi_lines - 1};
  // One end each; sel_x2 and sel_y2 lie one beyond the last column and line.
  const auto extent = [](int first, int beyond, int size, int& lo, int& hi) {
    if (first > beyond) std::swap(first, beyond);
    lo = std::clamp(first, 0, size - 1);
    int end = (beyond == 0 || beyond > size) ? size : beyond;
    if (end <= lo) end = lo + 1;
    hi = end - 1;
  };
  extent(sel_x1, sel_x2, hsi_samples, a.x1, a.x2);
  extent(sel_y1, sel_y2, hsi_lines, a.y1, a.y2);
  return a;
}

int preview_grey_level() {
  const double h = std::fabs(prv_max - prv_min);
  if (!(h > 1e-12) || prv_par < 1 || prv_par > n_parameters) return 0;
  const double v = par.c[prv_par];
  double g = prv_max > prv_min ? round_half_even((v - prv_min) * 255 / h)
                               : 255 - round_half_even((v - prv_max) * 255 / h);
  if (!std::isfinite(g)) return 0;
  return static_cast<int>(std::clamp(g, 0.0, 255.0));
}

void Invert_2D(main_view& view) {
  platform& ui = the_platform();
  image_view* window = current_image_view();
  // A result interleave that cannot be written is refused before anything is asked.
  result_interleave_name();
  // Bands fitted at other wavelengths than their own give no meaningful result; they also decide
  // which channels the fit ranges hold, so they are checked first.
  refuse_bands_off_grid();
  check_fit_ranges();
  if (const std::string held = check_free_parameters(); !held.empty())
    ui.show_message(message_kind::warning, "Warning", held);

  // Set-up. The kept state comes back however the run ends.
  const int kept_batch[3] = {batch_par1, batch_par2, batch_par3};
  const int kept_sel[4] = {sel_x1, sel_x2, sel_y1, sel_y2};
  const bool kept_aW = flag_aW;
  batch_par1 = batch_par2 = batch_par3 = 0;
  fit_mode = 1;
  remember_actual();
  const auto restore_kept = [&] {
    batch_par1 = kept_batch[0];
    batch_par2 = kept_batch[1];
    batch_par3 = kept_batch[2];
    restore_actual();
    sel_x1 = kept_sel[0];
    sel_x2 = kept_sel[1];
    sel_y1 = kept_sel[2];
    sel_y2 = kept_sel[3];
    ui.set_busy(false);
    flag_aW = kept_aW;
    fl_draw_fit = true;
    fl_plot_fit = true;
    fl_write_fit_table = true;
  };
  const at_exit restore(restore_kept);

  fl_write_fit_table = false;

  Prepare_Invers(view);
  // A start value that a result image cannot hold gives every pixel a result that is not finite,
  // and so does a fixed value with which the model is not finite.
  check_start_values();
  fitpars_to_par();
  check_fixed_values();
  set_simplex_vertex(1);
  // The fits change n_fit to the free parameters of each step; the bands are fixed here.
  const int n_result = n_fit;
  hsi_bands_out = n_result + 2;
  const int zB1 = nearest_channel(LambdazB - dLambdazB);
  const int zB2 = nearest_channel(LambdazB + dLambdazB);

  if (!Select_Filename_Output_HSI()) return;
  // A run started from its own settings copy (by any path to that name) leaves it as it is: it
  // holds the run's settings. A copy's name that only links to the settings file is refused below.
  const std::string settings_copy = resolve_path(settings_copy_name(fitresult_filename));
  const bool copy_due = !same_absolute_path(settings_copy, settings_file_path());
  // No output may replace a file the run reads, and no result file a folder (which would end the
  // run only after its last fit; PROGRESS.TXT only records the run). Temporaries of these outputs
  // that a killed run left are removed, and what it set aside of an earlier result comes back.
  const std::string data_file = resolve_path(fitresult_filename);
  const std::string header_file = resolve_path(replace_extension(fitresult_filename, ".hdr"));
  std::vector<std::string> outputs = {data_file, header_file};
  if (copy_due) outputs.push_back(settings_copy);
  for (const std::string& out : outputs) refuse_folder_as_result(out);
  outputs.push_back(progress_file_name());
  refuse_replacing_inputs(outputs, run_inputs());
  for (const std::string& out : outputs) remove_stale_temporaries(out);
  std::vector<std::string> set_aside = {data_file};
  if (copy_due) set_aside.insert(set_aside.begin(), settings_copy);
  put_back_set_aside(set_aside, header_file);
  // The copy's template is read now: one that cannot be read would lose the result once every
  // pixel is fitted.
  const std::vector<std::string> copy_template =
      copy_due ? run_settings_template(settings_copy) : std::vector<std::string>{};
  // Checked before any work: the image's layout against its file (before anything is sized after
  // it), and that the result can be written.
  line_spectra image(hsi_file->FName);
  // An area shown in the window is outlined in red; image mode takes the whole image.
  const bool outlined = flag_batch && !hide_main_form;
  const image_area area = inversion_area(!outlined && flag_invert);
  // A pixel with a sample that is not a number within the fit range is left out as a masked
  // one: its fit would end on its start values with a residual that is not a number. Nor does it
  // become the measurement, which the plot shows at the end.
  const channel_span checked = fitted_channels();
  refuse_area_without_fittable_pixel(image, area, checked);
  result_image_file result;
  // Every run starts from a cleared result: the pixels it does not fit (outside the area, masked,
  // not reached before a stop) hold 0, never the values of an earlier run.
  cube_fitresult.resize(hsi_samples, hsi_lines, hsi_bands_out);

  spec[1]->FName = hsi_file->FName;
  progress_record progress({hsi_file->FName, "fit running", "0"});
  progress.save();
  pause_pressed();

  if (outlined && window != nullptr)
    window->draw_rectangle(area.x1, area.x2, area.y1, area.y2, 255);
  // The neighbour helpers take the area as its first and last column and line.
  sel_x1 = area.x1;
  sel_x2 = area.x2;
  sel_y1 = area.y1;
  sel_y2 = area.y2;
  const int progress_max = std::max(area.lines(), 0) * std::max(area.columns(), 0);
  if (window != nullptr) window->show_progress(0, progress_max);

  Attr_spec pixel;
  left_out_samples left_out(checked);
  int not_finite = 0;
  int fitted_pixels = 0;
  const bool depth_estimate = zB.fit == 1 && flag_anzB;
  const int interval = std::max(update_interval, 1);
  // A hidden window shows the fits to nobody: an unattended run draws the plot and fills the
  // panels for its last fit only, which the saved plot bitmap takes.
  const bool shown = !hide_main_form;
  fl_plot_fit = shown;
  if (!shown) fl_draw_fit = false;
  if (progress_max > 0) {
    frame_bool fitted(static_cast<std::size_t>(hsi_samples),
                      line_bool(static_cast<std::size_t>(hsi_lines), false));
    Attr_spec& measured = *spec[1];
    bool aborted = false;
    for (int y = area.y1; y <= area.y2 && !aborted; ++y) {
      const int position = (y - area.y1) * area.columns();
      if (window != nullptr) window->show_progress(position, progress_max);
      progress.lines[2] = format_number(100.0 * position / progress_max, 1);
      progress.save();
      ui.show_run_progress(progress_text(y - area.y1, area.lines(), progress.lines[2]));
      image.read_line(y);
      for (int x = area.x1; x <= area.x2 && !aborted; ++x) {
        int xa = 0, xb = 0;
        set_ranges_avg_2D(y, x, xa, xb);
        bool used = pixel_used(x, y);
        if (used) {
          image.spectrum(pixel, x);
          used = left_out.fittable(pixel);
          if (used) measured.y = pixel.y;
        }
        if (used) {
          bool estimate_depth = false;
          if (y == area.y1) {
            if (x <= avg_window_2D) {
              reset_start_values();
            } else {
              fitted_pixels_as_mask only_fitted(fitted);
              average_fitparameters_2D(y, x, xa, xb);
            }
            estimate_depth = depth_estimate;
          } else if (fl_b_Reset) {
            reset_start_values();
            estimate_depth = depth_estimate;
          } else {
            {
              fitted_pixels_as_mask only_fitted(fitted);
              average_fitparameters_2D(y, x, xa, xb);
            }
            // No simplex rows are seeded here: the fit's start simplex overwrites them, and
            // seeding cost one more model evaluation per pixel.
            if (x == xa || iteration_count > 0.9 * MaxIter[fit_mode]) {
              restore_actual();
              if (flag_above) z.actual = 0;
              fitpar_to_par(z_number, z);
              fitpars_to_par();
            }
          }
          if (estimate_depth) {
            zB_analytical_2D(y, x, zB1, zB2, xa, xb);
            // The estimate used slot 1 as its work area.
            image.spectrum(measured, x);
          }

          Run_Invers(view);

          if (store_fit_result(x, y, n_result)) {
            fitted[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = true;
            ++fitted_pixels;
            const int grey = preview_grey_level();
            if (shown && window != nullptr) window->mark_as_processed(x, y, grey);
          } else {
            // No result, and no start for the next pixel either.
            ++not_finite;
            reset_start_values();
          }
          ui.process_messages();
        }
        fl_draw_fit = shown && x % interval == 0 && used;
        if (ask_abort("Abort inversion?")) aborted = true;
      }
    }
    // The bar and the percentage show each line as it starts; the last one done fills them.
    if (!aborted) {
      if (window != nullptr) window->show_progress(progress_max, progress_max);
      progress.lines[2] = format_number(100.0, 1);
      ui.show_run_progress(progress_text(area.lines(), area.lines(), progress.lines[2]));
    }
  }

  // End, also after an abort. An error from here on ends the run without a result: the result
  // files are replaced only once all of them are complete, so that an earlier result of the name
  // stays whole. The kept state comes back in any case.
  // The window shows the last fit whatever the update interval.
  fl_draw_fit = true;
  fl_plot_fit = true;
  Finalize_Invers(view);
  // A run that fitted no pixel (its fits all ended not finite, or it was stopped before one ended)
  // has no result: it writes none, and an earlier result of the name stays as it was.
  const bool has_result = fitted_pixels > 0;
  if (has_result) result.complete(hsi_lines - 1);
  calc_time = seconds_since_start();
  std::optional<result_header_file> header;
  if (has_result) header.emplace(fitresult_filename, calc_time);
  // The kept state now, before the progress file says the run is over; the settings copy holds
  // the settings the run started with, so that it reproduces the run.
  restore_kept();
  if (has_result)
    put_result_in_place(result, *header, copy_due ? settings_copy : "", copy_template);
  progress.lines[1] = "fit finished";
  std::string samples_said;
  if (left_out.pixels() > 0) {
    samples_said = std::to_string(left_out.pixels()) +
                   " pixels were not fitted: their spectra hold " + left_out.text() + ".";
    progress.lines.push_back(samples_said);
  }
  const char* no_result =
      "no result was written, and an earlier result of the name is left as it was.";
  std::string fits_said;
  if (not_finite > 0) {
    fits_said = std::to_string(not_finite) +
                " pixels were not fitted: their fits ended with values that are not finite "
                "(infinite, not a number or beyond single precision); " +
                std::string(has_result ? "their result holds 0 and 0 iterations." : no_result) +
                " Check the start values and the bounds of the fitted parameters.";
    progress.lines.push_back(fits_said);
  }
  progress.save();
  if (has_result) {
    if (!samples_said.empty()) ui.show_message(message_kind::warning, "Warning", samples_said);
    if (!fits_said.empty()) ui.show_message(message_kind::warning, "Warning", fits_said);
  } else {
    // One message says why there is no result: the fits, or else a stop before the first fit
    // ended (a pixel that can be fitted was found before the first fit); the pixels left out for
    // their samples are part of it.
    const bool stopped = fits_said.empty();
    std::string why =
        stopped ? std::string("The run was stopped before it fitted a pixel: ") + no_result
                : fits_said;
    if (!samples_said.empty()) why += " " + samples_said;
    ui.show_message(stopped ? message_kind::warning : message_kind::error,
                    stopped ? "Warning" : "Error", why);
  }
  const long long pixels = static_cast<long long>(hsi_samples) * hsi_lines;
  const std::string of_them =
      not_finite > 0 ? " (" + std::to_string(not_finite) + " fits not finite)" : "";
  ui.show_run_summary("Pixels fitted: " + std::to_string(fitted_pixels) +
                      ", not fitted: " + std::to_string(pixels - fitted_pixels) + of_them +
                      ", time: " + format_number(calc_time, 3) + " s, " +
                      (has_result ? "result: " + fitresult_filename : "no result written"));
}

}  // namespace kemu
