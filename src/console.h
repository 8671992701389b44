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

  // The platform's error number of the write to `out` that failed, or 0
  // when none failed or `out_file` is not given.
  int out_error() const { return out_file != nullptr ? out_file->error() : 0; }
};

// Makes `out` reach the screen exactly when someone may be waiting for it:
// `in` flushes it before each read that would wait (see
// Text_inbuf::show_before_wait), and `err` flushes it before each write, so
// that a message shared with the dialogue on one terminal or file stands
// after the prompt it answers. Otherwise `out` goes out when its buffer is
// full and when the program flushes it (before a stop line and at the end).
void connect_dialogue(Text_input& in, std::ostream& out, std::ostream& err);

// Standard input, output and error, connected as connect_dialogue() does.
// Standard output is flushed when the program ends normally.
Console& standard_console();

#endif  // FITNESS_UPDATE_CONSOLE_H_
