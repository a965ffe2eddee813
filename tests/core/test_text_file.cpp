#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/text_file.h"

namespace kemu {
namespace {

namespace fs = std::filesystem;

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("kemu_text_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string file(const std::string& name) const { return (dir_ / name).string(); }
  std::string put(const std::string& name, const std::string& bytes) const {
    std::ofstream(file(name), std::ios::binary) << bytes;
    return file(name);
  }
  static std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  size_t entries() const { return std::distance(fs::directory_iterator(dir_), {}); }

  fs::path dir_;
};

TEST_F(TextFileTest, LineEndTakenFromFirstLine) {
  struct line_case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const line_case cases[] = {
      {"crlf", "a b\r\n\r\n12\r\nlast", {"a b", "", "12", "last"}},
      {"cr", "a\rb\r\rc\r", {"a", "b", "", "c"}},
      {"lf", "a\nb\n", {"a", "b"}},
      {"one_line", "only", {"only"}},
      {"empty", "", {}},
      {"just_lf", "\n", {""}},
      // the first line decides; other line ends stay in the text
      {"crlf_then_lf", "a\r\nb\nc\r\nd\re\r\n", {"a", "b\nc", "d\re"}},
      {"lf_then_crlf", "a\nb\r\nc", {"a", "b\r", "c"}},
      {"cr_then_lf", "a\rb\nc\r", {"a", "b\nc"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines{"stale"};
    ASSERT_TRUE(read_all_lines(put(c.name, c.bytes), lines)) << c.name;
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

TEST_F(TextFileTest, EachLineCanEndItsOwnWay) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"a\r\nb\nc\r\nd\re\r\n", {"a", "b", "c", "d", "e"}},
      {"a\nb\r\nc", {"a", "b", "c"}},
      {"a\rb\nc\r", {"a", "b", "c"}},
      {"a\r\n\n\r\rb", {"a", "", "", "", "b"}},
      {"\r\n", {""}},
  };
  int n = 0;
  for (const auto& [bytes, expected] : cases) {
    std::vector<std::string> lines;
    ASSERT_TRUE(read_all_lines(put("f" + std::to_string(++n), bytes), lines, line_ends::each_line));
    EXPECT_EQ(lines, expected) << n;
  }
}

TEST_F(TextFileTest, ReaderCountsLinesAndStopsAtEnd) {
  text_reader r;
  EXPECT_FALSE(r.is_open());
  EXPECT_TRUE(r.eof());
  ASSERT_TRUE(r.open(put("f.txt", "x\r\ny\r\nz")));
  EXPECT_EQ(r.path(), file("f.txt"));
  EXPECT_EQ(r.line_number(), 0);
  EXPECT_EQ(r.read_line(), "x");
  EXPECT_EQ(r.line_number(), 1);
  EXPECT_EQ(r.read_line(), "y");
  EXPECT_FALSE(r.eof());
  EXPECT_EQ(r.read_line(), "z");
  EXPECT_TRUE(r.eof());
  EXPECT_EQ(r.line_number(), 3);
  EXPECT_EQ(r.read_line(), "");
  EXPECT_EQ(r.line_number(), 3);
}

TEST_F(TextFileTest, LinesLongerThanTheBuffer) {
  std::string big(200000, 'q');
  std::vector<std::string> lines;
  // CR LF split across buffer boundaries as well
  ASSERT_TRUE(read_all_lines(put("big.txt", big + "\r\n" + big + "\r\n1"), lines));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], big);
  EXPECT_EQ(lines[1], big);
  EXPECT_EQ(lines[2], "1");
}

TEST_F(TextFileTest, MissingFileOrFolderDoesNotOpen) {
  text_reader r;
  EXPECT_FALSE(r.open(file("missing.txt")));
  EXPECT_FALSE(r.is_open());
  EXPECT_FALSE(r.open(dir_.string()));
  std::vector<std::string> lines;
  EXPECT_FALSE(read_all_lines(file("missing.txt"), lines));
}

TEST_F(TextFileTest, WriterReplacesTargetOnCommit) {
  const std::string target = put("out.txt", "old content");
  {
    text_writer w(target);
    w.write("a\tb");
    w.write_line();
    w.write_line("second");
    EXPECT_EQ(slurp(target), "old content");  // untouched until commit
    w.commit();
  }
  EXPECT_EQ(slurp(target), "a\tb\r\nsecond\r\n");
  EXPECT_EQ(entries(), 1u);  // no temporary file left
}

TEST_F(TextFileTest, CommitAfterRemovingReplacesOrCreatesTheTarget) {
  for (const bool existing : {true, false}) {
    const std::string target = file("progress.txt");
    if (existing) put("progress.txt", "an older and longer content");
    text_writer w(target);
    w.write_line("50");
    w.commit_after_removing();
    EXPECT_EQ(slurp(target), "50\r\n") << existing;
    EXPECT_EQ(entries(), 1u) << existing;
    std::filesystem::remove(target);
  }
}

TEST_F(TextFileTest, UncommittedWriterLeavesTargetAndNoTemporary) {
  const std::string target = put("out.txt", "old");
  {
    text_writer w(target);
    w.write_line("new");
  }
  EXPECT_EQ(slurp(target), "old");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(TextFileTest, WriterKeepsAForeignTemporaryName) {
  const std::string target = file("out.txt");
  put("out.txt.kemu4-tmp", "someone else's");
  text_writer w(target);
  w.write_line("x");
  w.commit();
  EXPECT_EQ(slurp(target), "x\r\n");
  EXPECT_EQ(slurp(file("out.txt.kemu4-tmp")), "someone else's");
}

// Temporaries a killed program left are removed by name, the program's own mark and a number up to
// 99; those of a writer still running, and any other file (a user's out.fit.tmp among them), stay.
TEST_F(TextFileTest, StaleTemporariesOfATargetAreRemoved) {
  const std::string target = file("out.fit");
  const char* const stale[] = {"out.fit.kemu4-tmp", "out.fit.kemu4-tmp1", "out.fit.kemu4-tmp7",
                               "out.fit.kemu4-tmp99"};
  const char* const others[] = {
      "out.fit.tmp",        "out.fit.tmp1",           "out.fit.bak.new",     "out.fit.bak.new1",
      "out.fit.kemu4-tmpx", "out.fit.kemu4-tmp100",   "out.fit.kemu4-tmp01", "out.fit.old",
      "out.kemu4-tmp",      "out.fit.kemu4-tmp.keep", "out.fit.kemu4-kept",  "out.fit.kemu4-kept1"};
  for (const char* f : stale) put(f, "half a result");
  for (const char* f : others) put(f, "keep");
  {
    text_writer running(file("other.fit"));
    fs::rename(temporary_name(file("other.fit"), 0), file("out.fit.kemu4-tmp2"));
    remove_stale_temporaries(target);
    EXPECT_TRUE(fs::exists(file("out.fit.kemu4-tmp2")));  // its writer holds it
    fs::rename(file("out.fit.kemu4-tmp2"), temporary_name(file("other.fit"), 0));
  }
  for (const char* f : stale) EXPECT_FALSE(fs::exists(file(f))) << f;
  for (const char* f : others) EXPECT_EQ(slurp(file(f)), "keep") << f;

  // A name that is a link has its writers' temporaries beside the link; the file it leads to keeps
  // whatever lies beside it.
  fs::create_directory(dir_ / "real");
  put("real/out.fit.kemu4-tmp", "keep");
  put("link.fit.kemu4-tmp", "");
  fs::create_symlink(dir_ / "real/out.fit", dir_ / "link.fit");
  remove_stale_temporaries(file("link.fit"));
  EXPECT_FALSE(fs::exists(file("link.fit.kemu4-tmp")));
  EXPECT_EQ(slurp(file("real/out.fit.kemu4-tmp")), "keep");
}

// A name that is a symbolic link: the new file takes the link's place and the file it led to stays
// as it was (as with a hard link), whichever way the file is written; a writer that follows links
// replaces that file instead and leaves the link.
TEST_F(TextFileTest, WritersPutTheFileInPlaceOfALinkUnlessTheyFollowIt) {
  const struct link_case {
    const char* name;
    std::function<void(const std::string&)> write;
    bool follows;
  } cases[] = {
      {"commit",
       [](const std::string& p) {
         text_writer w(p);
         w.write_line("new");
         w.commit();
       },
       false},
      {"commit after removing",
       [](const std::string& p) {
         text_writer w(p);
         w.write_line("new");
         w.commit_after_removing();
       },
       false},
      {"line file",
       [](const std::string& p) {
         line_file f;
         f.open(p);
         f.write_line("new");
         f.close();
       },
       false},
      {"following the link",
       [](const std::string& p) {
         text_writer w(p, symbolic_link::followed);
         w.write_line("new");
         w.commit();
       },
       true},
  };
  for (const link_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string other = put("other.txt", "someone else's\n");
    // Write-protected, which refuses only a writer that would replace it.
    fs::permissions(other, fs::perms::owner_write, fs::perm_options::remove);
    const std::string link = file("out.txt");
    fs::remove(link);
    fs::create_symlink(other, link);
    if (c.follows) {
      EXPECT_THROW(c.write(link), io_error);
      fs::permissions(other, fs::perms::owner_write, fs::perm_options::add);
    }
    c.write(link);
    EXPECT_EQ(slurp(link), "new\r\n");
    EXPECT_EQ(fs::is_symlink(link), c.follows);
    EXPECT_EQ(slurp(other), c.follows ? "new\r\n" : "someone else's\n");
    EXPECT_EQ(entries(), 2u);  // no temporary file left
    fs::permissions(other, fs::perms::owner_write, fs::perm_options::add);
    fs::remove(other);
  }
}

TEST_F(TextFileTest, WriterFailures) {
  // folder that does not exist: the constructor fails
  try {
    text_writer w(file("no/such/folder/out.txt"));
    FAIL() << "no exception";
  } catch (const io_error& e) {
    EXPECT_NE(std::string(e.what()).find("out.txt"), std::string::npos);
  }

  // a target that is a folder: commit fails, the folder and its content stay
  fs::create_directory(dir_ / "target");
  put("target/inside.txt", "keep");
  {
    text_writer w(file("target"));
    w.write_line("x");
    EXPECT_THROW(w.commit(), io_error);
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "target"));
  EXPECT_EQ(slurp(file("target/inside.txt")), "keep");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(TextFileTest, FailedWriteLeavesTargetIntact) {
  // A file-size limit makes the writes fail like a full disk does.
  const std::string target = put("out.txt", "old content");
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  rlimit small = old_limit;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool thrown = false;
  try {
    text_writer w(target);
    for (int i = 0; i < 2000; ++i) w.write_line("0123456789");
    w.commit();
  } catch (const io_error& e) {
    thrown = true;
    EXPECT_NE(std::string(e.what()).find(target), std::string::npos);
  }
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_TRUE(thrown);
  EXPECT_EQ(slurp(target), "old content");
  EXPECT_EQ(entries(), 1u);
}

// The system's calls, with a rename to one name failing once and a file system without hard links
// if the test says so; each rename of another file while `away` exists is counted.
class failing_renames {
 public:
  failing_renames(std::string fails, bool hard_links, std::string away) : saved_(writer_calls()) {
    fails_ = std::move(fails);
    away_ = std::move(away);
    seen_beside_ = 0;
    writer_calls().rename = [](const std::string& from, const std::string& to) {
      if (!fails_.empty() && to == fails_) {
        fails_.clear();
        return EIO;
      }
      if (from != away_ && to != away_ && fs::exists(away_)) ++seen_beside_;
      std::error_code ec;
      fs::rename(from, to, ec);
      return ec.value();
    };
    if (!hard_links)
      writer_calls().link = [](const std::string&, const std::string&) { return EPERM; };
  }
  failing_renames(const failing_renames&) = delete;
  failing_renames& operator=(const failing_renames&) = delete;
  ~failing_renames() { writer_calls() = saved_; }
  static int seen_beside() { return seen_beside_; }

 private:
  static inline std::string fails_, away_;
  static inline int seen_beside_ = 0;
  file_system_calls saved_;
};

// The files of a result put in place together: the previous header is away from its name while
// the others are replaced; a failing rename at any step leaves the previous files as they were (or
// none where there were none), with or without hard links; no temporary file is left.
TEST_F(TextFileTest, FilesCommittedTogetherAreAllNewOrAllAsBefore) {
  const std::vector<std::string> names = {file("r.par"), file("r.fit"), file("r.hdr")};
  for (bool earlier : {true, false})
    for (bool hard_links : {true, false})
      for (const std::string fails : {std::string(), names[0], names[1], names[2]}) {
        SCOPED_TRACE(std::string(earlier ? "earlier files" : "no earlier files") +
                     (hard_links ? ", hard links" : ", no hard links") + ", failing " +
                     (fails.empty() ? "nothing" : fails));
        for (const std::string& n : names) {
          fs::remove(n);
          if (earlier) put(fs::path(n).filename().string(), "earlier " + n);
        }
        std::vector<std::unique_ptr<text_writer>> writers;
        for (const std::string& n : names) {
          writers.push_back(std::make_unique<text_writer>(n));
          writers.back()->write("new " + n);
        }
        bool thrown = false;
        {
          const failing_renames disk(fails, hard_links, names[2]);
          try {
            commit_together({writers[0].get(), writers[1].get()}, *writers[2]);
          } catch (const io_error& e) {
            thrown = true;
            EXPECT_NE(std::string(e.what()).find(fails), std::string::npos) << e.what();
          }
          EXPECT_EQ(failing_renames::seen_beside(), 0) << "the previous header stayed";
        }
        EXPECT_EQ(thrown, !fails.empty());
        for (const std::string& n : names) {
          if (!fails.empty() && !earlier)
            EXPECT_FALSE(fs::exists(n)) << n;
          else
            EXPECT_EQ(slurp(n), (fails.empty() ? "new " : "earlier ") + n);
        }
        writers.clear();
        EXPECT_EQ(entries(), fails.empty() || earlier ? 3u : 0u) << "a temporary file was left";
      }
}

// What a commit that was killed (or could not put back) set aside comes back before the next one:
// all of it where the last file is missing, in place of the new files beside it; otherwise only
// where its name is free, a second name of the file at its name being removed. A result whose last
// file is in place keeps its files, and what a running program holds stays as it is, as do the
// pieces that an earlier killed commit left under another number.
TEST_F(TextFileTest, FilesSetAsideComeBackBeforeTheNextCommit) {
  using files = std::map<std::string, std::string>;  // name: content, or "=name" for a second name
  struct set_aside_case {
    const char* what;
    files before, after;
    bool held = false;                    // the set-aside header is held by a running program
    std::vector<std::string> later = {};  // set aside after all the others
  };
  // Pieces left by a commit killed after its header came in, before it removed them.
  const auto beside_earlier_pieces = [](files f) {
    f.insert({{"r.par.kemu4-kept", "P0 par"},
              {"r.fit.kemu4-kept", "P0 fit"},
              {"r.hdr.kemu4-kept", "P0 hdr"}});
    return f;
  };
  const set_aside_case cases[] = {
      {"a commit killed before its header came in",
       {{"r.par", "new"},
        {"r.par.kemu4-kept", "earlier par"},
        {"r.fit.kemu4-kept", "earlier fit"},
        {"r.hdr.kemu4-kept", "earlier hdr"}},
       {{"r.par", "earlier par"}, {"r.fit", "earlier fit"}, {"r.hdr", "earlier hdr"}}},
      {"the same with second names",
       {{"r.par", "earlier par"},
        {"r.par.kemu4-kept", "=r.par"},
        {"r.fit", "earlier fit"},
        {"r.fit.kemu4-kept", "=r.fit"},
        {"r.hdr.kemu4-kept", "earlier hdr"}},
       {{"r.par", "earlier par"}, {"r.fit", "earlier fit"}, {"r.hdr", "earlier hdr"}}},
      {"a data file that could not be put back",
       {{"r.par", "earlier par"}, {"r.fit.kemu4-kept", "earlier fit"}, {"r.hdr", "earlier hdr"}},
       {{"r.par", "earlier par"}, {"r.fit", "earlier fit"}, {"r.hdr", "earlier hdr"}}},
      {"a commit killed after its header came in",
       {{"r.par", "new"},
        {"r.par.kemu4-kept", "earlier par"},
        {"r.fit", "new"},
        {"r.hdr", "new"},
        {"r.hdr.kemu4-kept", "earlier hdr"}},
       {{"r.par", "new"},
        {"r.par.kemu4-kept", "earlier par"},
        {"r.fit", "new"},
        {"r.hdr", "new"},
        {"r.hdr.kemu4-kept", "earlier hdr"}}},
      {"a commit running",
       {{"r.par", "new"}, {"r.par.kemu4-kept", "earlier par"}, {"r.hdr.kemu4-kept", "earlier hdr"}},
       {{"r.par", "new"}, {"r.par.kemu4-kept", "earlier par"}, {"r.hdr.kemu4-kept", "earlier hdr"}},
       true},
      {"a commit killed after setting its header aside, beside pieces of one killed earlier",
       beside_earlier_pieces(
           {{"r.par", "A par"}, {"r.fit", "A fit"}, {"r.hdr.kemu4-kept1", "A hdr"}}),
       beside_earlier_pieces({{"r.par", "A par"}, {"r.fit", "A fit"}, {"r.hdr", "A hdr"}}),
       false,
       {"r.hdr.kemu4-kept1"}},
      {"the same killed later, without second names",
       beside_earlier_pieces({{"r.par", "new"},
                              {"r.par.kemu4-kept1", "A par"},
                              {"r.fit.kemu4-kept1", "A fit"},
                              {"r.hdr.kemu4-kept1", "A hdr"}}),
       beside_earlier_pieces({{"r.par", "A par"}, {"r.fit", "A fit"}, {"r.hdr", "A hdr"}}),
       false,
       {"r.hdr.kemu4-kept1", "r.par.kemu4-kept1", "r.fit.kemu4-kept1"}},
  };
  for (const set_aside_case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const auto& [name, content] : c.before)
      if (content.starts_with("="))
        fs::create_hard_link(file(content.substr(1)), file(name));
      else
        put(name, content);
    // Setting aside renews a file's change time: each of `later` is touched until its change time
    // is past every other file's.
    const auto changed = [](const fs::path& path) {
      struct stat st {};
      ::lstat(path.c_str(), &st);
      return std::pair(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
    };
    std::pair<time_t, long> latest{};
    for (const auto& e : fs::directory_iterator(dir_))
      if (std::ranges::find(c.later, e.path().filename().string()) == c.later.end())
        latest = std::max(latest, changed(e.path()));
    for (const std::string& name : c.later) {
      while (changed(file(name)) <= latest) {
        ASSERT_EQ(::chmod(file(name).c_str(), 0644), 0);
      }
    }
    const int held = c.held ? ::open(file("r.hdr.kemu4-kept").c_str(), O_RDONLY) : -1;
    if (held >= 0) ASSERT_EQ(::flock(held, LOCK_EX), 0);
    put_back_set_aside({file("r.par"), file("r.fit")}, file("r.hdr"));
    if (held >= 0) ::close(held);
    files after;
    for (const auto& e : fs::directory_iterator(dir_))
      after[e.path().filename().string()] = slurp(e.path().string());
    EXPECT_EQ(after, c.after);
  }
}

// The previous files of one commit are set aside under one number, the first free for all of
// them, so that pieces that earlier killed commits left are never taken for this commit's.
TEST_F(TextFileTest, CommitSetsAsidePreviousFilesUnderOneNumber) {
  put("r.hdr.kemu4-kept", "left hdr");
  put("r.fit.kemu4-kept1", "left fit");
  std::vector<std::unique_ptr<text_writer>> writers;
  for (const char* n : {"r.par", "r.fit", "r.hdr"}) {
    put(n, std::string("earlier ") + n);
    writers.push_back(std::make_unique<text_writer>(file(n)));
    writers.back()->write(std::string("new ") + n);
  }
  static std::vector<std::string> set_aside;
  static file_system_calls system;
  set_aside.clear();
  system = writer_calls();
  static const auto note = [](const std::string& to) {
    if (to.find(set_aside_mark) != std::string::npos)
      set_aside.push_back(fs::path(to).filename().string());
  };
  writer_calls().link = [](const std::string& from, const std::string& to) {
    note(to);
    return system.link(from, to);
  };
  writer_calls().rename = [](const std::string& from, const std::string& to) {
    note(to);
    return system.rename(from, to);
  };
  commit_together({writers[0].get(), writers[1].get()}, *writers[2]);
  writer_calls() = system;
  EXPECT_EQ(set_aside, (std::vector<std::string>{"r.hdr.kemu4-kept2", "r.par.kemu4-kept2",
                                                 "r.fit.kemu4-kept2"}));
  EXPECT_EQ(slurp(file("r.hdr")), "new r.hdr");
  EXPECT_EQ(slurp(file("r.hdr.kemu4-kept")), "left hdr");
  EXPECT_EQ(slurp(file("r.fit.kemu4-kept1")), "left fit");
  EXPECT_EQ(entries(), 5u);
}

}  // namespace
}  // namespace kemu
