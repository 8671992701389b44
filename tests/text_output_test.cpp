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

TEST(TextOutput, CreatesOrEmptiesTheFile) {
  Scratch scratch;
  scratch.write("work/out", "old contents that must go\n");
  Text_output out;
  out.open(scratch.in_work("out").c_str());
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

TEST(TextOutput, OpenFailureKeepsTheReason) {
  Scratch scratch;
  Text_output out;
  out.open(scratch.work().c_str());  // a directory
  EXPECT_TRUE(out.fail());
#ifndef _WIN32
  EXPECT_EQ(out.error(), EISDIR);
#endif
  out.clear();
  out << "x" << std::flush;
  EXPECT_TRUE(out.bad());
}

#ifndef _WIN32
TEST(TextOutput, WriteFailureKeepsTheReason) {
  Text_output out;
  out.open("/dev/full");
  ASSERT_TRUE(out.good());
  out << "line" << std::endl;
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(out.error(), ENOSPC);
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
    Text_output out;
    out.open(path.c_str());
    out << "1234" << std::endl;      // 5 bytes: fits
    out << "abcdefgh" << std::endl;  // 9 more: only 5 fit
    _exit(out.bad() && out.error() == EFBIG ? 0 : 1);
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
    Text_output out;
    out.open(scratch.in_work("out").c_str());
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
    Text_output out;
    out.set_line_end(c.line_end);
    out.open(scratch.in_work("out").c_str());
    out << 3 << std::endl << '\n' << "ab\n" << kLong << '\n';
    out.close();
    EXPECT_TRUE(out.good());
    EXPECT_EQ(file_bytes(scratch.in_work("out")), c.expected);
  }
  Scratch scratch;
  Text_output native;
  native.open(scratch.in_work("native").c_str());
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
  Text_output out;
  out.set_line_end("\r\n");
  out.open_keeping(scratch.in_work("out").c_str());
  ASSERT_TRUE(out.good());
  EXPECT_EQ(file_bytes(scratch.in_work("out")), "3\r\nfirst\r\nhalf a li");
  out.cut_to(10);
  out << "second" << std::endl;
  EXPECT_TRUE(out.good());
  EXPECT_EQ(file_bytes(scratch.in_work("out")), "3\r\nfirst\r\nsecond\r\n");
}

}  // namespace
