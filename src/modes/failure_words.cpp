// Every way the program can fail, its exit status and its words.

#include "failure_words.h"

#include <optional>
#include <string>

#include "exit_status.h"
#include "file_names.h"
#include "message.h"
#include "ordinary_file.h"
#include "roster.h"
#include "roster_encoding.h"
#include "studrec.h"
#include "xlsx_reader.h"

namespace {

using What = Failure::What;
using Changed = Interrupt_ledger::Changed;

// What a stop says of a failure: its status, its sentence, what the ledger
// adds of the files (nothing, when `changed` is empty) and what follows.
struct Said {
  // The table's own status; exit_status() can override it with kExitInUse, so callers outside this
  // table take the status from there.
  int status;
  std::string sentence;
  // Left out, the ledger is not asked at all; Changed::kNothing still asks it for words, so the
  // two are not interchangeable.
  std::optional<Changed> changed = std::nullopt;
  // Comes last of all, behind the kept roster's clause and the ledger's words, so it brings its
  // own leading "; ".
  std::string after = {};
};

// "the 2 students written", and the verb that goes with them.
std::string written(std::int64_t students) {
  return "the " + counted(students, "student") + " written";
}
// Singular for exactly 1; 0 takes "are", as in "0 students".
const char* is_are(std::int64_t students) {
  return students == 1 ? "is" : "are";
}

// Which field of a results line differs from the roster's student, and
// how.
std::string field_difference(const Failure& f) {
  const Failure::Field& field = f.field;
  // Column 0 marks that no single field can be named, so the other members of `field` are not
  // looked at. Real columns therefore count from 1.
  if (field.first_column == 0) {
    return "not the results of student " + std::to_string(f.student);
  }
  const std::string columns = std::to_string(field.first_column) + "-" +
                              std::to_string(field.last_column);
  // The roster's half of the comparison, shared by both sentences below: whose line it is, the
  // field's name and what the roster holds there.
  const std::string student = std::string(kRosterFile) + "'s student " +
                              std::to_string(f.student) + " " +
                              quote(field.name) + " has " + quote(field.roster);
  // A line that stops within the field has no complete value to quote, so its length is told
  // instead: a field in columns 5-9 on a line of 7 gives "the line ends at column 7, inside
  // columns 5-9".
  if (field.ends_inside) {
    return "the line ends at column " + std::to_string(field.line_length) +
           ", inside columns " + columns + ", where " + student;
  }
  // A field one column wide gives "column 5 holds"; a wider one uses the range built above,
  // "columns 5-9 hold".
  return (field.first_column == field.last_column
              ? "column " + std::to_string(field.first_column) + " holds "
              : "columns " + columns + " hold ") +
         quote(field.saved) + " where " + student;
}

// After another program changed the file while this run wrote it, or it
// could not be read back: what became of the students written.
std::string students_saved(const Failure& f, const std::string& what,
                           bool other_program, const platform::Error& why) {
  // With no student written there is nothing to save or restore, so the advice is a plain new
  // start. This is the one branch that looks at `other_program`.
  if (f.count == 0) {
    return what + ", before any student was written; " +
           (other_program ? "it stays as that program left it; " : "") +
           "run " + advice("") + " to start again";
  }
  // f.text names the file the written students were saved in; empty means that saving failed, and
  // `why` is the error of that saving, not of what stopped the run.
  if (f.text.empty()) {
    return what + "; " + written(f.count) + " could not be saved beside it (" +
           system_words(why) + ")";
  }
  std::string sentence =
      what + "; " + written(f.count) + " " + is_are(f.count) +
      " saved whole in " + f.text + "; run " + advice("--restore " + f.text) +
      " to bring " + (f.count == 1 ? "it" : "them") + " back";
  // f.student is the number of students the run was to reach. With 12 written of 30, the advice
  // after --restore is to resume from student 13; with 30 of 30 nothing is left to do and the
  // clause is dropped.
  if (f.count < f.student) {
    sentence += ", then " + advice("--resume") + " to go on from student " +
                std::to_string(f.count + 1);
  }
  return sentence;
}

// Where what the kept copy held went before keeping it failed.
std::string older_copy_moved(const Failure& f) {
  // An empty f.text means no older copy was moved. The callers pass the result as `after`, hence
  // the leading "; " and the empty string when there is nothing to add.
  if (f.text.empty()) return "";
  return "; what " + f.kept_as + " held is in " + f.text;
}

// What an import wrote, for a stop after the new roster is in place.
std::string written_from(const Failure& f) {
  // Ends in "; " so that either ending below completes it. Here f.text is the file imported from,
  // and an empty f.kept_as means that there was no roster to keep.
  std::string note =
      std::string(kRosterFile) + " was written from " + f.text + "; ";
  if (f.kept_as.empty()) return note + "there was none before";
  return note + "the roster it replaced is kept in " + f.kept_as;
}

// The one table of every failure: a switch that reads as a table, and so
// as long as there are ways to fail.
// NOLINTNEXTLINE(readability-function-size)
Said said_of(const Failure& f) {
  // Worked out once for the many cases that use it. It covers f.error alone; a case that needs
  // f.also passes that on itself.
  const std::string system = system_words(f.error);
  // The fields of `f` are shared between the cases: f.text, f.count and f.student mean something
  // different from one to the next, so whoever fills a Failure must follow the case that reads it.
  // There is no default, which lets a compiler warn of a value left out.
  switch (f.what) {
    case What::kOpenToReadFailed:
    case What::kRewindFailed:
      return {kExitNoInput, system};
    case What::kOpenToWriteFailed:
      return {kExitCannotCreate, system};
    case What::kOpenedElsewhere:
      return {kExitInUse, std::string(kOpenElsewhere), Changed::kNothing};
    case What::kNotAFile:
      return {kExitCannotCreate, not_a_file(f.kind), Changed::kNothing};
    case What::kNotAFileToRead:
      return {kExitNoInput, not_a_file(f.kind), Changed::kNothing};
    case What::kIsTheRoster:
      return {kExitCannotCreate,
              std::string("is the roster ") + kRosterFile + " itself",
              Changed::kNothing};
    case What::kIsTheResults:
      return {kExitCannotCreate, "is the results file " + f.text + " itself",
              Changed::kNothing};
    case What::kIsAKeptCopy:
      return {kExitCannotCreate, "is the kept copy " + f.text + " itself",
              Changed::kNothing};
    case What::kIsATemporary:
      return {kExitCannotCreate, "is the temporary " + f.text + " itself",
              Changed::kNothing};
    case What::kNamedAsKeptCopy:
      return {kExitCannotCreate, "is named as a kept copy of " + f.text,
              Changed::kNothing};
    case What::kNamedAsKeptCopysTemporary:
      return {kExitCannotCreate,
              "is named as the temporary of a kept copy of " + f.text,
              Changed::kNothing};
    case What::kNamedAsExportTemporary:
      return {kExitCannotCreate, "is named as the temporary of an export",
              Changed::kNothing};
    // A process number of 0 or less counts as unknown and drops the parentheses. The hint about
    // 'fg' is given where the platform has job control, and stands in `after` so that it follows
    // the ledger's words.
    case What::kLockTaken:
      // Which run holds it, and how a stopped one goes on.
      return {
          kExitInUse,
          "in use by another run of fitness_update" +
              (f.process > 0 ? " (process " + std::to_string(f.process) + ")"
                             : std::string()),
          Changed::kNothing,
          platform::traits().job_control
              ? "; a run stopped with Ctrl-Z goes on with 'fg' in its "
                "terminal"
              : ""};
    case What::kReplacementTaken:
      return {kExitInUse, "in use by another run of fitness_update",
              Changed::kNothing};
    // The ledger is asked about the target here, and where the older copy went is told after its
    // words, as in the two cases that follow.
    case What::kKeepPreviousFailed:
      return {kExitCannotCreate,
              "cannot keep the previous results (" + system + ")",
              Changed::kTarget, older_copy_moved(f)};
    case What::kKeepPreviousRosterFailed:
      return {kExitCannotCreate,
              "cannot keep the previous roster (" + system + ")",
              Changed::kTarget, older_copy_moved(f)};
    case What::kReadToKeepFailed:
      return {kExitCannotCreate,
              "cannot be read to keep it in " + f.kept_as + " (" + system + ")",
              Changed::kTarget, older_copy_moved(f)};
    case What::kChangedWhileRead:
      return {kExitIoError,
              "was changed by another program while this run read it; close "
              "that program and start again",
              Changed::kNothing};
    case What::kWriteFailed:
    case What::kSyncFailed:
      return {kExitIoError, system};
    case What::kCreateReplacementFailed:
      return {kExitCannotCreate, system, Changed::kTarget};
    case What::kReplaceFailed:
      return {kExitIoError, system, Changed::kTarget};
    // The braces are required: without them the later case labels would jump past the
    // initialisation of `sentence`, which C++ does not allow. An empty f.text again means that the
    // saving failed, and `system` then says why.
    case What::kReplacedWhileWritten: {
      std::string sentence =
          "was replaced by another program while this run wrote it; " +
          written(f.count);
      if (f.text.empty()) {
        sentence += " could not be saved beside it (" + system + ")";
      } else {
        sentence +=
            std::string(" ") + is_are(f.count) + " saved whole in " + f.text;
      }
      return {kExitIoError, sentence};
    }
    // Here f.error is the reason why the written students could not be saved; that another program
    // changed the file is told by f.what alone.
    case What::kChangedWhileWritten:
      return {kExitIoError,
              students_saved(
                  f, "was changed by another program while this run wrote it",
                  true, f.error)};
    // Two errors can be at hand: f.error says why the reading back failed, f.also why the saving
    // after it did. This is why exit_status() looks at f.also for this case.
    case What::kReadBackFailed:
      return {kExitIoError,
              students_saved(f,
                             "could not be read back to check what this run "
                             "wrote (" +
                                 system + ")",
                             false, f.also)};
    // The two differ in their verb alone, so they share one sentence; f.text is where the redone
    // file was saved.
    case What::kReplacedWhileAsked:
    case What::kChangedWhileAsked:
      return {kExitIoError,
              std::string(f.what == What::kReplacedWhileAsked ? "was replaced"
                                                              : "was changed") +
                  " by another program while the student was asked; it "
                  "stays as that program left it, and the redone file is "
                  "saved whole in " +
                  f.text};
    case What::kNoRoster:
      return {kExitNoInput, no_roster(f.text)};
    case What::kFolderLockFailed:
      return {kExitCannotCreate, system, Changed::kNothing};
    case What::kCannotReadToReplace:
      return {kExitNoInput, system, Changed::kNothing};
    case What::kRosterSavedAsUtf16:
      return {kExitDataError, saved_as_utf16_advice(Utf16_file::kRoster)};
    // no_count_words() gives an empty string when there was no text at all to quote, and the
    // general sentence takes its place.
    case What::kNoCount: {
      const std::string why = no_count_words(f.text, f.rest);
      return {kExitDataError,
              why.empty() ? "no student count in the file" : why};
    }
    case What::kLineMissing:
      return {kExitDataError, student_of(static_cast<std::int32_t>(f.student),
                                         static_cast<std::int32_t>(f.count)) +
                                  ": line missing, the roster ends early"};
    case What::kLineTooShort:
      return {kExitDataError, student_of(static_cast<std::int32_t>(f.student),
                                         static_cast<std::int32_t>(f.count)) +
                                  ": line shorter than " +
                                  std::to_string(Studrec::kMinLineLength) +
                                  " characters"};
    case What::kCountLineNotAlone:
      return {kExitDataError, "count line " + quote(f.text) +
                                  ": nothing may follow the count on its line"};
    case What::kRosterWouldStopARun:
      return {kExitDataError, f.text, Changed::kNothing};
    // f.student is the number asked for, f.count the size of the roster.
    case What::kNoSuchStudent:
      return {kExitUsage, "--redo " + std::to_string(f.student) +
                              ": there is no student " +
                              std::to_string(f.student) + "; the roster has " +
                              counted(f.count, "student")};
    // f.count is how many students are saved, so the next one is f.count + 1: with 4 saved and
    // student 9 asked for, the advice is to go on from student 5.
    case What::kNotSavedYet:
      return {kExitDataError,
              "student " + std::to_string(f.student) + " is not saved yet; " +
                  std::string(go_on_advice()) + " to go on from student " +
                  std::to_string(f.count + 1)};
    case What::kTemporaryNotKept:
      return {kExitDataError,
              "is a temporary of fitness_update, not a kept results file",
              Changed::kNothing};
    case What::kIsTheResultsFile:
      return {kExitDataError, std::string("is ") + kResultsFile + " itself",
              Changed::kNothing};
    case What::kAnswersEnded:
      return {kExitIncomplete, "the answers ended"};
    case What::kAnswersUnreadable:
      return {kExitIncomplete, "the answers cannot be read (" + system + ")"};
    case What::kNotAWorkbookName:
      return {kExitUsage,
              "--export FILE --history writes a workbook: name a file that "
              "ends in .xlsx"};
    case What::kNoTermWorkbooks:
      return {kExitCannotCreate,
              "this build of fitness_update writes no workbooks (.xlsx)",
              Changed::kNothing};
    case What::kNoWorkbooksToWrite:
      return {kExitCannotCreate,
              "this build of fitness_update writes no workbooks (.xlsx); "
              "export to a .csv file instead",
              Changed::kNothing};
    case What::kTargetOpenElsewhere:
      return {kExitInUse,
              "open in another program (a spreadsheet?); close it there and "
              "run again",
              Changed::kNothing};
    case What::kAnotherRunWrites:
      return {kExitInUse, "another run of fitness_update is writing it",
              Changed::kNothing};
    case What::kTargetNotMade:
      return {kExitCannotCreate, system, Changed::kNothing};
    case What::kChangedWhileListed:
      return {kExitNoInput, "changed while it was read", Changed::kNothing};
    // The same words and status as kChangedWhileListed; what differs is that the ledger is asked
    // about the target.
    case What::kChangedBetweenReads:
      return {kExitNoInput, "changed while it was read", Changed::kTarget};
    case What::kWrittenRosterUnreadable:
      return {kExitNoInput, "the roster just written cannot be read back; " +
                                written_from(f)};
    case What::kWrittenRosterFailsCheck:
      return {kExitSoftware,
              "the roster just written does not pass --check; this is a "
              "fault of fitness_update; " +
                  written_from(f)};
    case What::kImportNotSaid:
      return {kExitIoError,
              written_from(f) +
                  ", but its line on standard output was not written"};
    case What::kCsvNotAFile:
      return {kExitNoInput,
              not_a_file(f.kind) +
                  "; save the spreadsheet as a CSV file and name that file"};
    case What::kWorkbookNotAFile:
      return {kExitNoInput, not_a_file(f.kind)};
    case What::kNoWorkbooks:
      return {kExitNoInput, kNoWorkbooks};
    case What::kNoWorkbook:
      return {kExitDataError, "is no workbook (.xlsx) to import: " + f.text};
    case What::kDamagedWorkbook:
      return {kExitDataError, "is a damaged workbook: " + f.text};
    // f.count is a limit in MiB here, but a ratio of inflated to packed size in kMemberTooDense.
    case What::kMemberTooLarge:
      return {kExitDataError,
              "its member " + f.text + " inflates to more than " +
                  std::to_string(f.count) + " MiB, more than a class needs"};
    case What::kMemberTooDense:
      return {kExitDataError,
              "its member " + f.text + " inflates more than " +
                  std::to_string(f.count) +
                  " times, as no spreadsheet packs it (a ZIP bomb?)"};
    case What::kCsvSavedAsUtf16:
      return {kExitDataError, saved_as_utf16_advice(Utf16_file::kCsv)};
    case What::kCsvRefusals:
      return {kExitDataError, counted(f.count, "refusal"), Changed::kTarget};
    case What::kCsvWithoutStudents:
      return {kExitDataError, "holds no students", Changed::kTarget};
    // f.count is what the file holds, f.student the most that a roster can hold.
    case What::kCsvTooManyStudents:
      return {kExitDataError, "holds " + std::to_string(f.count) +
                                  " students; a roster holds " +
                                  std::to_string(f.student)};
    // The error may be unset when the stream reported no cause, and then fixed words stand in for
    // the system's.
    case What::kStandardOutputFailed:
      return {kExitIoError, f.error.failed() ? system : "write failed"};
    case What::kSavedLineRefused:
      return {kExitDataError, "line " + std::to_string(f.line) + ": " + f.text,
              Changed::kNothing};
    // f.option is the option the run was started with; when it is empty there is nothing to leave
    // out, and the advice is dropped.
    case What::kNotTheRostersLine:
      return {kExitDataError,
              "line " + std::to_string(f.line) + ": " + field_difference(f),
              Changed::kNothing,
              f.option.empty()
                  ? ""
                  : "; to start again, run without " + f.option +
                        " (the current " + kResultsFile + " is kept as " +
                        kPreviousResultsFile + ")"};
  }
  // Reached by a value of `what` that no case handles, which counts as a fault of the program
  // itself.
  return {kExitSoftware, system};
}

bool open_elsewhere(const platform::Error& error) {
  return error.kind == platform::Error_kind::kOpenElsewhere;
}

}  // namespace

// Both parts empty gives an empty string, which said_of() takes as the sign to use its own
// sentence.
std::string no_count_words(std::string_view taken, std::string_view rest) {
  if (taken.empty() && rest.empty()) return "";
  return "student count " + why_not_whole_number(taken, rest);
}

int exit_status(const Failure& failure) {
  // The system's words of a file that another program holds open tell
  // what to do; it is no fault of the disk.
  if (open_elsewhere(failure.error) ||
      (failure.what == What::kReadBackFailed && open_elsewhere(failure.also))) {
    // This goes before the table: a kWriteFailed whose error is kOpenElsewhere ends with
    // kExitInUse, not kExitIoError.
    return kExitInUse;
  }
  // Builds the whole entry to use its status, so that status and words come from one table and
  // cannot drift apart.
  return said_of(failure).status;
}

namespace {

// The sentence of `words`, with the kept roster that `failure` names.
std::string sentence_of(const Failure& failure, Said* words) {
  // Moves the sentence out, so call this once for each Said; its `changed` and `after` remain for
  // the caller to add.
  std::string reason = std::move(words->sentence);
  if (!failure.kept_roster.empty()) {
    reason += "; " + failure.results_name +
              " was written for the roster kept in " + failure.kept_roster;
  }
  return reason;
}

}  // namespace

// For callers without a ledger: `changed` is passed over, and the rest keeps the order that
// stop_of() uses.
std::string words_alone(const Failure& failure) {
  Said words = said_of(failure);
  return sentence_of(failure, &words) + words.after;
}

// The reason is put together in a fixed order: sentence, kept roster, the ledger's words on the
// files, then `after`. The status comes from exit_status() and not from `words`, so that a file
// held open elsewhere gives kExitInUse here too.
Stop stop_of(const Failure& failure, const Interrupt_ledger& ledger,
             Stop::Said said) {
  Said words = said_of(failure);
  std::string reason = sentence_of(failure, &words);
  if (words.changed) {
    // write_changed() fills the buffer and returns the length, which append() takes as its count,
    // so no terminating null is relied on.
    char text[256];
    reason.append(text, ledger.write_changed(text, sizeof text, *words.changed,
                                             failure.file.c_str()));
  }
  reason += words.after;
  return Stop{exit_status(failure), failure.file, std::move(reason), said};
}

// A Stop without a failure already has its final words and is returned as it is. Otherwise the
// reason is made anew from the failure, with the ledger as it stands at this call; `said` is
// carried over.
Stop worded(const Stop& stop, const Interrupt_ledger& ledger) {
  if (!stop.failure) return stop;
  return stop_of(*stop.failure, ledger, stop.said);
}

int say_stop(Console& console, const Stop& stop,
             const Interrupt_ledger& ledger) {
  const Stop said = worded(stop, ledger);
  // Output already buffered goes out first, so that on a terminal showing both streams the message
  // comes after it.
  console.out.flush();
  report(console.err, said.file, said.reason);
  // The status of the worded stop, which can differ from the one in `stop` when that carries a
  // failure.
  return said.status;
}
