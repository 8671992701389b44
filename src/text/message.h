#ifndef FITNESS_UPDATE_MESSAGE_H_
#define FITNESS_UPDATE_MESSAGE_H_

// The words of messages on standard error and in advice.

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "file_names.h"

// What every message on standard error starts with.
inline constexpr std::string_view kMessagePrefix = "fitness_update: ";

// Why a file that another program holds open without sharing it (as a
// spreadsheet holds what it shows, on Windows) is refused, whatever reads or
// writes it.
inline constexpr std::string_view kOpenElsewhere =
    "open in another program; close it there and start again";

// `text` without the blanks at its end: a padded field as a person reads it.
// Inline, and a name's padding eight blanks at a time, since --list and
// --export take it for every cell.
inline std::string_view without_trailing_blanks(std::string_view text) {
  std::size_t end = text.size();
  while (end >= 8 && text.compare(end - 8, 8, "        ") == 0) end -= 8;
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}
// `text` without the blanks at either end.
inline std::string_view trimmed(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && text[begin] == ' ') ++begin;
  return without_trailing_blanks(text.substr(begin));
}

// Writes "fitness_update: FILE: REASON" (or "fitness_update: REASON" when
// FILE is empty, for a reason that names its files itself) and a line end to
// `err`, and flushes. FILE and REASON are shown through escaped().
void report(std::ostream& err, std::string_view file, std::string_view reason);
// Writes "fitness_update: TEXT" and a line end to `err`, and flushes; TEXT
// is shown through escaped().
void report(std::ostream& err, std::string_view text);

// `text` on one line, as it was typed: only control characters are escaped
// (\n, \r, \t, \xHH) and Ctrl-Z is named (<Ctrl-Z>); every other byte stays.
// The one way in which text from a file, an answer or an argument reaches a
// screen: quote() and report() show through it.
std::string escaped(std::string_view text);

// escaped(`text`) between double quotes; text longer than 60 bytes is cut
// short with "...".
std::string quote(std::string_view text);

// How the operator started the program (the program's path as given on the
// command line), for advice that names a command: kept on Windows, where
// that is what works where it was typed; POSIX advice says "fitness_update".
// Call once, before any message.
void set_started_as(std::string_view program);

// Where the program runs, as set_started_as() tells it for advice: on
// Windows or not, in a console window of its own (started from Explorer,
// where no prompt is in the class folder) or not, the class folder, and
// the characters that end a folder's name in the program's path.
struct Desk {
  bool windows = false;
  bool window_of_its_own = false;
  std::string folder;
  std::string_view folder_separators = "/";
};
// set_started_as() for `desk` instead of the platform's own.
void set_started_as(std::string_view program, const Desk& desk);

// The command that runs the program with `options` ("--resume") where the
// operator typed the last one: "fitness_update --resume" on POSIX; on
// Windows the program as started, between double quotes when it holds a
// blank: "C:\fitness_update\fitness_update.exe --resume".
std::string command(std::string_view options);

// The command as the operator types it to run the program with `options`
// in this folder: command(`options`), on Windows for a program in a window
// of its own preceded by the way to its folder, for a new Command Prompt
// opens elsewhere: cd /d "C:\Users\Ann\4B" && fitness_update.exe --resume
// (the program by its file name when it is in that folder). Every piece of
// advice names the program through it.
std::string typed_command(std::string_view options);

// typed_command(`options`) inside a sentence: between single quotes on
// POSIX ("'fitness_update --resume'"); bare on Windows, where cmd would keep
// the quotes as part of the command.
std::string advice(std::string_view options);

// How to go on after a stop: "run " and advice("--resume"), or, for a program
// with a console window of its own (started from Explorer, which takes no
// options, and where starting it again offers to go on), "start
// fitness_update.exe again" with the program's file name. Set by
// set_started_as(); an interrupt may read it.
std::string_view go_on_advice();

// `number` and `noun`, made plural unless the number is 1: "1 student",
// "3 students".
std::string counted(long long number, std::string_view noun);

// `answer` quoted, followed by " is not a whole number".
std::string not_a_whole_number(std::string_view answer);

// Why an answer that a whole-number read refused is no whole number, with the
// answer quoted: `taken` is what the read consumed, `rest` the rest of its
// line. Out of range when the read took digits, not a whole number otherwise.
std::string why_not_whole_number(std::string_view taken, std::string_view rest);

// The likely slip in `answer`, a whole number typed with letters for digits
// (O or o for a zero, l or I for a one): " (a letter O for a zero?)"; empty
// when the answer is no such number.
std::string likely_slip(std::string_view answer);

// A re-ask of `answer`, refused for the reason `why`, in the operator's
// words: `"2O" is not a whole number (a letter O for a zero?); type it
// again`.
std::string ask_again(std::string_view why, std::string_view answer);

#endif  // FITNESS_UPDATE_MESSAGE_H_
