// End-to-end: --check reads "store.dat" only, asks nothing, changes no file,
// and says each finding with its line.

#include <gtest/gtest.h>

#include <string>

#include "program_runner.h"

namespace {

// Both lines fill the 33 columns exactly, so the rows below can cut them at known places: 30
// characters are one too few for a student line, and 33 are the line without its end.
const std::string kAlice = "Alice Tan                F1.6  15\n";
const std::string kBob = "Bob Lim                  M12.5007\n";

// The exit status follows the gravest finding: 0 for none, 1 when there are only likely mistakes,
// 65 as soon as one would stop a run. The last row has one of each kind and expects 65.
TEST(Check, Table) {
  struct Case {
    std::string what;
    std::string roster;
    int status;
    std::string err;  // the findings, without "fitness_update: store.dat: "
    std::string out;
  };
  const Case cases[] = {
      {"clean", "2\n" + kAlice + kBob, 0, "",
       "store.dat: 2 students, 0 findings\n"},
      {"clean with CR LF and a byte order mark",
       "\xEF\xBB\xBF"
       "1\r\n" +
           kBob.substr(0, 33) + "\r\n",
       0, "", "store.dat: 1 student, 0 findings\n"},
      // Findings that would stop a run.
      {"no count", "\n\n", 65, "line 3: no student count\n",
       "store.dat: 0 students, 1 finding\n"},
      {"count not a number", "three\n" + kAlice, 65,
       "line 1: student count \"three\" is not a whole number\n",
       "store.dat: 0 students, 1 finding\n"},
      {"characters after the count", "1 \n" + kAlice, 65,
       "line 1: characters after the count \"1 \"; the count must end its "
       "line\nline 1: student 1: line shorter than 31 characters\n"
       "line 2: 1 line after the counted students, never read\n",
       "store.dat: 1 student, 3 findings\n"},
      {"fewer lines than the count", "3\n" + kAlice, 65,
       "line 3: the roster ends after 1 of 3 student lines\n",
       "store.dat: 1 student, 1 finding\n"},
      {"a short line", "2\n" + kAlice.substr(0, 30) + "\n" + kBob, 65,
       "line 2: student 1: line shorter than 31 characters\n",
       "store.dat: 2 students, 1 finding\n"},
      // Likely mistakes.
      {"lower-case m", "1\nEvelyn Koh               m1e2  12\n", 1,
       "line 2: student 1: sex \"m\" is neither M nor F; lower-case m is "
       "taken as female\n",
       "store.dat: 1 student, 1 finding\n"},
      {"a name padded by characters",
       "1\nJos\xc3\xa9 Cruz                M1.6  15\n", 1,
       "line 2: student 1: sex \" \" is neither M nor F; it is taken as "
       "female; the name holds bytes above 127: columns are counted in bytes, "
       "so a name padded by characters moves the sex column\n"
       "line 2: student 1: decimal field \"M1.6 \" holds no number; it gives "
       "0\n",
       "store.dat: 1 student, 2 findings\n"},
      {"fields without numbers", "1\nAlice Tan                Fabcdex1\n", 1,
       "line 2: student 1: decimal field \"abcde\" holds no number; it gives "
       "0\nline 2: student 1: whole-number field \"x1\" holds no number; it "
       "gives 0\n",
       "store.dat: 1 student, 2 findings\n"},
      {"beyond the float range and INF",
       "2\nAlice Tan                F4e38 15\nBob Lim                  M-INF "
       "15\n",
       1,
       "line 2: student 1: decimal field \"4e38 \" is beyond the range of a "
       "float\nline 3: student 2: decimal field \"-INF \" spells no number; it "
       "gives 0\n",
       "store.dat: 2 students, 2 findings\n"},
      {"lines after the counted ones", "1\n" + kAlice + kBob + "\n" + kBob, 1,
       "line 3: 2 lines after the counted students, never read\n",
       "store.dat: 1 student, 1 finding\n"},
      {"several at once", "2\nAlice Tan                f1.6  15\n", 65,
       "line 2: student 1: sex \"f\" is neither M nor F; it is taken as "
       "female\nline 3: the roster ends after 1 of 2 student lines\n",
       "store.dat: 1 student, 2 findings\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new scratch area for each row, so no file from an earlier row can satisfy or spoil the
    // checks.
    Scratch scratch;
    scratch.write("work/store.dat", c.roster);
    Run_options options;
    options.arguments = {"--check"};
    // Answers are supplied although none should be asked for: if the check went on into a normal
    // run, it would have input to work with, and its prompts and saved file would show below.
    options.input = "9:00\n20\n";
    Run_result run = run_program(scratch, options);
    EXPECT_EQ(run.status, c.status);
    std::string err;
    // Puts the program's prefix before each line of the expected findings. The loop stops when no
    // line end is left, so text after the last one would be dropped: each expected finding has to
    // end with its own. An empty string gives no lines at all.
    for (std::size_t start = 0, end;
         (end = c.err.find('\n', start)) != std::string::npos;
         start = end + 1) {
      err +=
          "fitness_update: store.dat: " + c.err.substr(start, end + 1 - start);
    }
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(scratch.read_bytes("work/store.dat"), c.roster);
    EXPECT_FALSE(scratch.exists("work/stud_rec.dat"));
    EXPECT_FALSE(scratch.exists("work/stud_rec.dat~"));
  }
}

TEST(Check, NoRoster) {
  Scratch scratch;
  // There is no "store.dat" in this test, but there is a results file, which must survive the
  // failed check unchanged.
  scratch.write("work/stud_rec.dat", "kept\n");
  Run_options options;
  options.arguments = {"--check"};
  Run_result run = run_program(scratch, options);
  EXPECT_EQ(run.status, 66);
  EXPECT_EQ(run.out, "");
  // rfind() with position 0 can match only at the very start, so this tests the prefix and leaves
  // the wording after it open.
  EXPECT_EQ(run.err.rfind("fitness_update: store.dat: ", 0), 0u);
  EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"), "kept\n");
}

// The normal run says none of this.
TEST(Check, TheRunPrintsNoWarnings) {
  Scratch scratch;
  // The same roster as in the "lower-case m" row, where --check reports a finding and ends with 1;
  // a normal run accepts it and ends with 0.
  scratch.write("work/store.dat", "1\nEvelyn Koh               m1e2  12\n");
  // Two answers are enough because the lower-case m is taken as female; a male student is asked
  // for a run time and two counts.
  Run_result run = run_program(scratch, "9:00\n20\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
}

}  // namespace
