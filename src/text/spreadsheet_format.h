#ifndef FITNESS_UPDATE_SPREADSHEET_FORMAT_H_
#define FITNESS_UPDATE_SPREADSHEET_FORMAT_H_

// How a spreadsheet on this computer reads a CSV file: the list separator
// between fields and the decimal mark of numbers.
struct Spreadsheet_format {
  char separator = ',';
  char decimal_mark = '.';
};

// This computer's format, read now from the user's settings: on Windows the
// region's list separator and decimal symbol as Excel takes them (a
// semicolon between fields where the region gives none, or its decimal
// mark, and that mark is a comma); elsewhere the decimal mark of the
// environment's numeric locale (LC_ALL, LC_NUMERIC, LANG), with a semicolon
// between fields where it is a comma. A comma and a full stop where nothing
// else can be told. The program's own numbers stay written with a full
// stop: nothing of the program changes.
Spreadsheet_format spreadsheet_format();

#endif  // FITNESS_UPDATE_SPREADSHEET_FORMAT_H_
