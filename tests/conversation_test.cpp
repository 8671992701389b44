// The program driven through pipes the way an operator drives it: each answer
// is sent only once its prompt has arrived, so a prompt left in a buffer
// while the program waits makes the test fail (after a bounded wait) instead
// of hanging.

#include <gtest/gtest.h>

#include <string>

#include "dialogue_texts.h"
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
            "fitness_update: standard input: \"ten\" is not a whole number\n");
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

}  // namespace
