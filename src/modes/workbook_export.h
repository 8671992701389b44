#ifndef FITNESS_UPDATE_WORKBOOK_EXPORT_H_
#define FITNESS_UPDATE_WORKBOOK_EXPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "class_table.h"
#include "console.h"
#include "file_names.h"
#include "xlsx_writer.h"

// --export FILE.xlsx: the table of --list as a workbook of one sheet, named
// after the class's folder, with the columns of --export FILE.csv under a
// bold header frozen above them and widths that fit the names. Every text
// is a text cell, never a formula; the roster's numbers, the counts and the
// student numbers are numbers (a decimal field whose number would not give
// its text back, as 1.50, is text); a run time MM:SS is a duration shown
// "[m]:ss", so that a spreadsheet shows 12:30 and can average it. Text that
// a workbook cannot hold as it stands (bytes that are no UTF-8, control
// characters, blanks around a name, a sex other than M or F) is the text of
// --export's kept-text formula (kept_text.h), which --import takes back
// byte for byte. Results that do not split one way only are one text cell
// from the first disputed field, after a line on console.err naming the
// student, as for a CSV.
//
// Reads, refuses, stops and replaces FILE.xlsx as export_results() does,
// with its statuses and messages (the last line without the separator). In
// a build without workbooks, refused (kExitCannotCreate) before anything is
// read. Returns the exit status.
int export_workbook(Console& console, const std::string& path,
                    const std::string& results = kResultsFile);

// The class on the sheet in use of `book`, as --export FILE.xlsx writes
// it: the header row when made, then a row per row(), and the columns'
// widths at finish().
class Class_sheet {
 public:
  explicit Class_sheet(Xlsx_writer& book);
  void row(const Table_row& row);
  void finish();

 private:
  static constexpr int kColumns = 8;

  void fit(std::string_view shown);
  void text_cell(std::string_view shown);
  void text(std::string_view text);
  void kept(std::string_view bytes);
  void number(double value, std::string_view shown);
  void sex(std::string_view sex);
  void decimal(std::string_view text);
  void whole(std::string_view text);
  void roster_columns(std::string_view columns);

  Xlsx_writer& book_;
  std::int64_t row_ = 0;
  int column_ = 0;
  std::size_t widths_[kColumns] = {};
};

// A run time MM:SS (minutes of 1 to 3 digits) as seconds; -1 for other
// text.
long long run_time_seconds(std::string_view text);

#endif  // FITNESS_UPDATE_WORKBOOK_EXPORT_H_
