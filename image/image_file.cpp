/*
 * Reads the samples of a hyperspectral image file for display, masking and single-pixel spectra.
 * import_RGB opens a buffered image_stream and fits the band numbers. It checks the layout, which
 * gives hsi_line_bytes. For every line it reads the display bands and the mask band through
 * lies_HSI_line into HSI_4, copies them into the planes of cube_RGB, and then builds mask_2D.
 * extract_spektrum instead reads one sample per band with an unbuffered stream. parse_image_line
 * and parse_pixel_spectrum apply the same layout arithmetic to bytes in memory without touching
 * state. hsi_stream is set only while import_RGB runs.
 */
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
image_cube cube_fitresult;

namespace {

// Brings every image global back to empty, so that after reset_state no planes, mask or line of an
// earlier image remain.
void reset_image_data() {
  cube_RGB.clear();
  mask_2D.clear();
  n_masked = 0;
  hsi_line_bytes = 0;
  HSI_4.clear();
  cube_fitresult.clear();
}
// The constant exists only so that the hook is registered when the program's static data is set
// up.
const bool hooked = add_reset_hook(reset_image_data);

// lies_HSI_line refuses to read while this is null; the scope in import_RGB sets it and clears it
// again.
image_stream* hsi_stream = nullptr;  // open only during import_RGB
// Reused across calls; resize keeps the capacity, so later lines of equal length allocate nothing.
std::vector<unsigned char> line_buffer;

}  // namespace

// Types 2 and 12 take two bytes, 3 and 4 take four; the 0 returned for any other type is what
// check_image_layout refuses.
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
  // b ends up least significant byte first whatever the file order, and memcpy then forms the
  // value on a little-endian host. Example: big-endian type 12 bytes 0x01 0x02 become b = {0x02,
  // 0x01}, giving 258.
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
    // Type 4 reaches this case and is taken as a 4-byte single.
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
  // Without stdio buffering, a seek and a small read do not fetch a whole buffer for every sample.
  if (!buffered) std::setvbuf(file_, nullptr, _IONBF, 0);
  // The size is the end offset. A throwing constructor runs no destructor, so the file has to be
  // closed here by hand.
  if (fseeko(file_, 0, SEEK_END) != 0 || (size_ = ftello(file_)) < 0) {
    std::fclose(file_);
    throw io_error("Cannot read image file " + path);
  }
}

image_stream::~image_stream() {
  std::fclose(file_);
}

// A short read counts as a failure just like a failed seek, so the target is never left partly
// filled without an error.
void image_stream::read(std::int64_t position, void* target, std::size_t bytes) {
  if (fseeko(file_, static_cast<off_t>(position), SEEK_SET) != 0 ||
      std::fread(target, 1, bytes, file_) != bytes)
    throw io_error("Error reading image file " + path_ + " at byte " + std::to_string(position));
}

// Plane varies fastest and sample slowest. Example: 3 samples, 2 lines, 4 planes: (1, 1, 2) gives
// (1·2 + 1)·4 + 2 = 14.
std::size_t image_cube::index(int x, int z, int p) const {
  if (x < 0 || x >= samples_) throw_index_error(x, 0, samples_ - 1);
  if (z < 0 || z >= lines_) throw_index_error(z, 0, lines_ - 1);
  if (p < 0 || p >= planes_) throw_index_error(p, 0, planes_ - 1);
  return (static_cast<std::size_t>(x) * lines_ + z) * planes_ + p;
}

void image_cube::resize(int samples, int lines, int planes, float value) {
  // Any size of zero or below empties all three, so samples(), lines() and planes() agree with
  // empty().
  if (samples <= 0 || lines <= 0 || planes <= 0) samples = lines = planes = 0;
  samples_ = samples;
  lines_ = lines;
  planes_ = planes;
  values_.assign(static_cast<std::size_t>(samples) * lines * planes, value);
}

// Only hsi_byte_order 1 counts as big-endian; any other value reads little-endian.
image_layout image_layout_in_use() {
  image_layout l;
  l.samples = hsi_samples;
  l.lines = hsi_lines;
  l.bands = hsi_bands;
  l.header_offset = hsi_header_offset;
  l.data_type = hsi_data_type;
  l.interleave = hsi_interleave;
  l.big_endian = hsi_byte_order == 1;
  l.scale_factor = hsi_scale_factor;
  return l;
}

std::int64_t check_image_layout(const image_layout& l, const std::string& path,
                                std::int64_t file_size) {
  const int s = sample_size(l.data_type);
  if (s == 0)
    throw io_error("Image file " + path + ": data type " + std::to_string(l.data_type) +
                   " cannot be read (1, 2, 3, 4 or 12)");
  const std::string size_text = std::to_string(l.samples) + " x " + std::to_string(l.lines) +
                                " pixels x " + std::to_string(l.bands) + " bands";
  // The band limit max_channels keeps band indexes within the program's spectrum arrays.
  if (l.samples < 1 || l.lines < 1 || l.bands < 1 || l.bands > max_channels)
    throw io_error("Image file " + path + ": the size " + size_text + " cannot be read");
  if (l.header_offset < 0 || l.header_offset > file_size)
    throw io_error("Image file " + path + ": the header offset of " +
                   std::to_string(l.header_offset) + " bytes lies outside the file of " +
                   std::to_string(file_size) + " bytes");
  // samples x lines x bands x sample size, with every step checked against 64 bits.
  constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max();
  std::int64_t needed = s;
  // Each factor is at least 1 here, so the division is defined. Example: type 4, 1000 x 1000 x 200
  // gives 4, 4000, 4e6, 8e8 bytes.
  for (std::int64_t factor :
       {std::int64_t{l.samples}, std::int64_t{l.lines}, std::int64_t{l.bands}}) {
    if (needed > limit / factor)
      throw io_error("Image file " + path + ": the size " + size_text + " is too large");
    needed *= factor;
  }
  // The offset is known to lie within the file, so this cannot be negative.
  const std::int64_t available = file_size - l.header_offset;
  if (available < needed)
    throw io_error("Image file " + path + " is shorter than its header says: " + size_text +
                   " need " + std::to_string(needed) + " bytes after the header offset of " +
                   std::to_string(l.header_offset) + ", the file holds " +
                   std::to_string(available));
  // The exact layout: bytes after the samples (GDAL and other writers may leave some) belong to
  // no line.
  return static_cast<std::int64_t>(l.samples) * s;
}

std::int64_t check_image_file(const std::string& path, std::int64_t file_size) {
  try {
    // Only io_error gets the note on where the layout came from; other exceptions pass unchanged.
    return check_image_layout(image_layout_in_use(), path, file_size);
  } catch (const io_error& e) {
    // The layout in use may be another than the user thinks of: say whose it is.
    throw io_error(std::string(e.what()) + " (" + layout_source_text(path) + ")");
  }
}

std::int64_t line_position(const image_layout& l, int b, int z) {
  const std::int64_t row = l.interleave == 1 ? static_cast<std::int64_t>(b - 1) * l.lines + z
                                             : static_cast<std::int64_t>(z) * l.bands + (b - 1);
  return l.header_offset + row * l.samples * sample_size(l.data_type);
}

std::int64_t sample_position(const image_layout& l, int b, int x, int z) {
  return line_position(l, b, z) + static_cast<std::int64_t>(x) * sample_size(l.data_type);
}

double sample_value(const image_layout& l, const unsigned char* p) {
  const double v = sample_at(p, l.data_type, l.big_endian);
  // The divisor is applied in double here, unlike decode_line, which rounds to single first.
  return l.scale_factor != 1 && l.scale_factor > 1e-12 ? v / l.scale_factor : v;
}

// values must hold l.samples floats. The caller's bytes must hold a whole line from line_position.
void decode_line(const image_layout& l, const unsigned char* bytes, float* values) {
  const int s = sample_size(l.data_type);
  for (int x = 0; x < l.samples; ++x) {
    // The sample is rounded to single precision before the scale, as the image holds it.
    values[x] = static_cast<float>(
        sample_at(bytes + static_cast<std::size_t>(x) * s, l.data_type, l.big_endian));
    if (l.scale_factor != 1 && l.scale_factor > 1e-12) values[x] = values[x] / l.scale_factor;
  }
}

std::vector<float> parse_image_line(const image_layout& l, std::string_view image, int b, int z) {
  // Checking the layout against the whole buffer first ensures that any line_position inside the
  // ranges lies within the bytes.
  check_image_layout(l, "in memory", static_cast<std::int64_t>(image.size()));
  if (b < 1 || b > l.bands) throw_index_error(b, 1, l.bands);
  if (z < 0 || z >= l.lines) throw_index_error(z, 0, l.lines - 1);
  std::vector<float> values(static_cast<std::size_t>(l.samples));
  decode_line(l, reinterpret_cast<const unsigned char*>(image.data()) + line_position(l, b, z),
              values.data());
  return values;
}

std::vector<double> parse_pixel_spectrum(const image_layout& l, std::string_view image, int x,
                                         int z) {
  check_image_layout(l, "in memory", static_cast<std::int64_t>(image.size()));
  if (x < 0 || x >= l.samples || z < 0 || z >= l.lines)
    throw range_error("Pixel (" + std::to_string(x) + ", " + std::to_string(z) +
                      ") lies outside the image");
  // Index 0 stays 0 so that index k is band k, as in spek.y.
  std::vector<double> values(static_cast<std::size_t>(l.bands) + 1);
  const auto* bytes = reinterpret_cast<const unsigned char*>(image.data());
  for (int k = 1; k <= l.bands; ++k)
    values[k] = sample_value(l, bytes + sample_position(l, k, x, z));
  return values;
}

bool pixel_used(int x, int z) {
  // The bounds come from mask_2D itself rather than hsi_*, so before create_mask or after a reset
  // every pixel reads as not used.
  if (x < 0 || z < 0 || x >= static_cast<int>(mask_2D.size())) return false;
  const line_bool& column = mask_2D[static_cast<std::size_t>(x)];
  return z < static_cast<int>(column.size()) && column[static_cast<std::size_t>(z)];
}

void lies_HSI_line(int b, int z) {
  if (!hsi_stream) throw io_error("No image file is open for reading");
  if (b < 1 || b > hsi_bands) throw_index_error(b, 1, hsi_bands);
  if (z < 0 || z >= hsi_lines) throw_index_error(z, 0, hsi_lines - 1);
  const image_layout l = image_layout_in_use();
  // hsi_line_bytes comes from check_image_file in import_RGB; the buffer holds exactly one line of
  // one band.
  line_buffer.resize(static_cast<std::size_t>(hsi_line_bytes));
  hsi_stream->read(line_position(l, b, z), line_buffer.data(), line_buffer.size());
  // Sized for four lines, but decode_line fills only the first hsi_samples values.
  HSI_4.resize(static_cast<std::size_t>(4) * hsi_samples);
  decode_line(l, line_buffer.data(), HSI_4.data());
}

void import_RGB() {
  const std::string& path = hsi_file->FName;
  image_stream stream(path, true);
  // Band numbers from the settings are fitted to the image before any of them is read.
  check_bands_preview();
  // Sets the line length that lies_HSI_line reads.
  hsi_line_bytes = check_image_file(path, stream.size());
  HSI_4.assign(static_cast<std::size_t>(4) * hsi_samples, 0.0f);
  cube_RGB.resize(hsi_samples, hsi_lines, 4);
  // Declared after stream, so it is destroyed first; hsi_stream is cleared even when a read throws
  // and never points at a closed stream.
  struct stream_scope {
    explicit stream_scope(image_stream* s) { hsi_stream = s; }
    ~stream_scope() { hsi_stream = nullptr; }
  } scope(&stream);
  auto to_plane = [](int p, int z) {
    for (int x = 0; x < hsi_samples; ++x) cube_RGB(x, z, p) = HSI_4[x];
  };
  for (int z = 0; z < hsi_lines; ++z) {
    // Blue is always read; in one-band mode its plane is copied into red and green, which shows
    // the band as grey.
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
    // Plane 3 holds the mask band, which create_mask compares with the limits.
    lies_HSI_line(hsi_band_mask, z);
    to_plane(3, z);
  }
  create_mask();
}

void extract_spektrum(Attr_spec& spek, int h, int v) {
  const std::string& path = hsi_file->FName;
  // Unbuffered, because each band needs one small read at a distant position.
  image_stream stream(path, false);
  // The file is checked before the pixel, so a wrong layout is reported even for a pixel inside.
  check_image_file(path, stream.size());
  if (h < 0 || h >= hsi_samples || v < 0 || v >= hsi_lines)
    throw range_error("Pixel (" + std::to_string(h) + ", " + std::to_string(v) +
                      ") lies outside image " + path + " of " + std::to_string(hsi_samples) +
                      " x " + std::to_string(hsi_lines) + " pixels");
  const image_layout l = image_layout_in_use();
  const int s = sample_size(l.data_type);
  // Four bytes is the largest sample_size.
  unsigned char sample[4];
  for (int k = 1; k <= hsi_bands; ++k) {
    stream.read(sample_position(l, k, h, v), sample, static_cast<std::size_t>(s));
    spek.y[k] = sample_value(l, sample);
  }
  flag_from_image = true;
}

void create_mask() {
  check_bands_preview();
  // Sizes of zero or below give an empty mask instead of a huge allocation.
  mask_2D.assign(static_cast<std::size_t>(std::max(hsi_samples, 0)),
                 line_bool(static_cast<std::size_t>(std::max(hsi_lines, 0)), false));
  n_masked = 0;
  for (int x = 0; x < hsi_samples; ++x)
    for (int z = 0; z < hsi_lines; ++z) {
      // cube_RGB must already have hsi_samples x hsi_lines x 4 values, as import_RGB leaves it;
      // otherwise operator() throws a range error.
      const float v = cube_RGB(x, z, 3);
      // A NaN fails both comparisons and is masked. Example: limits 0 and 1000, value 1200: not
      // used, n_masked grows by one.
      const bool used = mask_min <= v && v <= mask_max;
      mask_2D[x][z] = used;
      if (!used) ++n_masked;
    }
}

}  // namespace kemu
