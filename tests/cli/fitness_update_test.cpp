// End-to-end: the program as a whole. A failed standard output is said once
// at the end, and a closed standard error takes nothing with it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_runner.h"

namespace {

// Started with standard error closed (2>&-): the re-asks go nowhere, never
// into a file the run opened on descriptor 2.
TEST(FitnessUpdate, StandardErrorClosed) {
  Scratch scratch;
  const std::string roster = "1\nAlice Tan                F1.6  15\n";
  scratch.write("work/store.dat", roster);
  Run_options options;
  options.input = "12:30\nabc\n-\n25\n";  // two sit-ups answers refused
  options.stderr_closed = true;
  Run_result run = run_program(scratch, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"),
            native_lines("1\nAlice Tan                F1.6  1512:30  25\n"));
  EXPECT_EQ(scratch.read_bytes("work/store.dat"), roster);
  EXPECT_FALSE(scratch.exists("work/stud_rec.dat~"));
}

#ifdef __linux__
// Standard output on a full disk. A check's findings are lost, so it always
// ends 74; a run that would have ended 0 ends 74, but a stop keeps its own
// status.
TEST(FitnessUpdate, StandardOutputFails) {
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
    if (!c.roster.empty()) scratch.write("work/store.dat", c.roster);
    if (c.what == "run, store.dat a folder") {
      std::filesystem::create_directory(scratch.in_work("store.dat"));
    }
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
