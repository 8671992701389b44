// A read that fails is said as a read error, with the system's reason, in
// every mode and at every read of every file: never as a file that
// "changed while it was read".

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "memory_run.h"
#include "platform_memory.h"

namespace {

namespace memory = memory_platform;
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

TEST(ReadErrors, SaidAsReadErrorsAtEveryRead) {
  struct Case {
    std::vector<std::string> arguments;
    Files files;
    std::vector<std::string> answers;
  };
  const Files kSaved = {{"store.dat", kRoster},
                        {"stud_rec.dat", kResults},
                        {"stud_rec.dat~", kOneSaved},
                        {"store.dat~", kRoster}};
  const Case cases[] = {
      {{"--list"}, kSaved, {}},
      {{"--list", "stud_rec.dat~"}, kSaved, {}},
      {{"--export", "class.csv"}, kSaved, {}},
      {{"--history"}, kSaved, {}},
      {{"--restore", "stud_rec.dat~"}, kSaved, {}},
      {{"--check"}, kSaved, {}},
      {{"--redo", "1"}, kSaved, {"12:31\n", "31\n"}},
      {{"--resume"},
       {{"store.dat", kRoster}, {"stud_rec.dat", kOneSaved}},
       {"10:05\n", "8\n", "30\n"}},
      {{}, kSaved, {"12:30\n", "30\n", "10:05\n", "8\n", "30\n"}},
      {{"--import", "class.csv"},
       {{"store.dat", kRoster},
        {"class.csv", "Name,Sex,D,W\r\nAnn Lee,F,1.6,15\r\n"}},
       {}},
  };
  for (const Case& c : cases) {
    std::string mode = c.arguments.empty() ? "a run" : c.arguments[0];
    memory::reset(c.files, c.answers);
    (void)run_now(c.arguments);
    std::map<std::string, std::size_t> reads;
    for (const auto& file : c.files) {
      reads[file.first] =
          memory::calls_of(memory::Call_name::kReadSome, file.first).size();
    }
    for (const auto& [name, count] : reads) {
      for (std::size_t nth = 1; nth <= count; ++nth) {
        SCOPED_TRACE(std::string(mode)
                         .append(", read ")
                         .append(std::to_string(nth))
                         .append(" of ")
                         .append(name));
        memory::reset(c.files, c.answers);
        memory::add_fault(
            {memory::Call_name::kReadSome, name, static_cast<int>(nth), EIO});
        Memory_outcome outcome = run_now(c.arguments);
        EXPECT_EQ(outcome.err.find("changed while it was read"),
                  std::string::npos)
            << outcome.err;
        // A stop gives the system's reason; a mode that goes on did so
        // because the read only compared what another read then took.
        if (outcome.status != 0) {
          EXPECT_NE(outcome.err.find("Input/output error"), std::string::npos)
              << outcome.err;
        } else if (mode == "--history") {
          EXPECT_NE(outcome.out.find("cannot be read (Input/output error)"),
                    std::string::npos)
              << outcome.out;
        }
      }
    }
  }
}

// --list and --export read each file once for what they show (a second
// read of the results only for the rows of --list), so every read of the
// results file they make counts: a failed one stops them (66) with the
// system's reason, even when a second try would have read the file.
TEST(ReadErrors, ListAndExportStopAtAnyFailedReadOfTheResults) {
  struct Case {
    std::vector<std::string> arguments;
    std::string expected_err;
  };
  const Files kSaved = {{"store.dat", kRoster}, {"stud_rec.dat", kResults}};
  const Case cases[] = {
      {{"--list"}, "fitness_update: stud_rec.dat: Input/output error\n"},
      {{"--export", "class.csv"},
       "fitness_update: stud_rec.dat: Input/output error\n"},
  };
  for (const Case& c : cases) {
    memory::reset(kSaved, {});
    (void)run_now(c.arguments);
    const std::size_t count =
        memory::calls_of(memory::Call_name::kReadSome, "stud_rec.dat").size();
    ASSERT_GT(count, 0u);
    for (std::size_t nth = 1; nth <= count; ++nth) {
      SCOPED_TRACE(c.arguments[0] + ", read " + std::to_string(nth));
      memory::reset(kSaved, {});
      memory::add_fault({memory::Call_name::kReadSome, "stud_rec.dat",
                         static_cast<int>(nth), EIO});
      Memory_outcome outcome = run_now(c.arguments);
      EXPECT_EQ(outcome.status, 66);
      EXPECT_EQ(outcome.err, c.expected_err);
      EXPECT_EQ(memory::files().count("class.csv"), 0u);
    }
  }
}

}  // namespace
