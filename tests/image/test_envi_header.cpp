/*
 * Tests how ENVI headers are read into the global image settings. Read_Envi_Header takes the
 * header that sits beside an image, with the same name and the extension .hdr. parse_envi_header
 * only reads text into an envi_header value, starting from a copy of envi_header_in_use.
 * apply_envi_header then writes that value into the globals, posts its warnings as messages, and
 * throws io_error when the value holds a refusal. The later tests cover adjust_x_scales, which
 * corrects the wavelength unit, and the wavelength table that save_wavelengths writes and that the
 * model's new wavelength grid is loaded from. Each case that changes state first calls
 * reset_state, so the built-in settings hold again.
 */
#include <functional>

#include "core/numbers.h"
#include "core/spectrum_files.h"
#include "image/envi_header.h"
#include "tests/image/image_fixture.h"

namespace kemu {
namespace {

using testing::image_test;
using testing::read_file;

// The fixture supplies a temporary program folder and a scripted platform that records messages.
class EnviHeader : public image_test {
 protected:
  // Reads `text` as the header of result image x.fit (no x-scale check, no grid change).
  void read_header(const std::string& text) {
    // The header is found by image name: x.fit leads to x.hdr in the same folder.
    write_header("x.hdr", text);
    Read_Envi_Header(dir.file("x.fit"));
  }
};

// Each header starts from the built-in settings (500 x 400 x 87, offset 0, type 2, BIL, bands
// R 11, G 7, B 2, mask 15, three-band mode).
TEST_F(EnviHeader, KeyTable) {
  // check runs after the header is read and inspects the globals that the header should have set
  // or left alone.
  struct key_case {
    const char* name;
    std::string header;
    std::function<void()> check;
  };
  const std::vector<key_case> cases = {
      {"as GDAL writes it",
       "ENVI\ndescription = {\nscene.bil}\nsamples = 5\nlines   = 3\nbands   = 4\n"
       "header offset = 0\nfile type = ENVI Standard\ndata type = 12\ninterleave = bsq\n"
       "byte order = 0\nband names = {\nBand 1,\nBand 2,\nBand 3,\nBand 4}\n"
       "default bands = {1}\n",
       [] {
         // This header has every layout key; data type 12 and "bsq" become interleave 1, while the
         // built-in BIL is 0.
         EXPECT_EQ(hsi_samples, 5);
         EXPECT_EQ(hsi_lines, 3);
         EXPECT_EQ(hsi_bands, 4);
         EXPECT_EQ(Nchannels, 4);
         EXPECT_EQ(hsi_data_type, 12);
         EXPECT_EQ(hsi_interleave, 1);
         // Red 11 exceeds the 4 bands: 4, 2, 2 and the mask band follows green; then red 1.
         EXPECT_EQ(hsi_band_R, 1);
         EXPECT_EQ(hsi_band_G, 2);
         EXPECT_EQ(hsi_band_B, 2);
         EXPECT_EQ(hsi_band_mask, 2);
         // "default bands" is a key of its own, not a band count.
         for (int k : {1, 2, 3, 4, 5, 6, 10}) EXPECT_TRUE(ENVI_info[k]) << k;
         for (int k : {7, 8, 9, 11, 12}) EXPECT_FALSE(ENVI_info[k]) << k;
       }},
      {"CR LF lines and blanks before the value",
       "ENVI\r\nsamples =    640\r\nlines = 2\r\nheader offset = -16\r\n",
       [] {
         // Blanks after "=" are skipped, and the header offset may be negative.
         EXPECT_EQ(hsi_samples, 640);
         EXPECT_EQ(hsi_lines, 2);
         EXPECT_EQ(hsi_header_offset, -16);
       }},
      {"a band count that is not taken", "bands = 0\n",
       [] {
         // A band count of 0 is not taken: the built-in 87 stays and flag 3 stays off.
         EXPECT_EQ(hsi_bands, 87);
         EXPECT_FALSE(ENVI_info[3]);
       }},
      {"interleave BSQ in capitals", "interleave = BSQ\n", [] { EXPECT_EQ(hsi_interleave, 1); }},
      {"micrometers", "wavelength units = Micrometers\n",
       [] { EXPECT_EQ(hsi_lambda_factor, 1000.0f); }},
      {"nanometers", "wavelength units = Micrometers\nwavelength units = Nanometers\n",
       [] { EXPECT_EQ(hsi_lambda_factor, 1.0f); }},
      {"a band equal to the number of bands is not a default band",
       "bands = 46\ndefault bands = {46, 28, 19}\n",
       [] {
         // 46 is not taken as a default band because it equals the band count, so red keeps the
         // built-in 11; green 28 and blue 19 are taken.
         EXPECT_EQ(hsi_band_R, 11);
         EXPECT_EQ(hsi_band_G, 28);
         EXPECT_EQ(hsi_band_B, 19);
         EXPECT_TRUE(ENVI_info[10]);
       }},
      {"one band switches three-band mode off", "bands = 1\n",
       [] {
         // A single band turns three-band mode off and points red, green, blue and the mask all at
         // band 1.
         EXPECT_FALSE(hsi_RGB_mode);
         EXPECT_EQ(hsi_band_R, 1);
         EXPECT_EQ(hsi_band_G, 1);
         EXPECT_EQ(hsi_band_B, 1);
         EXPECT_EQ(hsi_band_mask, 1);
       }},
      {"a keyword without a value, and a file name in the description",
       "description = {\n  lines.bil}\nsamples of 12 lines\n",
       [] {
         // Neither "lines.bil" inside the description nor the line without "=" sets a value, so
         // the built-in 500 × 400 stays.
         EXPECT_EQ(hsi_samples, 500);
         EXPECT_EQ(hsi_lines, 400);
       }},
      {"byte order 1", "byte order = 1\n", [] { EXPECT_EQ(hsi_byte_order, 1); }},
  };
  // reset_state runs before each case, so the values of one case do not carry into the next.
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_state();
    read_header(c.header);
    c.check();
  }
}

// What a header gives, as a text to compare.
std::string summary(const envi_header& h) {
  // The envi_header is flattened into one string, so that a single comparison covers every field
  // and the failure message shows all of them.
  std::string s = "samples " + std::to_string(h.samples) + ", lines " + std::to_string(h.lines) +
                  ", bands " + std::to_string(h.bands) + ", offset " + std::to_string(h.offset) +
                  ", type " + std::to_string(h.data_type) + ", interleave " +
                  std::to_string(h.interleave) + ", order " + std::to_string(h.byte_order) +
                  ", wavelengths";
  // The wavelengths and bandwidths are 1-based, and message_number prints 450.0 as "450".
  for (int k = 1; k <= 4; ++k) s += " " + message_number(h.wavelengths[k]);
  s += ", fwhm";
  for (int k = 1; k <= 4; ++k) s += " " + message_number(h.bandwidths[k]);
  s += ", band name \"" + h.band_name + "\", easting " + message_number(h.ref_E) + ", keys";
  // Keys lists the indices of the info flags that are set, and each refusal is appended with its
  // message.
  for (int k = 1; k <= 12; ++k)
    if (h.info[k]) s += " " + std::to_string(k);
  for (const read_problem& p : h.problems) s += ", refused: " + p.message;
  return s;
}

// Each header line ends at CR LF, CR or LF, whatever the other lines use: a line that an editor
// ended otherwise is not joined to the next one. A CR followed by LF is one line end.
TEST_F(EnviHeader, EachLineEndsAtAnyLineEnd) {
  const std::vector<std::string> lines = {"ENVI",
                                          "samples = 5",
                                          "lines = 3",
                                          "bands = 4",
                                          "header offset = 128",
                                          "data type = 4",
                                          "interleave = bsq",
                                          "byte order = 1",
                                          "wavelength = {",
                                          " 450.0, 460.0,",
                                          " 470.0, 480.0}",
                                          "fwhm = {10.0, 11.0, 12.0, 13.0}",
                                          "band names = {",
                                          " blue, green, red, infrared}",
                                          "map info = {UTM, 1, 1, 500, 800, 5, 5}"};
  // Keys 7 and 10 are absent because no line sets them. The band name is the second name with its
  // leading blank, because hsi_band_B = 2.
  const std::string expected =
      "samples 5, lines 3, bands 4, offset 128, type 4, interleave 1, order 1, wavelengths 450 "
      "460 470 480, fwhm 10 11 12 13, band name \" green\", easting 500, keys 1 2 3 4 5 6 8 9 11 "
      "12";
  // Band names are read only outside three-band mode, and the name taken is that of the band in
  // hsi_band_B.
  hsi_RGB_mode = false;  // so that the band names are read
  hsi_band_B = 2;
  // The starting settings are taken once, after the two changes above, so that every parse begins
  // from the same values.
  const envi_header start = envi_header_in_use();
  const std::string crlf = "\r\n", cr = "\r", lf = "\n";
  const auto name = [&](const std::string& end) -> std::string {
    return end == crlf ? "CR LF" : end == cr ? "CR" : "LF";
  };
  // Six pairs of line ends. Each pair is first used for all lines, then with the odd end on each
  // of the 15 lines in turn.
  const struct ends_case {
    std::string usual;  // how the lines end
    std::string odd;    // how one line ends, in turn each of them, the last one too
  } cases[] = {{crlf, lf}, {crlf, cr}, {lf, cr}, {lf, crlf}, {cr, lf}, {cr, crlf}};
  // Line k ends in end(k), which lets one line, or a cycle of lines, differ from the rest.
  const auto text = [&lines](const std::function<std::string(std::size_t)>& end) {
    std::string t;
    for (std::size_t k = 0; k < lines.size(); ++k) t += lines[k] + end(k);
    return t;
  };
  const auto check = [&](const std::string& header, const std::string& ends) {
    EXPECT_EQ(summary(parse_envi_header(header, "x.hdr", start)), expected) << ends;
  };
  for (const ends_case& c : cases) {
    // 6 · (1 + 15) = 96 headers must all give the same summary.
    check(text([&c](std::size_t) { return c.usual; }), "all lines end in " + name(c.usual));
    for (std::size_t odd = 0; odd < lines.size(); ++odd)
      check(text([&c, odd](std::size_t k) { return k == odd ? c.odd : c.usual; }),
            "line " + std::to_string(odd + 1) + " ends in " + name(c.odd) + ", the others in " +
                name(c.usual));
  }
  const std::string cycle[] = {crlf, lf, cr};
  // Every line end differs from the line before it, so every boundary in this header is a change
  // of style.
  check(text([&cycle](std::size_t k) { return cycle[k % 3]; }), "CR LF, LF and CR in turn");
  // The last line, the map info, must still be read without a line end.
  check(text([&](std::size_t k) { return k + 1 == lines.size() ? std::string() : crlf; }),
        "no end on the last line");

  // A refused line is quoted alone, not with the line after it.
  const envi_header refused =
      parse_envi_header("samples = 7\r\ndata type = 5\ninterleave = bil\r\n", "x.hdr", start);
  ASSERT_EQ(refused.problems.size(), 1u);
  EXPECT_EQ(refused.problems[0].message,
            "The ENVI header x.hdr cannot be used: \"data type = 5\" is not supported; the data "
            "types read are 1, 2, 3, 4 and 12.");
}

// A key is read from its own line only: a value on one line that names other keys (a description,
// a history) holds its key alone, as one that spans several lines does, over every line end. The
// header reads as it does without that line.
TEST_F(EnviHeader, AValueOnOneLineHoldsItsKeyOnly) {
  // The layout and list keys that every mixed header must still yield unchanged.
  const std::vector<std::string> keys = {"samples = 5",
                                         "lines = 3",
                                         "bands = 4",
                                         "header offset = 128",
                                         "data type = 4",
                                         "interleave = bil",
                                         "byte order = 1",
                                         "wavelength = {450.0, 460.0, 470.0, 480.0}",
                                         "fwhm = {10.0, 11.0, 12.0, 13.0}"};
  // Each value names keys inside its text. The last one spans three lines inside braces, so its
  // inner "interleave = bsq" must not be taken as a key.
  const std::vector<std::vector<std::string>> values = {
      {"description = {converted from BSQ; interleave changed to BIL}"},
      {"history = {subset; interleave = bsq}"},
      {"description = {band 1 wavelength = 455.5 nm}"},
      {"history = {resampled; fwhm = 20.5 nm}"},
      {"description = {5 bands; byte order = 0}"},
      {"description = {", " converted from BSQ;", " interleave = bsq}"},
  };
  const envi_header start = envi_header_in_use();
  const struct ends_case {
    const char* name;
    std::vector<std::string> ends;  // line k ends in ends[k % ends.size()]
  } cases[] = {{"CR LF", {"\r\n"}},
               {"CR", {"\r"}},
               {"LF", {"\n"}},
               {"CR LF, CR and LF in turn", {"\r\n", "\r", "\n"}}};
  for (const ends_case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto text = [&c](std::vector<std::string> lines) {
      lines.insert(lines.begin(), "ENVI");
      std::string t;
      for (std::size_t k = 0; k < lines.size(); ++k) t += lines[k] + c.ends[k % c.ends.size()];
      return t;
    };
    // The summary of the keys alone is the reference for this choice of line ends.
    const std::string expected = summary(parse_envi_header(text(keys), "x.hdr", start));
    for (const std::vector<std::string>& value : values)
      for (bool after : {true, false}) {
        std::vector<std::string> lines = value;
        // after = true puts the keys first and the value behind them; false puts the value first.
        lines.insert(after ? lines.begin() : lines.end(), keys.begin(), keys.end());
        EXPECT_EQ(summary(parse_envi_header(text(lines), "x.hdr", start)), expected)
            << value.front() << (after ? " after" : " before") << " the keys";
      }
  }
}

// Wavelength and fwhm lists in the layouts that ENVI and GDAL write: on the key line, on the
// following lines, split between them, with and without decimal points.
TEST_F(EnviHeader, WavelengthLists) {
  struct list_case {
    const char* name;
    int bands;
    std::string lines;
    std::vector<double> wavelengths;
    // An empty bandwidth list means the case has no fwhm key, so flag 9 must stay off.
    std::vector<double> bandwidths = {};
  };
  const std::vector<list_case> cases = {
      {"values on the following lines, ending in commas",
       5,
       "wavelength = {\n 450.0, 460.0,\n 470.0, 480.0,\n 490.0}\n",
       {450, 460, 470, 480, 490}},
      {"all values on the key line",
       3,
       "wavelength = {450.5, 460.5, 470.5}\n",
       {450.5, 460.5, 470.5}},
      {"two values on the key line, the rest below",
       4,
       "wavelength = {450.5, 460.5,\n 470.5, 480.5}\n",
       {450.5, 460.5, 470.5, 480.5}},
      {"one value on the key line, the rest below",
       4,
       "wavelength = {450.5,\n 460.5, 470.5,\n 480.5}\n",
       {450.5, 460.5, 470.5, 480.5}},
      {"one band closed at once", 1, "wavelength = {450.5}\nfwhm = {10.5}\n", {450.5}, {10.5}},
      {"whole numbers on the key line",
       3,
       "wavelength = {405, 415, 425}\nfwhm = {10, 10, 10}\n",
       {405, 415, 425},
       {10, 10, 10}},
      {"whole numbers on the key line end the list at its brace",
       2,
       "wavelength = {450, 460}\n 500.0, 510.0}\n",
       {450, 460}},
      {"two whole numbers on the key line, the rest below",
       4,
       "wavelength = {450, 460,\n 470, 480}\nfwhm = { 10, 12,\n 14, 16 }\n",
       {450, 460, 470, 480},
       {10, 12, 14, 16}},
      {"points and whole numbers mixed on the key line",
       3,
       "wavelength = {450, 460.5, 470}\n",
       {450, 460.5, 470}},
      {"whole numbers on the following lines",
       3,
       "wavelength = {\n 450, 460,\n 470}\n",
       {450, 460, 470}},
      {"one whole number after the brace on the key line, the rest below",
       3,
       "wavelength = {450,\n 500, 510}\n",
       {450, 500, 510}},
      {"no blank around the \"=\"",
       2,
       "wavelength={450.0, 460.0}\nfwhm={5.0, 6.0}\n",
       {450, 460},
       {5, 6}},
      {"blanks and tabs around the \"=\"",
       2,
       "wavelength  \t=\t{\n450.0, 460.0}\nfwhm\t= {\n5.0, 6.0}\n",
       {450, 460},
       {5, 6}},
      {"a value that does not convert",
       3,
       "wavelength = {\n 450.0, 1.2.3, 470.0}\n",
       {450, -1, 470}},
  };
  // Each case prepends its band count, so every list has exactly one value per band and is not
  // refused for its length.
  for (const list_case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_state();
    read_header("bands = " + std::to_string(c.bands) + "\n" + c.lines);
    EXPECT_TRUE(ENVI_info[8]);
    // Nchannels follows the band count of the header.
    EXPECT_EQ(Nchannels, c.bands);
    for (std::size_t k = 0; k < c.wavelengths.size(); ++k)
      EXPECT_EQ(lambda_read->y[k + 1], c.wavelengths[k]) << "band " << k + 1;
    EXPECT_EQ(ENVI_info[9], !c.bandwidths.empty());
    for (std::size_t k = 0; k < c.bandwidths.size(); ++k)
      EXPECT_EQ(FWHM->y[k + 1], c.bandwidths[k]) << "band " << k + 1;
  }
}

// A header this reader cannot follow is refused with a message naming the header, the key and its
// value, and what is supported; the image settings stay as they were.
TEST_F(EnviHeader, UnsupportedHeadersAreRefused) {
  // Each message is matched as a part of the whole error text, which begins with the header's full
  // path.
  const struct refused_case {
    const char* name;
    std::string header;
    std::string message;
  } cases[] = {
      {"band-interleaved by pixel", "samples = 7\ninterleave = bip\n",
       "\"interleave = bip\" is not supported; the interleaves read are bil and bsq."},
      {"64-bit floats", "samples = 7\nData Type = 5\n",
       "\"Data Type = 5\" is not supported; the data types read are 1, 2, 3, 4 and 12."},
      {"no data type", "samples = 7\ndata type = four\n", "\"data type = four\" is not supported"},
      {"one sample", "bands = 3\nsamples = 1\n",
       "\"samples = 1\" is not supported; an image is read with at least 2 samples and 2 lines."},
      {"one line", "samples = 7\nLines = 1\n", "\"Lines = 1\" is not supported"},
      {"lines that are no whole number", "lines = 2.5\n", "\"lines = 2.5\" is not supported"},
      {"a header offset with its unit", "samples = 7\nheader offset = 128 bytes\n",
       "\"header offset = 128 bytes\" is not supported; the header offset is read as a whole "
       "number of bytes."},
      {"a header offset that is no whole number", "Header Offset = 1.5e2\n",
       "\"Header Offset = 1.5e2\" is not supported"},
      {"fewer wavelengths than bands on the key line", "bands = 3\nwavelength = {450.0, 550.0}\n",
       "its \"wavelength\" list holds 2 values for 3 bands; one value per band is needed."},
      {"fewer wavelengths than bands below the key line",
       "bands = 3\nwavelength = {\n450.0, 550.0}\nfwhm = {\n10.0, 10.0, 10.0}\n",
       "its \"wavelength\" list holds 2 values for 3 bands"},
      {"fewer bandwidths than bands", "bands = 3\nfwhm = {\n10.0}\n",
       "its \"fwhm\" list holds 1 values for 3 bands"},
      {"the band count after the list", "wavelength = {450.0, 550.0}\nbands = 3\n",
       "its \"wavelength\" list holds 2 values for 3 bands"},
      {"a bandwidth of 0 below the key line", "bands = 3\nfwhm = {\n10.0,\n0.0, 10.0}\n",
       "line 4 gives the bandwidth 0 for band 2 in its \"fwhm\" list"},
      {"a bandwidth of 0 on the key line", "bands = 3\nfwhm = {10.0, 10.0, 0}\n",
       "line 2 gives the bandwidth 0 for band 3 in its \"fwhm\" list"},
      // Values the list reader would take in pieces (1 and 6) or pass over.
      {"a bandwidth with an exponent below the key line", "bands = 3\nfwhm = {\n10.0, 1e6, 10.0}\n",
       "line 3 gives \"1e6\" for band 2 in its \"fwhm\" list, whose values are read as numbers of "
       "digits and a decimal point, without sign or exponent."},
      {"bandwidths that are no numbers", "bands = 3\nfwhm = {NaN, NaN, NaN}\n",
       "line 2 gives \"NaN\" for band 1 in its \"fwhm\" list"},
      {"a bandwidth beyond the doubles", "bands = 2\nfwhm = {10.0, 1e999}\n",
       "line 2 gives \"1e999\" for band 2 in its \"fwhm\" list"},
      {"wavelengths with exponents", "bands = 2\nwavelength = {\n 4.5e+02, 4.6e+02}\n",
       "line 3 gives \"4.5e+02\" for band 1 in its \"wavelength\" list"},
      {"a byte order that is no 0 or 1", "samples = 7\nbyte order = big\n",
       "\"byte order = big\" is not supported; the byte orders read are 0 (little-endian) and 1 "
       "(big-endian)."},
      {"a bandwidth wider than the wavelength range",
       "bands = 3\nwavelength = {400.0, 410.0, 420.0}\nfwhm = {\n10.0,\n20.5, 10.0}\n",
       "line 5 gives the bandwidth 20.5 for band 2 in its \"fwhm\" list, wider than the image's "
       "whole wavelength range from 400 to 420;"},
  };
  for (const refused_case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_state();
    // An earlier wavelength is planted, so the test can show that a refused header leaves it
    // untouched.
    lambda_read->y[3] = 777;  // the wavelengths of the last spectrum file read
    std::string message;
    // If nothing is thrown, message stays empty and both finds below fail.
    try {
      read_header(c.header);
    } catch (const io_error& e) {
      message = e.what();
    }
    EXPECT_NE(message.find("The ENVI header " + dir.file("x.hdr") + " cannot be used: "),
              std::string::npos)
        << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    // The built-in values: 500 samples, 87 bands, one channel, data type 2, and BIL as interleave
    // 0.
    EXPECT_EQ(hsi_samples, 500);
    EXPECT_EQ(hsi_bands, 87);
    EXPECT_EQ(Nchannels, 1);
    EXPECT_EQ(hsi_data_type, 2);
    EXPECT_EQ(hsi_interleave, 0);
    EXPECT_EQ(lambda_read->y[3], 777);
  }
  // A description that merely names an interleave is no interleave key.
  reset_state();
  // "interleaved" inside the description must not count as an interleave key, so the later bsq
  // line sets 1.
  read_header("description = {interleaved scene}\ninterleave = bsq\n");
  EXPECT_EQ(hsi_interleave, 1);
  // Lines inside a brace block belong to its value, however they read; an unclosed block ends
  // nothing.
  reset_state();
  read_header(
      "description = {\n lines = 7 bands = 3\n samples = 1 of a subset\n"
      " byte order = big}\nsamples = 9\nlines = 8\nband names = {\nBand 1,\nlines = 1}\n");
  EXPECT_EQ(hsi_samples, 9);
  EXPECT_EQ(hsi_lines, 8);
  EXPECT_EQ(hsi_bands, 87);
  EXPECT_EQ(hsi_byte_order, 0);
  reset_state();
  read_header("description = {open\nsamples = 9\n");
  EXPECT_EQ(hsi_samples, 9);
}

// A header that does not give a key of the layout leaves it to the settings' row, and says so once,
// naming the keys and the rows that stand in with their values.
TEST_F(EnviHeader, AHeaderWithoutALayoutKeyNamesTheRowsThatStandIn) {
  // The six layout keys, each on its own line.
  const std::string layout =
      "samples = 5\nlines = 3\nbands = 4\nheader offset = 0\ndata type = 4\ninterleave = bsq\n";
  // Removes the key's whole line, from its first character through its LF. without("interleave"),
  // for example, drops the last line.
  const auto without = [&layout](const std::string& key) {
    std::string text = layout;
    text.erase(text.find(key), text.find('\n', text.find(key)) + 1 - text.find(key));
    return text;
  };
  // One warning per header lists every key that is missing, with the built-in value and the
  // settings row that stands in for each.
  const std::string at = "The ENVI header x.hdr does not give ";
  const struct missing_case {
    const char* name;
    std::string header;
    std::vector<std::string> warnings;
  } cases[] = {
      {"every key", "ENVI\n" + layout, {}},
      {"no interleave",
       without("interleave"),
       {at + "\"interleave\": the image is read with interleave = bil of Options > 2D (row 420 of "
             "the settings file)."}},
      {"no samples, a band count not taken",
       without("samples").replace(without("samples").find("bands = 4"), 9, "bands = 0"),
       {at + "\"samples\" and \"bands\": the image is read with samples = 500 and bands = 87 of "
             "Options > 2D (rows 412 and 414 of the settings file)."}},
      {"a band count taken before one that is not", layout + "bands = 0\n", {}},
      {"only a description",
       "ENVI\ndescription = {scene}\n",
       {at + "\"samples\", \"lines\", \"bands\", \"header offset\", \"data type\" and "
             "\"interleave\": the image is read with samples = 500, lines = 400, bands = 87, "
             "header offset = 0, data type = 2 and interleave = bil of Options > 2D (rows 412, "
             "413, 414, 416, 422 and 420 of the settings file)."}},
      {"refused", "ENVI\ninterleave = bip\n", {}},
  };
  // Warnings are compared whole. A header that is refused, or that gives every key, yields none;
  // so does a bands = 0 that follows an accepted bands = 4.
  for (const missing_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_envi_header(c.header, "x.hdr", envi_header_in_use()).warnings, c.warnings);
  }
}

// A header saved as UTF-16, with or without its byte order mark, is refused as the spectrum files
// are: its keys would not be read, and the image read in the settings' layout.
TEST_F(EnviHeader, AHeaderThatIsNotSingleByteTextIsRefused) {
  // The same header, read as single-byte text, is accepted (see the last check).
  const std::string header = "ENVI\r\nsamples = 5\r\nlines = 3\r\ninterleave = bsq\r\n";
  // Each character gets a zero byte, after it for little-endian and before it for big-endian,
  // behind the optional byte order mark.
  const auto utf16 = [&header](bool big_endian, const std::string& mark) {
    std::string bytes = mark;
    for (char c : header) bytes += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
    return bytes;
  };
  // The refusal explains what was found in the file and how to save it instead.
  const std::string refused = "The ENVI header x.hdr cannot be used: it is not single-byte text (";
  const std::string save = "); save it as ANSI text (Windows-1252).";
  const struct utf16_case {
    const char* name;
    std::string text;
    std::string message;
  } cases[] = {
      {"little-endian with its mark", utf16(false, "\xFF\xFE"),
       refused + "it starts with a UTF-16 byte order mark" + save},
      {"big-endian with its mark", utf16(true, "\xFE\xFF"),
       refused + "it starts with a UTF-16 byte order mark" + save},
      {"without a mark", utf16(false, ""),
       refused + "it holds NUL bytes, as UTF-16 text does" + save},
  };
  for (const utf16_case& c : cases) {
    SCOPED_TRACE(c.name);
    const envi_header h = parse_envi_header(c.text, "x.hdr", envi_header_in_use());
    ASSERT_EQ(h.problems.size(), 1u);
    EXPECT_EQ(h.problems[0].message, c.message);
  }
  // The same text as single bytes parses without any problem.
  EXPECT_TRUE(parse_envi_header(header, "x.hdr", envi_header_in_use()).problems.empty());
}

TEST_F(EnviHeader, BandwidthsAreStoredInSinglePrecision) {
  // The FWHM list must hold 0.1f widened to double, not the double 0.1.
  read_header("bands = 3\nfwhm = {\n0.1, 0.2, 0.3}\n");
  EXPECT_TRUE(fl_fwhm);
  EXPECT_TRUE(ENVI_info[9]);
  EXPECT_EQ(FWHM->y[1], static_cast<double>(0.1f));
  EXPECT_EQ(FWHM->y[3], static_cast<double>(0.3f));
}

TEST_F(EnviHeader, MapInformation) {
  // Nine fields, with projection, zone and hemisphere; the saved map_info_line is the line in
  // lower case.
  read_header("map info = {UTM, 1.000, 1.000, 500.000, 800.000, 5.000, 5.000, 32, North}\n");
  EXPECT_TRUE(flag_mapinfo);
  EXPECT_EQ(map_ref_E, 500);
  EXPECT_EQ(map_ref_N, 800);
  EXPECT_EQ(map_dx, 5);
  EXPECT_EQ(map_dy, 5);
  EXPECT_EQ(map_digits, 3);
  EXPECT_EQ(map_info_line,
            "map info = {utm, 1.000, 1.000, 500.000, 800.000, 5.000, 5.000, 32, north}");

  // GDAL writes whole numbers; a negative easting keeps its sign.
  read_header("map info = {UTM, 1, 1, -500000, 4000000, 30, 30, 32, North,WGS-84}\n");
  EXPECT_TRUE(flag_mapinfo);
  EXPECT_EQ(map_ref_E, -500000);
  EXPECT_EQ(map_ref_N, 4000000);
  EXPECT_EQ(map_dx, 30);
  EXPECT_EQ(map_digits, 1 + 5);

  // The projection "Arbitrary" does not set flag_mapinfo. A pixel size of 0.0 is replaced by 1,
  // and the exponent form 2.5e+00 is read as 2.5.
  read_header("map info = {Arbitrary, 1, 1, 0, 0, 0.0, 2.5e+00}\n");
  EXPECT_EQ(map_dx, 1);
  EXPECT_EQ(map_dy, 2.5);
  EXPECT_FALSE(flag_mapinfo);
}

TEST_F(EnviHeader, NewHeaderWithoutMapInformationDropsTheEarlierLine) {
  // A second header with no map info must clear the line and flag 11 that the first header set.
  read_header("map info = {UTM, 1, 1, 500, 800, 5, 5}\n");
  ASSERT_FALSE(map_info_line.empty());
  read_header("samples = 10\n");
  EXPECT_EQ(map_info_line, "");
  EXPECT_FALSE(ENVI_info[11]);
}

TEST_F(EnviHeader, BandNameOfTheShownBand) {
  // Outside three-band mode, the name of band hsi_band_B is shown, and the blanks before it are
  // kept.
  hsi_RGB_mode = false;
  hsi_band_B = 2;
  // The list begins on the line after the key, so the name includes both blanks that follow the
  // comma.
  read_header("band names = \n{blue,  green, red}\n");
  EXPECT_EQ(band_name, "  green");
  EXPECT_TRUE(ENVI_info[12]);

  // ENVI's own layout starts the line with a blank; GDAL's puts one name per line.
  read_header("band names = {\n blue, green, red}\n");
  EXPECT_EQ(band_name, " green");
  hsi_band_B = 1;
  read_header("band names = {\nBand 1,\nBand 2}\n");
  EXPECT_EQ(band_name, "Band 1");
  // With one name per line, band 2's name lies two lines below the key, beyond the one line that
  // is searched, so no name is found.
  hsi_band_B = 2;  // only the line after the key is searched
  read_header("band names = {\nBand 1,\nBand 2}\n");
  EXPECT_EQ(band_name, "");

  // reset_state brings back three-band mode, in which band names are skipped and flag 12 stays
  // off.
  reset_state();  // three-band mode: the names are not read
  read_header("band names = \n{blue, green, red}\n");
  EXPECT_EQ(band_name, "");
  EXPECT_FALSE(ENVI_info[12]);
}

// The parser reads over the settings it is given and touches none; its warnings and its refusal
// wait for the step that applies it.
TEST_F(EnviHeader, ParserTouchesNothingUntilApplied) {
  // "bands = 2000" gives one warning and "bands = 3" then takes its place; no global changes and
  // no message is posted until apply.
  const envi_header h = parse_envi_header(
      "samples = 48\nlines = 2\nbands = 2000\nbands = 3\nheader offset = 0\ndata type = 4\n"
      "interleave = bil\nwavelength = {450.0, 460.0, 470.0}\nmap info = {UTM, 1, 1, 500, 800, 5, "
      "5}\n",
      "given.hdr", envi_header_in_use());
  EXPECT_EQ(hsi_samples, 500);
  EXPECT_EQ(hsi_bands, 87);
  EXPECT_EQ(lambda_read->y[2], 0);
  EXPECT_TRUE(map_info_line.empty());
  EXPECT_TRUE(platform.p.messages.empty());
  EXPECT_TRUE(h.problems.empty());
  ASSERT_EQ(h.warnings.size(), 1u);
  EXPECT_NE(h.warnings[0].find("given.hdr gives 2000 bands"), std::string::npos);
  EXPECT_EQ(h.samples, 48);
  EXPECT_EQ(h.wavelengths[2], 460);

  // Applying writes every parsed value into the globals and posts the warning as one message.
  apply_envi_header(h);
  EXPECT_EQ(hsi_samples, 48);
  EXPECT_EQ(hsi_bands, 3);
  EXPECT_EQ(lambda_read->y[2], 460);
  EXPECT_EQ(map_ref_N, 800);
  EXPECT_EQ(platform.p.messages.size(), 1u);

  const envi_header refused =
      parse_envi_header("samples = 7\ninterleave = bip\n", "given.hdr", envi_header_in_use());
  ASSERT_EQ(refused.problems.size(), 1u);
  // A refused header throws and leaves in place the values applied before.
  EXPECT_THROW(apply_envi_header(refused), io_error);
  EXPECT_EQ(hsi_samples, 48);
}

// An image without a header has the layout of the settings, which describe little-endian samples:
// the byte order of the image read before is that image's.
TEST_F(EnviHeader, MissingHeaderChangesNothing) {
  // When there is no header, the byte order falls back to 0, while samples keep the settings'
  // value and no message is posted.
  hsi_byte_order = 1;
  Read_Envi_Header(dir.file("none.bil"));
  EXPECT_EQ(hsi_samples, 500);
  EXPECT_EQ(hsi_byte_order, 0);
  EXPECT_TRUE(platform.p.messages.empty());
}

// For the result image x.fit, a wavelength list alone neither sets flag_lambda nor gives any
// message.
TEST_F(EnviHeader, ResultImageSkipsTheXScaleCheck) {
  read_header(
      "samples = 4\nlines = 3\nbands = 2\nheader offset = 0\ndata type = 4\ninterleave = bil\n"
      "wavelength = {450.0, 460.0}\n");
  EXPECT_FALSE(flag_lambda);
  EXPECT_TRUE(platform.p.messages.empty());
}

class XScale : public image_test {
 protected:
  // Two bands at `first` and `first + 10`, each with bandwidth 5, read with `factor`; flags 8 and
  // 9 mark both lists as given.
  void prepare(double first, float factor) {
    hsi_bands = Nchannels = 2;
    lambda_read->y[1] = first;
    lambda_read->y[2] = first + 10;
    FWHM->y[1] = 5;
    FWHM->y[2] = 5;
    hsi_lambda_factor = factor;
    ENVI_info[8] = ENVI_info[9] = true;
  }
};

const std::string message_1 =
    "Wrong x scale was corrected. Check x scale and y scale in \"Options - 2D\".";
const std::string message_2 =
    "Wavelengths of ENVI header are outside valid range, thus wavelengths are taken from file "
    "lambda.txt. Check \"Options - 2D - x scale\".";

TEST_F(XScale, MicrometersBecomeNanometers) {
  // 0.45 µm times 1000 is 450 nm, within the valid range. The bandwidths are scaled too, 5
  // becoming 5000, and the factor stays 1000.
  prepare(to_single(0.45), 1000);
  adjust_x_scales("a.bil");
  EXPECT_TRUE(flag_lambda);
  EXPECT_NEAR(lambda_read->y[1], 450, 1e-4);
  EXPECT_EQ(FWHM->y[1], 5000);
  EXPECT_EQ(hsi_lambda_factor, 1000.0f);
  EXPECT_TRUE(platform.p.messages.empty());
}

TEST_F(XScale, WrongFactorIsUndone) {
  // 450 times 1000 is out of range, so the factor is undone to 1, the values stay in nanometres,
  // and one warning is posted.
  prepare(450, 1000);
  adjust_x_scales("a.bil");
  EXPECT_TRUE(flag_lambda);
  EXPECT_EQ(lambda_read->y[1], 450);
  EXPECT_EQ(FWHM->y[2], 5);
  EXPECT_EQ(hsi_lambda_factor, 1.0f);
  ASSERT_EQ(platform.p.messages.size(), 1u);
  EXPECT_EQ(platform.p.messages[0].caption, "WARNING");
  EXPECT_EQ(platform.p.messages[0].kind, message_kind::warning);
  EXPECT_EQ(platform.p.messages[0].text, message_1);
}

TEST_F(XScale, OutsideTheValidRange) {
  // 4500 is out of range even with factor 1, so flag_lambda is cleared and the wavelengths come
  // from lambda.txt.
  prepare(4500, 1);
  flag_lambda = true;
  adjust_x_scales("a.bil");
  EXPECT_FALSE(flag_lambda);
  EXPECT_EQ(message_texts(), std::vector<std::string>{message_2});
}

// A header without wavelengths says so, whatever the values at hand (those of the last spectrum
// file read) are; they are not judged as its wavelengths.
TEST_F(XScale, MissingListsAreReported) {
  const struct values_at_hand {
    double first;
    float factor;
  } cases[] = {{450, 1}, {4500, 1}, {0, 1}, {450, 1000}};
  for (const values_at_hand& c : cases) {
    SCOPED_TRACE(c.first);
    reset_state();
    platform.p.messages.clear();
    prepare(c.first, c.factor);
    // The header has no wavelength or fwhm key. The image is a.bil, not a result image, so
    // adjust_x_scales runs.
    write_header("a.hdr",
                 "samples = 5\r\nlines = 3\r\nbands = 2\r\nheader offset = 0\r\ndata type = "
                 "4\r\ninterleave = bil\r\n");
    Read_Envi_Header(dir.file("a.bil"));
    EXPECT_FALSE(flag_lambda);
    EXPECT_EQ(hsi_lambda_factor, c.factor);
    EXPECT_EQ(message_texts(),
              (std::vector<std::string>{
                  "Could not read wavelengths from ENVI header: it holds none, thus wavelengths "
                  "are taken from \"Options - Data format\"",
                  "Could not read bandwidths from ENVI header, thus bandwidths are taken from "
                  "\"Options - Data format\""}));
  }
}

// When the image reopened is last_image_file, the wrong factor is still undone, but silently. With
// flag 9 off, no bandwidth message is given either.
TEST_F(XScale, ReopeningTheLastImageGivesNoWarnings) {
  prepare(450, 1000);
  last_image_file = "a.bil";
  ENVI_info[9] = false;
  adjust_x_scales("a.bil");
  EXPECT_TRUE(flag_lambda);
  EXPECT_EQ(hsi_lambda_factor, 1.0f);
  EXPECT_TRUE(platform.p.messages.empty());
}

// The table has five lines above the rows. Wavelengths are printed as 450.3 and 1000. With fl_fwhm
// the third column is FWHM to one decimal; without it, the heading reads "wavelength" and every
// row shows 3.00.
TEST_F(EnviHeader, WavelengthTable) {
  hsi_bands = Nchannels = 2;
  lambda_read->y[1] = 450.25;
  lambda_read->y[2] = 1000.4;
  FWHM->y[1] = 10.25;
  FWHM->y[2] = 12;
  fl_fwhm = true;
  save_wavelengths("scene.bil");
  // The table lies under the program folder, which the fixture set to the temporary folder.
  EXPECT_EQ(lambda_table_file(), dir.path() + "/data/resample/lambda.txt");
  EXPECT_EQ(read_file(lambda_table_file()),
            "This file was created by KEMU-2D\r\n" + version_text +
                "\r\n\r\nInput image: scene.bil\r\nband\twavel.\tFWHM\r\n"
                "1\t450.3\t10.3\r\n2\t1000\t12.0\r\n\r\n");
  fl_fwhm = false;
  save_wavelengths("scene.bil");
  EXPECT_EQ(read_file(lambda_table_file()),
            "This file was created by KEMU-2D\r\n" + version_text +
                "\r\n\r\nInput image: scene.bil\r\nband\twavelength\r\n"
                "1\t450.3\t3.00\r\n2\t1000\t3.00\r\n\r\n");
}

// The model input spectra that the new grid loads (a grid that does not load stops the run).
void name_flat_input_spectra() {
  // All 30 model input spectra name the same test file, so loading the new grid finds every input
  // and the run is not stopped.
  for (Attr_spec* r :
       {offset,    scale,     noise,     E0,        aO2,   aO3, aWV, aW,  dawdT,     aP[0],
        aP[1],     aP[2],     aP[3],     aP[4],     aP[5], aD,  aY,  bbL, albedo[0], albedo[1],
        albedo[2], albedo[3], albedo[4], albedo[5], Rnw,   Ed,  Ls,  Kd,  R,         gew})
    r->FName = testing::test_data("spectra/flat_300_950.txt");
}

// The header's wavelengths become the grid through the wavelength table.
TEST_F(EnviHeader, WavelengthsBecomeTheGrid) {
  // The input spectra must be named before the header is read, because the grid change loads them.
  name_flat_input_spectra();
  write_header("scene.hdr",
               "ENVI\nsamples = 4\nlines = 3\nbands = 3\nheader offset = 0\ndata type = 4\n"
               "interleave = bil\nwavelength units = Nanometers\n"
               "wavelength = {\n 450.0, 460.0, 470.0}\n");
  Read_Envi_Header(dir.file("scene.bil"));
  EXPECT_TRUE(flag_lambda);
  // x_axis reads the table written by save_wavelengths: 5 heading lines (title, version, blank,
  // input image, column names), x from the wavelength column 2, y from column 3.
  EXPECT_TRUE(fl_x_file);
  EXPECT_EQ(x_axis->FName, lambda_table_file());
  EXPECT_EQ(x_axis->Header, 5);
  EXPECT_EQ(x_axis->XColumn, 2);
  EXPECT_EQ(x_axis->YColumn, 3);
  EXPECT_EQ(Nchannels, 3);
  EXPECT_EQ(x_axis->y[1], 450);
  EXPECT_EQ(x_axis->y[3], 470);
  // The grid is in place, and no spectra are held.
  EXPECT_EQ(nspectra, 0);
  // Only the missing bandwidths are reported.
  EXPECT_EQ(platform.p.messages.size(), 1u);
}

// With bandwidths the grid and the bandwidths come from the wavelength table.
TEST_F(EnviHeader, WavelengthsAndBandwidthsBecomeTheGrid) {
  name_flat_input_spectra();
  write_header("scene.hdr",
               "ENVI\nsamples = 4\nlines = 3\nbands = 3\nheader offset = 0\ndata type = 4\n"
               "interleave = bil\nwavelength units = Micrometers\n"
               "wavelength = {\n 0.4500, 0.4600, 0.4700}\nfwhm = {\n 0.0100, 0.0110, 0.0120}\n");
  // In micrometres, the factor of 1000 turns 0.45 into 450 and 0.01 into 10. The grid's range is
  // then 450 to 470, and no message is posted because both lists were given.
  Read_Envi_Header(dir.file("scene.bil"));
  EXPECT_TRUE(flag_lambda);
  EXPECT_TRUE(fl_fwhm);
  EXPECT_EQ(Nchannels, 3);
  const double wavelengths[3] = {450, 460, 470}, bandwidths[3] = {10, 11, 12};
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(x_axis->y[k], wavelengths[k - 1]);
    EXPECT_EQ(FWHM->y[k], bandwidths[k - 1]);
  }
  EXPECT_EQ(x_file_min, 450.0f);
  EXPECT_EQ(x_file_max, 470.0f);
  EXPECT_TRUE(platform.p.messages.empty());
}

}  // namespace
}  // namespace kemu
