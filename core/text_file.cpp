#include "core/text_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/errors.h"

namespace kemu {

namespace {
constexpr size_t buffer_size = 1 << 16;

std::string with_reason(std::string text, int err) {
  if (err != 0) {
    text += ": ";
    text += std::strerror(err);
  }
  return text;
}

std::size_t system_write(const void* data, std::size_t size, std::FILE* file) {
  return std::fwrite(data, 1, size, file);
}
int system_link(const std::string& existing, const std::string& new_name) {
  std::error_code ec;
  std::filesystem::create_hard_link(existing, new_name, ec);
  return ec.value();
}
int system_rename(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::rename(from, to, ec);
  return ec.value();
}

// The file that a path leads to through its symbolic links (also when the last one dangles).
std::string link_target(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path p = path;
  std::error_code ec;
  for (int hops = 0; hops < 40 && fs::is_symlink(p, ec); ++hops) {
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) break;
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return p.string();
}

bool write_protected(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  return !ec && fs::is_regular_file(st) &&
         (st.permissions() & fs::perms::owner_write) == fs::perms::none;
}
}  // namespace

file_system_calls& writer_calls() {
  static file_system_calls calls{system_write, system_link, system_rename};
  return calls;
}

bool write_protected_file(const std::string& path) {
  return write_protected(link_target(path));
}

// ---- text_reader ----

text_reader::~text_reader() {
  close();
}

void text_reader::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  pos_ = len_ = 0;
}

bool text_reader::open(const std::string& path) {
  close();
  path_ = path;
  line_ = 0;
  mode_ = ends_ == line_ends::each_line ? line_end::lf : line_end::unknown;
  std::error_code ec;
  // fopen succeeds on a folder under POSIX; reading it would only fail later.
  if (std::filesystem::is_directory(path, ec)) return false;
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) return false;
  buf_.resize(buffer_size);
  return true;
}

void text_reader::open_text(std::string text, std::string name) {
  close();
  path_ = std::move(name);
  line_ = 0;
  mode_ = ends_ == line_ends::each_line ? line_end::lf : line_end::unknown;
  // The whole text is one filled buffer with no file behind it.
  buf_.assign(text.begin(), text.end());
  len_ = buf_.size();
}

bool text_reader::fill() const {
  if (pos_ < len_) return true;
  if (!file_) return false;
  pos_ = 0;
  len_ = std::fread(buf_.data(), 1, buf_.size(), file_);
  if (len_ == 0 && std::ferror(file_))
    throw io_error(with_reason("Error reading file " + path_, errno));
  return len_ > 0;
}

bool text_reader::eof() const {
  return !fill();
}

std::string text_reader::read_line() {
  std::string line;
  if (!fill()) return line;
  ++line_;
  while (fill()) {
    // Copy the run up to the next CR or LF in one go.
    size_t run = pos_;
    while (run < len_ && buf_[run] != '\r' && buf_[run] != '\n') ++run;
    line.append(buf_.data() + pos_, run - pos_);
    pos_ = run;
    if (pos_ == len_) continue;
    const char c = buf_[pos_++];
    if (c == '\r') {
      if (ends_ == line_ends::each_line) {
        if (fill() && buf_[pos_] == '\n') ++pos_;
        return line;
      }
      switch (mode_) {
        case line_end::unknown:
          if (fill() && buf_[pos_] == '\n') {
            ++pos_;
            mode_ = line_end::crlf;
          } else {
            mode_ = line_end::cr;
          }
          return line;
        case line_end::cr:
          return line;
        case line_end::crlf:
          if (fill() && buf_[pos_] == '\n') {
            ++pos_;
            return line;
          }
          break;
        case line_end::lf:
          break;
      }
    } else if (mode_ == line_end::unknown || mode_ == line_end::lf) {
      mode_ = line_end::lf;
      return line;
    }
    line += c;
  }
  return line;
}

bool read_all_lines(const std::string& path, std::vector<std::string>& lines, line_ends ends) {
  text_reader r(ends);
  if (!r.open(path)) return false;
  lines.clear();
  while (!r.eof()) lines.push_back(r.read_line());
  return true;
}

std::vector<std::string> split_lines(std::string_view text, line_ends ends) {
  text_reader r(ends);
  r.open_text(std::string(text));
  std::vector<std::string> lines;
  while (!r.eof()) lines.push_back(r.read_line());
  return lines;
}

bool read_file_bytes(const std::string& path, std::string& bytes) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bytes.clear();
  char buf[buffer_size];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  const bool failed = std::ferror(f) != 0;
  const int err = errno;
  std::fclose(f);
  if (failed) throw io_error(with_reason("Error reading file " + path, err));
  return true;
}

// ---- text_writer ----

text_writer::text_writer(std::string path) : path_(std::move(path)), target_(link_target(path_)) {
  // Renaming over a write-protected file would replace what the user protected.
  if (write_protected(target_))
    throw io_error("Cannot write file " + path_ + ": the file is write-protected");
  // Exclusive creation, so that a leftover or foreign file of that name is never overwritten.
  for (int n = 0; n < 100 && !file_; ++n) {
    temp_ = target_ + (n == 0 ? std::string(".tmp") : ".tmp" + std::to_string(n));
    file_ = std::fopen(temp_.c_str(), "wbx");
    if (!file_ && errno != EEXIST) break;
  }
  if (!file_) {
    int err = errno;
    temp_.clear();
    throw io_error(with_reason("Cannot create file " + path_, err));
  }
}

text_writer::~text_writer() {
  if (file_) std::fclose(file_);
  if (!committed_ && !temp_.empty()) std::remove(temp_.c_str());
}

void text_writer::write(std::string_view s) {
  if (!file_ || write_errno_ != 0 || s.empty()) return;
  errno = 0;
  if (writer_calls().write(s.data(), s.size(), file_) != s.size())
    write_errno_ = errno ? errno : EIO;
}

void text_writer::write_line(std::string_view s) {
  write(s);
  write("\r\n");
}

void text_writer::fail_and_throw(const char* what, int err) {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  std::remove(temp_.c_str());
  temp_.clear();
  throw io_error(with_reason(what + path_, err));
}

void text_writer::complete() {
  if (completed_) return;
  if (!file_) throw io_error("Error writing file " + path_);
  if (write_errno_ != 0) fail_and_throw("Error writing file ", write_errno_);
  if (std::fflush(file_) != 0 || std::ferror(file_)) fail_and_throw("Error writing file ", errno);
  std::FILE* f = file_;
  file_ = nullptr;
  if (std::fclose(f) != 0) fail_and_throw("Error writing file ", errno);
  completed_ = true;
}

void text_writer::commit() {
  if (committed_) return;
  complete();
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status old = fs::status(target_, ec);
  if (!ec && fs::is_regular_file(old)) fs::permissions(temp_, old.permissions(), ec);
  if (const int err = writer_calls().rename(temp_, target_); err != 0)
    fail_and_throw("Cannot replace file ", err);
  committed_ = true;
}

void text_writer::commit_after_removing() {
  if (committed_) return;
  complete();
  std::remove(target_.c_str());
  commit();
}

line_file::~line_file() {
  if (file_) std::fclose(file_);
}

void line_file::open(const std::string& path) {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  path_ = path;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) throw io_error("Cannot create file " + path + ": " + std::strerror(errno));
}

void line_file::write(std::string_view s) {
  if (!file_) throw io_error("File not open: " + path_);
  // An empty text may have no data pointer at all; fwrite must not see it.
  if (!s.empty() && std::fwrite(s.data(), 1, s.size(), file_) != s.size())
    throw io_error("Error writing file " + path_ + ": " + std::strerror(errno));
}

void line_file::write_line(std::string_view s) {
  write(s);
  write("\r\n");
  if (std::fflush(file_) != 0)
    throw io_error("Error writing file " + path_ + ": " + std::strerror(errno));
}

void line_file::close() {
  if (!file_) return;
  std::FILE* f = file_;
  file_ = nullptr;
  if (std::fclose(f) != 0)
    throw io_error("Error writing file " + path_ + ": " + std::strerror(errno));
}

}  // namespace kemu
