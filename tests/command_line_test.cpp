// End-to-end: the program's arguments. --help, --version and a wrong
// argument do nothing else: no start line, no file opened or created.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform.h"
#include "program_runner.h"

namespace {

// Runs the whole program on chosen command lines and compares its exit status, standard output,
// standard error and the files it leaves with spelled-out expectations. The tests share one
// pattern: a new Scratch holds the working folder, Run_options carries the arguments, the answers
// and the state of the streams, and run_program returns a Run_result to check. Tables of cases
// make a new Scratch for each row, so no row sees files left by another. The later tests turn to
// full runs: a closed standard error, the name used in advice, and a full disk. Messages are
// compared word for word, so a change of wording in the program has to be made here as well.
TEST(CommandLine, HelpVersionAndWrongArguments) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    // Compared as a prefix, so the help rows need not repeat the whole text. An empty string
    // stands for no output at all, which the loop checks separately.
    std::string out_starts;  // what standard output begins with
    std::string err;
  };
  // Ends the messages for which no option is close enough to suggest. Rows with a suggestion end
  // in "; did you mean ...?" instead, never in both.
  const std::string kTry = " (try 'fitness_update --help')\n";
  // The quote is left open: each row adds the argument and the closing quote. With "--x'" and kTry
  // this gives: fitness_update: unknown option '--x' (try 'fitness_update --help').
  const std::string kUnknown = "fitness_update: unknown option '";
  // Covers words that are no option, and also whatever follows an option that takes nothing. That
  // is why --Resume is an unknown option when it stands alone but an unexpected argument after
  // --check.
  const std::string kUnexpected = "fitness_update: unexpected argument '";
  // Expected when a known option follows a complete one. The first option decides: "--check --redo
  // 1" gets this text, but "--redo --check" gets kRedo, because --redo takes the next argument as
  // its number.
  const std::string kTwo =
      "fitness_update: give one option at most (try 'fitness_update --help')\n";
  // The same text serves a missing, malformed or out-of-range number. The upper limit is that of a
  // signed 32-bit integer: 2147483648 is one more than the largest value, 2147483647, and is
  // refused just as 0 is.
  const std::string kRedo =
      "fitness_update: --redo takes one student number, 1 or more (try "
      "'fitness_update --help')\n";
  const std::string kImport =
      "fitness_update: --import takes one file name, the CSV file to read "
      "(try 'fitness_update --help')\n";
  // As with --import, an empty name counts as a missing one, and a surplus argument gets this text
  // even when it is a valid option such as --list.
  const std::string kExport =
      "fitness_update: --export takes one file name, the CSV file to write "
      "(try 'fitness_update --help')\n";
  // The near-miss rows mark the limit at one edit. "--resum" lacks one letter of --resume and is
  // given the suggestion; "--resu" and "--rsme" lack two and are sent to --help. Two neighbouring
  // letters swapped, as in "--hlep", count as one edit. The row with a tab shows how an argument
  // is echoed: the tab becomes a backslash and a t, while the backslash already there stays
  // single.
  const Case cases[] = {
      {{"--help"}, 0, "Usage: fitness_update [--resume | --redo N", ""},
      {{"-h"}, 0, "Usage: fitness_update [--resume | --redo N", ""},
      {{"--version"}, 0, "fitness_update 1.1.0\n", ""},
      // Unknown options: a near miss (case, dashes, one letter added,
      // dropped, changed or swapped) is named; anything else gets --help.
      {{"--Resume"}, 64, "", kUnknown + "--Resume'; did you mean --resume?\n"},
      {{"--CHECK"}, 64, "", kUnknown + "--CHECK'; did you mean --check?\n"},
      {{"-resume"}, 64, "", kUnknown + "-resume'; did you mean --resume?\n"},
      {{"--resum"}, 64, "", kUnknown + "--resum'; did you mean --resume?\n"},
      {{"--resumes"},
       64,
       "",
       kUnknown + "--resumes'; did you mean --resume?\n"},
      {{"--hlep"}, 64, "", kUnknown + "--hlep'; did you mean --help?\n"},
      {{"--Help"}, 64, "", kUnknown + "--Help'; did you mean --help?\n"},
      {{"--verison"},
       64,
       "",
       kUnknown + "--verison'; did you mean --version?\n"},
      {{"--redoo", "1"}, 64, "", kUnknown + "--redoo'; did you mean --redo?\n"},
      {{"--rsme"}, 64, "", kUnknown + "--rsme'" + kTry},
      {{"--resu"}, 64, "", kUnknown + "--resu'" + kTry},
      {{"--x"}, 64, "", kUnknown + "--x'" + kTry},
      {{"-"}, 64, "", kUnknown + "-'" + kTry},
      {{"help"}, 64, "", kUnexpected + "help'; did you mean --help?\n"},
      {{"store.dat"}, 64, "", kUnexpected + "store.dat'" + kTry},
      {{""}, 64, "", kUnexpected + "'" + kTry},
      {{"a\tb\\c"}, 64, "", kUnexpected + "a\\tb\\c'" + kTry},
      // A CSV file that is not there is no file to import.
      {{"missing.csv"}, 64, "", kUnexpected + "missing.csv'" + kTry},
      // An option with something after it that is no option.
      {{"--resume", "x"}, 64, "", kUnexpected + "x' after --resume" + kTry},
      {{"--check", "store.dat"},
       64,
       "",
       kUnexpected + "store.dat' after --check" + kTry},
      {{"--check", "--Resume"},
       64,
       "",
       kUnexpected + "--Resume' after --check; did you mean --resume?\n"},
#ifdef _WIN32
      // The Windows spellings, in any case.
      {{"/?"}, 0, "Usage: fitness_update [--resume | --redo N", ""},
      {{"-?"}, 0, "Usage: fitness_update [--resume | --redo N", ""},
      {{"/h"}, 0, "Usage: fitness_update [--resume | --redo N", ""},
      {{"/Help"}, 0, "Usage: fitness_update [--resume | --redo N", ""},
      {{"/version"}, 0, "fitness_update 1.1.0\n", ""},
      {{"/redo"}, 64, "", kRedo},
      {{"/resume", "/check"}, 64, "", kTwo},
      {{"/resum"}, 64, "", kUnknown + "/resum'; did you mean --resume?\n"},
#else
      // The Windows spellings are named, not taken.
      {{"/?"}, 64, "", kUnknown + "/?'; did you mean --help?\n"},
      {{"-?"}, 64, "", kUnknown + "-?'; did you mean --help?\n"},
      {{"/h"}, 64, "", kUnknown + "/h'; did you mean --help?\n"},
      {{"/help"}, 64, "", kUnknown + "/help'; did you mean --help?\n"},
      {{"/resume"}, 64, "", kUnknown + "/resume'; did you mean --resume?\n"},
      {{"/check"}, 64, "", kUnknown + "/check'; did you mean --check?\n"},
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
      {{"--list", "x"}, 64, "", kUnexpected + "x' after --list" + kTry},
      {{"--list", "--export", "a.csv"}, 64, "", kTwo},
      {{"--export"}, 64, "", kExport},
      {{"--export", ""}, 64, "", kExport},
      {{"--export", "a.csv", "b.csv"}, 64, "", kExport},
      {{"--export", "a.csv", "--list"}, 64, "", kExport},
  };
  for (const Case& c : cases) {
    std::string arguments;
    // Each argument is quoted on its own, so that the trace of a failed row shows an empty
    // argument as '' and tells one argument holding a blank from two arguments.
    for (const std::string& argument : c.arguments) {
      arguments += "'" + argument + "' ";
    }
    SCOPED_TRACE(arguments);
    Scratch scratch;
    // A valid roster, earlier results and enough answers for Alice are all in place on purpose. If
    // the program took a wrong argument for a plain run, it could finish that run, and the file
    // checks below would show the changed results.
    scratch.write("work/store.dat", "1\nAlice Tan                F1.6  15\n");
    scratch.write("work/stud_rec.dat", "last week's results\n");
    Run_options options;
    options.arguments = c.arguments;
    options.input = "9:00\n20\n";
    Run_result run = run_program(scratch, options);
    EXPECT_EQ(run.status, c.status);
    // substr stops at the end of a shorter output, so output that is too short fails the
    // comparison instead of throwing.
    EXPECT_EQ(run.out.substr(0, c.out_starts.size()), c.out_starts);
    // An empty prefix matches any output, so the check above proves nothing for these rows; this
    // one demands silence.
    if (c.out_starts.empty()) {
      EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"), "last week's results\n");
    // A run that replaced stud_rec.dat would have kept last week's results under this name, so its
    // absence shows that no run was begun.
    EXPECT_FALSE(scratch.exists("work/stud_rec.dat~"));
    EXPECT_EQ(scratch.read_bytes("work/store.dat"),
              "1\nAlice Tan                F1.6  15\n");
    EXPECT_FALSE(scratch.exists("work/store.dat~"));
  }
}

TEST(CommandLine, HelpNamesTheFilesTheStatusesAndTheManual) {
  // No roster is written here, so the help also has to work in a folder without store.dat.
  Scratch scratch;
  Run_options options;
  options.arguments = {"--help"};
  Run_result run = run_program(scratch, options);
  // Looks for key words only; HelpText below pins the full wording. The statuses are searched with
  // a blank on both sides, so that 64 is not found inside a longer number.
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
  // The slash spellings are listed on Windows only, in step with the argument table above, where
  // other platforms refuse them with a suggestion.
  const std::string kHelpOption =
      "  --help, /?         show this text\n"
      "  Each option may also be written /resume, /redo N, /import FILE.csv,\n"
      "  /check, /list, /export FILE.csv, /help, /h, -? or /version.\n";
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
  // These statuses follow the shell convention of 128 plus the signal number: SIGINT is 2 and
  // gives 130, SIGTERM is 15 and gives 143, SIGHUP is 1 and gives 129. The Windows ending has no
  // such rows.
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
  // The platform's parts go in at three places: the usage at the top, the help option between
  // --export and --version, and the ending last. Neighbouring literals are joined by the compiler,
  // so only \n ends a line of the help; where a literal breaks in the source means nothing.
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
  // Both spellings must give the identical text, with nothing on standard error.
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

// Started with standard error closed (2>&-): the re-asks go nowhere, never
// into a file the run opened on descriptor 2.
TEST(CommandLine, StandardErrorClosed) {
  Scratch scratch;
  const std::string roster = "1\nAlice Tan                F1.6  15\n";
  scratch.write("work/store.dat", roster);
  Run_options options;
  // Alice is female, so she is asked for the run time and the sit-ups only: 12:30 answers the
  // first, and 25 is the first sit-ups answer accepted. The refusals matter, as they give the
  // program something to say on standard error while it is closed.
  options.input = "12:30\nabc\n-\n25\n";  // two sit-ups answers refused
  // POSIX gives a newly opened file the lowest free descriptor. With 2 closed, a file the run
  // opens could receive that number, and text meant for standard error would then land in it.
  options.stderr_closed = true;
  Run_result run = run_program(scratch, options);
  EXPECT_EQ(run.status, 0);
  // The results are appended to the roster line without a separator, so 15 and 12:30 run together
  // as 1512:30. Comparing the whole file would expose any message that had strayed into it.
  EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"),
            native_lines("1\nAlice Tan                F1.6  1512:30  25\n"));
  EXPECT_EQ(scratch.read_bytes("work/store.dat"), roster);
  // There were no earlier results in this folder, so there is nothing to keep under this name.
  EXPECT_FALSE(scratch.exists("work/stud_rec.dat~"));
}

// A lone CSV file, which the operator meant to import, gets how to import
// it, and nothing is done.
TEST(CommandLine, ALoneCsvFileSaysHowToImportIt) {
  struct Case {
    std::string file;
    std::string err;
  };
  // The second row shows that the ending counts in capitals too, and that a name with a blank is
  // put between double quotes in the suggested command, so that a shell passes it on as one
  // argument.
  const Case cases[] = {
      {"class4b.csv",
       "fitness_update: class4b.csv: a spreadsheet's CSV file; to make "
       "store.dat from it, run 'fitness_update --import class4b.csv'\n"},
      {"Klasse 4B.CSV",
       "fitness_update: Klasse 4B.CSV: a spreadsheet's CSV file; to make "
       "store.dat from it, run 'fitness_update --import \"Klasse 4B.CSV\"'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Scratch scratch;
    // The file has to exist: the table in the first test expects the plain "unexpected argument"
    // text for a missing.csv that is not there.
    scratch.write("work/" + c.file, "Name;Sex;Decimal;Whole\n");
    Run_options options;
    options.arguments = {c.file};
    Run_result run = run_program(scratch, options);
    EXPECT_EQ(run.status, 64);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    // The program only gives advice; the import itself must wait for the operator to run the
    // command.
    EXPECT_FALSE(scratch.exists("work/store.dat"));
  }
}

// Advice that names a command names it as the operator started the
// program: on Windows by the path given (between double quotes when it
// holds a blank), on POSIX by its name, whatever the path.
TEST(CommandLine, AdviceNamesTheProgramAsStarted) {
  struct Case {
    std::string started_as;
    std::string named;  // in the advice
  };
#ifdef _WIN32
  const Case cases[] = {
      {"fitness_update", "fitness_update"},
      {"C:\\fitness_update\\fitness_update.exe",
       "C:\\fitness_update\\fitness_update.exe"},
      {"C:\\Program Files\\fitness_update.exe",
       "\"C:\\Program Files\\fitness_update.exe\""},
  };
#else
  // All three ways of starting give the bare name, so the folder in the path must be dropped from
  // the advice.
  const Case cases[] = {
      {"fitness_update", "fitness_update"},
      {"/opt/fitness/bin/fitness_update", "fitness_update"},
      {"./fitness_update", "fitness_update"},
  };
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.started_as);
    Scratch scratch;
    Run_options options;
    options.started_as = c.started_as;
    // The message begins with the plain program name however it was started, and a suggested
    // option names no command, so this text is the same for every row.
    options.arguments = {"--Check"};
    Run_result wrong = run_program(scratch, options);
    EXPECT_EQ(wrong.err,
              "fitness_update: unknown option '--Check'; did you mean "
              "--check?\n");
    options.arguments = {"--check", "x"};
    Run_result after = run_program(scratch, options);
    EXPECT_EQ(after.err,
              "fitness_update: unexpected argument 'x' after "
              "--check (try '" +
                  c.named + " --help')\n");
    options.arguments = {"--help"};
    Run_result help = run_program(scratch, options);
    std::string usage = "Usage: " + c.named + " [--resume | --redo N";
    EXPECT_EQ(help.out.substr(0, usage.size()), usage);
    // The second line lines up under the first's options.
    std::size_t second = help.out.find('\n') + 1;
    // "Usage: " is 7 characters and the blank after the name is 1, hence the 8. For the 14
    // characters of fitness_update the second line must begin with 22 blanks and then the dash of
    // its first option; one character more is taken to include that dash.
    EXPECT_EQ(help.out.substr(second, c.named.size() + 9),
              std::string(c.named.size() + 8, ' ') + "-");
    scratch.write("work/store.dat",
                  "2\nAlice Tan                F1.6  15\n"
                  "Bob Lim                  M12.5007\n");
    // The same options object serves all the runs of this row, so the arguments of the help run
    // must be cleared to get a plain run.
    options.arguments = {};
    // These two answers complete Alice and leave none for Bob, so the run stops at student 2 with
    // 1 saved. That stop is what produces the advice to go on with --resume.
    options.input = "12:30\n25\n";
    Run_result stop = run_program(scratch, options);
    EXPECT_EQ(stop.status, 1);
    EXPECT_EQ(stop.err,
              "\nfitness_update: the answers ended before student 2 of 2 was "
              "complete; 1 student saved in stud_rec.dat; run '" +
                  c.named + " --resume' to go on from student 2\n");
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
  // The system's text for ENOSPC, the error that Linux gives for every write to /dev/full.
  const std::string kFull =
      "fitness_update: standard output: No space left on device\n";
  // The three check rows differ only in what is wrong with the roster: nothing, Alice listed twice
  // under a count of 1, and a count of 2 with one student. By the help text a check would tell
  // such findings apart by its status; here they all end 74. The stopped runs keep 1 and 66, and
  // their own message comes before the one about standard output.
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
       "fitness_update: the answers ended before student 1 of 1 was "
       "complete; 0 students saved in stud_rec.dat\n" +
           kFull},
      {"run, store.dat missing",
       {},
       "",
       "",
       66,
       "; start the program in the class folder that holds store.dat, or "
       "make one from a spreadsheet with --import FILE.csv\n" +
           kFull},
      {"run, store.dat a folder",
       {},
       "",
       "",
       66,
       "fitness_update: store.dat: Is a directory\n" + kFull},
      {"help", {"--help"}, "", "", 74, kFull},
      {"version", {"--version"}, "", "", 74, kFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    // An empty roster means that no store.dat is made, not that an empty one is written.
    if (!c.roster.empty()) scratch.write("work/store.dat", c.roster);
    // This row is recognised by its description, so the two texts must be changed together;
    // otherwise the folder is not made and the row tests a missing store.dat.
    if (c.what == "run, store.dat a folder") {
      std::filesystem::create_directory(scratch.in_work("store.dat"));
    }
    Run_options options;
    options.arguments = c.arguments;
    options.input = c.answers;
    options.stdout_path = "/dev/full";
    Run_result run = run_program(scratch, options);
    EXPECT_EQ(run.status, c.status);
    // Guards the subtraction below. Sizes are unsigned, so a message shorter than expected would
    // wrap to a huge position and substr would throw. A failure here leaves the test at once, and
    // the remaining rows are not run.
    ASSERT_GE(run.err.size(), c.err.size()) << run.err;
    // Only the end is compared, because the row for a missing store.dat gives just the last part
    // of its message.
    EXPECT_EQ(run.err.substr(run.err.size() - c.err.size()), c.err);
  }
}
#endif

}  // namespace
