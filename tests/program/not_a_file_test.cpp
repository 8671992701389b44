// A pipe, a device or a socket where the program wants a file, on real
// files and real processes: refused at once with the file's status, before
// anything waits on it, reads it or writes to it.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "program_runner.h"

namespace {

namespace fs = std::filesystem;

const std::string kRoster = "1\nBob Lim                  M12.5007\n";
const std::string kResults = "1\nBob Lim                  M12.507 10:058 30\n";
const std::string kCsv = "Name,Sex,Decimal,Whole\nAnn Lee,F,1.6,15\n";
const std::string kStart = "after decclaration\\ \n";
// A refusal comes at once: a run that waits is killed long before the
// runner's own deadline, and fails the test.
constexpr std::chrono::seconds kAtOnce{5};

enum class Kind { kFifo, kDevNull, kDevZero, kSocket };

// Makes `path` a thing of `kind` in place of whatever is there.
void make(const std::string& path, Kind kind) {
  fs::remove(path);
  switch (kind) {
    case Kind::kFifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << std::strerror(errno);
      break;
    case Kind::kDevNull:
      fs::create_symlink("/dev/null", path);
      break;
    case Kind::kDevZero:
      fs::create_symlink("/dev/zero", path);
      break;
    case Kind::kSocket: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      ASSERT_LT(path.size(), sizeof address.sun_path);
      std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
      int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address),
                       sizeof address),
                0)
          << std::strerror(errno);
      ::close(fd);  // the socket stays in the folder, with nobody at it
      break;
    }
  }
}

// Whether `path` is still the thing make() made (not replaced by a file).
bool still(const std::string& path, Kind kind) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  switch (kind) {
    case Kind::kFifo:
      return S_ISFIFO(st.st_mode);
    case Kind::kDevNull:
    case Kind::kDevZero:
      return S_ISLNK(st.st_mode);
    case Kind::kSocket:
      return S_ISSOCK(st.st_mode);
  }
  return false;
}

TEST(NotAFile, EveryKindInEveryPlaceIsRefusedAtOnce) {
  struct Thing {
    Kind kind;
    std::string what;
    std::string is;  // how the refusal says what it is
  };
  const Thing things[] = {
      {Kind::kFifo, "a FIFO", "is a pipe, not a file"},
      {Kind::kDevNull, "a link to /dev/null", "is a device, not a file"},
      {Kind::kDevZero, "a link to /dev/zero", "is a device, not a file"},
      {Kind::kSocket, "a socket", "is a socket, not a file"},
  };
  struct Place {
    std::string file;  // the one that is no file
    std::vector<std::string> arguments;
    int status;
    std::string then;  // after the reason
    std::string out;
  };
  const std::string kUnchanged = "; nothing was changed";
  const std::string kSaveAsCsv =
      "; save the spreadsheet as a CSV file and name that file";
  const Place places[] = {
      {"store.dat", {}, 66, kUnchanged, kStart},
      {"store.dat", {"--resume"}, 66, kUnchanged, kStart},
      {"store.dat", {"--check"}, 66, kUnchanged, ""},
      {"store.dat", {"--list"}, 66, kUnchanged, ""},
      {"store.dat", {"--export", "class.csv"}, 66, kUnchanged, ""},
      {"store.dat", {"--import", "class.csv"}, 66, kUnchanged, ""},
      {"stud_rec.dat", {}, 73, kUnchanged, kStart},
      {"stud_rec.dat", {"--resume"}, 73, kUnchanged, kStart},
      {"stud_rec.dat", {"--redo", "1"}, 73, kUnchanged, kStart},
      {"stud_rec.dat", {"--list"}, 73, kUnchanged, ""},
      {"stud_rec.dat", {"--export", "out.csv"}, 73, kUnchanged, ""},
      {"class.csv", {"--import", "class.csv"}, 66, kSaveAsCsv, ""},
      {"out.csv", {"--export", "out.csv"}, 73, kUnchanged, ""},
  };
  for (const Thing& thing : things) {
    for (const Place& place : places) {
      std::string mode = "a run";
      for (const std::string& argument : place.arguments) {
        mode += (mode == "a run" ? ": " : " ") + argument;
      }
      SCOPED_TRACE(place.file + " " + thing.what + ", " + mode);
      Scratch scratch;
      scratch.write("work/store.dat", kRoster);
      scratch.write("work/stud_rec.dat", kResults);
      scratch.write("work/class.csv", kCsv);
      make(scratch.in_work(place.file), thing.kind);
      Run_options options;
      options.arguments = place.arguments;
      options.input = "10:05\n8\n30\n";
      options.deadline = kAtOnce;
      Run_result run = run_program(scratch, options);
      EXPECT_EQ(run.status, place.status);
      EXPECT_EQ(run.err, "fitness_update: " + place.file + ": " + thing.is +
                             place.then + "\n");
      EXPECT_EQ(run.out, place.out);
      // Nothing was changed: the thing is still there, no file was made or
      // kept, the others hold what they held.
      EXPECT_TRUE(still(scratch.in_work(place.file), thing.kind));
      for (const auto& [name, bytes] :
           {std::pair<std::string, std::string>{"store.dat", kRoster},
            {"stud_rec.dat", kResults},
            {"class.csv", kCsv}}) {
        if (name != place.file) {
          EXPECT_EQ(scratch.read("work/" + name), bytes) << name;
        }
      }
      std::vector<std::string> names;
      for (const auto& entry : fs::directory_iterator(scratch.work())) {
        names.push_back(entry.path().filename().string());
      }
      std::sort(names.begin(), names.end());
      const std::vector<std::string> before = {"class.csv", "store.dat",
                                               "stud_rec.dat"};
      std::vector<std::string> expected = before;
      if (place.file == "out.csv") {
        expected.insert(expected.begin() + 1, "out.csv");
      }
      EXPECT_EQ(names, expected);
    }
  }
}

}  // namespace

#endif  // _WIN32
