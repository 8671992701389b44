#include "restore.h"

#include "exit_status.h"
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

int restore_results(Console& console, const std::string& kept_name) {
  Interrupt_ledger ledger;
  ledger.follow_file(kResultsFile);
  Interrupt_ledger::Guard interrupts(ledger);
  auto say = [&](const Stop& stop) {
    console.out.flush();
    report(console.err, stop.file, stop.reason);
    return stop.status;
  };

  // The roster, and the kept file checked against it as --resume checks.
  Roster roster;
  if (Step stop = roster.open()) return say(*stop);
  if (Step stop = check_before_run(roster)) return say(*stop);
  // A temporary holds a file being written, not a week.
  if (is_own_temporary(kept_name)) {
    return say(Stop{kExitDataError, kept_name,
                    "is a temporary of fitness_update, not a kept results "
                    "file; nothing was changed"});
  }
  Results_file kept(ledger);
  if (Step stop = kept.open_to_read(kept_name, roster.descriptor())) {
    return say(*stop);
  }
  Studrec record;
  Saved_results saved;
  if (Step stop = check_saved_results(kept, roster, record, "", &saved)) {
    name_kept_roster(kept, &*stop);
    return say(*stop);
  }

  // The results file, kept as a run keeps it, then replaced.
  Results_file results(ledger);
  if (Step stop = results.open(roster.descriptor())) return say(*stop);
  if (results.same_file_as(kept)) {
    return say(Stop{
        kExitDataError, kept_name,
        std::string("is ") + kResultsFile + " itself; nothing was changed"});
  }
  bool same = false;
  if (Step stop = results.same_bytes_as(kept, &same)) return say(*stop);
  const std::string what = escaped(kept_name) + " (" +
                           std::to_string(saved.students) + " of " +
                           counted(roster.count(), "student") + ", written " +
                           written_at(kept.modified_at_open()) + ")";
  if (same) {
    console.out << kResultsFile << " holds the results of " << what
                << " already; nothing was changed." << std::endl;
    return kExitOk;
  }
  if (Step stop = results.keep_previous()) return say(*stop);
  if (Step stop = results.replace_with(kept)) return say(*stop);
  console.out << kResultsFile << " now holds the results of " << what;
  if (ledger.previous_kept()) {
    console.out << "; what it held is kept in " << kPreviousResultsFile;
  }
  if (!results.earlier_kept_as().empty()) {
    console.out << ", and what " << kPreviousResultsFile << " held in "
                << results.earlier_kept_as();
  }
  console.out << "." << std::endl;
  if (Step stop = results.close()) return say(*stop);
  return kExitOk;
}
