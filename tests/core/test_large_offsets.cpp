// Images beyond 2 GiB and 4 GiB read correctly in the 32-bit build as well: offsets must not be
// truncated to 32 bits anywhere between the stream and the kernel.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/support/test_support.h"

namespace kemu {
namespace {

static_assert(sizeof(off_t) == 8, "file offsets must be 64-bit in every build");
static_assert(sizeof(std::streamoff) == 8, "stream offsets must be 64-bit in every build");

constexpr std::int64_t GiB = std::int64_t{1} << 30;

// Marker bytes just past 2 GiB (signed 32-bit overflow) and past 4 GiB (unsigned wrap-around).
struct marker {
  std::int64_t offset;
  char byte;
};
constexpr marker markers[] = {{2 * GiB + 17, 'A'}, {4 * GiB + 3, 'B'}, {5 * GiB - 1, 'C'}};
constexpr std::int64_t file_size = 5 * GiB;

class LargeOffsets : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("large.bin");
    std::error_code ec;
    { std::ofstream create(path_, std::ios::binary); }
    std::filesystem::resize_file(path_, static_cast<std::uintmax_t>(file_size), ec);
    struct stat st {};
    // A file system without holes would have to store 5 GiB of zeros: not worth a test run.
    if (ec || ::stat(path_.c_str(), &st) != 0 ||
        static_cast<std::int64_t>(st.st_blocks) * 512 > 64 * 1024 * 1024) {
      std::filesystem::remove(path_, ec);
      GTEST_SKIP() << "the file system does not keep a sparse 5 GiB file";
    }
    std::fstream out(path_, std::ios::binary | std::ios::in | std::ios::out);
    for (const marker& m : markers) {
      out.seekp(m.offset);
      out.put(m.byte);
    }
    out.close();
    ASSERT_FALSE(out.fail()) << "writing the markers of " << path_;
  }

  testing::temp_folder dir_;
  std::string path_;
};

TEST_F(LargeOffsets, SizeAndStreamsSeeAllOfTheFile) {
  EXPECT_EQ(std::filesystem::file_size(path_), static_cast<std::uintmax_t>(file_size));

  std::ifstream in(path_, std::ios::binary);
  in.seekg(0, std::ios::end);
  EXPECT_EQ(static_cast<std::int64_t>(in.tellg()), file_size);
  for (const marker& m : markers) {
    in.seekg(m.offset);
    char c = 0;
    in.get(c);
    ASSERT_TRUE(in.good()) << "reading offset " << m.offset;
    EXPECT_EQ(c, m.byte) << "offset " << m.offset;
    EXPECT_EQ(static_cast<std::int64_t>(in.tellg()), m.offset + 1);
  }
  // A byte of the hole just before a marker reads as zero, so the seek did not land elsewhere.
  in.seekg(markers[0].offset - 1);
  EXPECT_EQ(in.get(), 0);
}

TEST_F(LargeOffsets, CStdioSeeksBeyondFourGiB) {
  std::FILE* f = std::fopen(path_.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  for (const marker& m : markers) {
    ASSERT_EQ(::fseeko(f, static_cast<off_t>(m.offset), SEEK_SET), 0) << "offset " << m.offset;
    EXPECT_EQ(std::fgetc(f), static_cast<unsigned char>(m.byte)) << "offset " << m.offset;
    EXPECT_EQ(static_cast<std::int64_t>(::ftello(f)), m.offset + 1);
  }
  // Relative seeks across the 4 GiB boundary.
  ASSERT_EQ(::fseeko(f, static_cast<off_t>(markers[0].offset), SEEK_SET), 0);
  ASSERT_EQ(::fseeko(f, static_cast<off_t>(markers[1].offset - markers[0].offset), SEEK_CUR), 0);
  EXPECT_EQ(std::fgetc(f), static_cast<unsigned char>(markers[1].byte));
  std::fclose(f);
}

}  // namespace
}  // namespace kemu
