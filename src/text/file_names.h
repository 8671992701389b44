#ifndef FITNESS_UPDATE_FILE_NAMES_H_
#define FITNESS_UPDATE_FILE_NAMES_H_

// The program's files, all in the current directory.
inline constexpr char kRosterFile[] = "store.dat";
inline constexpr char kResultsFile[] = "stud_rec.dat";
inline constexpr char kPreviousResultsFile[] = "stud_rec.dat~";
inline constexpr char kPreviousRosterFile[] = "store.dat~";

#endif  // FITNESS_UPDATE_FILE_NAMES_H_
