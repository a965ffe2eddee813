// The demo run (`kemu4 data/demo.ini`) on a copy of the program folder whose input spectrum or
// image header was altered: a header that says the same in other words gives the demo's result
// byte for byte, a spectrum read in part says so once, and what cannot be read as meant is refused
// naming the file, the line or the key and its value, with no result written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/test_support.h"

namespace kemu {
namespace {

namespace fs = std::filesystem;
using testing::program_outcome;
using testing::run_program;
using testing::temp_folder;

// A copy of the program folder; `edit` changes the text of one of its files.
class demo_variant : public ::testing::Test {
 protected:
  void SetUp() override { testing::copy_program(tmp); }
  void edit(const std::string& file, const std::function<void(std::string&)>& change) {
    std::string text = testing::read_file(tmp.file(file));
    change(text);
    testing::write_file(tmp.file(file), text);
  }
  // Row `row` (from 1) of the demo settings replaced by `text`.
  void set_row(int row, const std::string& text) {
    edit("data/demo.ini", [&](std::string& s) {
      std::vector<std::string> rows = testing::crlf_lines(s);
      rows.at(static_cast<std::size_t>(row - 1)) = text;
      s.clear();
      for (const std::string& r : rows) s += r + "\r\n";
    });
  }
  program_outcome run() { return run_program(tmp.file("kemu4"), {tmp.file("data/demo.ini")}, tmp); }
  std::string result() const { return testing::read_file(result_file); }

  temp_folder tmp;
  const std::string result_file = tmp.file("results_images/demo_image_3p.fit");
};

void replace(std::string& s, const std::string& from, const std::string& to) {
  const std::size_t at = s.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  s.replace(at, from.size(), to);
}

// The bundled header with LF line ends, as the cases below write it.
std::string header_text(const std::string& path) {
  std::string s = testing::read_file(path);
  std::erase(s, '\r');
  return s;
}

std::size_t occurrences(const std::string& s, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
  return n;
}

// Brace blocks, key spellings and header names that other writers use give the demo's result.
TEST_F(demo_variant, headers_that_say_the_same_give_the_demo_result) {
  const program_outcome demo = run();
  ASSERT_EQ(demo.status, 0) << demo.err;
  const std::string expected = result();
  ASSERT_FALSE(expected.empty());
  const std::string header = header_text(tmp.file("data/demo_image.hdr"));

  const struct header_case {
    const char* name;
    std::function<void(std::string&)> change;
    const char* header_file;  // the name the header is written under
  } cases[] = {
      {"header lines inside the description",
       [](std::string& s) {
         replace(s, "description = {\n",
                 "description = {\n  lines = 7 bands = 3\n"
                 "  samples = 1 of a subset\n  byte order = big\n");
       },
       "demo_image.hdr"},
      {"a description on one line after the interleave, naming others",
       [](std::string& s) {
         replace(s, "byte order = 0\n",
                 "byte order = 0\ndescription = {converted from BSQ; interleave changed to BIL}\n");
       },
       "demo_image.hdr"},
      {"a history on one line that sets another interleave",
       [](std::string& s) {
         replace(s, "byte order = 0\n", "byte order = 0\nhistory = {subset; interleave = bsq}\n");
       },
       "demo_image.hdr"},
      {"a whole number after the brace on the key line",
       [](std::string& s) { replace(s, "wavelength = {\n 405.0,", "wavelength = {405,\n"); },
       "demo_image.hdr"},
      {"no blank around the \"=\"",
       [](std::string& s) {
         replace(s, "wavelength = {", "wavelength={");
         replace(s, "fwhm = {", "fwhm={");
         replace(s, "wavelength units = ", "wavelength units=");
       },
       "demo_image.hdr"},
      {"blanks and tabs around the \"=\"",
       [](std::string& s) {
         replace(s, "wavelength = {", "wavelength  \t=\t {");
         replace(s, "fwhm = {", "fwhm\t= {");
       },
       "demo_image.hdr"},
      {"the header named after the whole image name", [](std::string&) {}, "demo_image.bil.hdr"},
  };
  for (const header_case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(tmp.file("results_images"));
    fs::remove(tmp.file("data/demo_image.hdr"));
    std::string text = header;
    c.change(text);
    testing::write_file(tmp.file("data/" + std::string(c.header_file)), text);
    const program_outcome o = run();
    fs::remove(tmp.file("data/" + std::string(c.header_file)));
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(o.out.starts_with("Pixels fitted: 1440, not fitted: 96, time: ")) << o.out;
    EXPECT_EQ(o.err.find("arning"), std::string::npos) << o.err;
    EXPECT_TRUE(result() == expected) << "the result differs from the demo's";
  }
}

// One line of the bundled CR LF header ended in LF alone, as an editor that changed it may leave
// it, is read as that line: its band count stands over the settings' 39 bands, and its header
// offset over the settings' 0 before the image's 128 bytes of its own header.
TEST_F(demo_variant, a_header_line_that_ends_in_lf_alone_is_read_as_it_stands) {
  const program_outcome demo = run();
  ASSERT_EQ(demo.status, 0) << demo.err;
  const std::string expected = result();
  ASSERT_FALSE(expected.empty());
  const std::string hdr = tmp.file("data/demo_image.hdr");
  const std::string header = testing::read_file(hdr);
  const std::string image = testing::read_file(tmp.file("data/demo_image.bil"));
  set_row(414, "39       bands");
  const struct line_case {
    const char* line;  // the line ending in LF
    const char* with;  // what it becomes
    std::string image_bytes;
  } cases[] = {{"bands = 40", "bands = 40", image},
               {"header offset = 0", "header offset = 128", std::string(128, 'x') + image}};
  for (const line_case& c : cases) {
    SCOPED_TRACE(c.with);
    fs::remove_all(tmp.file("results_images"));
    std::string text = header;
    replace(text, std::string(c.line) + "\r\n", std::string(c.with) + "\n");
    testing::write_file(hdr, text);
    testing::write_file(tmp.file("data/demo_image.bil"), c.image_bytes);
    const program_outcome o = run();
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(o.out.starts_with("Pixels fitted: 1440, not fitted: 96, time: ")) << o.out;
    EXPECT_TRUE(result() == expected) << "the result differs from the demo's";
  }
}

// A byte order that is neither 0 nor 1, a header offset that is no number, and a bandwidth wider
// than all the image's wavelengths, are refused naming the header, the key and the value, and a
// header saved as UTF-16 as text that is not single-byte; no result is written.
TEST_F(demo_variant, a_byte_order_offset_or_bandwidth_that_cannot_be_meant_is_refused) {
  const std::string hdr = tmp.file("data/demo_image.hdr");
  const std::string header = header_text(hdr);
  const struct refused_case {
    const char* name;
    std::function<void(std::string&)> change;
    std::string message;
  } cases[] = {
      {"byte order big", [](std::string& s) { replace(s, "byte order = 0", "byte order = big"); },
       "The ENVI header " + hdr +
           " cannot be used: \"byte order = big\" is not supported; the byte orders read are 0 "
           "(little-endian) and 1 (big-endian)."},
      {"byte order 2", [](std::string& s) { replace(s, "byte order = 0", "byte order = 2"); },
       "\"byte order = 2\" is not supported"},
      {"a header offset with its unit",
       [](std::string& s) { replace(s, "header offset = 0", "header offset = 128 bytes"); },
       "The ENVI header " + hdr +
           " cannot be used: \"header offset = 128 bytes\" is not supported; the header offset "
           "is read as a whole number of bytes."},
      {"a bandwidth wider than the wavelengths",
       [](std::string& s) { replace(s, "fwhm = {\n 10.0,", "fwhm = {\n 1000000,"); },
       "The ENVI header " + hdr +
           " cannot be used: line 23 gives the bandwidth 1000000 for band 1 in its \"fwhm\" "
           "list, wider than the image's whole wavelength range from 405 to 795"},
      {"UTF-16",
       [](std::string& s) {
         std::string utf16 = "\xFF\xFE";
         for (char c : s) utf16 += std::string{c, '\0'};
         s = utf16;
       },
       "The ENVI header " + hdr +
           " cannot be used: it is not single-byte text (it starts with a UTF-16 byte order "
           "mark); save it as ANSI text (Windows-1252)."},
  };
  for (const refused_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = header;
    c.change(text);
    testing::write_file(hdr, text);
    const program_outcome o = run();
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(result_file));
  }
}

// A header that does not give a key of the layout leaves it to the settings' row, and the run says
// so once, naming the keys and the rows that stand in; rows that describe the image give the
// demo's result.
TEST_F(demo_variant, a_header_without_a_layout_key_names_the_rows_that_stand_in) {
  const program_outcome demo = run();
  ASSERT_EQ(demo.status, 0) << demo.err;
  const std::string expected = result();
  const std::string hdr = tmp.file("data/demo_image.hdr");
  const std::string header = header_text(hdr);
  const std::string at = "WARNING: The ENVI header " + hdr + " does not give ";
  const struct missing_case {
    const char* name;
    std::function<void(std::string&)> change;
    std::string warning;
    bool fitted;  // else refused: the header gives no wavelengths either
  } cases[] = {
      {"no interleave", [](std::string& s) { replace(s, "interleave = bil\n", ""); },
       at + "\"interleave\": the image is read with interleave = bil of Options > 2D (row 420 of "
            "the settings file).",
       true},
      {"no samples and lines",
       [](std::string& s) {
         replace(s, "samples = 48\n", "");
         replace(s, "lines = 32\n", "");
       },
       at + "\"samples\" and \"lines\": the image is read with samples = 48 and lines = 32 of "
            "Options > 2D (rows 412 and 413 of the settings file).",
       true},
      {"only a description", [](std::string& s) { s = "ENVI\ndescription = {demo}\n"; },
       at + "\"samples\", \"lines\", \"bands\", \"header offset\", \"data type\" and "
            "\"interleave\": the image is read with samples = 48, lines = 32, bands = 40, header "
            "offset = 0, data type = 4 and interleave = bil of Options > 2D (rows 412, 413, 414, "
            "416, 422 and 420 of the settings file).",
       false},
  };
  for (const missing_case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(tmp.file("results_images"));
    std::string text = header;
    c.change(text);
    testing::write_file(hdr, text);
    const program_outcome o = run();
    EXPECT_NE(o.err.find(c.warning), std::string::npos) << o.err;
    EXPECT_EQ(occurrences(o.err, "does not give"), 1u) << o.err;
    EXPECT_EQ(o.status == 0, c.fitted) << o.err;
    if (c.fitted) EXPECT_TRUE(result() == expected) << "the result differs from the demo's";
  }
}

// Water absorption with a decimal comma in line 201 of 651: the reading stops there, as it does,
// and the run says so once, naming the file, the line and its text; the result is still written.
TEST_F(demo_variant, an_input_spectrum_read_in_part_is_named_once) {
  edit("data/aW.txt", [](std::string& s) { replace(s, "\n499\t0.019995", "\n499\t0,019995"); });
  const program_outcome o = run();
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string warning =
      "Warning: The spectrum file " + tmp.file("data/aW.txt") +
      " is read in part: the reading stops at line 201 (\"499\t0,019995\"): \"0,019995\" in "
      "column 2 is not a number; numbers take a decimal point, not a comma. Only the 199 pairs "
      "before it are taken, up to x = 498; the data lines from line 202 on are not read.";
  EXPECT_NE(o.err.find(warning), std::string::npos) << o.err;
  EXPECT_EQ(occurrences(o.err, "is read in part"), 1u) << o.err;
  EXPECT_TRUE(o.out.starts_with("Pixels fitted: 1440, not fitted: 96, time: ")) << o.out;
  EXPECT_TRUE(fs::exists(result_file));
}

// Columns separated by commas or semicolons: the refusal names the first line that is not read,
// what it holds and how columns are separated.
TEST_F(demo_variant, a_spectrum_of_other_separators_names_its_first_line) {
  const std::string original = testing::read_file(tmp.file("data/aW.txt"));
  const struct separator_case {
    const char* separator;
    bool decimal_comma;
    const char* first_line;
  } cases[] = {{",", false, "300,0.00467"}, {";", true, "300;0,00467"}};
  for (const separator_case& c : cases) {
    SCOPED_TRACE(c.separator);
    std::string text = original;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
      for (std::size_t k = at + 1; k < text.size() && text[k] != '\r'; ++k) {
        if (text[k] == '\t') text[k] = *c.separator;
        if (c.decimal_comma && text[k] == '.') text[k] = ',';
      }
    testing::write_file(tmp.file("data/aW.txt"), text);
    const program_outcome o = run();
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find("ERROR reading file data\\aW.txt: no data line with numbers in columns "
                         "1 and 2; line 2 (\"" +
                         std::string(c.first_line) + "\"): \"" + c.first_line +
                         "\" in column 1 is not a number; columns are separated by blanks or "
                         "tabs, not by \"" +
                         c.separator + "\""),
              std::string::npos)
        << o.err;
    EXPECT_FALSE(fs::exists(result_file));
  }
}

// Mask limits that no value of the mask band meets: the run is refused before its first fit,
// naming the mask band, its limits and the range of its values, and writes nothing.
TEST_F(demo_variant, a_run_whose_mask_leaves_out_every_pixel_says_so) {
  set_row(426, "1        lower limit of the mask band");
  set_row(427, "2        upper limit of the mask band");
  const program_outcome o = run();
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_EQ(o.out, "");
  EXPECT_FALSE(fs::exists(result_file));
  EXPECT_NE(o.err.find("Error: No pixel can be fitted: the mask leaves out every pixel, as the "
                       "values of the mask band 40 range from "),
            std::string::npos)
      << o.err;
  EXPECT_NE(o.err.find(", outside its limits 1 to 2 (Options > 2D; rows 424 to 427 of the "
                       "settings file: the divisor of the samples, the mask band and its "
                       "limits). Nothing was fitted or written, and an earlier result of the name "
                       "is left as it was."),
            std::string::npos)
      << o.err;
}

// Bands 1, 3, ..., 39 of the demo image as an image of 20 bands: the settings' display bands
// (27, 16, 9, or 9, 16, 27 whose red band fits) and mask band (40) do not fit it. The run keeps the
// rule (a red band beyond goes to the last band, green to the middle one and blue to band 2 as far
// as the demo header's default bands do not choose them, a green or blue band beyond alone so too,
// and the mask band to the green band used) and says so once for each band set, not for every
// line.
TEST_F(demo_variant, an_image_of_fewer_bands_names_the_bands_used_instead_of_the_settings) {
  const std::string image = tmp.file("data/demo_image.bil");
  const std::string demo = testing::read_file(image);
  const std::size_t line_bytes = 48 * 4;
  std::string odd_bands;
  for (int z = 0; z < 32; ++z)
    for (int b = 1; b <= 40; b += 2)
      odd_bands +=
          demo.substr((static_cast<std::size_t>(z) * 40 + (b - 1)) * line_bytes, line_bytes);
  testing::write_file(image, odd_bands);
  std::string wavelengths, widths;
  for (int b = 1; b <= 40; b += 2) {
    wavelengths += (b > 1 ? ", " : "") + std::to_string(395 + 10 * b) + ".0";
    widths += std::string(b > 1 ? ", " : "") + "10.0";
  }
  edit("data/demo_image.hdr", [&](std::string& s) {
    replace(s, "bands = 40", "bands = 20");
    s.erase(s.find("wavelength = {"));
    s += "wavelength = {" + wavelengths + "}\r\nfwhm = {" + widths + "}\r\n";
  });
  const std::string header = testing::read_file(tmp.file("data/demo_image.hdr"));
  const std::string settings = testing::read_file(tmp.file("data/demo.ini"));

  const std::string of_image = " the 20 bands of the image " + image + ": ";
  const auto display = [&of_image](const std::string& bands, const std::string& used) {
    return "Warning: The display bands " + bands +
           " (red, green, blue) of the settings do not fit" + of_image + "it is shown in bands " +
           used + " while it is open (Options > 2D; rows 417 to 419 of the settings file).";
  };
  const auto mask = [&of_image](int used) {
    return "Warning: The mask band 40 of the settings does not fit" + of_image +
           "the mask tests band " + std::to_string(used) +
           " while it is open (Options > 2D; row 425 of the settings file).";
  };
  const struct bands_case {
    const char* name;
    bool default_bands;             // of the demo header
    std::vector<std::string> rows;  // 417 to 419, none for the demo's
    std::string display, mask, fitted;
  } cases[] = {
      {"the red band beyond",
       true,
       {},
       display("27, 16, 9", "20, 16, 9"),
       mask(10),
       "Pixels fitted: 1093, not fitted: 443, time: "},
      {"the blue band beyond",
       false,
       {"9        red band", "16       green band", "27       blue band"},
       display("9, 16, 27", "9, 16, 2"),
       mask(16),
       "Pixels fitted: 1440, not fitted: 96, time: "},
  };
  for (const bands_case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(tmp.file("results_images"));
    std::string text = header;
    if (!c.default_bands) replace(text, "default bands = {27, 16, 9}\r\n", "");
    testing::write_file(tmp.file("data/demo_image.hdr"), text);
    testing::write_file(tmp.file("data/demo.ini"), settings);
    for (std::size_t k = 0; k < c.rows.size(); ++k) set_row(417 + static_cast<int>(k), c.rows[k]);
    const program_outcome o = run();
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(o.out.starts_with(c.fitted)) << o.out;
    EXPECT_NE(o.err.find(c.display), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(c.mask), std::string::npos) << o.err;
    EXPECT_EQ(occurrences(o.err, "of the settings do"), 2u) << o.err;
  }
}

// A header that GDAL's ENVI writer gives the demo image holds its wavelengths only in the band
// names: the refusal names the keys to add and the settings rows of the dialogs.
TEST_F(demo_variant, a_header_written_by_gdal_names_the_keys_to_add) {
  if (std::system("command -v gdal_translate > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "gdal_translate is not on PATH";
  const std::string image = tmp.file("data/gdal.bil");
  ASSERT_EQ(std::system(("GDAL_PAM_ENABLED=NO gdal_translate -q -of ENVI '" +
                         tmp.file("data/demo_image.bil") + "' '" + image + "'")
                            .c_str()),
            0);
  ASSERT_EQ(testing::read_file(tmp.file("data/gdal.hdr")).find("wavelength ="), std::string::npos);
  set_row(203, image);
  const program_outcome o = run();
  EXPECT_NE(o.status, 0);
  EXPECT_NE(o.err.find("The image " + image +
                       " has 40 bands of unknown wavelength (its ENVI "
                       "header " +
                       tmp.file("data/gdal.hdr") +
                       " was read, without a wavelength "
                       "list)"),
            std::string::npos)
      << o.err;
  EXPECT_NE(o.err.find("the keys \"wavelength = {...}\" and \"fwhm = {...}\" with one value per "
                       "band, read with the layout from the ENVI header (Options > 2D; row 411 "
                       "of the settings file)"),
            std::string::npos)
      << o.err;
  EXPECT_FALSE(fs::exists(tmp.file("results_images/gdal_3p.fit")));
}

}  // namespace
}  // namespace kemu
