#ifndef FITNESS_UPDATE_CONSOLE_H_
#define FITNESS_UPDATE_CONSOLE_H_

#include <ostream>

#include "text_input.h"

// The streams of the operator's dialogue: answers come from `in`, prompts go
// to `out`, complaints about answers to `err`.
struct Console {
  Text_input& in;
  std::ostream& out;
  std::ostream& err;
};

// Standard input, output and error. Standard input is tied to standard
// output, so whatever was written is flushed before each read while the input
// is good. Standard output is flushed when the program ends normally.
Console& standard_console();

#endif  // FITNESS_UPDATE_CONSOLE_H_
