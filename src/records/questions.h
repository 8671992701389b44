#ifndef FITNESS_UPDATE_QUESTIONS_H_
#define FITNESS_UPDATE_QUESTIONS_H_

// The questions of a student's turn: each asked, its answer read.

#include <cstdint>
#include <string>
#include <string_view>

#include "console.h"

// The sit-ups question, which male and female students are both asked.
inline constexpr char kSitupsPrompt[] = "Enter no of situps in  1 minute :";

// The operator's answers. Each function writes `prompt` to console.out (no
// line end), makes sure it is shown before a read that waits for the
// operator (a flush now, unless console.in shows console.out before such a
// read, see connect_dialogue), reads the answer from console.in and returns
// whether an answer was obtained. False means the input ended (or failed)
// before one; `answer` may then have been emptied (a line) or left unchanged
// (a number). Each sets console.answer_on_prompt_line: whether the answer is
// the rest of the line that answered the question before; at a terminal a
// report about such an answer starts with a line end, as nothing typed ended
// its prompt's line.

// The rest of the input line, without its line end, blanks included.
[[nodiscard]] bool ask_line(Console& console, std::string_view prompt,
                            std::string& answer);

// A whole number (see read_whole_number), its digits on the line of its sign
// ("-" alone on a line is no whole number), which must be followed by white
// space or the end of the input. After the number one character is taken and
// dropped, normally the line end; when it is a blank or a tab, the blanks and
// tabs after it and then a line end are taken too. What else stands on the
// line stays for the next question ("8 30" answers two). An answer that is no
// whole number ("abc", or digits with something stuck to them: "1O",
// "10:05"), or out of range, is reported on console.err with the rest of its
// line, which is dropped, and the question is asked again; an out-of-range
// answer that the end of the input cuts short is reported before false is
// returned.
[[nodiscard]] bool ask_whole_number(Console& console, std::string_view prompt,
                                    std::int32_t& answer);

#endif  // FITNESS_UPDATE_QUESTIONS_H_
