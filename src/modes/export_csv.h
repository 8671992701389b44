#ifndef FITNESS_UPDATE_EXPORT_CSV_H_
#define FITNESS_UPDATE_EXPORT_CSV_H_

#include <string>
#include <string_view>

#include "class_table.h"
#include "console.h"
#include "interrupt_ledger.h"
#include "new_file.h"
#include "spreadsheet_format.h"

// --export FILE.csv: the table of --list as a CSV file that a spreadsheet
// opens in columns: UTF-8 with a byte order mark, CR LF line ends, a header
// row, then one row per student: name, sex, decimal field, whole-number
// field, run time, chin-ups, sit-ups, student number (the first four as
// --import reads them). Fields are separated, and decimals written, as
// spreadsheet_format() says; a field holding the separator, a
// quote or a line end is quoted (RFC 4180). A run time MM:SS is written as
// the duration H:MM:SS; other text that a spreadsheet would take for a
// number, a date or a formula as the formula ="TEXT". Results that do not
// split one way only are written as they stand, after a line on
// console.err naming the student. A student not saved has empty results.
//
// Reads store.dat and `results` (stud_rec.dat, or a kept copy) as --list
// does (a file of another roster from its own lines, each student that
// today's roster differs at named on console.err) and stops with its
// statuses and messages. FILE.csv is replaced whole or not at all (a
// temporary beside it, synced, renamed onto it, the folder synced) and is
// never the roster, stud_rec.dat or a kept copy (73). A file another
// program holds open (a spreadsheet on Windows) or another export writes is
// refused with kExitInUse; a file that cannot be made gives
// kExitCannotCreate, a failed write kExitIoError. Each failure leaves
// FILE.csv as it was and says why in one line on console.err. On success a
// line on console.out says what was written. Returns the exit status.
int export_results(Console& console, const std::string& path,
                   const std::string& results = kResultsFile);

// How export_table() writes the rows into the file: begin() once the file
// is created (a temporary it makes named to the export's `ledger`), row()
// for each student, end() after the last; each false on a failure with why
// in *error (kInUse when another export holds what begin() makes).
// written_note() ends the line on console.out.
class Export_writer {
 public:
  virtual ~Export_writer() = default;
  [[nodiscard]] virtual bool begin(const std::string& path, New_file& file,
                                   Interrupt_ledger& ledger,
                                   platform::Error* error) = 0;
  [[nodiscard]] virtual bool row(const Table_row& row, New_file& file,
                                 platform::Error* error) = 0;
  // row() of a row given as views; by default row() of it made text.
  [[nodiscard]] virtual bool row_view(const Row_view& row, New_file& file,
                                      platform::Error* error);
  [[nodiscard]] virtual bool end(New_file& file, platform::Error* error) = 0;
  virtual std::string written_note() const = 0;
  // Whether the rows may be written as they are read and checked: when they
  // turn out not to be today's roster's, the file is made anew, begin()
  // again.
  virtual bool rows_as_read() const { return false; }

 private:
  Table_row row_;  // row_view()'s
};

// export_results() with `writer` making the file's bytes: the same checks,
// refusals, messages and statuses, the file replaced whole or not at all.
int export_table(Console& console, const std::string& path,
                 const std::string& results, Export_writer& writer);

// The bytes of the header record and of one student's record, each with its
// CR LF.
std::string csv_header(Spreadsheet_format format);
std::string csv_record(const Table_row& row, Spreadsheet_format format);

#endif  // FITNESS_UPDATE_EXPORT_CSV_H_
