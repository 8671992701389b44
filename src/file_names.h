#ifndef FITNESS_UPDATE_FILE_NAMES_H_
#define FITNESS_UPDATE_FILE_NAMES_H_

#include <string_view>

// The program's files, all in the current directory.
inline constexpr char kRosterFile[] = "store.dat";
inline constexpr char kResultsFile[] = "stud_rec.dat";
inline constexpr char kPreviousResultsFile[] = "stud_rec.dat~";
inline constexpr char kPreviousRosterFile[] = "store.dat~";

// The name that standard input goes by in messages.
inline constexpr std::string_view kStandardInputName = "standard input";

#endif  // FITNESS_UPDATE_FILE_NAMES_H_
