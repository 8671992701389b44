// The operator's answers, asked and read one by one.

#include "questions.h"

#include <string_view>

#include "characters.h"
#include "message.h"
#include "typing_slips.h"
#include "whole_number.h"

namespace {

// Drops the character after a number; after a blank or a tab, also the
// blanks and tabs that follow and the line end after them.
void drop_after_number(Text_input& in) {
  if (!is_blank(in.get_char())) return;
  int c = in.peek_char();
  while (is_blank(c)) {
    in.get_char();
    c = in.peek_char();
  }
  if (c == '\n') in.get_char();
}

// The rest of the current line, which is dropped.
std::string rest_of_line(std::istream& in) {
  in.clear(in.rdstate() & ~std::ios_base::failbit);
  std::string rest;
  std::getline(in, rest);
  return rest;
}

// The usual answer, a few digits and the line end, standing whole in the
// input's buffer while the input is good and tied to nothing: taken as
// read_whole_number() and drop_after_number() take it, in one step. False,
// and nothing taken, for any other.
bool take_plain_number(Text_input& in, std::int32_t& answer) {
  if (!in.good() || in.tie() != nullptr) return false;
  Text_inbuf& buffer = *in.buffer();
  const std::string_view ahead = buffer.ahead();
  std::size_t digits = 0;
  std::int32_t value = 0;
  // Nine digits always fit.
  while (digits < ahead.size() && digits < 9 && is_digit(ahead[digits])) {
    value = value * 10 + (ahead[digits] - '0');
    ++digits;
  }
  if (digits == 0 || digits == ahead.size() || ahead[digits] != '\n') {
    return false;
  }
  buffer.take(digits + 1);
  answer = value;
  return true;
}

// Writes the prompt and makes sure it is shown before the read waits:
// flushed here unless console.in itself flushes console.out before a read
// that would wait (so that a scripted run's prompts go out in blocks).
void show_prompt(Console& console, std::string_view text) {
  put_text(console.out, text);
  if (console.in.shown_before_wait() != &console.out &&
      console.in.tie() != &console.out) {
    console.out.flush();
  }
}

// Whether what `in` holds next is the rest of a line that an answer was
// taken from already: the byte before it, in the buffer, is no line end.
bool rest_of_a_line(std::istream& in) {
  std::streambuf& buffer = *in.rdbuf();
  if (buffer.in_avail() <= 0) return false;
  int before = buffer.sungetc();
  if (before == std::char_traits<char>::eof()) return false;
  buffer.sbumpc();
  return before != '\n';
}

// The prompt, and whether its answer is the rest of the line before.
void ask(Console& console, std::string_view prompt) {
  show_prompt(console, prompt);
  console.answer_on_prompt_line = console.typed && rest_of_a_line(console.in);
}

// Says `text` on console.err, on a line of its own at a terminal when the
// answer stands on its prompt's line.
void say(Console& console, const std::string& text) {
  if (console.typed && console.answer_on_prompt_line) console.err << '\n';
  report(console.err, text);
}

}  // namespace

bool ask_line(Console& console, std::string_view prompt, std::string& answer) {
  ask(console, prompt);
  return console.in.read_line(answer);
}

bool ask_whole_number(Console& console, std::string_view prompt,
                      std::int32_t& answer) {
  for (;;) {
    ask(console, prompt);
    ask_again_after_empty_lines(console, prompt);
    if (take_plain_number(console.in, answer)) return true;
    std::string taken;
    std::int32_t value = 0;
    if (read_whole_number(console.in, value, &taken, After_sign::kSameLine)) {
      // The character the number stopped at (no sentry, no second flush).
      int next = console.in.rdbuf()->sgetc();
      if (next == std::char_traits<char>::eof() || is_white_space(next)) {
        answer = value;
        drop_after_number(console.in);
        return true;
      }
      // Something stuck to the digits ("1O", "10:05"): no whole number.
      std::string answer = taken + rest_of_line(console.in);
      say(console, ask_again(not_a_whole_number(answer), answer));
      continue;
    }
    if (console.in.bad()) return false;
    if (console.in.eof()) {
      // An answer cut short by the end is said only when it is out of range.
      if (took_digits(taken)) {
        say(console, why_not_whole_number(taken, ""));
      }
      return false;
    }
    std::string rest = rest_of_line(console.in);
    say(console, ask_again(why_not_whole_number(taken, rest), taken + rest));
  }
}
