#ifndef FITNESS_UPDATE_UPDATE_RUN_H_
#define FITNESS_UPDATE_UPDATE_RUN_H_

#include "console.h"
#include "exit_status.h"
#include "file_names.h"

#include <cstdint>

enum class Run_start {
  kFirstStudent,  // "stud_rec.dat" written afresh
  kResume,        // go on after the students that "stud_rec.dat" holds
  kRedo,          // ask one saved student again and replace that line
};

// One run of the program in the current directory, with `console` for the
// dialogue: reads "store.dat", asks for each student's results and writes
// "stud_rec.dat", keeping what that file held in "stud_rec.dat~" first.
// With kResume the students already saved in "stud_rec.dat" are checked
// against the roster and skipped. Every stop writes one line on
// console.err. Returns the exit status.
// With kRedo, `redo_student` (from 1) is the student asked again; a number
// outside 1 to the count is refused with kExitUsage.
int update_run(Console& console, Run_start start = Run_start::kFirstStudent,
               std::int32_t redo_student = 0);

#endif  // FITNESS_UPDATE_UPDATE_RUN_H_
