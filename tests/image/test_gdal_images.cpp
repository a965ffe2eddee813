// Images written by GDAL: every pixel spectrum read must equal what gdallocationinfo reports, and
// what cannot be read so is refused with a message naming the file.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/errors.h"
#include "image/envi_header.h"
#include "image/image_file.h"
#include "tests/image/image_fixture.h"

namespace kemu {
namespace {

using testing::command_output;
using testing::image_test;
using testing::on_path;
using testing::quoted;
using testing::read_file;
using testing::write_file;

// Shared by the source image, its header, the coordinate list and the count of values expected
// from gdallocationinfo; the header text below repeats them as literals, so both must change
// together.
constexpr int samples = 7, lines = 5, bands = 6;

class GdalImages : public image_test {
 protected:
  // Skips before the base fixture's SetUp, so no working folder is prepared when either tool is
  // absent.
  void SetUp() override {
    if (!on_path("gdal_translate") || !on_path("gdallocationinfo"))
      GTEST_SKIP() << "gdal_translate and gdallocationinfo are not on PATH";
    image_test::SetUp();
    ::setenv("GDAL_PAM_ENABLED", "NO", 1);
    // The source: float samples with fractions and negative values, band-sequential.
    write_image("source.bsq", samples, lines, bands, 4, true, [](int x, int z, int b) {
      // The value runs from -60.125 to 239.125 in steps of 0.75; for example x=1, z=0, b=0 gives
      // 37 * 0.75 - 60.125 = -32.375. The -scale ranges used later are chosen to cover this span.
      return ((x * 37 + z * 101 + b * 53) % 400) * 0.75 - 60.125;
    });
    // Declares 32-bit floats in little-endian band-sequential order to match write_image; compare
    // checks the map info's reference easting and northing.
    write_header("source.hdr",
                 "ENVI\nsamples = 7\nlines = 5\nbands = 6\nheader offset = 0\ndata type = 4\n"
                 "interleave = bsq\nbyte order = 0\n"
                 "map info = {UTM, 1, 1, -12000.5, 5000000, 2.5, 2.5, 32, North, WGS-84}\n");
    // One "column line" pair per pixel, with the line in the outer loop, so GDAL's output lists
    // pixels in the order compare indexes them.
    std::ofstream coords(dir.file("coords.txt"));
    for (int z = 0; z < lines; ++z)
      for (int x = 0; x < samples; ++x) coords << x << " " << z << "\n";
  }

  // Band values of every pixel (line by line, column by column) as gdallocationinfo gives them.
  std::vector<double> gdal_values(const std::string& image) {
    // With -valonly, gdallocationinfo prints each band's value for each coordinate read from
    // standard input, giving samples * lines * bands numbers.
    std::istringstream out(command_output("gdallocationinfo -valonly " + quoted(image) + " < " +
                                          quoted(dir.file("coords.txt"))));
    std::vector<double> v;
    double d;
    while (out >> d) v.push_back(d);
    EXPECT_EQ(v.size(), static_cast<std::size_t>(samples * lines * bands)) << image;
    return v;
  }

  // Reads the image through its header and compares every spectrum and the display planes.
  void compare(const std::string& image, int data_type, int interleave) {
    const std::vector<double> expected = gdal_values(image);
    // A short list has already failed the expectation above; returning here avoids indexing past
    // its end.
    if (expected.size() != static_cast<std::size_t>(samples * lines * bands)) return;
    // Bands are numbered from 1. The mask band is 6, and the mask range is wide enough that no
    // pixel should be masked, which is checked after import_RGB.
    reset_state();
    hsi_band_R = 5;
    hsi_band_G = 3;
    hsi_band_B = 2;
    hsi_band_mask = 6;
    mask_min = -1e30f;
    mask_max = 1e30f;
    // The image path must be set before the header is read.
    hsi_file->FName = image;
    Read_Envi_Header(image);
    ASSERT_EQ(hsi_samples, samples);
    ASSERT_EQ(hsi_lines, lines);
    ASSERT_EQ(hsi_bands, bands);
    ASSERT_EQ(hsi_data_type, data_type);
    ASSERT_EQ(hsi_interleave, interleave);
    EXPECT_EQ(map_ref_E, -12000.5);
    EXPECT_EQ(map_ref_N, 5000000);
    import_RGB();
    EXPECT_EQ(n_masked, 0);
    for (int z = 0; z < lines; ++z)
      for (int x = 0; x < samples; ++x) {
        extract_spektrum(*hsi_file, x, z);
        // Pixel x=2, z=1 starts at (1 * 7 + 2) * 6 = 54 in the expected list.
        const double* e = &expected[static_cast<std::size_t>((z * samples + x) * bands)];
        for (int b = 1; b <= bands; ++b) {
          // GDAL prints a float sample with 15 digits; its single is the sample itself.
          const double want = data_type == 4 ? static_cast<float>(e[b - 1]) : e[b - 1];
          ASSERT_EQ(hsi_file->y[b], want) << "pixel " << x << ", " << z << ", band " << b;
        }
        // Plane p of cube_RGB should hold band planes[p]. The list of expected values is
        // zero-based, hence the -1.
        const int planes[4] = {hsi_band_R, hsi_band_G, hsi_band_B, hsi_band_mask};
        for (int p = 0; p < 4; ++p)
          ASSERT_EQ(cube_RGB(x, z, p), static_cast<float>(e[planes[p] - 1]))
              << "plane " << p << " of pixel " << x << ", " << z;
      }
  }

  // A copy of image with `offset` bytes before the samples, optionally big-endian.
  std::string variant(const std::string& image, int offset, bool big_endian, int sample_size,
                      const std::string& name) {
    // Reversing every sample's bytes turns little-endian data into big-endian. For one-byte
    // samples the reversal changes nothing.
    std::string data = read_file(image);
    if (big_endian)
      for (std::size_t i = 0; i + sample_size <= data.size(); i += sample_size)
        std::reverse(data.begin() + static_cast<long>(i),
                     data.begin() + static_cast<long>(i) + sample_size);
    // The filler bytes only occupy the offset; the reader must skip them.
    write_file(dir.file(name + ".img"),
               std::string(static_cast<std::size_t>(offset), '\x5a') + data);
    // The header sits beside the image under the same name, with the four-character ".img" ending
    // replaced by ".hdr".
    std::string header = read_file(image.substr(0, image.size() - 4) + ".hdr");
    auto replace = [&header](const std::string& from, const std::string& to) {
      const std::size_t at = header.find(from);
      // The test fails if the header lacks the expected text, so a changed header layout cannot
      // pass unnoticed.
      ASSERT_NE(at, std::string::npos) << from;
      header.replace(at, from.size(), to);
    };
    replace("header offset = 0", "header offset = " + std::to_string(offset));
    if (big_endian) replace("byte order = 0", "byte order = 1");
    write_file(dir.file(name + ".hdr"), header);
    return dir.file(name + ".img");
  }
};

TEST_F(GdalImages, PixelSpectraEqualGdal) {
  struct type_case {
    const char* gdal;
    int envi, size;
  };
  // Each entry is the GDAL type name, the ENVI data-type code the reader should report and the
  // bytes per sample used when swapping byte order.
  const type_case types[] = {
      {"Byte", 1, 1}, {"Int16", 2, 2}, {"Int32", 3, 4}, {"Float32", 4, 4}, {"UInt16", 12, 2}};
  for (const type_case& t : types)
    for (const char* interleave : {"BIL", "BSQ"}) {
      const std::string name = std::string(t.gdal) + "_" + interleave;
      SCOPED_TRACE(name);
      const std::string image = dir.file(name + ".img");
      // Unsigned types take the magnitudes of the source scaled into their range.
      const std::string scale = t.envi == 1    ? " -scale -61 240 0 255"
                                : t.envi == 12 ? " -scale -61 240 0 65000"
                                : t.envi == 3  ? " -scale -61 240 -2000000000 2000000000"
                                               : "";
      command_output("gdal_translate -q -of ENVI -ot " + std::string(t.gdal) + scale +
                     " -co INTERLEAVE=" + interleave + " " + quoted(dir.file("source.bsq")) + " " +
                     quoted(image));
      // The reader reports bsq as 1 and bil as 0.
      const int code = std::string(interleave) == "BSQ" ? 1 : 0;
      compare(image, t.envi, code);
      // The same samples after a header offset and in big-endian order.
      compare(variant(image, 1234, true, t.size, name + "_offset_big"), t.envi, code);
    }
}

// Each GDAL-written image either reads as GDAL reads it or is refused with the expected message.
TEST_F(GdalImages, WhatCannotBeReadIsRefusedAndTheRestReadsAsGdalReadsIt) {
  // Without -ot, gdal_translate keeps the source's Float32 samples, so readable cases are compared
  // as data type 4.
  const auto translate = [this](const std::string& name, const std::string& options) {
    const std::string image = dir.file(name + ".img");
    command_output("gdal_translate -q -of ENVI " + options + " " + quoted(dir.file("source.bsq")) +
                   " " + quoted(image));
    return image;
  };
  const auto header_of = [](const std::string& image) {
    return image.substr(0, image.size() - 4) + ".hdr";
  };
  const struct image_case {
    const char* name;
    std::function<std::string()> make;  // the image's path
    // The message is matched as a substring of the thrown text.
    std::string message;                // "" when it must read as GDAL reads it
  } cases[] = {
      {"band-interleaved by pixel", [&] { return translate("bip", "-co INTERLEAVE=BIP"); },
       "\"interleave = bip\" is not supported; the interleaves read are bil and bsq."},
      {"64-bit floats", [&] { return translate("float64", "-ot Float64 -co INTERLEAVE=BIL"); },
       "\"data type = 5\" is not supported; the data types read are 1, 2, 3, 4 and 12."},
      {"fewer wavelengths than bands",
       [&] {
         const std::string image = translate("short_list", "-co INTERLEAVE=BIL");
         write_file(header_of(image), read_file(header_of(image)) +
                                          "wavelength units = Nanometers\n"
                                          "wavelength = {\n 450.0, 500.0, 550.0, 600.0, 650.0}\n");
         return image;
       },
       "its \"wavelength\" list holds 5 values for 6 bands; one value per band is needed."},
      {"a line of bytes after the samples",
       [&] {
         const std::string image = translate("trailing", "-co INTERLEAVE=BIL");
         // Adds 7 * 4 * 6 = 168 bytes, the size of one more BIL line of floats. These bytes must
         // be ignored, so the pixel values should still match GDAL's.
         write_file(image, read_file(image) + std::string(samples * 4 * bands, '\x7f'));
         return image;
       },
       ""},
      {"a folder as the image",
       [&] {
         const std::string image = translate("as_folder", "-co INTERLEAVE=BIL");
         // Leaves a folder under the image's name, while its header file stays in place.
         std::filesystem::remove(image);
         std::filesystem::create_directory(image);
         return image;
       },
       ": it is a folder"},
  };
  for (const image_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string image = c.make();
    if (c.message.empty()) {
      // Data type 4 and interleave 0 (BIL) match the translate options above.
      compare(image, 4, 0);
      continue;
    }
    // State from the previous case is cleared so that the final check on cube_RGB reflects this
    // attempt only.
    reset_state();
    hsi_file->FName = image;
    std::string message;
    // Only io_error is caught; any other exception fails the test. If nothing is thrown, the
    // message stays empty and the check below fails.
    try {
      Read_Envi_Header(image);
      import_RGB();
    } catch (const io_error& e) {
      message = e.what();
    }
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    // The message names the header or the image.
    EXPECT_NE(message.find(dir.path()), std::string::npos) << message;
    // A refused image leaves no display planes behind.
    EXPECT_TRUE(cube_RGB.empty());
  }
}

}  // namespace
}  // namespace kemu
