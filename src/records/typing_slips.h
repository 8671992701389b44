#ifndef FITNESS_UPDATE_TYPING_SLIPS_H_
#define FITNESS_UPDATE_TYPING_SLIPS_H_

#include <cstdint>
#include <string_view>

#include "console.h"

// Answers that look like slips of the keyboard, named to the person typing
// them, and only when console.typed: each is saved as typed (a run time is
// never parsed, a count is read wherever it stands), so nothing is asked
// again and nothing saved changes; one line on console.err says what looks
// wrong and how to correct it with --redo of console.student. With answers
// from a file or a pipe these functions write and read nothing.

// Whether `run_time` is M:SS or MM:SS with seconds below 60.
[[nodiscard]] bool is_run_time(std::string_view run_time);

// After a run time is taken: names one that is not M:SS or MM:SS (an empty
// one, escape bytes of an arrow key, a blank at its end included).
// (Each *_typed function is the work of the one after it, which calls it
// only when console.typed.)
void note_run_time_typed(Console& console, std::string_view run_time);
inline void note_run_time(Console& console, std::string_view run_time) {
  if (console.typed) note_run_time_typed(console, run_time);
}

// After a count (`what`: "chin-ups", "sit-ups") is taken: names one below 0
// or wider than its two columns (it moves the fields after it), or, failing
// that, a second number typed on its line, which answers the next question.
// Looks only at what console.in already holds; reads nothing.
//
// Each note starts a line of its own: after a line end when its answer was
// the rest of the line before (console.answer_on_prompt_line), where no line
// end was typed after the prompt.
void note_count_typed(Console& console, std::string_view what,
                      std::int32_t value);
inline void note_count(Console& console, std::string_view what,
                       std::int32_t value) {
  if (console.typed) note_count_typed(console, what, value);
}

// Before a count is read, after its prompt is written: while the person
// presses Enter on an empty line (blanks and tabs allowed), shows the
// prompt again, so that the program never looks hung. Takes only those
// empty lines; the answer itself is left for the read.
void ask_again_after_empty_lines_typed(Console& console,
                                       std::string_view prompt);
inline void ask_again_after_empty_lines(Console& console,
                                        std::string_view prompt) {
  if (console.typed) ask_again_after_empty_lines_typed(console, prompt);
}

#endif  // FITNESS_UPDATE_TYPING_SLIPS_H_
