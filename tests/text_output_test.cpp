#include "text_output.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include "program_runner.h"

namespace {

std::string contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

TEST(TextOutput, CreatesOrEmptiesTheFile) {
  Scratch scratch;
  scratch.write("work/out", "old contents that must go\n");
  Text_output out;
  out.open(scratch.in_work("out").c_str());
  ASSERT_TRUE(out.good());
  EXPECT_EQ(contents(scratch.in_work("out")), "");
  out << "3" << std::endl;
  EXPECT_EQ(contents(scratch.in_work("out")), "3\n");  // flushed at once
  out << "unflushed";
  out.close();
  EXPECT_TRUE(out.good());
  EXPECT_EQ(contents(scratch.in_work("out")), "3\nunflushed");
}

TEST(TextOutput, OpenFailureKeepsTheReason) {
  Scratch scratch;
  Text_output out;
  out.open(scratch.work().c_str());  // a directory
  EXPECT_TRUE(out.fail());
  EXPECT_EQ(out.error(), EISDIR);
  out.clear();
  out << "x" << std::flush;
  EXPECT_TRUE(out.bad());
}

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
  EXPECT_EQ(contents(path), "1234\n");
}

TEST(TextOutput, LongLinesPassWhole) {
  Scratch scratch;
  std::string line(std::size_t{100} * 1000, 'x');
  {
    Text_output out;
    out.open(scratch.in_work("out").c_str());
    out << line << std::endl;
    EXPECT_TRUE(out.good());
  }
  EXPECT_EQ(contents(scratch.in_work("out")), line + "\n");
}

}  // namespace
