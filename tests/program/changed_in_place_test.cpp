// Another program changes stud_rec.dat where it stands while a run writes
// it (an editor that empties the file and writes its own bytes into it, on
// the same file): the run never ends 0 over a file that does not hold
// exactly its lines, and it keeps those lines whole under the next
// numbered name, with one line that says so and how to bring them back.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "memory_run.h"
#include "platform_memory.h"

namespace {

namespace memory = memory_platform;
using memory::Call_name;
using memory::Files;

const std::string kRoster =
    "2\n"
    "Bob Lim                  M12.5007\n"
    "Alice Tan                F1.6  15\n";
// One chunk per answer line: between two, the program waits for the
// operator.
const std::vector<std::string> kAnswers = {"10:05\n", "8\n", "30\n", "9:00\n",
                                           "20\n"};
const std::vector<std::string> kAliceAnswers = {"9:00\n", "20\n"};
const std::string kCountLine = "2\n";
const std::string kBobLine = "Bob Lim                  M12.507 10:058 30\n";
const std::string kAliceLine = "Alice Tan                F1.60 159:00   20\n";
const std::string kOneRun = kCountLine + kBobLine + kAliceLine;
const std::string kLastWeek = "3\nOld Student              M1.50 1 9:00  1 2\n";
// What --resume goes on from: Bob saved, Alice's line cut short.
const std::string kBobSaved = kCountLine + kBobLine + "Alice T";

std::string get(const Files& files, const std::string& name) {
  return file_in(files, name);
}

// The stops that keep the run's lines, as they must read.
const std::string kKeptBob =
    "\nfitness_update: stud_rec.dat: was changed by another program while "
    "this run wrote it; the 1 student written is saved whole in "
    "stud_rec.dat.~1~; run 'fitness_update --restore stud_rec.dat.~1~' to "
    "bring it back, then 'fitness_update --resume' to go on from student 2";
const std::string kKeptBoth =
    "\nfitness_update: stud_rec.dat: was changed by another program while "
    "this run wrote it; the 2 students written are saved whole in "
    "stud_rec.dat.~1~; run 'fitness_update --restore stud_rec.dat.~1~' to "
    "bring them back";
const std::string kPreviousKept = "; the previous results are in stud_rec.dat~";

// One change at a chosen moment, against the whole stop line and the files
// afterwards: the other program's bytes stay as it left them (with what
// the run wrote after them), and the run's own lines are whole in the
// numbered copy, on the disk.
TEST(ChangedInPlace, TheRunsLinesAreKeptWhole) {
  struct Case {
    std::string what;
    Files files;
    std::vector<std::string> arguments;
    std::vector<std::string> answers;
    int results_write;  // the other program writes next to this write, from 1
    bool before;        // ... just before it, or just after it
    std::string bytes;  // what it writes
    std::string err;
    std::string results;  // stud_rec.dat afterwards
    std::string kept;     // stud_rec.dat.~1~
  };
  const std::string kEditor = "2\nan editor's file\n";
  const Case cases[] = {
      {"shorter, just after Bob's line: the next save finds its length",
       {{"store.dat", kRoster}, {"stud_rec.dat", kLastWeek}},
       {},
       kAnswers,
       2,
       false,
       kEditor,
       kKeptBob + kPreviousKept + "\n",
       kEditor,
       kCountLine + kBobLine},
      // The editor had read the count line alone: Alice's line lands after
      // a hole, and the length is right; the last read finds it.
      {"the count line alone, just before Alice's line",
       {{"store.dat", kRoster}, {"stud_rec.dat", kLastWeek}},
       {},
       kAnswers,
       3,
       true,
       kCountLine,
       kKeptBoth + kPreviousKept + "\n",
       kCountLine + std::string(kBobLine.size(), '\0') + kAliceLine,
       kOneRun},
      {"one byte of Bob's line, the length unchanged",
       {{"store.dat", kRoster}, {"stud_rec.dat", kLastWeek}},
       {},
       kAnswers,
       3,
       true,
       kCountLine + "Bob Lim                  M12.507 10:058 31\n",
       kKeptBoth + kPreviousKept + "\n",
       kCountLine + "Bob Lim                  M12.507 10:058 31\n" + kAliceLine,
       kOneRun},
      // What --resume kept of the file is in the copy too.
      {"--resume: the count line alone, just before Alice's line",
       {{"store.dat", kRoster}, {"stud_rec.dat", kBobSaved}},
       {"--resume"},
       kAliceAnswers,
       1,
       true,
       kCountLine,
       kKeptBoth + "\n",
       kCountLine + std::string(kBobLine.size(), '\0') + kAliceLine,
       kOneRun},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same run unchanged, to find the write.
    run_in_memory(c.files, c.answers, c.arguments);
    ASSERT_EQ(get(memory::files(), "stud_rec.dat"), kOneRun);
    std::vector<std::int64_t> writes =
        memory::calls_of(Call_name::kWriteSome, "stud_rec.dat");
    ASSERT_GE(writes.size(), static_cast<std::size_t>(c.results_write));
    memory::reset(c.files, c.answers);
    std::int64_t write = writes[static_cast<std::size_t>(c.results_write - 1)];
    memory::rewrite_after(c.before ? write - 1 : write, "stud_rec.dat",
                          c.bytes);
    Memory_outcome outcome = run_now(c.arguments);
    EXPECT_EQ(outcome.status, 74);
    EXPECT_EQ(outcome.err, c.err);
    Files after = memory::durable_files();
    EXPECT_EQ(get(memory::files(), "stud_rec.dat"), c.results);
    EXPECT_EQ(get(after, "stud_rec.dat.~1~"), c.kept);
    EXPECT_EQ(get(memory::files(), "stud_rec.dat.new"), "(none)");
    EXPECT_EQ(memory::mode_of("stud_rec.dat.~1~"), 0644U);
  }
}

// A change at every moment of a run, shorter, of the same length as the
// whole run's file, and longer. The run never ends 0 unless the file holds
// exactly its lines, or the change came after its last look at the file;
// every stop is one line, and one that names the copy means it: the copy
// holds the lines it says, and the last look is what --restore brings back.
TEST(ChangedInPlace, AtEveryCallOfARun) {
  struct Other_stop {
    int status;
    std::string err;
  };
  struct Case {
    std::string what;
    Files files;
    std::vector<std::string> arguments;
    std::vector<std::string> answers;
    std::string previous_note;
  };
  const Case cases[] = {
      {"a run over last week's results",
       {{"store.dat", kRoster}, {"stud_rec.dat", kLastWeek}},
       {},
       kAnswers,
       kPreviousKept},
      {"--resume",
       {{"store.dat", kRoster}, {"stud_rec.dat", kBobSaved}},
       {"--resume"},
       kAliceAnswers,
       ""},
  };
  const std::string changes[] = {
      "2\nan editor's file\n",
      kCountLine + "Bob Lim                  M12.507 10:058 31\n" + kAliceLine,
      kOneRun + "3\nOld Student              M1.50 1 9:00  1 2\n",
  };
  for (const Case& c : cases) {
    for (const std::string& change : changes) {
      SCOPED_TRACE(c.what + ", the file made " + std::to_string(change.size()) +
                   " bytes long");
      run_in_memory(c.files, c.answers, c.arguments);
      const std::int64_t total = memory::calls();
      // The run's last look at the file: the length after its last read;
      // a change that keeps the length is last seen by the reads of the
      // file after the run's last write.
      const std::vector<std::int64_t> writes =
          memory::calls_of(Call_name::kWriteSome, "stud_rec.dat");
      std::int64_t first_read = 0;
      for (std::int64_t read :
           memory::calls_of(Call_name::kReadSome, "stud_rec.dat")) {
        if (read > writes.back() && first_read == 0) first_read = read;
      }
      const std::int64_t last_look =
          change.size() == kOneRun.size()
              ? first_read
              : memory::calls_of(Call_name::kFileInfo, "stud_rec.dat").back();
      int stops = 0;
      for (std::int64_t call = 1; call <= total; ++call) {
        memory::reset(c.files, c.answers);
        memory::rewrite_after(call, "stud_rec.dat", change);
        Memory_outcome outcome = run_now(c.arguments);
        SCOPED_TRACE("changed after call " + std::to_string(call) + ", " +
                     memory::trace()[static_cast<std::size_t>(call - 1)]);
        const std::string results = get(memory::files(), "stud_rec.dat");
        const std::string kept =
            get(memory::durable_files(), "stud_rec.dat.~1~");
        if (outcome.status == 0) {
          EXPECT_EQ(outcome.err, "");
          if (memory::calls_of(Call_name::kWriteSome, "stud_rec.dat").empty()) {
            // Changed before the run looked: what it found needed nothing.
            EXPECT_EQ(results, change);
          } else if (call < last_look) {
            EXPECT_EQ(results, kOneRun);
            EXPECT_EQ(get(memory::durable_files(), "stud_rec.dat"), kOneRun);
          } else {
            EXPECT_EQ(results, change);  // after the run
          }
          EXPECT_EQ(kept, "(none)");
          continue;
        }
        ++stops;
        // A stop that came when a prompt stood open starts a line of its
        // own; the words are the same.
        std::string err = outcome.err;
        if (err.rfind('\n', 0) == 0) err.erase(0, 1);
        SCOPED_TRACE(err);
        if (err == kKeptBob.substr(1) + c.previous_note + "\n") {
          EXPECT_EQ(outcome.status, 74);
          EXPECT_EQ(kept, kCountLine + kBobLine);
        } else if (err == kKeptBoth.substr(1) + c.previous_note + "\n") {
          EXPECT_EQ(outcome.status, 74);
          EXPECT_EQ(kept, kOneRun);
        } else {
          // Before the run wrote a student of its own: nothing of it lost,
          // nothing kept.
          EXPECT_EQ(kept, "(none)");
          const Other_stop others[] = {
              {74,
               "fitness_update: stud_rec.dat: was changed by another program "
               "while this run wrote it, before any student was written; it "
               "stays as that program left it; run 'fitness_update' to start "
               "again" +
                   c.previous_note + "\n"},
              {74,
               "fitness_update: stud_rec.dat: was changed by another program "
               "while this run read it; close that program and start again; "
               "nothing was changed\n"},
              {73,
               "fitness_update: stud_rec.dat~: cannot keep the previous "
               "results (changed while it was copied); stud_rec.dat was not "
               "changed\n"},
              // --resume finds the other program's lines where it checks.
              {65,
               "fitness_update: stud_rec.dat: line 2: columns 1-25 hold \"an "
               "editor's file\" where store.dat's student 1 \"Bob Lim\" has "
               "\"Bob Lim\"; nothing was changed; to start again, run without "
               "--resume (the current stud_rec.dat is kept as "
               "stud_rec.dat~)\n"},
              {65,
               "fitness_update: stud_rec.dat: line 4: more results lines than "
               "the roster's 2 students; nothing was changed\n"},
          };
          bool known = false;
          for (const Other_stop& other : others) {
            if (err == other.err) {
              known = true;
              EXPECT_EQ(outcome.status, other.status);
            }
          }
          EXPECT_TRUE(known) << "status " << outcome.status;
        }
        EXPECT_EQ(get(memory::files(), "stud_rec.dat.new"), "(none)");
      }
      EXPECT_GT(stops, 0);
    }
  }
}

// The copy of the run's lines cannot be made, or cannot be kept: a run that
// nobody disturbs ends as ever, and one that another program disturbs
// still stops, saying that the lines could not be saved, with no
// temporary left.
TEST(ChangedInPlace, ACopyThatCannotBeMade) {
  struct Case {
    std::string what;
    memory::Fault fault;
    bool changed;  // "2\nan editor's file\n" just after Bob's line
    int status;
    std::string err;
    std::string results;
  };
  const std::string kEditor = "2\nan editor's file\n";
  const std::string kNotSaved =
      "\nfitness_update: stud_rec.dat: was changed by another program while "
      "this run wrote it; the 1 student written could not be saved beside it ";
  const Case cases[] = {
      {"not made, nobody disturbs the run",
       {Call_name::kCreateExclusive, "stud_rec.dat.new", 1, ENOSPC},
       false,
       0,
       "",
       kOneRun},
      {"not made, the file changed",
       {Call_name::kCreateExclusive, "stud_rec.dat.new", 1, ENOSPC},
       true,
       74,
       kNotSaved + "(No space left on device)" + kPreviousKept + "\n",
       kEditor},
      {"not synced when it is kept",
       {Call_name::kSync, "stud_rec.dat.new", 1, EIO},
       true,
       74,
       kNotSaved + "(Input/output error)" + kPreviousKept + "\n",
       kEditor},
  };
  const Files files = {{"store.dat", kRoster}, {"stud_rec.dat", kLastWeek}};
  run_in_memory(files, kAnswers);
  const std::int64_t after_bob =
      memory::calls_of(Call_name::kWriteSome, "stud_rec.dat")[1];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memory::reset(files, kAnswers);
    memory::add_fault(c.fault);
    if (c.changed) memory::rewrite_after(after_bob, "stud_rec.dat", kEditor);
    Memory_outcome outcome = run_now();
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(get(memory::files(), "stud_rec.dat"), c.results);
    EXPECT_EQ(get(memory::files(), "stud_rec.dat~"), kLastWeek);
    EXPECT_EQ(memory::files().size(), 3U);  // no copy, no temporary
  }
}

// The file cannot be read back at the end: the run cannot tell that it
// holds its lines, so it does not end 0, and keeps them beside it.
TEST(ChangedInPlace, AFileThatCannotBeReadBack) {
  const Files files = {{"store.dat", kRoster}, {"stud_rec.dat", kLastWeek}};
  run_in_memory(files, kAnswers);
  const std::int64_t last_write =
      memory::calls_of(Call_name::kWriteSome, "stud_rec.dat").back();
  const std::vector<std::int64_t> reads =
      memory::calls_of(Call_name::kReadSome, "stud_rec.dat");
  int nth = 0;
  while (reads[static_cast<std::size_t>(nth)] < last_write) ++nth;
  memory::reset(files, kAnswers);
  memory::add_fault({Call_name::kReadSome, "stud_rec.dat", nth + 1, EIO});
  Memory_outcome outcome = run_now();
  EXPECT_EQ(outcome.status, 74);
  EXPECT_EQ(outcome.err,
            "\nfitness_update: stud_rec.dat: could not be read back to check "
            "what this run wrote (Input/output error); the 2 students written "
            "are saved whole in stud_rec.dat.~1~; run 'fitness_update "
            "--restore stud_rec.dat.~1~' to bring them back; the previous "
            "results are in stud_rec.dat~\n");
  EXPECT_EQ(get(memory::durable_files(), "stud_rec.dat"), kOneRun);
  EXPECT_EQ(get(memory::durable_files(), "stud_rec.dat.~1~"), kOneRun);
  EXPECT_EQ(get(memory::files(), "stud_rec.dat.new"), "(none)");
}

}  // namespace
