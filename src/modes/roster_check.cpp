// --check: the roster read as a run reads it, its mistakes told.

#include "roster_check.h"

#include "message.h"
#include "roster.h"
#include "roster_mistakes.h"
#include "stop.h"

int check_roster(Console& console) {
  Roster roster;
  if (Step stop = roster.open_unlocked()) {
    report(console.err, stop->file, stop->reason);
    return stop->status;
  }
  Roster_summary summary;
  if (!say_roster_mistakes(roster, console.err, &summary)) {
    Stop stop = roster.unreadable();
    report(console.err, stop.file, stop.reason);
    return stop.status;
  }
  console.out << kRosterFile << ": " << counted(summary.students, "student")
              << ", " << counted(summary.findings, "finding") << std::endl;
  return summary.status;
}
