#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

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
  put("out.txt.tmp", "someone else's");
  text_writer w(target);
  w.write_line("x");
  w.commit();
  EXPECT_EQ(slurp(target), "x\r\n");
  EXPECT_EQ(slurp(file("out.txt.tmp")), "someone else's");
}

// Temporaries a killed program left are removed by name; those of a writer still running, and any
// other file, stay.
TEST_F(TextFileTest, StaleTemporariesOfATargetAreRemoved) {
  const std::string target = file("out.fit");
  put("out.fit.tmp", "");
  put("out.fit.tmp1", "half a result");
  put("out.fit.tmp7", "");
  for (const char* other : {"out.fit.tmpx", "out.fit.tmp100", "out.fit.old", "out.tmp"})
    put(other, "keep");
  {
    text_writer running(file("other.fit"));
    fs::rename(file("other.fit.tmp"), file("out.fit.tmp2"));
    remove_stale_temporaries(target);
    EXPECT_TRUE(fs::exists(file("out.fit.tmp2")));  // its writer holds it
    fs::rename(file("out.fit.tmp2"), file("other.fit.tmp"));
  }
  for (const char* stale : {"out.fit.tmp", "out.fit.tmp1", "out.fit.tmp7"})
    EXPECT_FALSE(fs::exists(file(stale))) << stale;
  for (const char* other : {"out.fit.tmpx", "out.fit.tmp100", "out.fit.old", "out.tmp"})
    EXPECT_EQ(slurp(file(other)), "keep") << other;

  // A name that is a link has its writers' temporaries beside the link; the file it leads to keeps
  // whatever lies beside it.
  fs::create_directory(dir_ / "real");
  put("real/out.fit.tmp", "keep");
  put("link.fit.tmp", "");
  fs::create_symlink(dir_ / "real/out.fit", dir_ / "link.fit");
  remove_stale_temporaries(file("link.fit"));
  EXPECT_FALSE(fs::exists(file("link.fit.tmp")));
  EXPECT_EQ(slurp(file("real/out.fit.tmp")), "keep");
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

}  // namespace
}  // namespace kemu
