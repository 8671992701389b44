#ifndef FITNESS_UPDATE_EXIT_STATUS_H_
#define FITNESS_UPDATE_EXIT_STATUS_H_

// The program's exit statuses, named by what they mean; those above 1
// follow sysexits.h.

// Done: every counted student was saved; or a check found nothing; or
// --help, --version, --list, --export or an import did what it was asked.
inline constexpr int kExitOk = 0;
// Not done through to the end: the answers ended, or standard input failed,
// before the last student (or before a dropped CSV file's import was
// confirmed); or a check found only likely mistakes.
inline constexpr int kExitIncomplete = 1;
// The arguments are refused (one the program does not take, two options, an
// option without what it takes), or --redo names a student past the
// roster's count.
inline constexpr int kExitUsage = 64;
// A file holds what the program cannot take: the roster has no count, a
// student line is missing or too short, or it is a UTF-16 file; the results
// file is not this roster's, or the student to redo is not saved yet; a CSV
// file to import is a UTF-16 file, holds refusals, no students or too many.
inline constexpr int kExitDataError = 65;
// A file to read cannot be opened, locked or read: the roster, in every mode
// (also one that is a pipe, a device or a socket; to an import also a
// folder), the results file
// (--resume, --redo, --list, --export), or a CSV file to import (also one
// that is no ordinary file, or that changed while it was read); or the
// folder of a dropped CSV file cannot be entered.
inline constexpr int kExitNoInput = 66;
// A fault of the program itself: a roster it wrote fails its own check.
inline constexpr int kExitSoftware = 70;
// A file cannot be made or replaced: the results file cannot be opened for
// writing, is the roster, a kept copy, a pipe, a device or a socket, or its
// previous contents cannot be kept; a new roster, its temporary or the copy
// of the old one cannot be made, its folder cannot be locked, or the CSV
// file is the roster itself; an export's file cannot be made, is one of the
// program's own files or is no ordinary file.
inline constexpr int kExitCannotCreate = 73;
// A write failed: to the results file or its replacement (also when another
// program replaced the file while a run wrote it), to a roster being
// written, to an export's file, or to standard output (which fails a check,
// and a run that would have ended kExitOk).
inline constexpr int kExitIoError = 74;
// A file is in use: another run of the program holds the results file or
// the roster, or is writing a roster or an export's file; or another program
// has the results file or an export's file open (Windows).
inline constexpr int kExitInUse = 75;

#endif  // FITNESS_UPDATE_EXIT_STATUS_H_
