// One student's turn: the echo line and the questions of the male or the
// female record, the results line written, and why the answers stopped.

#include "student_dialogue.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>

#include "failure_words.h"
#include "interrupt_ledger.h"
#include "memory_run.h"
#include "platform_memory.h"
#include "text_input.h"

namespace {

namespace memory = memory_platform;

// The prompts are compared byte for byte with what is shown, so the female one must keep its own
// wording, "ses" and "forMAT" included.
const std::string kMaleRun = "Enter 2.4Km Run time in MM:SS (min sec format) ";
const std::string kFemaleRun = "2.4Km road run time in MM:SS (min ses forMAT) ";
const std::string kChinups = "Enter no of chinups in  1 minute : ";
const std::string kSitups = "Enter no of situps in  1 minute :";

// Puts the line end back and lets read_record parse the line. A line that cannot be read marks the
// test as failed, but the record is still returned, since EXPECT does not stop the test.
Studrec record_of(const std::string& line) {
  Text_input in(line + "\n");
  Studrec record;
  record.read_record(in);
  EXPECT_TRUE(in) << line;
  return record;
}

// Only a capital M gets the chin-ups question; F, m and X get the female pair. Bob's 12.5 and 007
// are written as 12.50 and 7 padded to two places, then 10:05, 8 padded to two and 30; a female
// line has two blanks where the chin-ups would be. Daniel's "12 31" on one line answers two
// questions, and the second is still shown.
TEST(StudentDialogue, AsksAndWrites) {
  struct Case {
    std::string roster_line;
    std::string answers;
    std::string shown;
    std::string results_line;  // on a fresh stream
  };
  const Case cases[] = {
      {"Bob Lim                  M12.5007", "10:05\n8\n30\n",
       "\nStudent: Bob Lim                   (M)\n" + kMaleRun + kChinups +
           kSitups,
       "Bob Lim                  M12.507 10:058 30\n"},
      {"Alice Tan                F1.6  15", "12:30\n25\n",
       "\nStudent: Alice Tan                 (F)\n" + kFemaleRun + kSitups,
       "Alice Tan                F1.6  1512:30  25\n"},
      {"Evelyn Koh               m1e2  12", "11:11\n19\n",
       "\nStudent: Evelyn Koh                (m)\n" + kFemaleRun + kSitups,
       "Evelyn Koh               m100  1211:11  19\n"},
      {"Chandra Devi             X12.5 3", "13:00\n21\n",
       "\nStudent: Chandra Devi              (X)\n" + kFemaleRun + kSitups,
       "Chandra Devi             X12.5 3 13:00  21\n"},
      {"Daniel Ong               M.5   9", "9:58\n12 31\n",
       "\nStudent: Daniel Ong                (M)\n" + kMaleRun + kChinups +
           kSitups,
       "Daniel Ong               M0.50 9 9:58 1231\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roster_line);
    Text_input in(c.answers, 3);
    std::ostringstream out;
    std::ostringstream err;
    Console console{in, out, err};
    // Both records go to ask_student and then to write_student, and the student's sex decides
    // which one counts, so the two calls need the same pair.
    Male_physical male;
    Female_physical female;
    Studrec record = record_of(c.roster_line);
    EXPECT_TRUE(ask_student(console, record, male, female));
    EXPECT_EQ(out.str(), c.shown);
    EXPECT_EQ(err.str(), "");
    // A new stream for each case: on a shared one Bob's fixed notation would carry over and
    // Alice's 1.6 would come out as 1.60.
    std::ostringstream line;
    write_student(line, record, male, female);
    EXPECT_EQ(line.str(), c.results_line);
  }
}

// A female line written after a male one, to the same stream, keeps the
// male line's notation.
TEST(StudentDialogue, FemaleAfterMaleOnOneStream) {
  // Five answers in one input: the first three are Bob's and the last two Alice's, so his turn
  // must leave hers unread.
  Text_input in(std::string("10:05\n8\n30\n12:30\n25\n"));
  std::ostringstream out;
  std::ostringstream err;
  Console console{in, out, err};
  Male_physical male;
  Female_physical female;
  std::ostringstream results;
  Studrec bob = record_of("Bob Lim                  M12.5007");
  ASSERT_TRUE(ask_student(console, bob, male, female));
  write_student(results, bob, male, female);
  Studrec alice = record_of("Alice Tan                F1.6  15");
  ASSERT_TRUE(ask_student(console, alice, male, female));
  write_student(results, alice, male, female);
  EXPECT_EQ(results.str(),
            "Bob Lim                  M12.507 10:058 30\n"
            "Alice Tan                F1.60 1512:30  25\n");
}

// The input runs out at Bob's first question, at his last and at Alice's last. Her "12:30" has no
// line end and still counts as an answer, as the sit-ups question after it shows.
TEST(StudentDialogue, AnswersEnded) {
  struct Case {
    std::string roster_line;
    std::string answers;
    std::string shown;
  };
  const Case cases[] = {
      {"Bob Lim                  M12.5007", "",
       "\nStudent: Bob Lim                   (M)\n" + kMaleRun},
      {"Bob Lim                  M12.5007", "10:05\n8\n",
       "\nStudent: Bob Lim                   (M)\n" + kMaleRun + kChinups +
           kSitups},
      {"Alice Tan                F1.6  15", "12:30",
       "\nStudent: Alice Tan                 (F)\n" + kFemaleRun + kSitups},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roster_line + " answered " + c.answers);
    Text_input in(c.answers, 3);
    std::ostringstream out;
    std::ostringstream err;
    Console console{in, out, err};
    Male_physical male;
    Female_physical female;
    EXPECT_FALSE(ask_student(console, record_of(c.roster_line), male, female));
    EXPECT_EQ(out.str(), c.shown);
    // ask_student only tells that the answers stopped; answers_ended then finds out why from the
    // console. The reason holds no student numbers, so an empty ledger is enough here.
    Stop stop = worded(answers_ended(console), Interrupt_ledger());
    EXPECT_EQ(stop.status, 1);
    EXPECT_EQ(stop.file, "");
    EXPECT_EQ(stop.reason, "the answers ended");
    EXPECT_EQ(stop.said, Stop::Said::kWithProgress);
  }
}

// Standard input failing part way through (the test platform's read error).
TEST(StudentDialogue, AnswersFailed) {
  memory::reset({}, {"10:05\n", "8\n", "30\n"});
  // The second read of standard input fails: "10:05" has arrived by then, so the chin-ups question
  // is shown, but 8 and 30 never get through.
  memory::add_fault({memory::Call_name::kReadSome, "standard input", 2, EIO});
  Stop stop;
  // Starts as true so that the check after the run fails if the turn never took place.
  bool answered = true;
  Memory_outcome outcome = run_at_console([&](Console& console) {
    Male_physical male;
    Female_physical female;
    answered = ask_student(
        console, record_of("Bob Lim                  M12.5007"), male, female);
    stop = worded(answers_ended(console), Interrupt_ledger());
    return 0;
  });
  EXPECT_FALSE(answered);
  EXPECT_EQ(outcome.out,
            "\nStudent: Bob Lim                   (M)\n" + kMaleRun + kChinups);
  EXPECT_EQ(stop.status, 1);
  EXPECT_EQ(stop.file, "");
  // After a read error the same answers_ended call gives another reason than at a plain end, with
  // the system's words for EIO in it.
  EXPECT_EQ(stop.reason, "the answers cannot be read (Input/output error)");
  EXPECT_EQ(stop.said, Stop::Said::kWithProgress);
}

}  // namespace
