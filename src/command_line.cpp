#include "command_line.h"

#include <cstdint>
#include <limits>
#include <ostream>
#include <string_view>

#include "characters.h"
#include "exit_status.h"
#include "export_csv.h"
#include "list_mode.h"
#include "message.h"
#include "platform.h"
#include "roster_check.h"
#include "roster_import.h"
#include "update_run.h"
#include "version.h"

namespace {

constexpr std::string_view kUsagePosix =
    "Usage: fitness_update [--resume | --redo N | --import FILE.csv | --check "
    "|\n"
    "                      --list | --export FILE.csv | --help | --version]\n";
constexpr std::string_view kUsageWindows =
    "Usage: fitness_update [--resume | --redo N | --import FILE.csv | --check "
    "|\n"
    "                      --list | --export FILE.csv | --help | /? | "
    "--version]\n";

constexpr std::string_view kAbout =
    "\n"
    "Brings a class roster up to date with the results of a physical-fitness\n"
    "test. Run it in the folder that holds the roster store.dat: it shows\n"
    "each student, asks for the 2.4 km run time, the chin-ups (male students)\n"
    "and the sit-ups, and writes stud_rec.dat, one line per student, each\n"
    "saved as soon as the student is answered. What stud_rec.dat held before\n"
    "is kept in stud_rec.dat~.\n"
    "\n"
    "  --resume           go on after the students already saved in "
    "stud_rec.dat\n"
    "  --redo N           ask student N again and replace that student's "
    "saved line\n"
    "  --import FILE.csv  write store.dat from a spreadsheet's CSV file\n"
    "  --check            check store.dat for mistakes; asks nothing, writes "
    "nothing\n"
    "  --list             show the class, numbered, with the saved results\n"
    "  --export FILE.csv  write the class and its results as a spreadsheet's "
    "CSV file\n";
constexpr std::string_view kHelpOptionPosix =
    "  --help             show this text\n";
constexpr std::string_view kHelpOptionWindows =
    "  --help, /?         show this text\n";

constexpr std::string_view kStatuses =
    "  --version          show the version\n"
    "\n"
    "Exit status:\n"
    "   0  every student saved (--check: nothing found)\n"
    "   1  the answers ended early (--check: only likely mistakes found)\n"
    "  64  an argument it does not take\n"
    "  65  store.dat is malformed or is a UTF-16 file, stud_rec.dat holds "
    "another\n"
    "      roster's results (--resume), or student N is not saved yet "
    "(--redo)\n"
    "  66  store.dat (or the CSV file of --import, or stud_rec.dat for "
    "--redo)\n"
    "      cannot be read\n"
    "  70  a roster written by --import fails its own check (a fault of\n"
    "      fitness_update)\n"
    "  73  stud_rec.dat cannot be written, is store.dat, or its previous\n"
    "      contents cannot be kept in stud_rec.dat~\n"
    "  74  a write to stud_rec.dat or to standard output failed\n"
    "  75  another run of fitness_update is using stud_rec.dat or store.dat;\n"
    "      nothing was changed\n"
    "--list and --export read store.dat and stud_rec.dat as --resume does and\n"
    "stop as it does; --export FILE.csv ends 73 when FILE.csv cannot be made\n"
    "or is one of the files above, 74 when a write to it fails and 75 when\n"
    "another program has it open.\n";

constexpr std::string_view kInterruptsPosix =
    " 130  interrupted by Ctrl-C (SIGINT)\n"
    " 143  terminated (SIGTERM)\n"
    " 129  hung up (SIGHUP)\n"
    "\n"
    "After an interrupt every student answered before it is saved; the stop\n"
    "line says from which student to go on with --resume.\n"
    "\n"
    "More in the manual: man fitness_update\n";
constexpr std::string_view kInterruptsWindows =
    "\n"
    "After a Ctrl-C every student answered before it is saved; the stop line\n"
    "says from which student to go on with --resume.\n"
    "\n"
    "More in the manual: fitness_update.txt, beside fitness_update.exe\n";

constexpr std::string_view kTryHelp = " (try 'fitness_update --help')";

enum class Action {
  kRun,
  kResume,
  kRedo,
  kImport,
  kCheck,
  kHelp,
  kVersion,
  kList,
  kExport
};

// What the command line asks for; `usage_error` holds the message when it
// asks for nothing the program does.
struct Choice {
  Action action = Action::kRun;
  std::int32_t student = 0;  // kRedo
  std::string file;          // kImport, kExport
  std::string usage_error;
};

bool is_help(const std::string& argument) {
  return argument == "--help" || argument == "-h" ||
         (platform::kWindows && argument == "/?");
}

bool is_option(const std::string& argument) {
  return is_help(argument) || argument == "--resume" || argument == "--redo" ||
         argument == "--import" || argument == "--check" ||
         argument == "--version" || argument == "--list" ||
         argument == "--export";
}

// The student number of --redo: decimal digits only, 1 to 2147483647.
[[nodiscard]] bool parse_student_number(const std::string& text,
                                        std::int32_t* number) {
  constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
  if (text.empty()) return false;
  std::int64_t value = 0;
  for (char c : text) {
    if (!is_digit(c)) return false;
    if (value <= kMost) value = value * 10 + (c - '0');
  }
  if (value < 1 || value > kMost) return false;
  *number = static_cast<std::int32_t>(value);
  return true;
}

std::string unexpected(const std::string& argument) {
  std::string quoted = quote(argument);
  return "unexpected argument '" + quoted.substr(1, quoted.size() - 2) +
         "'; it takes none" + std::string(kTryHelp);
}

Choice parse(const std::vector<std::string>& arguments) {
  Choice choice;
  if (arguments.empty()) return choice;
  const std::string& option = arguments[0];
  if (option == "--redo") {
    choice.action = Action::kRedo;
    if (arguments.size() != 2 ||
        !parse_student_number(arguments[1], &choice.student)) {
      choice.usage_error =
          "--redo takes one student number, 1 or more" + std::string(kTryHelp);
    }
    return choice;
  }
  if (option == "--import") {
    choice.action = Action::kImport;
    if (arguments.size() != 2 || arguments[1].empty()) {
      choice.usage_error =
          "--import takes one file name, the CSV file to read" +
          std::string(kTryHelp);
    } else {
      choice.file = arguments[1];
    }
    return choice;
  }
  if (option == "--export") {
    choice.action = Action::kExport;
    if (arguments.size() != 2 || arguments[1].empty()) {
      choice.usage_error =
          "--export takes one file name, the CSV file to write" +
          std::string(kTryHelp);
    } else {
      choice.file = arguments[1];
    }
    return choice;
  }
  if (!is_option(option)) {
    choice.usage_error = unexpected(option);
    return choice;
  }
  if (arguments.size() > 1) {
    choice.usage_error = is_option(arguments[1])
                             ? "give one option at most" + std::string(kTryHelp)
                             : unexpected(arguments[1]);
    return choice;
  }
  choice.action = option == "--resume"    ? Action::kResume
                  : option == "--check"   ? Action::kCheck
                  : option == "--version" ? Action::kVersion
                  : option == "--list"    ? Action::kList
                                          : Action::kHelp;
  return choice;
}

void write_help(std::ostream& out) {
  if (platform::kWindows) {
    out << kUsageWindows << kAbout << kHelpOptionWindows << kStatuses
        << kInterruptsWindows;
  } else {
    out << kUsagePosix << kAbout << kHelpOptionPosix << kStatuses
        << kInterruptsPosix;
  }
  out << std::flush;
}

int perform(const Choice& choice, Console& console) {
  switch (choice.action) {
    case Action::kRun:
      return update_run(console);
    case Action::kResume:
      return update_run(console, Run_start::kResume);
    case Action::kRedo:
      return update_run(console, Run_start::kRedo, choice.student);
    case Action::kImport:
      return import_roster(console, choice.file);
    case Action::kCheck:
      return check_roster(console);
    case Action::kList:
      return list_results(console);
    case Action::kExport:
      return export_results(console, choice.file);
    case Action::kHelp:
      write_help(console.out);
      return kExitOk;
    case Action::kVersion:
      console.out << "fitness_update " << FITNESS_UPDATE_VERSION << std::endl;
      return kExitOk;
  }
  return kExitOk;
}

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
  int error = 0;
  while (platform::read_some(platform::kStandardInput, &c, 1, &error) == 1 &&
         c != '\n') {
  }
}

}  // namespace

int fitness_update(const std::vector<std::string>& arguments,
                   Console& console) {
  Choice choice = parse(arguments);
  int status = kExitUsage;
  if (choice.usage_error.empty()) {
    status = perform(choice, console);
  } else {
    report(console.err, choice.usage_error);
  }
  console.out.flush();
  if (console.out.bad()) {
    int error = console.out_error();
    report(console.err, "standard output",
           error != 0 ? platform::error_text(error) : "write failed");
    // A check's findings are its output; a stop keeps its own status.
    if (status == kExitOk || choice.action == Action::kCheck) {
      status = kExitWriteFailed;
    }
  }
  wait_before_window_closes(console);
  return status;
}
