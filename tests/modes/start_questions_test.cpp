// What a person at a terminal is asked before the first student (on the
// test platform, its standard input a terminal): whether to go on with an
// unfinished run, whether to go on with a roster that looks mistaken; and
// the line that ends the run there. With answers from a file none of it is
// said (the dialogue tests).

#include "start_questions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dialogue_texts.h"
#include "memory_run.h"
#include "platform_memory.h"

namespace {

namespace memory = memory_platform;
using memory::Files;

const std::string kAlice = "Alice Tan                F1.6  15\n";
const std::string kBob = "Bob Lim                  M12.5007\n";
const std::string kChandra = "Chandra Devi             F12.5 3\n";
const std::string kRoster = "3\n" + kAlice + kBob + kChandra;
const std::string kAliceLine = "Alice Tan                F1.6  1512:30  25\n";
const std::string kBobLine = "Bob Lim                  M12.507 10:058 30\n";
const std::string kChandraLine = "Chandra Devi             F12.503 13:00  21\n";
const std::string kComplete = "3\n" + kAliceLine + kBobLine + kChandraLine;
const std::string kOneSaved = "3\n" + kAliceLine;
const std::string kLastWeek = "3\nlast week's results\n";

const std::string kOffer =
    "stud_rec.dat holds 1 of 3 students of an unfinished run (written Mon 14 "
    "Dec 2026 10:42).\n";
const std::string kOfferPrompt =
    "Press Enter to go on from student 2, or type N and Enter to start the "
    "class again (the 1 stays kept): ";
const std::string kBobAndChandra =
    echo("Bob Lim                  ", 'M') + kMaleRun + kChinups + kSitups +
    echo("Chandra Devi             ", 'F') + kFemaleRun + kSitups;
const std::string kAll = echo("Alice Tan                ", 'F') + kFemaleRun +
                         kSitups + kBobAndChandra;
const std::vector<std::string> kBobAndChandraAnswers = {
    "10:05\n", "8\n", "30\n", "13:00\n", "21\n"};

// The program at a terminal, on the test platform holding `files`, the
// operator typing `typed` one line at a time.
Memory_outcome at_terminal(const Files& files,
                           const std::vector<std::string>& typed,
                           const std::vector<std::string>& arguments = {}) {
  memory::reset(files, typed);
  memory::set_terminal(true);
  return run_now(arguments);
}

std::vector<std::string> then(std::vector<std::string> first,
                              const std::vector<std::string>& rest) {
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

TEST(StartQuestions, TheOfferToGoOn) {
  struct Case {
    std::string what;
    std::vector<std::string> typed;
    int status;
    std::string out;
    std::string err;
    std::string results;  // stud_rec.dat afterwards
    std::string kept;     // stud_rec.dat~ afterwards, "(none)" for none
  };
  const Case cases[] = {
      {"Enter goes on as --resume does", then({"\n"}, kBobAndChandraAnswers), 0,
       kStart + kOffer + kOfferPrompt +
           "Going on from student 2 of 3; 1 is saved in stud_rec.dat.\n" +
           kBobAndChandra + "\n3 students saved in stud_rec.dat.\n",
       "", kComplete, kLastWeek},
      {"yes, in any case, goes on", then({" Yes\n"}, kBobAndChandraAnswers), 0,
       kStart + kOffer + kOfferPrompt +
           "Going on from student 2 of 3; 1 is saved in stud_rec.dat.\n" +
           kBobAndChandra + "\n3 students saved in stud_rec.dat.\n",
       "", kComplete, kLastWeek},
      {"anything else asks again",
       then({"later\n", "y\n"}, kBobAndChandraAnswers), 0,
       kStart + kOffer + kOfferPrompt + kOfferPrompt +
           "Going on from student 2 of 3; 1 is saved in stud_rec.dat.\n" +
           kBobAndChandra + "\n3 students saved in stud_rec.dat.\n",
       "", kComplete, kLastWeek},
      // Starting again keeps the unfinished file, and last week's copy under
      // the next numbered name.
      {"N starts the class again, the file kept",
       then({"N\n", "12:30\n", "25\n"}, kBobAndChandraAnswers), 0,
       kStart + kOffer + kOfferPrompt + kAll +
           "\n3 students saved in stud_rec.dat; the results it held before "
           "are in stud_rec.dat~, and what stud_rec.dat~ held in "
           "stud_rec.dat.~1~.\n",
       "", kComplete, kOneSaved},
      {"only n or no starts again",
       then({"nope\n", "never\n", "no\n", "12:30\n", "25\n"},
            kBobAndChandraAnswers),
       0,
       kStart + kOffer + kOfferPrompt + kOfferPrompt + kOfferPrompt + kAll +
           "\n3 students saved in stud_rec.dat; the results it held before "
           "are in stud_rec.dat~, and what stud_rec.dat~ held in "
           "stud_rec.dat.~1~.\n",
       "", kComplete, kOneSaved},
      {"the input ending at the offer changes nothing",
       {},
       1,
       kStart + kOffer + kOfferPrompt,
       "\nfitness_update: the answers ended before any student was "
       "asked; stud_rec.dat was not changed\n",
       kOneSaved,
       kLastWeek},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Memory_outcome outcome = at_terminal({{"store.dat", kRoster},
                                          {"stud_rec.dat", kOneSaved},
                                          {"stud_rec.dat~", kLastWeek}},
                                         c.typed);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
    Files after = memory::files();
    EXPECT_EQ(file_in(after, "stud_rec.dat"), c.results);
    EXPECT_EQ(file_in(after, "stud_rec.dat~"), c.kept);
    if (c.kept == kOneSaved) {  // started again
      EXPECT_EQ(file_in(after, "stud_rec.dat.~1~"), kLastWeek);
    } else {
      EXPECT_EQ(file_in(after, "stud_rec.dat.~1~"), "(none)");
    }
  }
}

// Only an unfinished run of this roster is offered; over the whole class
// the run asks first whether to start a new week.
TEST(StartQuestions, NoOfferWithoutAnUnfinishedRunOfThisRoster) {
  struct Case {
    std::string what;
    std::string results;  // stud_rec.dat before
    std::string summary;
    std::string roster = kRoster;
    std::string asked{};  // before the first student, answered by Enter
  };
  const std::string kNewWeek =
      "stud_rec.dat holds the whole class (3 students, written Mon 14 Dec "
      "2026 10:42).\nPress Enter to start a new week (those results are kept "
      "and --history lists them), or Ctrl-C to stop: ";
  const std::string kKept =
      "\n3 students saved in stud_rec.dat; the results it held before are in "
      "stud_rec.dat~.\n";
  const Case cases[] = {
      {"complete", kComplete, kKept, kRoster, kNewWeek},
      {"another roster's", "3\nAlicia Tan               F1.6  1512:30  25\n",
       kKept},
      {"a count line alone", "3\n", "\n3 students saved in stud_rec.dat.\n"},
      {"empty", "", "\n3 students saved in stud_rec.dat.\n"},
      // The check reads the roster to its end, and the run reads it again.
      {"complete, the roster's last line without a line end", kComplete, kKept,
       kRoster.substr(0, kRoster.size() - 1), kNewWeek},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> typed =
        then({"12:30\n", "25\n"}, kBobAndChandraAnswers);
    if (!c.asked.empty()) typed = then({"\n"}, typed);
    Memory_outcome outcome = at_terminal(
        {{"store.dat", c.roster}, {"stud_rec.dat", c.results}}, typed);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(
        outcome.out,
        std::string(kStart).append(c.asked).append(kAll).append(c.summary));
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(file_in(memory::files(), "stud_rec.dat"), kComplete);
  }
}

TEST(StartQuestions, ResumeAndRedoAtATerminal) {
  Memory_outcome resumed =
      at_terminal({{"store.dat", kRoster}, {"stud_rec.dat", kOneSaved}},
                  kBobAndChandraAnswers, {"--resume"});
  EXPECT_EQ(resumed.status, 0);
  EXPECT_EQ(resumed.out, kStart +
                             "Going on from student 2 of 3; 1 is saved in "
                             "stud_rec.dat.\n" +
                             kBobAndChandra +
                             "\n3 students saved in stud_rec.dat.\n");

  Memory_outcome redone =
      at_terminal({{"store.dat", kRoster}, {"stud_rec.dat", kComplete}},
                  {"10:06\n", "9\n", "30\n"}, {"--redo", "2"});
  EXPECT_EQ(redone.status, 0);
  EXPECT_EQ(redone.out,
            kStart + "Saved now: run time 10:05, chin-ups 8, sit-ups 30\n" +
                echo("Bob Lim                  ", 'M') + kMaleRun + kChinups +
                kSitups +
                "\nStudent 2 \"Bob Lim\": run time 10:05 is now 10:06, "
                "chin-ups 8 is now 9 (sit-ups 30 as before).\n");
}

// The likely mistakes that --check reports are listed before the first
// question; the operator goes on or stops.
TEST(StartQuestions, LikelyMistakesOfTheRoster) {
  const std::string roster =
      "3\n" + kAlice + "Bob Lim                  X12.5007\n" + kChandra;
  const std::string kFinding =
      "fitness_update: store.dat: line 3: student 2: sex \"X\" is neither M "
      "nor F; it is taken as female\n";
  const std::string kPrompt =
      "Press Enter to go on with this roster, or Ctrl-C to stop and mend "
      "store.dat: ";

  Memory_outcome stopped =
      at_terminal({{"store.dat", roster}, {"stud_rec.dat", kLastWeek}}, {});
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(stopped.out, kStart + kPrompt);
  EXPECT_EQ(stopped.err,
            kFinding +
                "\nfitness_update: the answers ended before any "
                "student was asked; stud_rec.dat was not changed\n");
  EXPECT_EQ(file_in(memory::files(), "stud_rec.dat"), kLastWeek);

  Memory_outcome went_on = at_terminal(
      {{"store.dat", roster}},
      {"\n", "12:30\n", "25\n", "10:05\n", "30\n", "13:00\n", "21\n"});
  EXPECT_EQ(went_on.status, 0);
  EXPECT_EQ(went_on.err, kFinding);
  EXPECT_EQ(went_on.out.substr(0, kStart.size() + kPrompt.size()),
            kStart + kPrompt);

  // With answers from a file the roster's likely mistakes are not listed.
  memory::reset({{"store.dat", roster}}, {"12:30\n25\n10:05\n30\n13:00\n21\n"});
  Memory_outcome piped = run_now();
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "");
}

// The roster's question left unanswered (the answers end, or Ctrl-C) leaves
// no stud_rec.dat where there was none, and a file that was there as it was.
TEST(StartQuestions, AStoppedQuestionLeavesNoNewFile) {
  const std::string roster =
      "3\n" + kAlice + "Bob Lim                  X12.5007\n" + kChandra;
  const std::string kFinding =
      "fitness_update: store.dat: line 3: student 2: sex \"X\" is neither M "
      "nor F; it is taken as female\n";
  const std::string kEnded =
      "\nfitness_update: the answers ended before any student was asked; "
      "stud_rec.dat was not changed\n";
  const std::string kInterrupted =
      "\nfitness_update: interrupted before any student was asked; "
      "stud_rec.dat was not changed\n";
  struct Case {
    std::string what;
    Files files;
    bool interrupted;  // Ctrl-C at the question, or the answers end there
    std::string line;  // the last line on standard error
  };
  const Case cases[] = {
      {"no results file, the answers end",
       {{"store.dat", roster}},
       false,
       kEnded},
      {"no results file, Ctrl-C", {{"store.dat", roster}}, true, kInterrupted},
      {"an empty one, the answers end",
       {{"store.dat", roster}, {"stud_rec.dat", ""}},
       false,
       kEnded},
      {"an empty one, Ctrl-C",
       {{"store.dat", roster}, {"stud_rec.dat", ""}},
       true,
       kInterrupted},
      {"last week's, Ctrl-C",
       {{"store.dat", roster}, {"stud_rec.dat", kLastWeek}},
       true,
       kInterrupted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Memory_outcome outcome = at_terminal(c.files, {});
    if (c.interrupted) {
      // Ctrl-C as the program waits for the answer.
      const std::vector<std::int64_t> waits =
          memory::calls_of(memory::Call_name::kReadWouldWait, "standard input");
      ASSERT_FALSE(waits.empty());
      memory::reset(c.files, {});
      memory::set_terminal(true);
      memory::interrupt_after(waits.front());
      outcome = run_now();
      EXPECT_EQ(outcome.err, kFinding);
      EXPECT_EQ(memory::interrupt_line(), c.line);
    } else {
      EXPECT_EQ(outcome.status, 1);
      EXPECT_EQ(outcome.err, kFinding + c.line);
    }
    EXPECT_EQ(memory::files(), c.files);
  }
}

// What a run goes through but a teacher would not mean is named at a
// terminal before the first question, and never stops a run; with answers
// from a file the dialogue is as it always was.
TEST(StartQuestions, WhatARunGoesThroughIsNamedNotRefused) {
  struct Case {
    std::string what;
    std::string roster;
    std::string finding;
    std::string second;  // the echo line of student 2
  };
  const Case cases[] = {
      {"student 1 on the count line", "2 " + kAlice + kChandra,
       "fitness_update: store.dat: line 1: student 1 stands on the count line "
       "\"2 " +
           kAlice.substr(0, kAlice.size() - 1) +
           "\"; a run reads it so, but the count should end its line\n",
       echo("Chandra Devi             ", 'F')},
      {"a counted line of blanks", "2\n" + kAlice + std::string(31, ' ') + "\n",
       "fitness_update: store.dat: line 3: student 2: blank line; a run takes "
       "it for a student with a blank name and no fields\n",
       echo(std::string(25, ' '), ' ')},
  };
  const std::string kPrompt =
      "Press Enter to go on with this roster, or Ctrl-C to stop and mend "
      "store.dat: ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Memory_outcome went_on =
        at_terminal({{"store.dat", c.roster}},
                    {"\n", "12:30\n", "25\n", "13:00\n", "21\n"});
    EXPECT_EQ(went_on.status, 0) << went_on.err;
    EXPECT_EQ(went_on.err, c.finding);
    EXPECT_EQ(went_on.out.substr(0, kStart.size() + kPrompt.size()),
              kStart + kPrompt);

    memory::reset({{"store.dat", c.roster}}, {"12:30\n25\n13:00\n21\n"});
    Memory_outcome piped = run_now();
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(piped.out, std::string(kStart)
                             .append(echo("Alice Tan                ", 'F'))
                             .append(kFemaleRun)
                             .append(kSitups)
                             .append(c.second)
                             .append(kFemaleRun)
                             .append(kSitups));
  }
}

// The first 20 likely mistakes are listed, and how many more there are.
TEST(StartQuestions, TheFirstTwentyLikelyMistakesAreListed) {
  struct Case {
    int mistaken;       // students whose sex is neither M nor F
    std::string after;  // what follows the listed ones
  };
  const Case cases[] = {
      {19, ""},
      {20, ""},
      {21,
       "fitness_update: store.dat: and 1 more likely mistake (fitness_update "
       "--check lists them all)\n"},
      {23,
       "fitness_update: store.dat: and 3 more likely mistakes (fitness_update "
       "--check lists them all)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mistaken);
    std::string roster = std::to_string(c.mistaken) + "\n";
    std::string listed;
    for (int i = 1; i <= c.mistaken; ++i) {
      roster += "Bob Lim                  X12.5007\n";
      if (i <= 20) {
        listed += "fitness_update: store.dat: line " + std::to_string(i + 1) +
                  ": student " + std::to_string(i) +
                  ": sex \"X\" is neither M nor F; it is taken as female\n";
      }
    }
    Memory_outcome stopped = at_terminal({{"store.dat", roster}}, {});
    EXPECT_EQ(stopped.status, 1);
    EXPECT_EQ(stopped.err.substr(0, listed.size() + c.after.size()),
              listed + c.after);
  }
}

}  // namespace
