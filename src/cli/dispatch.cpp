// From a parsed command to the mode that does it.

#include "dispatch.h"

#include <ostream>

#include "dropped_file.h"
#include "exit_status.h"
#include "export_csv.h"
#include "history.h"
#include "interrupt_ledger.h"
#include "list_mode.h"
#include "restore.h"
#include "roster_check.h"
#include "roster_import.h"
#include "update_run.h"
#include "version.h"

namespace {

// A check's findings are its output: when they cannot all be written, the
// check failed, whatever it found. It changes nothing, and an interrupt
// says so.
int check(Console& console) {
  Interrupt_ledger nothing_changed;
  Interrupt_ledger::Guard interrupts(nothing_changed);
  int status = check_roster(console);
  console.out.flush();
  return console.out.bad() ? kExitIoError : status;
}

}  // namespace

int dispatch(const Command& command, Console& console) {
  switch (command.mode) {
    case Mode::kRefused:
      break;
    case Mode::kRun:
      return update_run(console);
    case Mode::kResume:
      return update_run(console, Run_request::rest_after_saved());
    case Mode::kRedo:
      return update_run(console, Run_request::one_again(command.student));
    case Mode::kImport:
      return import_roster(console, command.file);
    case Mode::kImportDropped:
      return import_dropped_csv(console, command.file);
    case Mode::kCheck:
      return check(console);
    case Mode::kList:
      return list_results(console, command.results);
    case Mode::kExport:
      return export_results(console, command.file, command.results);
    case Mode::kHistory:
      return list_history(console);
    case Mode::kRestore:
      return restore_results(console, command.file);
    case Mode::kHelp:
      write_help(console.out);
      return kExitOk;
    case Mode::kVersion:
      console.out << "fitness_update " << FITNESS_UPDATE_VERSION << std::endl;
      return kExitOk;
  }
  return kExitUsage;
}
