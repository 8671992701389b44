#ifndef FITNESS_UPDATE_CONSOLE_H_
#define FITNESS_UPDATE_CONSOLE_H_

#include <cstdint>
#include <ostream>
#include <string_view>

#include "text_input.h"
#include "text_output.h"

// The streams of the operator's dialogue: answers come from `in`, prompts go
// to `out`, complaints about answers to `err`. `out_file`, when given, is the
// descriptor stream that `out` is, so that a failed write can say why.
// `typed` says that a person types the answers at a terminal or a console:
// only then are slips named and an empty count answer asked again.
// `names_in_utf8` says that `out` is a terminal that shows UTF-8, where a
// name in Windows-1252 is shown converted. `student` is the number of the
// student being asked, for the advice of a slip.
struct Console {
  Text_input& in;
  std::ostream& out;
  std::ostream& err;
  const Text_output* out_file = nullptr;
  bool typed = false;
  bool names_in_utf8 = false;
  std::int32_t student = 0;
  // Whether the answer being taken is the rest of a line that answered the
  // question before (the ask functions of questions.h tell): no line end was
  // typed after its prompt, so a note about it starts a line of its own.
  bool answer_on_prompt_line = false;

  // Why the write to `out` failed; none when none failed or `out_file` is
  // not given.
  platform::Error out_error() const {
    return out_file != nullptr ? out_file->error() : platform::Error{};
  }

  // Flushes `out`; then, when a prompt stands waiting on the last line of
  // standard output, writes a line end to `stream`, so that what `stream`
  // says next starts a line of its own. Nothing else changes.
  void new_line_if_prompt_open(std::ostream& stream) const;
};

// Writes `text` to `out` as out.write() does, the same bytes and states;
// while `out` is good, tied to nothing and not unit-buffered (the dialogue's
// usual state) straight into its buffer, without a sentry's cost.
void put_text(std::ostream& out, std::string_view text);

// Makes `out` reach the screen exactly when someone may be waiting for it:
// `in` flushes it before each read that would wait (see
// Text_inbuf::show_before_wait), and `err` flushes it before each write, so
// that a message shared with the dialogue on one terminal or file stands
// after the prompt it answers. Otherwise `out` goes out when its buffer is
// full and when the program flushes it (before a stop line and at the end).
void connect_dialogue(Text_input& in, std::ostream& out, std::ostream& err);

// Standard input, output and error, connected as connect_dialogue() does,
// `typed` when standard input is a terminal or a console, `names_in_utf8`
// when standard output is a terminal that shows UTF-8. Standard output is
// flushed when the program ends normally.
Console& standard_console();

// Makes text typed at a Windows console saved in the encoding of the
// roster's names, told by `name`: UTF-8 when it is UTF-8 with a byte above
// 127, the ANSI code page when it is not UTF-8; a plain ASCII name keeps
// the choice made before (UTF-8 at the start). So one results file holds
// one encoding.
void type_in_encoding_of(std::string_view name);

#endif  // FITNESS_UPDATE_CONSOLE_H_
