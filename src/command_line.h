#ifndef FITNESS_UPDATE_COMMAND_LINE_H_
#define FITNESS_UPDATE_COMMAND_LINE_H_

#include <string>
#include <vector>

#include "console.h"

// The program as started with `arguments` (those after its name): no
// argument runs the update; --resume resumes it; --check checks the roster;
// --help and --version write their text to console.out. Any other argument,
// or more than one, is refused with kExitUsage before anything else is
// done. A failed write to console.out is reported once at the end and makes
// the status kExitWriteFailed where it would have been kExitOk. Returns the
// exit status.
int fitness_update(const std::vector<std::string>& arguments, Console& console);

#endif  // FITNESS_UPDATE_COMMAND_LINE_H_
