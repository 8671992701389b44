// The program driven through pipes the way an operator drives it: each answer
// is sent only once its prompt has arrived, so a prompt left in a buffer
// while the program waits makes the test fail (after a bounded wait) instead
// of hanging.

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// --import while a run waits names that run as the holder of store.dat,
// though other programs (a --history) have locked the roster and ended
// meanwhile.
TEST(Conversation, ImportNamesTheRunThatHoldsTheRoster) {
  const std::string kRoster = "1\nAlice Tan                F1.6  15\n";
  Scratch scratch;
  scratch.write("work/store.dat", kRoster);
  scratch.write("work/class.csv", "Name,Sex,D,W\r\nAnn Lee,F,1.6,15\r\n");
  Conversation first(scratch);
  first.expect(kStart + echo("Alice Tan                ", 'F') + kFemaleRun);
  Run_options history;
  history.arguments = {"--history"};
  (void)run_program(scratch, history);
  Run_options import;
  import.arguments = {"--import", "class.csv"};
  Run_result second = run_program(scratch, import);
  EXPECT_EQ(second.status, 75);
  EXPECT_EQ(second.err,
            "fitness_update: store.dat: in use by another run of "
            "fitness_update (process " +
                std::to_string(first.pid()) + "); nothing was changed" +
                (platform::kWindows
                     ? ""
                     : "; a run stopped with Ctrl-Z goes on with 'fg' in its "
                       "terminal") +
                "\n");
  EXPECT_EQ(scratch.read("work/store.dat"), kRoster);
  first.answer("12:30\n");
  first.expect(kSitups);
  first.answer("25\n");
  EXPECT_EQ(first.finish(), 0);
}

}  // namespace

namespace {

// The ways a person or an expect script talks to the program: pipes, and on
// POSIX a terminal; each with standard error apart or sharing the output,
// where a message must stand after the prompt it answers.
struct Channel {
  std::string what;
  Conversation_options options;
};

std::vector<Channel> channels(std::vector<std::string> arguments = {}) {
  std::vector<Channel> all = {
      {"pipes", {arguments, false, false}},
      {"pipes, standard error on the output", {arguments, false, true}},
#ifndef _WIN32
      {"terminal", {arguments, true, false}},
      {"terminal, standard error on it too", {arguments, true, true}},
#endif
  };
  return all;
}

// What standard error shows of `message` in the conversation's output.
std::string on_output(const Channel& channel, const std::string& message) {
  return channel.options.err_with_out ? message : "";
}

// What standard error holds apart from the output.
std::string apart(const Channel& channel, const std::string& message) {
  return channel.options.err_with_out ? "" : message;
}

const std::string kNotANumber = "fitness_update: ";
const std::string kTypeAgain = "; type it again\n";

// Whether a person types at the channel, who is told of likely slips and
// how the run ends.
bool typed(const Channel& channel) { return channel.options.terminal; }

// Each answer is written only once its prompt is there, as a person answers
// what the screen shows: no prompt may wait in a buffer while the program
// waits for its answer. Answers typed ahead in one go keep every message
// after the prompt it answers.
void every_prompt_shown(const Channel& channel) {
  Scratch scratch;
  scratch.write("work/store.dat",
                "3\n"
                "Bob Lim                  M12.5007\n"
                "Alice Tan                F1.6  15\n"
                "Daniel Ong               M-3.2 12\n");
  const std::string ten =
      kNotANumber + "\"ten\" is not a whole number" + kTypeAgain;
  const std::string x =
      kNotANumber + "\"x\" is not a whole number" + kTypeAgain;
  const std::string two_numbers =
      typed(channel)
          ? "fitness_update: chin-ups 12 and a second number were typed on "
            "one line; 12 is saved as the chin-ups and the second answers the "
            "next question (fitness_update --redo 3 corrects it)\n"
          : "";
  const std::string saved =
      typed(channel) ? "\n3 students saved in stud_rec.dat.\n" : "";
  Conversation talk(scratch, channel.options);
  talk.expect(kStart + echo("Bob Lim                  ", 'M') + kMaleRun);
  talk.answer("10:05\n");
  talk.expect(kChinups);
  talk.answer("ten\n");
  talk.expect(on_output(channel, ten) + kChinups);
  talk.answer("8\n");
  talk.expect(kSitups);
  talk.answer("30\n");
  talk.expect(echo("Alice Tan                ", 'F') + kFemaleRun);
  talk.answer("12:30\n");
  talk.expect(kSitups);
  talk.answer("25\n");
  talk.expect(echo("Daniel Ong               ", 'M') + kMaleRun);
  talk.answer("9:58\nx\n12 31\n");  // typed ahead, one answer wrong
  talk.expect(kChinups + on_output(channel, x) + kChinups +
              on_output(channel, two_numbers) + kSitups);
  EXPECT_EQ(talk.finish(saved), 0);
  EXPECT_EQ(scratch.read("stderr"), apart(channel, ten + x + two_numbers));
  EXPECT_EQ(scratch.read("work/stud_rec.dat"),
            "3\n"
            "Bob Lim                  M12.507 10:058 30\n"
            "Alice Tan                F1.60 1512:30  25\n"
            "Daniel Ong               M-3.20129:58 1231\n");
}

TEST(Conversation, EveryPromptIsShownBeforeTheProgramWaits) {
  for (const Channel& channel : channels()) {
    SCOPED_TRACE(channel.what);
    every_prompt_shown(channel);
  }
}

// A stop while the program waits starts on a line of its own, after the
// prompt it cut short.
void stop_after_its_prompt(const Channel& channel) {
  Scratch scratch;
  scratch.write("work/store.dat",
                "2\n"
                "Alice Tan                F1.6  15\n"
                "Chandra Devi             F -2.5 3\n");
  const std::string stop =
      "\nfitness_update: the answers ended before student 2 of 2 was "
      "complete; 1 student saved in stud_rec.dat; run " +
      advised("fitness_update --resume") + " to go on from student 2\n";
  Conversation talk(scratch, channel.options);
  talk.expect(kStart + echo("Alice Tan                ", 'F') + kFemaleRun);
  talk.answer("12:30\n");
  talk.expect(kSitups);
  talk.answer("25\n");
  talk.expect(echo("Chandra Devi             ", 'F') + kFemaleRun);
  talk.answer("11:00\n");
  talk.expect(kSitups);
  EXPECT_EQ(talk.finish(on_output(channel, stop)), 1);
  EXPECT_EQ(scratch.read("stderr"), apart(channel, stop));
  EXPECT_EQ(scratch.read("work/stud_rec.dat"),
            "2\nAlice Tan                F1.6  1512:30  25\n");
}

TEST(Conversation, TheStopLineFollowsThePromptItCutShort) {
  for (const Channel& channel : channels()) {
    SCOPED_TRACE(channel.what);
    stop_after_its_prompt(channel);
  }
}

// --resume and --redo ask as a run does, each prompt shown before they wait.
const std::string kTwoStudents =
    "2\n"
    "Bob Lim                  M12.5007\n"
    "Alice Tan                F1.6  15\n";
const std::string kBobSaved = "2\nBob Lim                  M12.507 10:058 30\n";

void resume_shows_each_prompt(const Channel& channel) {
  Scratch scratch;
  scratch.write("work/store.dat", kTwoStudents);
  scratch.write("work/stud_rec.dat", kBobSaved);
  Conversation talk(scratch, channel.options);
  talk.expect(kStart +
              "Going on from student 2 of 2; 1 is saved in stud_rec.dat.\n" +
              echo("Alice Tan                ", 'F') + kFemaleRun);
  talk.answer("12:30\n");
  talk.expect(kSitups);
  talk.answer("25\n");
  EXPECT_EQ(talk.finish(typed(channel) ? "\n2 students saved in stud_rec.dat.\n"
                                       : ""),
            0);
  EXPECT_EQ(scratch.read("work/stud_rec.dat"),
            kBobSaved + "Alice Tan                F1.60 1512:30  25\n");
}

void redo_shows_each_prompt(const Channel& channel) {
  Scratch scratch;
  scratch.write("work/store.dat", kTwoStudents);
  scratch.write("work/stud_rec.dat", kBobSaved);
  Conversation talk(scratch, channel.options);
  talk.expect(kStart + "Saved now: run time 10:05, chin-ups 8, sit-ups 30\n" +
              echo("Bob Lim                  ", 'M') + kMaleRun);
  talk.answer("10:06\n");
  talk.expect(kChinups);
  talk.answer("9\n");
  talk.expect(kSitups);
  talk.answer("31\n");
  talk.expect(
      "\nStudent 1 \"Bob Lim\": run time 10:05 is now 10:06, chin-ups 8 is "
      "now 9, sit-ups 30 is now 31.\n");
  EXPECT_EQ(talk.finish(), 0);
  EXPECT_EQ(scratch.read("work/stud_rec.dat"),
            "2\nBob Lim                  M12.507 10:069 31\n");
}

TEST(Conversation, ResumeAndRedoShowEachPromptBeforeTheyWait) {
  for (const Channel& channel : channels({"--resume"})) {
    SCOPED_TRACE("--resume, " + channel.what);
    resume_shows_each_prompt(channel);
  }
  for (const Channel& channel : channels({"--redo", "1"})) {
    SCOPED_TRACE("--redo 1, " + channel.what);
    redo_shows_each_prompt(channel);
  }
}

}  // namespace
