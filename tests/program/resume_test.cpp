// End-to-end: --resume goes on after the students that "stud_rec.dat"
// already holds, and a run stopped and resumed any number of times leaves
// the same file as one run without a stop.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue_texts.h"
#include "program_runner.h"

namespace {

// Female students first, so that the notation of the decimal field changes
// part way (general until the first male line, fixed after it).
const std::vector<std::string> kStudents = {
    "Alice Tan                F1.6  15\n",
    "Chandra Devi             F12.5 3\n",
    "Bob Lim                  M12.5007\n",
    "Evelyn Koh               m1e2  12\n",
    "Daniel Ong               M.5   9\n",
    "Farah Ali                F-0   1\n",
};
const std::vector<std::string> kAnswers = {
    "12:30\n25\n", "13:00\n21\n",    "10:05\n8\n30\n",
    "11:11\n19\n", "9:58\n12\n31\n", "\n20\n",
};

std::string roster() {
  std::string text = std::to_string(kStudents.size()) + "\n";
  for (const std::string& line : kStudents) text += line;
  return text;
}

std::string answers(std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to; ++i) text += kAnswers[i];
  return text;
}

Run_result run(const Scratch& scratch, const std::string& input, bool resume) {
  Run_options options;
  options.input = input;
  if (resume) options.arguments = {"--resume"};
  return run_program(scratch, options);
}

// What one run without a stop writes, spelled out.
const std::string kOneRun =
    "6\n"
    "Alice Tan                F1.6  1512:30  25\n"
    "Chandra Devi             F12.5 3 13:00  21\n"
    "Bob Lim                  M12.507 10:058 30\n"
    "Evelyn Koh               m100.001211:11  19\n"
    "Daniel Ong               M0.50 9 9:58 1231\n"
    "Farah Ali                F-0.001        20\n";

// The dialogue of students [from, to), as the answers above give it.
std::string dialogue(std::size_t from, std::size_t to) {
  static const char kSexes[] = "FFMmMF";
  std::string text;
  for (std::size_t i = from; i < to; ++i) {
    text += echo(kStudents[i].substr(0, 25), kSexes[i]);
    text += kSexes[i] == 'M' ? kMaleRun : kFemaleRun;
    if (kSexes[i] == 'M') text += kChinups;
    text += kSitups;
  }
  return text;
}

TEST(Resume, OneRunGivesTheExpectedFile) {
  Scratch scratch;
  scratch.write("work/store.dat", roster());
  Run_result one = run(scratch, answers(0, kStudents.size()), false);
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.out, kStart + dialogue(0, 6));
  EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"), native_lines(kOneRun));
}

// Every pair of stop points: stopped after a students, resumed and stopped
// after b, resumed to the end.
TEST(Resume, StoppedAndResumedGivesTheSameFileAsOneRun) {
  const std::string expected = native_lines(kOneRun);
  const std::size_t n = kStudents.size();
  for (std::size_t a = 0; a <= n; ++a) {
    for (std::size_t b = a; b <= n; ++b) {
      SCOPED_TRACE("stopped after " + std::to_string(a) + " and " +
                   std::to_string(b));
      Scratch scratch;
      scratch.write("work/store.dat", roster());
      EXPECT_EQ(run(scratch, answers(0, a), false).status, a == n ? 0 : 1);
      Run_result second = run(scratch, answers(a, b), true);
      EXPECT_EQ(second.status, a == n ? 0 : b == n ? 0 : 1);
      Run_result third = run(scratch, answers(b, n), true);
      EXPECT_EQ(third.status, 0);
      EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"), expected);
    }
  }
}

TEST(Resume, GoesOnWithTheNextStudentAndSaysHow) {
  Scratch scratch;
  scratch.write("work/store.dat", roster());
  Run_result first = run(scratch, answers(0, 2) + "10:05\n8\n", false);
  EXPECT_EQ(first.status, 1);
  EXPECT_EQ(first.err,
            "\nfitness_update: the answers ended before student 3 "
            "of 6 was complete; 2 students saved in stud_rec.dat; run " +
                advised("fitness_update --resume") +
                " to go on from student 3\n");
  Run_result second = run(scratch, answers(2, 6), true);
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.err, "");
  EXPECT_EQ(second.out, kStart +
                            "Going on from student 3 of 6; 2 are saved in "
                            "stud_rec.dat.\n" +
                            dialogue(2, 6));
  EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"), native_lines(kOneRun));
  // Resuming never writes the kept copy: there was none, and there is none.
  EXPECT_FALSE(scratch.exists("work/stud_rec.dat~"));
}

// Following the program's own advice keeps last week's results: a run over
// them stops part way, and --resume leaves the copy as that run made it.
TEST(Resume, KeepsThePreviousResultsThatTheStoppedRunKept) {
  const std::string kLastWeek = "6\nlast week's results\n";
  Scratch scratch;
  scratch.write("work/store.dat", roster());
  scratch.write("work/stud_rec.dat", kLastWeek);
  Run_result first = run(scratch, answers(0, 2), false);
  EXPECT_EQ(first.status, 1);
  EXPECT_EQ(first.err,
            "\nfitness_update: the answers ended before student 3 "
            "of 6 was complete; 2 students saved in stud_rec.dat; the "
            "previous results are in stud_rec.dat~; run " +
                advised("fitness_update --resume") +
                " to go on from student 3\n");
  Run_result second = run(scratch, answers(2, 4), true);
  EXPECT_EQ(second.status, 1);
  // This run kept nothing, so its stop names no copy.
  EXPECT_EQ(second.err,
            "\nfitness_update: the answers ended before student 5 "
            "of 6 was complete; 4 students saved in stud_rec.dat; run " +
                advised("fitness_update --resume") +
                " to go on from student 5\n");
  EXPECT_EQ(run(scratch, answers(4, 6), true).status, 0);
  EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"), native_lines(kOneRun));
  EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat~"), kLastWeek);
}

TEST(Resume, CasesWithNothingToCheck) {
  struct Case {
    std::string what;
    std::string results;  // "-" for no file
    std::string input;
    int status;
    std::string out_starts;  // how standard output starts
    std::string out_ends;    // how it ends
  };
  const std::string all = native_lines(kOneRun);
  const std::string kFirstAsked = kStart + "\nStudent: ";
  const Case cases[] = {
      {"no results file", "-", answers(0, 6), 0, kFirstAsked,
       kFemaleRun + kSitups},
      {"an empty results file", "", answers(0, 6), 0, kFirstAsked,
       kFemaleRun + kSitups},
      // Nobody saved yet: "0 are", as for any number but 1.
      {"the count line only", native_lines("6\n"), answers(0, 6), 0,
       kStart + "Going on from student 1 of 6; 0 are saved in stud_rec.dat.\n" +
           "\nStudent: ",
       kFemaleRun + kSitups},
      {"every student saved", kOneRun, "", 0,
       kStart +
           "All 6 students are already saved in stud_rec.dat; nothing to do.\n",
       "All 6 students are already saved in stud_rec.dat; nothing to do.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    scratch.write("work/store.dat", roster());
    if (c.results != "-") scratch.write("work/stud_rec.dat", c.results);
    Run_result resumed = run(scratch, c.input, true);
    EXPECT_EQ(resumed.status, c.status);
    EXPECT_EQ(resumed.err, "");
    EXPECT_EQ(resumed.out.substr(0, c.out_starts.size()), c.out_starts);
    ASSERT_GE(resumed.out.size(), c.out_ends.size());
    EXPECT_EQ(resumed.out.substr(resumed.out.size() - c.out_ends.size()),
              c.out_ends);
    if (c.what == "every student saved") {
      EXPECT_EQ(scratch.read("work/stud_rec.dat"), c.results);  // unchanged
      EXPECT_FALSE(scratch.exists("work/stud_rec.dat~"));
    } else {
      EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"), all);
    }
  }
}

// A last line without its line end (a crash part way through a write) is
// cut off, and that student is asked again.
TEST(Resume, CutsOffAPartialLastLine) {
  Scratch scratch;
  scratch.write("work/store.dat", roster());
  scratch.write("work/stud_rec.dat",
                "6\r\nAlice Tan                F1.6  1512:30  25\r\n"
                "Chandra Devi             F12.5 3 13:");
  Run_result resumed = run(scratch, answers(1, 6), true);
  EXPECT_EQ(resumed.status, 0);
  EXPECT_EQ(resumed.out, kStart +
                             "Going on from student 2 of 6; 1 is saved in "
                             "stud_rec.dat.\n" +
                             dialogue(1, 6));
  // The new lines end as the saved ones do, so the file never mixes them.
  EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"),
            "6\r\n"
            "Alice Tan                F1.6  1512:30  25\r\n"
            "Chandra Devi             F12.5 3 13:00  21\r\n"
            "Bob Lim                  M12.507 10:058 30\r\n"
            "Evelyn Koh               m100.001211:11  19\r\n"
            "Daniel Ong               M0.50 9 9:58 1231\r\n"
            "Farah Ali                F-0.001        20\r\n");
}

// A results file in LF on Windows goes on in LF too.
TEST(Resume, GoesOnInTheLineEndOfTheSavedLines) {
  Scratch scratch;
  scratch.write("work/store.dat", roster());
  scratch.write("work/stud_rec.dat",
                "6\nAlice Tan                F1.6  1512:30  25\n");
  EXPECT_EQ(run(scratch, answers(1, 6), true).status, 0);
  EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"), kOneRun);
}

// A results file that an editor saved with a byte order mark (Notepad's
// UTF-8) resumes, and --redo replaces a line of it; the mark is kept.
TEST(Resume, AByteOrderMarkBeforeTheCountLineIsKept) {
  const std::string kMark = "\xEF\xBB\xBF";
  Scratch scratch;
  scratch.write("work/store.dat", roster());
  scratch.write("work/stud_rec.dat",
                kMark + "6\nAlice Tan                F1.6  1512:30  25\n");
  Run_result resumed = run(scratch, answers(1, 6), true);
  EXPECT_EQ(resumed.status, 0);
  EXPECT_EQ(resumed.err, "");
  EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"), kMark + kOneRun);

  Run_options redo;
  redo.arguments = {"--redo", "1"};
  redo.input = "12:31\n25\n";
  Run_result redone = run_program(scratch, redo);
  EXPECT_EQ(redone.status, 0);
  EXPECT_EQ(redone.err, "");
  std::string expected = kMark + kOneRun;
  expected.replace(expected.find("12:30"), 5, "12:31");
  EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"), expected);
}

// A results file that is not this roster's is refused: nothing asked,
// nothing changed.
TEST(Resume, RefusesResultsOfAnotherRoster) {
  struct Case {
    std::string what;
    std::string results;
    std::string err;
  };
  const std::string kAliceLine = "Alice Tan                F1.6  1512:30  25\n";
  const std::string kNothing = "; nothing was changed\n";
  const std::string kStartAgain =
      "; nothing was changed; to start again, run without --resume (the "
      "current stud_rec.dat is kept as stud_rec.dat~)\n";
  const Case cases[] = {
      {"another count", "5\n" + kAliceLine,
       "fitness_update: stud_rec.dat: line 1: \"5\" is not the roster's count "
       "line \"6\"" +
           kNothing},
      {"count line not complete", "6",
       "fitness_update: stud_rec.dat: line 1: the count line is not complete" +
           kNothing},
      // Each edited field is named, with its columns and both texts.
      {"another student", "6\nAlicia Tan               F1.6  1512:30  25\n",
       "fitness_update: stud_rec.dat: line 2: columns 1-25 hold \"Alicia "
       "Tan\" where store.dat's student 1 \"Alice Tan\" has \"Alice Tan\"" +
           kStartAgain},
      {"an edited decimal field",
       "6\n" + kAliceLine + "Chandra Devi             F12.503 13:00  21\n",
       "fitness_update: stud_rec.dat: line 3: columns 27-31 hold \"12.50\" "
       "where store.dat's student 2 \"Chandra Devi\" has \"12.5\"" +
           kStartAgain},
      {"an edited sex column",
       "6\nAlice Tan                M1.60 1512:30  25\n",
       "fitness_update: stud_rec.dat: line 2: column 26 holds \"M\" where "
       "store.dat's student 1 \"Alice Tan\" has \"F\"" +
           kStartAgain},
      {"an edited whole-number field",
       "6\nAlice Tan                F1.6  1612:30  25\n",
       "fitness_update: stud_rec.dat: line 2: columns 32-33 hold \"16\" where "
       "store.dat's student 1 \"Alice Tan\" has \"15\"" +
           kStartAgain},
      {"a line that ends inside a field", "6\nAlice Tan\n",
       "fitness_update: stud_rec.dat: line 2: the line ends at column 9, "
       "inside columns 1-25, where store.dat's student 1 \"Alice Tan\" has "
       "\"Alice Tan\"" +
           kStartAgain},
      {"more lines than the roster's students",
       kOneRun + "Farah Ali                F-0.001        20\n",
       "fitness_update: stud_rec.dat: line 8: more results lines than the "
       "roster's 6 students" +
           kNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    scratch.write("work/store.dat", roster());
    scratch.write("work/stud_rec.dat", c.results);
    Run_result resumed = run(scratch, answers(0, 6), true);
    EXPECT_EQ(resumed.status, 65);
    EXPECT_EQ(resumed.err, c.err);
    EXPECT_EQ(resumed.out, kStart);
    EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"), c.results);
    EXPECT_EQ(scratch.read_bytes("work/store.dat"), roster());
    EXPECT_FALSE(scratch.exists("work/stud_rec.dat~"));
  }
}

}  // namespace
