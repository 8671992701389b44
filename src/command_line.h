#ifndef FITNESS_UPDATE_COMMAND_LINE_H_
#define FITNESS_UPDATE_COMMAND_LINE_H_

#include <string>
#include <vector>

#include "console.h"

// The program as started with `arguments` (those after its name): no
// argument runs the update; --resume resumes it; --redo N asks student N
// again; --import FILE writes the roster from a CSV file; --check checks the
// roster; --help (-h, and /? on Windows) and --version write their text to
// console.out. Anything else, or more than one option, is refused with
// kExitUsage and one line on console.err before anything else is done.
//
// A failed write to console.out is reported once at the end; it makes the
// status kExitIoError where it would have been kExitOk, and always for
// --check, whose findings would be lost. A stop keeps its own status.
//
// Last, when the program has a console window of its own (Windows, started
// from Explorer), asks for Enter on console.out and waits for a line from
// standard input, so that the window does not close before it is read.
// Returns the exit status.
int fitness_update(const std::vector<std::string>& arguments, Console& console);

#endif  // FITNESS_UPDATE_COMMAND_LINE_H_
