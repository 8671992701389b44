/*
 * Builds the one set of standard streams and ties them together, so that prompts, answers and
 * complaints keep their order.
 */
#include "console.h"

#include "platform.h"
#include "text_output.h"

void connect_dialogue(Text_input& in, std::ostream& out, std::ostream& err) {
  in.tie(nullptr);
  in.show_before_wait(&out);
  err.tie(&out);
}

Console& standard_console() {
  static Text_input in(platform::kStandardInput);
  static Text_output out(platform::kStandardOutput);
  static Text_output err(platform::kStandardError);
  // Runs once, on the first call, after the three streams it refers to exist.
  static Console console = [] {
    connect_dialogue(in, out, err);
    return Console{in, out, err, &out};
  }();
  return console;
}
