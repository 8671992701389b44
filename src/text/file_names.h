#ifndef FITNESS_UPDATE_FILE_NAMES_H_
#define FITNESS_UPDATE_FILE_NAMES_H_

// The program's file names and the CSV name test.

#include <string_view>

#include "characters.h"

// The program's files, all in the current directory.
inline constexpr char kRosterFile[] = "store.dat";
inline constexpr char kResultsFile[] = "stud_rec.dat";
inline constexpr char kPreviousResultsFile[] = "stud_rec.dat~";
inline constexpr char kPreviousRosterFile[] = "store.dat~";

// Whether `name` is a CSV file's: something, then ".csv" in any case.
inline bool ends_in_csv(std::string_view name) {
  constexpr std::string_view kCsv = ".csv";
  return name.size() > kCsv.size() &&
         ascii_lower_case(name.substr(name.size() - kCsv.size())) == kCsv;
}

#endif  // FITNESS_UPDATE_FILE_NAMES_H_
