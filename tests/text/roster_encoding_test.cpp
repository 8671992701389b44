/*
 * Checks how a roster stored as UTF-16 is told from its first bytes, first on strings and then
 * through open descriptors. The string cases fix the rule: a byte order mark at the start, or a
 * NUL before the first line feed within the head. The descriptor cases add that the check takes
 * nothing from the input, so a reader on the same descriptor afterwards still gets the whole
 * content.
 */
#include "roster_encoding.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform.h"
#include "program_runner.h"

namespace {

using namespace std::string_literals;

TEST(RosterEncoding, SavedAsUtf16) {
  struct Case {
    std::string what;
    std::string head;
    bool utf16;
  };
  // One byte short of the head, so a NUL appended to it lands at index kRosterHeadSize - 1, the
  // last one examined; with one more blank before it, the NUL lands at kRosterHeadSize, just
  // outside.
  const std::string blanks(kRosterHeadSize - 1, ' ');
  // The s suffix keeps the NULs, since a plain literal would end at the first one. Literals are
  // split after some hex escapes because a following digit such as 1 would be read as part of the
  // escape.
  const Case cases[] = {
      {"LE with a byte order mark",
       "\xFF\xFE"
       "1\0\r\0\n\0"s,
       true},
      {"BE with a byte order mark",
       "\xFE\xFF\0"
       "1\0\r\0\n"s,
       true},
      {"LE without one", "1\0\r\0\n\0"s, true},
      {"BE without one",
       "\0"
       "1\0\r\0\n"s,
       true},
      // A byte order mark alone tells, whatever follows it.
      {"LE mark before an empty line", "\xFF\xFE\n\0"s, true},
      {"BE mark alone", "\xFE\xFF", true},
      {"half a mark", "\xFF", false},
      {"UTF-8 mark",
       "\xEF\xBB\xBF"
       "1\r\n",
       false},
      {"a mark after the start", " \xFF\xFE\n", false},
      {"ANSI text", "1\r\nJos\xE9 Cruz", false},
      {"nothing", "", false},
      // NUL bytes count in the first line only, and in the first
      // kRosterHeadSize bytes only.
      {"NUL before the first line feed", "1\0\n"s, true},
      {"NUL right after the first line feed", "1\n\0"s, false},
      {"NUL as the last byte looked at", blanks + "\0"s, true},
      {"NUL after the bytes looked at", blanks + " \0"s, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(saved_as_utf16(c.head), c.utf16);
  }
}

// The bytes read from `fd` until its end.
std::string rest_of(int fd) {
  std::string bytes;
  char block[512];
  platform::Error error;
  std::int64_t n = 0;
  // A read may return fewer bytes than the block holds, so only 0 ends the content; a negative
  // result also leaves the loop and fails the check below.
  while ((n = platform::read_some(fd, block, sizeof block, &error)) > 0) {
    bytes.append(block, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(n, 0) << platform::error_text(error);
  return bytes;
}

// A file is judged by its head and then read again from its start.
TEST(RosterEncoding, FileReadFromItsStartAfterwards) {
  struct Case {
    std::string what;
    std::string bytes;
    bool utf16;
  };
  const Case cases[] = {
      {"UTF-16",
       "\xFF\xFE"
       "1\0\n\0"s,
       true},
      {"a roster", "1\nAlice\0"s, false},
      {"empty", "", false},
      {"a first line longer than the head",
       std::string(kRosterHeadSize, 'x') + "\0\n"s, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    scratch.write("store.dat", c.bytes);
    platform::Error error;
    std::string path = scratch.root() + "/store.dat";
    int fd = platform::open_for_reading(path.c_str(), &error);
    ASSERT_GE(fd, 0) << platform::error_text(error);
    // Starts as the wrong answer, so a call that never sets it fails the comparison.
    bool utf16 = !c.utf16;
    EXPECT_TRUE(roster_saved_as_utf16(fd, &utf16, &error))
        << platform::error_text(error);
    EXPECT_EQ(utf16, c.utf16);
    // Nothing here rewinds the descriptor, so equal bytes show that the check left it at the
    // start.
    EXPECT_EQ(rest_of(fd), c.bytes);
    EXPECT_TRUE(platform::close(fd, &error));
  }
}

#ifndef _WIN32
// What cannot be read twice is not read at all.
TEST(RosterEncoding, PipeLeftUnread) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string bytes =
      "\xFF\xFE"
      "1\0\n\0"s;
  ASSERT_EQ(write(ends[1], bytes.data(), bytes.size()),
            static_cast<ssize_t>(bytes.size()));
  // With the write end open, rest_of() would block waiting for more instead of reaching the end.
  close(ends[1]);
  bool utf16 = true;
  platform::Error error;
  // A pipe counts as success with the answer false, even though these bytes start with a mark.
  EXPECT_TRUE(roster_saved_as_utf16(ends[0], &utf16, &error));
  EXPECT_FALSE(utf16);
  EXPECT_EQ(rest_of(ends[0]), bytes);
  close(ends[0]);
}

TEST(RosterEncoding, ClosedDescriptorFails) {
  // Starts true to show that the answer is set to false on failure too.
  bool utf16 = true;
  platform::Error error;
  EXPECT_FALSE(roster_saved_as_utf16(-1, &utf16, &error));
  EXPECT_FALSE(utf16);
  EXPECT_EQ(error.number, EBADF);
}
#endif

}  // namespace
