#ifndef FITNESS_UPDATE_MESSAGE_H_
#define FITNESS_UPDATE_MESSAGE_H_

#include <ostream>
#include <string>
#include <string_view>

#include "file_names.h"

// What every message on standard error starts with.
inline constexpr std::string_view kMessagePrefix = "fitness_update: ";

// Why a file that another run holds is refused.
inline constexpr std::string_view kInUse =
    "in use by another run of fitness_update; nothing was changed";

// `text` without the blanks at its end: a padded field as a person reads it.
std::string_view without_trailing_blanks(std::string_view text);

// Writes "fitness_update: FILE: REASON" and a line end to `err`, and flushes.
void report(std::ostream& err, std::string_view file, std::string_view reason);
// Writes "fitness_update: TEXT" and a line end to `err`, and flushes.
void report(std::ostream& err, std::string_view text);

// `text` between double quotes, on one line: a backslash, a double quote and
// control characters are escaped (\\, \", \n, \r, \t, \xHH), and text longer
// than 60 bytes is cut short with "...".
std::string quote(std::string_view text);

// `number` and `noun`, made plural unless the number is 1: "1 student",
// "3 students".
std::string counted(long long number, std::string_view noun);

// Whether a whole-number read that consumed `taken` took any digit.
bool took_digits(std::string_view taken);

// `answer` quoted, followed by " is not a whole number".
std::string not_a_whole_number(std::string_view answer);

// Why an answer that a whole-number read refused is no whole number, with the
// answer quoted: `taken` is what the read consumed, `rest` the rest of its
// line. Out of range when the read took digits, not a whole number otherwise.
std::string why_not_whole_number(std::string_view taken, std::string_view rest);

#endif  // FITNESS_UPDATE_MESSAGE_H_
