// The POSIX platform's opens never wait, and file_info() tells what they
// opened: a FIFO with nobody at its other end opens at once, a socket fails
// with kIsSocket, and an ordinary file is blocking again.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform.h"
#include "program_runner.h"

namespace {

using platform::File_kind;

// Ends the test process (a failure, not a hang) if an open waits.
class Alarm {
 public:
  // SIGALRM is left at its default action, which ends the process after 10 seconds.
  Alarm() { ::alarm(10); }
  // Cancels the pending alarm, so that it cannot go off in a later test of the same process.
  ~Alarm() { ::alarm(0); }
  // A process has one alarm timer: a copy's destructor would cancel it while the first object
  // still relies on it.
  Alarm(const Alarm&) = delete;
  Alarm& operator=(const Alarm&) = delete;
};

TEST(OpenWithoutWaiting, EachOpenTellsWhatItOpened) {
  Scratch scratch;
  scratch.write("work/store.dat", "1\n");
  const std::string fifo = scratch.in_work("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0) << std::strerror(errno);
  std::filesystem::create_symlink("/dev/zero", scratch.in_work("zero"));
  struct Case {
    std::string what;
    std::string path;
    File_kind kind;
    bool blocking;  // an ordinary file only: the rest stay non-blocking
  };
  const Case cases[] = {
      {"a file", scratch.in_work("store.dat"), File_kind::kRegular, true},
      {"a folder", scratch.work(), File_kind::kFolder, false},
      {"a FIFO nobody writes", fifo, File_kind::kPipe, false},
      {"the null device", "/dev/null", File_kind::kDevice, false},
      {"a link to /dev/zero", scratch.in_work("zero"), File_kind::kDevice,
       false},
  };
  // Set once before the loop, so the 10 seconds cover the opens of all the rows together.
  Alarm alarm;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::Error error;
    int fd = platform::open_for_reading(c.path.c_str(), &error);
    ASSERT_GE(fd, 0) << platform::error_text(error);
    platform::File_info info;
    ASSERT_TRUE(platform::file_info(fd, &info, &error));
    EXPECT_EQ(info.kind, c.kind);
    EXPECT_EQ(info.regular, c.kind == File_kind::kRegular);
    // O_NONBLOCK is read back from the descriptor itself: clear gives true, which only the
    // ordinary file's row expects.
    EXPECT_EQ((::fcntl(fd, F_GETFL) & O_NONBLOCK) == 0, c.blocking);
    EXPECT_TRUE(platform::close(fd, &error));
    if (c.kind == File_kind::kFolder) continue;  // no folder opens to write
    // Starts true, so the check below passes only if the call itself stores false for a path that
    // exists.
    bool created = true;
    // The descriptor for reading is closed by now, so the FIFO again has nobody at its other end.
    fd = platform::open_for_update(c.path.c_str(), &created, &error);
    ASSERT_GE(fd, 0) << platform::error_text(error);
    EXPECT_FALSE(created);
    ASSERT_TRUE(platform::file_info(fd, &info, &error));
    EXPECT_EQ(info.kind, c.kind);
    EXPECT_EQ((::fcntl(fd, F_GETFL) & O_NONBLOCK) == 0, c.blocking);
    EXPECT_TRUE(platform::close(fd, &error));
  }
}

TEST(OpenWithoutWaiting, ASocketFailsEveryOpen) {
  Scratch scratch;
  const std::string path = scratch.in_work("socket");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, to leave room for the ending null that memcpy copies too: with a sun_path of
  // 108 bytes, a path of 107 is the longest that fits.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  // bind() makes the socket's name in the folder, and the name outlives the descriptor. If
  // socket() failed, bind() is not called and errno still tells why.
  const int bound =
      listener < 0
          ? -1
          : ::bind(listener, reinterpret_cast<const sockaddr*>(&address),
                   sizeof address);
  // Kept before close(), which may change errno.
  const int why = errno;
  if (listener >= 0) ::close(listener);
  ASSERT_EQ(bound, 0) << std::strerror(why);
  platform::Error error;
  EXPECT_EQ(platform::open_for_reading(path.c_str(), &error), -1);
  EXPECT_EQ(error.kind, platform::Error_kind::kIsSocket);
  // Cleared, so that the kIsSocket of the first open cannot pass for the second's.
  error = {};
  bool created = true;
  EXPECT_EQ(platform::open_for_update(path.c_str(), &created, &error), -1);
  EXPECT_EQ(error.kind, platform::Error_kind::kIsSocket);
  EXPECT_FALSE(created);
}

}  // namespace
