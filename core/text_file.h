// Line reading and safe writing of the program's single-byte text files. No global state.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kemu {

// How a reader finds the ends of lines.
enum class line_ends {
  first_line,  // the kind of the first line (CR LF, CR or LF) for the whole file; another kind
               // further on stays in the line's text
  each_line,   // each line ends with its own CR LF, CR or LF (hand-edited settings files)
};

// Reads a single-byte text file line by line, finding line ends as `ends` says. A last line
// without line end still counts; a line end at the very end of the file does not start another
// line. A read error of an open file throws kemu::io_error.
class text_reader {
 public:
  explicit text_reader(line_ends ends = line_ends::first_line) : ends_(ends) {}
  text_reader(const text_reader&) = delete;
  text_reader& operator=(const text_reader&) = delete;
  ~text_reader();

  bool open(const std::string& path);  // false when the file cannot be opened (or is a folder)
  // Reads the lines of `text` instead of a file; `name` is what path() gives.
  void open_text(std::string text, std::string name = {});
  void close();
  bool is_open() const { return file_ != nullptr; }
  bool eof() const;         // no more lines (also true when not open)
  std::string read_line();  // next line without its line end; "" at end of file
  int line_number() const {
    return line_;
  }  // number of the line last returned (0 before the first)
  const std::string& path() const { return path_; }

 private:
  enum class line_end { unknown, crlf, cr, lf };
  bool fill() const;  // false at end of file
  line_ends ends_;
  std::FILE* file_ = nullptr;
  std::string path_;
  line_end mode_ = line_end::unknown;
  int line_ = 0;
  mutable std::vector<char> buf_;
  mutable size_t pos_ = 0, len_ = 0;
};

// Reads all lines of a file; returns false when it cannot be opened.
bool read_all_lines(const std::string& path, std::vector<std::string>& lines,
                    line_ends ends = line_ends::first_line);
// The lines of a text as read_all_lines finds them in a file of these bytes.
std::vector<std::string> split_lines(std::string_view text, line_ends ends = line_ends::first_line);
// Reads the whole of a file into `bytes`; false when it cannot be opened (or is a folder). A read
// error of an open file throws kemu::io_error.
bool read_file_bytes(const std::string& path, std::string& bytes);

// The calls through which the writers reach the file system, so that tests can simulate a full
// disk or a file system without hard links. `write` returns the bytes written (errno set when
// fewer); `link` and `rename` return 0 or an errno value.
struct file_system_calls {
  std::size_t (*write)(const void* data, std::size_t size, std::FILE* file);
  int (*link)(const std::string& existing, const std::string& new_name);
  int (*rename)(const std::string& from, const std::string& to);
};
// The calls in use: the system's unless a test replaced them.
file_system_calls& writer_calls();

// True when the file that `path` leads to (through its symbolic links) is write-protected, as a
// text_writer that follows links refuses to replace it.
bool write_protected_file(const std::string& path);

// What a writer does when the file's own name is a symbolic link.
enum class symbolic_link {
  replaced,  // the new file takes the link's place; the file it led to is left as it is
  followed,  // the file the link leads to is replaced (a settings file the user linked)
};

// Writes a text file safely: the content goes to a temporary file in the folder of the target,
// which replaces the target by rename only when every write and the close succeeded; otherwise the
// target is untouched and kemu::io_error is thrown with the path. The target is the path itself
// (a symbolic link there is replaced, as a hard link's other names are left alone), or with
// symbolic_link::followed the file its links lead to. A write-protected target is refused
// (io_error when constructed) and a replaced file keeps its permissions. The temporary file is
// locked while it exists, which tells it from one a killed program left
// (remove_stale_temporaries). Lines end in CR LF.
class text_writer {
 public:
  // Opens the temporary file; throws io_error when impossible.
  explicit text_writer(std::string path, symbolic_link links = symbolic_link::replaced);
  text_writer(const text_writer&) = delete;
  text_writer& operator=(const text_writer&) = delete;
  ~text_writer();  // an uncommitted writer removes its temporary file

  void write(std::string_view s);            // raw text
  void write_line(std::string_view s = {});  // s + CR LF
  // Flushes and closes the temporary file, the target still untouched; throws io_error.
  void complete();
  void commit();  // complete, then rename over the target; throws io_error
  // commit for files that only record a run's state (progress, resampled copies), rewritten often:
  // the target is removed first, as renaming over an existing file makes ext4 write the new one out
  // at once (about 2 ms a file on a busy disk). Meanwhile a reader finds no file; after a crash the
  // file may be empty.
  void commit_after_removing();
  const std::string& path() const { return path_; }
  // The file that commit replaces: the path, or the file its symbolic links lead to.
  const std::string& target() const { return target_; }

 private:
  void fail_and_throw(const char* what, int err);
  void release_lock();
  std::string path_, target_, temp_;
  bool follows_links_ = false;
  std::FILE* file_ = nullptr;
  int lock_ = -1;        // holds the lock on the temporary file
  int write_errno_ = 0;  // first failed write, reported by commit
  bool completed_ = false;
  bool committed_ = false;
};

// The temporary files of the program's writers beside a file carry a mark of their own, which a
// user does not give a file: the file's name followed by ".kemu4-tmp" (n = 0) or ".kemu4-tmp1" ...
// ".kemu4-tmp99".
inline constexpr std::string_view temporary_mark = ".kemu4-tmp";
inline constexpr int max_temporaries = 100;
std::string temporary_name(const std::string& path, int n);

// Removes the temporary files that writers of `path` left when their program was killed: the
// regular files of the names temporary_name gives, while no running program holds a lock on them.
// Other files stay.
void remove_stale_temporaries(const std::string& path);

// The previous files that commit_together sets aside while it replaces them carry a mark of their
// own, which no clean-up of temporaries removes: the file's name followed by ".kemu4-kept" (n = 0)
// or ".kemu4-kept1" ... ".kemu4-kept99".
inline constexpr std::string_view set_aside_mark = ".kemu4-kept";
std::string set_aside_name(const std::string& path, int n);

// Puts the files of completed writers in place as one result: the previous file of `last` (the
// file that marks the others complete, a result image's header) leaves its name first, then the
// `files` are replaced in their order and `last` comes in after them, so that a program killed
// meanwhile leaves the previous files, the new ones, or files without `last`, and the previous
// files it set aside (put_back_set_aside). The previous files are set aside, locked, until all new
// ones are in place, all under one number (the first whose set-aside names are all free): when a
// step fails they take their names again, a new file where there was none is removed, and the
// io_error goes on. A previous file that cannot take its name again stays set aside, the new file
// at its name removed, and the error names where it lies.
void commit_together(const std::vector<text_writer*>& files, text_writer& last);

// Puts back what a commit_together of these files set aside when its program was killed (or could
// not put back), before they are written again. Where `last` has no file at its name but one set
// aside, that commit never came to its end: every file set aside takes its name again, in place of
// a new file there, which belongs to no result without `last`; those are the files of the number of
// `last`'s latest file set aside, and files set aside under other numbers stay. Otherwise a file
// set aside takes its name again where that is free. Anything else stays as it is, and files that a
// running program holds are left alone. A file that cannot take its name again is a kemu::io_error
// naming where it lies.
void put_back_set_aside(const std::vector<std::string>& files, const std::string& last);

// A file written line by line for the whole of a run (list file of a series, fit-result table):
// each completed line reaches the file at once, so that a run that stops leaves the lines it wrote.
// The file takes the name's place as a text_writer's does: a file linked at that name (through a
// symbolic or a hard link) is left as it is; a write-protected one is refused.
class line_file {
 public:
  line_file() = default;
  line_file(const line_file&) = delete;
  line_file& operator=(const line_file&) = delete;
  ~line_file();
  void open(const std::string& path);  // a new, empty file at that name; throws io_error
  bool is_open() const { return file_ != nullptr; }
  void write(std::string_view s);            // raw text; throws io_error
  void write_line(std::string_view s = {});  // s + CR LF, flushed; throws io_error
  void close();                              // throws io_error when the file cannot be completed
  const std::string& path() const { return path_; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
};

}  // namespace kemu
