// --check on the test platform: it reads the roster and changes nothing, so
// an interrupt or a crash after any call leaves every file as it was, on
// the disk too, and a fault in its reading says why.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "memory_run.h"
#include "platform_memory.h"

namespace {

namespace memory = memory_platform;
using memory::Call_name;
using memory::Files;

const std::string kRoster =
    "2\n"
    "Alice Tan                X1.6  15\n"
    "Bob Lim                  M12.5007\n";
const Files kFiles = {{"store.dat", kRoster},
                      {"stud_rec.dat", "2\n"},
                      {"stud_rec.dat~", "last week\n"}};
const std::vector<std::string> kCheck = {"--check"};

TEST(CheckOnTheTestPlatform, OneCheck) {
  Memory_outcome outcome = run_in_memory(kFiles, {}, kCheck);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "store.dat: 2 students, 1 finding\n");
  EXPECT_EQ(outcome.err,
            "fitness_update: store.dat: line 2: student 1: sex \"X\" is "
            "neither M nor F; it is taken as female\n");
  EXPECT_EQ(memory::files(), kFiles);
}

TEST(CheckOnTheTestPlatform, AFaultInTheReading) {
  struct Case {
    Call_name call;
    int error;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {Call_name::kOpenForReading, EACCES, 66,
       "fitness_update: store.dat: Permission denied\n"},
      {Call_name::kReadSome, EIO, 66,
       "fitness_update: store.dat: Input/output error\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(memory::name_of(c.call));
    memory::reset(kFiles, {});
    memory::Fault fault{c.call, "store.dat", 1, c.error};
    memory::add_fault(fault);
    Memory_outcome outcome = run_now(kCheck);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(memory::files(), kFiles);
  }
}

// Whatever call an interrupt or a crash follows, every file is as it was,
// on the disk too; an interrupt line, where one is written, claims no
// change.
TEST(CheckOnTheTestPlatform, CrashOrInterruptAfterEveryCall) {
  (void)run_in_memory(kFiles, {}, kCheck);
  const std::int64_t total = memory::calls();
  ASSERT_GT(total, 3);
  for (bool crash : {false, true}) {
    for (std::int64_t call = 1; call <= total; ++call) {
      SCOPED_TRACE(std::string(crash ? "crash" : "interrupt") + " after call " +
                   std::to_string(call) + ", " +
                   memory::trace()[static_cast<std::size_t>(call - 1)]);
      memory::reset(kFiles, {});
      if (crash) {
        memory::crash_after(call);
      } else {
        memory::interrupt_after(call);
      }
      (void)run_now(kCheck);
      EXPECT_TRUE(memory::crashed());
      EXPECT_EQ(memory::files(), kFiles);
      EXPECT_EQ(memory::durable_files(), kFiles);
      std::string line = memory::interrupt_line();
      EXPECT_TRUE(line.empty() ||
                  line.find("nothing was changed") != std::string::npos ||
                  line.find("not changed") != std::string::npos)
          << line;
    }
  }
}

}  // namespace

namespace {

// Every mode reads store.dat through Roster: a failure at each of its calls
// stops every mode that makes that call with the same status and reason,
// before anything is asked or changed. The results file holds student 1,
// so that --redo 1 gets as far as the others.
TEST(RosterOnTheTestPlatform, AFaultInTheReadingStopsEveryModeAlike) {
  const std::string kSaved = "2\nAlice Tan                X1.6  1512:30  25\n";
  const Files files = {{"store.dat", kRoster}, {"stud_rec.dat", kSaved}};
  struct Mode {
    std::vector<std::string> arguments;
    bool locks;  // --check takes no lock
  };
  const Mode modes[] = {{{}, true},
                        {{"--resume"}, true},
                        {{"--redo", "1"}, true},
                        {{"--list"}, true},
                        {{"--check"}, false}};
  struct Case {
    Call_name call;
    int nth;
    int error;
    std::string err;
  };
  const Case cases[] = {
      {Call_name::kOpenForReading, 1, EACCES,
       "fitness_update: store.dat: Permission denied\n"},
      {Call_name::kLock, 1, ENOLCK,
       "fitness_update: store.dat: No locks available\n"},
      {Call_name::kFileInfo, 1, EIO,
       "fitness_update: store.dat: Input/output error\n"},
      // The head's read, for a UTF-16 byte order mark, and the count's.
      {Call_name::kReadSome, 1, EIO,
       "fitness_update: store.dat: Input/output error\n"},
      {Call_name::kReadSome, 2, EIO,
       "fitness_update: store.dat: Input/output error\n"},
      {Call_name::kSeek, 1, EIO,
       "fitness_update: store.dat: Input/output error\n"},
  };
  for (const Mode& mode : modes) {
    for (const Case& c : cases) {
      if (c.call == Call_name::kLock && !mode.locks) continue;
      SCOPED_TRACE((mode.arguments.empty() ? "a run" : mode.arguments[0]) +
                   ", " + memory::name_of(c.call) + " #" +
                   std::to_string(c.nth));
      memory::reset(files, {"12:30\n25\n"});
      memory::add_fault({c.call, "store.dat", c.nth, c.error});
      Memory_outcome outcome = run_now(mode.arguments);
      EXPECT_EQ(outcome.status, 66);
      EXPECT_EQ(outcome.err, c.err);
      EXPECT_EQ(memory::files(), files);
    }
  }
}

}  // namespace
