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

}  // namespace
