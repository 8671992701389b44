// The results file under faults and crashes, on the test platform: every
// platform call can fail or be the last before a power cut, and the files
// that survive are checked.

#include "results_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "memory_run.h"
#include "platform.h"
#include "platform_memory.h"

namespace {

namespace memory = memory_platform;
using memory::Files;

const std::string kRoster =
    "2\n"
    "Bob Lim                  M12.5007\n"
    "Alice Tan                F1.6  15\n";
// One chunk per answer line: between two, the program waits for the
// operator.
const std::vector<std::string> kAnswers = {"10:05\n", "8\n", "30\n", "9:00\n",
                                           "20\n"};
const std::string kCountLine = "2\n";
const std::string kBobLine = "Bob Lim                  M12.507 10:058 30\n";
const std::string kAliceLine = "Alice Tan                F1.60 159:00   20\n";
const std::string kOneRun = kCountLine + kBobLine + kAliceLine;
// Another roster's results, left by last week's run.
const std::string kLastWeek = "3\nOld Student              M1.50 1 9:00  1 2\n";

using Outcome = Memory_outcome;

Outcome run(const Files& files, const std::vector<std::string>& answers,
            const std::vector<std::string>& arguments = {}) {
  return run_in_memory(files, answers, arguments);
}

// The complete lines at the start of `bytes`.
std::string complete_lines(const std::string& bytes) {
  return bytes.substr(0, bytes.rfind('\n') + 1);
}

std::int64_t line_count(const std::string& bytes) {
  return static_cast<std::int64_t>(
      std::count(bytes.begin(), bytes.end(), '\n'));
}

std::string get(const Files& files, const std::string& name) {
  return file_in(files, name);
}

// Another program replaces stud_rec.dat while the run writes it (an editor
// that saves by renaming a new file over it): the next save notices, the
// run stops, and its lines are saved whole under the next numbered name.
TEST(ResultsFile, AFileReplacedDuringTheRunLosesNothing) {
  const std::string kEdited = "2\nan editor's file\n";
  memory::reset({{"store.dat", kRoster}, {"stud_rec.dat", kLastWeek}},
                kAnswers);
  memory::replace_at_wait(1, "stud_rec.dat", kEdited);
  Outcome outcome = run_now();
  EXPECT_EQ(outcome.status, 74);
  EXPECT_EQ(outcome.err,
            "\nfitness_update: stud_rec.dat: was replaced by another program "
            "while this run wrote it; the 1 student written is saved whole in "
            "stud_rec.dat.~1~; the previous results are in stud_rec.dat~\n");
  Files after = memory::durable_files();
  EXPECT_EQ(get(after, "stud_rec.dat"), kEdited);
  EXPECT_EQ(get(after, "stud_rec.dat.~1~"), kCountLine + kBobLine);
  EXPECT_EQ(get(after, "stud_rec.dat~"), kLastWeek);
  // The copy as readable as the results file it saves.
  EXPECT_EQ(memory::mode_of("stud_rec.dat.~1~"), 0644U);
}

TEST(ResultsFile, OneRunOnTheTestPlatform) {
  Outcome outcome = run({{"store.dat", kRoster}}, kAnswers);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(memory::files(),
            (Files{{"store.dat", kRoster}, {"stud_rec.dat", kOneRun}}));
  // Status 0: all of it on the disk, under its name.
  EXPECT_EQ(memory::durable_files(), memory::files());
}

// Each fault, at its call, against the status, the whole message and the
// files afterwards.
// The copy fails after what stud_rec.dat~ held was moved on: every file is
// whole under a name, and the stop says which.
TEST(ResultsFile, AFailedCopyAfterTheMoveSaysWhereTheOlderCopyIs) {
  memory::reset({{"store.dat", kRoster},
                 {"stud_rec.dat", kLastWeek},
                 {"stud_rec.dat~", "older\n"}},
                kAnswers);
  memory::add_fault({memory::Call_name::kSync, "stud_rec.dat~.new", 1, EIO});
  Outcome outcome = run_now();
  EXPECT_EQ(outcome.status, 73);
  EXPECT_EQ(outcome.err,
            "fitness_update: stud_rec.dat~: cannot keep the previous results "
            "(Input/output error); stud_rec.dat was not changed; what "
            "stud_rec.dat~ held is in stud_rec.dat.~1~\n");
  Files after = memory::durable_files();
  EXPECT_EQ(get(after, "stud_rec.dat"), kLastWeek);
  EXPECT_EQ(get(after, "stud_rec.dat.~1~"), "older\n");
  EXPECT_EQ(get(after, "stud_rec.dat~"), "(none)");
}

TEST(ResultsFile, Faults) {
  struct Case {
    std::string what;
    memory::Fault fault;
    int status;
    std::string err;
    std::string results;  // stud_rec.dat afterwards
    std::string kept;     // stud_rec.dat~ afterwards
    std::vector<std::string> arguments = {};
    std::string before = kLastWeek;  // stud_rec.dat before the run
    std::vector<std::string> answers = kAnswers;
  };
  const std::string kSaved0 =
      " before student 1 of 2 was complete; 0 students saved in "
      "stud_rec.dat; the previous results are in stud_rec.dat~\n";
  const Case cases[] = {
      {"the sync after the cut",
       {memory::Call_name::kSync, "stud_rec.dat", 1, EIO},
       74,
       "fitness_update: stud_rec.dat: Input/output error" + kSaved0,
       kCountLine,
       kLastWeek},
      // The syncs: after the cut, before the wait after Bob's line, at the
      // end. A failure at the end is never status 0.
      {"the sync before a wait",
       {memory::Call_name::kSync, "stud_rec.dat", 2, EIO},
       74,
       "\nfitness_update: stud_rec.dat: Input/output error before student 2 of "
       "2 was complete; 1 student saved in stud_rec.dat; the previous "
       "results are in stud_rec.dat~; run 'fitness_update --resume' to go on "
       "from student 2\n",
       kCountLine + kBobLine,
       kLastWeek},
      {"the last sync",
       {memory::Call_name::kSync, "stud_rec.dat", 3, EIO},
       74,
       "\nfitness_update: stud_rec.dat: Input/output error; the previous "
       "results are in stud_rec.dat~\n",
       kOneRun,
       kLastWeek},
      {"the close",
       {memory::Call_name::kClose, "stud_rec.dat", 1, EIO},
       74,
       "\nfitness_update: stud_rec.dat: Input/output error; the previous "
       "results are in stud_rec.dat~\n",
       kOneRun,
       kLastWeek},
      {"the copy's sync",
       {memory::Call_name::kSync, "stud_rec.dat~.new", 1, EIO},
       73,
       "fitness_update: stud_rec.dat~: cannot keep the previous results "
       "(Input/output error); stud_rec.dat was not changed\n",
       kLastWeek,
       "(none)"},
      {"the copy's close",
       {memory::Call_name::kClose, "stud_rec.dat~.new", 1, EIO},
       73,
       "fitness_update: stud_rec.dat~: cannot keep the previous results "
       "(Input/output error); stud_rec.dat was not changed\n",
       kLastWeek,
       "(none)"},
      {"the copy's rename",
       {memory::Call_name::kRenameReplacing, "stud_rec.dat~", 1, EACCES},
       73,
       "fitness_update: stud_rec.dat~: cannot keep the previous results "
       "(Permission denied); stud_rec.dat was not changed\n",
       kLastWeek,
       "(none)"},
      {"a write part way through a line",
       {memory::Call_name::kWriteSome, "stud_rec.dat", 2, ENOSPC, 10},
       74,
       "\nfitness_update: stud_rec.dat: No space left on device before student "
       "1 of 2 was complete; 0 students saved in stud_rec.dat; the previous "
       "results are in stud_rec.dat~\n",
       kCountLine,
       kLastWeek},
      {"a read of the roster",
       {memory::Call_name::kReadSome, "store.dat", 2, EIO},
       66,
       "fitness_update: store.dat: Input/output error\n",
       kLastWeek,
       "(none)"},
      // While the run looks whether last week's file holds results to keep.
      {"a read of the results file",
       {memory::Call_name::kReadSome, "stud_rec.dat", 1, EIO},
       73,
       "fitness_update: stud_rec.dat: Input/output error\n",
       kLastWeek,
       "(none)"},
      // While the run copies last week's file to stud_rec.dat~: the file
      // that cannot be read is named.
      {"a read of the results file for its copy",
       {memory::Call_name::kReadSome, "stud_rec.dat", 2, EIO},
       73,
       "fitness_update: stud_rec.dat: cannot be read to keep it in "
       "stud_rec.dat~ (Input/output error); stud_rec.dat was not changed\n",
       kLastWeek,
       "(none)"},
      // A resumption writes after the saved lines: the file never ends before
      // them.
      {"a full disk during --resume",
       {memory::Call_name::kWriteSome, "stud_rec.dat", 1, ENOSPC, 10},
       74,
       "\nfitness_update: stud_rec.dat: No space left on device before student "
       "2 of 2 was complete; 1 student saved in stud_rec.dat; run "
       "'fitness_update --resume' to go on from student 2\n",
       kCountLine + kBobLine,
       "(none)",
       {"--resume"},
       kCountLine + kBobLine,
       {"9:00\n", "20\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Files files = {{"store.dat", kRoster}, {"stud_rec.dat", c.before}};
    memory::reset(files, c.answers);
    memory::add_fault(c.fault);
    Outcome outcome = run_now(c.arguments);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.err, c.err);
    Files after = memory::files();
    EXPECT_EQ(get(after, "stud_rec.dat"), c.results);
    EXPECT_EQ(get(after, "stud_rec.dat~"), c.kept);
    EXPECT_EQ(get(after, "stud_rec.dat~.new"), "(none)");  // no temporary left
    EXPECT_EQ(get(after, "store.dat"), kRoster);
  }
}

// What stud_rec.dat~ held is moved on to the next numbered name unless it
// is byte for byte what the run keeps there now.
TEST(ResultsFile, TheKeptCopyIsMovedOnUnlessItIsTheSame) {
  struct Case {
    std::string what;
    std::string kept;      // stud_rec.dat~ before the run
    std::string numbered;  // stud_rec.dat.~1~ afterwards
  };
  const std::string kPartial = kCountLine + kBobLine;
  const Case cases[] = {
      {"the same bytes", kPartial, "(none)"},
      {"longer, with the same start", kOneRun, kOneRun},
      {"shorter, with the same start", kCountLine, kCountLine},
      {"one byte other",
       kCountLine + "Bob Lim                  M12.507 10:058 31\n",
       kCountLine + "Bob Lim                  M12.507 10:058 31\n"},
      {"another roster's", kLastWeek, kLastWeek},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome outcome = run({{"store.dat", kRoster},
                           {"stud_rec.dat", kPartial},
                           {"stud_rec.dat~", c.kept}},
                          kAnswers);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    Files after = memory::durable_files();
    EXPECT_EQ(get(after, "stud_rec.dat"), kOneRun);
    EXPECT_EQ(get(after, "stud_rec.dat~"), kPartial);
    EXPECT_EQ(get(after, "stud_rec.dat.~1~"), c.numbered);
    EXPECT_EQ(get(after, "stud_rec.dat.~2~"), "(none)");
  }
}

// Each rename that keeps a file is made durable by a folder sync before the
// next rename, so that a power cut never leaves a later name without an
// earlier one.
TEST(ResultsFile, EveryRenameIsSyncedBeforeTheNext) {
  Outcome outcome = run({{"store.dat", kRoster},
                         {"stud_rec.dat", kCountLine + kBobLine},
                         {"stud_rec.dat~", kLastWeek}},
                        kAnswers);
  ASSERT_EQ(outcome.status, 0);
  std::vector<std::string> renames;
  bool synced = true;
  for (const std::string& call : memory::trace()) {
    if (call.rfind("rename_replacing", 0) == 0) {
      EXPECT_TRUE(synced) << "no folder sync before " << call;
      renames.push_back(call);
      synced = false;
    } else if (call.rfind("sync_folder", 0) == 0) {
      synced = true;
    }
  }
  EXPECT_TRUE(synced) << "no folder sync after the last rename";
  EXPECT_EQ(renames.size(), 2U);
}

// A second run while one holds the results file, or while an import holds
// the roster, stops before it changes anything.
// --redo writes a new file and renames it over the old one: the new file
// is synced, the old one, which this run never wrote, is not (its bytes are
// no longer under any name); a file that keeps its name is.
TEST(ResultsFile, RedoSyncsOnlyTheNewFile) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> answers;
    std::string expected_results;
    std::size_t expected_old_syncs;
    std::size_t expected_new_syncs;
  };
  const Case cases[] = {
      {{"--redo", "1"},
       {"10:06\n", "9\n", "31\n"},
       "2\nBob Lim                  M12.507 10:069 31\n" + kAliceLine,
       0,
       1},
      {{"--redo", "2"},
       {"9:01\n", "21\n"},
       "2\n" + kBobLine + "Alice Tan                F1.60 159:01   21\n",
       0,
       1},
      // The file stays, as it was: synced as any other, since what it holds
      // may be an earlier run's that was killed before its sync, and
      // --resume says it is saved.
      {{"--redo", "3"}, {}, kOneRun, 1, 0},
      {{"--resume"}, {}, kOneRun, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments.back());
    run({{"store.dat", kRoster}, {"stud_rec.dat", kOneRun}}, c.answers,
        c.arguments);
    EXPECT_EQ(get(memory::files(), "stud_rec.dat"), c.expected_results);
    EXPECT_EQ(memory::calls_of(memory::Call_name::kSync, "stud_rec.dat").size(),
              c.expected_old_syncs);
    EXPECT_EQ(
        memory::calls_of(memory::Call_name::kSync, "stud_rec.dat.new").size(),
        c.expected_new_syncs);
  }
}

TEST(ResultsFile, OneRunAtATime) {
  struct Case {
    std::string locked;
    bool exclusive;
    std::string err;
    bool holder_unknown = false;  // the platform cannot tell who holds it
  };
  // The holder is named when the platform can tell; on POSIX, how a stopped run
  // goes on.
  const std::string kStopped =
      platform::kWindows
          ? ""
          : "; a run stopped with Ctrl-Z goes on with 'fg' in its terminal";
  const Case cases[] = {
      {"stud_rec.dat", true,
       "fitness_update: stud_rec.dat: in use by another run of "
       "fitness_update (process 4321); nothing was changed" +
           kStopped + "\n"},
      {"store.dat", true,
       "fitness_update: store.dat: in use by another run of fitness_update "
       "(process 4321); nothing was changed" +
           kStopped + "\n"},
      {"stud_rec.dat", true,
       "fitness_update: stud_rec.dat: in use by another run of "
       "fitness_update; nothing was changed" +
           kStopped + "\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locked + (c.holder_unknown ? ", holder unknown" : ""));
    Files files = {{"store.dat", kRoster}, {"stud_rec.dat", kLastWeek}};
    memory::reset(files, kAnswers);
    memory::hold_lock(c.locked, c.exclusive);
    if (c.holder_unknown)
      memory::add_fault({memory::Call_name::kLockHolder, "", 1, EIO});
    Outcome outcome = run_now();
    EXPECT_EQ(outcome.status, 75);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.out, "after decclaration\\ \n");
    EXPECT_EQ(memory::files(), files);
  }
}

// Checks what a crash left: the previous results whole somewhere, every
// student answered before the last wait on the disk, and a run from there
// (a resumption, or a new run when nothing changed) ending with the file one
// run writes.
void check_after_crash(const Files& durable, const Files& at_last_wait,
                       const std::string& previous) {
  std::string results = get(durable, "stud_rec.dat");
  EXPECT_TRUE(results == previous || get(durable, "stud_rec.dat~") == previous)
      << "the previous results are lost";
  std::string waited = get(at_last_wait, "stud_rec.dat");
  if (waited != "(none)" && waited != previous) {
    EXPECT_EQ(results.substr(0, complete_lines(waited).size()),
              complete_lines(waited))
        << "a student answered before the last wait is not on the disk";
  }
  bool changed = results != previous;
  std::int64_t saved = changed && results.size() >= kCountLine.size()
                           ? line_count(complete_lines(results)) - 1
                           : 0;
  std::vector<std::string> rest;
  std::size_t from = saved <= 0 ? 0 : saved == 1 ? 3 : 5;
  rest.assign(kAnswers.begin() + static_cast<std::ptrdiff_t>(from),
              kAnswers.end());
  Outcome again = run(durable, rest,
                      changed ? std::vector<std::string>{"--resume"}
                              : std::vector<std::string>{});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(get(memory::files(), "stud_rec.dat"), kOneRun);
}

TEST(ResultsFile, CrashAfterEveryCallOfARunOverPreviousResults) {
  const Files files = {{"store.dat", kRoster}, {"stud_rec.dat", kLastWeek}};
  run(files, kAnswers);
  const std::int64_t total = memory::calls();
  for (std::int64_t call = 1; call <= total; ++call) {
    SCOPED_TRACE("crash after call " + std::to_string(call));
    memory::reset(files, kAnswers);
    memory::crash_after(call);
    (void)run_now();
    SCOPED_TRACE(memory::trace()[static_cast<std::size_t>(call - 1)]);
    check_after_crash(memory::durable_files(), memory::files_at_last_wait(),
                      kLastWeek);
  }
}

TEST(ResultsFile, CrashAfterEveryCallOfAResumption) {
  const Files files = {{"store.dat", kRoster},
                       {"stud_rec.dat", kCountLine + kBobLine + "Alice T"},
                       {"stud_rec.dat~", kLastWeek}};
  const std::vector<std::string> rest(kAnswers.begin() + 3, kAnswers.end());
  run(files, rest, {"--resume"});
  EXPECT_EQ(get(memory::files(), "stud_rec.dat"), kOneRun);
  const std::int64_t total = memory::calls();
  for (std::int64_t call = 1; call <= total; ++call) {
    SCOPED_TRACE("crash after call " + std::to_string(call));
    memory::reset(files, rest);
    memory::crash_after(call);
    (void)run_now({"--resume"});
    Files durable = memory::durable_files();
    EXPECT_EQ(get(durable, "stud_rec.dat~"), kLastWeek);  // never touched
    std::string results = get(durable, "stud_rec.dat");
    EXPECT_EQ(results.substr(0, kCountLine.size() + kBobLine.size()),
              kCountLine + kBobLine);
    // A partial line left by the crash is cut by the next --resume.
    bool bob_only = complete_lines(results) == kCountLine + kBobLine;
    Outcome again = run(durable, bob_only ? rest : std::vector<std::string>{},
                        {"--resume"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(get(memory::files(), "stud_rec.dat"), kOneRun);
  }
}

// stud_rec.dat replaced by another program during the run, under a crash
// after every call: the editor's file is never lost, and the numbered copy
// on the disk, where there is one, holds the whole of what was written.
TEST(ResultsFile, AFileReplacedDuringTheRunSurvivesACrashAfterEveryCall) {
  const std::string kEdited = "2\nan editor's file\n";
  const Files files = {{"store.dat", kRoster}, {"stud_rec.dat", kLastWeek}};
  memory::reset(files, kAnswers);
  memory::replace_at_wait(1, "stud_rec.dat", kEdited);
  EXPECT_EQ(run_now().status, 74);
  const std::int64_t total = memory::calls();
  int copies = 0;
  for (std::int64_t call = 1; call <= total; ++call) {
    memory::reset(files, kAnswers);
    memory::replace_at_wait(1, "stud_rec.dat", kEdited);
    memory::crash_after(call);
    (void)run_now();
    SCOPED_TRACE("crash after call " + std::to_string(call) + ", " +
                 memory::trace()[static_cast<std::size_t>(call - 1)]);
    Files durable = memory::durable_files();
    // Last week's results under one name or the other.
    EXPECT_TRUE(get(durable, "stud_rec.dat~") == kLastWeek ||
                get(durable, "stud_rec.dat") == kLastWeek);
    std::string copy = get(durable, "stud_rec.dat.~1~");
    if (copy != "(none)") {
      EXPECT_EQ(copy, kCountLine + kBobLine);
      EXPECT_EQ(get(durable, "stud_rec.dat"), kEdited);
      ++copies;
    }
  }
  EXPECT_GT(copies, 0);
}

// An interrupt after any call says how many students are saved, and that
// many complete lines are in the file, on the disk.
TEST(ResultsFile, InterruptLineIsTrueAfterEveryCall) {
  const Files files = {{"store.dat", kRoster}, {"stud_rec.dat", kLastWeek}};
  run(files, kAnswers);
  const std::int64_t total = memory::calls();
  for (std::int64_t call = 1; call <= total; ++call) {
    SCOPED_TRACE("interrupt after call " + std::to_string(call));
    memory::reset(files, kAnswers);
    memory::interrupt_after(call);
    (void)run_now();
    std::string line = memory::interrupt_line();
    if (line.empty()) continue;  // before the handlers, or after them
    SCOPED_TRACE(line);
    std::string results = get(memory::durable_files(), "stud_rec.dat");
    if (line.find("before any student was asked; stud_rec.dat was not "
                  "changed") != std::string::npos) {
      EXPECT_EQ(get(memory::files(), "stud_rec.dat"), kLastWeek);
      continue;
    }
    // An empty file (cut, its count line not yet written) holds nobody.
    std::int64_t saved =
        std::max<std::int64_t>(line_count(complete_lines(results)) - 1, 0);
    std::string said = "; " + std::to_string(saved) +
                       (saved == 1 ? " student" : " students") +
                       " saved in stud_rec.dat";
    EXPECT_NE(line.find(said), std::string::npos);
    if (saved > 0 && saved < 2) {
      EXPECT_NE(line.find("go on from student " + std::to_string(saved + 1)),
                std::string::npos);
    }
    EXPECT_EQ(get(memory::files(), "stud_rec.dat~.new"), "(none)");
  }
}

}  // namespace
