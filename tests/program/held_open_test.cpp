// A file that another program holds open without sharing it (Windows fails
// its open or its replacing with a sharing violation, as it does for a file
// that Excel shows) stops every mode with status 75 and what to do, for
// every file the mode opens or replaces: never with the system's "Sharing
// violation".

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "memory_run.h"
#include "platform_memory.h"

namespace {

namespace memory = memory_platform;
using memory::Call_name;
using memory::Files;

const std::string kRoster =
    "2\n"
    "Ann Lee                  F1.6  15\n"
    "Bob Lim                  M12.5 7 \n";
const std::string kResults =
    "2\n"
    "Ann Lee                  F1.6  1512:30  30\n"
    "Bob Lim                  M12.507 10:058 30\n";
const std::string kOneSaved =
    "2\n"
    "Ann Lee                  F1.6  1512:30  30\n";
const std::string kCsv = "Name,Sex,D,W\r\nAnn Lee,F,1.6,15\r\n";
const Files kSaved = {{"store.dat", kRoster},
                      {"stud_rec.dat", kResults},
                      {"stud_rec.dat~", kOneSaved},
                      {"store.dat~", kRoster}};

constexpr char kAdvice[] =
    "open in another program; close it there and start again";

// The first open of one file held elsewhere, as each mode says it.
TEST(HeldOpen, EachModeSaysWhatToDo) {
  struct Case {
    std::vector<std::string> arguments;
    Files files;
    std::vector<std::string> answers;
    Call_name call;
    std::string file;
    std::string err;
  };
  const Files kImport = {{"store.dat", kRoster}, {"class.csv", kCsv}};
  const Case cases[] = {
      {{},
       kSaved,
       {},
       Call_name::kOpenForReading,
       "store.dat",
       "fitness_update: store.dat: open in another program; close it there "
       "and start again\n"},
      {{"--check"},
       kSaved,
       {},
       Call_name::kOpenForReading,
       "store.dat",
       "fitness_update: store.dat: open in another program; close it there "
       "and start again\n"},
      {{"--list"},
       kSaved,
       {},
       Call_name::kOpenForReading,
       "stud_rec.dat",
       "fitness_update: stud_rec.dat: open in another program; close it "
       "there and start again\n"},
      {{"--list", "stud_rec.dat~"},
       kSaved,
       {},
       Call_name::kOpenForReading,
       "stud_rec.dat~",
       "fitness_update: stud_rec.dat~: open in another program; close it "
       "there and start again\n"},
      {{"--export", "class.csv"},
       kSaved,
       {},
       Call_name::kOpenForReading,
       "stud_rec.dat",
       "fitness_update: stud_rec.dat: open in another program; close it "
       "there and start again\n"},
      {{"--redo", "1"},
       kSaved,
       {"12:31\n", "31\n"},
       Call_name::kOpenForReading,
       "stud_rec.dat",
       "fitness_update: stud_rec.dat: open in another program; close it "
       "there and start again\n"},
      {{"--resume"},
       {{"store.dat", kRoster}, {"stud_rec.dat", kOneSaved}},
       {"10:05\n", "8\n", "30\n"},
       Call_name::kOpenForUpdate,
       "stud_rec.dat",
       "fitness_update: stud_rec.dat: open in another program; close it "
       "there and start again; nothing was changed\n"},
      {{"--import", "class.csv"},
       kImport,
       {},
       Call_name::kOpenForReading,
       "class.csv",
       "fitness_update: class.csv: open in another program; close it there "
       "and start again\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.arguments.empty() ? std::string("a run") : c.arguments[0]) +
                 ", " + c.file);
    memory::reset(c.files, c.answers);
    memory::add_fault({c.call, c.file, 1, memory::kSharingViolation});
    Memory_outcome outcome = run_now(c.arguments);
    EXPECT_EQ(outcome.status, 75);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(memory::files(), c.files);
  }
}

// Every open, creation and replacing of every file, in every mode, failed
// in turn as a file held elsewhere fails: the stop says what to do.
TEST(HeldOpen, EveryOpenOfEveryFile) {
  struct Case {
    std::vector<std::string> arguments;
    Files files;
    std::vector<std::string> answers;
  };
  const Case cases[] = {
      {{"--list"}, kSaved, {}},
      {{"--list", "stud_rec.dat~"}, kSaved, {}},
      {{"--export", "class.csv"}, kSaved, {}},
      {{"--restore", "stud_rec.dat~"}, kSaved, {}},
      {{"--check"}, kSaved, {}},
      {{"--redo", "1"}, kSaved, {"12:31\n", "31\n"}},
      {{"--resume"},
       {{"store.dat", kRoster}, {"stud_rec.dat", kOneSaved}},
       {"10:05\n", "8\n", "30\n"}},
      {{}, kSaved, {"12:30\n", "30\n", "10:05\n", "8\n", "30\n"}},
      {{"--import", "class.csv"},
       {{"store.dat", kRoster}, {"class.csv", kCsv}},
       {}},
  };
  const Call_name kCalls[] = {
      Call_name::kOpenForReading, Call_name::kOpenForUpdate,
      Call_name::kCreateExclusive, Call_name::kRenameReplacing};
  for (const Case& c : cases) {
    std::string mode = c.arguments.empty() ? "a run" : c.arguments[0];
    memory::reset(c.files, c.answers);
    (void)run_now(c.arguments);
    std::set<std::string> names;
    for (const std::string& line : memory::trace()) {
      names.insert(line.substr(line.find(' ') + 1));
    }
    for (Call_name call : kCalls) {
      for (const std::string& name : names) {
        const std::size_t count = memory::calls_of(call, name).size();
        for (std::size_t nth = 1; nth <= count; ++nth) {
          SCOPED_TRACE(std::string(mode)
                           .append(", ")
                           .append(memory::name_of(call))
                           .append(" ")
                           .append(std::to_string(nth))
                           .append(" of ")
                           .append(name));
          memory::reset(c.files, c.answers);
          memory::add_fault(
              {call, name, static_cast<int>(nth), memory::kSharingViolation});
          Memory_outcome outcome = run_now(c.arguments);
          EXPECT_EQ(outcome.err.find("Sharing violation"), std::string::npos)
              << outcome.err;
          if (outcome.status != 0) {
            EXPECT_EQ(outcome.status, 75) << outcome.err;
            EXPECT_NE(outcome.err.find(kAdvice), std::string::npos)
                << outcome.err;
          }
        }
      }
    }
  }
}

// A file to export to that another program holds open (a spreadsheet that
// shows it, on Windows) is refused before anything is written, and the
// file is left as it was, whether the export writes CSV or a workbook.
TEST(HeldOpen, AnExportsFileHeldOpenIsLeftAsItWas) {
  struct Case {
    std::string file;
    std::string err;
  };
  const Case cases[] = {
      {"class.csv",
       "fitness_update: class.csv: open in another program (a spreadsheet?); "
       "close it there and run again; nothing was changed\n"},
      {"old class.csv",
       "fitness_update: old class.csv: open in another program (a "
       "spreadsheet?); close it there and run again; nothing was changed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Files files = kSaved;
    files[c.file] = "last term's export\n";
    memory::reset(files, {});
    memory::hold_open_elsewhere(c.file);
    Memory_outcome outcome = run_now({"--export", c.file});
    EXPECT_EQ(outcome.status, 75);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(memory::files(), files);
  }
}

}  // namespace
