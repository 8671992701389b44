#ifndef FITNESS_UPDATE_ROSTER_CHECK_H_
#define FITNESS_UPDATE_ROSTER_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console.h"
#include "roster.h"

// Reads "store.dat" in the current directory through Roster, as a run reads
// it (CR LF as LF, a UTF-8 byte order mark dropped), one line at a time and
// keeping no more of a line than its first bytes, so a roster of any size
// takes the memory of a small one; takes no lock. Reads nothing else and
// changes no file; asks nothing.
// Writes each finding to console.err as
// "fitness_update: store.dat: line N: WHAT" and a summary line to
// console.out. Returns kExitDataError when a finding would stop a run (no
// count, something after the count on its line, fewer student lines than
// the count, a line too short), kExitIncomplete (1) when only likely
// mistakes were found (a sex other than M or F, a field that holds no
// number, a decimal field beyond the float range or spelling INF or NAN,
// lines after the counted ones), kExitOk when nothing was found.
// A roster saved as UTF-16 is refused before any line is read, in the words
// of a run (roster_encoding.h), with kExitDataError. A file that cannot be
// opened or read gives its stop as a run gives it (kExitNoInput), and no
// summary; a read that fails part way comes after the findings of the lines
// before it.
int check_roster(Console& console);

// What a run needs to know of the roster before its first question, each
// finding worded as check_roster() words it ("line N: WHAT").
struct Roster_findings {
  static constexpr std::size_t kListed = 20;
  std::string stopping;             // the first that would stop a run
  std::vector<std::string> likely;  // the first kListed likely mistakes
  std::int64_t likely_count = 0;    // all of them
};

// Reads the rest of `roster`, whose count line was just read, as
// check_roster() does and keeps its findings in *findings; the likely
// mistakes only with `likely_too`. Writes nothing. False when a read failed
// (roster.unreadable() is its stop).
[[nodiscard]] bool find_roster_mistakes(Roster& roster, bool likely_too,
                                        Roster_findings* findings);

#endif  // FITNESS_UPDATE_ROSTER_CHECK_H_
