// Answers that look like slips of the keyboard, told to the person typing.

#include "typing_slips.h"

#include <streambuf>
#include <string>

#include "characters.h"
#include "message.h"
#include "studrec.h"

namespace {

// How a slip is put right: ask the student again.
std::string redo(const Console& console) {
  return typed_command("--redo " + std::to_string(console.student)) +
         " corrects it";
}

std::string correction(const Console& console) {
  return "saved as typed (" + redo(console) + ")";
}

// A slip's line on console.err, which starts a line of its own: after a line
// end when its answer stood on the prompt's line (typed on the line before).
void note(const Console& console, const std::string& text) {
  if (console.answer_on_prompt_line) console.err << '\n';
  report(console.err, text);
}

}  // namespace

bool is_run_time(std::string_view run_time) {
  std::size_t colon = run_time.find(':');
  if (colon != 1 && colon != 2) return false;
  if (run_time.size() != colon + 3) return false;
  for (std::size_t i = 0; i < run_time.size(); ++i) {
    if (i != colon && !is_digit(run_time[i])) return false;
  }
  return run_time[colon + 1] < '6';
}

void note_run_time_typed(Console& console, std::string_view run_time) {
  if (is_run_time(run_time)) return;
  note(console,
       "run time " + quote(run_time) + " is not MM:SS; " + correction(console));
}

void note_count_typed(Console& console, std::string_view what,
                      std::int32_t value) {
  const std::string number = std::to_string(value);
  const std::string named = std::string(what) + " " + number + " is ";
  const std::string wider =
      "wider than " + std::to_string(Studrec::kCountWidth) + " columns";
  const bool wide = number.size() > Studrec::kCountWidth;
  if (value < 0) {
    note(console,
         named + "below 0 (a minus typed by mistake?)" +
             (wide ? "; it is also " + wider + " and moves the fields after it"
                   : "") +
             "; " + correction(console));
    return;
  }
  if (wide) {
    note(console, named + wider + " and moves the fields after it; " +
                      correction(console));
    return;
  }
  // What stands on the line after the number, when the read already holds
  // it: the byte taken after the number shows whether it was a blank.
  std::streambuf& in = *console.in.rdbuf();
  if (in.in_avail() <= 0) return;
  int next = in.sgetc();
  if (!is_digit(next) && next != '+' && next != '-') return;
  int before = in.sungetc();
  if (before == std::char_traits<char>::eof()) return;
  in.sbumpc();
  if (!is_blank(before)) return;
  note(console, std::string(what) + " " + number +
                    " and a second number were typed on one line; " + number +
                    " is saved as the " + std::string(what) +
                    " and the second answers the next question (" +
                    redo(console) + ")");
}

void ask_again_after_empty_lines_typed(Console& console,
                                       std::string_view prompt) {
  std::streambuf& in = *console.in.rdbuf();
  for (;;) {
    console.out.flush();
    int c = in.sgetc();
    while (is_blank(c)) c = in.snextc();
    if (c != '\n') return;
    in.sbumpc();
    console.out << prompt;
  }
}
