#ifndef FITNESS_UPDATE_RESTORE_H_
#define FITNESS_UPDATE_RESTORE_H_

#include <string>

#include "console.h"

// --restore FILE: brings a kept results file (stud_rec.dat~,
// stud_rec.dat.~N~) back as stud_rec.dat. FILE must hold this roster's
// results, as --resume checks them; otherwise it is refused (65), naming the
// kept roster it was written for when there is one, and nothing changes.
// The current stud_rec.dat is kept first as a run keeps it, then FILE's
// bytes replace it whole (a temporary, synced, renamed over, the folder
// synced); FILE is kept as it is. A line on console.out says what
// stud_rec.dat holds now and where what it held is. Every stop says why in
// one line on console.err and leaves stud_rec.dat as it was. Returns the
// exit status.
int restore_results(Console& console, const std::string& kept);

#endif  // FITNESS_UPDATE_RESTORE_H_
