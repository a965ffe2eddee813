#include "core/text_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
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

// The file a writer replaces at `target`: a symbolic link there is replaced itself unless the
// writer follows links.
std::filesystem::file_status replaced_status(const std::string& target, bool follow_links,
                                             std::error_code& ec) {
  return follow_links ? std::filesystem::status(target, ec)
                      : std::filesystem::symlink_status(target, ec);
}

bool write_protected(const std::string& target, bool follow_links) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = replaced_status(target, follow_links, ec);
  return !ec && fs::is_regular_file(st) &&
         (st.permissions() & fs::perms::owner_write) == fs::perms::none;
}
}  // namespace

namespace {
std::string marked_name(const std::string& path, std::string_view mark, int n) {
  std::string name = path;
  name += mark;
  if (n > 0) name += std::to_string(n);
  return name;
}
}  // namespace

std::string temporary_name(const std::string& path, int n) {
  return marked_name(path, temporary_mark, n);
}

std::string set_aside_name(const std::string& path, int n) {
  return marked_name(path, set_aside_mark, n);
}

file_system_calls& writer_calls() {
  static file_system_calls calls{system_write, system_link, system_rename};
  return calls;
}

bool write_protected_file(const std::string& path) {
  return write_protected(link_target(path), true);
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

text_writer::text_writer(std::string path, symbolic_link links)
    : path_(std::move(path)), follows_links_(links == symbolic_link::followed) {
  target_ = follows_links_ ? link_target(path_) : path_;
  // Renaming over a write-protected file would replace what the user protected.
  if (write_protected(target_, follows_links_))
    throw io_error("Cannot write file " + path_ + ": the file is write-protected");
  // Exclusive creation, so that a leftover or foreign file of that name is never overwritten.
  int err = 0;
  for (int n = 0; n < max_temporaries && !file_; ++n) {
    temp_ = temporary_name(target_, n);
    const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      err = errno;
      if (err != EEXIST) break;
      continue;
    }
    // The lock, held until the temporary is renamed or removed, tells the file of a running writer
    // from one that a killed program left (remove_stale_temporaries). A file removed as stale just
    // before the lock was taken is created anew.
    struct stat st {};
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink == 0) {
      ::close(fd);
      --n;
      continue;
    }
    lock_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
      err = errno;
      ::close(fd);
      std::remove(temp_.c_str());
      release_lock();
      break;
    }
  }
  if (!file_) {
    temp_.clear();
    throw io_error(with_reason("Cannot create file " + path_, err));
  }
}

text_writer::~text_writer() {
  if (file_) std::fclose(file_);
  if (!committed_ && !temp_.empty()) std::remove(temp_.c_str());
  release_lock();
}

void text_writer::release_lock() {
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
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
  release_lock();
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
  const fs::file_status old = replaced_status(target_, follows_links_, ec);
  if (!ec && fs::is_regular_file(old)) fs::permissions(temp_, old.permissions(), ec);
  if (const int err = writer_calls().rename(temp_, target_); err != 0)
    fail_and_throw("Cannot replace file ", err);
  committed_ = true;
  release_lock();
}

void text_writer::commit_after_removing() {
  if (committed_) return;
  complete();
  std::remove(target_.c_str());
  commit();
}

void remove_stale_temporaries(const std::string& path) {
  for (int n = 0; n < max_temporaries; ++n) {
    const std::string temp = temporary_name(path, n);
    const int fd = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    // Unlocked, the file has no writer; it is removed only while it is still the file opened.
    struct stat held {};
    struct stat named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        held.st_nlink > 0 && ::lstat(temp.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
      ::unlink(temp.c_str());
    ::close(fd);
  }
}

namespace {

// Why a previous file stays set aside, for the message of the error that left it there.
std::string still_set_aside_text(const std::string& name, const std::string& aside, int err) {
  return "The earlier " + name + " could not be put back (" + std::strerror(err) +
         "): it lies at " + aside + ", and the next run of the same result puts it back first.";
}

bool name_free(const std::string& name) {
  struct stat st {};
  return ::lstat(name.c_str(), &st) != 0 && errno == ENOENT;
}

bool same_inode(const struct stat& a, const std::string& name) {
  struct stat st {};
  return ::lstat(name.c_str(), &st) == 0 && st.st_dev == a.st_dev && st.st_ino == a.st_ino;
}

// The previous file of a name, set aside while the files of a result are replaced
// (commit_together): as a second name of the file, so that the name keeps it meanwhile, or moved
// there when it is to leave its name or the file system has no second names. Locked while set
// aside, so that no other run puts it back meanwhile (put_back_set_aside).
class kept_file {
 public:
  // Set aside under set_aside_name(name, n). Throws io_error when the file cannot be kept;
  // nothing has changed then.
  kept_file(std::string name, int n, bool leave) : name_(std::move(name)) {
    struct stat st {};
    if (::lstat(name_.c_str(), &st) != 0) {
      const int err = errno;
      if (err == ENOENT) return;
      throw io_error(with_reason("Cannot keep the previous file " + name_, err));
    }
    if (S_ISDIR(st.st_mode)) throw io_error("Cannot replace " + name_ + ": it is a folder");
    // The lock comes before the second name, which shares it as a name of the same file. A file
    // that another program holds locked is not waited for.
    if (S_ISREG(st.st_mode)) {
      lock_ = ::open(name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (lock_ >= 0) ::flock(lock_, LOCK_EX | LOCK_NB);
    }
    kept_ = set_aside_name(name_, n);
    if (const int err = keep_under(kept_, leave); err != 0) {
      kept_.clear();
      release_lock();
      throw io_error(with_reason("Cannot keep the previous file " + name_, err));
    }
  }
  kept_file(const kept_file&) = delete;
  kept_file& operator=(const kept_file&) = delete;
  // All new files are in place: the previous one is no longer needed.
  ~kept_file() {
    if (!kept_.empty()) ::unlink(kept_.c_str());
    release_lock();
  }

  // The previous file takes its name again; `replaced` tells whether a new file took the name
  // meanwhile (it is removed where there was no previous file). Says where a previous file lies
  // that cannot take its name again ("" when none).
  std::string put_back(bool replaced) {
    std::string left;
    if (kept_.empty()) {
      if (replaced) ::unlink(name_.c_str());
    } else if (replaced || moved_) {
      if (const int err = writer_calls().rename(kept_, name_); err != 0) {
        // The new file would stand beside the earlier ones put back: the name is left free.
        if (replaced) ::unlink(name_.c_str());
        left = still_set_aside_text(name_, kept_, err);
      }
    } else {
      ::unlink(kept_.c_str());
    }
    // One that cannot take its name again stays set aside for the next run.
    kept_.clear();
    return left;
  }

 private:
  // 0, EEXIST when `kept` is taken, or another errno value.
  int keep_under(const std::string& kept, bool leave) {
    const file_system_calls& calls = writer_calls();
    if (!leave) {
      const int err = calls.link(name_, kept);
      if (err == 0 || err == EEXIST) return err;
    }
    // A rename replaces what it finds: only a free name is taken.
    if (!name_free(kept)) return EEXIST;
    const int err = calls.rename(name_, kept);
    moved_ = err == 0;
    return err;
  }
  void release_lock() {
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
  }

  std::string name_, kept_;  // kept_ empty: no previous file (any more)
  bool moved_ = false;       // the previous file left its name
  int lock_ = -1;
};

bool later(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// The file last set aside for a name (by its change time, which setting aside renews), or the one
// of number `only`, unless a running program holds one of them; locked while the object lives.
class set_aside_file {
 public:
  explicit set_aside_file(std::string name, int only = -1) : name_(std::move(name)) {
    for (int n = 0; n < max_temporaries; ++n) {
      const std::string aside = set_aside_name(name_, n);
      struct stat st {};
      if (::lstat(aside.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
        continue;
      int fd = -1;
      if (S_ISREG(st.st_mode)) {
        fd = ::open(aside.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
          ::close(fd);
          busy_ = true;
          continue;
        }
      }
      if ((only >= 0 && n != only) || (!path_.empty() && !later(st.st_ctim, st_.st_ctim))) {
        if (fd >= 0) ::close(fd);
        continue;
      }
      release_lock();
      path_ = aside;
      number_ = n;
      st_ = st;
      lock_ = fd;
    }
    if (busy_) {
      release_lock();
      path_.clear();
    }
  }
  set_aside_file(const set_aside_file&) = delete;
  set_aside_file& operator=(const set_aside_file&) = delete;
  ~set_aside_file() { release_lock(); }

  bool found() const { return !path_.empty(); }
  int number() const { return number_; }  // of the one found
  // Takes its name again, in place of what is there; a second name of the file there is only
  // removed. Throws io_error.
  void put_back() {
    if (same_inode(st_, name_)) {
      ::unlink(path_.c_str());
    } else if (const int err = writer_calls().rename(path_, name_); err != 0) {
      throw io_error(with_reason("Cannot put back " + name_ + " from " + path_, err) +
                     "; it stays there.");
    }
    path_.clear();
  }
  // The same where its name is free or holds the same file.
  void put_back_where_free() {
    if (found() && (name_free(name_) || same_inode(st_, name_))) put_back();
  }

 private:
  void release_lock() {
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
  }

  std::string name_, path_;  // path_ empty: none found
  int number_ = -1;
  struct stat st_ {};
  int lock_ = -1;
  bool busy_ = false;  // a running program holds one
};

// The number under which a commit sets aside the previous files of all these names: the first at
// which every set-aside name is free, so that the pieces of one commit share it, apart from what
// earlier commits left.
int free_set_aside_number(const std::vector<std::string>& names) {
  for (int n = 0; n < max_temporaries; ++n)
    if (std::ranges::all_of(
            names, [n](const std::string& name) { return name_free(set_aside_name(name, n)); }))
      return n;
  throw io_error("Cannot keep the previous files of " + names.front() +
                 ": no set-aside number up to " + std::to_string(max_temporaries - 1) +
                 " is free for all of them");
}

}  // namespace

void commit_together(const std::vector<text_writer*>& files, text_writer& last) {
  for (text_writer* f : files) f->complete();
  last.complete();
  std::deque<kept_file> kept;
  std::size_t replaced = 0;
  std::vector<std::string> names = {last.target()};
  for (const text_writer* f : files) names.push_back(f->target());
  const int n = free_set_aside_number(names);
  try {
    kept.emplace_back(last.target(), n, true);
    for (text_writer* f : files) {
      kept.emplace_back(f->target(), n, false);
      f->commit();
      ++replaced;
    }
    last.commit();
  } catch (const io_error& e) {
    // In the reverse order, so that `last` comes back last.
    std::string left;
    const auto put_back = [&left](kept_file& k, bool was_replaced) {
      const std::string text = k.put_back(was_replaced);
      if (!text.empty()) left += " " + text;
    };
    for (std::size_t i = kept.size(); i-- > 1;) put_back(kept[i], i - 1 < replaced);
    if (!kept.empty()) put_back(kept.front(), false);
    if (left.empty()) throw;
    throw io_error(e.what() + ("." + left));
  }
}

void put_back_set_aside(const std::vector<std::string>& files, const std::string& last) {
  set_aside_file last_aside(last);
  const bool unfinished = last_aside.found() && name_free(last);
  for (const std::string& f : files) {
    // The pieces of the unfinished commit carry its header's number; others stay as they are.
    set_aside_file aside(f, unfinished ? last_aside.number() : -1);
    if (unfinished && aside.found())
      aside.put_back();
    else
      aside.put_back_where_free();
  }
  last_aside.put_back_where_free();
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
  // An empty file takes the name's place first, as every output does: truncating in place would
  // overwrite a file linked at that name (the file a symbolic link leads to, the other names of a
  // hard link). The lines then go into the new file.
  text_writer empty(path);
  empty.commit();
  file_ = std::fopen(path.c_str(), "ab");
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
