#ifndef FITNESS_UPDATE_RESULTS_CHECK_H_
#define FITNESS_UPDATE_RESULTS_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "results_file.h"
#include "results_line_reader.h"
#include "roster.h"
#include "studrec.h"

// What an earlier run left in the results file, as far as it is this
// roster's.
struct Saved_results {
  std::int32_t students = 0;    // complete results lines of this roster
  std::int64_t length = 0;      // bytes up to the end of the last of them
  bool fixed = false;           // whether any of them was a male line
  std::string line_end = "\n";  // the line end the file's lines use
};

// One saved student's line, with what the run needs to write it anew.
struct Saved_student {
  Results_file::Saved_line line;
  Studrec record;
  bool fixed = false;   // the notation in force at that line
  Saved_fields fields;  // its results
};

// The student whose saved line check_saved_results() keeps, and where.
struct Student_to_keep {
  std::int32_t student = 0;  // 0: none
  Saved_student* kept = nullptr;
};

// Checks the lines of `file`, read one at a time from its start, against the
// roster's students, read from `roster` (into `record` where their fields
// are needed, so that what it holds after is no student's in particular;
// the usual line is compared as it stands): the count line as a
// run writes it, then for each complete line the columns that a run writes
// for the roster's student at that position. A last line without its line
// end (a crash part way through a write) is left out of `saved`. With
// `keep.student` > 0, that student's line is kept in `keep.kept` (when saved).
// `option` ("--resume", "--redo") is named in the advice of a refusal (none
// is given when it is empty). A
// file of another roster, or an edited one, fails (kSavedLineRefused,
// kNotTheRostersLine) naming the first line and field that do not match.
[[nodiscard]] Outcome check_saved_results(Results_file& file, Roster& roster,
                                          Studrec& record,
                                          std::string_view option,
                                          Saved_results* saved,
                                          Student_to_keep keep = {});

// For `failure`, a refusal of what `file` holds (refuses_contents()):
// names in it the first kept roster (store.dat~, store.dat.~N~) whose
// students the file holds, none when none does, so that it says "...;
// stud_rec.dat was written for the roster kept in store.dat~"; leaves any
// other failure as it is. Reads the file from its start.
void name_kept_roster(Results_file& file, Failure* failure);

// The first kept roster whose students `file` holds, "" when none does.
// Reads the file from its start.
std::string first_kept_roster_of(Results_file& file);

// The kept roster (store.dat~, then store.dat.~N~) whose students `file`
// holds when today's store.dat is not the roster it was written for; ""
// when it is, or when no kept roster is. Reads the file from its start.
std::string roster_kept_for(Results_file& file);

#endif  // FITNESS_UPDATE_RESULTS_CHECK_H_
