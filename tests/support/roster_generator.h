#ifndef FITNESS_UPDATE_ROSTER_GENERATOR_H_
#define FITNESS_UPDATE_ROSTER_GENERATOR_H_

// Rosters made from a seed, for the tests that hold a property over many of
// them, and a model of what a run does with a roster's bytes, written from
// the roster's rules alone.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

class Roster_generator {
 public:
  explicit Roster_generator(std::uint32_t seed) : random_(seed) {}

  // A roster in the form --import writes: a count line of 1 to 6 students
  // with a line feed, then as many student lines of 31 to 33 bytes, every
  // field drawn from hostile bytes (blanks, tabs, control bytes, quotes,
  // separators, formula signs, UTF-8 and Windows-1252 letters, numbers a
  // spreadsheet would change), none holding a line feed and none ending in
  // a carriage return.
  std::string canonical_roster() {
    int count = pick(1, 6);
    std::string roster = std::to_string(count) + "\n";
    for (int i = 0; i < count; ++i) roster += canonical_line() + "\n";
    return roster;
  }

  // Any roster a person or a spreadsheet might leave: blank lines and
  // blanks before the count, a sign and leading zeros, what follows the
  // count on its line, student lines of any length (blank ones among them),
  // too few or too many, CR LF or LF, a last line without its line end.
  std::string any_roster() {
    std::string roster;
    for (int i = pick(0, 2); i > 0; --i) roster += one_of({"\n", " ", "\t"});
    roster += one_of({"", "", "", "+", "-", "0", "- "});
    roster += std::to_string(pick(0, 4));
    std::string line_end = pick(0, 3) == 0 ? "\r\n" : "\n";
    switch (pick(0, 5)) {
      case 0:
        roster += " " + any_line();
        break;
      case 1:
        roster += one_of({" ", "\t", "  ", " \t"});
        break;
      case 2:
        roster += " " + std::string(pick(29, 33), ' ');
        break;
      default:
        break;
    }
    roster += line_end;
    int lines = pick(0, 6);
    for (int i = 0; i < lines; ++i) {
      roster += any_line();
      if (i + 1 < lines || pick(0, 4) > 0) roster += line_end;
    }
    return roster;
  }

  int pick(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random_);
  }

 private:
  std::string one_of(std::initializer_list<const char*> texts) {
    auto at =
        static_cast<std::size_t>(pick(0, static_cast<int>(texts.size()) - 1));
    return *(texts.begin() + at);
  }

  // One byte of a field, seldom a plain letter.
  std::string hostile_piece() {
    switch (pick(0, 14)) {
      case 0:
        return " ";
      case 1:
        return "\t";
      case 2: {
        int control = pick(0, 30);  // any but the line feed
        return std::string(
            1, static_cast<char>(control < '\n' ? control : control + 1));
      }
      case 3:
        return one_of({"\"", ",", ";", "=", "+", "-", "@", "(", "'", "."});
      case 4:
        return one_of({"\xC3\xA9", "\xC3\xBC", "\xE2\x82\xAC", "\xC3\x9F"});
      case 5:
        return std::string(1, static_cast<char>(pick(0x80, 0xFF)));
      case 6:
      case 7:
        return std::string(1, static_cast<char>('0' + pick(0, 9)));
      case 8:
        return one_of({"e", "E", "x", "M", "F", "m", "f"});
      case 9:
        return "\x7f";
      default:
        return std::string(1,
                           static_cast<char>(pick(0, 1) ? 'a' + pick(0, 25)
                                                        : 'A' + pick(0, 25)));
    }
  }

  // `width` bytes from hostile pieces, padded or cut to the width.
  std::string field(std::size_t width) {
    std::string text;
    while (text.size() < width) text += hostile_piece();
    text.resize(width);
    return text;
  }

  std::string name() {
    switch (pick(0, 7)) {
      case 0:
        return std::string(25, ' ');
      case 1:
        return "Ann Lee" + std::string(18, ' ');
      case 2: {
        std::string text = one_of({"=1+2", "+44", "TRUE", "2Pac", "  Lead",
                                   "\"Q\"", "-x", "12:30", "Fern\xE1ndez",
                                   "Jos\xC3\xA9", "=\"\"", "No.", "1"});
        text.resize(25, ' ');
        return text;
      }
      default: {
        std::string text = field(static_cast<std::size_t>(pick(0, 25)));
        text.resize(25, ' ');
        return text;
      }
    }
  }

  std::string sex() {
    switch (pick(0, 5)) {
      case 0:
        return "M";
      case 1:
        return "F";
      default:
        return field(1);
    }
  }

  std::string decimal() {
    switch (pick(0, 4)) {
      case 0:
        return one_of({"1.6  ", "12.50", "1e2  ", "1,5  ", "     ", "-0   ",
                       "+3   ", ".5   ", " 1.6 ", "  1.6", "-2.5 ", "12.5 ",
                       "INF  ", "4e38 ", "007  ", "1.   "});
      case 1: {
        std::string text = std::to_string(pick(0, 999));
        text.resize(5, ' ');
        return text;
      }
      default:
        return field(5);
    }
  }

  std::string integer() {
    switch (pick(0, 4)) {
      case 0:
        return one_of({"15", "7 ", "07", "+4", "-3", "  ", " 7", "", "5", "-0",
                       "1x", "x1", "00"});
      case 1:
        return std::to_string(pick(0, 99)).substr(0, 2);
      default:
        return field(static_cast<std::size_t>(pick(0, 2)));
    }
  }

  std::string canonical_line() {
    for (;;) {
      std::string line = name() + sex() + decimal() + integer();
      if (line.back() != '\r') return line;
    }
  }

  // A line of any length: a student line, a short one, a blank one, a long
  // one.
  std::string any_line() {
    switch (pick(0, 7)) {
      case 0:
        return "";
      case 1:
        return std::string(static_cast<std::size_t>(pick(1, 40)), ' ');
      case 2:
        return "Ann Lee                  F1.6" +
               std::string(static_cast<std::size_t>(pick(0, 1)), ' ');
      case 3:
        return canonical_line() + one_of({"", "  notes", "\tx"});
      default: {
        std::string line = "Bob Lim                  M12.5007";
        line.resize(static_cast<std::size_t>(pick(28, 36)), 'z');
        return line;
      }
    }
  }

  std::mt19937 random_;
};

// Whether a run over `roster` goes through to its end, from the roster's
// rules alone: white space (line ends included) before the count, a sign
// and white space after it, digits in the 32-bit range; one character after
// the count dropped; then, for a positive count, that many lines (CR LF
// read as LF), each of at least 31 characters.
// A roster whose first line holds a NUL byte is taken for one saved as
// UTF-16 and refused.
// With `lines`, the student lines a run reads go there.
inline bool run_goes_through(std::string_view bytes,
                             std::vector<std::string>* lines = nullptr) {
  if (bytes.substr(0, bytes.find_first_of("\n\r")).find('\0') !=
      std::string_view::npos) {
    return false;
  }
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      continue;
    }
    text += bytes[i];
  }
  auto white = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
           c == '\r';
  };
  std::size_t at = 0;
  while (at < text.size() && white(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
    while (at < text.size() && white(text[at])) ++at;
  }
  std::int64_t value = 0;
  std::size_t digits = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
    if (value > 2147483648LL) return false;
    ++digits;
  }
  if (digits == 0) return false;
  if (negative) value = -value;
  if (value > 2147483647LL) return false;
  if (at < text.size()) ++at;  // the character after the count
  for (std::int64_t student = 1; student <= value; ++student) {
    if (at >= text.size()) return false;  // no line left
    std::size_t end = text.find('\n', at);
    std::size_t length = (end == std::string::npos ? text.size() : end) - at;
    if (length < 31) return false;
    if (lines != nullptr) lines->push_back(text.substr(at, length));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return true;
}

// The roster that --import writes for the class of `bytes`, a roster that a
// run goes through: its count, then the columns 1-33 of each student line
// a run reads, each line ended by a line feed.
inline std::string as_imported(std::string_view bytes) {
  std::vector<std::string> lines;
  if (!run_goes_through(bytes, &lines)) return "";
  std::string roster = std::to_string(lines.size()) + "\n";
  for (const std::string& line : lines) roster += line.substr(0, 33) + "\n";
  return roster;
}

#endif  // FITNESS_UPDATE_ROSTER_GENERATOR_H_
