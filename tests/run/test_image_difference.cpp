// "Subtract HSI" on two small float images: every sample of the result is second minus first, the
// layout of the second is checked against the first before anything is written, a run stopped by
// the Pause key writes nothing, Cancel in either file dialog stops, and the image settings, the
// image file name and an earlier inversion result are as they were afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/paths.h"
#include "core/state.h"
#include "image/envi_header.h"
#include "image/image_file.h"
#include "image/result_image.h"
#include "main/image_difference.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/test_support.h"

namespace kemu::testing {
namespace {

constexpr int samples = 3, lines = 2, bands = 4;

class image_difference : public state_test {
 protected:
  void SetUp() override {
    state_test::SetUp();
    program_folder = work.path() + "/";
    hsi_file->FName = "shown.bil";
    fitresult_filename = "earlier.fit";
    hsi_bands_out = 5;
    cube_fitresult.resize(2, 2, 5, 7.f);
    hsi_samples = 9;  // the shown image's layout, which the headers replace for the run
    hsi_lines = 9;
    hsi_bands = 9;
    first = write_image("a.bil", 0);
    second = write_image("b.bil", 100);
  }

  // A BIL float image whose sample (x, line z, band b) is base + 10 x + z + b / 10.
  std::string write_image(const std::string& name, float base, int image_bands = bands,
                          bool header = true) {
    std::string bytes;
    for (int z = 0; z < lines; ++z)
      for (int b = 1; b <= image_bands; ++b)
        for (int x = 0; x < samples; ++x) bytes += sample_bytes(value(base, x, z, b));
    const std::string path = work.file(name);
    write_file(path, bytes);
    if (header)
      write_file(replace_extension(path, ".hdr"),
                 "ENVI\nsamples = " + std::to_string(samples) + "\nlines = " +
                     std::to_string(lines) + "\nbands = " + std::to_string(image_bands) +
                     "\nheader offset = 0\ndata type = 4\ninterleave = bil\nbyte order = 0\n");
    return path;
  }
  static float value(float base, int x, int z, int b) { return base + 10.f * x + z + b / 10.f; }
  static std::string sample_bytes(float v) {
    char c[4];
    std::memcpy(c, &v, 4);
    return std::string(c, 4);
  }

  void expect_state_kept() {
    EXPECT_EQ(hsi_file->FName, "shown.bil");
    EXPECT_EQ(fitresult_filename, "earlier.fit");
    EXPECT_EQ(hsi_bands_out, 5);
    image_cube earlier;
    earlier.resize(2, 2, 5, 7.f);
    EXPECT_TRUE(cube_fitresult == earlier);
    EXPECT_EQ(hsi_samples, 9);
    EXPECT_EQ(hsi_lines, 9);
    EXPECT_EQ(hsi_bands, 9);
  }

  temp_folder work;
  scoped_platform platform;
  std::string first, second;
};

TEST_F(image_difference, every_sample_is_second_minus_first_and_the_state_is_kept) {
  const std::string result = subtract_images(first, second);
  EXPECT_EQ(result, work.file("a-b.DIF"));
  const std::string bytes = read_file(result);
  ASSERT_EQ(bytes.size(), std::size_t{samples * lines * bands * 4});
  std::size_t at = 0;
  for (int z = 0; z < lines; ++z)
    for (int b = 1; b <= bands; ++b)
      for (int x = 0; x < samples; ++x, at += 4) {
        float v;
        std::memcpy(&v, bytes.data() + at, 4);
        EXPECT_FLOAT_EQ(v, value(100, x, z, b) - value(0, x, z, b)) << x << " " << z << " " << b;
      }
  const std::string header = read_file(work.file("a-b.hdr"));
  for (const char* key : {"samples = 3", "lines = 2", "bands = 4", "data type = 4"})
    EXPECT_NE(header.find(key), std::string::npos) << key;
  expect_state_kept();
}

TEST_F(image_difference, a_second_image_that_does_not_fit_the_first_is_refused_before_writing) {
  struct mismatch {
    const char* what;
    int image_bands;
    bool header;
  } cases[] = {{"header with other bands", 3, true}, {"shorter file without header", 3, false}};
  for (const mismatch& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string other =
        write_image(std::string("c") + c.what[0] + ".bil", 100, c.image_bands, c.header);
    try {
      subtract_images(first, other);
      ADD_FAILURE() << "not refused";
    } catch (const io_error& e) {
      EXPECT_NE(std::string(e.what()).find(other), std::string::npos) << e.what();
    }
    EXPECT_FALSE(file_exists(difference_file_name(first, other)));
    expect_state_kept();
  }
}

// Images without a byte order of their own are little-endian, whatever the shown image's is.
TEST_F(image_difference, images_without_a_header_of_their_own_are_read_little_endian) {
  const struct own_layout_case {
    const char* name;
    bool header, use_header;
  } cases[] = {{"no headers", false, true}, {"headers not used", true, false}};
  for (const own_layout_case& c : cases) {
    SCOPED_TRACE(c.name);
    first = write_image("a.bil", 0, bands, c.header);
    second = write_image("b.bil", 100, bands, c.header);
    if (!c.header) {
      std::remove(replace_extension(first, ".hdr").c_str());
      std::remove(replace_extension(second, ".hdr").c_str());
    }
    fl_ENVI = c.use_header;
    hsi_samples = samples;
    hsi_lines = lines;
    hsi_bands = bands;
    hsi_data_type = 4;
    hsi_byte_order = 1;  // of the image shown
    const std::string bytes = read_file(subtract_images(first, second));
    ASSERT_EQ(bytes.size(), std::size_t{samples * lines * bands * 4});
    float v;
    std::memcpy(&v, bytes.data() + bytes.size() - 4, 4);
    EXPECT_FLOAT_EQ(v, value(100, 2, 1, 4) - value(0, 2, 1, 4));
    EXPECT_EQ(hsi_byte_order, 1);
  }
}

// A header that leaves a layout key to the settings says so, as it does when the image opens.
TEST_F(image_difference, a_header_without_a_layout_key_names_the_row_that_stands_in) {
  for (const std::string& image : {first, second}) {
    const std::string header = replace_extension(image, ".hdr");
    std::string text = read_file(header);
    text.erase(text.find("interleave = bil\n"), 17);
    write_file(header, text);
  }
  hsi_interleave = 0;
  ASSERT_FALSE(subtract_images(first, second).empty());
  std::vector<std::string> said;
  for (const auto& m : platform.p.messages) {
    EXPECT_EQ(m.kind, message_kind::warning);
    said.push_back(m.text);
  }
  ASSERT_EQ(said.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    const std::string header = replace_extension(k == 0 ? first : second, ".hdr");
    EXPECT_NE(said[k].find(header + " does not give \"interleave\""), std::string::npos) << said[k];
  }
  expect_state_kept();
}

TEST_F(image_difference, the_pause_key_stops_the_run_and_nothing_is_written) {
  // The start's query, two per pixel: pressed during the second pixel.
  platform.p.pause_script = {{}, {}, {}, {true, true}};
  platform.p.answers = {answer::yes};
  EXPECT_EQ(subtract_images(first, second), "");
  EXPECT_EQ(platform.p.questions, std::vector<std::string>{"Abort inversion?"});
  EXPECT_FALSE(file_exists(work.file("a-b.DIF")));
  EXPECT_FALSE(file_exists(work.file("a-b.hdr")));
  expect_state_kept();
}

TEST_F(image_difference, the_command_stops_at_a_cancel_and_subtracts_the_two_chosen_images) {
  platform.p.open_results = {{}};  // Cancel at the first image
  Subtract1Click();
  platform.p.open_results = {{first}, {}};  // Cancel at the second
  Subtract1Click();
  EXPECT_FALSE(file_exists(work.file("a-b.DIF")));
  EXPECT_TRUE(platform.p.messages.empty());

  platform.p.open_results = {{first}, {second}};
  Subtract1Click();
  EXPECT_TRUE(file_exists(work.file("a-b.DIF")));
  EXPECT_FALSE(platform.p.busy);
  expect_state_kept();
}

}  // namespace
}  // namespace kemu::testing
