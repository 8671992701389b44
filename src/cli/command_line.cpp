// The option table, the parsing of the arguments against it, and --help.

#include "command_line.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string_view>
#include <utility>

#include "characters.h"
#include "dropped_file.h"
#include "exit_status.h"
#include "message.h"
#include "ordinary_file.h"

namespace {

constexpr Argument kNoArgument{Argument::Kind::kNothing, "", ""};
constexpr Argument kStudentNumber{Argument::Kind::kStudentNumber, "N",
                                  "one student number, 1 or more"};
constexpr Argument kCsvToRead{
    Argument::Kind::kFileName, "FILE.xlsx",
    "one file name, the workbook (.xlsx) or CSV file to read"};
constexpr Argument kCsvToWrite{
    Argument::Kind::kFileNameAndResultsFile, "FILE.xlsx [FILE]",
    "the workbook (.xlsx) or CSV file to write, then at most a results file "
    "to read"};
constexpr Argument kResultsToRead{Argument::Kind::kResultsFile, "[FILE]",
                                  "at most one results file to read"};
constexpr Argument kResultsToRestore{
    Argument::Kind::kFileName, "FILE",
    "one file name, the kept results file to bring back"};

}  // namespace

const std::vector<Option>& options() {
  // name, what it takes, help line, mode, where taken, where shown.
  static const std::vector<Option> kOptions = {
      {"--resume", kNoArgument,
       "go on after the students saved in stud_rec.dat", Mode::kResume,
       Platforms::kAll, Listing::kOwnLine},
      {"--redo", kStudentNumber,
       "ask student N again, replacing the saved line", Mode::kRedo,
       Platforms::kAll, Listing::kOwnLine},
      {"--import", kCsvToRead, "write store.dat from a workbook (or FILE.csv)",
       Mode::kImport, Platforms::kAll, Listing::kOwnLine},
      {"--check", kNoArgument, "check store.dat; asks nothing, writes nothing",
       Mode::kCheck, Platforms::kAll, Listing::kOwnLine},
      {"--list", kResultsToRead,
       "show the class with the results saved (in FILE)", Mode::kList,
       Platforms::kAll, Listing::kOwnLine},
      {"--export", kCsvToWrite,
       "write the class and results (of FILE); or FILE.csv", Mode::kExport,
       Platforms::kAll, Listing::kOwnLine},
      {"--history", kNoArgument,
       "list stud_rec.dat and its kept copies, newest first", Mode::kHistory,
       Platforms::kAll, Listing::kOwnLine},
      {"--restore", kResultsToRestore,
       "bring a kept results file FILE back as stud_rec.dat", Mode::kRestore,
       Platforms::kAll, Listing::kOwnLine},
      {"--help", kNoArgument, "show this text", Mode::kHelp, Platforms::kAll,
       Listing::kOwnLine},
      {"-h", kNoArgument, "", Mode::kHelp, Platforms::kAll, Listing::kUnlisted},
      {"/?", kNoArgument, "", Mode::kHelp, Platforms::kWindowsOnly,
       Listing::kBeside},
      {"-?", kNoArgument, "", Mode::kHelp, Platforms::kWindowsOnly,
       Listing::kUnlisted},
      {"--version", kNoArgument, "show the version", Mode::kVersion,
       Platforms::kAll, Listing::kOwnLine},
  };
  return kOptions;
}

namespace {

// What --help says besides the options, on every platform and on each.

constexpr std::string_view kAbout =
    "\n"
    "Brings a class roster up to date with the results of a physical-fitness\n"
    "test. Run it in the folder that holds store.dat: it asks for each "
    "student's\n"
    "results and writes them to stud_rec.dat; what that held is kept "
    "(--history).\n"
    "\n";

// The statuses in a few words; the manual has them all.
constexpr std::string_view kStatusesBySignals =
    "\n"
    "Exit status: 0 done, 1 the answers ended early, 64 to 75 refused or "
    "failed,\n"
    "129, 130 and 143 a signal.\n";
constexpr std::string_view kStatusesByCtrlC =
    "\n"
    "Exit status: 0 done, 1 the answers ended early, 64 to 75 refused or "
    "failed.\n";
constexpr std::string_view kManualPage =
    "More in the manual, each status too: man fitness_update\n";
constexpr std::string_view kManualBesideProgram =
    "More in the manual, each status too: fitness_update.txt, beside the "
    "program\n";

// The usage line fills 80 columns as it would for a program started as
// fitness_update, however it was started; the prose fills 72.
constexpr std::string_view kUsageAsStarted = "Usage: fitness_update ";
constexpr std::size_t kUsageWidth = 80;

bool taken_here(const Option& option) {
  return option.platforms == Platforms::kAll ||
         platform::traits().windows_spellings;
}

// The option that `option` spells: itself when it has a help line, else the
// nearest option above that has one.
const Option& spelled(const Option& option) {
  const Option* named = &option;
  for (const Option& row : options()) {
    if (!row.help.empty()) named = &row;
    if (&row == &option) return *named;
  }
  return option;
}

// `option` with a slash in place of its dashes ("/resume", "/h"); "" for
// one without dashes.
std::string slash_name(const Option& option) {
  std::size_t start = option.name.find_first_not_of('-');
  if (start == 0 || start == std::string_view::npos) return "";
  return "/" + std::string(option.name.substr(start));
}

// `option` with what it takes, as --help shows it: "--redo N".
std::string shown(std::string_view name, const Option& option) {
  std::string text(name);
  if (!option.argument.shown.empty()) {
    text += ' ';
    text.append(option.argument.shown);
  }
  return text;
}

// " (try 'fitness_update --help')", as the operator started the program.
std::string try_help() { return " (try " + advice("--help") + ")"; }

// The option that `argument` spells here, null for none: an option's name,
// and on Windows also its slash name in any case (/resume, /H).
const Option* option_of(const std::string& argument) {
  for (const Option& option : options()) {
    if (taken_here(option) && argument == option.name) return &option;
  }
  if (!platform::traits().windows_spellings || argument.size() < 2 ||
      argument[0] != '/') {
    return nullptr;
  }
  std::string name = ascii_lower_case(argument);
  for (const Option& option : options()) {
    if (name == slash_name(option)) return &option;
  }
  return nullptr;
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

// The option that `argument`, which spells none here, most likely meant,
// null for none: one taken on another platform (/?, and on POSIX the slash
// names in any case), or a long option written in another case, with other
// dashes or one letter apart.
const Option* near_option(const std::string& argument) {
  std::string lower = ascii_lower_case(argument);
  for (const Option& option : options()) {
    std::string slash = slash_name(option);
    if (argument == option.name || (!slash.empty() && lower == slash)) {
      return &spelled(option);
    }
  }
  std::size_t start = argument.find_first_not_of("-/");
  if (start == std::string::npos) return nullptr;
  std::string name = ascii_lower_case(argument.substr(start));
  if (name.size() < 3) return nullptr;
  for (const Option& option : options()) {
    if (option.name.substr(0, 2) == "--" &&
        one_edit_apart(name, option.name.substr(2))) {
      return &option;
    }
  }
  return nullptr;
}

// `text` as a command line takes it: between double quotes when it holds a
// blank.
std::string as_argument(const std::string& text) {
  if (text.find_first_of(" \t") == std::string::npos) return text;
  return '"' + text + '"';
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

// Takes `text` into `command` as what `argument` asks for; false when it is
// not that.
[[nodiscard]] bool take(const Argument& argument, const std::string& text,
                        Command& command) {
  switch (argument.kind) {
    case Argument::Kind::kNothing:
      return true;
    case Argument::Kind::kStudentNumber:
      return parse_student_number(text, &command.student);
    case Argument::Kind::kFileName:
    case Argument::Kind::kResultsFile:
    case Argument::Kind::kFileNameAndResultsFile:
      command.file = text;
      return !text.empty();
  }
  return false;
}

// Whether `option` must have an argument after it.
bool wants_argument(const Option& option) {
  switch (option.argument.kind) {
    case Argument::Kind::kNothing:
    case Argument::Kind::kResultsFile:
      return false;
    default:
      return true;
  }
}

// Takes what follows `option` in `arguments` (after arguments[0], the option
// itself) into `command`; false when it is not what the option takes.
[[nodiscard]] bool take_arguments(const Option& option,
                                  const std::vector<std::string>& arguments,
                                  Command& command) {
  const Argument& argument = option.argument;
  const std::size_t given = arguments.size() - 1;
  // An option after an option that takes a file is a second option.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (!wants_argument(option) && option_of(arguments[i]) != nullptr) {
      return false;
    }
  }
  // A file to read or write named as an option, or as a mistyped one, is
  // an option too many (a file of such a name is ./--history): --export
  // --histroy writes no file named --histroy.
  if (argument.kind != Argument::Kind::kNothing &&
      argument.kind != Argument::Kind::kStudentNumber && given >= 1 &&
      (option_of(arguments[1]) != nullptr ||
       (!arguments[1].empty() && arguments[1][0] == '-'))) {
    return false;
  }
  switch (argument.kind) {
    case Argument::Kind::kNothing:
      return given == 0;
    case Argument::Kind::kStudentNumber:
    case Argument::Kind::kFileName:
      return given == 1 && take(argument, arguments[1], command);
    case Argument::Kind::kResultsFile:
      if (given == 1) command.results = arguments[1];
      return given <= 1 && !command.results.empty();
    case Argument::Kind::kFileNameAndResultsFile:
      if (given == 2 && option_of(arguments[2]) != nullptr) {
        // --export FILE --history: the whole history in one workbook.
        if (option.mode != Mode::kExport ||
            option_of(arguments[2])->mode != Mode::kHistory) {
          return false;
        }
        command.whole_history = true;
        return take(Argument{Argument::Kind::kFileName, "", ""}, arguments[1],
                    command);
      }
      if (given == 2) command.results = arguments[2];
      return (given == 1 || given == 2) && !command.results.empty() &&
             take(Argument{Argument::Kind::kFileName, "", ""}, arguments[1],
                  command);
  }
  return false;
}

// `argument` between single quotes, control characters escaped.
std::string in_single_quotes(const std::string& argument) {
  std::string quoted = quote(argument);
  return "'" + quoted.substr(1, quoted.size() - 2) + "'";
}

// Why `argument`, which spells no option, is refused; `after` is the option
// it follows, "" for none.
std::string unexpected(const std::string& argument, const std::string& after) {
  const Option* near = near_option(argument);
  bool option_like =
      !argument.empty() && (argument[0] == '-' || argument[0] == '/');
  std::string what = (option_like && after.empty() ? "unknown option "
                                                   : "unexpected argument ") +
                     in_single_quotes(argument);
  if (!after.empty()) what += " after " + after;
  if (near != nullptr) {
    return what + "; did you mean " + std::string(near->name) + "?";
  }
  return what + try_help();
}

// Why a lone `argument` is refused: a CSV file or a workbook gets how to
// import it.
std::string lone_argument(const std::string& argument) {
  if (ends_in_csv(argument) && is_readable_ordinary_file(argument)) {
    return argument +
           ": a spreadsheet's CSV file; to make store.dat from it, "
           "run " +
           advice("--import " + as_argument(argument));
  }
  if (is_workbook_name(argument) && is_readable_ordinary_file(argument)) {
    return argument +
           ": a workbook; to make store.dat from its first sheet, run " +
           advice("--import " + as_argument(argument));
  }
  return unexpected(argument, "");
}

// `words` after `start`, a blank between two on a line, broken into lines
// of at most `width` columns; a line after the first begins with `indent`,
// and `start` and `indent` count as `start_width` columns.
void fill(std::ostream& out, std::string_view start, std::string_view indent,
          std::size_t start_width, const std::vector<std::string>& words,
          std::size_t width) {
  out << start;
  std::size_t column = start_width;
  bool line_empty = true;
  for (const std::string& word : words) {
    if (!line_empty && column + 1 + word.size() > width) {
      out << '\n' << indent;
      column = start_width;
      line_empty = true;
    }
    if (!line_empty) {
      out << ' ';
      ++column;
    }
    out << word;
    column += word.size();
    line_empty = false;
  }
  out << '\n';
}

// "Usage: fitness_update [--resume | --redo N | ... | --version]", named as
// the program was started, its lines after the first under the first's
// options.
void write_usage(std::ostream& out) {
  std::vector<std::string> words;
  for (const Option& option : options()) {
    if (!taken_here(option) || option.listing == Listing::kUnlisted) continue;
    if (!words.empty()) words.back() += " |";
    words.push_back(shown(option.name, option));
  }
  if (words.empty()) return;
  words.front().insert(0, "[");
  words.back() += "]";
  std::string start = "Usage: " + command("") + " ";
  fill(out, start, std::string(start.size(), ' '), kUsageAsStarted.size(),
       words, kUsageWidth);
}

// "Also written /resume, ... or /version.": the
// spellings the usage line does not show.
void write_other_spellings(std::ostream& out) {
  std::vector<std::string> spellings;
  for (const Option& option : options()) {
    if (!taken_here(option)) continue;
    if (option.platforms == Platforms::kAll) {
      std::string slash = slash_name(option);
      if (!slash.empty()) spellings.push_back(shown(slash, option));
    } else if (option.listing == Listing::kUnlisted) {
      spellings.emplace_back(option.name);
    }
  }
  std::vector<std::string> words = {"Also", "written"};
  for (std::size_t i = 0; i < spellings.size(); ++i) {
    const std::size_t left = spellings.size() - i;
    words.push_back(spellings[i] + (left > 2 ? "," : left == 2 ? " or" : "."));
  }
  fill(out, "  ", "  ", 2, words, kUsageWidth);
}

// A help line: the option, its other spellings beside it, its help.
struct Help_line {
  std::string names;
  std::string_view help;
  bool other_platform_spelling = false;  // beside it; the others follow it
};

// "  --redo N           ask student N again ...", one line per option
// listed with a line of its own, the helps in one column.
void write_option_lines(std::ostream& out) {
  std::vector<Help_line> lines;
  for (const Option& option : options()) {
    if (!taken_here(option)) continue;
    if (option.listing == Listing::kOwnLine) {
      lines.push_back({shown(option.name, option), option.help, false});
    } else if (option.listing == Listing::kBeside && !lines.empty()) {
      lines.back().names += ", " + std::string(option.name);
      if (option.platforms != Platforms::kAll) {
        lines.back().other_platform_spelling = true;
      }
    }
  }
  std::size_t widest = 0;
  for (const Help_line& line : lines) {
    widest = std::max(widest, line.names.size());
  }
  bool others_told = false;
  for (const Help_line& line : lines) {
    out << "  " << line.names
        << std::string(widest + 2 - line.names.size(), ' ') << line.help
        << '\n';
    if (line.other_platform_spelling && !others_told) {
      write_other_spellings(out);
      others_told = true;
    }
  }
}

}  // namespace

void write_help(std::ostream& out) {
  write_usage(out);
  out << kAbout;
  write_option_lines(out);
  const platform::Traits& traits = platform::traits();
  out << (traits.interrupts == platform::Traits::Interrupts::kCtrlC
              ? kStatusesByCtrlC
              : kStatusesBySignals)
      << (traits.manual == platform::Traits::Manual::kTextBesideProgram
              ? kManualBesideProgram
              : kManualPage)
      << std::flush;
}

Command parse_command_line(const std::vector<std::string>& arguments) {
  Command command;
  if (arguments.empty()) {
    command.mode = Mode::kRun;
    return command;
  }
  if (is_dropped_csv(arguments)) {
    command.mode = Mode::kImportDropped;
    command.file = arguments[0];
    return command;
  }
  const Option* option = option_of(arguments[0]);
  if (option == nullptr) {
    command.usage_error = arguments.size() == 1 ? lone_argument(arguments[0])
                                                : unexpected(arguments[0], "");
    return command;
  }
  const std::string name(spelled(*option).name);
  if (!take_arguments(*option, arguments, command)) {
    const bool second_option =
        arguments.size() > 1 && option_of(arguments[1]) != nullptr;
    if (option->argument.kind == Argument::Kind::kNothing) {
      command.usage_error = second_option
                                ? "give one option at most" + try_help()
                                : unexpected(arguments[1], name);
    } else if ((option->argument.kind ==
                    Argument::Kind::kFileNameAndResultsFile &&
                arguments.size() > 2 && option_of(arguments[2]) != nullptr) ||
               (second_option && !wants_argument(*option))) {
      command.usage_error = "give one option at most" + try_help();
    } else {
      command.usage_error =
          name + " takes " + std::string(option->argument.wanted) + try_help();
    }
    return command;
  }
  command.mode = option->mode;
  return command;
}
