// --import on the test platform: an interrupt after every call, another
// import's temporaries, and a CSV that changes between the two passes.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "memory_run.h"
#include "platform_memory.h"

namespace {

namespace memory = memory_platform;
using memory::Files;

const std::string kOld = "1\nOld Roster               M1.6  15\n";
const std::string kCsv =
    "Name,Sex,Run,Count\nAlice Tan,F,1.6,15\nBob Lim,M,12.50,7\n";
const std::string kNew =
    "2\n"
    "Alice Tan                F1.6  15\n"
    "Bob Lim                  M12.507 \n";
const std::vector<std::string> kImport = {"--import", "class.csv"};
const std::string kWritten =
    "store.dat: 2 students from class.csv; fitness_update --check finds "
    "nothing in it\n";

TEST(ImportOnTheTestPlatform, OneImport) {
  Memory_outcome outcome =
      run_in_memory({{"store.dat", kOld}, {"class.csv", kCsv}}, {}, kImport);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, kWritten);
  EXPECT_EQ(
      memory::files(),
      (Files{{"store.dat", kNew}, {"store.dat~", kOld}, {"class.csv", kCsv}}));
  EXPECT_EQ(memory::durable_files(), memory::files());
}

// A closing line that standard output cannot take: the roster is written,
// the stop says so and where the old one is kept, and the failed output is
// said as every mode says it (the test's console tells no system reason);
// with no roster before, that there was none.
TEST(ImportOnTheTestPlatform, AClosingLineThatCannotBeWritten) {
  struct Case {
    std::string what;
    Files files;
    std::string err;
    Files after;
  };
  const Case cases[] = {
      {"an old roster kept",
       {{"store.dat", kOld}, {"class.csv", kCsv}},
       "fitness_update: store.dat was written from class.csv; the roster it "
       "replaced is kept in store.dat~, but its line on standard output was "
       "not written\nfitness_update: standard output: write failed\n",
       {{"store.dat", kNew}, {"store.dat~", kOld}, {"class.csv", kCsv}}},
      {"no roster before",
       {{"class.csv", kCsv}},
       "fitness_update: store.dat was written from class.csv; there was none "
       "before, but its line on standard output was not written\n"
       "fitness_update: standard output: write failed\n",
       {{"store.dat", kNew}, {"class.csv", kCsv}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memory::reset(c.files, {});
    memory::add_fault(
        {memory::Call_name::kWriteSome, "standard output", 1, ENOSPC});
    Memory_outcome outcome = run_now(kImport);
    EXPECT_EQ(outcome.status, 74);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(memory::files(), c.after);
  }
}

// Whatever call the interrupt follows, its line says what became of the
// roster, and that is what the folder holds: the old roster, or the new one
// with the old kept; never a temporary.
TEST(ImportOnTheTestPlatform, InterruptAfterEveryCall) {
  const Files files = {{"store.dat", kOld}, {"class.csv", kCsv}};
  (void)run_in_memory(files, {}, kImport);
  const std::int64_t total = memory::calls();
  int interrupted = 0;
  for (std::int64_t call = 1; call <= total; ++call) {
    SCOPED_TRACE("interrupt after call " + std::to_string(call) + ", " +
                 memory::trace()[static_cast<std::size_t>(call - 1)]);
    memory::reset(files, {});
    memory::interrupt_after(call);
    (void)run_now(kImport);
    std::string line = memory::interrupt_line();
    if (line.empty()) continue;  // before the handlers, or after them
    ++interrupted;
    Files after = memory::files();
    EXPECT_EQ(file_in(after, "store.dat.new"), "(none)");
    EXPECT_EQ(file_in(after, "store.dat~.new"), "(none)");
    if (line == "fitness_update: interrupted; store.dat was written\n") {
      EXPECT_EQ(file_in(after, "store.dat"), kNew);
      EXPECT_EQ(file_in(after, "store.dat~"), kOld);
    } else {
      EXPECT_EQ(line,
                "fitness_update: interrupted; store.dat was not changed\n");
      EXPECT_EQ(file_in(after, "store.dat"), kOld);
    }
  }
  EXPECT_GT(interrupted, 10);
}

// Whatever call a crash follows, the disk holds the old roster or the whole
// new one with the old kept, and the next import removes what the crash
// left and writes the roster again.
TEST(ImportOnTheTestPlatform, CrashAfterEveryCall) {
  const Files files = {{"store.dat", kOld}, {"class.csv", kCsv}};
  (void)run_in_memory(files, {}, kImport);
  const std::int64_t total = memory::calls();
  int old_kept = 0;
  int new_written = 0;
  for (std::int64_t call = 1; call <= total; ++call) {
    SCOPED_TRACE("crash after call " + std::to_string(call) + ", " +
                 memory::trace()[static_cast<std::size_t>(call - 1)]);
    memory::reset(files, {});
    memory::crash_after(call);
    (void)run_now(kImport);
    Files durable = memory::durable_files();
    std::string roster = file_in(durable, "store.dat");
    std::string kept = file_in(durable, "store.dat~");
    if (roster == kNew) {
      ++new_written;
      EXPECT_EQ(kept, kOld);
    } else {
      ++old_kept;
      EXPECT_EQ(roster, kOld);
      EXPECT_TRUE(kept == "(none)" || kept == kOld) << kept;
    }
    EXPECT_EQ(file_in(durable, "class.csv"), kCsv);
    Memory_outcome again = run_in_memory(durable, {}, kImport);
    EXPECT_EQ(again.status, 0) << again.err;
    Files expected = {
        {"store.dat", kNew}, {"store.dat~", roster}, {"class.csv", kCsv}};
    // The old roster kept by the first import is moved on, never lost.
    if (roster == kNew) expected["store.dat.~1~"] = kOld;
    EXPECT_EQ(memory::files(), expected);
    EXPECT_EQ(memory::durable_files(), memory::files());
  }
  EXPECT_GT(old_kept, 10);
  EXPECT_GT(new_written, 0);
}

// A temporary that another import holds locked: this one stops, status 75,
// and changes nothing.
TEST(ImportOnTheTestPlatform, AnotherImportsTemporary) {
  struct Case {
    std::string locked;
    bool roster;  // whether store.dat exists
  };
  const Case cases[] = {
      {"store.dat~.new", true},  // the copy of the old roster
      {"store.dat.new", false},  // the new roster, where there was none
      // The new roster's, made before the old one is kept: an older kept
      // copy is not replaced.
      {"store.dat.new", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locked + (c.roster ? ", with a roster" : ", no roster"));
    Files files = {{"class.csv", kCsv}, {c.locked, "being written\n"}};
    if (c.roster) files["store.dat"] = kOld;
    if (c.roster) files["store.dat~"] = "an older roster\n";
    memory::reset(files, {});
    memory::hold_lock(c.locked, true);
    Memory_outcome outcome = run_now(kImport);
    EXPECT_EQ(outcome.status, 75);
    EXPECT_EQ(outcome.err,
              "fitness_update: store.dat: in use by another run of "
              "fitness_update; nothing was changed\n");
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(memory::files(), files);
  }
}

// The CSV changed by someone else after the check and before the roster is
// written from it: nothing is replaced.
TEST(ImportOnTheTestPlatform, ACsvChangedBetweenThePasses) {
  struct Case {
    std::string what;
    std::string csv;  // from the second pass on
  };
  const Case cases[] = {
      {"a student more", kCsv + "Cara Ng,F,1.6,15\n"},
      {"a student fewer", "Name,Sex,Run,Count\nAlice Tan,F,1.6,15\n"},
      // As many students as before, and one refusal.
      {"a refusal",
       "Name,Sex,Run,Count\nAlice Tan,F,1.6,15\nBob Lim,x,1,7\n"
       "Cara Ng,F,1.6,15\n"},
  };
  const Files files = {{"store.dat", kOld}, {"class.csv", kCsv}};
  (void)run_in_memory(files, {}, kImport);
  // The last rewind of the CSV starts the second pass.
  const std::vector<std::int64_t> rewinds =
      memory::calls_of(memory::Call_name::kSeek, "class.csv");
  ASSERT_FALSE(rewinds.empty());
  const std::int64_t second_pass = rewinds.back();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memory::reset(files, {});
    memory::rewrite_after(second_pass, "class.csv", c.csv);
    Memory_outcome outcome = run_now(kImport);
    EXPECT_EQ(outcome.status, 66);
    EXPECT_EQ(outcome.err,
              "fitness_update: class.csv: changed while it was read; "
              "store.dat was not changed\n");
    EXPECT_EQ(outcome.out, "");
    Files after = memory::files();
    EXPECT_EQ(file_in(after, "store.dat"), kOld);
    EXPECT_EQ(file_in(after, "store.dat.new"), "(none)");
  }
}

}  // namespace

namespace {

// Another import in the same folder holds the folder's lock, whether a
// roster is there or not: this one stops before it reads or writes
// anything.
TEST(ImportOnTheTestPlatform, AnotherImportInTheFolder) {
  for (bool roster : {false, true}) {
    SCOPED_TRACE(roster ? "with a roster" : "no roster");
    Files files = {{"class.csv", kCsv}};
    if (roster) files["store.dat"] = kOld;
    memory::reset(files, {});
    memory::hold_folder_lock();
    Memory_outcome outcome = run_now(kImport);
    EXPECT_EQ(outcome.status, 75);
    EXPECT_EQ(outcome.err,
              "fitness_update: store.dat: in use by another run of "
              "fitness_update; nothing was changed\n");
    EXPECT_EQ(memory::files(), files);
  }
}

// The new roster's file is made before the CSV is read: a folder that
// cannot be written stops the import first.
TEST(ImportOnTheTestPlatform, AFolderThatCannotBeWrittenStopsItFirst) {
  struct Case {
    bool roster;
    std::string err;
  };
  const Case cases[] = {
      {true,
       "fitness_update: store.dat: Permission denied; store.dat was not "
       "changed\n"},
      {false,
       "fitness_update: store.dat: Permission denied; store.dat was not "
       "written\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roster ? "with a roster" : "no roster");
    Files files = {{"class.csv", kCsv}};
    if (c.roster) files["store.dat"] = kOld;
    memory::reset(files, {});
    memory::add_fault(
        {memory::Call_name::kCreateExclusive, "store.dat.new", 1, EACCES});
    Memory_outcome outcome = run_now(kImport);
    EXPECT_EQ(outcome.status, 73);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(memory::files(), files);
    EXPECT_EQ(memory::calls_of(memory::Call_name::kReadSome, "class.csv"),
              std::vector<std::int64_t>{});
  }
}

// Another import makes the new roster's temporary between this one's look
// and its create: this one says the roster is in use.
TEST(ImportOnTheTestPlatform, AnotherImportsTemporaryMadeMeanwhile) {
  for (bool roster : {true, false}) {
    SCOPED_TRACE(roster ? "with a roster" : "no roster");
    Files files = {{"class.csv", kCsv}};
    if (roster) files["store.dat"] = kOld;
    memory::reset(files, {});
    memory::add_fault(
        {memory::Call_name::kCreateExclusive, "store.dat.new", 1, EEXIST});
    Memory_outcome outcome = run_now(kImport);
    EXPECT_EQ(outcome.status, 75);
    EXPECT_EQ(outcome.err,
              "fitness_update: store.dat: in use by another run of "
              "fitness_update; nothing was changed\n");
    EXPECT_EQ(memory::files(), files);
  }
}

// A killed import's temporaries are removed by the next writer, under its
// locks: a run removes the roster's, an import the results'.
TEST(ImportOnTheTestPlatform, LeftoversOfEveryModeAreRemoved) {
  memory::reset({{"store.dat", kNew},
                 {"store.dat.new", "killed import\n"},
                 {"store.dat~.new", "killed import\n"}},
                {"12:30\n25\n10:05\n8\n30\n"});
  EXPECT_EQ(run_now().status, 0);
  Files after = memory::files();
  EXPECT_EQ(file_in(after, "store.dat.new"), "(none)");
  EXPECT_EQ(file_in(after, "store.dat~.new"), "(none)");

  memory::reset({{"store.dat", kOld},
                 {"class.csv", kCsv},
                 {"stud_rec.dat.new", "killed redo\n"},
                 {"stud_rec.dat~.new", "killed run\n"}},
                {});
  EXPECT_EQ(run_now(kImport).status, 0);
  after = memory::files();
  EXPECT_EQ(file_in(after, "stud_rec.dat.new"), "(none)");
  EXPECT_EQ(file_in(after, "stud_rec.dat~.new"), "(none)");
}

// A temporary that another run or import holds locked is its work in
// progress, not a leftover: the other modes leave it where it is.
TEST(ImportOnTheTestPlatform, ATemporaryAnotherRunHoldsIsLeftAlone) {
  struct Case {
    std::string held;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"store.dat.new", {}},          // an import's, during a run
      {"store.dat~.new", {}},         // an import's copy, during a run
      {"stud_rec.dat.new", kImport},  // a redo's, during an import
      {"stud_rec.dat~.new", kImport},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    memory::reset(
        {{"store.dat", kNew}, {"class.csv", kCsv}, {c.held, "being written\n"}},
        {"12:30\n25\n10:05\n8\n30\n"});
    memory::hold_lock(c.held, true);
    EXPECT_EQ(run_now(c.arguments).status, 0);
    EXPECT_EQ(file_in(memory::files(), c.held), "being written\n");
  }
}

}  // namespace

namespace {

// The import opens and locks store.dat through Roster, as every mode does:
// a store.dat that cannot be opened or locked is 66, as in a run, and the
// import says that nothing was changed; a folder that cannot be locked is
// 73, a file that cannot be made there.
TEST(ImportOnTheTestPlatform, AFaultInOpeningTheRoster) {
  struct Case {
    memory::Call_name call;
    int error;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {memory::Call_name::kFolderLockTake, EACCES, 73,
       "fitness_update: store.dat: Permission denied; nothing was changed\n"},
      {memory::Call_name::kOpenForReading, EACCES, 66,
       "fitness_update: store.dat: Permission denied; nothing was changed\n"},
      {memory::Call_name::kLock, ENOLCK, 66,
       "fitness_update: store.dat: No locks available; nothing was changed\n"},
      {memory::Call_name::kFileInfo, EIO, 66,
       "fitness_update: store.dat: Input/output error; nothing was changed\n"},
  };
  const Files files = {{"store.dat", kOld}, {"class.csv", kCsv}};
  for (const Case& c : cases) {
    SCOPED_TRACE(memory::name_of(c.call));
    memory::reset(files, {});
    memory::add_fault({c.call, "store.dat", 1, c.error});
    Memory_outcome outcome = run_now(kImport);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(memory::files(), files);
    EXPECT_EQ(memory::calls_of(memory::Call_name::kOpenForReading, "class.csv"),
              std::vector<std::int64_t>{});
  }
}

// A run that holds store.dat keeps the import out, whichever run it is.
TEST(ImportOnTheTestPlatform, ARunHoldsTheRoster) {
  const Files files = {{"store.dat", kOld}, {"class.csv", kCsv}};
  memory::reset(files, {});
  memory::hold_lock("store.dat", /*exclusive=*/false);
  Memory_outcome outcome = run_now(kImport);
  EXPECT_EQ(outcome.status, 75);
  EXPECT_EQ(outcome.err,
            platform::kWindows
                ? "fitness_update: store.dat: in use by another run of "
                  "fitness_update (process 4321); nothing was changed\n"
                : "fitness_update: store.dat: in use by another run of "
                  "fitness_update (process 4321); nothing was changed; a run "
                  "stopped with Ctrl-Z goes on with 'fg' in its terminal\n");
  EXPECT_EQ(memory::files(), files);
}

// Another writer makes the new roster's temporary between the import's look
// for a leftover and its create, and an interrupt comes right after the
// create: the import takes it as in use, and the interrupt removes nothing
// that is the other writer's.
TEST(ImportOnTheTestPlatform, AnInterruptAfterAnotherWritersTemporaryLeavesIt) {
  const Files files = {{"store.dat", kOld}, {"class.csv", kCsv}};
  (void)run_in_memory(files, {}, kImport);
  const std::vector<std::int64_t> creates =
      memory::calls_of(memory::Call_name::kCreateExclusive, "store.dat.new");
  ASSERT_EQ(creates.size(), 1u);

  memory::reset(files, {});
  memory::rewrite_after(creates[0] - 1, "store.dat.new", "another's\n");
  memory::interrupt_after(creates[0]);
  (void)run_now(kImport);
  EXPECT_TRUE(memory::crashed());
  EXPECT_EQ(memory::interrupt_line(),
            "fitness_update: interrupted; store.dat was not changed\n");
  Files expected = files;
  expected["store.dat.new"] = "another's\n";
  EXPECT_EQ(memory::files(), expected);
}

}  // namespace

namespace {

// Once the new roster is in place, a read of it back that fails says that
// store.dat was written, and where the roster it replaced is: at every
// read after the rename.
TEST(ImportOnTheTestPlatform, AReadBackThatFailsSaysWhatWasWritten) {
  struct Case {
    std::string what;
    Files files;
    Files after;
    std::string err;
  };
  const Case cases[] = {
      {"over a roster",
       {{"store.dat", kOld}, {"class.csv", kCsv}},
       {{"store.dat", kNew}, {"store.dat~", kOld}, {"class.csv", kCsv}},
       "fitness_update: store.dat: Input/output error\n"
       "fitness_update: the roster just written cannot be read back; "
       "store.dat was written from class.csv; the roster it replaced is kept "
       "in store.dat~\n"},
      {"in a folder without one",
       {{"class.csv", kCsv}},
       {{"store.dat", kNew}, {"class.csv", kCsv}},
       "fitness_update: store.dat: Input/output error\n"
       "fitness_update: the roster just written cannot be read back; "
       "store.dat was written from class.csv; there was none before\n"},
  };
  for (const Case& c : cases) {
    (void)run_in_memory(c.files, {}, kImport);
    const std::vector<std::int64_t> renames =
        memory::calls_of(memory::Call_name::kRenameReplacing, "store.dat");
    ASSERT_EQ(renames.size(), 1U);
    const std::vector<std::int64_t> reads =
        memory::calls_of(memory::Call_name::kReadSome, "store.dat");
    int nth = 0;
    int after_rename = 0;
    for (std::int64_t call : reads) {
      ++nth;
      if (call < renames[0]) continue;
      ++after_rename;
      SCOPED_TRACE(c.what + ", read " + std::to_string(nth));
      memory::reset(c.files, {});
      memory::add_fault({memory::Call_name::kReadSome, "store.dat", nth, EIO});
      Memory_outcome outcome = run_now(kImport);
      EXPECT_EQ(outcome.status, 66);
      EXPECT_EQ(outcome.out, "");
      EXPECT_EQ(outcome.err, c.err);
      EXPECT_EQ(memory::files(), c.after);
    }
    EXPECT_GT(after_rename, 0) << c.what;
  }
}

// Standard output failing for the closing line, after store.dat was
// replaced: the stop says what was written, and then why the line was lost.
TEST(ImportOnTheTestPlatform, AClosingLineThatIsLostSaysWhatWasWritten) {
  memory::reset({{"store.dat", kOld}, {"class.csv", kCsv}}, {});
  memory::add_fault(
      {memory::Call_name::kWriteSome, "standard output", 1, ENOSPC});
  Memory_outcome outcome = run_now(kImport);
  EXPECT_EQ(outcome.status, 74);
  EXPECT_EQ(outcome.err,
            "fitness_update: store.dat was written from class.csv; the roster "
            "it replaced is kept in store.dat~, but its line on standard "
            "output was not written\n"
            // This console does not know its descriptor's reason.
            "fitness_update: standard output: write failed\n");
  EXPECT_EQ(
      memory::files(),
      (Files{{"store.dat", kNew}, {"store.dat~", kOld}, {"class.csv", kCsv}}));
}

}  // namespace
