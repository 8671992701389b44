#ifndef FITNESS_UPDATE_CHARACTERS_H_
#define FITNESS_UPDATE_CHARACTERS_H_

#include <string>
#include <string_view>

// The character classes of every read of this program, by byte value and
// independent of any locale. `c` is a byte (0-255) or EOF.

// Blank, tab, line feed, vertical tab, form feed, carriage return.
inline bool is_white_space(int c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Blank or tab: the white space that stays on a line.
inline bool is_blank(int c) { return c == ' ' || c == '\t'; }

inline bool is_digit(int c) { return c >= '0' && c <= '9'; }

// `text` with A-Z as a-z and every other byte as it stands: the one
// case-insensitive compare of options, headings and file endings.
inline std::string ascii_lower_case(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

#endif  // FITNESS_UPDATE_CHARACTERS_H_
