#ifndef FITNESS_UPDATE_DISPATCH_H_
#define FITNESS_UPDATE_DISPATCH_H_

#include "command_line.h"
#include "console.h"

// Does what `command` (not refused) asks on `console`: the mode of its
// option with what the option took, and returns the exit status.
int dispatch(const Command& command, Console& console);

#endif  // FITNESS_UPDATE_DISPATCH_H_
