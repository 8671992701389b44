// End-to-end: the built program in a scratch directory, exact bytes of its
// standard output, standard error and "stud_rec.dat".

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "dialogue_texts.h"
#include "program_runner.h"

namespace {

// The prompts when no question has to be repeated: three for a male student, two for a female one,
// who is not asked for chin-ups.
const std::string kMaleQuestions = kMaleRun + kChinups + kSitups;
const std::string kFemaleQuestions = kFemaleRun + kSitups;

// Roster columns: 25 for the name, one for the sex, five for the decimal field and two for the
// integer field, which makes 33 characters and the line end. The numbers need no gap between them:
// Bob's "12.5007" is "12.50" and "07", so 12.5 and 7, and Chandra's " -2.5 3" is " -2.5" and " 3".
const std::string kAlice = "Alice Tan                F1.6  15\n";
const std::string kBob = "Bob Lim                  M12.5007\n";
const std::string kChandra = "Chandra Devi             F -2.5 3\n";

TEST(Program, MixedRun) {
  Scratch scratch;
  scratch.write("work/store.dat", "3\n" + kAlice + kBob + kChandra);
  // The answers carry no names, so order alone assigns them: 12:30 and 25 to Alice, 10:05, 8 and
  // 30 to Bob, 13:45 and 22 to Chandra. One question more or less for a student would shift the
  // answers of those after.
  Run_result run = run_program(scratch, "12:30\n25\n10:05\n8\n30\n13:45\n22\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            kStart + echo("Alice Tan                ", 'F') + kFemaleQuestions +
                echo("Bob Lim                  ", 'M') + kMaleQuestions +
                echo("Chandra Devi             ", 'F') + kFemaleQuestions);
  // Alice comes before any male line: general notation. Chandra after Bob:
  // fixed notation with two decimals.
  EXPECT_EQ(scratch.read("work/stud_rec.dat"),
            "3\n"
            "Alice Tan                F1.6  1512:30  25\n"
            "Bob Lim                  M12.507 10:058 30\n"
            "Chandra Devi             F-2.503 13:45  22\n");
  EXPECT_EQ(scratch.read("work/store.dat"), "3\n" + kAlice + kBob + kChandra);
}

// The count is read as a number and written back in plain form, so "+1" and "001" both head the
// results as "1". Zero and negative counts are not errors: the run ends with status 0, asks
// nothing and leaves a results file with the count alone.
TEST(Program, CountLine) {
  struct Case {
    std::string roster;
    std::string answers;
    std::string results;
    int students;
  };
  // Result columns are 25, 1, 5, 2, 5, 2 and 2 characters wide. Here "1.6  ", "15", "9:00 ", two
  // blanks where a male line has its chin-ups, and "20" run together as "1.6  159:00   20".
  const std::string kAliceResult =
      "Alice Tan                F1.6  159:00   20\n";
  const Case cases[] = {
      {"0\n" + kAlice, "", "0\n", 0},
      {"-2\n" + kAlice, "", "-2\n", 0},
      {"+1\n" + kAlice, "9:00\n20\n", "1\n" + kAliceResult, 1},
      {"001\n" + kAlice, "9:00\n20\n", "1\n" + kAliceResult, 1},
      {"\n  \n\t1\n" + kAlice, "9:00\n20\n", "1\n" + kAliceResult, 1},
      {"1\r\n" + kAlice.substr(0, 33) + "\r\n", "9:00\r\n20\r\n",
       "1\n" + kAliceResult, 1},
      // The one character after the count is dropped, whatever it is.
      {"1 " + kAlice, "9:00\n20\n", "1\n" + kAliceResult, 1},
      // Lines after the counted ones are never read.
      {"1\n" + kAlice + kBob + "junk\n", "9:00\n20\n", "1\n" + kAliceResult, 1},
  };
  for (const Case& c : cases) {
    Scratch scratch;
    scratch.write("work/store.dat", c.roster);
    Run_result run = run_program(scratch, c.answers);
    EXPECT_EQ(run.status, 0) << "roster \"" << c.roster << "\"";
    EXPECT_EQ(run.err, "") << "roster \"" << c.roster << "\"";
    EXPECT_EQ(scratch.read("work/stud_rec.dat"), c.results)
        << "roster \"" << c.roster << "\"";
    std::string expected_out = kStart;
    // The number of students shown differs from the count for "-2", where it is 0, so the table
    // gives it separately.
    if (c.students == 1) {
      expected_out += echo("Alice Tan                ", 'F') + kFemaleQuestions;
    }
    EXPECT_EQ(run.out, expected_out) << "roster \"" << c.roster << "\"";
  }
}

// Only 'M' selects the male questions, yet the character itself is echoed and stored unchanged, so
// 'm' and a blank appear in the results on lines with the female layout.
TEST(Program, SexOtherThanCapitalMIsFemale) {
  Scratch scratch;
  scratch.write("work/store.dat",
                "3\n"
                "Bob Lim                  M1.6  15\n"
                "Lower Case               m1.6  15\n"
                "Blank                     1.6  15\n");
  Run_result run = run_program(scratch, "9:00\n8\n30\n9:10\n31\n9:20\n32\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            kStart + echo("Bob Lim                  ", 'M') + kMaleQuestions +
                echo("Lower Case               ", 'm') + kFemaleQuestions +
                echo("Blank                    ", ' ') + kFemaleQuestions);
  // Bob's male line comes first and switches the output to two decimals, which is why 1.6 reads
  // 1.60 on the other two lines as well.
  EXPECT_EQ(scratch.read("work/stud_rec.dat"),
            "3\n"
            "Bob Lim                  M1.60 159:00 8 30\n"
            "Lower Case               m1.60 159:10   31\n"
            "Blank                     1.60 159:20   32\n");
}

TEST(Program, CrLfRosterAndAnswersGiveTheSameRun) {
  std::string roster = "2\n" + kBob + kAlice;
  // The empty line after 30 is Alice's run time: it is accepted as an empty answer and leaves five
  // blanks in its column. The blank after 25 puts something between a number and its line end, in
  // both forms of line end.
  std::string answers = "10:05\n8\n30\n\n25 \n";
  Scratch lf;
  lf.write("work/store.dat", roster);
  Run_result lf_run = run_program(lf, answers);
  auto crlf = [](std::string text) {
    // After the insertion the line feed found at i sits at i + 1, so the step of 2 moves past it.
    // In "8\n" it is found at 1, moves to 2, and the search goes on from 3. A step of 1 would find
    // the same line feed again without end.
    for (std::size_t i = 0; (i = text.find('\n', i)) != std::string::npos;
         i += 2) {
      text.insert(i, 1, '\r');
    }
    return text;
  };
  Scratch cr;
  cr.write("work/store.dat", crlf(roster));
  Run_result cr_run = run_program(cr, crlf(answers));
  EXPECT_EQ(lf_run.status, 0);
  EXPECT_EQ(cr_run.status, 0);
  EXPECT_EQ(cr_run.out, lf_run.out);
  EXPECT_EQ(cr.read("work/stud_rec.dat"), lf.read("work/stud_rec.dat"));
  // Two runs could agree and both be wrong, so the bytes are also compared with a fixed text.
  EXPECT_EQ(lf.read("work/stud_rec.dat"),
            "2\n"
            "Bob Lim                  M12.507 10:058 30\n"
            "Alice Tan                F1.60 15       25\n");
}

TEST(Program, OldResultsAreReplaced) {
  Scratch scratch;
  scratch.write("work/store.dat", "1\n" + kAlice);
  // The old file has 47 bytes and the new one 45, so writing over it without emptying it first
  // would leave two stray bytes at the end.
  scratch.write("work/stud_rec.dat",
                "9\nolder results, much longer than the new ones\n");
  Run_result run = run_program(scratch, "9:00\n20\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(scratch.read("work/stud_rec.dat"),
            "1\nAlice Tan                F1.6  159:00   20\n");
}

// A blank after the last answer of a student no longer hands an empty run
// time to the next student.
TEST(Program, BlankAfterLastAnswerKeepsTheNextRunTime) {
  Scratch scratch;
  scratch.write("work/store.dat", "2\n" + kAlice + kChandra);
  Run_result run = run_program(scratch, "9:00\n25 \n9:30\n26\n");
  EXPECT_EQ(run.status, 0);
  // No male line comes before Chandra here, so her -2.5 keeps one decimal, unlike the -2.50 in
  // MixedRun.
  EXPECT_EQ(scratch.read("work/stud_rec.dat"),
            "2\n"
            "Alice Tan                F1.6  159:00   25\n"
            "Chandra Devi             F-2.5 3 9:30   26\n");
}

TEST(Program, TypeAheadAnswersSeveralQuestions) {
  Scratch scratch;
  scratch.write("work/store.dat", "1\n" + kBob);
  // Numbers are taken from the input one at a time, not one per line: 8 answers the chin-ups
  // question and the 30 left on the line answers the one for sit-ups.
  Run_result run = run_program(scratch, "10:05\n8 30\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(scratch.read("work/stud_rec.dat"),
            "1\nBob Lim                  M12.507 10:058 30\n");
}

TEST(Program, BadAnswerIsAskedAgain) {
  Scratch scratch;
  scratch.write("work/store.dat", "2\n" + kBob + kAlice);
  // Bob's 12 is a good chin-ups answer, and the "x" left behind it is then refused as his sit-ups;
  // 30 answers the repeated question. For Alice "lots" is refused and 20 taken.
  Run_result run = run_program(scratch, "10:05\n12 x\n30\n9:00\nlots\n20\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "fitness_update: standard input: \"x\" is not a whole number\n"
            "fitness_update: standard input: \"lots\" is not a whole number\n");
  // Only the refused question is repeated, so the sit-ups prompt appears twice for each student
  // and the ones before it once.
  EXPECT_EQ(run.out, kStart + echo("Bob Lim                  ", 'M') +
                         kMaleRun + kChinups + kSitups + kSitups +
                         echo("Alice Tan                ", 'F') + kFemaleRun +
                         kSitups + kSitups);
  // 12 and 30 each fill their two columns, so they read "1230" right after the run time.
  EXPECT_EQ(scratch.read("work/stud_rec.dat"),
            "2\n"
            "Bob Lim                  M12.507 10:051230\n"
            "Alice Tan                F1.60 159:00   20\n");
}

// Runs that stop: one line on standard error, a documented status, and every
// complete results line kept.
TEST(Program, Stops) {
  // The cases divide at the moment the count is accepted. Before it, a missing roster (66) or a
  // bad count (65) leaves the old results file alone. After it, the file has been started afresh
  // with the count line, and a roster fault (65) or the end of the answers (1) keeps the lines
  // finished so far.
  struct Case {
    std::string what;
    std::string roster;  // empty: no store.dat at all
    std::string answers;
    int status;
    std::string err;
    std::string out;
    std::string results;  // "old" when the old results file must survive
  };
  const std::string kOld = "old";
  const std::string kBobResult = "Bob Lim                  M12.507 10:058 30\n";
  // The count line is not adjusted when a run stops: with a count of 3 and one roster line the
  // results still begin with "3". The short line has 29 characters, two below the 31 taken by
  // name, sex and decimal field. A line of blanks is passed over without repeating the question,
  // so "answers end at sit-ups" expects that prompt once. The last case is the contrast: a number
  // ended by the end of the input is a full answer, and the status is 0.
  const Case cases[] = {
      {"no roster", "", "", 66,
       "fitness_update: store.dat: No such file or directory\n", kStart, kOld},
      {"empty roster", "\n", "", 65,
       "fitness_update: store.dat: no student count in the file\n", kStart,
       kOld},
      {"count no number", "three\n" + kBob, "", 65,
       "fitness_update: store.dat: student count \"three\" is not a whole "
       "number\n",
       kStart, kOld},
      {"count out of range", "2147483648\n" + kBob, "", 65,
       "fitness_update: store.dat: student count \"2147483648\" is out of "
       "range (-2147483648 to 2147483647)\n",
       kStart, kOld},
      {"roster ends early", "3\n" + kBob, "10:05\n8\n30\n", 65,
       "fitness_update: store.dat: student 2 of 3: line missing, the roster "
       "ends early\n",
       kStart + echo("Bob Lim                  ", 'M') + kMaleQuestions,
       "3\n" + kBobResult},
      {"count over one line", "2147483647\n" + kBob, "10:05\n8\n30\n", 65,
       "fitness_update: store.dat: student 2 of 2147483647: line missing, the "
       "roster ends early\n",
       kStart + echo("Bob Lim                  ", 'M') + kMaleQuestions,
       "2147483647\n" + kBobResult},
      {"count without line end", "1", "", 65,
       "fitness_update: store.dat: student 1 of 1: line missing, the roster "
       "ends early\n",
       kStart, "1\n"},
      {"short line", "2\n" + kBob + "Short                    F1.6\n",
       "10:05\n8\n30\n", 65,
       "fitness_update: store.dat: student 2 of 2: line shorter than 31 "
       "characters\n",
       kStart + echo("Bob Lim                  ", 'M') + kMaleQuestions,
       "2\n" + kBobResult},
      {"empty line", "1\n\n" + kBob, "", 65,
       "fitness_update: store.dat: student 1 of 1: line shorter than 31 "
       "characters\n",
       kStart, "1\n"},
      {"answers end at a run time", "2\n" + kBob + kAlice, "10:05\n8\n30\n", 1,
       "fitness_update: standard input: input ended before student 2 of 2 "
       "was complete; 1 student saved in stud_rec.dat\n",
       kStart + echo("Bob Lim                  ", 'M') + kMaleQuestions +
           echo("Alice Tan                ", 'F') + kFemaleRun,
       "2\n" + kBobResult},
      {"answers end at chin-ups", "1\n" + kBob, "10:05\n", 1,
       "fitness_update: standard input: input ended before student 1 of 1 "
       "was complete; 0 students saved in stud_rec.dat\n",
       kStart + echo("Bob Lim                  ", 'M') + kMaleRun + kChinups,
       "1\n"},
      {"answers end at sit-ups", "1\n" + kBob, "10:05\n8\n \n", 1,
       "fitness_update: standard input: input ended before student 1 of 1 "
       "was complete; 0 students saved in stud_rec.dat\n",
       kStart + echo("Bob Lim                  ", 'M') + kMaleQuestions, "1\n"},
      {"last answer without line end", "1\n" + kBob, "10:05\n8\n30", 0, "",
       kStart + echo("Bob Lim                  ", 'M') + kMaleQuestions,
       "1\n" + kBobResult},
  };
  for (const Case& c : cases) {
    Scratch scratch;
    // Since an empty string means no file, the "empty roster" case has to use a single line end.
    if (!c.roster.empty()) scratch.write("work/store.dat", c.roster);
    // With an old file in place for each case, the last check can tell an untouched results file
    // from one that was started again.
    scratch.write("work/stud_rec.dat", kOld);
    Run_result run = run_program(scratch, c.answers);
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;
    EXPECT_EQ(run.out, c.out) << c.what;
    EXPECT_EQ(scratch.read("work/stud_rec.dat"), c.results) << c.what;
  }
}

TEST(Program, RosterIsADirectory) {
  Scratch scratch;
  // On Linux a directory can be opened for reading and fails only when it is read, unlike a
  // missing file. The expected status is 66 in both cases.
  ASSERT_EQ(mkdir(scratch.in_work("store.dat").c_str(), 0755), 0);
  scratch.write("work/stud_rec.dat", "old");
  Run_result run = run_program(scratch, "");
  EXPECT_EQ(run.status, 66);
  EXPECT_EQ(run.err, "fitness_update: store.dat: Is a directory\n");
  EXPECT_EQ(run.out, kStart);
  EXPECT_EQ(scratch.read("work/stud_rec.dat"), "old");
}

TEST(Program, ResultsFileCannotBeCreated) {
  Scratch scratch;
  scratch.write("work/store.dat", "1\n" + kBob);
  // A directory in the file's place blocks it even when the tests run as root, which a file
  // without write permission would not.
  ASSERT_EQ(mkdir(scratch.in_work("stud_rec.dat").c_str(), 0755), 0);
  Run_result run = run_program(scratch, "10:05\n8\n30\n");
  EXPECT_EQ(run.status, 73);
  EXPECT_EQ(run.err, "fitness_update: stud_rec.dat: Is a directory\n");
  EXPECT_EQ(run.out, kStart);  // nothing asked
}

TEST(Program, DiskFull) {
  Scratch scratch;
  scratch.write("work/store.dat", "1\n" + kBob);
  // /dev/full can be opened for writing, but a write to it fails with "No space left on device",
  // so the failure comes from writing and not from creating the file.
  ASSERT_EQ(symlink("/dev/full", scratch.in_work("stud_rec.dat").c_str()), 0);
  Run_result run = run_program(scratch, "10:05\n8\n30\n");
  EXPECT_EQ(run.status, 74);
  EXPECT_EQ(run.err, "fitness_update: stud_rec.dat: No space left on device\n");
  // No student is shown, so the count line must reach the file before the dialogue begins. Held
  // back in a buffer, it would fail only after questions had been answered.
  EXPECT_EQ(run.out, kStart);
}

// The file fills up part way through the second results line: that line is
// taken back, the first stays.
TEST(Program, FileFillsUpInsideALine) {
  Scratch scratch;
  scratch.write("work/store.dat", "2\n" + kBob + kBob);
  Run_options options;
  options.input = "10:05\n8\n30\n10:05\n8\n30\n";
  // 2 bytes for "2\n", 43 for the first results line (25 + 1 + 5 + 2 + 5 + 2 + 2 and the line end)
  // and 20 of the second, which breaks off inside the name. What must remain is the first 45
  // bytes.
  options.file_size_limit = 2 + 43 + 20;
  Run_result run = run_program(scratch, options);
  EXPECT_EQ(run.status, 74);
  EXPECT_EQ(run.err, "fitness_update: stud_rec.dat: File too large\n");
  EXPECT_EQ(scratch.read("work/stud_rec.dat"),
            "2\nBob Lim                  M12.507 10:058 30\n");
}

// Started with standard input and output closed, the program must not take
// those descriptors for its files: the roster would be read as the answers
// and the dialogue written into the results.
TEST(Program, StandardInputAndOutputClosed) {
  Scratch scratch;
  std::string roster = "1\n" + kAlice;
  // The count is 1, so the added lines give the file its size and no further students.
  while (roster.size() < std::size_t{200} * 1000)
    roster += kBob;  // more than one block
  scratch.write("work/store.dat", roster);
  Run_options options;
  // POSIX gives a newly opened file the lowest free descriptor, so with 0 and 1 closed the first
  // files opened would land on the numbers of standard input and output.
  options.stdin_kind = Run_options::Stdin::kClosed;
  options.stdout_closed = true;
  Run_result run = run_program(scratch, options);
  // A closed input counts as one that has ended: the run stops at the first question, after the
  // count line was written.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "fitness_update: standard input: input ended before student 1 of "
            "1 was complete; 0 students saved in stud_rec.dat\n");
  EXPECT_EQ(scratch.read("work/stud_rec.dat"), "1\n");
  EXPECT_EQ(scratch.read("work/store.dat"), roster);
}

TEST(Program, StandardInputAtDevNullOrClosed) {
  // Reading /dev/null reports the end of input at once, while reading a closed descriptor is an
  // error in itself; both must lead to the same message and status.
  for (auto kind :
       {Run_options::Stdin::kDevNull, Run_options::Stdin::kClosed}) {
    Scratch scratch;
    scratch.write("work/store.dat", "1\n" + kAlice);
    Run_options options;
    options.stdin_kind = kind;
    Run_result run = run_program(scratch, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "fitness_update: standard input: input ended before student 1 "
              "of 1 was complete; 0 students saved in stud_rec.dat\n");
    EXPECT_EQ(scratch.read("work/stud_rec.dat"), "1\n");
    EXPECT_EQ(scratch.read("work/store.dat"), "1\n" + kAlice);
  }
}

// The shipped example gives the shipped results.
TEST(Program, ShippedExample) {
  Scratch scratch;
  // The macro must expand to a string that names the directory with the three example files.
  const std::string examples = FITNESS_UPDATE_EXAMPLES;
  std::ifstream roster(examples + "/store.dat", std::ios::binary);
  std::ifstream answers(examples + "/answers.txt", std::ios::binary);
  std::ifstream expected(examples + "/expected_stud_rec.dat", std::ios::binary);
  std::ostringstream roster_bytes, answer_bytes, expected_bytes;
  roster_bytes << roster.rdbuf();
  answer_bytes << answers.rdbuf();
  expected_bytes << expected.rdbuf();
  // A file that did not open gives an empty string here, so the test stops at this point and not
  // at a confusing difference in the results.
  ASSERT_FALSE(expected_bytes.str().empty());
  scratch.write("work/store.dat", roster_bytes.str());
  Run_result run = run_program(scratch, answer_bytes.str());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(scratch.read("work/stud_rec.dat"), expected_bytes.str());
}

}  // namespace
