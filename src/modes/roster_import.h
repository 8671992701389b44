#ifndef FITNESS_UPDATE_ROSTER_IMPORT_H_
#define FITNESS_UPDATE_ROSTER_IMPORT_H_

#include <string>

#include "console.h"

// Writes "store.dat" in the current directory from the spreadsheet's CSV
// file `csv_path` (see csv_reader.h): one student per record, the name, the
// sex, the decimal field and the whole-number field in its first four
// columns. Records before the first student that hold no numbers in their
// third and fourth columns and no sex in their second are headings (a
// header, a title row), and empty records are skipped. Names are trimmed and
// padded by bytes to 25, the sex is written as M or F, the decimal field as
// given (a decimal comma as a point; an empty cell blank) in 5 columns, the
// whole number in 2.
//
// The CSV is read twice, checked whole before anything is written: each
// refusal goes to console.err naming its record, and then nothing changes
// (status kExitDataError, as for a UTF-16 file or one without students); the
// last line says that store.dat was not changed, or not written when there
// was none.
// Otherwise an existing "store.dat" is first kept as "store.dat~", then
// replaced whole (both with its permission bits, 0644 when there was none),
// the result is checked as --check does and a line on console.out says how
// many students were written. Returns the exit status: kExitInUse while a
// run holds "store.dat", kExitNoInput when the CSV cannot be read,
// kExitCannotCreate when it is "store.dat" itself or a file cannot be made,
// kExitIoError when a write fails, 70 when what was written fails the
// check; each after one line on console.err.
int import_roster(Console& console, const std::string& csv_path);

#endif  // FITNESS_UPDATE_ROSTER_IMPORT_H_
