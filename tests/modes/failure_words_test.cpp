// Every way the program fails, as the one table says it: the exit status,
// the file and the sentence, with what the ledger says was changed.

#include "failure_words.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "interrupt_ledger.h"
#include "platform.h"
#include "platform_memory.h"

namespace {

namespace memory = memory_platform;
using What = Failure::What;

// Builds a failure from its kind, file and error; every other member keeps its default, and a test
// sets by hand those its sentence needs. Members left empty count too, since an empty text or
// field selects a different sentence. Without an error argument there is no system reason to
// quote, so the standard output case reads "write failed".
Failure failure(What what, std::string file,
                platform::Error error = platform::Error()) {
  Failure made;
  made.what = what;
  made.file = std::move(file);
  made.error = error;
  return made;
}

TEST(FailureWords, EachFailureItsStatusAndItsWords) {
  memory::reset({}, {});
  // What the ledger has been told before the failure is worded: nothing at all, a run of two
  // students with none recorded as written, or store.dat followed and then replaced.
  enum class Story { kNothing, kRun, kRosterReplaced };
  struct Case {
    std::string what;
    Failure failure;
    Story story;
    std::string said;  // "STATUS FILE: REASON"
  };
  const platform::Error eio = platform::error_from(EIO);
  // The number is 0, so the kind alone has to lead to status 75 and to the advice to close the
  // other program.
  const platform::Error elsewhere{0, platform::Error_kind::kOpenElsewhere};
  // The error decides the status here: with EIO the failure gives 73, while the copy below, held
  // open elsewhere, gives 75.
  Failure kept = failure(What::kKeepPreviousFailed, "stud_rec.dat~", eio);
  kept.kept_as = "stud_rec.dat~";
  // Where the earlier contents of stud_rec.dat~ ended up. The copy below clears it, and the
  // closing clause "what stud_rec.dat~ held is in" goes with it.
  kept.text = "stud_rec.dat.~3~";
  Failure kept_elsewhere = kept;
  kept_elsewhere.error = elsewhere;
  kept_elsewhere.text.clear();
  Failure too_short = failure(What::kLineTooShort, "store.dat");
  too_short.student = 2;
  too_short.count = 3;
  // One kind covers three sentences, told apart by text and rest. Both empty means no count in the
  // file; a rest after the text means no whole number, with the two joined again as "x3 students";
  // a text with no rest, such as 99999999999, is out of range.
  Failure no_number = failure(What::kNoCount, "store.dat");
  no_number.text = "x";
  no_number.rest = "3 students";
  Failure too_many = failure(What::kNoCount, "store.dat");
  too_many.text = "99999999999";
  // The differing field is the name itself, so "Bob Lim" appears twice: once as the student's name
  // and once as what the roster has in columns 1-25.
  Failure not_this = failure(What::kNotTheRostersLine, "stud_rec.dat");
  not_this.line = 2;
  not_this.student = 1;
  not_this.field.first_column = 1;
  not_this.field.last_column = 25;
  not_this.field.saved = "Ann";
  not_this.field.roster = "Bob Lim";
  not_this.field.name = "Bob Lim";
  not_this.field.line_length = 43;
  not_this.option = "--resume";
  not_this.kept_roster = "store.dat~";
  not_this.results_name = "stud_rec.dat";
  // A text names the file where the written students were saved; with none, as in not_saved, the
  // sentence gives the error instead. The number comes from the failure and not from the ledger,
  // which is set to 2 in both cases: count 1 must read "the 1 student written is", count 2 "the 2
  // students written".
  Failure replaced = failure(What::kReplacedWhileWritten, "stud_rec.dat");
  replaced.count = 1;
  replaced.text = "stud_rec.dat.~1~";
  Failure not_saved = failure(What::kReplacedWhileWritten, "stud_rec.dat", eio);
  not_saved.count = 2;
  const Case cases[] = {
      {"a read that failed", failure(What::kOpenToReadFailed, "store.dat", eio),
       Story::kNothing, "66 store.dat: Input/output error"},
      {"a file held open by another program",
       failure(What::kOpenToReadFailed, "store.dat", elsewhere),
       Story::kNothing,
       "75 store.dat: open in another program; close it there and start "
       "again"},
      {"another program holds the file to write",
       failure(What::kOpenedElsewhere, "stud_rec.dat", elsewhere), Story::kRun,
       "75 stud_rec.dat: open in another program; close it there and start "
       "again; nothing was changed"},
      {"another run replaces it", failure(What::kReplacementTaken, "store.dat"),
       Story::kRosterReplaced,
       "75 store.dat: in use by another run of fitness_update; nothing was "
       "changed"},
      {"the previous results not kept", kept, Story::kRun,
       "73 stud_rec.dat~: cannot keep the previous results (Input/output "
       "error); stud_rec.dat was not changed; what stud_rec.dat~ held is in "
       "stud_rec.dat.~3~"},
      {"the previous results held open by another program", kept_elsewhere,
       Story::kRun,
       "75 stud_rec.dat~: cannot keep the previous results (open in another "
       "program; close it there and start again); stud_rec.dat was not "
       "changed"},
      {"a roster without a count", failure(What::kNoCount, "store.dat"),
       Story::kNothing, "65 store.dat: no student count in the file"},
      {"a count that is no number", no_number, Story::kNothing,
       "65 store.dat: student count \"x3 students\" is not a whole number"},
      {"a count out of range", too_many, Story::kNothing,
       "65 store.dat: student count \"99999999999\" is out of range "
       "(-2147483648 to 2147483647)"},
      {"a line too short", too_short, Story::kNothing,
       "65 store.dat: student 2 of 3: line shorter than 31 characters"},
      {"another roster's line", not_this, Story::kRun,
       "65 stud_rec.dat: line 2: columns 1-25 hold \"Ann\" where store.dat's "
       "student 1 \"Bob Lim\" has \"Bob Lim\"; stud_rec.dat was "
       "written for the roster kept in store.dat~; nothing was changed; to "
       "start again, run without --resume (the current stud_rec.dat is kept "
       "as stud_rec.dat~)"},
      {"a replacement after its rename",
       failure(What::kReplaceFailed, "store.dat", eio), Story::kRosterReplaced,
       "74 store.dat: Input/output error; store.dat was written, but a crash "
       "may yet undo it"},
      {"the file replaced, its student saved", replaced, Story::kRun,
       "74 stud_rec.dat: was replaced by another program while this run "
       "wrote it; the 1 student written is saved whole in stud_rec.dat.~1~"},
      {"the file replaced, its students not saved", not_saved, Story::kRun,
       "74 stud_rec.dat: was replaced by another program while this run "
       "wrote it; the 2 students written could not be saved beside it "
       "(Input/output error)"},
      {"standard output without the system's reason",
       failure(What::kStandardOutputFailed, "standard output"), Story::kNothing,
       "74 standard output: write failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new ledger for each case, so that what one story records cannot reach the words of the
    // next.
    Interrupt_ledger ledger;
    if (c.story == Story::kRun) ledger.set_count(2);
    if (c.story == Story::kRosterReplaced) {
      // The file is named before it is marked as replaced. With this ledger a failed replacement
      // says that store.dat was written but a crash may yet undo it.
      ledger.follow_file("store.dat");
      ledger.set_replaced();
    }
    const Stop stop = stop_of(c.failure, ledger);
    EXPECT_EQ(
        std::to_string(stop.status) + " " + stop.file + ": " + stop.reason,
        c.said);
    // The status is also asked for without a ledger, and the two answers must agree: what was
    // changed may alter the sentence but not the exit status.
    EXPECT_EQ(exit_status(c.failure), stop.status);
  }
}

// A stop that carries a failure is worded with the ledger and keeps how it
// is said; a stop of its own is left as it is.
TEST(FailureWords, AStopCarriesAFailureUntilItIsSaid) {
  Interrupt_ledger ledger;
  ledger.set_count(2);
  Stop carried = Stop(failure(What::kAnswersEnded, ""));
  // Set before wording, because worded has to carry it over into the stop it builds from the
  // failure.
  carried.said = Stop::Said::kWithProgress;
  const Stop said = worded(carried, ledger);
  EXPECT_EQ(said.status, 1);
  EXPECT_EQ(said.file, "");
  EXPECT_EQ(said.reason, "the answers ended");
  EXPECT_EQ(said.said, Stop::Said::kWithProgress);
  // Built from a status, file and reason, so it holds no failure to word; the ledger's count of 2
  // must add nothing to it.
  const Stop own(70, "store.dat", "its own words");
  const Stop left = worded(own, ledger);
  EXPECT_EQ(left.status, 70);
  EXPECT_EQ(left.reason, "its own words");
}

// A failure's reason for a message that tells of one file among others:
// all of it but what the ledger would add of the files.
TEST(FailureWords, WordsAloneLeaveOutWhatWasChanged) {
  struct Case {
    std::string what;
    Failure failure;
    std::string words;
  };
  Failure folder = failure(What::kNotAFileToRead, "stud_rec.dat~");
  folder.kind = platform::File_kind::kFolder;
  // No field is set, so the sentence falls back to "not the results of student 2" without columns.
  // The advice on starting again stays, but "nothing was changed", which the first test expects in
  // the same kind of sentence, is absent because no ledger is given.
  Failure not_this = failure(What::kNotTheRostersLine, "stud_rec.dat~");
  not_this.line = 3;
  not_this.student = 2;
  not_this.option = "--redo";
  not_this.kept_roster = "store.dat.~1~";
  not_this.results_name = "stud_rec.dat~";
  const Case cases[] = {
      {"a folder", folder, "is no ordinary file"},
      {"the system's words",
       failure(What::kOpenToReadFailed, "stud_rec.dat~",
               platform::error_from(EACCES)),
       "Permission denied"},
      {"another roster's line, with its advice", not_this,
       "line 3: not the results of student 2; stud_rec.dat~ was written for "
       "the roster kept in store.dat.~1~; to start again, run without --redo "
       "(the current stud_rec.dat is kept as stud_rec.dat~)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(words_alone(c.failure), c.words);
  }
}

// A results line of another roster, or an edited one, names the first
// field that differs: its columns, what the line holds there and what the
// roster's student has; a line cut short inside it, where it ends.
TEST(FailureWords, TheFieldThatDiffers) {
  struct Case {
    std::string what;
    Failure::Field field;
    std::string words;
  };
  // Fields are filled by position: first and last column, what the line holds, what the roster
  // has, the student's name, whether the line ends inside the field, and the line's length. A line
  // of 26 characters ends before columns 27-31, so they hold "" and the flag is false. One of 32
  // ends within columns 32-33, so the flag is true and the sentence gives the end instead of the
  // held "7".
  const Case cases[] = {
      {"one column",
       {26, 26, "M", "F", "Alice Tan", false, 43},
       "line 3: column 26 holds \"M\" where store.dat's student 2 \"Alice "
       "Tan\" has \"F\""},
      {"several columns",
       {27, 31, "", "1.60", "Alice Tan", false, 26},
       "line 3: columns 27-31 hold \"\" where store.dat's student 2 \"Alice "
       "Tan\" has \"1.60\""},
      {"the line ends inside",
       {32, 33, "7", "7", "Bob Lim", true, 32},
       "line 3: the line ends at column 32, inside columns 32-33, where "
       "store.dat's student 2 \"Bob Lim\" has \"7\""},
      {"no field differs", {}, "line 3: not the results of student 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Failure differs = failure(What::kNotTheRostersLine, "stud_rec.dat");
    differs.line = 3;
    differs.student = 2;
    differs.field = c.field;
    EXPECT_EQ(words_alone(differs), c.words);
  }
}

}  // namespace
