// The stops of the program, each worded from a failure by one table: the
// system's words within it, and the program's stops on the test platform
// for what the system reports (a folder where a file was expected, a file in
// use, a file that ends early while it is copied).

#include "stop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "failure_words.h"
#include "interrupt_ledger.h"
#include "memory_run.h"
#include "platform.h"
#include "platform_memory.h"

namespace {

namespace memory = memory_platform;
using memory::Call_name;
using memory::Files;

// A failure as the program says it, with the ledger of `story`.
enum class Story { kNothing, kRun, kRoster };
Stop said_in(const Failure& failure, Story story,
             Stop::Said said = Stop::Said::kAlone) {
  Interrupt_ledger ledger;
  if (story == Story::kRun) ledger.set_count(2);
  if (story == Story::kRoster) ledger.follow_file("store.dat");
  return stop_of(failure, ledger, said);
}

TEST(StopFor, TheReasonIsTheSystemsWordsAndWhatFollows) {
  using What = Failure::What;
  struct Case {
    platform::Error error;
    What what;
    Story story;
    int status;
    std::string reason;
  };
  const Case cases[] = {
      {platform::error_from(ENOSPC), What::kWriteFailed, Story::kRun, 74,
       "No space left on device"},
      {platform::error_from(EACCES), What::kTargetNotMade, Story::kNothing, 73,
       "Permission denied; nothing was changed"},
      {platform::own_error(platform::Error_kind::kEndedEarly),
       What::kReplaceFailed, Story::kRun, 74,
       "changed while it was copied; stud_rec.dat was not changed"},
      {platform::own_error(platform::Error_kind::kWroteNothing),
       What::kWriteFailed, Story::kRun, 74, "the system wrote nothing"},
      // Never "Success", whatever reaches it.
      {platform::Error{}, What::kSyncFailed, Story::kRun, 74, "unknown error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    Stop stop = said_in(failed(c.what, "stud_rec.dat", c.error), c.story,
                        Stop::Said::kWithProgress);
    EXPECT_EQ(stop.status, c.status);
    EXPECT_EQ(stop.file, "stud_rec.dat");
    EXPECT_EQ(stop.reason, c.reason);
    EXPECT_EQ(stop.said, Stop::Said::kWithProgress);
  }
}

TEST(StopForAround, TheSystemsWordsStandInsideTheProgramsText) {
  using What = Failure::What;
  struct Case {
    Failure failure;
    Story story;
    int status;
    std::string reason;
  };
  Failure roster = failed(What::kKeepPreviousRosterFailed, "store.dat~",
                          platform::error_from(ENOSPC));
  roster.kept_as = "store.dat~";
  Failure results =
      failed(What::kKeepPreviousFailed, "store.dat~",
             platform::own_error(platform::Error_kind::kEndedEarly));
  results.kept_as = "stud_rec.dat~";
  Failure not_saved =
      failed(What::kReplacedWhileWritten, "store.dat~", platform::Error{});
  not_saved.count = 1;
  const Case cases[] = {
      {roster, Story::kRoster, 73,
       "cannot keep the previous roster (No space left on device); "
       "store.dat was not changed"},
      {results, Story::kRun, 73,
       "cannot keep the previous results (changed while it was copied); "
       "stud_rec.dat was not changed"},
      {failed(What::kOpenToWriteFailed, "store.dat~",
              platform::error_from(EACCES)),
       Story::kNothing, 73, "Permission denied"},
      {not_saved, Story::kRun, 74,
       "was replaced by another program while this run wrote it; the 1 "
       "student written could not be saved beside it (unknown error)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    Stop stop = said_in(c.failure, c.story);
    EXPECT_EQ(stop.status, c.status);
    EXPECT_EQ(stop.file, "store.dat~");
    EXPECT_EQ(stop.reason, c.reason);
    EXPECT_EQ(stop.said, Stop::Said::kAlone);
  }
}

const std::string kRoster =
    "2\n"
    "Bob Lim                  M12.5007\n"
    "Alice Tan                F1.6  15\n";
const std::string kResults =
    "2\n"
    "Bob Lim                  M12.507 10:058 30\n"
    "Alice Tan                F1.60 159:00   20\n";
const std::string kCsv = "Bob Lim,M,12.5,7\r\nAlice Tan,F,1.6,15\r\n";
const std::vector<std::string> kAnswers = {"10:05\n", "8\n", "30\n", "9:00\n",
                                           "20\n"};
// How a stopped run goes on, said on POSIX.
const std::string kCtrlZ =
    platform::kWindows
        ? ""
        : "; a run stopped with Ctrl-Z goes on with 'fg' in its terminal";

// What a mode says and leaves when the system refuses a file.
TEST(Stops, WhatTheSystemRefusesIsSaidInItsWords) {
  struct Case {
    std::string what;
    std::vector<std::string> arguments;
    std::vector<memory::Fault> faults;
    std::string locked;  // a file another run holds, or ""
    bool folder_locked;  // another import holds the folder
    int status;
    std::string err;
  };
  const Case cases[] = {
      // A folder where a file was expected.
      {"the roster is a folder",
       {},
       {{Call_name::kOpenForReading, "store.dat", 1, EISDIR}},
       "",
       false,
       66,
       "fitness_update: store.dat: Is a directory\n"},
      {"the results file is a folder",
       {},
       {{Call_name::kOpenForUpdate, "stud_rec.dat", 1, EISDIR}},
       "",
       false,
       73,
       "fitness_update: stud_rec.dat: Is a directory\n"},
      {"the CSV file is a folder",
       {"--import", "class.csv"},
       {{Call_name::kOpenForReading, "class.csv", 1, EISDIR}},
       "",
       false,
       66,
       "fitness_update: class.csv: Is a directory\n"},
      // A file in use.
      {"another run holds the results",
       {"--resume"},
       {},
       "stud_rec.dat",
       false,
       75,
       "fitness_update: stud_rec.dat: in use by another run of fitness_update "
       "(process 4321); nothing was changed" +
           kCtrlZ + "\n"},
      {"another run holds the roster while an import would replace it",
       {"--import", "class.csv"},
       {},
       "store.dat",
       false,
       75,
       "fitness_update: store.dat: in use by another run of fitness_update "
       "(process 4321); nothing was changed" +
           kCtrlZ + "\n"},
      {"another import holds the folder",
       {"--import", "class.csv"},
       {},
       "",
       true,
       75,
       "fitness_update: store.dat: in use by another run of fitness_update; "
       "nothing was changed\n"},
      {"the system refuses the results file",
       {"--resume"},
       {{Call_name::kOpenForUpdate, "stud_rec.dat", 1, EACCES}},
       "",
       false,
       73,
       "fitness_update: stud_rec.dat: Permission denied\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memory::reset({{"store.dat", kRoster},
                   {"stud_rec.dat", kResults},
                   {"class.csv", kCsv}},
                  {});
    for (const memory::Fault& fault : c.faults) memory::add_fault(fault);
    if (!c.locked.empty()) memory::hold_lock(c.locked, true);
    if (c.folder_locked) memory::hold_folder_lock();
    Memory_outcome outcome = run_now(c.arguments);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.err, c.err);
    Files after = memory::files();
    EXPECT_EQ(file_in(after, "store.dat"), kRoster);
    EXPECT_EQ(file_in(after, "stud_rec.dat"), kResults);
    EXPECT_EQ(after.size(), 3u);  // nothing made, nothing left
  }
}

// Another program cuts a file short while it is copied: the lines before
// the student that --redo asks again, or the file that a run or an import
// keeps before replacing it. The copy ends early, and the stop says so in
// the program's words (the system has none for it); nothing is kept or
// replaced from a copy that is not whole.
TEST(Stops, ACopiedFileThatEndsEarly) {
  const std::string kCut = "2\n";
  struct Case {
    std::string what;
    std::vector<std::string> arguments;
    std::vector<std::string> answers;
    std::string temporary;  // made just before the copy
    std::string cut;        // the file cut short
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"--redo's new file",
       {"--redo", "2"},
       {"9:10\n", "21\n"},
       "stud_rec.dat.new",
       "stud_rec.dat",
       73,
       "fitness_update: stud_rec.dat: changed while it was copied; "
       "stud_rec.dat was not changed\n"},
      {"the run's kept copy",
       {},
       kAnswers,
       "stud_rec.dat~.new",
       "stud_rec.dat",
       73,
       "fitness_update: stud_rec.dat~: cannot keep the previous results "
       "(changed while it was copied); stud_rec.dat was not changed\n"},
      {"the import's kept copy",
       {"--import", "class.csv"},
       {},
       "store.dat~.new",
       "store.dat",
       73,
       "fitness_update: store.dat~: cannot keep the previous roster (changed "
       "while it was copied); store.dat was not changed\n"},
  };
  const Files kFiles = {
      {"store.dat", kRoster}, {"stud_rec.dat", kResults}, {"class.csv", kCsv}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Where the temporary is made, on a run without the cut.
    memory::reset(kFiles, c.answers);
    (void)run_now(c.arguments);
    std::vector<std::int64_t> created =
        memory::calls_of(Call_name::kCreateExclusive, c.temporary);
    ASSERT_EQ(created.size(), 1u);

    memory::reset(kFiles, c.answers);
    memory::rewrite_after(created[0], c.cut, kCut);
    Memory_outcome outcome = run_now(c.arguments);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.err, c.err);
    Files after = memory::files();
    EXPECT_EQ(file_in(after, c.cut), kCut);  // as the other program left it
    Files others = kFiles;
    others[c.cut] = kCut;
    EXPECT_EQ(after, others);  // nothing kept, replaced or left
  }
}

// The folder's sync after the rename fails: the file is in place, but a
// crash may yet undo it, and the stop says so (not that nothing changed);
// an interrupt then tells the same.
TEST(Stops, AFolderSyncThatFailsAfterTheRename) {
  struct Case {
    std::string what;
    std::vector<std::string> arguments;
    std::vector<std::string> answers;
    std::string file;  // the file replaced
    std::string err;
  };
  const Case cases[] = {
      {"--redo",
       {"--redo", "2"},
       {"9:10\n", "21\n"},
       "stud_rec.dat",
       // on a line of its own after the last answer's prompt
       "\nfitness_update: stud_rec.dat: Input/output error; stud_rec.dat was "
       "written, but a crash may yet undo it\n"},
      {"--import",
       {"--import", "class.csv"},
       {},
       "store.dat",
       "fitness_update: store.dat: Input/output error; store.dat was "
       "written, but a crash may yet undo it; the roster it replaced is kept "
       "in store.dat~\n"},
      {"--export",
       {"--export", "out.csv"},
       {},
       "out.csv",
       "fitness_update: out.csv: Input/output error; out.csv was written, "
       "but a crash may yet undo it\n"},
      {"--restore",
       {"--restore", "week1.dat"},
       {},
       "stud_rec.dat",
       "fitness_update: stud_rec.dat: Input/output error; stud_rec.dat was "
       "written, but a crash may yet undo it\n"},
  };
  const Files kFiles = {{"store.dat", kRoster},
                        {"stud_rec.dat", kResults},
                        {"class.csv", kCsv},
                        {"week1.dat",
                         "2\nBob Lim                  M12.507 "
                         "10:058 30\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memory::reset(kFiles, c.answers);
    Memory_outcome fine = run_now(c.arguments);
    ASSERT_EQ(fine.status, 0) << fine.err;
    const std::string written = file_in(memory::files(), c.file);
    const int syncs = static_cast<int>(
        memory::calls_of(Call_name::kSyncFolder, c.file).size());
    ASSERT_GE(syncs, 1);

    memory::reset(kFiles, c.answers);
    memory::add_fault({Call_name::kSyncFolder, c.file, syncs, EIO});
    Memory_outcome outcome = run_now(c.arguments);
    EXPECT_EQ(outcome.status, 74);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(file_in(memory::files(), c.file), written);
  }
}

}  // namespace
