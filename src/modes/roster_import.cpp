// --import FILE.csv: store.dat written from a spreadsheet's CSV file.

#include "roster_import.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "csv_reader.h"
#include "csv_students.h"
#include "exit_status.h"
#include "failure_words.h"
#include "file_names.h"
#include "interrupt_ledger.h"
#include "message.h"
#include "new_file.h"
#include "own_files.h"
#include "results_check.h"
#include "results_file.h"
#include "roster.h"
#include "roster_check.h"
#include "roster_encoding.h"
#include "roster_writer.h"
#include "stop.h"
#include "text_input.h"
#include "xlsx_reader.h"

namespace {

// The kept roster that stud_rec.dat was written for, now that store.dat is
// another; "" when it holds no results, is today's roster's, or no kept
// roster is its.
std::string roster_of_results(Interrupt_ledger& ledger) {
  Results_file results(ledger);
  if (results.open_to_read(kResultsFile, -1) || results.size_at_open() == 0) {
    return "";
  }
  return roster_kept_for(results);
}

// A failure after store.dat was replaced, which says that it was written
// from `csv_path`, and where the roster it replaced is kept.
Failure after_written(Failure::What what, const std::string& csv_path,
                      bool roster_existed) {
  Failure failure;
  failure.what = what;
  failure.text = csv_path;
  if (roster_existed) failure.kept_as = kPreviousRosterFile;
  return failure;
}

// Runs the checks of --check on the roster just written: a stop after
// passing on what they found when it cannot be read back (kExitNoInput) or
// a finding would stop a run (kExitSoftware), either saying what was
// written; otherwise the likely mistakes that the CSV asked for (kept text
// from an export, say) are passed on and counted in *likely.
Step check_written(Console& console, const std::string& csv_path,
                   bool roster_existed, long long* likely) {
  Text_input no_answers{std::string()};
  std::ostringstream out;
  std::ostringstream err;
  Console quiet{no_answers, out, err};
  const int status = check_roster(quiet);
  const std::string found = err.str();
  *likely =
      static_cast<long long>(std::count(found.begin(), found.end(), '\n'));
  if (status == kExitOk) return std::nullopt;
  console.err << found;
  if (status == kExitIncomplete) return std::nullopt;
  return Stop(after_written(status == kExitNoInput
                                ? Failure::What::kWrittenRosterUnreadable
                                : Failure::What::kWrittenRosterFailsCheck,
                            csv_path, roster_existed));
}

// Opens the CSV or workbook into `csv`: an ordinary file, and not the
// roster `old`.
Step open_csv(const std::string& csv_path, const Roster& old,
              Record_source& csv) {
  if (Step stop = csv.open(csv_path)) return stop;
  if (!old.missing() && csv.reads_file_of(old.descriptor())) {
    Failure itself;
    itself.what = Failure::What::kIsTheRoster;
    itself.file = csv_path;
    return Stop(itself);
  }
  return std::nullopt;
}

// The first pass: tells how the CSV is written, says every refusal on
// `err` and counts the students; `numbered` tells whether its first column
// numbers the rows.
Step check_csv(std::ostream& err, Record_source& csv,
               const std::string& csv_path, std::size_t& students,
               bool& numbered) {
  auto refused = [&](Failure::What what) {
    Failure refusal;
    refusal.what = what;
    refusal.file = csv_path;
    return refusal;
  };
  if (Step stop = csv.start(csv_path)) return stop;
  if (csv.utf16()) return Stop(refused(Failure::What::kCsvSavedAsUtf16));
  Csv_pass pass;
  Step stop = read_students(
      csv, csv_path, &err, [](const Student&) { return Step(); }, &pass);
  students = pass.students;
  numbered = pass.numbered;
  if (stop) return stop;
  constexpr std::size_t kMostStudents =
      std::numeric_limits<std::int32_t>::max();
  if (pass.refusals > 0) {
    Failure refusals = refused(Failure::What::kCsvRefusals);
    refusals.count = static_cast<std::int64_t>(pass.refusals);
    return Stop(refusals);
  }
  if (students == 0) return Stop(refused(Failure::What::kCsvWithoutStudents));
  if (students > kMostStudents) {
    Failure too_many = refused(Failure::What::kCsvTooManyStudents);
    too_many.count = static_cast<std::int64_t>(students);
    too_many.student = kMostStudents;
    return Stop(too_many);
  }
  return std::nullopt;
}

// The import's steps, in order; the stop of the first that fails.
// What an import wrote, for its closing line.
struct Imported {
  std::size_t students = 0;
  bool numbered = false;  // the CSV's first column numbered the rows
  long long likely = 0;   // the likely mistakes --check finds in it
  bool roster_existed = false;
};

// The closing line: how many students came from where, what --check finds,
// and which roster stud_rec.dat was written for. A stop when standard output
// failed.
Step say_imported(Console& console, const std::string& csv_path,
                  Interrupt_ledger& ledger, const Imported& imported) {
  console.out << kRosterFile << ": "
              << counted(static_cast<long long>(imported.students), "student")
              << " from " << escaped(csv_path)
              << (imported.numbered
                      ? ", whose first column numbers the rows and was "
                        "skipped"
                      : "")
              << "; " << command("--check") << " finds "
              << (imported.likely == 0
                      ? std::string("nothing in it")
                      : counted(imported.likely, "likely mistake") +
                            " in it, said above");
  const std::string results_roster = roster_of_results(ledger);
  if (!results_roster.empty()) {
    // "now" for the roster this import replaced.
    console.out << "; " << kResultsFile << " was written for the roster "
                << (results_roster == kPreviousRosterFile ? "now " : "")
                << "kept in " << results_roster
                << ", and --list and --history still show its results";
  }
  console.out << std::endl;
  if (console.out.bad()) {
    // The program then says why standard output failed.
    return Stop(after_written(Failure::What::kImportNotSaid, csv_path,
                              imported.roster_existed));
  }
  return std::nullopt;
}

Step import_steps(Console& console, const std::string& csv_path,
                  Interrupt_ledger& ledger) {
  // The folder and the roster are locked first: one import at a time, and
  // no run reads the roster while it changes.
  Roster old;
  if (Step stop = old.open_for_replacing()) return stop;
  int roster_fd = old.descriptor();
  const unsigned mode = old.mode() != 0 ? old.mode() : New_file::kNewMode;
  if (old.missing()) ledger.set_file_missing();
  // A workbook by its name, any other file as CSV.
  std::unique_ptr<Record_source> source;
  if (is_workbook_name(csv_path)) {
    source = new_workbook_reader();
  } else {
    source = std::make_unique<Csv_reader>();
  }
  Record_source& csv = *source;
  if (Step stop = open_csv(csv_path, old, csv)) return stop;
  // No run reads the roster while it is locked: the program's temporaries
  // are leftovers of a killed run.
  remove_own_leftovers();
  // The new roster goes beside the file that a link named store.dat leads
  // to; the old one is kept in this folder, as the results are. Its file is
  // made before the CSV is read.
  const std::string path = where_link_leads(kRosterFile);
  New_file roster(ledger);
  if (Outcome failure = create_roster(roster, path, mode)) return *failure;
  std::size_t students = 0;
  bool numbered = false;
  if (Step stop = check_csv(console.err, csv, csv_path, students, numbered)) {
    return stop;
  }
  if (roster_fd >= 0) {
    if (Outcome failure = keep_previous_roster(roster_fd, mode, ledger)) {
      return *failure;
    }
  }
  const bool roster_existed = roster_fd >= 0;
  Step written = write_roster({csv, csv_path}, roster, students, roster_fd);
  if (roster_fd < 0) old.descriptor_closed();
  // Once in place, the new roster is there even though a later step
  // failed: the ledger says so, and where the old one is.
  if (written) return written;
  long long likely = 0;
  if (Step stop = check_written(console, csv_path, roster_existed, &likely)) {
    return stop;
  }
  return say_imported(console, csv_path, ledger,
                      {students, numbered, likely, roster_existed});
}

}  // namespace

int import_roster(Console& console, const std::string& csv_path) {
  Interrupt_ledger ledger;
  ledger.follow_file(kRosterFile);
  Interrupt_ledger::Guard interrupts(ledger);
  Step stop = import_steps(console, csv_path, ledger);
  if (!stop) return kExitOk;
  const Stop said = worded(*stop, ledger);
  report(console.err, said.file, said.reason);
  return said.status;
}
