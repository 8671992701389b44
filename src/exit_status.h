#ifndef FITNESS_UPDATE_EXIT_STATUS_H_
#define FITNESS_UPDATE_EXIT_STATUS_H_

// The program's exit statuses; those above 1 follow sysexits.h.

// Every counted student was saved (or, for a check, nothing was found).
inline constexpr int kExitOk = 0;
// The answers ended, or standard input failed, before the last student (or,
// for a check, only likely mistakes were found).
inline constexpr int kExitInputEnded = 1;
// The arguments are refused (one the program does not take, two options, an
// option without what it takes), or --redo names a student past the
// roster's count.
inline constexpr int kExitUsage = 64;
// The roster has no count, or a student line is missing or too short; or a
// results file to resume from is not this roster's.
inline constexpr int kExitBadRoster = 65;
// The roster (or another file to read) cannot be opened or read.
inline constexpr int kExitNoRoster = 66;
// A fault of the program itself: a roster it wrote fails its own check.
inline constexpr int kExitSoftware = 70;
// The results file cannot be opened for writing, is the roster itself, or
// its previous contents cannot be kept.
inline constexpr int kExitCannotCreate = 73;
// A write to the results file (or to standard output) failed.
inline constexpr int kExitWriteFailed = 74;
// Another run of the program holds the file.
inline constexpr int kExitInUse = 75;

#endif  // FITNESS_UPDATE_EXIT_STATUS_H_
