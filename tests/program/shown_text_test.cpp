// End-to-end: every byte from a file, an answer or an argument that reaches
// the screen shows a control character escaped, as the messages quote it
// (\t, \x1b), in the --list table, the stop lines and the names of files;
// and the CSV of --export carries none raw.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "class_files.h"
#include "platform.h"
#include "program_runner.h"

namespace {

// A roster with a tab in one name and an ESC in another, and results with
// a cursor movement in a run time (on a terminal, "10:0\x1b[D8" shows as
// "10:8").
const std::string kRoster = "2\n" + student_line("Ann\tLee", "F1.6  15") +
                            student_line("Bob\x1bLim", "M12.5 7 ");
const std::string kResults =
    "2\n" + student_line("Ann\tLee", "F1.6  1510:0\x1b[D8  30") +
    student_line("Bob\x1bLim", "M12.507 10:058 30");

TEST(ShownText, ControlCharactersEscaped) {
  struct Case {
    std::string what;
    std::vector<std::string> arguments;
    bool names_a_file;  // a control character in a file name: POSIX only
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {"the --list table",
       {"--list"},
       false,
       0,
       "No.  Name                       Sex  Decimal  Whole  Run time  "
       "Chin-ups  Sit-ups\n"
       "  1  Ann\\tLee                   F    1.6      15     10:0\\x1b[D8   "
       "         30\n"
       "  2  Bob\\x1bLim                 M    12.5     7      10:05     8    "
       "     30\n"
       "2 of 2 students saved in stud_rec.dat.\n",
       ""},
      {"a kept file that is not there",
       {"--list", "old\x1b[2J"},
       true,
       66,
       "",
       "fitness_update: old\\x1b[2J: No such file or directory\n"},
      {"an export into a folder that is not there",
       {"--export", "no/a\nb.csv"},
       true,
       73,
       "",
       "fitness_update: no/a\\nb.csv: No such file or directory; nothing was "
       "changed\n"},
      {"the export's closing line",
       {"--export", "x\x1b.csv"},
       true,
       0,
       "x\\x1b.csv: 2 students from store.dat, 2 of them saved in "
       "stud_rec.dat; fields separated by ','\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.names_a_file && platform::kWindows) continue;
    Scratch scratch;
    scratch.write("work/store.dat", kRoster);
    scratch.write("work/stud_rec.dat", kResults);
    Run_options options;
    options.arguments = c.arguments;
    Run_result run = run_program(scratch, options);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

// The CSV carries no raw control character of the class: a text that holds
// one is kept text, each such byte as CHAR(N), which --import takes back.
TEST(ShownText, TheCsvCarriesNoRawControlCharacter) {
  Scratch scratch;
  scratch.write("work/store.dat",
                "2\n" + student_line(std::string("Ann\tLee\0", 8), "F1.6  15") +
                    student_line("Bob\x1bLim", "M12.5 7 "));
  scratch.write("work/stud_rec.dat",
                "2\n" +
                    student_line(std::string("Ann\tLee\0", 8),
                                 "F1.6  1510:0\x1b[D8  30") +
                    student_line("Bob\x1bLim", "M12.507 10:058 30"));
  Run_options options;
  options.arguments = {"--export", "class.csv"};
  Run_result run = run_program(scratch, options);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(
      scratch.read_bytes("work/class.csv"),
      "\xEF\xBB\xBFName,Sex,Decimal field,Whole-number field,Run time,"
      "Chin-ups,Sit-ups,Student\r\n"
      "\"=\"\"Ann\"\"&CHAR(9)&\"\"Lee\"\"&CHAR(0)\",F,1.6,15,"
      "\"=\"\"10:0\"\"&CHAR(27)&\"\"[D8\"\"\",,30,1\r\n"
      "\"=\"\"Bob\"\"&CHAR(27)&\"\"Lim\"\"\",M,12.5,7,0:10:05,8,30,2\r\n");
}

// The import's closing line names the CSV as the messages do.
TEST(ShownText, TheImportNamesTheCsvEscaped) {
  if (platform::kWindows) GTEST_SKIP() << "no control character in a name";
  Scratch scratch;
  scratch.write("work/class\x1b.csv", "Name,Sex,D,W\r\nAnn Lee,F,1.6,15\r\n");
  Run_options options;
  options.arguments = {"--import", "class\x1b.csv"};
  Run_result run = run_program(scratch, options);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "store.dat: 1 student from class\\x1b.csv; fitness_update --check "
            "finds nothing in it\n");
  EXPECT_EQ(run.err, "");
}

}  // namespace
