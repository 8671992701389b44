// The POSIX platform layer on real files, pipes and descriptors: what the
// test platform stands in for elsewhere. The syncs, the wait test, the
// permission bits under a umask and the standard descriptors; then the
// syncs of a whole run, counted by strace.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform.h"
#include "program_runner.h"

namespace {

namespace fs = std::filesystem;

// Sets the umask for as long as it lives.
class Umask {
 public:
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t old_;
};

unsigned mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return static_cast<unsigned>(st.st_mode & 0777);
}

std::string octal(unsigned mode) {
  std::ostringstream out;
  out << std::oct << mode;
  return out.str();
}

void close_fd(int fd) {
  platform::Error error;
  EXPECT_TRUE(platform::close(fd, &error)) << platform::error_text(error);
}

// A pipe, both ends closed with it.
struct Pipe {
  Pipe() { EXPECT_EQ(::pipe(ends), 0); }
  ~Pipe() {
    for (int fd : ends) {
      if (fd >= 0) ::close(fd);
    }
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int ends[2] = {-1, -1};
};

TEST(PosixPlatform, SyncHandsAFileToTheDiskAndRefusesAPipe) {
  Scratch scratch;
  platform::Error error;
  bool made = false;
  int fd = platform::open_for_update(scratch.in_work("stud_rec.dat").c_str(),
                                     &made, &error);
  ASSERT_GE(fd, 0) << platform::error_text(error);
  EXPECT_TRUE(platform::sync(fd, &error)) << platform::error_text(error);
  close_fd(fd);

  // A pipe has no disk: a sync that calls the system is refused.
  Pipe pipe;
  error = {};
  EXPECT_FALSE(platform::sync(pipe.ends[1], &error));
  EXPECT_EQ(error.number, EINVAL) << platform::error_text(error);
}

// The folder synced is the one that holds the file, not the current one.
TEST(PosixPlatform, SyncFolderSyncsTheFoldersOfThePath) {
  Scratch scratch;
  fs::create_directory(scratch.in_work("sub"));
  struct Case {
    std::string path;
    int error;  // 0 for success
  };
  const Case cases[] = {
      {"stud_rec.dat", 0},
      {scratch.in_work("stud_rec.dat"), 0},
      {scratch.in_work("sub/stud_rec.dat"), 0},
      {"/stud_rec.dat", 0},
      {scratch.in_work("missing/stud_rec.dat"), ENOENT},
      {"missing/stud_rec.dat", ENOENT},
      {scratch.in_work("sub/stud_rec.dat/x"), ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    platform::Error error;
    EXPECT_EQ(platform::sync_folder(c.path.c_str(), &error), c.error == 0);
    EXPECT_EQ(error.number, c.error) << platform::error_text(error);
  }
}

TEST(PosixPlatform, AReadWaitsOnAnEmptyPipeOnly) {
  Pipe pipe;
  EXPECT_TRUE(platform::read_would_wait(pipe.ends[0]));  // nothing there yet
  platform::Error error;
  ASSERT_EQ(platform::write_some(pipe.ends[1], "8", 1, &error), 1);
  EXPECT_FALSE(platform::read_would_wait(pipe.ends[0]));  // an answer waits
  char data[8] = {};
  ASSERT_EQ(platform::read_some(pipe.ends[0], data, sizeof data, &error), 1);
  EXPECT_TRUE(platform::read_would_wait(pipe.ends[0]));
  ::close(pipe.ends[1]);
  pipe.ends[1] = -1;
  EXPECT_FALSE(platform::read_would_wait(pipe.ends[0]));  // the end, at once

  Scratch scratch;
  scratch.write("answers.txt", "");
  int file = platform::open_for_reading(
      (scratch.root() + "/answers.txt").c_str(), &error);
  ASSERT_GE(file, 0) << platform::error_text(error);
  EXPECT_FALSE(platform::read_would_wait(file));  // even when empty
  close_fd(file);
  int null = platform::open_for_reading("/dev/null", &error);
  ASSERT_GE(null, 0);
  EXPECT_FALSE(platform::read_would_wait(null));
  close_fd(null);
}

// A file the program makes gets 0666 less the umask, as any program's; a
// copy gets the bits it is given, whatever the umask.
TEST(PosixPlatform, PermissionBitsOfNewFiles) {
  struct Case {
    mode_t umask;
    unsigned created;  // by open_for_update
    unsigned copy;     // create_exclusive, asked for
    unsigned copied;   // ... and given
  };
  const Case cases[] = {
      {022, 0644, 0666, 0666}, {027, 0640, 0666, 0666}, {077, 0600, 0644, 0644},
      {0, 0666, 0640, 0640},   {022, 0644, 0600, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("umask " + octal(c.umask));
    Scratch scratch;
    Umask umask(c.umask);
    const std::string update = scratch.in_work("stud_rec.dat");
    const std::string written = scratch.in_work("out.dat");
    const std::string copy = scratch.in_work("stud_rec.dat~.new");
    bool created = false;
    platform::Error error;
    int fd = platform::open_for_update(update.c_str(), &created, &error);
    ASSERT_GE(fd, 0) << platform::error_text(error);
    EXPECT_TRUE(created);
    close_fd(fd);
    bool made = false;
    fd = platform::open_for_update(written.c_str(), &made, &error);
    ASSERT_GE(fd, 0) << platform::error_text(error);
    close_fd(fd);
    fd = platform::create_exclusive(copy.c_str(), c.copy, &error);
    ASSERT_GE(fd, 0) << platform::error_text(error);
    close_fd(fd);
    EXPECT_EQ(octal(mode_of(update)), octal(c.created));
    EXPECT_EQ(octal(mode_of(written)), octal(c.created));
    EXPECT_EQ(octal(mode_of(copy)), octal(c.copied));
  }
}

// The files of a run under umask 022: a new results file is 0644, and each
// kept copy has its original's bits, 0666 included.
TEST(PosixPlatform, PermissionBitsOfARunsFiles) {
  const std::string kRoster = "1\nAlice Tan                F1.6  15\n";
  struct Case {
    std::string what;
    std::vector<std::string> arguments;
    std::string file;  // made or kept by the run
    unsigned mode;
  };
  const Case cases[] = {
      {"a new results file", {}, "stud_rec.dat", 0644},
      {"the results kept", {}, "stud_rec.dat~", 0666},
      {"the results rewritten by --redo",
       {"--redo", "1"},
       "stud_rec.dat",
       0666},
      {"the roster kept by --import",
       {"--import", "class.csv"},
       "store.dat~",
       0666},
      {"the roster written by --import",
       {"--import", "class.csv"},
       "store.dat",
       0666},
  };
  Umask umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    scratch.write("work/store.dat", kRoster);
    fs::permissions(scratch.in_work("store.dat"), fs::perms(0666));
    scratch.write("work/class.csv", "Bob Lim,M,1.6,15\n");
    if (c.file != "stud_rec.dat" || !c.arguments.empty()) {
      scratch.write("work/stud_rec.dat",
                    "1\nAlice Tan                F1.6  1512:30  25\n");
      fs::permissions(scratch.in_work("stud_rec.dat"), fs::perms(0666));
    }
    Run_options options;
    options.arguments = c.arguments;
    options.input = "12:30\n25\n";
    Run_result run = run_program(scratch, options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(octal(mode_of(scratch.in_work(c.file))), octal(c.mode));
  }
}

// Closed standard descriptors get the null device, so that no file the
// program opens takes their numbers (and a message never lands in it).
TEST(PosixPlatform, ClosedStandardDescriptorsGetTheNullDevice) {
  struct stat null {};
  ASSERT_EQ(::stat("/dev/null", &null), 0);
  for (int closed : {0, 1, 2}) {
    SCOPED_TRACE("descriptor " + std::to_string(closed) + " closed");
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(closed);
      platform::prepare_standard_descriptors();
      struct stat st {};
      bool ok = ::fstat(closed, &st) == 0 && S_ISCHR(st.st_mode) &&
                st.st_rdev == null.st_rdev;
      int flags = ::fcntl(closed, F_GETFL);
      bool direction = closed == 0 ? (flags & O_ACCMODE) == O_RDONLY
                                   : (flags & O_ACCMODE) == O_WRONLY;
      ::_exit(ok && direction ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "not the null device, or the wrong direction";
  }
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The command that runs the program in the scratch's work folder with the
// answers of answers.txt, its syncs traced to the file "trace".
std::string traced_run(const Scratch& scratch) {
  const std::string root = "'" + scratch.root() + "'";
  // A sanitizer's leak check cannot run under ptrace; other tests make it.
  return "cd " + root +
         "/work && ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "
         "strace -f -qq -y -o " +
         root +
         "/trace -e trace=fsync,fdatasync,sync_file_range,syncfs,sync '" +
         program_path() + "' < " + root + "/answers.txt > " + root +
         "/stdout 2> " + root + "/stderr";
}

// The program's own syncs, as the system saw them: with the answers in a
// file, the results file is synced once when the run starts and once when
// it ends, and never before a read, however many reads the answers take.
TEST(PosixPlatform, ARunWithAnswersFromAFileSyncsTwice) {
  const bool ci =
      std::getenv("CI") != nullptr && std::string(std::getenv("CI")) == "true";
  if (std::system("strace -V > /dev/null 2>&1") != 0) {
    if (ci) FAIL() << "strace is not installed: the syncs cannot be counted";
    GTEST_SKIP() << "strace is not installed: the syncs are not counted "
                    "(a failure under CI=true)";
  }
  // More answers than one read of 64 KiB takes.
  const int kStudents = 12000;
  std::string roster = std::to_string(kStudents) + "\n";
  std::string answers;
  std::string results = roster;
  for (int i = 0; i < kStudents; ++i) {
    roster += "Bob Lim                  M12.5007\n";
    answers += "10:05\n8\n30\n";
    results += "Bob Lim                  M12.507 10:058 30\n";
  }
  Scratch scratch;
  scratch.write("work/store.dat", roster);
  scratch.write("answers.txt", answers);
  int status = std::system(traced_run(scratch).c_str());
  const std::string trace = read_text(scratch.root() + "/trace");
  if (trace.empty()) {
    // strace is here but may not trace (no ptrace in this container).
    if (ci) FAIL() << "strace could not trace the program";
    GTEST_SKIP() << "strace could not trace the program here (a failure "
                    "under CI=true)";
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << read_text(scratch.root() + "/stderr");
  EXPECT_TRUE(scratch.read_bytes("work/stud_rec.dat") == results);
  int results_syncs = 0;
  int other_syncs = 0;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("stud_rec.dat>") != std::string::npos) {
      ++results_syncs;
    } else {
      ++other_syncs;
    }
  }
  EXPECT_EQ(results_syncs, 2) << trace;
  // The folder, once, for the name of the new results file.
  EXPECT_EQ(other_syncs, 1) << trace;
}

// A new results file made through a link in another folder: that folder is
// synced for its name, not the current one.
TEST(PosixPlatform, ANewResultsFileThroughALinkSyncsItsOwnFolder) {
  const bool ci =
      std::getenv("CI") != nullptr && std::string(std::getenv("CI")) == "true";
  if (std::system("strace -V > /dev/null 2>&1") != 0) {
    if (ci) FAIL() << "strace is not installed: the syncs cannot be counted";
    GTEST_SKIP() << "strace is not installed: the syncs are not counted "
                    "(a failure under CI=true)";
  }
  Scratch scratch;
  scratch.write("work/store.dat", "1\nBob Lim                  M12.5007\n");
  scratch.write("answers.txt", "10:05\n8\n30\n");
  ASSERT_EQ(::mkdir((scratch.root() + "/elsewhere").c_str(), 0755), 0);
  ASSERT_EQ(::symlink((scratch.root() + "/elsewhere/stud_rec.dat").c_str(),
                      (scratch.root() + "/work/stud_rec.dat").c_str()),
            0);
  int status = std::system(traced_run(scratch).c_str());
  const std::string trace = read_text(scratch.root() + "/trace");
  if (trace.empty()) {
    if (ci) FAIL() << "strace could not trace the program";
    GTEST_SKIP() << "strace could not trace the program here (a failure "
                    "under CI=true)";
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << read_text(scratch.root() + "/stderr");
  EXPECT_EQ(scratch.read_bytes("elsewhere/stud_rec.dat"),
            "1\nBob Lim                  M12.507 10:058 30\n");
  int elsewhere_syncs = 0;
  int work_syncs = 0;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("/elsewhere>") != std::string::npos) ++elsewhere_syncs;
    if (line.find("/work>") != std::string::npos) ++work_syncs;
  }
  EXPECT_EQ(elsewhere_syncs, 1) << trace;
  EXPECT_EQ(work_syncs, 0) << trace;
}

// One import at a time per folder: the folder's lock binds every other
// holder, this process's other locks included, until the holder lets go.
TEST(PosixPlatform, AFolderLockIsHeldWhileItLives) {
  Scratch scratch;
  const std::string roster = scratch.in_work("store.dat");
  platform::Error error;
  platform::Folder_lock second;
  {
    platform::Folder_lock first;
    ASSERT_EQ(first.take(roster.c_str(), &error), platform::Lock::kTaken)
        << platform::error_text(error);
    EXPECT_EQ(second.take(roster.c_str(), &error), platform::Lock::kBusy);
    // Another folder's lock is another lock.
    platform::Folder_lock elsewhere;
    EXPECT_EQ(elsewhere.take((scratch.root() + "/x").c_str(), &error),
              platform::Lock::kTaken);
  }
  EXPECT_EQ(second.take(roster.c_str(), &error), platform::Lock::kTaken);
  platform::Folder_lock missing;
  EXPECT_EQ(missing.take((scratch.root() + "/nowhere/x").c_str(), &error),
            platform::Lock::kFailed);
  EXPECT_EQ(error.number, ENOENT);
}

// Whether a name still leads to an open file: a file renamed over it (a new
// inode on the same device) is another file.
// Whether a prompt stands open on standard output follows the last byte that
// went out, also when a write took only part of its bytes.
TEST(PosixPlatform, TheOutputLineIsOpenAfterTheLastByteWritten) {
  Pipe pipe;
  const int saved = ::dup(platform::kStandardOutput);
  ASSERT_GE(saved, 0);
  ASSERT_EQ(::dup2(pipe.ends[1], platform::kStandardOutput),
            platform::kStandardOutput);
  ASSERT_EQ(::fcntl(platform::kStandardOutput, F_SETFL, O_NONBLOCK), 0);
  // Full, then one page read out: a write of more than a page goes in part.
  const std::string filler(4096, 'x');
  while (::write(platform::kStandardOutput, filler.data(), filler.size()) > 0) {
  }
  std::string page(4096, '\0');
  const ssize_t freed = ::read(pipe.ends[0], page.data(), page.size());
  std::string bytes(4095, 'a');
  bytes += '\n';
  bytes += std::string(4096, 'b');  // no line end at its end
  platform::Error error;
  const std::int64_t written = platform::write_some(
      platform::kStandardOutput, bytes.data(), bytes.size(), &error);
  const bool open_after_part = platform::standard_output_line_open();
  (void)::fcntl(pipe.ends[0], F_SETFL, O_NONBLOCK);
  while (::read(pipe.ends[0], page.data(), page.size()) > 0) {
  }
  const bool wrote_prompt =
      platform::write_some(platform::kStandardOutput, "Name? ", 6, &error) == 6;
  const bool open_after_prompt = platform::standard_output_line_open();
  ASSERT_EQ(::dup2(saved, platform::kStandardOutput),
            platform::kStandardOutput);
  ::close(saved);
  ASSERT_EQ(freed, 4096);
  ASSERT_EQ(written, 4096) << "the pipe took another part";
  EXPECT_FALSE(open_after_part);
  ASSERT_TRUE(wrote_prompt);
  EXPECT_TRUE(open_after_prompt);
}

// An exclusive create fails with kExists on whatever has the name, a link
// included, and leaves it as it was; an open for update creates only what
// is missing and keeps an existing file's bytes.
TEST(PosixPlatform, CreatesOnlyWhatIsMissing) {
  struct Case {
    std::string what;
    std::string target;      // what "there" leads to: "" none, "file", "link"
    bool created_exclusive;  // create_exclusive() makes it
    bool created_update;     // open_for_update() makes it
    std::string bytes;       // what "file" holds after both
  };
  const Case cases[] = {
      {"nothing there", "", true, true, ""},
      {"a file", "file", false, false, "another writer's"},
      {"a link to a file", "link", false, false, "another writer's"},
      {"a link that leads nowhere", "dangling", false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool exclusive : {true, false}) {
      Scratch scratch;
      const std::string there = scratch.in_work("there");
      const std::string file = scratch.in_work("file");
      if (c.target == "file") scratch.write("work/there", "another writer's");
      if (c.target == "link") {
        scratch.write("work/file", "another writer's");
        fs::create_symlink(file, there);
      }
      if (c.target == "dangling") fs::create_symlink(file, there);
      platform::Error error;
      bool created = false;
      int fd = exclusive
                   ? platform::create_exclusive(there.c_str(), 0600, &error)
                   : platform::open_for_update(there.c_str(), &created, &error);
      if (exclusive) {
        created = fd >= 0;
        EXPECT_EQ(created, c.created_exclusive);
        if (fd < 0) {
          EXPECT_EQ(error.kind, platform::Error_kind::kExists);
        }
      } else {
        EXPECT_GE(fd, 0) << platform::error_text(error);
        EXPECT_EQ(created, c.created_update);
      }
      if (fd >= 0) close_fd(fd);
      const std::string holder = c.target == "file" ? there : file;
      if (c.target.empty() || c.target == "file") {
        EXPECT_EQ(file_bytes(there), c.bytes);
      } else {
        EXPECT_TRUE(fs::is_symlink(there));
        EXPECT_EQ(file_bytes(holder), c.bytes);
        EXPECT_EQ(fs::exists(file), c.target == "link" || !exclusive);
      }
    }
  }
}

TEST(PosixPlatform, ANameLeadsToTheOpenFileUntilAnotherTakesIt) {
  Scratch scratch;
  scratch.write("work/stud_rec.dat", "2\n");
  const std::string path = scratch.in_work("stud_rec.dat");
  platform::Error error;
  int fd = platform::open_for_reading(path.c_str(), &error);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(platform::names_file(path.c_str(), fd));
  fs::create_symlink(path, scratch.in_work("link"));
  EXPECT_TRUE(platform::names_file(scratch.in_work("link").c_str(), fd));
  scratch.write("work/edited", "2\nan editor's\n");
  fs::rename(scratch.in_work("edited"), path);
  EXPECT_FALSE(platform::names_file(path.c_str(), fd));
  fs::remove(path);
  EXPECT_FALSE(platform::names_file(path.c_str(), fd));
  close_fd(fd);
}

// The failures the program acts on, told apart by kind, each with the
// system's words (and never "Success").
TEST(PosixPlatform, ErrorKinds) {
  using platform::Error_kind;
  struct Case {
    int error;
    Error_kind kind;
    std::string text;
  };
  const Case cases[] = {
      {0, Error_kind::kNone, "unknown error"},
      {ENOENT, Error_kind::kNotFound, "No such file or directory"},
      {EEXIST, Error_kind::kExists, "File exists"},
      {EISDIR, Error_kind::kIsFolder, "Is a directory"},
      {EACCES, Error_kind::kNoPermission, "Permission denied"},
      {EPERM, Error_kind::kNoPermission, "Operation not permitted"},
      {EROFS, Error_kind::kReadOnly, "Read-only file system"},
      {ENOSPC, Error_kind::kNoSpace, "No space left on device"},
      {EDQUOT, Error_kind::kNoSpace, "Disk quota exceeded"},
      {EFBIG, Error_kind::kNoSpace, "File too large"},
      {EBUSY, Error_kind::kInUse, "Device or resource busy"},
      {EIO, Error_kind::kOther, "Input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    platform::Error error = platform::error_from(c.error);
    EXPECT_EQ(error.number, c.error);
    EXPECT_EQ(error.kind, c.kind);
    EXPECT_EQ(platform::error_text(error), c.text);
  }
  EXPECT_STREQ(
      platform::error_text(platform::own_error(Error_kind::kWroteNothing)),
      "the system wrote nothing");
  EXPECT_STREQ(
      platform::error_text(platform::own_error(Error_kind::kEndedEarly)),
      "changed while it was copied");
}

// The names of a folder that begin with a prefix, and only those.
TEST(PosixPlatform, NamesInTheFolder) {
  Scratch scratch;
  for (const char* name :
       {"stud_rec.dat", "stud_rec.dat~", "stud_rec.dat.~2~", "store.dat"}) {
    scratch.write(std::string("work/") + name, "x");
  }
  fs::path before = fs::current_path();
  fs::current_path(scratch.work());
  std::vector<std::string> names;
  platform::Error error;
  bool listed = platform::names_in_folder("stud_rec.dat", &names, &error);
  fs::current_path(before);
  ASSERT_TRUE(listed) << platform::error_text(error);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"stud_rec.dat", "stud_rec.dat.~2~",
                                             "stud_rec.dat~"}));
}

}  // namespace
