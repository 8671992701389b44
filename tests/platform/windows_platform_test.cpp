// The Windows platform layer on real files and pipes, where it differs from
// POSIX: byte-range locks that must not block the data, update opens and
// the wait test.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform.h"

namespace {

namespace fs = std::filesystem;

// Runs the platform layer against real files, pipes and handles, each test in a temporary folder
// of its own. The fixture makes that folder before the test body and removes it afterwards, and
// its helpers write, read and open files there by short name. The lock tests open one file through
// several descriptors, so that one process can play both the holder and the one kept out. Other
// tests compare what a call reports with what a separate stream or a raw Windows handle sees. The
// error test needs no folder and runs a table of numbers through error_from.
class Windows_platform : public ::testing::Test {
 protected:
  void SetUp() override {
    // The running test's name is part of the folder's name, so two tests running at once do not
    // touch each other's files.
    folder_ =
        fs::temp_directory_path() /
        ("fitness_update-platform-" +
         std::string(
             ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was cut short may have left its folder behind; removing one that is missing is no
    // error.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  // This form of remove_all throws when something cannot be removed, so the tests close their
  // descriptors before they end.
  void TearDown() override { fs::remove_all(folder_); }

  std::string path(const char* name) const { return (folder_ / name).string(); }

  void write_file(const char* name, const std::string& bytes) const {
    // Binary mode keeps "\r\n" as two bytes. The unnamed stream is closed at the end of the
    // statement, so the bytes are in the file before the next call opens it.
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  // A file that cannot be opened reads as an empty string, the same as an empty file.
  std::string read_file(const char* name) const {
    std::ifstream in(path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // The check is EXPECT because ASSERT needs a function that returns void; after a failure the
  // test goes on with a negative descriptor, which some callers check again.
  int open_update(const char* name) const {
    bool created = false;
    platform::Error error;
    int fd = platform::open_for_update(path(name).c_str(), &created, &error);
    EXPECT_GE(fd, 0) << platform::error_text(error);
    return fd;
  }

 private:
  fs::path folder_;
};

platform::Lock lock(int fd, platform::Lock_kind kind) {
  platform::Error error;
  return platform::lock(fd, kind, &error);
}

// Inside this namespace the name hides a global close from the C runtime, so the tests' plain
// close calls come here and a failed close is reported.
void close(int fd) {
  platform::Error error;
  EXPECT_TRUE(platform::close(fd, &error)) << platform::error_text(error);
}

TEST_F(Windows_platform, AnExclusiveLockKeepsOutEveryOtherLockUntilClosed) {
  write_file("stud_rec.dat", "2\r\n");
  int holder = open_update("stud_rec.dat");
  int other = open_update("stud_rec.dat");
  // An ASSERT, since the kBusy results below mean nothing unless the first lock is really held.
  ASSERT_EQ(lock(holder, platform::Lock_kind::kExclusive),
            platform::Lock::kTaken);
  EXPECT_EQ(lock(other, platform::Lock_kind::kExclusive),
            platform::Lock::kBusy);
  EXPECT_EQ(lock(other, platform::Lock_kind::kShared), platform::Lock::kBusy);
  // Closing the descriptor is the only release used here; the same request that was busy then
  // succeeds.
  close(holder);
  EXPECT_EQ(lock(other, platform::Lock_kind::kExclusive),
            platform::Lock::kTaken);
  close(other);
}

TEST_F(Windows_platform, SharedLocksShareButKeepOutAnExclusiveOne) {
  write_file("stud_rec.dat", "2\r\n");
  int first = open_update("stud_rec.dat");
  int second = open_update("stud_rec.dat");
  int third = open_update("stud_rec.dat");
  EXPECT_EQ(lock(first, platform::Lock_kind::kShared), platform::Lock::kTaken);
  EXPECT_EQ(lock(second, platform::Lock_kind::kShared), platform::Lock::kTaken);
  // Two shared holders are in place by now, and the third descriptor must fail against them
  // without having held any lock itself.
  EXPECT_EQ(lock(third, platform::Lock_kind::kExclusive),
            platform::Lock::kBusy);
  close(first);
  close(second);
  close(third);
}

TEST_F(Windows_platform, ALockedFileCanStillBeReadAndWritten) {
  write_file("stud_rec.dat", "2\r\nfirst line\r\n");
  int holder = open_update("stud_rec.dat");
  ASSERT_EQ(lock(holder, platform::Lock_kind::kExclusive),
            platform::Lock::kTaken);

  // Windows enforces byte-range locks on reads and writes through other handles, so this plain
  // read succeeds only if the locked range lies clear of the data.
  EXPECT_EQ(read_file("stud_rec.dat"), "2\r\nfirst line\r\n");
  platform::Error error;
  int writer = open_update("stud_rec.dat");
  ASSERT_GE(writer, 0);
  // The new descriptor stands at offset 0 and takes no lock, so the one byte replaces the "2" and
  // leaves the rest alone.
  ASSERT_EQ(platform::write_some(writer, "3", 1, &error), 1)
      << platform::error_text(error);
  close(writer);
  EXPECT_EQ(read_file("stud_rec.dat"), "3\r\nfirst line\r\n");

  // And through the locked descriptor itself.
  char data[4] = {};
  // The holder has its own file position, still 0, so it reads the first three bytes and sees the
  // other descriptor's "3".
  ASSERT_EQ(platform::read_some(holder, data, 3, &error), 3);
  EXPECT_EQ(std::string(data, 3), "3\r\n");
  close(holder);
}

TEST_F(Windows_platform, OpenForUpdateCreatesOnlyWhatIsMissing) {
  bool created = false;
  platform::Error error;
  int fd = platform::open_for_update(path("new.dat").c_str(), &created, &error);
  ASSERT_GE(fd, 0) << platform::error_text(error);
  EXPECT_TRUE(created);
  close(fd);
  EXPECT_TRUE(fs::exists(path("new.dat")));

  write_file("old.dat", "5\r\nkept");
  // The flag is still true from the first open, so the check below also proves that the call sets
  // it to false.
  fd = platform::open_for_update(path("old.dat").c_str(), &created, &error);
  ASSERT_GE(fd, 0) << platform::error_text(error);
  EXPECT_FALSE(created);
  // The buffer is larger than the 7 bytes in the file (1 + 2 + 4), so the read must return the
  // true count and not the size asked for.
  char data[16] = {};
  // At the start, the bytes kept; then from an offset.
  ASSERT_EQ(platform::read_some(fd, data, sizeof data, &error), 7);
  EXPECT_EQ(std::string(data, 7), "5\r\nkept");
  // Offset 3 is just past "5\r\n", which leaves the 4 bytes of "kept".
  ASSERT_TRUE(platform::seek(fd, 3, &error));
  ASSERT_EQ(platform::read_some(fd, data, sizeof data, &error), 4);
  EXPECT_EQ(std::string(data, 4), "kept");
  ASSERT_TRUE(platform::sync(fd, &error)) << platform::error_text(error);
  close(fd);
}

TEST_F(Windows_platform, OpenForUpdateFailsWhereNoFileCanBe) {
  bool created = true;
  platform::Error error;
  // The folder in this path was not made: the open creates a missing file but not a missing
  // folder.
  EXPECT_EQ(platform::open_for_update(path("no folder\\x.dat").c_str(),
                                      &created, &error),
            -1);
  EXPECT_TRUE(error.failed());
}

TEST_F(Windows_platform, BytesToAFileGoOutAsTheyStand) {
  // Neither UTF-8 nor ANSI is decoded where no console is.
  const std::string bytes = "Jos\xc3\xa9 Jos\xe9 \xc3\r\n";
  platform::Error error;
  int fd = open_update("out.dat");
  ASSERT_GE(fd, 0);
  ASSERT_EQ(platform::write_some(fd, bytes.data(), bytes.size(), &error),
            static_cast<std::int64_t>(bytes.size()));
  close(fd);
  EXPECT_EQ(read_file("out.dat"), bytes);
}

TEST_F(Windows_platform, AReadWaitsOnAnEmptyPipeOnly) {
  int ends[2] = {};
  // The first end reads and the second writes; binary mode keeps the runtime from translating
  // "\r\n".
  ASSERT_EQ(::_pipe(ends, 256, _O_BINARY), 0);
  EXPECT_TRUE(platform::read_would_wait(ends[0]));  // nothing there yet
  platform::Error error;
  ASSERT_EQ(platform::write_some(ends[1], "8\r\n", 3, &error), 3);
  EXPECT_FALSE(platform::read_would_wait(ends[0]));  // an answer waits
  char data[8] = {};
  // Asking for 8 bytes returns the 3 that are there, which empties the pipe while its write end is
  // still open, so the next read would wait again.
  ASSERT_EQ(platform::read_some(ends[0], data, sizeof data, &error), 3);
  EXPECT_TRUE(platform::read_would_wait(ends[0]));
  close(ends[1]);
  EXPECT_FALSE(platform::read_would_wait(ends[0]));  // the end, at once
  close(ends[0]);

  write_file("answers.txt", "");
  int file = platform::open_for_reading(path("answers.txt").c_str(), &error);
  ASSERT_GE(file, 0);
  EXPECT_FALSE(platform::read_would_wait(file));  // even when empty
  close(file);
}

// A sync reaches the system: a file is handed to the disk, and a descriptor
// that leads nowhere is refused. (A pipe is synced as Windows does it, when
// its reader has taken every byte.)
TEST_F(Windows_platform, SyncHandsAFileToTheDiskAndRefusesNoFile) {
  platform::Error error;
  bool made = false;
  int fd =
      platform::open_for_update(path("stud_rec.dat").c_str(), &made, &error);
  ASSERT_GE(fd, 0) << platform::error_text(error);
  ASSERT_EQ(platform::write_some(fd, "2\r\n", 3, &error), 3);
  EXPECT_TRUE(platform::sync(fd, &error)) << platform::error_text(error);
  close(fd);
  EXPECT_EQ(read_file("stud_rec.dat"), "2\r\n");

  // Cleared so that the failure checked below can only come from the second sync.
  error = {};
  // The stream in read_file is closed again by now, so the descriptor's number has not passed to
  // another open file.
  EXPECT_FALSE(platform::sync(fd, &error));  // closed
  EXPECT_TRUE(error.failed());
}

TEST_F(Windows_platform, APlainFileIsItsOwnLinkTarget) {
  write_file("stud_rec.dat", "");
  EXPECT_EQ(platform::link_target(path("stud_rec.dat").c_str()),
            path("stud_rec.dat"));
  // A name that leads to nothing comes back as given, not as an empty string.
  EXPECT_EQ(platform::link_target("missing.dat"), "missing.dat");
}

TEST_F(Windows_platform, SyncFolderHasNothingToDo) {
  platform::Error error;
  // The file named here was not created, and the call still succeeds.
  EXPECT_TRUE(platform::sync_folder(path("stud_rec.dat").c_str(), &error));
}

// A file that a spreadsheet holds open cannot be renamed onto; one that is
// only read with sharing can.
TEST_F(Windows_platform, AFileOpenElsewhereIsHeld) {
  write_file("class.csv", "an export\r\n");
  const std::string csv = path("class.csv");
  EXPECT_FALSE(platform::held_open_elsewhere(csv.c_str()));
  EXPECT_FALSE(platform::held_open_elsewhere(path("missing.csv").c_str()));
  // Sharing only reads denies others the write and delete access that replacing the file needs.
  HANDLE excel =
      CreateFileA(csv.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(excel, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(platform::held_open_elsewhere(csv.c_str()));
  // Closed before the next handle opens, so that this one cannot decide the second answer.
  CloseHandle(excel);
  HANDLE reader =
      CreateFileA(csv.c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(platform::held_open_elsewhere(csv.c_str()));
  CloseHandle(reader);
}

// The runtime's errno values and the system's Win32 codes (kept negative)
// are told apart by kind, as the program acts on them.
TEST(WindowsErrors, KindsOfBothNumberings) {
  using platform::Error_kind;
  // The sign keeps equal numbers apart: 5 is EIO in errno and ERROR_ACCESS_DENIED in Win32, so 5
  // gives kOther and -5 gives kNoPermission. The cast comes first because negating an unsigned
  // DWORD would wrap.
  auto win32 = [](DWORD code) { return -static_cast<int>(code); };
  struct Case {
    int number;
    Error_kind kind;
  };
  const Case cases[] = {
      {0, Error_kind::kNone},
      {ENOENT, Error_kind::kNotFound},
      {win32(ERROR_FILE_NOT_FOUND), Error_kind::kNotFound},
      {win32(ERROR_PATH_NOT_FOUND), Error_kind::kNotFound},
      {EEXIST, Error_kind::kExists},
      {win32(ERROR_FILE_EXISTS), Error_kind::kExists},
      {win32(ERROR_ALREADY_EXISTS), Error_kind::kExists},
      {EISDIR, Error_kind::kIsFolder},
      {EACCES, Error_kind::kNoPermission},
      {win32(ERROR_ACCESS_DENIED), Error_kind::kNoPermission},
      {win32(ERROR_WRITE_PROTECT), Error_kind::kReadOnly},
      {ENOSPC, Error_kind::kNoSpace},
      {win32(ERROR_DISK_FULL), Error_kind::kNoSpace},
      {win32(ERROR_HANDLE_DISK_FULL), Error_kind::kNoSpace},
      {win32(ERROR_LOCK_VIOLATION), Error_kind::kInUse},
      {win32(ERROR_SHARING_VIOLATION), Error_kind::kOpenElsewhere},
      {EIO, Error_kind::kOther},
  };
  for (const Case& c : cases) {
    // The rows share the same lines below, so the number is what tells which one failed.
    SCOPED_TRACE(c.number);
    platform::Error error = platform::error_from(c.number);
    EXPECT_EQ(error.number, c.number);
    EXPECT_EQ(error.kind, c.kind);
    EXPECT_STRNE(platform::error_text(error), "Success");
  }
  EXPECT_STREQ(platform::error_text(platform::error_from(EISDIR)),
               "Is a folder, not a file");
  EXPECT_STREQ(platform::error_text(platform::error_from(0)), "unknown error");
}

}  // namespace

// One import at a time per folder: the folder's lock binds every other
// holder until the holder lets go, however deep the folder (a mutex's name
// is at most MAX_PATH long).
TEST_F(Windows_platform, AFolderLockIsHeldWhileItLives) {
  // The second folder adds 242 characters (two separators and two names of 120) to the first,
  // which takes the path past MAX_PATH.
  for (const std::string& folder :
       {path("class"), path("class") + "\\" + std::string(120, 'd') + "\\" +
                           std::string(120, 'e')}) {
    SCOPED_TRACE(folder.size());
    // Neither folder is made on disk, so the lock has to work from the path alone.
    const std::string roster = folder + "\\store.dat";
    // Another holder is another thread here (another import is another
    // process): a thread that holds the lock may take it again.
    auto taken_elsewhere = [&roster]() {
      // The thread's own lock is released when its function returns, so a kTaken result leaves
      // nothing held; the join comes before the result is read.
      platform::Lock got = platform::Lock::kFailed;
      std::thread other([&]() {
        platform::Error ignored;
        platform::Folder_lock lock;
        got = lock.take(roster.c_str(), &ignored);
      });
      other.join();
      return got;
    };
    platform::Error error;
    {
      // The inner block ends this lock's life, and its destructor is the release that the last
      // check relies on.
      platform::Folder_lock first;
      ASSERT_EQ(first.take(roster.c_str(), &error), platform::Lock::kTaken)
          << platform::error_text(error);
      EXPECT_EQ(taken_elsewhere(), platform::Lock::kBusy);
    }
    EXPECT_EQ(taken_elsewhere(), platform::Lock::kTaken);
  }
}
