#ifndef FITNESS_UPDATE_UPDATE_RUN_H_
#define FITNESS_UPDATE_UPDATE_RUN_H_

#include "console.h"

// Exit statuses; those above 1 follow sysexits.h.
// Every counted student was saved (or, for a check, nothing was found).
inline constexpr int kExitOk = 0;
// The answers ended, or standard input failed, before the last student (or,
// for a check, only likely mistakes were found).
inline constexpr int kExitInputEnded = 1;
// An argument that the program does not take.
inline constexpr int kExitUsage = 64;
// The roster has no count, or a student line is missing or too short; or a
// results file to resume from is not this roster's.
inline constexpr int kExitBadRoster = 65;
// The roster cannot be opened or read.
inline constexpr int kExitNoRoster = 66;
// The results file cannot be opened for writing, is the roster itself, or
// its previous contents cannot be kept.
inline constexpr int kExitCannotCreate = 73;
// A write to the results file (or to standard output) failed.
inline constexpr int kExitWriteFailed = 74;

inline constexpr char kRosterFile[] = "store.dat";
inline constexpr char kResultsFile[] = "stud_rec.dat";
inline constexpr char kPreviousResultsFile[] = "stud_rec.dat~";

enum class Run_start {
  kFirstStudent,  // "stud_rec.dat" written afresh
  kResume,        // go on after the students that "stud_rec.dat" holds
};

// One run of the program in the current directory, with `console` for the
// dialogue: reads "store.dat", asks for each student's results and writes
// "stud_rec.dat", keeping what that file held in "stud_rec.dat~" first.
// With kResume the students already saved in "stud_rec.dat" are checked
// against the roster and skipped. Every stop writes one line on
// console.err. Returns the exit status.
int update_run(Console& console, Run_start start = Run_start::kFirstStudent);

#endif  // FITNESS_UPDATE_UPDATE_RUN_H_
