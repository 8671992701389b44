// A pipe, a device or a socket where a mode wants a file, on the test
// platform: each mode refuses it with the file's status and one line,
// changes nothing, and never reads or writes it (which the test platform
// reports as a failure: a real pipe would wait, a real device read forever).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_run.h"
#include "platform.h"
#include "platform_memory.h"

namespace {

namespace memory = memory_platform;
using memory::Files;
using platform::File_kind;

const std::string kRoster = "1\nBob Lim                  M12.5007\n";
const std::string kResults = "1\nBob Lim                  M12.507 10:058 30\n";
const std::string kCsv = "Name,Sex,Decimal,Whole\nAnn Lee,F,1.6,15\n";
const std::string kStart = "after decclaration\\ \n";

TEST(NotAFileOnTheTestPlatform, EveryModeRefusesIt) {
  struct Thing {
    File_kind kind;
    std::string is;  // how the refusal says what it is
  };
  const Thing things[] = {
      {File_kind::kPipe, "is a pipe, not a file"},
      {File_kind::kDevice, "is a device, not a file"},
      {File_kind::kSocket, "is a socket, not a file"},
  };
  struct Place {
    std::string file;  // the one that is no file
    std::vector<std::string> arguments;
    int status;
    std::string then;  // after the reason
    std::string out;
  };
  const std::string kUnchanged = "; nothing was changed";
  const Place places[] = {
      {"store.dat", {}, 66, kUnchanged, kStart},
      {"store.dat", {"--check"}, 66, kUnchanged, ""},
      {"store.dat", {"--list"}, 66, kUnchanged, ""},
      {"store.dat", {"--import", "class.csv"}, 66, kUnchanged, ""},
      {"stud_rec.dat", {}, 73, kUnchanged, kStart},
      {"stud_rec.dat", {"--resume"}, 73, kUnchanged, kStart},
      {"stud_rec.dat", {"--redo", "1"}, 73, kUnchanged, kStart},
      {"stud_rec.dat", {"--list"}, 73, kUnchanged, ""},
      {"stud_rec.dat", {"--export", "out.csv"}, 73, kUnchanged, ""},
      {"class.csv",
       {"--import", "class.csv"},
       66,
       "; save the spreadsheet as a CSV file and name that file",
       ""},
      {"out.csv", {"--export", "out.csv"}, 73, kUnchanged, ""},
  };
  for (const Thing& thing : things) {
    for (const Place& place : places) {
      std::string mode = "a run";
      for (const std::string& argument : place.arguments)
        mode += " " + argument;
      SCOPED_TRACE(place.file + " " + thing.is + ", " + mode);
      Files files = {{"store.dat", kRoster},
                     {"stud_rec.dat", kResults},
                     {"class.csv", kCsv}};
      files.erase(place.file);
      memory::reset(files, {"10:05\n8\n30\n"});
      memory::make_special(place.file, thing.kind);
      Memory_outcome outcome = run_now(place.arguments);
      EXPECT_EQ(outcome.status, place.status);
      EXPECT_EQ(outcome.err, "fitness_update: " + place.file + ": " + thing.is +
                                 place.then + "\n");
      EXPECT_EQ(outcome.out, place.out);
      files[place.file] = "";  // the thing, as it stands
      EXPECT_EQ(memory::files(), files);
    }
  }
}

}  // namespace
