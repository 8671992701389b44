// The texts that the interrupt ledger gives a run's stops and every mode's
// interrupt line, how it counts a line handed to the results file, and what
// an interrupt removes.

#include "interrupt_ledger.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "memory_run.h"
#include "platform.h"
#include "platform_memory.h"

namespace {

namespace memory = memory_platform;

// The expected texts hold no such byte, so one that is gone from behind the capacity was
// overwritten.
constexpr char kSentinel = '#';

// What `write` puts into a buffer of `capacity` bytes (inside a larger one
// filled with a sentinel), with a failure when it reaches past `capacity`
// or returns a length that is not what it wrote.
std::string written(const std::function<std::size_t(char*, std::size_t)>& write,
                    std::size_t capacity) {
  // The 64 bytes behind the capacity belong to the buffer, so a writer that goes a little too far
  // is caught by the check below and does not spoil other memory.
  std::vector<char> buffer(capacity + 64, kSentinel);
  std::size_t size = write(buffer.data(), capacity);
  EXPECT_LE(size, capacity);
  for (std::size_t at = capacity; at < buffer.size(); ++at) {
    EXPECT_EQ(buffer[at], kSentinel) << "written past the capacity at " << at;
  }
  // EXPECT_LE lets the function go on after a failure, so the length is cut to the capacity before
  // it is used.
  return std::string(buffer.data(), size < capacity ? size : capacity);
}

std::string progress_text(const Interrupt_ledger& progress) {
  return written(
      [&](char* out, std::size_t capacity) {
        return progress.write_progress(out, capacity);
      },
      512);
}

// A stop that is not resumable must not offer --resume, whatever the ledger has counted.
std::string notes_text(const Interrupt_ledger& progress, bool resumable) {
  return written(
      [&](char* out, std::size_t capacity) {
        return progress.write_notes(
            out, capacity,
            resumable ? Interrupt_ledger::Stop_kind::kResumable
                      : Interrupt_ledger::Stop_kind::kFinal);
      },
      512);
}

// The verb is passed in, since the same line serves for several kinds of interrupt; other tests
// give "hung up" and "terminated".
std::string interrupt_text(const Interrupt_ledger& progress, bool line_open) {
  return written(
      [&](char* out, std::size_t capacity) {
        return progress.write_interrupt_line(out, capacity, "interrupted",
                                             line_open);
      },
      1024);
}

struct Run_state {
  std::int32_t count = 0;
  std::int32_t saved = 0;
  bool previous_kept = false;
  // Students count from 1, so 0 means that no student is asked again.
  std::int32_t redo = 0;
  bool redone = false;
};

// Makes the ledger's calls in the order a run would: the count, the start, the students saved,
// then what happened to the files. Without set_started() the texts would say that no student was
// asked yet.
void set_up(Interrupt_ledger& progress, const Run_state& state) {
  progress.set_count(state.count);
  progress.set_started();
  // No file is watched here, so the length of 100 is compared with nothing and saved() gives the
  // plain count.
  progress.set_saved(state.saved, 100);
  if (state.previous_kept) progress.set_previous_kept();
  if (state.redo > 0) progress.set_redo(state.redo);
  if (state.redone) progress.set_replaced();
}

TEST(InterruptLedger, Texts) {
  struct Case {
    std::string what;
    Run_state state;
    std::string progress;
    std::string notes;  // resumable
    std::string notes_not_resumable;
  };
  // The student named is the one after those saved: 37 saved gives student 38. Going on is offered
  // only with a student saved, a resumable stop and no redo, and it comes after the note on the
  // previous results. A count of 0 or below has wording of its own, and that note still follows
  // it.
  const Case cases[] = {
      {"nothing counted",
       {0, 0, false, 0, false},
       "before stud_rec.dat was complete; the roster counts no student",
       "",
       ""},
      {"a count below 0",
       {-3, 0, true, 0, false},
       "before stud_rec.dat was complete; the roster counts no student",
       "; the previous results are in stud_rec.dat~",
       "; the previous results are in stud_rec.dat~"},
      {"none saved",
       {3, 0, false, 0, false},
       "before student 1 of 3 was complete; 0 students saved in stud_rec.dat",
       "",
       ""},
      {"one saved",
       {3, 1, false, 0, false},
       "before student 2 of 3 was complete; 1 student saved in stud_rec.dat",
       "; run 'fitness_update --resume' to go on from student 2",
       ""},
      {"many saved",
       {120, 37, false, 0, false},
       "before student 38 of 120 was complete; 37 students saved in "
       "stud_rec.dat",
       "; run 'fitness_update --resume' to go on from student 38",
       ""},
      {"previous kept, none saved",
       {2, 0, true, 0, false},
       "before student 1 of 2 was complete; 0 students saved in stud_rec.dat",
       "; the previous results are in stud_rec.dat~",
       "; the previous results are in stud_rec.dat~"},
      {"previous kept, one saved",
       {2, 1, true, 0, false},
       "before student 2 of 2 was complete; 1 student saved in stud_rec.dat",
       "; the previous results are in stud_rec.dat~; run 'fitness_update "
       "--resume' to go on from student 2",
       "; the previous results are in stud_rec.dat~"},
      {"a redo before its line is in",
       {4, 4, false, 2, false},
       "before student 2 of 4 was asked again; stud_rec.dat was not changed",
       "",
       ""},
      {"a redo after its line is in",
       {4, 4, false, 2, true},
       "after student 2 of 4 was asked again; stud_rec.dat holds the new "
       "results",
       "",
       ""},
      {"a redo with the previous kept",
       {4, 4, true, 3, false},
       "before student 3 of 4 was asked again; stud_rec.dat was not changed",
       "; the previous results are in stud_rec.dat~",
       "; the previous results are in stud_rec.dat~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh ledger for each case, because nothing called here takes back a redo or a kept file.
    Interrupt_ledger progress;
    set_up(progress, c.state);
    EXPECT_EQ(progress_text(progress), c.progress);
    EXPECT_EQ(notes_text(progress, /*resumable=*/true), c.notes);
    EXPECT_EQ(notes_text(progress, /*resumable=*/false), c.notes_not_resumable);
  }
}

TEST(InterruptLedger, InterruptLine) {
  memory::reset({}, {});
  struct Case {
    std::string what;
    Run_state state;
    bool line_open;
    std::string line;
  };
  // An open prompt only adds a line end in front, so that the message starts on a line of its own.
  // The rest is the verb, the progress and the notes for a resumable stop, closed by one line end.
  const Case cases[] = {
      {"at the start of a line",
       {3, 1, false, 0, false},
       false,
       "fitness_update: interrupted before student 2 of 3 was complete; 1 "
       "student saved in stud_rec.dat; run 'fitness_update --resume' to go on "
       "from student 2\n"},
      {"a prompt left open",
       {3, 1, false, 0, false},
       true,
       "\nfitness_update: interrupted before student 2 of 3 was complete; 1 "
       "student saved in stud_rec.dat; run 'fitness_update --resume' to go on "
       "from student 2\n"},
      {"none saved, previous kept",
       {5, 0, true, 0, false},
       true,
       "\nfitness_update: interrupted before student 1 of 5 was complete; 0 "
       "students saved in stud_rec.dat; the previous results are in "
       "stud_rec.dat~\n"},
      {"a roster that counts no student",
       {0, 0, false, 0, false},
       false,
       "fitness_update: interrupted before stud_rec.dat was complete; the "
       "roster counts no student\n"},
      {"a redo",
       {5, 5, false, 4, false},
       false,
       "fitness_update: interrupted before student 4 of 5 was asked again; "
       "stud_rec.dat was not changed\n"},
      {"a redo done",
       {5, 5, true, 4, true},
       false,
       "fitness_update: interrupted after student 4 of 5 was asked again; "
       "stud_rec.dat holds the new results; the previous results are in "
       "stud_rec.dat~\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Interrupt_ledger progress;
    set_up(progress, c.state);
    EXPECT_EQ(interrupt_text(progress, c.line_open), c.line);
  }
}

// At every capacity, each text is the start of the whole text, and nothing
// past the capacity is touched.
TEST(InterruptLedger, CutShortAtEveryCapacity) {
  memory::reset({}, {});
  Interrupt_ledger progress;
  // Three of 12 saved and the previous results kept: this brings out both notes, so the cuts below
  // fall in every part of the line.
  set_up(progress, {12, 3, true, 0, false});
  struct Case {
    std::string what;
    // The functions hold the ledger by reference, so all three cases write from the same state.
    std::function<std::size_t(char*, std::size_t)> write;
    std::string whole;
  };
  const Case cases[] = {
      {"progress",
       [&](char* out, std::size_t capacity) {
         return progress.write_progress(out, capacity);
       },
       "before student 4 of 12 was complete; 3 students saved in "
       "stud_rec.dat"},
      {"notes",
       [&](char* out, std::size_t capacity) {
         return progress.write_notes(out, capacity,
                                     Interrupt_ledger::Stop_kind::kResumable);
       },
       "; the previous results are in stud_rec.dat~; run 'fitness_update "
       "--resume' to go on from student 4"},
      {"interrupt line",
       [&](char* out, std::size_t capacity) {
         return progress.write_interrupt_line(out, capacity, "hung up",
                                              /*line_open=*/true);
       },
       "\nfitness_update: hung up before student 4 of 12 was complete; 3 "
       "students saved in stud_rec.dat; the previous results are in "
       "stud_rec.dat~; run 'fitness_update --resume' to go on from student "
       "4\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Capacity 0 must write nothing and return 0. The two sizes beyond the text's length show that
    // nothing is added when there is room to spare.
    for (std::size_t capacity = 0; capacity <= c.whole.size() + 2; ++capacity) {
      SCOPED_TRACE("capacity " + std::to_string(capacity));
      std::string text = written(c.write, capacity);
      // For a capacity beyond the text, substr() gives the whole of it, so one comparison serves
      // for cut and uncut texts.
      EXPECT_EQ(text, c.whole.substr(0, capacity));
    }
  }
}

// saved() counts one more student once the watched file's position is past
// the length of the last set_saved(): a line handed to the file.
TEST(InterruptLedger, SavedCountsALineHandedToTheFile) {
  memory::reset({}, {});
  platform::Error error;
  bool created = false;
  int fd = platform::open_for_update("stud_rec.dat", &created, &error);
  ASSERT_GE(fd, 0) << error.number;
  auto write = [&](const std::string& bytes) {
    // A write may take fewer bytes than it is given, so the full length is required here; the
    // positions worked out below depend on it.
    ASSERT_EQ(platform::write_some(fd, bytes.data(), bytes.size(), &error),
              static_cast<std::int64_t>(bytes.size()));
  };
  const std::string bob = "Bob Lim                  M12.507 10:058 30\n";

  Interrupt_ledger progress;
  progress.set_count(3);
  progress.set_started();
  // From here on the ledger can compare the file's position with the length it was last given.
  progress.watch_results(fd);
  write("3\n");
  EXPECT_EQ(progress.saved(), 0) << "no set_saved() yet: nothing counts";

  // Position and length are both 2, after the count line. Only a position past the length counts a
  // further student, so the answer stays 0.
  progress.set_saved(0, 2);
  EXPECT_EQ(progress.saved(), 0) << "at the saved length";
  // The position is now 12, past 2. Ten bytes of the line are enough for it to count.
  write(bob.substr(0, 10));
  EXPECT_EQ(progress.saved(), 1) << "part of a line handed to the file";
  EXPECT_EQ(progress_text(progress),
            "before student 2 of 3 was complete; 1 student saved in "
            "stud_rec.dat");
  // The rest of the line brings the position to 45, and the answer is still 1: however far past
  // the length the position is, it adds one student.
  write(bob.substr(10));
  EXPECT_EQ(progress.saved(), 1);

  // The run now counts the line itself, with the length 2 + 43 = 45. The position is 45 too, so
  // Bob is not counted twice.
  progress.set_saved(1, 2 + static_cast<std::int64_t>(bob.size()));
  EXPECT_EQ(progress.saved(), 1) << "the line counted by set_saved()";
  // One byte of the next line puts the position at 46, past 45, and the count goes from 1 to 2.
  write("A");
  EXPECT_EQ(progress.saved(), 2);
  // The notes use the same count as saved(), so with 2 students they send the user to student 3.
  EXPECT_EQ(notes_text(progress, /*resumable=*/true),
            "; run 'fitness_update --resume' to go on from student 3");

  // The file is still 46 bytes long, but its position is 2, below 45, so nothing is added to the 1
  // student saved.
  ASSERT_TRUE(platform::seek(fd, 2, &error));
  EXPECT_EQ(progress.saved(), 1) << "the position, not the size, counts";

  // Position 100 would add a student if the file were still watched; with -1 the ledger must leave
  // the position alone.
  ASSERT_TRUE(platform::seek(fd, 100, &error));
  progress.watch_results(-1);
  EXPECT_EQ(progress.saved(), 1) << "no file watched";
  (void)platform::close(fd, &error);
}

// On Windows the interrupt reads on another thread while the run goes on
// saving: a count must never be read with another set_saved()'s length.
// Round k saves 4k students and a length just below the file's position
// when k % 4 is 0 or 1 (a line handed to the file: 4k + 1) and just above it
// otherwise (4k). Each slot is filled by every other round, so its length
// flips each time it is written, and a count read with the slot's next or
// previous length counts the other way.
TEST(InterruptLedger, ACountIsNeverReadWithAnotherLength) {
  memory::reset({}, {});
  platform::Error error;
  bool created = false;
  int fd = platform::open_for_update("stud_rec.dat", &created, &error);
  ASSERT_GE(fd, 0) << error.number;
  constexpr std::int64_t kPosition = 1000;
  // No byte is written after this and the position stays at 1000, so an answer can change only
  // through what set_saved() stores.
  ASSERT_TRUE(platform::seek(fd, kPosition, &error));
  // The largest number used is 4 * 200000 = 800000, well within 32 bits.
  constexpr std::int32_t kRounds = 200000;
  auto line_handed = [](std::int32_t round) { return round % 4 < 2; };

  Interrupt_ledger progress;
  progress.set_count(4 * kRounds);
  progress.set_started();
  // Round 0 is stored before the thread starts, with the length 999 that line_handed(0) calls for,
  // so even the earliest read follows the rule checked below.
  progress.set_saved(0, kPosition - 1);
  progress.watch_results(fd);
  // This thread stands for the run and only stores; the test's own thread reads at the same time,
  // as the interrupt would.
  std::thread run([&] {
    for (std::int32_t round = 1; round < kRounds; ++round) {
      progress.set_saved(4 * round,
                         line_handed(round) ? kPosition - 1 : kPosition + 1);
    }
  });
  std::int32_t torn = 0;
  std::int32_t first_torn = -1;
  for (std::int32_t read = 0; read < kRounds; ++read) {
    std::int32_t saved = progress.saved();
    // Both right answers of a round, 4k and 4k + 1, divide to k, so the answer itself tells which
    // round it came from.
    std::int32_t round = saved / 4;
    // Round 2 stores 8 with the length 1001, so the right answer is 8. Read with a length of 999,
    // the position 1000 would be past it and give 9, whose remainder 1 does not fit round 2.
    if (saved % 4 != (line_handed(round) ? 1 : 0)) {
      // Torn reads are counted and reported once after the loop, with the first one as a sample,
      // so that a bad run does not print thousands of failures.
      if (torn++ == 0) first_torn = saved;
    }
  }
  // The thread must be done before the last count is checked and before the file it is compared
  // with is closed.
  run.join();
  EXPECT_EQ(torn, 0) << "the first torn read counted " << first_torn;
  // The last round is 199999, with remainder 3, so its length is above the position and no student
  // is added: 799996.
  EXPECT_EQ(progress.saved(), 4 * (kRounds - 1));
  (void)platform::close(fd, &error);
}

// The interrupt: the results file's lines made durable, the temporary
// removed, and the line written.
TEST(InterruptLedger, OnInterrupt) {
  memory::reset({{"stud_rec.dat~.new", "2\n"}}, {});
  platform::Error error;
  bool created = false;
  int fd = platform::open_for_update("stud_rec.dat", &created, &error);
  ASSERT_GE(fd, 0) << error.number;
  const std::string lines = "2\nBob Lim                  M12.507 10:058 30\n";
  ASSERT_EQ(platform::write_some(fd, lines.data(), lines.size(), &error),
            static_cast<std::int64_t>(lines.size()));
  // Makes sure the written lines are not durable yet; otherwise the check at the end would pass
  // without any sync by the interrupt.
  ASSERT_EQ(memory::durable_files().count("stud_rec.dat"), 0U);

  Interrupt_ledger progress;
  progress.set_count(2);
  progress.set_started();
  // Bob's line is in the file but not counted by the run. The position 45 is past the length 2, so
  // the line below speaks of 1 student saved and of student 2.
  progress.set_saved(0, 2);
  progress.watch_results(fd);
  progress.set_previous_kept();
  const std::string temporary = "stud_rec.dat~.new";
  progress.name_temporary(temporary.c_str());
  // on_interrupt() is static and gets the ledger as a pointer, along with the buffer for its line.
  // It does the work on the files as well as writing the text.
  std::string line = written(
      [&](char* out, std::size_t capacity) {
        return Interrupt_ledger::on_interrupt(&progress, out, capacity,
                                              "terminated",
                                              /*line_open=*/false);
      },
      1024);
  EXPECT_EQ(line,
            "fitness_update: terminated before student 2 of 2 was complete; 1 "
            "student saved in stud_rec.dat; the previous results are in "
            "stud_rec.dat~; run 'fitness_update --resume' to go on from "
            "student 2\n");
  // The temporary is gone, and the results file has its lines unchanged.
  EXPECT_EQ(memory::files(), (memory::Files{{"stud_rec.dat", lines}}));
  // Syncing the folder makes the file's name durable, not its contents. After it, the durable
  // lines can have come only from a sync of the file during the interrupt.
  ASSERT_TRUE(platform::sync_folder("stud_rec.dat", &error));
  EXPECT_EQ(memory::durable_files(), (memory::Files{{"stud_rec.dat", lines}}))
      << "the lines were not synced";
  (void)platform::close(fd, &error);
}

}  // namespace

namespace {

// Until the results file is cut, a run has changed nothing in it, and its
// interrupt says so instead of counting students.
TEST(InterruptLedger, BeforeTheFileChanges) {
  // set_started() is left out on purpose. With a count of 3 and a length already stored, it alone
  // separates a run that has changed the file from one that has not.
  Interrupt_ledger progress;
  progress.set_count(3);
  progress.set_saved(0, 2);
  char text[256];
  // The text is taken by the length returned and not as a C string, so no closing NUL is needed.
  EXPECT_EQ(std::string(text, progress.write_progress(text, sizeof text)),
            "before any student was asked; stud_rec.dat was not changed");
  // With nothing saved there is nothing to go on from, so even a resumable stop adds no note.
  EXPECT_EQ(std::string(text, progress.write_notes(
                                  text, sizeof text,
                                  Interrupt_ledger::Stop_kind::kResumable)),
            "");
}

}  // namespace

namespace {

// The import's and the export's line follows one file; --check's follows
// none and changed nothing.
TEST(InterruptLedger, InterruptLineOfAFileOrOfNothing) {
  memory::reset({}, {});
  struct Case {
    std::string what;
    const char* file;  // followed, or nullptr
    bool missing;
    bool replaced;
    bool line_open;
    std::string line;
  };
  // A file that was there before "was not changed", and one that was missing "was not written".
  // Once the new file is in place that difference no longer matters, and both read "was written".
  const Case cases[] = {
      {"an old roster not yet replaced", "store.dat", false, false, false,
       "fitness_update: interrupted; store.dat was not changed\n"},
      {"no roster before", "store.dat", true, false, false,
       "fitness_update: interrupted; store.dat was not written\n"},
      {"the new roster in place", "store.dat", false, true, false,
       "fitness_update: interrupted; store.dat was written\n"},
      {"the new roster in place where there was none", "store.dat", true, true,
       false, "fitness_update: interrupted; store.dat was written\n"},
      {"an export before its file is in place", "class.csv", false, false, true,
       "\nfitness_update: interrupted; class.csv was not changed\n"},
      {"an export in place", "class.csv", false, true, false,
       "fitness_update: interrupted; class.csv was written\n"},
      {"nothing followed", nullptr, false, false, false,
       "fitness_update: interrupted; nothing was changed\n"},
      {"nothing followed, a prompt open", nullptr, false, false, true,
       "\nfitness_update: interrupted; nothing was changed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Interrupt_ledger ledger;
    // With no count set and no file followed, the ledger has nothing to name and says that nothing
    // was changed.
    if (c.file != nullptr) ledger.follow_file(c.file);
    if (c.missing) ledger.set_file_missing();
    if (c.replaced) ledger.set_replaced();
    EXPECT_EQ(interrupt_text(ledger, c.line_open), c.line);
  }
}

// What a stop says of the files after its reason, by the ledger's story:
// the file a run or a mode replaces, or the failure's own file when the
// ledger follows none; and, once the file is replaced, that a crash may
// yet undo it. Cut short at every capacity without writing past it.
TEST(InterruptLedger, WhatAStopSaysWasChanged) {
  memory::reset({}, {});
  using Changed = Interrupt_ledger::Changed;
  // Each story is a series of calls on the ledger, made in the switch below. The table names the
  // story so that its rows stay plain data.
  enum class Story {
    kNothing,
    kRun,
    kRedoReplaced,
    kFile,
    kFileReplaced,
    kNoFileBefore,
    kRosterKeptAndReplaced,
    kResultsKeptAndReplaced,
  };
  struct Case {
    std::string what;
    Story story;
    Changed changed;
    std::string text;
  };
  // kNothing gives the same words in every story, even after a replacement. kTarget names the file
  // the ledger stands for, and the failure's own file, week1.dat, only in a check, where there is
  // none. The note on a kept roster appears for store.dat alone: a restore that kept the old
  // results gets no such addition.
  const Case cases[] = {
      {"nothing, in a check", Story::kNothing, Changed::kNothing,
       "; nothing was changed"},
      {"nothing, in a run", Story::kRun, Changed::kNothing,
       "; nothing was changed"},
      {"nothing, after a replacement", Story::kFileReplaced, Changed::kNothing,
       "; nothing was changed"},
      {"a check's own file", Story::kNothing, Changed::kTarget,
       "; week1.dat was not changed"},
      {"a run's results", Story::kRun, Changed::kTarget,
       "; stud_rec.dat was not changed"},
      {"a redone line in place", Story::kRedoReplaced, Changed::kTarget,
       "; stud_rec.dat was written, but a crash may yet undo it"},
      {"an import's roster", Story::kFile, Changed::kTarget,
       "; store.dat was not changed"},
      {"an import's roster in place", Story::kFileReplaced, Changed::kTarget,
       "; store.dat was written, but a crash may yet undo it"},
      {"no roster before the import", Story::kNoFileBefore, Changed::kTarget,
       "; store.dat was not written"},
      {"the old roster kept, the new one in place",
       Story::kRosterKeptAndReplaced, Changed::kTarget,
       "; store.dat was written, but a crash may yet undo it; the roster it "
       "replaced is kept in store.dat~"},
      {"a restore's file in place, its results kept",
       Story::kResultsKeptAndReplaced, Changed::kTarget,
       "; stud_rec.dat was written, but a crash may yet undo it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Interrupt_ledger ledger;
    switch (c.story) {
      case Story::kNothing:
        break;
      // A count alone makes this the story of a run, and stud_rec.dat its file, without
      // follow_file().
      case Story::kRun:
        ledger.set_count(2);
        break;
      case Story::kRedoReplaced:
        ledger.set_count(2);
        ledger.set_redo(1);
        ledger.set_replaced();
        break;
      case Story::kFile:
        ledger.follow_file("store.dat");
        break;
      case Story::kFileReplaced:
        ledger.follow_file("store.dat");
        ledger.set_replaced();
        break;
      case Story::kNoFileBefore:
        ledger.follow_file("store.dat");
        ledger.set_file_missing();
        break;
      // The old roster is kept before the new one takes its place, and the calls come in that
      // order.
      case Story::kRosterKeptAndReplaced:
        ledger.follow_file("store.dat");
        ledger.set_previous_kept();
        ledger.set_replaced();
        break;
      case Story::kResultsKeptAndReplaced:
        ledger.follow_file("stud_rec.dat");
        ledger.set_previous_kept();
        ledger.set_replaced();
        break;
    }
    // The same week1.dat is passed in each story, so a row that names another file shows that the
    // ledger's own file goes first.
    auto write = [&](char* out, std::size_t capacity) {
      return ledger.write_changed(out, capacity, c.changed, "week1.dat");
    };
    EXPECT_EQ(written(write, 256), c.text);
    // Stops short of the full length, which the check with 256 bytes already covers, and begins at
    // 0, where nothing may be written.
    for (std::size_t capacity = 0; capacity < c.text.size(); ++capacity) {
      EXPECT_EQ(written(write, capacity), c.text.substr(0, capacity));
    }
  }
}

// An interrupt removes the temporaries named and not forgotten, and no other
// file; a name beyond the slots is refused rather than lost unsaid.
TEST(InterruptLedger, OnInterruptRemovesTheNamedTemporaries) {
  memory::reset({{"store.dat", "1\n"},
                 {"store.dat.new", "new"},
                 {"store.dat~.new", "copy"},
                 {"stud_rec.dat.new", "forgotten"}},
                {});
  // The last two names have no file in the folder. "a" is still named when the interrupt comes, so
  // a temporary that does not exist must not keep the others from being removed.
  const std::string names[] = {"store.dat.new", "store.dat~.new",
                               "stud_rec.dat.new", "a", "b"};
  Interrupt_ledger ledger;
  ledger.follow_file("store.dat");
  // The slot returned is what forget_temporary() takes later; slots count from 0.
  EXPECT_EQ(ledger.name_temporary(names[0].c_str()), 0);
  EXPECT_EQ(ledger.name_temporary(names[1].c_str()), 1);
  EXPECT_EQ(ledger.name_temporary(names[2].c_str()), 2);
  // Only the name is forgotten: the file stays in the folder and must outlive the interrupt.
  ledger.forget_temporary(2);
  EXPECT_EQ(ledger.name_temporary(names[3].c_str()), 2) << "a freed slot";
  // Slots 0, 1 and 2 are taken again, so this name gets the fourth and last one. The same name
  // asked for once more is refused with -1.
  EXPECT_EQ(ledger.name_temporary(names[4].c_str()), 3);
  EXPECT_EQ(ledger.name_temporary(names[4].c_str()), -1) << "every slot";
  // A caller whose name was refused may pass its -1 back. That must free no slot, as the removal
  // of both named files shows.
  ledger.forget_temporary(-1);
  std::string line = written(
      [&](char* out, std::size_t capacity) {
        return Interrupt_ledger::on_interrupt(&ledger, out, capacity, "hung up",
                                              /*line_open=*/false);
      },
      256);
  EXPECT_EQ(line, "fitness_update: hung up; store.dat was not changed\n");
  // store.dat itself is left alone, though the ledger follows it: following a file only gives the
  // message its name.
  EXPECT_EQ(
      memory::files(),
      (memory::Files{{"store.dat", "1\n"}, {"stud_rec.dat.new", "forgotten"}}));
}

}  // namespace

namespace {

// --check writes nothing: interrupted after any call, it says so, and the
// folder is as it was.
TEST(InterruptLedger, ACheckInterruptedSaysNothingWasChanged) {
  const memory::Files files = {{"store.dat",
                                "2\nAlice Tan                F1.6  15\n"
                                "Bob Lim                  M12.507 \n"},
                               {"stud_rec.dat", "2\n"}};
  (void)run_in_memory(files, {}, {"--check"});
  // The first run goes through without an interrupt, only to learn how many platform calls a check
  // makes.
  const std::int64_t total = memory::calls();
  // With a total of 0 the loop would run no pass, and the test would succeed without checking
  // anything.
  ASSERT_GT(total, 0);
  for (std::int64_t call = 1; call <= total; ++call) {
    SCOPED_TRACE("interrupt after call " + std::to_string(call));
    // Each pass starts from the same folder and then sets its own interrupt, one call later than
    // the pass before.
    memory::reset(files, {});
    memory::interrupt_after(call);
    (void)run_now({"--check"});
    EXPECT_EQ(memory::interrupt_line(),
              "fitness_update: interrupted; nothing was changed\n");
    // Contents and names are compared together, so a temporary left behind would be noticed as
    // well as a changed file.
    EXPECT_EQ(memory::files(), files);
  }
}

}  // namespace
