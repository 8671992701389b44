// End-to-end: the program's arguments. --help, --version and a wrong
// argument do nothing else: no start line, no file opened or created.

#include <gtest/gtest.h>

#include <string>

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
  const Case cases[] = {
      {{"--help"}, 0, "Usage: fitness_update [--resume | --check", ""},
      {{"-h"}, 0, "Usage: fitness_update [--resume | --check", ""},
      {{"--version"}, 0, "fitness_update 1.1.0\n", ""},
      {{"--hlep"}, 64, "", kWrong + "--hlep" + kTry},
      {{"store.dat"}, 64, "", kWrong + "store.dat" + kTry},
      {{""}, 64, "", kWrong + kTry},
      {{"--resume", "--check"}, 64, "", kWrong + "--check" + kTry},
      {{"-"}, 64, "", kWrong + "-" + kTry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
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
  }
}

TEST(CommandLine, HelpNamesTheFilesTheStatusesAndTheManual) {
  Scratch scratch;
  Run_options options;
  options.arguments = {"--help"};
  Run_result run = run_program(scratch, options);
  for (const char* text : {"store.dat", "stud_rec.dat", "stud_rec.dat~",
                           "--resume", "--check", "Exit status", " 64 ", " 65 ",
                           " 66 ", " 73 ", " 74 ", "man fitness_update"}) {
    EXPECT_NE(run.out.find(text), std::string::npos) << text;
  }
  EXPECT_FALSE(scratch.exists("work/stud_rec.dat"));
}

}  // namespace
