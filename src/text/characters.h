#ifndef FITNESS_UPDATE_CHARACTERS_H_
#define FITNESS_UPDATE_CHARACTERS_H_

#include <cstdint>
#include <cstring>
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

// Whether every byte of `text` is printable ASCII, a blank to a tilde: text
// shown as it stands, UTF-8 and free of control bytes. Eight bytes at a time.
inline bool is_printable_ascii(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  const char* at = text.data();
  std::size_t left = text.size();
  for (; left >= 8; at += 8, left -= 8) {
    std::uint64_t x;
    std::memcpy(&x, at, 8);
    // A byte below a blank, or above a tilde (the top bit set after one is
    // added).
    if ((((x - kOnes * 0x20) & ~x) | (x + kOnes) | x) & kHigh) return false;
  }
  for (; left > 0; ++at, --left) {
    if (static_cast<unsigned char>(*at) - 0x20u > 0x5eu) return false;
  }
  return true;
}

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
