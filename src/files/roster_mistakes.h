#ifndef FITNESS_UPDATE_ROSTER_MISTAKES_H_
#define FITNESS_UPDATE_ROSTER_MISTAKES_H_

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "failure.h"
#include "roster.h"

// The mistakes a roster can hold, found line by line from the count line
// on, exactly as a run reads the lines: those that would stop a run
// (something after the count on its line that leaves the first student line
// too short, fewer student lines than the count, a line too short) and the
// likely ones, which a run goes through with (a sex other than M or F, a
// field that holds no number, a decimal field beyond the float range or
// spelling INF or NAN, tabs, lines after the counted ones, a student on the
// count line, a line of blanks long enough to be taken for a student). Each
// is worded "line N: WHAT". The run checks the roster with them before its
// first question, and --check says them.

// What a run needs to know of the roster before its first question, each
// finding worded as check_roster() words it ("line N: WHAT").
struct Roster_findings {
  static constexpr std::size_t kListed = 20;
  std::string stopping;             // the first that would stop a run
  std::vector<std::string> likely;  // the first kListed likely mistakes
  std::int64_t likely_count = 0;    // all of them
};

// Reads the rest of `roster`, whose count line was just read and holds a
// count (one without finds nothing here: its caller tells why), as
// check_roster() does and keeps its findings in *findings; the likely
// mistakes only with `likely_too`. Writes nothing. False when a read failed
// (roster.unreadable() tells why).
[[nodiscard]] bool find_roster_mistakes(Roster& roster, bool likely_too,
                                        Roster_findings* findings);

// What say_roster_mistakes() found.
struct Roster_summary {
  std::int32_t students = 0;  // student lines read
  int findings = 0;
  bool stops = false;  // a finding would stop a run
};

// Reads the rest of `roster` (with a count) as find_roster_mistakes()
// does, and says each
// finding on `err` as it is found: "fitness_update: store.dat: line N:
// WHAT". False when a read failed (roster.unreadable() tells why), after
// the findings of the lines before it.
[[nodiscard]] bool say_roster_mistakes(Roster& roster, std::ostream& err,
                                       Roster_summary* summary);

// Reads the whole of `roster` (opened) once, as --check does, and goes back
// to its first student. A roster that would stop a run part way (a student
// line missing or too short, something after the count) fails here
// (kRosterWouldStopARun), in --check's words, so that nothing is asked or
// changed. With `likely`,
// the likely mistakes that --check reports are kept there.
[[nodiscard]] Outcome check_before_run(Roster& roster,
                                       Roster_findings* likely = nullptr);

#endif  // FITNESS_UPDATE_ROSTER_MISTAKES_H_
