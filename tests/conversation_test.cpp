// The program driven through pipes the way an operator drives it: each answer
// is sent only once its prompt has arrived, so a prompt left in a buffer
// while the program waits makes the test fail (after a bounded wait) instead
// of hanging.

#include <gtest/gtest.h>

#include <string>

#include "dialogue_texts.h"
#include "platform.h"
#include "program_runner.h"

namespace {

TEST(Conversation, EachPromptIsShownBeforeItsAnswerIsRead) {
  Scratch scratch;
  scratch.write("work/store.dat",
                "2\r\n"
                "Bob Lim                  M12.5007\r\n"
                "Alice Tan                F1.6  15\r\n");
  Conversation talk(scratch);
  talk.expect(kStart);
  talk.expect(echo("Bob Lim                  ", 'M'));
  talk.expect(kMaleRun);
  talk.answer("10:05\r\n");
  talk.expect(kChinups);
  talk.answer("\n");  // an empty line: still waiting for the number
  talk.answer("ten\n");
  talk.expect(kChinups);  // asked again
  talk.answer("8 ");
  talk.answer("\n");
  talk.expect(kSitups);
  talk.answer("30\n");
  talk.expect(echo("Alice Tan                ", 'F'));
  talk.expect(kFemaleRun);
  talk.answer("12:30\n");
  talk.expect(kSitups);
  talk.answer("25\n");
  EXPECT_EQ(talk.finish(), 0);
  EXPECT_EQ(scratch.read("stderr"),
            "fitness_update: \"ten\" is not a whole number; type it again\n");
  EXPECT_EQ(scratch.read("work/stud_rec.dat"),
            "2\n"
            "Bob Lim                  M12.507 10:058 30\n"
            "Alice Tan                F1.60 1512:30  25\n");
}

// A results line is in the file as soon as its student is answered, while
// the program waits for the next student's answers.
TEST(Conversation, EachResultsLineIsSavedAtOnce) {
  Scratch scratch;
  scratch.write("work/store.dat",
                "2\n"
                "Alice Tan                F1.6  15\n"
                "Chandra Devi             F -2.5 3\n");
  Conversation talk(scratch);
  talk.expect(kStart + echo("Alice Tan                ", 'F') + kFemaleRun);
  talk.answer("12:30\n25\n");
  talk.expect(kSitups + echo("Chandra Devi             ", 'F') + kFemaleRun);
  EXPECT_EQ(scratch.read("work/stud_rec.dat"),
            "2\nAlice Tan                F1.6  1512:30  25\n");
  EXPECT_EQ(talk.finish(), 1);  // the input ends with Chandra unanswered
  EXPECT_EQ(scratch.read("work/stud_rec.dat"),
            "2\nAlice Tan                F1.6  1512:30  25\n");
}

// The chin-ups answer as the operator types it, and what is saved: an
// answer that is no whole number, or out of range, is said and asked again.
TEST(Conversation, ChinupsAnswers) {
  struct Case {
    std::string chinups;  // the answers to the chin-ups question
    int asked;            // how often it was asked
    std::string err;
    std::string saved;  // the chin-ups and sit-ups columns
  };
  const std::string kNo = "fitness_update: ";
  const std::string kRange =
      " is out of range (-2147483648 to 2147483647); type it again\n";
  const Case cases[] = {
      // Range: max, max + 1, min, min - 1, and min with a digit more (whose
      // low 32 bits are min itself).
      {"2147483647\n", 1, "", "214748364730"},
      {"2147483648\n7\n", 2, kNo + "\"2147483648\"" + kRange, "7 30"},
      {"-2147483648\n", 1, "", "-214748364830"},
      {"-2147483649\n7\n", 2, kNo + "\"-2147483649\"" + kRange, "7 30"},
      {"-21474836480\n7\n", 2, kNo + "\"-21474836480\"" + kRange, "7 30"},
      // A sign alone on its line is no number; on the digits' line it is.
      {"-\n8\n", 2, kNo + "\"-\" is not a whole number; type it again\n",
       "8 30"},
      {"+ \t\n8\n", 2, kNo + "\"+ \\t\" is not a whole number; type it again\n",
       "8 30"},
      {"- 8\n", 1, "", "-830"},
      {"-8\n", 1, "", "-830"},
      {"\n\n-8\n", 1, "", "-830"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("chin-ups \"" + c.chinups + "\"");
    Scratch scratch;
    scratch.write("work/store.dat", "1\nBob Lim                  M12.5007\n");
    Run_result run = run_program(scratch, "10:05\n" + c.chinups + "30\n");
    std::string out = kStart;
    out += echo("Bob Lim                  ", 'M');
    out += kMaleRun;
    for (int i = 0; i < c.asked; ++i) out += kChinups;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, out + kSitups);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"),
              native_lines("1\nBob Lim                  M12.507 10:05" +
                           c.saved + "\n"));
  }
}

}  // namespace

namespace {

// A second run in the same folder (a second window) while the first waits
// for an answer stops before it asks or changes anything; the first goes on.
TEST(Conversation, OneRunAtATimeInAFolder) {
  const std::string kLastWeek = "1\nlast week's results\n";
  Scratch scratch;
  scratch.write("work/store.dat", "1\nAlice Tan                F1.6  15\n");
  scratch.write("work/stud_rec.dat", kLastWeek);
  Conversation first(scratch);
  first.expect(kStart + echo("Alice Tan                ", 'F') + kFemaleRun);
  Run_result second = run_program(scratch, "12:30\n25\n");
  EXPECT_EQ(second.status, 75);
  // The holder is named; on POSIX, how a stopped run goes on.
  EXPECT_EQ(second.err,
            "fitness_update: stud_rec.dat: in use by another run of "
            "fitness_update (process " +
                std::to_string(first.pid()) + "); nothing was changed" +
                (platform::kWindows
                     ? ""
                     : "; a run stopped with Ctrl-Z goes on with 'fg' in its "
                       "terminal") +
                "\n");
  EXPECT_EQ(second.out, kStart);
  EXPECT_EQ(scratch.read("work/stud_rec.dat"), "1\n");
  EXPECT_EQ(scratch.read("work/stud_rec.dat~"), kLastWeek);
  first.answer("12:30\n");
  first.expect(kSitups);
  first.answer("25\n");
  EXPECT_EQ(first.finish(), 0);
  EXPECT_EQ(scratch.read("work/stud_rec.dat"),
            "1\nAlice Tan                F1.6  1512:30  25\n");
  EXPECT_EQ(scratch.read("work/stud_rec.dat~"), kLastWeek);
}

}  // namespace
