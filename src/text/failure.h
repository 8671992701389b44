#ifndef FITNESS_UPDATE_FAILURE_H_
#define FITNESS_UPDATE_FAILURE_H_

// What went wrong in a service, returned to the mode that called it.

#include <cstdint>
#include <optional>
#include <string>

#include "platform.h"

// One thing that went wrong, as the service that met it returns it: what
// happened, which file, the system's error when a call failed, and the few
// values its sentence names. A service chooses no exit status and no words;
// the modes turn a Failure into both in one place (failure_words.h). Copied
// by value.
struct Failure {
  // Each thing that can go wrong, named by what happened.
  enum class What {
    // A file to read cannot be opened or read (`error`).
    kOpenToReadFailed,
    // A file read from its start cannot go back there (`error`).
    kRewindFailed,
    // A file to write cannot be opened, locked or told about (`error`).
    kOpenToWriteFailed,
    // Another program holds a file to write open (Windows).
    kOpenedElsewhere,
    // Where a file is to be written, a pipe, a device or a socket
    // (`kind`).
    kNotAFile,
    // Where a file is only to be read, something that is no ordinary file
    // (`kind`).
    kNotAFileToRead,
    // The file is the roster itself.
    kIsTheRoster,
    // The file is the results file, a kept copy or a temporary of the
    // program's own (`text`: which).
    kIsTheResults,
    kIsAKeptCopy,
    kIsATemporary,
    // The file a person named to be written has the name of a kept copy of
    // `text` (stud_rec.dat, store.dat), or of such a copy's temporary, or
    // of an export's temporary.
    kNamedAsKeptCopy,
    kNamedAsKeptCopysTemporary,
    kNamedAsExportTemporary,
    // Another run holds the file's lock (`process`: which, or 0).
    kLockTaken,
    // Another run is writing the file's replacement.
    kReplacementTaken,
    // The kept copy `kept_as` of the previous results, or of the previous
    // roster, cannot be made (`error`; `text`: where what the copy held
    // went, or "").
    kKeepPreviousFailed,
    kKeepPreviousRosterFailed,
    // The file cannot be read to keep it in `kept_as` (`error`, `text` as
    // above).
    kReadToKeepFailed,
    // Another program changed the file while this run read it.
    kChangedWhileRead,
    // A write or a close of the file failed (`error`).
    kWriteFailed,
    // Handing the written bytes to the disk failed (`error`).
    kSyncFailed,
    // The new file that replaces this one cannot be made (`error`).
    kCreateReplacementFailed,
    // The replacement cannot be written or put in place (`error`).
    kReplaceFailed,
    // Another program replaced the file while this run wrote it: `count`
    // students written, saved in `text`, or not saved (`error`).
    kReplacedWhileWritten,
    // Another program changed the file where it stands while this run
    // wrote it: `count` students written of the roster's `student`, saved
    // in `text`, or not saved (`error`).
    kChangedWhileWritten,
    // The file could not be read back (`error`); the students written as
    // for kChangedWhileWritten (`also`: why they are not saved).
    kReadBackFailed,
    // Another program replaced, or changed, the file while a student was
    // asked again; the redone file is in `text`.
    kReplacedWhileAsked,
    kChangedWhileAsked,

    // The roster is missing from the folder `text` ("" when it cannot be
    // told).
    kNoRoster,
    // The folder's lock for a new roster cannot be taken (`error`).
    kFolderLockFailed,
    // The roster to be replaced cannot be opened, locked or told about
    // (`error`).
    kCannotReadToReplace,
    // A CSV file, or a workbook, to import is no ordinary file (`kind`).
    kCsvNotAFile,
    kWorkbookNotAFile,
    // This build reads no workbooks.
    kNoWorkbooks,
    // --redo names student `student`, past the roster's `count`.
    kNoSuchStudent,
    // A term's workbook named by a file that does not end in .xlsx.
    kNotAWorkbookName,
    // This build writes no workbooks: a term's, or a class's (which a CSV
    // file would do for).
    kNoTermWorkbooks,
    kNoWorkbooksToWrite,
    // An export's file: another program holds it open, another run is
    // writing it, or it cannot be made (`error`).
    kTargetOpenElsewhere,
    kAnotherRunWrites,
    kTargetNotMade,
    // A file that --list or --export read was changed since it was
    // checked.
    kChangedWhileListed,
    // A CSV file to import gave other students when it was read again.
    kChangedBetweenReads,
    // The roster an import wrote from `text` cannot be read back, or fails
    // its own check (a fault of the program), or its closing line cannot be
    // written; `kept_as` names the roster it replaced ("" for none).
    kWrittenRosterUnreadable,
    kWrittenRosterFailsCheck,
    kImportNotSaid,
    // Standard output cannot be written (`error`, when the system told).
    kStandardOutputFailed,
    // The answers ended before the run did, or cannot be read (`error`).
    kAnswersEnded,
    kAnswersUnreadable,

    // What a file holds that the program cannot take; refuses_contents()
    // tells these apart.
    //
    // The roster is saved as UTF-16.
    kRosterSavedAsUtf16,
    // The roster has no count: `text` is what the count's read took,
    // `rest` what followed it on its line (both "" for a roster of white
    // space only).
    kNoCount,
    // Student `student` of `count` has no line, the roster ending early.
    kLineMissing,
    // Student `student`'s line of `count` is too short for its fields.
    kLineTooShort,
    // Something follows the count on its line `text` (the count and the
    // one character after it), read as the first student line.
    kCountLineNotAlone,
    // A finding that would stop a run part way (`text`, as --check words
    // it).
    kRosterWouldStopARun,
    // A workbook to import is no workbook, or a damaged one (`text`: why).
    kNoWorkbook,
    kDamagedWorkbook,
    // A workbook's member `text` inflates to more than `count` MiB, or more
    // than `count` times its packed size.
    kMemberTooLarge,
    kMemberTooDense,
    // A CSV file to import is saved as UTF-16; holds `count` refusals; no
    // students; or `count` students, more than a roster's `student`.
    kCsvSavedAsUtf16,
    kCsvRefusals,
    kCsvWithoutStudents,
    kCsvTooManyStudents,
    // --redo names student `student`, after the `count` saved.
    kNotSavedYet,
    // The file to restore is a temporary of the program's, or the results
    // file itself.
    kTemporaryNotKept,
    kIsTheResultsFile,
    // Line `line` of a results file is not what a run writes there (`text`
    // says why).
    kSavedLineRefused,
    // Line `line` is not the line a run writes for the roster's student
    // `student` there (`field` says which field differs); the advice to
    // start again names `option`, unless it is empty.
    kNotTheRostersLine,
  };
  What what = What::kOpenToReadFailed;
  std::string file;
  platform::Error error;  // the system's, when a call failed
  platform::Error also;   // a second call's, failed while handling the first
  platform::File_kind kind = platform::File_kind::kOther;
  // What the sentence names, where it names them.
  std::int64_t student = 0;
  std::int64_t count = 0;
  std::int64_t process = 0;
  std::int64_t line = 0;
  std::string text;
  std::string rest;     // what followed `text` on its line
  std::string option;   // the command line option the advice names
  std::string kept_as;  // the name a copy is kept under
  // The first field of a results line that differs from the roster's
  // student (kNotTheRostersLine); none does when `first_column` is 0.
  struct Field {
    std::int64_t first_column = 0;  // the field's columns, from 1
    std::int64_t last_column = 0;
    // What the line holds there and what the roster's student has there,
    // and the student's name, each without its trailing blanks.
    std::string saved;
    std::string roster;
    std::string name;
    // Whether the line ends inside the field, at column `line_length`,
    // with what it holds of it the same as far as it goes.
    bool ends_inside = false;
    std::int64_t line_length = 0;
  };
  Field field;
  // The kept roster that the results file `results_name` was written for,
  // when the refusal names it.
  std::string kept_roster;
  std::string results_name;
};

// std::nullopt: done.
using Outcome = std::optional<Failure>;

// The failure `what` of `file`, with the system's `error` when a call
// failed; the values its sentence names are set by the caller.
Failure failed(Failure::What what, std::string file,
               const platform::Error& error = {});

// Whether `failure` refuses what a file holds, rather than a file that
// cannot be opened, read or written.
bool refuses_contents(const Failure& failure);

// The system's words for `error`; for a file that another program holds
// open (Windows) what to do instead.
std::string system_words(const platform::Error& error);

#endif  // FITNESS_UPDATE_FAILURE_H_
