#ifndef FITNESS_UPDATE_UPDATE_RUN_H_
#define FITNESS_UPDATE_UPDATE_RUN_H_

#include <cstdint>

#include "console.h"

// What a run is asked to do.
struct Run_request {
  enum class Kind {
    kAllStudents,     // every student, "stud_rec.dat" written afresh
    kRestAfterSaved,  // the students after those "stud_rec.dat" holds
    kOneAgain,        // one saved student asked again, that line replaced
  };
  Kind kind = Kind::kAllStudents;
  std::int32_t student = 0;  // kOneAgain's student, from 1

  static Run_request all_students() { return {}; }
  static Run_request rest_after_saved() { return {Kind::kRestAfterSaved, 0}; }
  static Run_request one_again(std::int32_t student) {
    return {Kind::kOneAgain, student};
  }
};

// One run of the program in the current directory, with `console` for the
// dialogue: reads "store.dat", asks for each student's results and writes
// "stud_rec.dat", keeping its earlier results in "stud_rec.dat~" first.
// With kRestAfterSaved the students already saved in "stud_rec.dat" are
// checked against the roster and skipped, and nothing is kept. With
// kOneAgain, `request.student` is asked again and that line replaced (a
// number past the count is refused with kExitUsage). Every stop writes one
// line on console.err. Returns the exit status (exit_status.h).
int update_run(Console& console,
               const Run_request& request = Run_request::all_students());

#endif  // FITNESS_UPDATE_UPDATE_RUN_H_
