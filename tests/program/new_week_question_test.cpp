// A plain start over a stud_rec.dat that holds the whole class asks a person
// at a terminal first, saying when those results were written; the offer to
// go on with an unfinished run says it too. With answers from a file neither
// is said and the run starts again at once, as it always did.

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

const std::string kOneStudent = "1\nAlice Tan                F1.6  15\n";
const std::string kRoster =
    "3\n"
    "Alice Tan                F1.6  15\n"
    "Bob Lim                  M12.5007\n"
    "Chandra Devi             F12.5 3\n";
const std::string kAliceLine = "Alice Tan                F1.6  1512:30  25\n";
const std::string kLastWeek = "3\n" + kAliceLine +
                              "Bob Lim                  M12.507 10:058 30\n"
                              "Chandra Devi             F12.503 13:00  21\n";
const std::string kThisWeek =
    "3\n"
    "Alice Tan                F1.6  1512:10  26\n"
    "Bob Lim                  M12.507 10:009 31\n"
    "Chandra Devi             F12.503 12:50  22\n";
const std::string kWeekBefore = "3\nthe week before's results\n";
const std::vector<std::string> kThisWeeksAnswers = {
    "12:10\n", "26\n", "10:00\n", "9\n", "31\n", "12:50\n", "22\n"};

// Fri 11 Dec 2026 14:05 UTC, the test platform's local time.
constexpr std::int64_t kLastFriday = 1796997900;

const std::string kQuestion =
    "stud_rec.dat holds the whole class (3 students, written Fri 11 Dec 2026 "
    "14:05).\n";
const std::string kPrompt =
    "Press Enter to start a new week (those results are kept and --history "
    "lists them), or Ctrl-C to stop: ";
const std::string kAll =
    echo("Alice Tan                ", 'F') + kFemaleRun + kSitups +
    echo("Bob Lim                  ", 'M') + kMaleRun + kChinups + kSitups +
    echo("Chandra Devi             ", 'F') + kFemaleRun + kSitups;
const std::string kNewWeekSaved =
    "\n3 students saved in stud_rec.dat; the results it held before are in "
    "stud_rec.dat~, and what stud_rec.dat~ held in stud_rec.dat.~1~.\n";
const std::string kNotChanged =
    "\nfitness_update: the answers ended before any student was asked; "
    "stud_rec.dat was not changed\n";

const Files kBefore = {{"store.dat", kRoster},
                       {"stud_rec.dat", kLastWeek},
                       {"stud_rec.dat~", kWeekBefore}};

// The test platform holding `files`, stud_rec.dat last written last Friday,
// and the answers `chunks`, typed at a terminal when `typed`.
void prepare(const Files& files, const std::vector<std::string>& chunks,
             bool typed) {
  memory::reset(files, chunks);
  memory::set_modified_of("stud_rec.dat", kLastFriday);
  memory::set_terminal(typed);
}

std::vector<std::string> then(std::vector<std::string> first,
                              const std::vector<std::string>& rest) {
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

TEST(NewWeekQuestion, AWholeClassAtATerminal) {
  struct Case {
    std::string what;
    std::vector<std::string> typed;
    int status;
    std::string out;
    std::string err;
    Files after;  // every file afterwards
  };
  const Files kNewWeek = {{"store.dat", kRoster},
                          {"stud_rec.dat", kThisWeek},
                          {"stud_rec.dat~", kLastWeek},
                          {"stud_rec.dat.~1~", kWeekBefore}};
  const Case cases[] = {
      {"Enter starts the new week, last week kept",
       then({"\n"}, kThisWeeksAnswers), 0,
       kStart + kQuestion + kPrompt + kAll + kNewWeekSaved, "", kNewWeek},
      {"yes, in any case, starts it too", then({" Yes\n"}, kThisWeeksAnswers),
       0, kStart + kQuestion + kPrompt + kAll + kNewWeekSaved, "", kNewWeek},
      {"anything else asks again",
       then({"--list\n", "n\n", "\n"}, kThisWeeksAnswers), 0,
       kStart + kQuestion + kPrompt + kPrompt + kPrompt + kAll + kNewWeekSaved,
       "", kNewWeek},
      {"the input ending at the question changes nothing",
       {},
       1,
       kStart + kQuestion + kPrompt,
       kNotChanged,
       kBefore},
      {"... after an answer that asked again",
       {"later\n"},
       1,
       kStart + kQuestion + kPrompt + kPrompt,
       kNotChanged,
       kBefore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prepare(kBefore, c.typed, true);
    Memory_outcome outcome = run_now();
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(memory::files(), c.after);
    if (c.after == kBefore) {
      EXPECT_EQ(memory::modified_of("stud_rec.dat"), kLastFriday);
      EXPECT_EQ(memory::durable_files(), kBefore);
    }
  }
}

// Ctrl-C at the question ends the program as anywhere before the first
// student: the folder as it was, and the line says so.
TEST(NewWeekQuestion, AnInterruptAtTheQuestionChangesNothing) {
  prepare(kBefore, {}, true);
  (void)run_now();
  const std::vector<std::int64_t> reads =
      memory::calls_of(memory::Call_name::kReadSome, "standard input");
  ASSERT_FALSE(reads.empty());

  prepare(kBefore, {}, true);
  memory::interrupt_after(reads.front());
  Memory_outcome outcome = run_now();
  EXPECT_EQ(outcome.out, kStart + kQuestion + kPrompt);
  EXPECT_EQ(memory::interrupt_line(),
            "\nfitness_update: interrupted before any student was asked; "
            "stud_rec.dat was not changed\n");
  EXPECT_EQ(memory::files(), kBefore);
  EXPECT_EQ(memory::durable_files(), kBefore);
  EXPECT_EQ(memory::modified_of("stud_rec.dat"), kLastFriday);
}

// What the start says of the file, and when it was written.
TEST(NewWeekQuestion, TheStartSaysWhenTheResultsWereWritten) {
  struct Case {
    std::string what;
    std::string roster;
    std::string results;
    std::string said;  // after the start line, up to the first answer
  };
  const Case cases[] = {
      {"the whole class", kRoster, kLastWeek, kQuestion + kPrompt},
      {"a class of one", kOneStudent, "1\n" + kAliceLine,
       "stud_rec.dat holds the whole class (1 student, written Fri 11 Dec "
       "2026 14:05).\n" +
           kPrompt},
      {"an unfinished run", kRoster, "3\n" + kAliceLine,
       "stud_rec.dat holds 1 of 3 students of an unfinished run (written Fri "
       "11 Dec 2026 14:05).\n"
       "Press Enter to go on from student 2, or type N and Enter to start the "
       "class again (the 1 stays kept): "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Files files = {{"store.dat", c.roster}, {"stud_rec.dat", c.results}};
    prepare(files, {}, true);
    Memory_outcome outcome = run_now();
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, kStart + c.said);
    EXPECT_EQ(outcome.err, kNotChanged);
    EXPECT_EQ(memory::files(), files);
  }
}

// With answers from a file nobody is asked: the run starts again at once,
// whatever the file holds, as it always did.
TEST(NewWeekQuestion, NoQuestionWithAnswersFromAFile) {
  struct Case {
    std::string what;
    std::string results;  // stud_rec.dat before
  };
  const Case cases[] = {
      {"the whole class", kLastWeek},
      {"an unfinished run", "3\n" + kAliceLine},
  };
  std::string answers;
  for (const std::string& answer : kThisWeeksAnswers) answers += answer;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prepare({{"store.dat", kRoster}, {"stud_rec.dat", c.results}}, {answers},
            false);
    Memory_outcome outcome = run_now();
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, kStart + kAll);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(memory::files(), (Files{{"store.dat", kRoster},
                                      {"stud_rec.dat", kThisWeek},
                                      {"stud_rec.dat~", c.results}}));
  }
}

}  // namespace
