/*
 * Tests that reading raw image files yields each sample's true value. Every test sets the image
 * globals by hand, writes a small image of exactly known values with write_image, then checks
 * import_RGB, extract_spektrum, the byte parsers, the mask and the band-number checks against
 * those values. The cases cover both interleaves, five data types, both byte orders, a header
 * offset and a file larger than a signed 32-bit offset can reach. Tests that loop over cases call
 * reset_state first, because each case changes shared globals.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "core/errors.h"
#include "image/envi_header.h"
#include "image/image_file.h"
#include "tests/image/image_fixture.h"

namespace kemu {
namespace {

using testing::image_test;

// A value of sample (x, z, b) that the data type holds exactly, negative where it can be.
double test_value(int type, int x, int z, int b) {
  // Bands run from 1 to 4, so v lies between 40 (x 0, z 0, b 1) and 184 (x 4, z 2, b 4).
  const double v = x + 10 * z + 40 * b;
  switch (type) {
    // Type 1 keeps v, which fits one unsigned byte; type 12 scales it up to at most 55200, which
    // fits unsigned 16 bits.
    case 1:
    case 12:
      return type == 12 ? v * 300 : v;
    // Types 2 and 3 shift v by 100 so that some samples are negative: type 2 gives -3000 to 4200
    // and type 3 gives -6e6 to 8.4e6. Float samples are quarters, which a float holds exactly.
    case 2:
      return (v - 100) * 50;
    case 3:
      return (v - 100) * 100000;
    default:
      return (v - 100) * 0.25;
  }
}

class ImageFile : public image_test {
 protected:
  // Image settings of a 5 x 3 image with 4 bands (no header).
  void settings(int type, bool bsq, int offset = 0) {
    hsi_samples = 5;
    hsi_lines = 3;
    hsi_bands = Nchannels = 4;
    hsi_data_type = static_cast<std::uint8_t>(type);
    hsi_interleave = bsq ? 1 : 0;
    hsi_header_offset = offset;
    // Cube channels 0 to 3 hold red, green, blue and mask, so these settings put bands 3, 2, 1 and
    // 4 there.
    hsi_band_R = 3;
    hsi_band_G = 2;
    hsi_band_B = 1;
    hsi_band_mask = 4;
    // Bounds this wide leave every pixel unmasked.
    mask_min = -1e30f;
    mask_max = 1e30f;
  }
  // The image's name goes into hsi_file so that every reader in the test opens this file.
  std::string image(int type, bool bsq, const std::string& prefix = "", bool big = false) {
    hsi_file->FName = write_image(
        "img.raw", 5, 3, 4, type, bsq,
        [type](int x, int z, int b) { return test_value(type, x, z, b); }, prefix, big);
    return hsi_file->FName;
  }
};

TEST_F(ImageFile, EveryLayoutTypeAndByteOrder) {
  for (bool bsq : {false, true})
    for (int type : {1, 2, 3, 4, 12})
      for (bool big : {false, true}) {
        SCOPED_TRACE(std::string(bsq ? "BSQ" : "BIL") + " type " + std::to_string(type) +
                     (big ? " big-endian" : ""));
        // Each combination starts from clean state before the 7-byte offset and the byte order are
        // set.
        reset_state();
        settings(type, bsq, 7);
        hsi_byte_order = big ? 1 : 0;
        image(type, bsq, "HEADER!", big);
        import_RGB();
        // The line width in bytes is samples times sample size: for type 3, 5 x 4 = 20.
        EXPECT_EQ(hsi_line_bytes, 5 * (type == 1 ? 1 : type == 2 || type == 12 ? 2 : 4));
        for (int z = 0; z < 3; ++z)
          for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(cube_RGB(x, z, 0), static_cast<float>(test_value(type, x, z, 3)));
            EXPECT_EQ(cube_RGB(x, z, 1), static_cast<float>(test_value(type, x, z, 2)));
            EXPECT_EQ(cube_RGB(x, z, 2), static_cast<float>(test_value(type, x, z, 1)));
            EXPECT_EQ(cube_RGB(x, z, 3), static_cast<float>(test_value(type, x, z, 4)));
            extract_spektrum(*hsi_file, x, z);
            // Spectra start at index 1, so y[b] is band b.
            for (int b = 1; b <= 4; ++b) EXPECT_EQ(hsi_file->y[b], test_value(type, x, z, b));
          }
        EXPECT_TRUE(flag_from_image);
      }
}

// The parsers take the same values from the file's bytes, and leave the image data alone.
TEST_F(ImageFile, ParsersReadTheBytesAsTheFileReadersDo) {
  for (bool bsq : {false, true})
    for (int type : {1, 2, 3, 4, 12}) {
      SCOPED_TRACE(std::string(bsq ? "BSQ" : "BIL") + " type " + std::to_string(type));
      reset_state();
      settings(type, bsq, 7);
      hsi_byte_order = 1;
      // The scale factor must divide the parsed values, as it does in the file readers.
      hsi_scale_factor = 4;
      const std::string bytes = testing::read_file(image(type, bsq, "HEADER!", true));
      const image_layout l = image_layout_in_use();
      for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 5; ++x) {
          const std::vector<double> pixel = parse_pixel_spectrum(l, bytes, x, z);
          for (int b = 1; b <= 4; ++b) {
            EXPECT_EQ(pixel[b], test_value(type, x, z, b) / 4);
            // The line value is divided as float by 4.0f, so it is compared with the same float
            // arithmetic.
            EXPECT_EQ(parse_image_line(l, bytes, b, z)[x],
                      static_cast<float>(static_cast<float>(test_value(type, x, z, b)) / 4.0f));
          }
        }
      // Parsing only reads the string it is given, so no cube is filled and no spectrum is marked
      // as from the image.
      EXPECT_TRUE(cube_RGB.empty());
      EXPECT_FALSE(flag_from_image);
      // One byte short of the data is an I/O error; column 5 and band 5 lie past the last index of
      // 5 columns and 4 bands.
      EXPECT_THROW(parse_image_line(l, bytes.substr(0, bytes.size() - 1), 1, 0), io_error);
      EXPECT_THROW(parse_pixel_spectrum(l, bytes, 5, 0), range_error);
      EXPECT_THROW(parse_image_line(l, bytes, 5, 0), range_error);
    }
}

TEST_F(ImageFile, OneBandModeCopiesTheShownBand) {
  settings(2, false);
  hsi_RGB_mode = false;
  image(2, false);
  import_RGB();
  EXPECT_EQ(cube_RGB(4, 2, 0), test_value(2, 4, 2, 1));
  EXPECT_EQ(cube_RGB(4, 2, 1), test_value(2, 4, 2, 1));
  EXPECT_EQ(cube_RGB(4, 2, 3), test_value(2, 4, 2, 4));
}

TEST_F(ImageFile, ScaleFactorDividesEverySample) {
  settings(2, true);
  image(2, true);
  hsi_scale_factor = 4;
  import_RGB();
  extract_spektrum(*hsi_file, 1, 2);
  EXPECT_EQ(cube_RGB(1, 2, 2), static_cast<float>(test_value(2, 1, 2, 1) / 4));
  EXPECT_EQ(hsi_file->y[3], test_value(2, 1, 2, 3) / 4);
  // A factor of 1e-12 or below is not applied.
  hsi_scale_factor = 1e-13f;
  extract_spektrum(*hsi_file, 1, 2);
  EXPECT_EQ(hsi_file->y[3], test_value(2, 1, 2, 3));
}

// A header that does not fit its file is reported with the file's name before anything is read.
TEST_F(ImageFile, HeaderValuesAreCheckedAgainstTheFile) {
  struct bad_case {
    const char* name;
    void (*change)();
    const char* text;
  };
  const bad_case cases[] = {
      {"image shorter than its header says", [] { hsi_lines = 4; }, "is shorter than its header"},
      {"header offset beyond the file", [] { hsi_header_offset = 1000; }, "header offset of 1000"},
      {"negative header offset", [] { hsi_header_offset = -2; }, "header offset of -2"},
      {"offset leaving too few bytes", [] { hsi_header_offset = 2; }, "is shorter than"},
      {"sizes whose product overflows",
       [] {
         // INT_MAX squared times 1300 bands times 4 bytes is about 2.4e22, more than a 64-bit size
         // can hold.
         hsi_samples = hsi_lines = std::numeric_limits<int>::max();
         hsi_bands = 1300;
         hsi_data_type = 4;
       },
       "is too large"},
      {"unsupported data type", [] { hsi_data_type = 5; }, "data type 5"},
  };
  // The 5 x 3 x 4 type 2 file is exactly 120 bytes, so an offset of 2 leaves it 2 bytes short.
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_state();
    settings(2, false);
    const std::string path = image(2, false);
    c.change();
    // Both readers must refuse the same header, and each message must name the file and give the
    // reason.
    for (int pass = 0; pass < 2; ++pass) {
      try {
        if (pass == 0)
          import_RGB();
        else
          extract_spektrum(*hsi_file, 0, 0);
        ADD_FAILURE() << "no error";
      } catch (const io_error& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
      }
    }
  }
}

TEST_F(ImageFile, MissingFileAndPixelOutside) {
  settings(2, false);
  hsi_file->FName = dir.file("missing.bil");
  EXPECT_THROW(import_RGB(), io_error);
  EXPECT_THROW(extract_spektrum(*hsi_file, 0, 0), io_error);
  image(2, false);
  // Columns run from 0 to 4, so column 5 and line -1 lie outside the image.
  EXPECT_THROW(extract_spektrum(*hsi_file, 5, 0), range_error);
  EXPECT_THROW(extract_spektrum(*hsi_file, 0, -1), range_error);
}

// A BSQ image of 2.8 GB (sparse): the last pixel of the last band lies beyond 32-bit offsets.
TEST_F(ImageFile, SixtyFourBitOffsets) {
  hsi_samples = 70000;
  hsi_lines = 10000;
  hsi_bands = Nchannels = 2;
  hsi_data_type = 2;
  hsi_interleave = 1;
  const std::string path = dir.file("large.bsq");
  // The size is 70000 x 10000 x 2 bands x 2 bytes = 2.8e9, more than 2^31 - 1.
  const std::int64_t size = std::int64_t{70000} * 10000 * 2 * 2;
  std::error_code ec;
  { std::ofstream(path, std::ios::binary); }
  // resize_file extends the file without writing its bytes; where the file system refuses, the
  // test is skipped.
  std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size), ec);
  if (ec) GTEST_SKIP() << "no room for a sparse file: " << ec.message();
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    // In BSQ the last pixel of band 2 is the file's last sample, and that of band 1 ends half way
    // through the file.
    f.seekp(size - 2);
    f << testing::sample_bytes(-1234, 2);
    f.seekp(size / 2 - 2);
    f << testing::sample_bytes(4321, 2);
  }
  hsi_file->FName = path;
  extract_spektrum(*hsi_file, 69999, 9999);
  EXPECT_EQ(hsi_file->y[1], 4321);
  EXPECT_EQ(hsi_file->y[2], -1234);
}

TEST_F(ImageFile, MaskBounds) {
  hsi_samples = 6;
  hsi_lines = 1;
  hsi_bands = 1;
  mask_min = 0;
  mask_max = 0.001f;
  // Both bounds count as inside: 0 and 0.001 are used, -1e-9 and 0.0011 fall outside, and NaN is
  // never used.
  const float values[6] = {0.0f, 0.001f, -1e-9f, 0.0011f, std::nanf(""), 0.0005f};
  const bool used[6] = {true, true, false, false, false, true};
  cube_RGB.resize(6, 1, 4);
  for (int x = 0; x < 6; ++x) cube_RGB(x, 0, 3) = values[x];
  create_mask();
  for (int x = 0; x < 6; ++x) EXPECT_EQ(pixel_used(x, 0), used[x]) << "value " << values[x];
  EXPECT_EQ(n_masked, 3);
  // A column beyond the mask reads as unused rather than failing.
  EXPECT_FALSE(pixel_used(6, 0));
}

TEST_F(ImageFile, BandNumbersFollowTheImage) {
  struct band_case {
    int bands, R, G, B, mask;
    bool rgb;
    int R_after, G_after, B_after, mask_after;
    bool rgb_after;
  };
  // With 10 bands, red 11 becomes 10, green 7 becomes 5, mask 15 becomes 5 and blue 2 stays. Bands
  // below 1 become 1. With one band every number becomes 1 and RGB mode is switched off.
  const band_case cases[] = {
      {87, 11, 7, 2, 15, true, 11, 7, 2, 15, true},
      {10, 11, 7, 2, 15, true, 10, 5, 2, 5, true},
      {3, 11, 7, 2, 15, true, 3, 1, 2, 1, true},
      {1, 11, 7, 2, 15, true, 1, 1, 1, 1, false},
      {20, 0, -3, 0, 4, true, 1, 1, 1, 4, true},
      // The red band fits: each band beyond the image is replaced as with red beyond it.
      {10, 5, 16, 30, 15, true, 5, 5, 2, 5, true},
      {20, 9, 27, 16, 40, true, 9, 10, 16, 10, true},
      {1, 1, 16, 30, 1, false, 1, 1, 1, 1, false},
  };
  for (const band_case& c : cases) {
    SCOPED_TRACE(c.bands);
    hsi_bands = c.bands;
    hsi_band_R = c.R;
    hsi_band_G = c.G;
    hsi_band_B = c.B;
    hsi_band_mask = c.mask;
    hsi_RGB_mode = c.rgb;
    check_bands_preview();
    EXPECT_EQ(hsi_band_R, c.R_after);
    EXPECT_EQ(hsi_band_G, c.G_after);
    EXPECT_EQ(hsi_band_B, c.B_after);
    EXPECT_EQ(hsi_band_mask, c.mask_after);
    EXPECT_EQ(hsi_RGB_mode, c.rgb_after);
  }
}

}  // namespace
}  // namespace kemu
