// The samples of a hyperspectral image file (BIL or BSQ, ENVI data types 1, 2, 3, 4, 12, byte order
// hsi_byte_order): one line of one band, the spectrum of one pixel, the four display planes and the
// mask of used pixels. Reads the image settings (hsi_*, mask_min/max) and hsi_file->FName; every
// sample read is divided by hsi_scale_factor unless that is 1 or not above 1e-12.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/state.h"

namespace kemu {

// A [samples][lines][planes] array of singles in one block.
class image_cube {
 public:
  void resize(int samples, int lines, int planes, float value = 0);  // every value `value`
  void clear() { resize(0, 0, 0); }
  int samples() const { return samples_; }
  int lines() const { return lines_; }
  int planes() const { return planes_; }
  bool empty() const { return values_.empty(); }
  // Value of plane p of pixel (x, z); an index outside is a reported range error.
  float& operator()(int x, int z, int p) { return values_[index(x, z, p)]; }
  float operator()(int x, int z, int p) const { return values_[index(x, z, p)]; }
  bool operator==(const image_cube&) const = default;

 private:
  std::size_t index(int x, int z, int p) const;
  int samples_ = 0, lines_ = 0, planes_ = 0;
  std::vector<float> values_;
};

// Bytes of one sample of an ENVI data type; 0 for a type that is not read.
int sample_size(int data_type);
// The sample at p of `data_type` (sample_size(data_type) bytes), big-endian when `big_endian`.
double sample_at(const unsigned char* p, int data_type, bool big_endian);

// A read-only image file, closed with the object. A folder, failing to open, to find its size or
// to read is a kemu::io_error naming the file (and the byte position of a failed read).
class image_stream {
 public:
  // `buffered` false for reads of single samples spread over the file.
  image_stream(const std::string& path, bool buffered);
  image_stream(const image_stream&) = delete;
  image_stream& operator=(const image_stream&) = delete;
  ~image_stream();
  std::int64_t size() const { return size_; }
  // `bytes` bytes from byte `position` into target.
  void read(std::int64_t position, void* target, std::size_t bytes);

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  std::int64_t size_ = 0;
};

// ---- image data (reset by reset_state) ----
// Display planes: 0 red band, 1 green band, 2 blue band, 3 mask band, after the y scale.
extern image_cube cube_RGB;
extern frame_bool mask_2D;           // [samples][lines], true = pixel used
extern int n_masked;                 // pixels not used
extern std::int64_t hsi_line_bytes;  // bytes of one line of one band
extern line_single HSI_4;            // the line last read by lies_HSI_line (hsi_samples values)
// Result of an image inversion: [samples][lines][hsi_bands_out]; band k - 1 holds the k-th fitted
// parameter, then the residual, then the iteration count.
extern image_cube cube_fitresult;

// How the samples of an image lie in its file: what the header and the settings say.
struct image_layout {
  int samples = 0, lines = 0, bands = 0, header_offset = 0;
  int data_type = 0;
  int interleave = 0;  // 0 BIL, 1 BSQ
  bool big_endian = false;
  float scale_factor = 1;  // every sample is divided by it unless it is 1 or not above 1e-12
};
// The layout of the image settings in use (hsi_*).
image_layout image_layout_in_use();
// Checks a layout against a file of file_size bytes, as check_image_file does.
std::int64_t check_image_layout(const image_layout& l, const std::string& path,
                                std::int64_t file_size);
// Byte position in the file of line z (0-based) of band b (1-based), and of its sample x.
std::int64_t line_position(const image_layout& l, int b, int z);
std::int64_t sample_position(const image_layout& l, int b, int x, int z);
// Line z of band b, and the spectrum of pixel (x, z) (index 1..bands), from the bytes of a whole
// image file: as lies_HSI_line and extract_spektrum read them, without touching any state. A layout
// the bytes do not hold is an io_error, a line, band or pixel outside a range_error.
std::vector<float> parse_image_line(const image_layout& l, std::string_view image, int b, int z);
std::vector<double> parse_pixel_spectrum(const image_layout& l, std::string_view image, int x,
                                         int z);

// Checks the image settings against the image file before anything is read: a supported data
// type, sizes that fit, a header offset inside the file and a file long enough for all samples.
// Returns the bytes of one line of one band (samples x sample size; bytes after the last sample
// are left out); a mismatch is a kemu::io_error naming the file and where its layout comes from
// (layout_source_text).
std::int64_t check_image_file(const std::string& path, std::int64_t file_size);

// Reads line z (0-based) of band b (1-based) into HSI_4; only while import_RGB has the file open.
void lies_HSI_line(int b, int z);
// Reads the four display planes of the image hsi_file->FName into cube_RGB and forms the mask.
// A missing or too short file is a kemu::io_error.
void import_RGB();
// Reads all bands of pixel (column h, line v) into spek.y[1..hsi_bands]; sets flag_from_image.
// A pixel outside the image is a kemu::range_error, a missing or too short file a kemu::io_error.
void extract_spektrum(Attr_spec& spek, int h, int v);
// Forms mask_2D and n_masked from plane 3 of cube_RGB: used when mask_min <= value <= mask_max.
void create_mask();

// True when pixel (x, z) exists in mask_2D and is used.
bool pixel_used(int x, int z);

}  // namespace kemu
