#ifndef FITNESS_UPDATE_ROSTER_CHECK_H_
#define FITNESS_UPDATE_ROSTER_CHECK_H_

#include "console.h"

// Reads "store.dat" in the current directory, reads nothing else and
// changes no file; asks nothing. Writes each finding to console.err as
// "fitness_update: store.dat: line N: WHAT" and a summary line to
// console.out. Returns kExitBadRoster when a finding would stop a run (no
// count, something after the count on its line, fewer student lines than
// the count, a line too short), kExitInputEnded (1) when only likely
// mistakes were found (a sex other than M or F, a field that holds no
// number, a decimal field beyond the float range or spelling INF or NAN,
// lines after the counted ones), kExitOk when nothing was found, and
// kExitNoRoster when the file cannot be read.
int check_roster(Console& console);

#endif  // FITNESS_UPDATE_ROSTER_CHECK_H_
