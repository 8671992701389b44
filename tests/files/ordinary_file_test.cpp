// Whether a path names an ordinary file that can be read, on real files.

#include "ordinary_file.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cstring>
#include <filesystem>
#include <string>

#include "program_runner.h"

namespace {

// Only a plain file that is there passes, empty or not. The device row shows that being able to
// open a path is not enough: /dev/null can be read and is still refused.
TEST(OrdinaryFile, IsReadableOrdinaryFile) {
  Scratch scratch;
  scratch.write("work/class4b.csv", "Name,Sex\n");
  scratch.write("work/empty.csv", "");
  struct Case {
    std::string what;
    std::string path;
    bool readable;
  };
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
    SCOPED_TRACE(c.what);
    EXPECT_EQ(is_readable_ordinary_file(c.path), c.readable);
  }
}

// Opening and being ordinary are separate answers. On POSIX a folder opens and is then marked
// not_ordinary, while a missing file has both flags false, so a false not_ordinary alone does not
// show that a file is there.
TEST(OrdinaryFile, LookAtFile) {
  namespace fs = std::filesystem;
  Scratch scratch;
  scratch.write("work/class4b.csv", "Name,Sex\n");
  scratch.write("work/private.csv", "Name,Sex\n");
  // This replaces the bits the file was made with, so the mode expected below is exactly 0600
  // whatever the umask.
  fs::permissions(scratch.in_work("private.csv"),
                  fs::perms::owner_read | fs::perms::owner_write);
  struct Case {
    std::string what;
    std::string path;
    bool opens;
    bool not_ordinary;
    // The permission bits of the ordinary file on POSIX; 0 in the other rows.
    unsigned mode;
  };
  const Case cases[] = {
#ifdef _WIN32
      // No permission bits; no folder opens for reading.
      {"a file", scratch.in_work("class4b.csv"), true, false, 0},
      {"a folder", scratch.work(), false, false, 0},
#else
      {"a file", scratch.in_work("private.csv"), true, false, 0600},
      {"a folder", scratch.work(), true, true, 0},
      {"a device", "/dev/null", true, true, 0},
#endif
      {"a missing file", scratch.in_work("class4c.csv"), false, false, 0},
      {"no name", "", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const File_found found = look_at_file(c.path);
    EXPECT_EQ(found.opens, c.opens);
    EXPECT_EQ(found.not_ordinary, c.not_ordinary);
    EXPECT_EQ(found.mode, c.mode);
  }
  // Missing is told apart from what cannot be read.
  EXPECT_TRUE(look_at_file(scratch.in_work("class4c.csv")).missing);
  // A missing folder on the way counts as missing too, not just a missing last name.
  EXPECT_TRUE(look_at_file(scratch.in_work("nowhere/class4c.csv")).missing);
  EXPECT_FALSE(look_at_file(scratch.in_work("class4b.csv")).missing);
}

// What is no ordinary file, in the words of every refusal.
TEST(OrdinaryFile, NotAFile) {
  using platform::File_kind;
  struct Case {
    File_kind kind;
    std::string words;
  };
  // kFolder and kOther share one wording, so such a refusal does not tell which of the two was
  // met.
  const Case cases[] = {
      {File_kind::kPipe, "is a pipe, not a file"},
      {File_kind::kDevice, "is a device, not a file"},
      {File_kind::kSocket, "is a socket, not a file"},
      {File_kind::kFolder, "is no ordinary file"},
      {File_kind::kOther, "is no ordinary file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    EXPECT_EQ(not_a_file(c.kind), c.words);
  }
}

#ifndef _WIN32
// look_at_file() tells what is there, for a refusal to word: a FIFO and a
// socket too, without waiting.
TEST(OrdinaryFile, LookAtFileTellsTheKind) {
  using platform::File_kind;
  Scratch scratch;
  const std::string fifo = scratch.in_work("class.csv");
  // Nothing opens this FIFO for writing, so a plain blocking open for reading would hang the test
  // instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string socket = scratch.in_work("socket.csv");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path and its closing null must both fit sun_path, a short fixed array. A long scratch path
  // stops the test here, before the copy.
  ASSERT_LT(socket.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socket.c_str(), socket.size() + 1);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const int bound =
      listener < 0
          ? -1
          : ::bind(listener, reinterpret_cast<const sockaddr*>(&address),
                   sizeof address);
  // bind() has put the name in the folder and closing does not remove it, so there is still a
  // socket to look at. The close comes before the assertion, which may leave the test.
  if (listener >= 0) ::close(listener);
  ASSERT_EQ(bound, 0);
  struct Case {
    std::string what;
    std::string path;
    bool opens;
    File_kind kind;
  };
  const Case cases[] = {
      {"a folder", scratch.work(), true, File_kind::kFolder},
      {"a device", "/dev/null", true, File_kind::kDevice},
      {"a FIFO", fifo, true, File_kind::kPipe},
      {"a socket", socket, false, File_kind::kSocket},
  };
  // The socket is the one row that does not open, yet its kind must be told and it must not pass
  // for missing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const File_found found = look_at_file(c.path);
    EXPECT_EQ(found.opens, c.opens);
    EXPECT_TRUE(found.not_ordinary);
    EXPECT_FALSE(found.missing);
    EXPECT_EQ(found.kind, c.kind);
    EXPECT_FALSE(is_readable_ordinary_file(c.path));
  }
}
#endif

}  // namespace
