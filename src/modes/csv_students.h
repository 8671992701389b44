#ifndef FITNESS_UPDATE_CSV_STUDENTS_H_
#define FITNESS_UPDATE_CSV_STUDENTS_H_

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

#include "record_source.h"
#include "stop.h"

// The students of a spreadsheet's CSV file or workbook (its first sheet),
// record by record: the name, the
// sex, the decimal field and the whole-number field in its first four
// columns. Records before the first student that hold no numbers in their
// third and fourth columns and no sex in their second are headings (a
// header, a title row), and empty records are skipped. A first column that
// numbers the rows (a heading "No.", "Nr.", "#" over it, or 1, 2, 3 before
// the students) is dropped. Names are trimmed and
// padded by bytes to 25, the sex is M or F, the decimal field as given (a
// decimal comma as a point; an empty cell blank) in 5 columns, the whole
// number in 2.

// The roster columns of one student, as they will be written: a name of
// Studrec::kNameWidth bytes, a decimal field of kDecimalWidth, a whole
// number of at most kIntegerWidth.
struct Student {
  std::string name;
  char sex = 'F';
  std::string decimal;
  std::string integer;
};

// What one pass found.
struct Csv_pass {
  std::size_t students = 0;  // students taken, none refused
  std::size_t refusals = 0;
  bool numbered = false;  // the first column numbers the rows, and was dropped
};

// One pass over `csv` (at the start of its records): says each refusal on
// *err, naming its record ("fitness_update: CSV_PATH: record 4: ..."), or
// only counts it when `err` is nullptr; hands each student to `take` while
// no refusal was met. Returns what `take` returned when that is a stop, or
// the stop of a failed read (kExitNoInput, naming `csv_path`); *pass then
// tells what was read so far.
[[nodiscard]] Step read_students(
    Record_source& csv, const std::string& csv_path, std::ostream* err,
    const std::function<Step(const Student&)>& take, Csv_pass* pass);

#endif  // FITNESS_UPDATE_CSV_STUDENTS_H_
