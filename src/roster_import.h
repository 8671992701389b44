#ifndef FITNESS_UPDATE_ROSTER_IMPORT_H_
#define FITNESS_UPDATE_ROSTER_IMPORT_H_

#include <string>

#include "console.h"

// Reads the spreadsheet's CSV file `csv_path` and writes "store.dat" from
// it in the current directory, keeping an existing roster in "store.dat~"
// first. Returns the exit status.
int import_roster(Console& console, const std::string& csv_path);

#endif  // FITNESS_UPDATE_ROSTER_IMPORT_H_
