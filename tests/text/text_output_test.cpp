#include "text_output.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include "platform.h"
#include "program_runner.h"

namespace {

// A file opened for reading and writing (created when missing, its bytes
// kept, at its start), as the program opens the results file; closed when
// it goes.
class Opened_file {
 public:
  explicit Opened_file(const std::string& path) {
    bool created = false;
    fd_ = platform::open_for_update(path.c_str(), &created, &error_);
  }
  ~Opened_file() {
    platform::Error ignored;
    if (fd_ >= 0) (void)platform::close(fd_, &ignored);
  }
  Opened_file(const Opened_file&) = delete;
  Opened_file& operator=(const Opened_file&) = delete;

  int fd() const { return fd_; }
  const platform::Error& error() const { return error_; }

 private:
  int fd_ = -1;
  platform::Error error_;
};

// A stream attached to such a file from its start.
struct Attached {
  explicit Attached(const std::string& path) : file(path) {
    EXPECT_GE(file.fd(), 0) << platform::error_text(file.error());
    out.attach(file.fd(), 0);
  }
  Opened_file file;  // before the stream: its last flush comes first
  Text_output out;
};

TEST(TextOutput, CutToZeroEmptiesTheFileAndEachFlushWritesAtOnce) {
  Scratch scratch;
  scratch.write("work/out", "old contents that must go\n");
  Attached attached(scratch.in_work("out"));
  Text_output& out = attached.out;
  out.cut_to(0);
  ASSERT_TRUE(out.good());
  EXPECT_EQ(file_bytes(scratch.in_work("out")), "");
  out << "3" << std::endl;
  EXPECT_EQ(file_bytes(scratch.in_work("out")),
            native_lines("3\n"));  // at once
  out << "unflushed";
  out.close();
  EXPECT_TRUE(out.good());
  EXPECT_EQ(file_bytes(scratch.in_work("out")), native_lines("3\nunflushed"));
}

// A folder does not open for writing, and a stream given no descriptor
// fails every write.
TEST(TextOutput, NothingOpenedNothingWritten) {
  Scratch scratch;
  Opened_file folder(scratch.work());
  EXPECT_LT(folder.fd(), 0);
#ifndef _WIN32
  EXPECT_EQ(folder.error().number, EISDIR);
#endif
  Text_output out;
  out << "x" << std::flush;
  EXPECT_TRUE(out.bad());
}

#ifndef _WIN32
TEST(TextOutput, WriteFailureKeepsTheReason) {
  Attached attached("/dev/full");
  Text_output& out = attached.out;
  ASSERT_TRUE(out.good());
  out << "line" << std::endl;
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(out.error().number, ENOSPC);
}

// A file that fills up in the middle of a line is cut back to the last
// complete flush. RLIMIT_FSIZE makes the write stop part way, as a full disk
// does; it is set in a child so that the test process keeps its limits.
TEST(TextOutput, FailedWriteLeavesNoPartOfALine) {
  Scratch scratch;
  std::string path = scratch.in_work("out");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {10, 10};
    setrlimit(RLIMIT_FSIZE, &limit);
    Attached attached(path);
    Text_output& out = attached.out;
    out << "1234" << std::endl;      // 5 bytes: fits
    out << "abcdefgh" << std::endl;  // 9 more: only 5 fit
    _exit(out.bad() && out.error().number == EFBIG ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(file_bytes(path), "1234\n");
}

#endif

TEST(TextOutput, LongLinesPassWhole) {
  Scratch scratch;
  std::string line(std::size_t{100} * 1000, 'x');
  {
    Attached attached(scratch.in_work("out"));
    Text_output& out = attached.out;
    out << line << std::endl;
    EXPECT_TRUE(out.good());
  }
  EXPECT_EQ(file_bytes(scratch.in_work("out")), native_lines(line + "\n"));
}

// Each line end goes out as the line end set, the platform's by default.
TEST(TextOutput, LineEnds) {
  struct Case {
    std::string line_end;
    std::string expected;
  };
  const std::string kLong(40000, 'x');  // more than the buffer holds
  const Case cases[] = {
      {"\n", "3\n\nab\n" + kLong + "\n"},
      {"\r\n", "3\r\n\r\nab\r\n" + kLong + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line_end == "\n" ? "LF" : "CR LF");
    Scratch scratch;
    Attached attached(scratch.in_work("out"));
    Text_output& out = attached.out;
    out.set_line_end(c.line_end);
    out << 3 << std::endl << '\n' << "ab\n" << kLong << '\n';
    out.close();
    EXPECT_TRUE(out.good());
    EXPECT_EQ(file_bytes(scratch.in_work("out")), c.expected);
  }
  Scratch scratch;
  Attached native_file(scratch.in_work("native"));
  Text_output& native = native_file.out;
  native << "a\nb" << std::endl;
  native.close();
  EXPECT_EQ(file_bytes(scratch.in_work("native")),
            "a" + std::string(platform::native_line_end()) + "b" +
                std::string(platform::native_line_end()));
}

// A cut after a failed write stays exact with CR LF line ends: the file
// ends after the last complete flush.
TEST(TextOutput, CutToKeepsWhatItIsToldAndWritesOn) {
  Scratch scratch;
  scratch.write("work/out", "3\r\nfirst\r\nhalf a li");
  Attached attached(scratch.in_work("out"));
  Text_output& out = attached.out;
  out.set_line_end("\r\n");
  ASSERT_TRUE(out.good());
  EXPECT_EQ(file_bytes(scratch.in_work("out")), "3\r\nfirst\r\nhalf a li");
  out.cut_to(10);
  out << "second" << std::endl;
  EXPECT_TRUE(out.good());
  EXPECT_EQ(file_bytes(scratch.in_work("out")), "3\r\nfirst\r\nsecond\r\n");
}

}  // namespace
