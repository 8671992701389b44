#ifndef FITNESS_UPDATE_TERM_WORKBOOK_H_
#define FITNESS_UPDATE_TERM_WORKBOOK_H_

#include <string>

#include "console.h"

// --export FILE.xlsx --history: the term at a glance, one workbook for
// every results file of the folder, oldest first (stud_rec.dat.~1~, ~2~,
// ..., stud_rec.dat~, stud_rec.dat; one that is not there is left out):
// - a first sheet "Term": a row per student of today's store.dat (of
//   stud_rec.dat's lines when it holds another roster's), and for
//   each results file, headed by when it was written, the run time (a
//   duration, "[m]:ss"), chin-ups and sit-ups side by side; a student a
//   file does not hold, or holds unsaved, is blank there, never 0;
// - a sheet "Run times": the run times alone, a column per file, with a
//   line chart of each student's run time across the files;
// - a sheet per results file, named after it, as --export FILE.xlsx writes
//   it.
// A results file of another roster is matched to today's students by name
// (a name held by none is on its own sheet only), after a line on
// console.err that says so; one that cannot be read is left out after a
// line saying why. Reads, refuses, stops and replaces FILE.xlsx as
// --export FILE.xlsx does (its own rows those of stud_rec.dat), and a FILE
// that does not end in .xlsx is refused (kExitUsage). Returns the exit
// status.
int export_term(Console& console, const std::string& path);

#endif  // FITNESS_UPDATE_TERM_WORKBOOK_H_
