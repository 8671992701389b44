// --check: the roster read as a run reads it, its mistakes told.

#include "roster_check.h"

#include <string>

#include "exit_status.h"
#include "failure_words.h"
#include "interrupt_ledger.h"
#include "message.h"
#include "roster.h"
#include "roster_mistakes.h"
#include "stop.h"

int check_status(const Roster_summary& summary) {
  if (summary.stops) return kExitDataError;
  return summary.findings > 0 ? kExitIncomplete : kExitOk;
}

int check_roster(Console& console) {
  // Nothing is changed: the words of a failure say nothing of the files.
  const Interrupt_ledger nothing;
  Roster roster;
  if (Outcome failure = roster.open_unlocked()) {
    const Stop stop = stop_of(*failure, nothing);
    report(console.err, stop.file, stop.reason);
    return stop.status;
  }
  Roster_summary summary;
  const Count_line& count_line = roster.count_line();
  if (!count_line.has_count) {
    // The one finding: nothing after it can be read as a run reads it.
    const std::string why = no_count_words(count_line.taken, count_line.rest);
    report(console.err, kRosterFile,
           "line " + std::to_string(count_line.number) + ": " +
               (why.empty() ? std::string("no student count") : why));
    summary.findings = 1;
    summary.stops = true;
  } else if (!say_roster_mistakes(roster, console.err, &summary)) {
    const Stop stop = stop_of(roster.unreadable(), nothing);
    report(console.err, stop.file, stop.reason);
    return stop.status;
  }
  console.out << kRosterFile << ": " << counted(summary.students, "student")
              << ", " << counted(summary.findings, "finding") << std::endl;
  return check_status(summary);
}
