/*
 * Words the program's messages: report() writes one prefixed line and flushes it, and the other
 * functions return pieces of text for such lines. Refused answers pass through quote(), so a line
 * end inside one cannot split the message.
 */
#include "message.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "characters.h"

void report(std::ostream& err, std::string_view file, std::string_view reason) {
  err << kMessagePrefix << file << ": " << reason << std::endl;
}

std::string_view without_trailing_blanks(std::string_view text) {
  // Text that is empty or all blanks gives npos and so an empty view; "ab  " gives end 1 and keeps
  // 2 bytes.
  std::size_t end = text.find_last_not_of(' ');
  return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

void report(std::ostream& err, std::string_view text) {
  err << kMessagePrefix << text << std::endl;
}

std::string quote(std::string_view text) {
  constexpr std::size_t kLongest = 60;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string result = "\"";
  // The limit counts bytes before escaping: 60 tabs come out as 120 characters.
  for (char c : text.substr(0, kLongest)) {
    auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        result += "\\\\";
        break;
      case '"':
        result += "\\\"";
        break;
      case '\n':
        result += "\\n";
        break;
      case '\r':
        result += "\\r";
        break;
      case '\t':
        result += "\\t";
        break;
      default:
        // Compared as unsigned, bytes from 0x80 up, as in UTF-8 letters, pass through unchanged;
        // 0x1b becomes \x1b.
        if (byte < 0x20 || byte == 0x7f) {
          result += "\\x";
          result += kHex[byte >> 4];
          result += kHex[byte & 0xf];
        } else {
          result += c;
        }
    }
  }
  if (text.size() > kLongest) result += "...";
  result += '"';
  return result;
}

std::string counted(long long number, std::string_view noun) {
  std::string text = std::to_string(number) + " ";
  text.append(noun);
  // Zero takes the plural too: "0 students".
  if (number != 1) text += 's';
  return text;
}

bool took_digits(std::string_view taken) {
  return std::any_of(taken.begin(), taken.end(),
                     [](char c) { return is_digit(c); });
}

std::string not_a_whole_number(std::string_view answer) {
  return quote(answer) + " is not a whole number";
}

std::string why_not_whole_number(std::string_view taken,
                                 std::string_view rest) {
  std::string answer(taken);
  answer.append(rest);
  // "abc" has no digit in `taken`, so it is no number; once digits were taken, the refusal is put
  // down to the range.
  if (!took_digits(taken)) return not_a_whole_number(answer);
  using Limits = std::numeric_limits<std::int32_t>;
  return quote(answer) + " is out of range (" + std::to_string(Limits::min()) +
         " to " + std::to_string(Limits::max()) + ")";
}
