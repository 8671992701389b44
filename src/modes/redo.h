#ifndef FITNESS_UPDATE_REDO_H_
#define FITNESS_UPDATE_REDO_H_

#include <cstdint>

#include "console.h"
#include "female_physical.h"
#include "male_physical.h"
#include "results_file.h"
#include "roster.h"
#include "stop.h"
#include "studrec.h"

// What --redo works with: the run's roster and results file, the console
// it asks on, and the records a student is read into and asked with.
struct Redo_context {
  Console& console;
  Roster& roster;
  Results_file& results;
  Studrec& record;  // what the roster's students are read into
  Male_physical& male;
  Female_physical& female;
};

// --redo N, once the roster's count is read and the results file is open:
// checks every saved line as --resume does, asks student `student` again and
// replaces that student's line, every other byte of the file as it was (see
// Results_file::replace_line), then says the old and the new results. A
// student outside the roster (kExitUsage) or not saved yet (kExitDataError)
// is refused. Cut short, the file stays as it was.
[[nodiscard]] Step redo_student_line(const Redo_context& run,
                                     std::int32_t student);

#endif  // FITNESS_UPDATE_REDO_H_
