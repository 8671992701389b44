#ifndef FITNESS_UPDATE_FAILURE_WORDS_H_
#define FITNESS_UPDATE_FAILURE_WORDS_H_

// Every way the program can fail: its exit status and its words.

#include <string>
#include <string_view>

#include "console.h"
#include "failure.h"
#include "interrupt_ledger.h"
#include "stop.h"

// The exit status that `failure` ends the program with (exit_status.h). A
// file that another program holds open (Windows) ends it as in use,
// whatever failed.
int exit_status(const Failure& failure);

// The stop that says `failure`: its status, its file, and its sentence
// followed by what `ledger` tells was or was not changed, said as `said`
// tells (see Stop_messages).
Stop stop_of(const Failure& failure, const Interrupt_ledger& ledger,
             Stop::Said said = Stop::Said::kAlone);

// The reason of `failure` as stop_of() words it, without what a ledger
// would add of the files ("; nothing was changed"): for a message that
// tells of one file among others, as --history's rows do.
std::string words_alone(const Failure& failure);

// Why a count line holds no count, from what the count's read took and
// what followed it on its line: "student count \"x3\" is not a whole
// number"; "" when both are empty (a roster of white space only).
std::string no_count_words(std::string_view taken, std::string_view rest);

// `stop` as it is said: when it carries a service's failure, the stop of
// that failure (stop_of()), said as `stop` says it; otherwise `stop`.
Stop worded(const Stop& stop, const Interrupt_ledger& ledger);

// Flushes the dialogue on console.out, says `stop` (worded() with `ledger`)
// on console.err in one line, "fitness_update: FILE: REASON", and returns
// its status: how a mode that keeps no run's progress ends on a stop.
int say_stop(Console& console, const Stop& stop,
             const Interrupt_ledger& ledger = Interrupt_ledger());

#endif  // FITNESS_UPDATE_FAILURE_WORDS_H_
