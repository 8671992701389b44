#include "answers.h"

#include "message.h"
#include "whole_number.h"

namespace {

bool is_blank(int c) { return c == ' ' || c == '\t'; }

// Drops the character after a number; after a blank or a tab, also the
// blanks and tabs that follow and the line end after them.
void drop_after_number(std::istream& in) {
  if (!is_blank(in.get())) return;
  int c = in.peek();
  while (is_blank(c)) {
    in.get();
    c = in.peek();
  }
  if (c == '\n') in.get();
}

}  // namespace

bool ask_line(Console& console, const char* prompt, std::string& answer) {
  console.out << prompt;
  return !std::getline(console.in, answer).fail();
}

bool ask_whole_number(Console& console, const char* prompt,
                      std::int32_t& answer) {
  for (;;) {
    console.out << prompt;
    std::string taken;
    if (read_whole_number(console.in, answer, &taken)) {
      drop_after_number(console.in);
      return true;
    }
    if (console.in.eof() || console.in.bad()) return false;
    console.in.clear();
    std::string rest;
    std::getline(console.in, rest);
    report(console.err, kStandardInputName, why_not_whole_number(taken, rest));
  }
}
