#ifndef FITNESS_UPDATE_CONSOLE_H_
#define FITNESS_UPDATE_CONSOLE_H_

#include <ostream>

#include "text_input.h"
#include "text_output.h"

// The streams of the operator's dialogue: answers come from `in`, prompts go
// to `out`, complaints about answers to `err`. `out_file`, when given, is the
// descriptor stream that `out` is, so that a failed write can say why.
struct Console {
  Text_input& in;
  std::ostream& out;
  std::ostream& err;
  const Text_output* out_file = nullptr;
  // Whether a person types the answers (standard input is a terminal or a
  // console), who may be told and asked more than a script.
  bool at_terminal = false;

  // The platform's error number of the write to `out` that failed, or 0
  // when none failed or `out_file` is not given.
  int out_error() const { return out_file != nullptr ? out_file->error() : 0; }
};

// Standard input, output and error. Standard input is tied to standard
// output, so whatever was written is flushed before each read while the input
// is good. Standard output is flushed when the program ends normally.
Console& standard_console();

#endif  // FITNESS_UPDATE_CONSOLE_H_
