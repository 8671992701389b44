#ifndef FITNESS_UPDATE_DROPPED_FILE_H_
#define FITNESS_UPDATE_DROPPED_FILE_H_

#include <string>
#include <vector>

#include "console.h"

// A CSV file dropped on fitness_update.exe in Explorer: Windows starts the
// program in a console window of its own with the file's full path as the
// one argument.

// Whether `arguments` are that: one argument, naming an existing ordinary
// file whose name ends in ".csv" (in any case), while the program has a
// console window of its own. Never on POSIX.
[[nodiscard]] bool is_dropped_csv(const std::vector<std::string>& arguments);

// Asks on console.out whether to make store.dat from the CSV at `path` in
// the folder that holds it ("Make C:\Classes\4B\store.dat from
// class4b.csv? Press Enter to import, or close this window:"), and after an
// Enter imports it there as --import does (see import_roster). When the
// answers end instead, nothing is read or changed (kExitIncomplete); a
// folder that cannot be entered is kExitNoInput after one line on
// console.err. Returns the exit status.
int import_dropped_csv(Console& console, const std::string& path);

#endif  // FITNESS_UPDATE_DROPPED_FILE_H_
