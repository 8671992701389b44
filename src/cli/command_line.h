#ifndef FITNESS_UPDATE_COMMAND_LINE_H_
#define FITNESS_UPDATE_COMMAND_LINE_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// The program's command line: one table, options(), with a row per option,
// from which come the parsing and --help. It parses only: what each mode
// does is dispatch.h's.

// What the program is asked to do.
enum class Mode {
  kRefused,  // nothing: the arguments are refused
  kRun,
  kResume,
  kRedo,
  kImport,
  kImportDropped,  // a CSV file dropped on the program (Windows)
  kCheck,
  kList,
  kExport,
  kHistory,
  kRestore,
  kHelp,
  kVersion,
};

// What the arguments ask for.
struct Command {
  Mode mode = Mode::kRefused;
  std::int32_t student = 0;  // the N of --redo N
  std::string file;          // the CSV file to import, export or offer
  // The results file of --list, --export and --restore: stud_rec.dat, or a
  // kept copy named after the option.
  std::string results = "stud_rec.dat";
  std::string usage_error;  // why the arguments are refused; "" if taken
};

// Where an option is taken.
enum class Platforms { kAll, kWindowsOnly };

// Where --help shows an option.
enum class Listing {
  kOwnLine,   // in the usage line and on a help line of its own
  kBeside,    // in the usage line, and on the help line of the option it spells
  kUnlisted,  // nowhere, but on Windows among the other spellings
};

// What an option takes after it.
struct Argument {
  enum class Kind {
    kNothing,
    kStudentNumber,
    kFileName,
    kResultsFile,             // a results file, or nothing for stud_rec.dat
    kFileNameAndResultsFile,  // a file name, then as kResultsFile
  };
  Kind kind;
  std::string_view shown;   // as --help shows it: "N"
  std::string_view wanted;  // as a refusal asks for it: "one student number"
};

// One row of the table.
struct Option {
  std::string_view name;  // as typed: "--redo", "-h", "/?"
  Argument argument;
  // Its help line; "" for another spelling of the nearest option above that
  // has one.
  std::string_view help;
  Mode mode;
  Platforms platforms;
  Listing listing;
};

// Every option, those taken on other platforms too, in the order --help
// shows them.
const std::vector<Option>& options();

// The command that `arguments` (those after the program's name) spell: none
// runs the update; one option, with what it takes, does what its row says;
// on Windows, a CSV file dropped on the program asks to import it, and each
// option may also be written with a slash in place of its dashes, in any
// case (/resume, /H). Anything else, or a second option, is refused: the
// usage_error names the option most likely meant, or --help; for a lone CSV
// file, how to import it. Opens nothing but, for a lone argument ending in
// .csv, that file to see whether it can be read.
Command parse_command_line(const std::vector<std::string>& arguments);

// Writes --help to `out`: the usage line, what the program does, a line per
// option taken here, and where the manual is.
void write_help(std::ostream& out);

#endif  // FITNESS_UPDATE_COMMAND_LINE_H_
