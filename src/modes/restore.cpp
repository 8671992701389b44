// --restore FILE: a kept results file brought back as stud_rec.dat.

#include "restore.h"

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
#include "roster_mistakes.h"
#include "stop.h"
#include "studrec.h"
#include "written_at.h"

namespace {

// Opens `kept_name` as `kept` and checks it against the roster as --resume
// checks a results file; *saved tells what it holds.
Step open_kept(Roster& roster, const std::string& kept_name, Results_file& kept,
               Saved_results* saved) {
  if (Step stop = roster.open()) return stop;
  if (Step stop = check_before_run(roster)) return stop;
  // A temporary holds a file being written, not a week.
  if (is_own_temporary(kept_name)) {
    Failure temporary;
    temporary.what = Failure::What::kTemporaryNotKept;
    temporary.file = kept_name;
    return temporary;
  }
  if (Outcome failure = kept.open_to_read(kept_name, roster.descriptor())) {
    return stop_of_failure(*failure);
  }
  Studrec record;
  if (Outcome failure = check_saved_results(kept, roster, record, "", saved)) {
    name_kept_roster(kept, &*failure);
    return *failure;
  }
  return std::nullopt;
}

// The closing line: what stud_rec.dat holds now, and where what it held
// before went.
void say_restored(Console& console, const std::string& what,
                  const Interrupt_ledger& ledger, const Results_file& results) {
  console.out << kResultsFile << " now holds the results of " << what;
  if (ledger.previous_kept()) {
    console.out << "; what it held is kept in " << kPreviousResultsFile;
  }
  if (!results.earlier_kept_as().empty()) {
    console.out << ", and what " << kPreviousResultsFile << " held in "
                << results.earlier_kept_as();
  }
  console.out << "." << std::endl;
}

}  // namespace

int restore_results(Console& console, const std::string& kept_name) {
  Interrupt_ledger ledger;
  ledger.follow_file(kResultsFile);
  Interrupt_ledger::Guard interrupts(ledger);
  Roster roster;
  Results_file kept(ledger);
  Saved_results saved;
  if (Step stop = open_kept(roster, kept_name, kept, &saved)) {
    return say_stop(console, *stop, ledger);
  }

  // The results file, kept as a run keeps it, then replaced.
  Results_file results(ledger);
  if (Outcome failure = results.open(roster.descriptor())) {
    return say_stop(console, stop_of_failure(*failure), ledger);
  }
  if (results.same_file_as(kept)) {
    Failure itself;
    itself.what = Failure::What::kIsTheResultsFile;
    itself.file = kept_name;
    return say_stop(console, itself, ledger);
  }
  bool same = false;
  if (Outcome failure = results.same_bytes_as(kept, &same)) {
    return say_stop(console, stop_of_failure(*failure), ledger);
  }
  const std::string what = escaped(kept_name) + " (" +
                           std::to_string(saved.students) + " of " +
                           counted(roster.count(), "student") + ", written " +
                           written_at(kept.modified_at_open()) + ")";
  if (same) {
    console.out << kResultsFile << " holds the results of " << what
                << " already; nothing was changed." << std::endl;
    return kExitOk;
  }
  if (Outcome failure = results.keep_previous()) {
    return say_stop(console, stop_of_failure(*failure), ledger);
  }
  if (Outcome failure = results.replace_with(kept)) {
    return say_stop(console, stop_of_failure(*failure), ledger);
  }
  say_restored(console, what, ledger, results);
  if (Outcome failure = results.close()) {
    return say_stop(console, stop_of_failure(*failure), ledger);
  }
  return kExitOk;
}
