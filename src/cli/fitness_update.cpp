// The program as started: parse, dispatch, say a refusal, end well.

#include "fitness_update.h"

#include <limits>
#include <ostream>

#include "command_line.h"
#include "dispatch.h"
#include "exit_status.h"
#include "failure_words.h"
#include "interrupt_ledger.h"
#include "message.h"
#include "platform.h"
#include "stop.h"

namespace {

// A console window that closes with the program would take its last lines
// along: there the program waits for Enter before it ends.
void wait_before_window_closes(Console& console) {
  // A prompt left open there was ended by the echo of the Enter that
  // answered it: the text starts a line of its own as it stands.
  if (!platform::console_window_of_its_own()) return;
  console.out << "Press Enter to close this window." << std::endl;
  if (console.in.good()) {
    console.in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    return;
  }
  // The answers have ended (a Ctrl-Z line, say): ask the console itself.
  char c = 0;
  platform::Error error;
  while (platform::read_some(platform::kStandardInput, &c, 1, &error) == 1 &&
         c != '\n') {
  }
}

}  // namespace

int fitness_update(const std::vector<std::string>& arguments,
                   Console& console) {
  Command command = parse_command_line(arguments);
  int status = kExitUsage;
  if (command.mode != Mode::kRefused) {
    status = dispatch(command, console);
  } else {
    report(console.err, command.usage_error);
  }
  console.out.flush();
  if (console.out.bad()) {
    Failure failed;
    failed.what = Failure::What::kStandardOutputFailed;
    failed.file = "standard output";
    failed.error = console.out_error();
    const Stop stop = stop_of(failed, Interrupt_ledger());
    report(console.err, stop.file, stop.reason);
    if (status == kExitOk) status = kExitIoError;
  }
  wait_before_window_closes(console);
  return status;
}
