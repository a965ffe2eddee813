#include "image/image_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "core/errors.h"
#include "image/envi_header.h"

namespace kemu {

image_cube cube_RGB;
frame_bool mask_2D;
int n_masked = 0;
std::int64_t hsi_line_bytes = 0;
line_single HSI_4;
cube_single cube_fitresult;

namespace {

void reset_image_data() {
  cube_RGB.clear();
  mask_2D.clear();
  n_masked = 0;
  hsi_line_bytes = 0;
  HSI_4.clear();
  cube_fitresult.clear();
}
const bool hooked = add_reset_hook(reset_image_data);

bool scaled() {
  return hsi_scale_factor != 1 && hsi_scale_factor > 1e-12;
}

image_stream* hsi_stream = nullptr;  // open only during import_RGB
std::vector<unsigned char> line_buffer;

// Row of line z of band b among the rows of hsi_line_bytes.
std::int64_t row_of(int b, int z) {
  if (hsi_interleave == 1) return static_cast<std::int64_t>(b - 1) * hsi_lines + z;
  return static_cast<std::int64_t>(z) * hsi_bands + (b - 1);
}

}  // namespace

int sample_size(int data_type) {
  switch (data_type) {
    case 1:
      return 1;
    case 2:
    case 12:
      return 2;
    case 3:
    case 4:
      return 4;
    default:
      return 0;
  }
}

double sample_at(const unsigned char* p, int data_type, bool big_endian) {
  unsigned char b[4];
  const int s = sample_size(data_type);
  for (int i = 0; i < s; ++i) b[i] = big_endian ? p[s - 1 - i] : p[i];
  switch (data_type) {
    case 1:
      return b[0];
    case 2: {
      std::int16_t v;
      std::memcpy(&v, b, 2);
      return v;
    }
    case 12: {
      std::uint16_t v;
      std::memcpy(&v, b, 2);
      return v;
    }
    case 3: {
      std::int32_t v;
      std::memcpy(&v, b, 4);
      return v;
    }
    default: {
      float v;
      std::memcpy(&v, b, 4);
      return v;
    }
  }
}

image_stream::image_stream(const std::string& path, bool buffered) : path_(path) {
  // A folder opens for reading on some systems, and its size reads as the largest offset.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    throw io_error("Cannot open image file " + path + ": it is a folder");
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) throw io_error("Cannot open image file " + path + ": " + std::strerror(errno));
  if (!buffered) std::setvbuf(file_, nullptr, _IONBF, 0);
  if (fseeko(file_, 0, SEEK_END) != 0 || (size_ = ftello(file_)) < 0) {
    std::fclose(file_);
    throw io_error("Cannot read image file " + path);
  }
}

image_stream::~image_stream() {
  std::fclose(file_);
}

void image_stream::read(std::int64_t position, void* target, std::size_t bytes) {
  if (fseeko(file_, static_cast<off_t>(position), SEEK_SET) != 0 ||
      std::fread(target, 1, bytes, file_) != bytes)
    throw io_error("Error reading image file " + path_ + " at byte " + std::to_string(position));
}

std::size_t image_cube::index(int x, int z, int p) const {
  if (x < 0 || x >= samples_) throw_index_error(x, 0, samples_ - 1);
  if (z < 0 || z >= lines_) throw_index_error(z, 0, lines_ - 1);
  if (p < 0 || p >= planes_) throw_index_error(p, 0, planes_ - 1);
  return (static_cast<std::size_t>(x) * lines_ + z) * planes_ + p;
}

void image_cube::resize(int samples, int lines, int planes) {
  if (samples <= 0 || lines <= 0 || planes <= 0) samples = lines = planes = 0;
  samples_ = samples;
  lines_ = lines;
  planes_ = planes;
  values_.assign(static_cast<std::size_t>(samples) * lines * planes, 0.0f);
}

std::int64_t check_image_file(const std::string& path, std::int64_t file_size) {
  const int s = sample_size(hsi_data_type);
  if (s == 0)
    throw io_error("Image file " + path + ": data type " + std::to_string(hsi_data_type) +
                   " cannot be read (1, 2, 3, 4 or 12)");
  if (hsi_samples < 1 || hsi_lines < 1 || hsi_bands < 1 || hsi_bands > max_channels)
    throw io_error("Image file " + path + ": the size " + std::to_string(hsi_samples) + " x " +
                   std::to_string(hsi_lines) + " pixels x " + std::to_string(hsi_bands) +
                   " bands cannot be read");
  if (hsi_header_offset < 0 || hsi_header_offset > file_size)
    throw io_error("Image file " + path + ": the header offset of " +
                   std::to_string(hsi_header_offset) + " bytes lies outside the file of " +
                   std::to_string(file_size) + " bytes");
  // samples x lines x bands x sample size, with every step checked against 64 bits.
  constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max();
  std::int64_t needed = s;
  for (std::int64_t factor :
       {std::int64_t{hsi_samples}, std::int64_t{hsi_lines}, std::int64_t{hsi_bands}}) {
    if (needed > limit / factor)
      throw io_error("Image file " + path + ": the size " + std::to_string(hsi_samples) + " x " +
                     std::to_string(hsi_lines) + " pixels x " + std::to_string(hsi_bands) +
                     " bands is too large");
    needed *= factor;
  }
  const std::int64_t available = file_size - hsi_header_offset;
  if (available < needed)
    throw io_error(
        "Image file " + path + " is shorter than its header says: " + std::to_string(hsi_samples) +
        " x " + std::to_string(hsi_lines) + " pixels x " + std::to_string(hsi_bands) +
        " bands need " + std::to_string(needed) + " bytes after the header offset of " +
        std::to_string(hsi_header_offset) + ", the file holds " + std::to_string(available));
  // The exact layout: bytes after the samples (GDAL and other writers may leave some) belong to
  // no line.
  return static_cast<std::int64_t>(hsi_samples) * s;
}

bool pixel_used(int x, int z) {
  if (x < 0 || z < 0 || x >= static_cast<int>(mask_2D.size())) return false;
  const line_bool& column = mask_2D[static_cast<std::size_t>(x)];
  return z < static_cast<int>(column.size()) && column[static_cast<std::size_t>(z)];
}

void lies_HSI_line(int b, int z) {
  if (!hsi_stream) throw io_error("No image file is open for reading");
  if (b < 1 || b > hsi_bands) throw_index_error(b, 1, hsi_bands);
  if (z < 0 || z >= hsi_lines) throw_index_error(z, 0, hsi_lines - 1);
  line_buffer.resize(static_cast<std::size_t>(hsi_line_bytes));
  hsi_stream->read(hsi_header_offset + row_of(b, z) * hsi_line_bytes, line_buffer.data(),
                   line_buffer.size());
  const int s = sample_size(hsi_data_type);
  const bool big_endian = hsi_byte_order == 1;
  HSI_4.resize(static_cast<std::size_t>(4) * hsi_samples);
  for (int x = 0; x < hsi_samples; ++x)
    HSI_4[x] = static_cast<float>(
        sample_at(line_buffer.data() + static_cast<std::size_t>(x) * s, hsi_data_type, big_endian));
  if (scaled())
    for (int x = 0; x < hsi_samples; ++x) HSI_4[x] = HSI_4[x] / hsi_scale_factor;
}

void import_RGB() {
  const std::string& path = hsi_file->FName;
  image_stream stream(path, true);
  // Band numbers from the settings are fitted to the image before any of them is read.
  check_bands_preview();
  hsi_line_bytes = check_image_file(path, stream.size());
  HSI_4.assign(static_cast<std::size_t>(4) * hsi_samples, 0.0f);
  cube_RGB.resize(hsi_samples, hsi_lines, 4);
  struct stream_scope {
    explicit stream_scope(image_stream* s) { hsi_stream = s; }
    ~stream_scope() { hsi_stream = nullptr; }
  } scope(&stream);
  auto to_plane = [](int p, int z) {
    for (int x = 0; x < hsi_samples; ++x) cube_RGB(x, z, p) = HSI_4[x];
  };
  for (int z = 0; z < hsi_lines; ++z) {
    lies_HSI_line(hsi_band_B, z);
    to_plane(2, z);
    if (hsi_RGB_mode) {
      lies_HSI_line(hsi_band_G, z);
      to_plane(1, z);
      lies_HSI_line(hsi_band_R, z);
      to_plane(0, z);
    } else {
      for (int x = 0; x < hsi_samples; ++x)
        cube_RGB(x, z, 1) = cube_RGB(x, z, 0) = cube_RGB(x, z, 2);
    }
    lies_HSI_line(hsi_band_mask, z);
    to_plane(3, z);
  }
  create_mask();
}

void extract_spektrum(Attr_spec& spek, int h, int v) {
  const std::string& path = hsi_file->FName;
  image_stream stream(path, false);
  check_image_file(path, stream.size());
  if (h < 0 || h >= hsi_samples || v < 0 || v >= hsi_lines)
    throw range_error("Pixel (" + std::to_string(h) + ", " + std::to_string(v) +
                      ") lies outside image " + path + " of " + std::to_string(hsi_samples) +
                      " x " + std::to_string(hsi_lines) + " pixels");
  const int s = sample_size(hsi_data_type);
  const bool big_endian = hsi_byte_order == 1;
  const std::int64_t samples = hsi_samples, lines = hsi_lines, bands = hsi_bands;
  unsigned char sample[4];
  for (int k = 1; k <= hsi_bands; ++k) {
    const std::int64_t index = hsi_interleave == 1 ? (k - 1) * samples * lines + v * samples + h
                                                   : v * bands * samples + (k - 1) * samples + h;
    stream.read(hsi_header_offset + s * index, sample, static_cast<std::size_t>(s));
    double value = sample_at(sample, hsi_data_type, big_endian);
    if (scaled()) value = value / hsi_scale_factor;
    spek.y[k] = value;
  }
  flag_from_image = true;
}

void create_mask() {
  check_bands_preview();
  mask_2D.assign(static_cast<std::size_t>(std::max(hsi_samples, 0)),
                 line_bool(static_cast<std::size_t>(std::max(hsi_lines, 0)), false));
  n_masked = 0;
  for (int x = 0; x < hsi_samples; ++x)
    for (int z = 0; z < hsi_lines; ++z) {
      const float v = cube_RGB(x, z, 3);
      const bool used = mask_min <= v && v <= mask_max;
      mask_2D[x][z] = used;
      if (!used) ++n_masked;
    }
}

}  // namespace kemu
