#ifndef FITNESS_UPDATE_FITNESS_UPDATE_H_
#define FITNESS_UPDATE_FITNESS_UPDATE_H_

#include <string>
#include <vector>

#include "console.h"

// The program as started with `arguments` (those after its name): does what
// they ask (command_line.h); arguments it refuses get kExitUsage and one
// line on console.err before anything else is done.
//
// A failed write to console.out is reported once at the end; it makes the
// status kExitIoError where it would have been kExitOk (a check fails on it
// by itself). A stop keeps its own status.
//
// Last, when the program has a console window of its own (Windows, started
// from Explorer), asks for Enter on console.out and waits for a line from
// standard input, so that the window does not close before it is read.
// Returns the exit status.
int fitness_update(const std::vector<std::string>& arguments, Console& console);

#endif  // FITNESS_UPDATE_FITNESS_UPDATE_H_
