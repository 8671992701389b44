// The words of messages: quoting, advice, the program as started.

#include "message.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "characters.h"
#include "platform.h"
#include "whole_number.h"

// Builds the sentences the operator reads: outside text made fit for one line, the command that
// runs the program again, and the reasons an answer is refused. Both forms of report(), and
// quote(), show their text through escaped(). Commands grow in layers, command() inside
// typed_command() inside advice(), from file-wide state that set_started_as() fills. Until that is
// called, advice() gives fitness_update between single quotes. For a refused answer, ask_again()
// adds the guess of likely_slip() to the reason.
void report(std::ostream& err, std::string_view file, std::string_view reason) {
  if (file.empty()) {
    report(err, reason);
    return;
  }
  err << kMessagePrefix << escaped(file) << ": " << escaped(reason)
      << std::endl;
}

void report(std::ostream& err, std::string_view text) {
  err << kMessagePrefix << escaped(text) << std::endl;
}

std::string escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  auto is_control = [](char c) {
    // Where char is signed, a byte such as 0xE9 would be negative and pass for a control
    // character; as unsigned it is 233 and stays.
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  };
  if (std::none_of(text.begin(), text.end(), is_control)) {
    return std::string(text);  // most texts: nothing to show otherwise
  }
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\n':
        result += "\\n";
        break;
      case '\r':
        result += "\\r";
        break;
      case '\t':
        result += "\\t";
        break;
      case '\x1a':
        result += "<Ctrl-Z>";
        break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          result += "\\x";
          // The high half of the byte, then the low: 0x1b becomes \x1b.
          result += kHex[byte >> 4];
          result += kHex[byte & 0xf];
        } else {
          result += c;
        }
    }
  }
  return result;
}

std::string quote(std::string_view text) {
  constexpr std::size_t kLongest = 60;
  // The cut comes before the escaping, so the limit counts bytes of `text`: 60 line feeds still
  // show as 120 characters.
  std::string result = "\"" + escaped(text.substr(0, kLongest));
  if (text.size() > kLongest) result += "...";
  result += '"';
  return result;
}

namespace {

constexpr std::string_view kProgram = "fitness_update";

// The program's part of a command, as set_started_as() made it.
std::string& started_as() {
  static std::string name(kProgram);
  return name;
}

// What advice puts before the command: how a new Command Prompt gets to
// the class folder, or nothing.
std::string& to_the_folder() {
  static std::string text;
  return text;
}

// Whether advice is given bare, as cmd takes it (it would keep quotes as
// part of the command), rather than between single quotes.
bool bare_advice = false;

// How to go on after a stop, as set_started_as() made it.
std::string& go_on() {
  static std::string text = "run " + advice("--resume");
  return text;
}

// `text` between double quotes when it holds a blank, as cmd needs it.
std::string as_typed(std::string_view text) {
  std::string typed(text);
  if (typed.find_first_of(" \t") != std::string::npos)
    typed = '"' + typed + '"';
  return typed;
}

}  // namespace

void set_started_as(std::string_view program) {
  // Made here, not first in an interrupt handler.
  started_as();
  to_the_folder();
  go_on();
  set_started_as(program, Desk{platform::traits().advice_as_started,
                               platform::console_window_of_its_own(),
                               platform::console_window_of_its_own()
                                   ? platform::current_folder()
                                   : std::string(),
                               platform::traits().folder_separators});
}

// Works in two stages: first the defaults, which stand when not on Windows or without a program
// path, then the Windows forms. With the program C:\4B\fitness_update.exe in its own window and
// the folder C:\4B, advice becomes cd /d "C:\4B" && fitness_update.exe with its options.
void set_started_as(std::string_view program, const Desk& desk) {
  started_as() = kProgram;
  to_the_folder().clear();
  bare_advice = desk.windows;
  // advice() reads the three values set above, so this must follow them.
  go_on() = "run " + advice("--resume");
  if (!desk.windows || program.empty()) return;
  const platform::Path_parts parts =
      platform::split_path(program, desk.folder_separators);
  started_as() = as_typed(program);
  if (desk.window_of_its_own && !desk.folder.empty()) {
    // A new Command Prompt opens in the user's folder, not in this one.
    to_the_folder() = "cd /d \"" + desk.folder + "\" && ";
    std::string_view folder = parts.folder;
    // The folder part ends in its separator, which must go before the comparison with desk.folder.
    if (!folder.empty()) folder.remove_suffix(1);
    if (platform::same_file_name(folder, desk.folder)) {
      started_as() = as_typed(parts.name);
    }
  }
  if (desk.window_of_its_own) {
    go_on() = "start " + std::string(parts.name) + " again";
  } else {
    // Built again because started_as() has changed since the default was made.
    go_on() = "run " + advice("--resume");
  }
}

std::string command(std::string_view options) {
  std::string text = started_as();
  if (!options.empty()) {
    text += ' ';
    text.append(options);
  }
  return text;
}

std::string typed_command(std::string_view options) {
  return to_the_folder() + command(options);
}

std::string advice(std::string_view options) {
  std::string typed = typed_command(options);
  return bare_advice ? typed : "'" + typed + "'";
}

// The view points into the stored string, so a later set_started_as() makes it stale.
std::string_view go_on_advice() { return go_on(); }

std::string counted(long long number, std::string_view noun) {
  std::string text = std::to_string(number) + " ";
  text.append(noun);
  // Zero takes the plural too, "0 students"; the noun must be one that forms its plural with a
  // plain s.
  if (number != 1) text += 's';
  return text;
}

std::string not_a_whole_number(std::string_view answer) {
  return quote(answer) + " is not a whole number";
}

std::string why_not_whole_number(std::string_view taken,
                                 std::string_view rest) {
  // The read split the answer in two; joined again, it is quoted as the operator typed it.
  std::string answer(taken);
  answer.append(rest);
  if (!took_digits(taken)) return not_a_whole_number(answer);
  using Limits = std::numeric_limits<std::int32_t>;
  return quote(answer) + " is out of range (" + std::to_string(Limits::min()) +
         " to " + std::to_string(Limits::max()) + ")";
}

// Passes over blanks and one sign, then accepts digits and the four lookalike letters; anything
// else ends the guess. "1Ol" gives " (a letter O for a zero and a letter l for a one?)".
std::string likely_slip(std::string_view answer) {
  std::size_t begin = answer.find_first_not_of(" \t");
  std::size_t end = answer.find_last_not_of(" \t");
  if (begin == std::string_view::npos) return "";
  std::string_view number = answer.substr(begin, end + 1 - begin);
  if (number[0] == '-' || number[0] == '+') number.remove_prefix(1);
  if (number.empty()) return "";
  char zero = 0;
  char one = 0;
  for (char c : number) {
    if (c == 'O' || c == 'o') {
      // The first lookalike of each kind is the one named, so "2Oo" mentions O.
      if (zero == 0) zero = c;
    } else if (c == 'l' || c == 'I') {
      if (one == 0) one = c;
    } else if (!is_digit(c)) {
      return "";
    }
  }
  std::string slips;
  if (zero != 0) slips = std::string("a letter ") + zero + " for a zero";
  if (one != 0) {
    if (!slips.empty()) slips += " and ";
    slips += std::string("a letter ") + one + " for a one";
  }
  // An answer of digits alone reaches here with no slip and adds nothing.
  return slips.empty() ? "" : " (" + slips + "?)";
}

std::string ask_again(std::string_view why, std::string_view answer) {
  std::string text(why);
  return text + likely_slip(answer) + "; type it again";
}
