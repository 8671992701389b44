// --history on the test platform (local time UTC): every results file of
// the folder, newest first, with when it was written, how far it went and
// whose roster it holds; nothing changed.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "memory_run.h"
#include "platform_memory.h"

namespace {

namespace memory = memory_platform;
using memory::Files;

constexpr std::int64_t kWeek = std::int64_t{7} * 24 * 60 * 60;

// Today's roster: Bob's name was corrected since the older weeks.
const std::string kRoster =
    "2\n"
    "Ann Lee                  F1.6  15\n"
    "Bob Lim-Tan              M12.5 7 \n";
const std::string kOldRoster =
    "2\n"
    "Ann Lee                  F1.6  15\n"
    "Bob Lim                  M12.5 7 \n";
const std::string kThisWeek =
    "2\n"
    "Ann Lee                  F1.6  1512:30  30\n"
    "Bob Lim-Tan              M12.507 10:058 30\n";
const std::string kLastWeek =
    "2\n"
    "Ann Lee                  F1.6  1512:40  31\n"
    "Bob Lim                  M12.507 10:159 29\n";
const std::string kFirstWeek =
    "2\n"
    "Ann Lee                  F1.6  1513:00  28\n";

const std::string kAdvice =
    "To show one: fitness_update --list FILE\n"
    "To export one: fitness_update --export FILE.csv FILE\n"
    "To bring one back as stud_rec.dat: fitness_update --restore FILE\n";

TEST(History, EveryResultsFileNewestFirst) {
  struct Case {
    std::string what;
    Files files;
    // When each results file was written, weeks before the clock's start.
    std::int64_t weeks_before[3];
    std::string out;
  };
  const Case cases[] = {
      {"three weeks, two of an earlier roster",
       {{"store.dat", kRoster},
        {"store.dat~", kOldRoster},
        {"stud_rec.dat", kThisWeek},
        {"stud_rec.dat~", kLastWeek},
        {"stud_rec.dat.~1~", kFirstWeek}},
       {0, 1, 2},
       "Results files in this folder, newest first:\n"
       "  File              Written                Students           "
       "          Roster\n"
       "  stud_rec.dat      Mon 14 Dec 2026 10:42  2 of 2 students, "
       "complete    this store.dat\n"
       "  stud_rec.dat~     Mon 7 Dec 2026 10:42   2 of 2 students, "
       "complete    another roster (store.dat~)\n"
       // Ann's line alone is as much this roster's as the earlier one's.
       "  stud_rec.dat.~1~  Mon 30 Nov 2026 10:42  1 of 2 students, "
       "unfinished  this store.dat\n" +
           kAdvice},
      // The unnumbered copy is not always the newest: the order is the
      // files' own times.
      {"a numbered copy newer than stud_rec.dat~, no kept roster",
       {{"store.dat", kRoster},
        {"stud_rec.dat", "2\n"},
        {"stud_rec.dat~", kFirstWeek},
        {"stud_rec.dat.~7~", kLastWeek}},
       {0, 2, 1},
       "Results files in this folder, newest first:\n"
       "  File              Written                Students                    "
       " "
       "Roster\n"
       "  stud_rec.dat      Mon 14 Dec 2026 10:42  0 of 2 students, unfinished "
       " "
       "this store.dat\n"
       "  stud_rec.dat.~7~  Mon 7 Dec 2026 10:42   2 of 2 students, complete   "
       " "
       "another roster\n"
       "  stud_rec.dat~     Mon 30 Nov 2026 10:42  1 of 2 students, unfinished "
       " "
       "this store.dat\n" +
           kAdvice},
      {"a file that is no results file",
       {{"store.dat", kRoster}, {"stud_rec.dat~", "a note\n"}},
       {0, 0, 0},
       "Results files in this folder, newest first:\n"
       "  File           Written                Students            Roster\n"
       "  stud_rec.dat~  Mon 14 Dec 2026 10:42  not a results file\n" +
           kAdvice},
      {"none yet",
       {{"store.dat", kRoster}},
       {0, 0, 0},
       "No results file in this folder yet: the first run writes "
       "stud_rec.dat.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memory::reset(c.files, {});
    const char* names[] = {"stud_rec.dat", "stud_rec.dat~", nullptr};
    for (int i = 0; i < 2; ++i) {
      memory::set_modified_of(names[i],
                              memory::kClockStart - c.weeks_before[i] * kWeek);
    }
    for (const auto& [name, bytes] : c.files) {
      if (name.rfind("stud_rec.dat.~", 0) == 0) {
        memory::set_modified_of(
            name, memory::kClockStart - c.weeks_before[2] * kWeek);
      }
    }
    Memory_outcome outcome = run_now({"--history"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(memory::files(), c.files);
  }
}

// A kept file that cannot be opened is named in its row, with why, not
// left out.
TEST(History, AFileThatCannotBeReadIsNamed) {
  memory::reset({{"store.dat", kRoster},
                 {"stud_rec.dat", kThisWeek},
                 {"stud_rec.dat.~1~", kLastWeek}},
                {});
  memory::add_fault(memory::Fault(memory::Call_name::kOpenForReading,
                                  "stud_rec.dat.~1~", 1, EACCES));
  Memory_outcome outcome = run_now({"--history"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out,
            "Results files in this folder, newest first:\n"
            "  File              Written                Students            "
            "                Roster\n"
            "  stud_rec.dat      Mon 14 Dec 2026 10:42  2 of 2 students, "
            "complete           this store.dat\n"
            "  stud_rec.dat.~1~  unknown                cannot be read "
            "(Permission denied)\n" +
                kAdvice);
  EXPECT_EQ(outcome.err, "");
}

}  // namespace

namespace {

// A results file that cannot be read says so in its row, with the system's
// reason, never that it is no results file or another roster's; a roster
// that cannot be read stops the listing as --list stops.
TEST(History, AReadErrorIsSaidAsOne) {
  const Files kFiles = {{"store.dat", kRoster}, {"stud_rec.dat", kThisWeek}};
  struct Case {
    std::string file;
    int nth;  // of the file's reads
    int status;
    std::string out;
    std::string err;
  };
  const std::string kHeading =
      "Results files in this folder, newest first:\n"
      "  File          Written                Students                     "
      "        Roster\n";
  const Case cases[] = {
      {"stud_rec.dat", 1, 0,
       kHeading +
           "  stud_rec.dat  Mon 14 Dec 2026 10:42  cannot be read "
           "(Input/output error)\n" +
           kAdvice,
       ""},
      {"stud_rec.dat", 3, 0,
       "Results files in this folder, newest first:\n"
       "  File          Written                Students                   "
       "Roster\n"
       "  stud_rec.dat  Mon 14 Dec 2026 10:42  2 of 2 students, complete  "
       "cannot be read (Input/output error)\n" +
           kAdvice,
       ""},
      {"store.dat", 3, 66, "",
       "fitness_update: store.dat: Input/output error\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + ", read " + std::to_string(c.nth));
    memory::reset(kFiles, {});
    memory::add_fault({memory::Call_name::kReadSome, c.file, c.nth, EIO});
    Memory_outcome outcome = run_now({"--history"});
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(memory::files(), kFiles);
  }
}

// A roster that cannot be opened, locked, told or read at any of those
// calls stops the listing, with or without kept files, however far it went.
TEST(History, ARosterReadErrorAtEveryReadStops) {
  const Files kFiles = {{"store.dat", kRoster},
                        {"stud_rec.dat", kThisWeek},
                        {"stud_rec.dat~", kLastWeek},
                        {"store.dat~", kOldRoster}};
  for (memory::Call_name call :
       {memory::Call_name::kReadSome, memory::Call_name::kSeek,
        memory::Call_name::kFileInfo, memory::Call_name::kOpenForReading,
        memory::Call_name::kLock}) {
    memory::reset(kFiles, {});
    (void)run_now({"--history"});
    const std::size_t calls = memory::calls_of(call, "store.dat").size();
    ASSERT_GE(calls, 1U);
    for (std::size_t nth = 1; nth <= calls; ++nth) {
      SCOPED_TRACE(std::string(memory::name_of(call)) + " " +
                   std::to_string(nth));
      memory::reset(kFiles, {});
      memory::add_fault({call, "store.dat", static_cast<int>(nth), EIO});
      Memory_outcome outcome = run_now({"--history"});
      EXPECT_EQ(outcome.status, 66);
      EXPECT_EQ(outcome.out, "");
      EXPECT_EQ(outcome.err, "fitness_update: store.dat: Input/output error\n");
      EXPECT_EQ(memory::files(), kFiles);
    }
  }
}

// Numbered copies of one time in the order of their numbers, newest (the
// highest) first: ~10~ before ~9~, as numbers, not as text.
TEST(History, NumberedCopiesByTheirNumbers) {
  memory::reset({{"store.dat", kRoster},
                 {"stud_rec.dat.~9~", kThisWeek},
                 {"stud_rec.dat.~10~", kThisWeek},
                 {"stud_rec.dat.~100~", kThisWeek}},
                {});
  Memory_outcome outcome = run_now({"--history"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out,
            "Results files in this folder, newest first:\n"
            "  File                Written                Students         "
            "          Roster\n"
            "  stud_rec.dat.~100~  Mon 14 Dec 2026 10:42  2 of 2 students, "
            "complete  this store.dat\n"
            "  stud_rec.dat.~10~   Mon 14 Dec 2026 10:42  2 of 2 students, "
            "complete  this store.dat\n"
            "  stud_rec.dat.~9~    Mon 14 Dec 2026 10:42  2 of 2 students, "
            "complete  this store.dat\n" +
                kAdvice);
}

}  // namespace

namespace {

// A kept name that is refused before a line is read is named in its row
// with the refusal's own words, without the "nothing was changed" of a
// run that stops: short reasons and long ones, with that ending and
// without it.
TEST(History, ARefusedFileIsNamedWithItsReason) {
  struct Case {
    std::string what;
    platform::File_kind kind;  // kRegular: a link to the roster
    int open_error;            // 0: none
    std::string out;
  };
  const std::string kHeading = "Results files in this folder, newest first:\n";
  const Case cases[] = {
      {"a pipe", platform::File_kind::kPipe, 0,
       kHeading +
           "  File           Written                Students                   "
           "Roster\n"
           "  stud_rec.dat   Mon 14 Dec 2026 10:42  2 of 2 students, complete  "
           "this store.dat\n"
           "  stud_rec.dat~  unknown                is a pipe, not a file\n" +
           kAdvice},
      {"a device", platform::File_kind::kDevice, 0,
       kHeading +
           "  File           Written                Students                   "
           "Roster\n"
           "  stud_rec.dat   Mon 14 Dec 2026 10:42  2 of 2 students, complete  "
           "this store.dat\n"
           "  stud_rec.dat~  unknown                is a device, not a file\n" +
           kAdvice},
      {"a link to the roster", platform::File_kind::kRegular, 0,
       kHeading +
           "  File           Written                Students                   "
           "     Roster\n"
           "  stud_rec.dat   Mon 14 Dec 2026 10:42  2 of 2 students, complete  "
           "     this store.dat\n"
           "  stud_rec.dat~  unknown                is the roster store.dat "
           "itself\n" +
           kAdvice},
      // The system's reason whole, however wide its column makes the table
      // (words that msvcrt and glibc share).
      {"a long reason of the system's", platform::File_kind::kOther, EACCES,
       kHeading +
           "  File           Written                Students                   "
           "         Roster\n"
           "  stud_rec.dat   Mon 14 Dec 2026 10:42  2 of 2 students, complete  "
           "         this store.dat\n"
           "  stud_rec.dat~  unknown                cannot be read (Permission "
           "denied)\n" +
           kAdvice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memory::reset({{"store.dat", kRoster},
                   {"stud_rec.dat", kThisWeek},
                   {"stud_rec.dat~", kLastWeek}},
                  {});
    if (c.open_error != 0) {
      memory::add_fault(memory::Fault(memory::Call_name::kOpenForReading,
                                      "stud_rec.dat~", 1, c.open_error));
    } else if (c.kind == platform::File_kind::kRegular) {
      memory::reset({{"store.dat", kRoster}, {"stud_rec.dat", kThisWeek}}, {});
      memory::make_link("stud_rec.dat~", "store.dat");
    } else {
      memory::reset({{"store.dat", kRoster}, {"stud_rec.dat", kThisWeek}}, {});
      memory::make_special("stud_rec.dat~", c.kind);
    }
    Memory_outcome outcome = run_now({"--history"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, "");
  }
}

}  // namespace
