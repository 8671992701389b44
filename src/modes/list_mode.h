#ifndef FITNESS_UPDATE_LIST_MODE_H_
#define FITNESS_UPDATE_LIST_MODE_H_

#include <string>

#include "class_table.h"
#include "console.h"

// --list: the class as a numbered table on console.out, one line per
// student: the number that --redo takes, the name (padded by letters, so
// that UTF-8 and Windows-1252 names line up alike), the sex, the roster's
// decimal and whole-number fields, and the saved run time, chin-ups and
// sit-ups, or "not saved"; then a line "K of N students saved in
// stud_rec.dat.". A value wider than its column moves the rest of its line
// right. Results that do not split one way only are shown as they stand,
// after a line on console.err naming the student.
//
// Reads store.dat and `results` (stud_rec.dat, or a kept copy) as --resume
// checks them and stops with its statuses and messages; a results file of
// another roster is shown from its own lines, after a line that says so,
// each student followed by a line on how today's roster differs there.
// Changes nothing, and only reads. Returns the exit status.
int list_results(Console& console, const std::string& results = kResultsFile);

// The header line and the line of one row, as list_results writes them
// for a class of `count` students, with no line end.
std::string list_header(std::int32_t count);
std::string list_line(const Table_row& row, std::int32_t count);
// list_line() into *shown, in the room it has.
void list_line_into(const Table_row& row, std::int32_t count,
                    std::string* shown);

#endif  // FITNESS_UPDATE_LIST_MODE_H_
