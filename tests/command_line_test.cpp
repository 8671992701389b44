// End-to-end: the program's arguments. --help, --version and a wrong
// argument do nothing else: no start line, no file opened or created.

#include <gtest/gtest.h>

#include <string>

#include "platform.h"
#include "program_runner.h"

namespace {

TEST(CommandLine, HelpVersionAndWrongArguments) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out_starts;  // what standard output begins with
    std::string err;
  };
  const std::string kWrong = "fitness_update: unexpected argument '";
  const std::string kTry = "'; it takes none (try 'fitness_update --help')\n";
  const std::string kTwo =
      "fitness_update: give one option at most (try 'fitness_update --help')\n";
  const std::string kRedo =
      "fitness_update: --redo takes one student number, 1 or more (try "
      "'fitness_update --help')\n";
  const std::string kImport =
      "fitness_update: --import takes one file name, the CSV file to read "
      "(try 'fitness_update --help')\n";
  const std::string kExport =
      "fitness_update: --export takes one file name, the CSV file to write "
      "(try 'fitness_update --help')\n";
  const Case cases[] = {
      {{"--help"}, 0, "Usage: fitness_update [--resume | --redo N", ""},
      {{"-h"}, 0, "Usage: fitness_update [--resume | --redo N", ""},
      {{"--version"}, 0, "fitness_update 1.1.0\n", ""},
      {{"--hlep"}, 64, "", kWrong + "--hlep" + kTry},
      {{"store.dat"}, 64, "", kWrong + "store.dat" + kTry},
      {{""}, 64, "", kWrong + kTry},
      {{"-"}, 64, "", kWrong + "-" + kTry},
      // An option with something after it that is no option.
      {{"--resume", "x"}, 64, "", kWrong + "x" + kTry},
      {{"--check", "store.dat"}, 64, "", kWrong + "store.dat" + kTry},
#ifdef _WIN32
      {{"/?"}, 0, "Usage: fitness_update [--resume | --redo N", ""},
#else
      {{"/?"}, 64, "", kWrong + "/?" + kTry},
#endif
      // Two options at once.
      {{"--resume", "--check"}, 64, "", kTwo},
      {{"--version", "--help"}, 64, "", kTwo},
      {{"--check", "--redo", "1"}, 64, "", kTwo},
      {{"-h", "--import", "a.csv"}, 64, "", kTwo},
      // --redo N: N missing, no whole number, below 1, or more after it.
      {{"--redo"}, 64, "", kRedo},
      {{"--redo", ""}, 64, "", kRedo},
      {{"--redo", "x"}, 64, "", kRedo},
      {{"--redo", "2x"}, 64, "", kRedo},
      {{"--redo", " 2"}, 64, "", kRedo},
      {{"--redo", "1.5"}, 64, "", kRedo},
      {{"--redo", "0"}, 64, "", kRedo},
      {{"--redo", "-1"}, 64, "", kRedo},
      {{"--redo", "2147483648"}, 64, "", kRedo},
      {{"--redo", "1", "2"}, 64, "", kRedo},
      {{"--redo", "1", "--check"}, 64, "", kRedo},
      {{"--redo", "--check"}, 64, "", kRedo},
      // --import FILE: FILE missing or more after it.
      {{"--import"}, 64, "", kImport},
      {{"--import", ""}, 64, "", kImport},
      {{"--import", "a.csv", "b.csv"}, 64, "", kImport},
      // --list takes nothing; --export FILE: FILE missing or more after it.
      {{"--list", "x"}, 64, "", kWrong + "x" + kTry},
      {{"--list", "--export", "a.csv"}, 64, "", kTwo},
      {{"--export"}, 64, "", kExport},
      {{"--export", ""}, 64, "", kExport},
      {{"--export", "a.csv", "b.csv"}, 64, "", kExport},
      {{"--export", "a.csv", "--list"}, 64, "", kExport},
  };
  for (const Case& c : cases) {
    std::string arguments;
    for (const std::string& argument : c.arguments) {
      arguments += "'" + argument + "' ";
    }
    SCOPED_TRACE(arguments);
    Scratch scratch;
    scratch.write("work/store.dat", "1\nAlice Tan                F1.6  15\n");
    scratch.write("work/stud_rec.dat", "last week's results\n");
    Run_options options;
    options.arguments = c.arguments;
    options.input = "9:00\n20\n";
    Run_result run = run_program(scratch, options);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out.substr(0, c.out_starts.size()), c.out_starts);
    if (c.out_starts.empty()) {
      EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"), "last week's results\n");
    EXPECT_FALSE(scratch.exists("work/stud_rec.dat~"));
    EXPECT_EQ(scratch.read_bytes("work/store.dat"),
              "1\nAlice Tan                F1.6  15\n");
    EXPECT_FALSE(scratch.exists("work/store.dat~"));
  }
}

TEST(CommandLine, HelpNamesTheFilesTheStatusesAndTheManual) {
  Scratch scratch;
  Run_options options;
  options.arguments = {"--help"};
  Run_result run = run_program(scratch, options);
  for (const char* text :
       {"store.dat", "stud_rec.dat", "stud_rec.dat~", "--resume", "--check",
        "Exit status", " 64 ", " 65 ", " 66 ", " 73 ", " 74 ", " 75 ",
        platform::kWindows ? "fitness_update.txt" : "man fitness_update"}) {
    EXPECT_NE(run.out.find(text), std::string::npos) << text;
  }
  EXPECT_FALSE(scratch.exists("work/stud_rec.dat"));
}

// The whole help text, as the operator reads it.
TEST(CommandLine, HelpText) {
#ifdef _WIN32
  const std::string kUsage =
      "Usage: fitness_update [--resume | --redo N | --import FILE.csv | "
      "--check |\n"
      "                      --list | --export FILE.csv | --help | /? | "
      "--version]\n";
  const std::string kHelpOption = "  --help, /?         show this text\n";
  const std::string kEnd =
      "\n"
      "After a Ctrl-C every student answered before it is saved; the stop "
      "line\n"
      "says from which student to go on with --resume.\n"
      "\n"
      "More in the manual: fitness_update.txt, beside fitness_update.exe\n";
#else
  const std::string kUsage =
      "Usage: fitness_update [--resume | --redo N | --import FILE.csv | "
      "--check |\n"
      "                      --list | --export FILE.csv | --help | "
      "--version]\n";
  const std::string kHelpOption = "  --help             show this text\n";
  const std::string kEnd =
      " 130  interrupted by Ctrl-C (SIGINT)\n"
      " 143  terminated (SIGTERM)\n"
      " 129  hung up (SIGHUP)\n"
      "\n"
      "After an interrupt every student answered before it is saved; the "
      "stop\n"
      "line says from which student to go on with --resume.\n"
      "\n"
      "More in the manual: man fitness_update\n";
#endif
  const std::string kHelp =
      kUsage +
      "\n"
      "Brings a class roster up to date with the results of a "
      "physical-fitness\n"
      "test. Run it in the folder that holds the roster store.dat: it shows\n"
      "each student, asks for the 2.4 km run time, the chin-ups (male "
      "students)\n"
      "and the sit-ups, and writes stud_rec.dat, one line per student, each\n"
      "saved as soon as the student is answered. What stud_rec.dat held "
      "before\n"
      "is kept in stud_rec.dat~.\n"
      "\n"
      "  --resume           go on after the students already saved in "
      "stud_rec.dat\n"
      "  --redo N           ask student N again and replace that student's "
      "saved line\n"
      "  --import FILE.csv  write store.dat from a spreadsheet's CSV file\n"
      "  --check            check store.dat for mistakes; asks nothing, "
      "writes nothing\n"
      "  --list             show the class, numbered, with the saved results\n"
      "  --export FILE.csv  write the class and its results as a "
      "spreadsheet's CSV file\n" +
      kHelpOption +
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
      "  75  another run of fitness_update is using stud_rec.dat or "
      "store.dat;\n"
      "      nothing was changed\n"
      "--list and --export read store.dat and stud_rec.dat as --resume does "
      "and\n"
      "stop as it does; --export FILE.csv ends 73 when FILE.csv cannot be "
      "made\n"
      "or is one of the files above, 74 when a write to it fails and 75 when\n"
      "another program has it open.\n" +
      kEnd;
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    Scratch scratch;
    Run_options options;
    options.arguments = {option};
    Run_result run = run_program(scratch, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kHelp);
    EXPECT_EQ(run.err, "");
  }
}

#ifdef __linux__
// Standard output on a full disk. A check's findings are lost, so it always
// ends 74; a run that would have ended 0 ends 74, but a stop keeps its own
// status.
TEST(CommandLine, StandardOutputFails) {
  struct Case {
    std::string what;
    std::vector<std::string> arguments;
    std::string roster;
    std::string answers;
    int status;
    std::string err;  // what standard error ends with
  };
  const std::string kAlice = "Alice Tan                F1.6  15\n";
  const std::string kFull =
      "fitness_update: standard output: No space left on device\n";
  const Case cases[] = {
      {"check, nothing found", {"--check"}, "1\n" + kAlice, "", 74, kFull},
      {"check, a likely mistake",
       {"--check"},
       "1\n" + kAlice + kAlice,
       "",
       74,
       kFull},
      {"check, a mistake that stops a run",
       {"--check"},
       "2\n" + kAlice,
       "",
       74,
       kFull},
      {"run, every student saved",
       {},
       "1\n" + kAlice,
       "12:30\n25\n",
       74,
       kFull},
      {"run, the answers end early",
       {},
       "1\n" + kAlice,
       "12:30\n",
       1,
       "fitness_update: standard input: input ended before student 1 of 1 was "
       "complete; 0 students saved in stud_rec.dat\n" +
           kFull},
      {"run, store.dat missing",
       {},
       "",
       "",
       66,
       "fitness_update: store.dat: No such file or directory\n" + kFull},
      {"help", {"--help"}, "", "", 74, kFull},
      {"version", {"--version"}, "", "", 74, kFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    if (!c.roster.empty()) scratch.write("work/store.dat", c.roster);
    Run_options options;
    options.arguments = c.arguments;
    options.input = c.answers;
    options.stdout_path = "/dev/full";
    Run_result run = run_program(scratch, options);
    EXPECT_EQ(run.status, c.status);
    ASSERT_GE(run.err.size(), c.err.size()) << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - c.err.size()), c.err);
  }
}
#endif

}  // namespace
