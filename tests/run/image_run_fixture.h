// Small images for the image inversion tests, made with the forward model on the grid of the
// demo image: the demo settings with their data files beside the built program and their result
// folders in a test folder, the start-up state they give, and an ENVI image (BIL, float, 40
// bands 405..795 nm) whose pixels are the remote sensing reflectance of given concentrations or
// land that the mask leaves out.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/parameters.h"
#include "core/paths.h"
#include "core/reflection_factors.h"
#include "core/settings_reader.h"
#include "core/spectrum_files.h"
#include "core/state.h"
#include "image/envi_header.h"
#include "model/fit_engine.h"
#include "model/fit_steps.h"
#include "model/forward.h"
#include "tests/support/test_support.h"

namespace kemu::testing {

constexpr int demo_bands = 40;

// data/demo.ini with the data rows pointing at the data beside the built program, the result
// folders in `folder` (rows 209, 212-214) and `rows` replaced.
inline std::string demo_settings_file(const temp_folder& folder,
                                      std::map<int, std::string> rows = {},
                                      const std::string& name = "demo.ini") {
  return write_settings_variant(folder, std::move(rows), name, "demo.ini");
}

// The state of a start on `settings` with `folder` as the program's folder, which gets the
// program's KEMU4.INI (the template of settings copies).
inline bool load_settings_state(const temp_folder& folder, const std::string& settings,
                                bool unattended) {
  program_folder = folder.path() + "/";
  write_file(folder.file("KEMU4.INI"), read_file(bin_dir() + "/KEMU4.INI"));
  if (!read_INI_file(settings, unattended)) return false;
  clear_spectra();
  select_model_function();
  load_input_spectra();
  if (!load_error_text.empty()) return false;
  set_fit_ranges();
  init_parameter_names();
  take_reflection_factors_from_angles();
  fitpars_to_par();
  return true;
}

struct pixel_water {
  double C0 = 0, CX = 0, CY = 0;
  bool land = false;
};

inline std::string demo_grid_header(int samples, int lines) {
  std::string h = "ENVI\nsamples = " + std::to_string(samples) +
                  "\nlines = " + std::to_string(lines) + "\nbands = " + std::to_string(demo_bands) +
                  "\nheader offset = 0\ndata type = 4\ninterleave = bil\nbyte order = 0\n"
                  "wavelength units = Nanometers\nwavelength = {\n";
  std::string fwhm = "fwhm = {\n";
  for (int b = 0; b < demo_bands; ++b) {
    const std::string end = b + 1 < demo_bands ? ",\n" : "}\n";
    h += std::to_string(405 + 10 * b) + ".0" + end;
    fwhm += "10.0" + end;
  }
  return h + fwhm;
}

// Writes the header of image `name` (.bil) in `folder`, makes its wavelengths the grid (as
// opening the image does), then the image: pixel (x, y) is the remote sensing reflectance of
// water(x, y), or a land spectrum far above the mask's upper limit in the near infrared.
template <class F>
std::string write_model_image(const temp_folder& folder, const std::string& name, int samples,
                              int lines, F water) {
  const std::string image = folder.file(name + ".bil");
  write_file(folder.file(name + ".hdr"), demo_grid_header(samples, lines));
  Read_Envi_Header(image);
  EXPECT_EQ(Nchannels, demo_bands);
  const double k0 = C[0].fw, kX = C_X.fw, kY = C_Y.fw;
  std::vector<float> v(static_cast<std::size_t>(samples) * lines * demo_bands);
  for (int y = 0; y < lines; ++y)
    for (int x = 0; x < samples; ++x) {
      const pixel_water w = water(x, y);
      if (!w.land) {
        C[0].fw = w.C0;
        C_X.fw = w.CX;
        C_Y.fw = w.CY;
        calc_Rrs();
      }
      for (int b = 0; b < demo_bands; ++b)
        v[(static_cast<std::size_t>(y) * demo_bands + b) * samples + x] =
            static_cast<float>(w.land ? 0.02 + 0.001 * b : Rrs->y[b + 1]);
    }
  C[0].fw = k0;
  C_X.fw = kX;
  C_Y.fw = kY;
  std::string bytes(v.size() * 4, '\0');
  std::memcpy(bytes.data(), v.data(), bytes.size());
  write_file(image, bytes);
  return image;
}

// Values of the result image `file` (BIL floats): band b of pixel (x, y).
inline float result_value(const std::string& bytes, int samples, int bands, int x, int y, int b) {
  float f = 0;
  std::memcpy(&f, bytes.data() + ((static_cast<std::size_t>(y) * bands + b) * samples + x) * 4, 4);
  return f;
}

}  // namespace kemu::testing
