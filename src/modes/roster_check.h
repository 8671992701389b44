#ifndef FITNESS_UPDATE_ROSTER_CHECK_H_
#define FITNESS_UPDATE_ROSTER_CHECK_H_

#include "console.h"
#include "roster_mistakes.h"

// Reads "store.dat" in the current directory through Roster, as a run reads
// it (CR LF as LF, a UTF-8 byte order mark dropped), one line at a time and
// keeping no more of a line than its first bytes, so a roster of any size
// takes the memory of a small one; takes no lock. Reads nothing else and
// changes no file; asks nothing.
// Writes each finding to console.err as
// "fitness_update: store.dat: line N: WHAT" and a summary line to
// console.out. Returns kExitDataError exactly when a finding would stop a
// run (no count, something after the count on its line that leaves the
// first student line short, fewer student lines than the count, a line too
// short), kExitIncomplete (1) when only likely mistakes were found (see
// roster_mistakes.h), kExitOk when nothing was found.
// A roster saved as UTF-16 is refused before any line is read, in the words
// of a run (roster_encoding.h), with kExitDataError. A file that cannot be
// opened or read gives its stop as a run gives it (kExitNoInput), and no
// summary; a read that fails part way comes after the findings of the lines
// before it.
int check_roster(Console& console);

// The status of --check after `summary`'s findings, as check_roster()
// returns it when every line was read.
int check_status(const Roster_summary& summary);

#endif  // FITNESS_UPDATE_ROSTER_CHECK_H_
