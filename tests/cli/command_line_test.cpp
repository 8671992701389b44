// End-to-end: the program's arguments. --help, --version and a wrong
// argument do nothing else: no start line, no file opened or created.

#include "command_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform.h"
#include "program_runner.h"

namespace {

// Each case runs the program in a fresh directory with a one-student roster, an earlier results
// file and a full set of answers. A command line wrongly taken for an ordinary run could therefore
// go through to the end, and the checks on the files would show it.
TEST(CommandLine, HelpVersionAndWrongArguments) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    // Empty means that standard output must be empty, not that it may hold anything; the loop
    // checks this separately.
    std::string out_starts;  // what standard output begins with
    std::string err;
  };
  // Closes the message with its bracket and newline, so a case that ends in kTry adds neither.
  // Cases with a "did you mean" end in their own newline instead, as the two kinds of advice never
  // appear together.
  const std::string kTry = " (try " + advised("fitness_update --help") + ")\n";
  const std::string kUnknown = "fitness_update: unknown option '";
  const std::string kUnexpected = "fitness_update: unexpected argument '";
  const std::string kTwo = "fitness_update: give one option at most (try " +
                           advised("fitness_update --help") + ")\n";
  // The same text answers a missing number, a malformed one, one out of range and anything left
  // over, so it does not repeat what was typed.
  const std::string kRedo =
      "fitness_update: --redo takes one student number, 1 or more (try " +
      advised("fitness_update --help") + ")\n";
  const std::string kImport =
      "fitness_update: --import takes one file name, the workbook (.xlsx) or "
      "CSV file to read "
      "(try " +
      advised("fitness_update --help") + ")\n";
  const std::string kExport =
      "fitness_update: --export takes the workbook (.xlsx) or CSV file to "
      "write, then at most a "
      "results file to read (try " +
      advised("fitness_update --help") + ")\n";
  // Each row gives the arguments, the exit status, the start of standard output and the whole of
  // standard error. The near misses mark the limit of one edit: "--resum" lacks one letter of
  // "--resume" and is answered with it, while "--resu" lacks two and gets the pointer to --help.
  // For --redo, 2147483648 is one more than a signed 32-bit number can hold. Status 66 belongs to
  // the rows whose arguments are well formed but name a results file that does not exist.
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
      {{"--lsit"}, 64, "", kUnknown + "--lsit'; did you mean --list?\n"},
      // Two edits apart, though one letter stands where the next should.
      {{"--lsxt"}, 64, "", kUnknown + "--lsxt'" + kTry},
      // Two letters swapped at the start.
      {{"--xeport"}, 64, "", kUnknown + "--xeport'; did you mean --export?\n"},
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
      // --list [FILE]: at most one results file; --export FILE [RESULTS]:
      // FILE missing or more than a results file after it.
      {{"--list", "x"},
       66,
       "",
       "fitness_update: x: No such file or directory\n"},
      {{"--list", "x", "y"},
       64,
       "",
       "fitness_update: --list takes at most one results file to read" + kTry},
      {{"--list", "--export", "a.csv"}, 64, "", kTwo},
      {{"--export"}, 64, "", kExport},
      {{"--export", ""}, 64, "", kExport},
      {{"--export", "a.csv", "b.dat"},
       66,
       "",
       "fitness_update: b.dat: No such file or directory\n"},
      {{"--export", "a.csv", "b.dat", "c"}, 64, "", kExport},
      {{"--export", "a.csv", "--list"}, 64, "", kTwo},
      // A file named as an option is an option too many.
      {{"--export", "--history"}, 64, "", kExport},
      {{"--import", "--check"}, 64, "", kImport},
      {{"--export", "--histroy"}, 64, "", kExport},
      {{"--import", "-"}, 64, "", kImport},
      {{"--history", "x"}, 64, "", kUnexpected + "x' after --history" + kTry},
      {{"--restore"},
       64,
       "",
       "fitness_update: --restore takes one file name, the kept results file "
       "to bring back" +
           kTry},
  };
  for (const Case& c : cases) {
    std::string arguments;
    for (const std::string& argument : c.arguments) {
      // The quotes make an empty argument, or one that starts with a blank such as " 2", visible
      // in the trace of a failed case.
      arguments += "'" + argument + "' ";
    }
    SCOPED_TRACE(arguments);
    Scratch scratch;
    scratch.write("work/store.dat", "1\nAlice Tan                F1.6  15\n");
    scratch.write("work/stud_rec.dat", "last week's results\n");
    Run_options options;
    options.arguments = c.arguments;
    // A run time and a sit-up count, all that the one girl in the roster is asked for, so a run
    // started by mistake would not stop for want of answers.
    options.input = "9:00\n20\n";
    Run_result run = run_program(scratch, options);
    EXPECT_EQ(run.status, c.status);
    // substr() cuts its length to what is there, so output shorter than the expected start fails
    // the comparison and does not throw.
    EXPECT_EQ(run.out.substr(0, c.out_starts.size()), c.out_starts);
    // The comparison above holds for any output when the expected start is empty: it then compares
    // two empty strings. This check makes such a case demand silence.
    if (c.out_starts.empty()) {
      EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(run.err, c.err);
    // An ordinary run would first keep the earlier results in stud_rec.dat~ and then write the
    // file afresh, so both the old bytes and the missing copy show that no run began.
    EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"), "last week's results\n");
    EXPECT_FALSE(scratch.exists("work/stud_rec.dat~"));
    // The roster must be untouched as well, with no kept copy beside it, which also covers the
    // refused --import cases.
    EXPECT_EQ(scratch.read_bytes("work/store.dat"),
              "1\nAlice Tan                F1.6  15\n");
    EXPECT_FALSE(scratch.exists("work/store.dat~"));
  }
}

// --help is one screen of 24 lines (23 and the prompt), 80 columns: the
// usage, what the program does, the options and the statuses in a few
// words; the manual has the rest.
TEST(CommandLine, HelpFitsOneScreen) {
  // Shared by both platforms' texts. The widest entry, "--export FILE.xlsx [FILE]", sets the
  // column: two blanks, its 25 characters and two more blanks put every description after 29
  // characters. A longer entry would move all the other lines.
  const std::string kOptions =
      "  --resume                   go on after the students saved in "
      "stud_rec.dat\n"
      "  --redo N                   ask student N again, replacing the saved "
      "line\n"
      "  --import FILE.xlsx         write store.dat from a workbook (or "
      "FILE.csv)\n"
      "  --check                    check store.dat; asks nothing, writes "
      "nothing\n"
      "  --list [FILE]              show the class with the results saved (in "
      "FILE)\n"
      "  --export FILE.xlsx [FILE]  write the class and results (of FILE); or "
      "FILE.csv\n"
      "  --history                  list stud_rec.dat and its kept copies, "
      "newest first\n"
      "  --restore FILE             bring a kept results file FILE back as "
      "stud_rec.dat\n";
  // Starts and ends with an empty line. The first one also closes the usage, which
  // HelpShowsEveryOption finds by looking for the first two newlines in a row.
  const std::string kAbout =
      "\n"
      "Brings a class roster up to date with the results of a "
      "physical-fitness\n"
      "test. Run it in the folder that holds store.dat: it asks for each "
      "student's\n"
      "results and writes them to stud_rec.dat; what that held is kept "
      "(--history).\n"
      "\n";
  // Both texts are compiled everywhere and the platform picks one. They differ in the slash
  // spellings, which only Windows takes, in the statuses for signals, which only the other text
  // lists, and in where the manual is found.
  const std::string expected =
      platform::kWindows
          ? "Usage: fitness_update [--resume | --redo N | --import FILE.xlsx | "
            "--check |\n"
            "                      --list [FILE] | --export FILE.xlsx [FILE] | "
            "--history |\n"
            "                      --restore FILE | --help | /? | "
            "--version]\n" +
                kAbout + kOptions +
                "  --help, /?                 show this text\n"
                "  Also written /resume, /redo N, /import FILE.xlsx, /check, "
                "/list [FILE],\n"
                "  /export FILE.xlsx [FILE], /history, /restore FILE, /help, "
                "/h, -? or /version.\n"
                "  --version                  show the version\n"
                "\n"
                "Exit status: 0 done, 1 the answers ended early, 64 to 75 "
                "refused or failed.\n"
                "More in the manual, each status too: fitness_update.txt, "
                "beside the program\n"
          : "Usage: fitness_update [--resume | --redo N | --import FILE.xlsx | "
            "--check |\n"
            "                      --list [FILE] | --export FILE.xlsx [FILE] | "
            "--history |\n"
            "                      --restore FILE | --help | --version]\n" +
                kAbout + kOptions +
                "  --help                     show this text\n"
                "  --version                  show the version\n"
                "\n"
                "Exit status: 0 done, 1 the answers ended early, 64 to 75 "
                "refused or failed,\n"
                "129, 130 and 143 a signal.\n"
                "More in the manual, each status too: man fitness_update\n";
  Scratch scratch;
  Run_options options;
  options.arguments = {"--help"};
  Run_result run = run_program(scratch, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.err, "");
  // Counting newlines counts lines, since the text ends in one. The Windows text uses up the
  // limit: 3 lines of usage, 5 for the description with its empty lines, 8 for the shared options,
  // 4 for help, spellings and version, then an empty line and 2 closing lines make 23. One more
  // option line would need another to go.
  std::size_t lines = 0;
  for (char c : run.out) lines += c == '\n' ? 1 : 0;
  EXPECT_LE(lines, 23u);
  EXPECT_FALSE(scratch.exists("work/stud_rec.dat"));
}

// --help shows every option taken here from the table the parsing comes
// from: in the usage line in the table's order, on its own help line (or
// beside the option it spells) with the row's help in one column, and on
// Windows among the other spellings. Its lines fit 80 columns. -h, and on
// Windows /?, -?, /h and /Help, give the same text.
TEST(CommandLine, HelpShowsEveryOption) {
  Scratch scratch;
  Run_options run_options;
  run_options.arguments = {"--help"};
  Run_result help = run_program(scratch, run_options);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  const std::string& out = help.out;
  // The usage ends at the first empty line. Searching only this part keeps a mention further down
  // from passing for one in the usage.
  const std::string usage = out.substr(0, out.find("\n\n"));
  // Runs from the list of other spellings to the end of the text. If that list were gone, find()
  // would give npos and substr() would throw, which fails the test.
  const std::string others =
      platform::kWindows ? out.substr(out.find("Also written")) : std::string();
  // Where the search for the next option begins. It only moves forward, so an option that stands
  // in the usage before its predecessor in the table is not found.
  std::size_t in_usage = 0;
  std::size_t help_column = std::string::npos;
  std::string help_line;  // of the last option with a help line
  for (const Option& option : options()) {
    const std::string name(option.name);
    // The name as the help prints it, with the argument behind it if there is one, as in "--redo
    // N".
    const std::string shown =
        option.argument.shown.empty()
            ? name
            : name + " " + std::string(option.argument.shown);
    SCOPED_TRACE(shown);
    // An option for Windows alone must not appear anywhere in the help elsewhere, so its name is
    // searched for in the whole text and the layout checks are skipped.
    if (option.platforms == Platforms::kWindowsOnly && !platform::kWindows) {
      EXPECT_EQ(out.find(name), std::string::npos);
      continue;
    }
    if (option.listing != Listing::kUnlisted) {
      std::size_t at = usage.find(shown, in_usage);
      ASSERT_NE(at, std::string::npos) << usage;
      in_usage = at + shown.size();
    }
    if (option.listing == Listing::kOwnLine) {
      // The newline and two blanks tie the match to the start of a help line, so the same words in
      // the usage do not count.
      std::size_t at = out.find("\n  " + shown);
      ASSERT_NE(at, std::string::npos);
      // Skips the newline that the match began with and stops before the next one, leaving the
      // line itself without either.
      help_line = out.substr(at + 1, out.find('\n', at + 1) - at - 1);
      const std::string ending = "  " + std::string(option.help);
      // Checked before the subtraction below, which would wrap round to a huge position if the
      // line were shorter than its ending.
      ASSERT_GE(help_line.size(), ending.size()) << help_line;
      EXPECT_EQ(help_line.substr(help_line.size() - ending.size()), ending);
      // The description ends the line, so its start is the line's length less its own. The first
      // option with a line sets the column and the later ones must agree with it.
      std::size_t column = help_line.size() - option.help.size();
      if (help_column == std::string::npos) help_column = column;
      EXPECT_EQ(column, help_column) << help_line;
    } else if (option.listing == Listing::kBeside) {
      // Such an option has no line of its own and is looked for on the last one found, as "/?"
      // stands in "--help, /?". In the table it must therefore come after the option it spells.
      // The comma before and the blank after keep a longer name from matching.
      EXPECT_NE(help_line.find(", " + name + " "), std::string::npos)
          << help_line;
    }
    if (platform::kWindows && option.name[0] == '-') {
      // An option for all platforms is also taken with a slash: the leading dashes are dropped, so
      // "--redo N" becomes "/redo N". One for Windows alone is listed as it is written in the
      // table.
      const std::string spelling =
          option.platforms == Platforms::kAll
              ? "/" + shown.substr(shown.find_first_not_of('-'))
              : name;
      // An option beside another was already found on that one's help line and need not be in the
      // list of spellings too.
      if (option.listing != Listing::kBeside) {
        bool found = false;
        // What may follow a spelling in the list: a comma, the "or" before the last one, or the
        // full stop. Without this, "/h" would be found inside "/help" or "/history" even if it
        // were not listed itself.
        for (const char* after : {",", " or", "."}) {
          found =
              found || others.find(" " + spelling + after) != std::string::npos;
        }
        EXPECT_TRUE(found) << spelling << " in " << others;
      }
    }
  }
  // Walks the text line by line, measuring each without its newline. The assertion also demands
  // that the last line ends in one; otherwise `end` would be npos and `start` would wrap round to
  // 0, and the loop would never finish.
  for (std::size_t start = 0; start < out.size();) {
    std::size_t end = out.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - start, 80u) << out.substr(start, end - start);
    start = end + 1;
  }
  // "/Help" is there for its capital letter: on Windows the slash spellings are taken in any case,
  // whereas "--Help" is refused on every platform.
  std::vector<std::string> spellings = {"-h"};
  if (platform::kWindows)
    spellings.insert(spellings.end(), {"/?", "-?", "/h", "/Help"});
  for (const std::string& spelling : spellings) {
    SCOPED_TRACE(spelling);
    run_options.arguments = {spelling};
    Run_result same = run_program(scratch, run_options);
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.out, out);
    EXPECT_EQ(same.err, "");
  }
  // Covers all the runs above, as they share one directory.
  EXPECT_FALSE(scratch.exists("work/stud_rec.dat"));
}

// A lone CSV file or workbook, which the operator meant to import, gets how
// to import it, and nothing is done.
TEST(CommandLine, ALoneCsvFileSaysHowToImportIt) {
  struct Case {
    std::string file;
    std::string err;
  };
  // The capital extensions show that case does not matter in recognising the file, and the names
  // with a blank show that the advice puts double quotes round them, so that the command can be
  // typed as it stands. A workbook gets its own wording, which mentions the first sheet.
  const Case cases[] = {
      {"class4b.csv",
       "fitness_update: class4b.csv: a spreadsheet's CSV file; to make "
       "store.dat from it, run " +
           advised("fitness_update --import class4b.csv") + "\n"},
      {"Klasse 4B.CSV",
       "fitness_update: Klasse 4B.CSV: a spreadsheet's CSV file; to make "
       "store.dat from it, run " +
           advised("fitness_update --import \"Klasse 4B.CSV\"") + "\n"},
      {"Klasse 4B.XLSX",
       "fitness_update: Klasse 4B.XLSX: a workbook; to make store.dat from "
       "its first sheet, run " +
           advised("fitness_update --import \"Klasse 4B.XLSX\"") + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Scratch scratch;
    // The file has to exist, since a missing one is only an unexpected argument. The same CSV text
    // goes into the .XLSX file too, so the differing messages can come only from the name.
    scratch.write("work/" + c.file, "Name;Sex;Decimal;Whole\n");
    Run_options options;
    options.arguments = {c.file};
    Run_result run = run_program(scratch, options);
    EXPECT_EQ(run.status, 64);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    // The message only advises: the roster is not made until the operator runs the command.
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
  // Whatever path the program was started by, only the last part is named, so all three rows
  // expect the same word.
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
    // Stays set for the four runs below, which change only the arguments and, for the last one,
    // the input.
    options.started_as = c.started_as;
    options.arguments = {"--Check"};
    Run_result wrong = run_program(scratch, options);
    // This advice names an option and not a command, so the path plays no part in it. The prefix
    // of the message is also the plain name in every row, even when the program was started by a
    // longer path.
    EXPECT_EQ(wrong.err,
              "fitness_update: unknown option '--Check'; did you mean "
              "--check?\n");
    options.arguments = {"--check", "x"};
    Run_result after = run_program(scratch, options);
    EXPECT_EQ(after.err,
              "fitness_update: unexpected argument 'x' after "
              "--check (try " +
                  advised(c.named + " --help") + ")\n");
    options.arguments = {"--help"};
    Run_result help = run_program(scratch, options);
    std::string usage = "Usage: " + c.named + " [--resume | --redo N";
    EXPECT_EQ(help.out.substr(0, usage.size()), usage);
    // The second line lines up under the first's options.
    std::size_t second = help.out.find('\n') + 1;
    // "Usage: " takes 7 characters and the blank after the name one more, so the second line needs
    // the name's length plus 8 blanks before its first dash. For "fitness_update", 14 characters
    // long, that is 22 blanks. The length includes the double quotes where the name has them.
    EXPECT_EQ(help.out.substr(second, c.named.size() + 9),
              std::string(c.named.size() + 8, ' ') + "-");
    // Two students but answers for the first alone, so the run saves one line and stops at student
    // 2. That brings out the advice to resume, which must name the program in the same way.
    scratch.write("work/store.dat",
                  "2\nAlice Tan                F1.6  15\n"
                  "Bob Lim                  M12.5007\n");
    options.arguments = {};
    options.input = "12:30\n25\n";
    Run_result stop = run_program(scratch, options);
    EXPECT_EQ(stop.status, 1);
    EXPECT_EQ(stop.err,
              "\nfitness_update: the answers ended before student 2 of 2 was "
              "complete; 1 student saved in stud_rec.dat; run " +
                  advised(c.named + " --resume") +
                  " to go on from student 2\n");
  }
}

}  // namespace

// --history after the workbook of --export asks for the term's workbook;
// no other option may follow a file.
TEST(CommandLine, ExportWithHistoryIsTheTermsWorkbook) {
  // `whole_history` is compared in every row, the refused ones included, while the file is
  // compared only where the command is accepted.
  struct Case {
    std::vector<std::string> arguments;
    Mode mode;
    bool whole_history;
  };
  // The first row is the only one to set the flag: --history must follow --export and its file. A
  // results file in that place is an ordinary export, and after --list or --import the same option
  // is refused.
  const Case cases[] = {
      {{"--export", "term.xlsx", "--history"}, Mode::kExport, true},
      {{"--export", "term.xlsx"}, Mode::kExport, false},
      {{"--export", "term.xlsx", "stud_rec.dat~"}, Mode::kExport, false},
      {{"--export", "term.xlsx", "--resume"}, Mode::kRefused, false},
      {{"--list", "--history"}, Mode::kRefused, false},
      {{"--import", "term.xlsx", "--history"}, Mode::kRefused, false},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& argument : c.arguments) trace += argument + " ";
    SCOPED_TRACE(trace);
    // Only the parser is called, so none of the files named has to exist.
    const Command command = parse_command_line(c.arguments);
    EXPECT_EQ(command.mode, c.mode);
    EXPECT_EQ(command.whole_history, c.whole_history);
    if (c.mode != Mode::kRefused) {
      EXPECT_EQ(command.file, "term.xlsx");
    }
  }
}

// The parser alone: what each command line asks for, without running it.
TEST(CommandLine, ParsesEachModeAndWhatItTakes) {
  // `student` is 0 and `file` is empty where the mode takes none, while `results` names
  // stud_rec.dat unless the command line gives another file.
  struct Case {
    std::vector<std::string> arguments;
    Mode mode;
    std::int32_t student;
    std::string file;
    std::string results;
  };
  // 2147483647 is the largest student number accepted and the next one up is refused, as it does
  // not fit in std::int32_t. A file whose name starts with a dash is refused as it stands, but can
  // be given with "./" in front, as in "./--history" and "./-x.csv"; the parser passes that name
  // on unchanged.
  const Case cases[] = {
      {{}, Mode::kRun, 0, "", "stud_rec.dat"},
      {{"--resume"}, Mode::kResume, 0, "", "stud_rec.dat"},
      {{"--redo", "7"}, Mode::kRedo, 7, "", "stud_rec.dat"},
      {{"--redo", "2147483647"}, Mode::kRedo, 2147483647, "", "stud_rec.dat"},
      {{"--import", "class.csv"},
       Mode::kImport,
       0,
       "class.csv",
       "stud_rec.dat"},
      {{"--check"}, Mode::kCheck, 0, "", "stud_rec.dat"},
      {{"--list"}, Mode::kList, 0, "", "stud_rec.dat"},
      {{"--list", "stud_rec.dat.~3~"}, Mode::kList, 0, "", "stud_rec.dat.~3~"},
      {{"--export", "a.csv"}, Mode::kExport, 0, "a.csv", "stud_rec.dat"},
      {{"--export", "a.csv", "stud_rec.dat~"},
       Mode::kExport,
       0,
       "a.csv",
       "stud_rec.dat~"},
      {{"--history"}, Mode::kHistory, 0, "", "stud_rec.dat"},
      {{"--restore", "stud_rec.dat~"},
       Mode::kRestore,
       0,
       "stud_rec.dat~",
       "stud_rec.dat"},
      {{"--help"}, Mode::kHelp, 0, "", "stud_rec.dat"},
      {{"-h"}, Mode::kHelp, 0, "", "stud_rec.dat"},
      {{"--version"}, Mode::kVersion, 0, "", "stud_rec.dat"},
      {{"--redo", "0"}, Mode::kRefused, 0, "", "stud_rec.dat"},
      {{"--redo", "2147483648"}, Mode::kRefused, 0, "", "stud_rec.dat"},
      {{"--resume", "--check"}, Mode::kRefused, 0, "", "stud_rec.dat"},
      {{"--import"}, Mode::kRefused, 0, "", "stud_rec.dat"},
      {{"--list", "a", "b"}, Mode::kRefused, 0, "", "stud_rec.dat"},
      {{"--bogus"}, Mode::kRefused, 0, "", "stud_rec.dat"},
      {{"--export", "--history"}, Mode::kRefused, 0, "", "stud_rec.dat"},
      {{"--list", "--history"}, Mode::kRefused, 0, "", "stud_rec.dat"},
      {{"--restore", "--list"}, Mode::kRefused, 0, "", "stud_rec.dat"},
      {{"--list", "./--history"}, Mode::kList, 0, "", "./--history"},
      {{"--export", "-x.csv"}, Mode::kRefused, 0, "", "stud_rec.dat"},
      {{"--export", "./-x.csv"}, Mode::kExport, 0, "./-x.csv", "stud_rec.dat"},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& argument : c.arguments) trace += argument + " ";
    SCOPED_TRACE(trace);
    const Command command = parse_command_line(c.arguments);
    EXPECT_EQ(command.mode, c.mode);
    // Ties the two signs of a refusal together: a refused command must carry a message, and an
    // accepted one must carry none.
    EXPECT_EQ(command.usage_error.empty(), c.mode != Mode::kRefused);
    // Nothing is promised about the student or the files of a refused command, so those columns
    // are not compared.
    if (c.mode == Mode::kRefused) continue;
    EXPECT_EQ(command.student, c.student);
    EXPECT_EQ(command.file, c.file);
    EXPECT_EQ(command.results, c.results);
  }
}
