// --restore on the test platform: a kept results file of this roster comes
// back as stud_rec.dat, the current one kept first; anything else is
// refused with nothing changed; a fault or a crash at any call loses no
// week.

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

// The roster the runs check against. Columns 1-25 hold the name, and a results line opens with the
// same roster columns, so a kept file can be matched to the roster line by line.
const std::string kRoster =
    "2\n"
    "Ann Lee                  F1.6  15\n"
    "Bob Lim                  M12.5 7 \n";
// The same count and first student as kRoster; only the second name differs, "Bob Li" for "Bob
// Lim". It stands in store.dat~ as the roster that kOtherRosters was written for.
const std::string kOldRoster =
    "2\n"
    "Ann Lee                  F1.6  15\n"
    "Bob Li                   M12.5 7 \n";
// A complete week: the count, then a results line for each of the two students.
const std::string kThisWeek =
    "2\n"
    "Ann Lee                  F1.6  1512:30  30\n"
    "Bob Lim                  M12.507 10:058 30\n";
// A week that stopped early: the first line still gives the roster's count of 2, but only one
// student follows. That is why the messages below say "1 of 2 students", and why a restore has to
// accept unfinished results.
const std::string kLastWeek =
    "2\n"
    "Ann Lee                  F1.6  1512:40  31\n";
const std::string kOtherRosters =
    "2\n"
    "Ann Lee                  F1.6  1513:00  28\n"
    "Bob Li                   M12.507 11:007 20\n";

// Each case starts from its own set of files, runs --restore once and compares the status, both
// output texts and the whole set of files afterwards.
TEST(Restore, BringsAKeptWeekBack) {
  struct Case {
    std::string what;
    Files files;
    // The name given to --restore, which need not exist in `files`.
    std::string kept;
    int status;
    std::string out;
    std::string err;
    // Every file expected at the end, not just the changed ones: a leftover temporary or a missing
    // copy fails the comparison.
    Files after;
  };
  // The successes come first, then the refusals: 65 for a file that may not be restored, 66 for
  // one that is not there. In the second case the kept week sits under the very name the current
  // week needs: last week goes to stud_rec.dat and also to stud_rec.dat.~1~, and this week takes
  // over stud_rec.dat~.
  const Case cases[] = {
      {"a numbered copy",
       {{"store.dat", kRoster},
        {"stud_rec.dat", kThisWeek},
        {"stud_rec.dat.~1~", kLastWeek}},
       "stud_rec.dat.~1~",
       0,
       "stud_rec.dat now holds the results of stud_rec.dat.~1~ (1 of 2 "
       "students, written Mon 14 Dec 2026 10:42); what it held is kept in "
       "stud_rec.dat~.\n",
       "",
       {{"store.dat", kRoster},
        {"stud_rec.dat", kLastWeek},
        {"stud_rec.dat~", kThisWeek},
        {"stud_rec.dat.~1~", kLastWeek}}},
      {"stud_rec.dat~, which moves on to make room",
       {{"store.dat", kRoster},
        {"stud_rec.dat", kThisWeek},
        {"stud_rec.dat~", kLastWeek}},
       "stud_rec.dat~",
       0,
       "stud_rec.dat now holds the results of stud_rec.dat~ (1 of 2 "
       "students, written Mon 14 Dec 2026 10:42); what it held is kept in "
       "stud_rec.dat~, and what stud_rec.dat~ held in stud_rec.dat.~1~.\n",
       "",
       {{"store.dat", kRoster},
        {"stud_rec.dat", kLastWeek},
        {"stud_rec.dat~", kThisWeek},
        {"stud_rec.dat.~1~", kLastWeek}}},
      {"no stud_rec.dat",
       {{"store.dat", kRoster}, {"stud_rec.dat.~1~", kLastWeek}},
       "stud_rec.dat.~1~",
       0,
       "stud_rec.dat now holds the results of stud_rec.dat.~1~ (1 of 2 "
       "students, written Mon 14 Dec 2026 10:42).\n",
       "",
       {{"store.dat", kRoster},
        {"stud_rec.dat", kLastWeek},
        {"stud_rec.dat.~1~", kLastWeek}}},
      {"the same bytes already",
       {{"store.dat", kRoster},
        {"stud_rec.dat", kLastWeek},
        {"stud_rec.dat.~1~", kLastWeek}},
       "stud_rec.dat.~1~",
       0,
       "stud_rec.dat holds the results of stud_rec.dat.~1~ (1 of 2 students, "
       "written Mon 14 Dec 2026 10:42) already; nothing was changed.\n",
       "",
       {{"store.dat", kRoster},
        {"stud_rec.dat", kLastWeek},
        {"stud_rec.dat.~1~", kLastWeek}}},
      {"another roster's week, its roster kept",
       {{"store.dat", kRoster},
        {"store.dat~", kOldRoster},
        {"stud_rec.dat", kThisWeek},
        {"stud_rec.dat.~1~", kOtherRosters}},
       "stud_rec.dat.~1~",
       65,
       "",
       "fitness_update: stud_rec.dat.~1~: line 3: columns 1-25 hold \"Bob Li\" "
       "where store.dat's student 2 \"Bob Lim\" has \"Bob Lim\"; "
       "stud_rec.dat.~1~ was written for the roster kept in store.dat~; "
       "nothing was changed\n",
       {{"store.dat", kRoster},
        {"store.dat~", kOldRoster},
        {"stud_rec.dat", kThisWeek},
        {"stud_rec.dat.~1~", kOtherRosters}}},
      {"stud_rec.dat itself",
       {{"store.dat", kRoster}, {"stud_rec.dat", kThisWeek}},
       "stud_rec.dat",
       65,
       "",
       "fitness_update: stud_rec.dat: is stud_rec.dat itself; nothing was "
       "changed\n",
       {{"store.dat", kRoster}, {"stud_rec.dat", kThisWeek}}},
      {"a temporary of the program's",
       {{"store.dat", kRoster},
        {"stud_rec.dat", kThisWeek},
        {"stud_rec.dat~.new", kLastWeek}},
       "stud_rec.dat~.new",
       65,
       "",
       "fitness_update: stud_rec.dat~.new: is a temporary of fitness_update, "
       "not a kept results file; nothing was changed\n",
       {{"store.dat", kRoster},
        {"stud_rec.dat", kThisWeek},
        {"stud_rec.dat~.new", kLastWeek}}},
      {"no such file",
       {{"store.dat", kRoster}, {"stud_rec.dat", kThisWeek}},
       "stud_rec.dat.~9~",
       66,
       "",
       "fitness_update: stud_rec.dat.~9~: No such file or directory\n",
       {{"store.dat", kRoster}, {"stud_rec.dat", kThisWeek}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Memory_outcome outcome = run_in_memory(c.files, {}, {"--restore", c.kept});
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(memory::files(), c.after);
    // Status 0 promises more than the right files in view: they must also be on the disk, so that
    // a crash straight after the run loses nothing.
    if (c.status == 0) {
      EXPECT_EQ(memory::durable_files(), c.after);
    }
  }
}

// The fault that fails the `call`th call (from 1) of a run whose calls were
// `trace`, with `error`.
memory::Fault fault_at(const std::vector<std::string>& trace, std::size_t call,
                       int error) {
  // `call` counts from 1 and the trace from 0, so `call` must lie between 1 and the trace's size.
  const std::string& made = trace[call - 1];
  // A trace entry is the call's name, followed by a blank and its path if it has one. Only the
  // first blank splits, so a path may hold blanks itself.
  const std::size_t blank = made.find(' ');
  const std::string name = made.substr(0, blank);
  const std::string path =
      blank == std::string::npos ? "" : made.substr(blank + 1);
  // A fault is placed by name, path and occurrence, not by position in the run. For a trace of "A
  // x", "A y", "A x", call 3 becomes the 2nd "A" on "x".
  int nth = 0;
  for (std::size_t i = 0; i < call; ++i) {
    // An entry without a path is counted by name alone; one with a path must match as a whole.
    if (path.empty() ? trace[i].substr(0, trace[i].find(' ')) == name
                     : trace[i] == made) {
      ++nth;
    }
  }
  auto which = memory::Call_name::kOpenForReading;
  // Turns the name back into its enumerator by trying the values from 0 to kSetModified. An
  // enumerator placed after kSetModified would not be tried, so this bound has to follow the enum.
  for (int k = 0; k <= static_cast<int>(memory::Call_name::kSetModified); ++k) {
    if (name == memory::name_of(static_cast<memory::Call_name>(k))) {
      which = static_cast<memory::Call_name>(k);
    }
  }
  return memory::Fault(which, path, nth, error);
}

// Whether some file of `files` holds exactly `bytes`.
bool held(const Files& files, const std::string& bytes) {
  // Searches by content and not by name, because a restore moves weeks from one name to another.
  for (const auto& [name, held_bytes] : files) {
    if (held_bytes == bytes) return true;
  }
  return false;
}

// The week brought back tells when it was written, and so does the week it
// replaced, in its kept copy.
TEST(Restore, EachWeekKeepsItsTime) {
  // One week in seconds, 604800, before the test clock's start.
  constexpr std::int64_t kLastMonday =
      memory::kClockStart - std::int64_t{7} * 24 * 60 * 60;
  memory::reset({{"store.dat", kRoster},
                 {"stud_rec.dat", kThisWeek},
                 {"stud_rec.dat.~1~", kLastWeek}},
                {});
  // The two weeks get different times, so a time carried over from the wrong file shows.
  memory::set_modified_of("stud_rec.dat.~1~", kLastMonday);
  memory::set_modified_of("stud_rec.dat", memory::kClockStart);
  Memory_outcome outcome = run_now({"--restore", "stud_rec.dat.~1~"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(memory::modified_of("stud_rec.dat"), kLastMonday);
  EXPECT_EQ(memory::modified_of("stud_rec.dat~"), memory::kClockStart);
  EXPECT_EQ(memory::modified_of("stud_rec.dat.~1~"), kLastMonday);
}

TEST(Restore, NoWeekLostToACrashOrAFault) {
  // The hardest start: the week to restore lies in stud_rec.dat~, where the current week is to be
  // kept, so both have to move without either being lost.
  const Files files = {{"store.dat", kRoster},
                       {"stud_rec.dat", kThisWeek},
                       {"stud_rec.dat~", kLastWeek}};
  (void)run_in_memory(files, {}, {"--restore", "stud_rec.dat~"});
  // The undisturbed run gives the number of calls; the loops below then break the same run at each
  // of them in turn.
  const std::int64_t total = memory::calls();
  // Copied: the runs below make traces of their own.
  const std::vector<std::string> trace(memory::trace().begin(),
                                       memory::trace().end());
  for (std::int64_t call = 1; call <= total; ++call) {
    SCOPED_TRACE("crash after call " + std::to_string(call));
    memory::reset(files, {});
    memory::crash_after(call);
    (void)run_now({"--restore", "stud_rec.dat~"});
    // What the disk still holds after the crash, which can be less than what the run had written.
    const Files durable = memory::durable_files();
    EXPECT_TRUE(held(durable, kThisWeek));
    EXPECT_TRUE(held(durable, kLastWeek));
    // At every moment stud_rec.dat must exist and be one whole week: a missing or half-written
    // file equals neither.
    const std::string now = file_in(durable, "stud_rec.dat");
    EXPECT_TRUE(now == kThisWeek || now == kLastWeek) << now;
  }
  for (std::int64_t call = 1; call <= total; ++call) {
    SCOPED_TRACE("a fault at call " + std::to_string(call));
    memory::reset(files, {});
    // The trace of the undisturbed run tells which call to fail, since a run goes the same way up
    // to its first fault.
    memory::add_fault(fault_at(trace, static_cast<std::size_t>(call), EIO));
    Memory_outcome outcome = run_now({"--restore", "stud_rec.dat~"});
    const Files after = memory::files();
    EXPECT_TRUE(held(after, kThisWeek));
    EXPECT_TRUE(held(after, kLastWeek));
    const std::string now = file_in(after, "stud_rec.dat");
    EXPECT_TRUE(now == kThisWeek || now == kLastWeek) << now;
    // A failure says so in one line; one before the rename leaves the file.
    if (outcome.status != 0) {
      EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
      // A failure after the rename may leave last week in place, so the content is pinned down
      // only where the message claims that nothing changed.
      if (outcome.err.find("was not changed") != std::string::npos) {
        EXPECT_EQ(now, kThisWeek) << outcome.err;
      }
    }
  }
}

// A failure while the kept week replaces stud_rec.dat names the file that
// failed, and says that stud_rec.dat was not changed.
TEST(Restore, AFailedReplacementLeavesTheFileAsItWas) {
  const Files files = {{"store.dat", kRoster},
                       {"stud_rec.dat", kThisWeek},
                       {"stud_rec.dat.~1~", kLastWeek}};
  const std::vector<std::string> arguments = {"--restore", "stud_rec.dat.~1~"};
  (void)run_in_memory(files, {}, arguments);
  // The number of reads the undisturbed run makes of the kept file. Failing the read with this
  // number hits the last one, when the earlier reads have all succeeded.
  const int reads = static_cast<int>(
      memory::calls_of(memory::Call_name::kReadSome, "stud_rec.dat.~1~")
          .size());
  struct Case {
    std::string what;
    memory::Fault fault;
    int status;
    std::string err;
  };
  // Faults on the temporary stud_rec.dat.new are reported under stud_rec.dat, the name the user
  // knows, while a failed read is reported under the kept file's name. Status 73 means the new
  // file could not be made, 74 that reading or writing failed later.
  const Case cases[] = {
      {"the new file cannot be made",
       {memory::Call_name::kCreateExclusive, "stud_rec.dat.new", 1, EACCES},
       73,
       "fitness_update: stud_rec.dat: Permission denied; stud_rec.dat was not "
       "changed\n"},
      {"the kept week cannot be read to the end",
       {memory::Call_name::kReadSome, "stud_rec.dat.~1~", reads, EIO},
       74,
       "fitness_update: stud_rec.dat.~1~: Input/output error; stud_rec.dat was "
       "not changed\n"},
      {"its time cannot be set",
       {memory::Call_name::kSetModified, "stud_rec.dat.new", 1, EIO},
       74,
       "fitness_update: stud_rec.dat: Input/output error; stud_rec.dat was "
       "not changed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memory::reset(files, {});
    memory::add_fault(c.fault);
    Memory_outcome outcome = run_now(arguments);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, c.err);
    // Only stud_rec.dat is compared, so this test does not settle which other copies remain after
    // the failure.
    EXPECT_EQ(file_in(memory::files(), "stud_rec.dat"), kThisWeek);
  }
}

}  // namespace
