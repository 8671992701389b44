// Slips named to a person typing: a run time that is not MM:SS, a count
// wider than its columns, two numbers on one line, and an Enter alone at a
// count prompt; with answers from a file, none of it.

#include "typing_slips.h"

#include <gtest/gtest.h>

#include <string>

#include "male_physical.h"
#include "test_streams.h"

namespace {

TEST(Slips, RunTimeForm) {
  struct Case {
    std::string text;
    bool run_time;
  };
  const Case cases[] = {
      {"9:58", true},     {"12:30", true},   {"0:00", true},
      {"59:59", true},    {"12:60", false},  {"9:5", false},
      {"123:30", false},  {"12.30", false},  {"12:3O", false},
      {"", false},        {"12:30 ", false}, {" 12:30", false},
      {":30", false},     {"1230", false},   {"\x1b[A12:30", false},
      {"12:30.5", false}, {"12:305", false}, {"9:588", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(is_run_time(c.text), c.run_time);
  }
}

// One male student's answers typed at a terminal: what standard error and
// the dialogue show, and what is saved.
TEST(Slips, NamedOnceAfterTheAnswerAndNothingChanges) {
  const std::string kRedo =
      "; saved as typed (fitness_update --redo 7 corrects it)\n";
  const std::string kRunPrompt =
      "Enter 2.4Km Run time in MM:SS (min sec format) ";
  const std::string kChinPrompt = "Enter no of chinups in  1 minute : ";
  const std::string kSitPrompt = "Enter no of situps in  1 minute :";
  struct Case {
    std::string answers;
    std::string err;  // each line after "fitness_update: "
    std::string out;
    std::string run_time;
    std::int32_t chinups;
    std::int32_t situps;
  };
  const Case cases[] = {
      {"12:30\n8\n30\n", "", kRunPrompt + kChinPrompt + kSitPrompt, "12:30", 8,
       30},
      {"12.30\n8\n30\n", "run time \"12.30\" is not MM:SS" + kRedo,
       kRunPrompt + kChinPrompt + kSitPrompt, "12.30", 8, 30},
      {"\n8\n30\n", "run time \"\" is not MM:SS" + kRedo,
       kRunPrompt + kChinPrompt + kSitPrompt, "", 8, 30},
      {"\x1b[A12:30\n8\n30\n", "run time \"\\x1b[A12:30\" is not MM:SS" + kRedo,
       kRunPrompt + kChinPrompt + kSitPrompt, "\x1b[A12:30", 8, 30},
      {"12:30 \n8\n30\n", "run time \"12:30 \" is not MM:SS" + kRedo,
       kRunPrompt + kChinPrompt + kSitPrompt, "12:30 ", 8, 30},
      {"12:30\n150\n999\n",
       "chin-ups 150 is wider than 2 columns and moves the fields after it" +
           kRedo +
           "sit-ups 999 is wider than 2 columns and moves the fields after it" +
           kRedo,
       kRunPrompt + kChinPrompt + kSitPrompt, "12:30", 150, 999},
      {"12:30\n1 2\n",
       "chin-ups 1 and a second number were typed on one line; 1 is saved as "
       "the chin-ups and the second answers the next question "
       "(fitness_update --redo 7 corrects it)\n",
       kRunPrompt + kChinPrompt + kSitPrompt, "12:30", 1, 2},
      // A count below 0 is a slip too.
      {"12:30\n-5\n30\n",
       "chin-ups -5 is below 0 (a minus typed by mistake?)" + kRedo,
       kRunPrompt + kChinPrompt + kSitPrompt, "12:30", -5, 30},
      {"12:30\n-15\n-1\n",
       "chin-ups -15 is below 0 (a minus typed by mistake?); it is also wider "
       "than 2 columns and moves the fields after it" +
           kRedo + "sit-ups -1 is below 0 (a minus typed by mistake?)" + kRedo,
       kRunPrompt + kChinPrompt + kSitPrompt, "12:30", -15, -1},
      {"12:30\n0\n0\n", "", kRunPrompt + kChinPrompt + kSitPrompt, "12:30", 0,
       0},
      // Blanks after a number, then the line end: one answer.
      {"12:30\n8  \n30\n", "", kRunPrompt + kChinPrompt + kSitPrompt, "12:30",
       8, 30},
      // An Enter alone at a count prompt shows the prompt again.
      {"12:30\n\n \n8\n30\n", "",
       kRunPrompt + kChinPrompt + kChinPrompt + kChinPrompt + kSitPrompt,
       "12:30", 8, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    Memory_console typed(c.answers, 64);
    typed.console.typed = true;
    typed.console.student = 7;
    Male_physical male;
    ASSERT_TRUE(male.get_results(Studrec{}, typed.console));
    std::string err;
    for (std::size_t start = 0, end; start < c.err.size(); start = end + 1) {
      end = c.err.find('\n', start);
      err += "fitness_update: " + c.err.substr(start, end + 1 - start);
    }
    EXPECT_EQ(typed.err.str(), err);
    EXPECT_EQ(typed.out.str(), c.out);
    EXPECT_EQ(male.run_time, c.run_time);
    EXPECT_EQ(male.chinups, c.chinups);
    EXPECT_EQ(male.situps, c.situps);

    // From a file: the same results, no slip named, the prompts as ever.
    Memory_console piped(c.answers, 64);
    piped.console.student = 7;
    Male_physical from_file;
    ASSERT_TRUE(from_file.get_results(Studrec{}, piped.console));
    EXPECT_EQ(piped.err.str(), "");
    std::string prompts = kRunPrompt;
    prompts += kChinPrompt;
    prompts += kSitPrompt;
    EXPECT_EQ(piped.out.str(), prompts);
    EXPECT_EQ(from_file.run_time, c.run_time);
    EXPECT_EQ(from_file.chinups, c.chinups);
    EXPECT_EQ(from_file.situps, c.situps);
  }
}

// An answer that is the rest of the line before stands on its prompt's
// line, where nothing was typed: a slip or a re-ask about it starts a line
// of its own at a terminal. From a file, the messages are as they were.
TEST(Slips, AnAnswerOnItsPromptsLineIsNamedOnALineOfItsOwn) {
  struct Case {
    std::string answers;
    std::string typed_err;
    std::string piped_err;
  };
  const std::string kSecond =
      "fitness_update: chin-ups 1 and a second number were typed on one "
      "line; 1 is saved as the chin-ups and the second answers the next "
      "question (fitness_update --redo 7 corrects it)\n";
  const std::string kWide =
      "fitness_update: sit-ups 150 is wider than 2 columns and moves the "
      "fields after it; saved as typed (fitness_update --redo 7 corrects "
      "it)\n";
  const std::string kNotNumber =
      "fitness_update: \"x\" is not a whole number; type it again\n";
  const Case cases[] = {
      {"12:30\n1 150\n", kSecond + "\n" + kWide, ""},
      // Its own line: typed after its prompt.
      {"12:30\n1\n150\n", kWide, ""},
      {"12:30\n1 x\n30\n", "\n" + kNotNumber, kNotNumber},
      {"12:30\n1\nx\n30\n", kNotNumber, kNotNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    Memory_console typed(c.answers, 64);
    typed.console.typed = true;
    typed.console.student = 7;
    Male_physical male;
    ASSERT_TRUE(male.get_results(Studrec{}, typed.console));
    EXPECT_EQ(typed.err.str(), c.typed_err);

    Memory_console piped(c.answers, 64);
    piped.console.student = 7;
    Male_physical from_file;
    ASSERT_TRUE(from_file.get_results(Studrec{}, piped.console));
    EXPECT_EQ(piped.err.str(), c.piped_err);
  }
}

}  // namespace
