#include "console.h"

#include "platform.h"
#include "text_output.h"

Console& standard_console() {
  static Text_input in(platform::kStandardInput);
  static Text_output out(platform::kStandardOutput);
  static Text_output err(platform::kStandardError);
  static Console console = [] {
    in.tie(&out);
    return Console{in, out, err, &out,
                   platform::is_terminal(platform::kStandardInput)};
  }();
  return console;
}
