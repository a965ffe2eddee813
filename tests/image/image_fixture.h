// Fixture of the image tests: the built-in state, a temporary program folder, a scripted platform
// that records the messages, writers of small raw images and their headers, and the shell commands
// through which GDAL's tools read the images back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/paths.h"
#include "core/platform.h"
#include "core/state.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/test_support.h"

namespace kemu::testing {

// The bytes of value v as a sample of ENVI data type `type`.
inline std::string sample_bytes(double v, int type, bool big_endian = false) {
  unsigned char b[4] = {0, 0, 0, 0};
  int n = 0;
  switch (type) {
    case 1: {
      const auto x = static_cast<std::uint8_t>(v);
      std::memcpy(b, &x, n = 1);
      break;
    }
    case 2: {
      const auto x = static_cast<std::int16_t>(v);
      std::memcpy(b, &x, n = 2);
      break;
    }
    case 12: {
      const auto x = static_cast<std::uint16_t>(v);
      std::memcpy(b, &x, n = 2);
      break;
    }
    case 3: {
      const auto x = static_cast<std::int32_t>(v);
      std::memcpy(b, &x, n = 4);
      break;
    }
    default: {
      const auto x = static_cast<float>(v);
      std::memcpy(b, &x, n = 4);
      break;
    }
  }
  std::string s(reinterpret_cast<char*>(b), static_cast<std::size_t>(n));
  if (big_endian) std::string(s.rbegin(), s.rend()).swap(s);
  return s;
}

// True when an executable `program` lies in one of the folders of PATH.
inline bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':'))
    if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// s in single quotes, as one word of a shell command.
inline std::string quoted(const std::string& s) {
  return "'" + s + "'";
}

// Standard output of a shell command; the test fails when it does not end with status 0.
inline std::string command_output(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) {
    ADD_FAILURE() << "cannot run " << command;
    return out;
  }
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  EXPECT_EQ(::pclose(p), 0) << command;
  return out;
}

class image_test : public state_test {
 protected:
  void SetUp() override {
    state_test::SetUp();
    saved_folder_ = program_folder;
    program_folder = dir.path() + "/";
  }
  void TearDown() override { program_folder = saved_folder_; }

  // Writes `text` as a header; lines end in LF unless another end is in the text.
  std::string write_header(const std::string& name, const std::string& text) {
    const std::string path = dir.file(name);
    write_file(path, text);
    return path;
  }
  // Raw image whose sample (x, z, b) is value(x, z, b), in the interleave of `bsq`.
  template <class F>
  std::string write_image(const std::string& name, int samples, int lines, int bands, int type,
                          bool bsq, F value, const std::string& prefix = "",
                          bool big_endian = false) {
    std::string bytes = prefix;
    if (bsq) {
      for (int b = 1; b <= bands; ++b)
        for (int z = 0; z < lines; ++z)
          for (int x = 0; x < samples; ++x) bytes += sample_bytes(value(x, z, b), type, big_endian);
    } else {
      for (int z = 0; z < lines; ++z)
        for (int b = 1; b <= bands; ++b)
          for (int x = 0; x < samples; ++x) bytes += sample_bytes(value(x, z, b), type, big_endian);
    }
    const std::string path = dir.file(name);
    write_file(path, bytes);
    return path;
  }
  std::vector<std::string> message_texts() const {
    std::vector<std::string> t;
    for (const auto& m : platform.p.messages) t.push_back(m.text);
    return t;
  }

  temp_folder dir;
  scoped_platform platform;

 private:
  std::string saved_folder_;
};

}  // namespace kemu::testing
