// Whether a path names an ordinary file that can be read, on real files.

#include "ordinary_file.h"

#include <gtest/gtest.h>

#include <string>

#include "program_runner.h"

namespace {

TEST(OrdinaryFile, IsReadableOrdinaryFile) {
  Scratch scratch;
  scratch.write("work/class4b.csv", "Name,Sex\n");
  // Holds no bytes, so the answer for it cannot depend on getting data from a read.
  scratch.write("work/empty.csv", "");
  struct Case {
    std::string what;
    std::string path;
    bool readable;
  };
  // On POSIX a folder and /dev/null can both be opened for reading, so a successful open is not
  // enough for true: the kind of file has to count as well.
  const Case cases[] = {
      {"a file", scratch.in_work("class4b.csv"), true},
      {"an empty file", scratch.in_work("empty.csv"), true},
      {"a folder", scratch.work(), false},
      {"a missing file", scratch.in_work("class4c.csv"), false},
      {"a file in a missing folder", scratch.in_work("none/class4b.csv"),
       false},
      {"no name", "", false},
#ifndef _WIN32
      {"a device", "/dev/null", false},
#endif
  };
  for (const Case& c : cases) {
    // Names the row in a failure; EXPECT_EQ then lets the later rows run.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(is_readable_ordinary_file(c.path), c.readable);
  }
}

}  // namespace
