#ifndef FITNESS_UPDATE_UPDATE_RUN_H_
#define FITNESS_UPDATE_UPDATE_RUN_H_

#include <cstdint>

#include "console.h"

enum class Run_start {
  kFirstStudent,  // "stud_rec.dat" written afresh
  kResume,        // go on after the students that "stud_rec.dat" holds
  kRedo,          // ask one saved student again and replace that line
};

// One run of the program in the current directory, with `console` for the
// dialogue: reads "store.dat", asks for each student's results and writes
// "stud_rec.dat", keeping its earlier results in "stud_rec.dat~" first.
// With kResume the students already saved in "stud_rec.dat" are checked
// against the roster and skipped, and nothing is kept. With kRedo,
// `redo_student` (from 1) is asked again and that line replaced (a number
// past the count is refused with kExitUsage). Every stop writes one line on
// console.err. Returns the exit status (exit_status.h).
int update_run(Console& console, Run_start start = Run_start::kFirstStudent,
               std::int32_t redo_student = 0);

#endif  // FITNESS_UPDATE_UPDATE_RUN_H_
