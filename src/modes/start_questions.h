#ifndef FITNESS_UPDATE_START_QUESTIONS_H_
#define FITNESS_UPDATE_START_QUESTIONS_H_

#include <cstdint>

#include "console.h"
#include "roster_mistakes.h"

// What a person at a terminal or console is asked before the first student,
// never a script: whether to go on with a roster that looks mistaken,
// whether to go on with an unfinished run, and whether to start a new week
// over a file that holds the whole class.

// Lists the roster's likely mistakes on console.err, one line each, and asks
// on console.out to go on. Returns false when the answers ended instead.
[[nodiscard]] bool go_on_with_roster(Console& console,
                                     const Roster_findings& findings);

enum class Restart { kGoOn, kStartAgain, kAnswersEnded };

// Says that stud_rec.dat holds `saved` of `count` students of an unfinished
// run, written at `written` (seconds since 1970, UTC), and asks until the
// answer is Enter (or y, yes: go on from the next student) or n, no (start
// the class again), or the answers end.
[[nodiscard]] Restart ask_to_go_on(Console& console, std::int32_t saved,
                                   std::int32_t count, std::int64_t written);

// Says that stud_rec.dat holds the whole class of `count` students, written
// at `written`, and asks until the answer is Enter (or y, yes): true, start
// a new week over it. False when the answers ended (Ctrl-C ends the program
// as anywhere else).
[[nodiscard]] bool start_new_week(Console& console, std::int32_t count,
                                  std::int64_t written);

#endif  // FITNESS_UPDATE_START_QUESTIONS_H_
