#ifndef FITNESS_UPDATE_WORKBOOK_EXPORT_H_
#define FITNESS_UPDATE_WORKBOOK_EXPORT_H_

#include <string>

#include "console.h"
#include "file_names.h"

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

#endif  // FITNESS_UPDATE_WORKBOOK_EXPORT_H_
