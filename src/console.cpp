#include "console.h"

#include <unistd.h>

#include <iostream>

#include "text_output.h"

Console& standard_console() {
  static Text_input in(STDIN_FILENO);
  static Text_output out(STDOUT_FILENO);
  static Console console = [] {
    in.tie(&out);
    return Console{in, out, std::cerr};
  }();
  return console;
}
