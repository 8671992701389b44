#include "command_line.h"

#include <cstdint>
#include <limits>
#include <ostream>
#include <string_view>
#include <utility>

#include "characters.h"
#include "dropped_file.h"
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

// The usage line's options, the second line after its indent.
constexpr std::string_view kUsageFirstLine =
    "[--resume | --redo N | --import FILE.csv | --check |\n";
constexpr std::string_view kUsageSecondLinePosix =
    "--list | --export FILE.csv | --help | --version]\n";
constexpr std::string_view kUsageSecondLineWindows =
    "--list | --export FILE.csv | --help | /? | --version]\n";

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
constexpr std::string_view kSlashOptionsWindows =
    "  Each option may also be written /resume, /redo N, /import FILE.csv,\n"
    "  /check, /list, /export FILE.csv, /help, /h, -? or /version.\n";

constexpr std::string_view kStatuses =
    "  --version          show the version\n"
    "\n"
    "Exit status:\n"
    "   0  every student saved (--check: nothing found)\n"
    "   1  the answers ended early (--check: only likely mistakes found)\n"
    "  64  an argument it does not take\n"
    "  65  store.dat is malformed or is a UTF-16 file, stud_rec.dat holds "
    "another\n"
    "      roster's results (--resume, --redo), or student N is not saved "
    "yet\n"
    "      (--redo)\n"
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

// " (try 'fitness_update --help')", as the operator started the program.
std::string try_help() { return " (try '" + command("--help") + "')"; }

enum class Action {
  kRun,
  kResume,
  kRedo,
  kImport,
  kDroppedCsv,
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
  std::string file;          // kImport, kDroppedCsv, kExport
  std::string usage_error;
};

// The options by their long names, as --help lists them.
constexpr std::string_view kOptions[] = {"--resume", "--redo",   "--import",
                                         "--check",  "--list",   "--export",
                                         "--help",   "--version"};

std::string lower_case(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The long name of the option `argument` spells, "" for none: the long
// names, -h, and on Windows also /? and -?, and each name with a slash in
// any case (/resume, /H).
std::string option_of(const std::string& argument) {
  if (argument == "-h") return "--help";
  for (std::string_view option : kOptions) {
    if (argument == option) return std::string(option);
  }
  if (!platform::kWindows) return "";
  if (argument == "/?" || argument == "-?") return "--help";
  if (argument.size() < 2 || argument[0] != '/') return "";
  std::string name = lower_case(argument.substr(1));
  if (name == "h") return "--help";
  for (std::string_view option : kOptions) {
    if (name == option.substr(2)) return std::string(option);
  }
  return "";
}

bool is_option(const std::string& argument) {
  return !option_of(argument).empty();
}

// Whether `a` becomes `b` by one letter added, dropped, changed or swapped
// with the next.
bool one_edit_apart(std::string_view a, std::string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  std::size_t i = 0;
  while (i < a.size() && a[i] == b[i]) ++i;
  if (a.size() < b.size()) return a.substr(i) == b.substr(i + 1);
  if (i == a.size()) return true;
  if (a.substr(i + 1) == b.substr(i + 1)) return true;  // changed
  return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
         a.substr(i + 2) == b.substr(i + 2);  // swapped
}

// The option that `argument` most likely meant, "" for none: one written in
// another case, with other dashes (or with a slash, or as -?, on POSIX), or
// one letter apart from it.
std::string near_option(const std::string& argument) {
  if (argument == "-?" || argument == "/?" || argument == "/h" ||
      argument == "/H") {
    return "--help";
  }
  std::size_t start = argument.find_first_not_of("-/");
  if (start == std::string::npos) return "";
  std::string name = lower_case(argument.substr(start));
  if (name.size() < 3) return "";
  for (std::string_view option : kOptions) {
    if (one_edit_apart(name, option.substr(2))) return std::string(option);
  }
  return "";
}

// `text` as a command line takes it: between double quotes when it holds a
// blank.
std::string as_argument(const std::string& text) {
  if (text.find_first_of(" \t") == std::string::npos) return text;
  return '"' + text + '"';
}

bool ends_in_csv(const std::string& name) {
  return name.size() > 4 && lower_case(name.substr(name.size() - 4)) == ".csv";
}

// Whether `path` names a file that can be opened for reading.
bool is_readable_file(const std::string& path) {
  int error = 0;
  int fd = platform::open_for_reading(path.c_str(), &error);
  if (fd < 0) return false;
  platform::File_info info;
  bool regular = platform::file_info(fd, &info, &error) && info.regular;
  (void)platform::close(fd, &error);
  return regular;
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

// `argument` between single quotes, control characters escaped.
std::string in_single_quotes(const std::string& argument) {
  std::string quoted = quote(argument);
  return "'" + quoted.substr(1, quoted.size() - 2) + "'";
}

// Why `argument`, which spells no option, is refused; `after` is the option
// it follows, "" for none.
std::string unexpected(const std::string& argument, const std::string& after) {
  std::string near = near_option(argument);
  bool option_like =
      !argument.empty() && (argument[0] == '-' || argument[0] == '/');
  std::string what = (option_like && after.empty() ? "unknown option "
                                                   : "unexpected argument ") +
                     in_single_quotes(argument);
  if (!after.empty()) what += " after " + after;
  if (!near.empty()) return what + "; did you mean " + near + "?";
  return what + try_help();
}

// Why a lone `argument` is refused: a CSV file gets how to import it.
std::string lone_argument(const std::string& argument) {
  if (ends_in_csv(argument) && is_readable_file(argument)) {
    return argument +
           ": a spreadsheet's CSV file; to make store.dat from it, "
           "run '" +
           command("--import " + as_argument(argument)) + "'";
  }
  return unexpected(argument, "");
}

Choice parse(const std::vector<std::string>& arguments) {
  Choice choice;
  if (arguments.empty()) return choice;
  if (is_dropped_csv(arguments)) {
    choice.action = Action::kDroppedCsv;
    choice.file = arguments[0];
    return choice;
  }
  const std::string option = option_of(arguments[0]);
  if (option == "--redo") {
    choice.action = Action::kRedo;
    if (arguments.size() != 2 ||
        !parse_student_number(arguments[1], &choice.student)) {
      choice.usage_error =
          "--redo takes one student number, 1 or more" + try_help();
    }
    return choice;
  }
  if (option == "--import") {
    choice.action = Action::kImport;
    if (arguments.size() != 2 || arguments[1].empty()) {
      choice.usage_error =
          "--import takes one file name, the CSV file to read" + try_help();
    } else {
      choice.file = arguments[1];
    }
    return choice;
  }
  if (option == "--export") {
    choice.action = Action::kExport;
    if (arguments.size() != 2 || arguments[1].empty()) {
      choice.usage_error =
          "--export takes one file name, the CSV file to write" + try_help();
    } else {
      choice.file = arguments[1];
    }
    return choice;
  }
  if (option.empty()) {
    choice.usage_error = arguments.size() == 1 ? lone_argument(arguments[0])
                                               : unexpected(arguments[0], "");
    return choice;
  }
  if (arguments.size() > 1) {
    choice.usage_error = is_option(arguments[1])
                             ? "give one option at most" + try_help()
                             : unexpected(arguments[1], option);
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
  // The usage line names the program as it was started; its second line
  // lines up under the first's options.
  std::string start = "Usage: " + command("");
  out << start << ' ' << kUsageFirstLine << std::string(start.size() + 1, ' ');
  if (platform::kWindows) {
    out << kUsageSecondLineWindows << kAbout << kHelpOptionWindows
        << kSlashOptionsWindows << kStatuses << kInterruptsWindows;
  } else {
    out << kUsageSecondLinePosix << kAbout << kHelpOptionPosix << kStatuses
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
    case Action::kDroppedCsv:
      return import_dropped_csv(console, choice.file);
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
      status = kExitIoError;
    }
  }
  wait_before_window_closes(console);
  return status;
}
