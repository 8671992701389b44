#ifndef FITNESS_UPDATE_HISTORY_H_
#define FITNESS_UPDATE_HISTORY_H_

#include "console.h"

// --history: every results file of the folder, stud_rec.dat, stud_rec.dat~
// and each stud_rec.dat.~N~, newest first, one row each on console.out:
// its name, when it was last written, how many students it holds of how
// many (complete, or unfinished), and whether it holds today's store.dat's
// students (or, for another roster's, the kept roster it was written for),
// or that it cannot be read, with the system's reason; then the commands
// that show, export or bring back a row. Only reads:
// takes no lock that keeps a run out and changes nothing. Stops as --list
// does when store.dat cannot be read, at any of its reads. Returns the exit
// status.
int list_history(Console& console);

#endif  // FITNESS_UPDATE_HISTORY_H_
