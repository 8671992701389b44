#ifndef FITNESS_UPDATE_MESSAGE_H_
#define FITNESS_UPDATE_MESSAGE_H_

#include <ostream>
#include <string>
#include <string_view>

// The name that standard input goes by in messages.
inline constexpr std::string_view kStandardInputName = "standard input";

// Writes "fitness_update: FILE: REASON" and a line end to `err`, and flushes.
void report(std::ostream& err, std::string_view file, std::string_view reason);

// `text` between double quotes, cut short with "..." when it is long.
std::string quoted(std::string_view text);

// Why `text`, which a whole-number read refused, is no answer: out of range
// when it holds a digit, not a whole number otherwise. `text` comes quoted.
std::string why_not_whole_number(std::string_view text);

#endif  // FITNESS_UPDATE_MESSAGE_H_
