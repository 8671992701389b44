// The roster's mistakes as the run keeps them before its first question and
// as --check says them, from one reading: the same finding in the same
// words either way, a stopping one kept first, the likely ones listed up to
// a bound and all of them counted.

#include "roster_mistakes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform_memory.h"
#include "roster.h"
#include "roster_check.h"

namespace {

namespace memory = memory_platform;

// Runs small in-memory store.dat files through the roster scan and compares the findings word for
// word. Each test installs its file with memory::reset, opens a Roster without a lock and only
// then scans it. One test sends the same files through both find_roster_mistakes and
// say_roster_mistakes, so kept and written findings cannot drift apart; the others look at single
// fields and at the bound on the list. Sample lines have fixed columns: 25 for the name, one for
// the sex, five for the decimal field, two for the whole number, so "M12.5007" is M, 12.50 and 07.
const std::string kBob = "Bob Lim                  M12.5007\n";
const std::string kAlice = "Alice Tan                F1.6  15\n";
// Only the sex is wrong here, so each copy of this line adds exactly one likely finding.
const std::string kOddSex = "Chandra Devi             X12.5 3\n";

TEST(RosterMistakes, KeptAndSaidAlike) {
  struct Case {
    std::string what;
    std::string roster;
    std::string stopping;             // kept by find_roster_mistakes
    std::vector<std::string> likely;  // kept, in order
    std::string said;                 // what say_roster_mistakes writes
    // 0 with no findings, 1 with likely ones only, 65 as soon as there is a stopping one, whatever
    // else was found.
    int status;
  };
  const std::string kPrefix = "fitness_update: store.dat: ";
  const Case cases[] = {
      {"nothing wrong", "2\n" + kBob + kAlice, "", {}, "", 0},
      {"a likely mistake",
       "2\n" + kBob + kOddSex,
       "",
       {"line 3: student 2: sex \"X\" is neither M nor F; it is taken as "
        "female"},
       kPrefix +
           "line 3: student 2: sex \"X\" is neither M nor F; it is taken as "
           "female\n",
       1},
      {"fewer lines than the count",
       "3\n" + kBob + kAlice,
       "line 4: the count says 3, but 2 student lines follow",
       {},
       kPrefix + "line 4: the count says 3, but 2 student lines follow\n",
       65},
      {"a line too short after a likely mistake",
       "2\n" + kOddSex + "Alice Tan\n",
       "line 3: student 2: line shorter than 31 characters",
       {"line 2: student 1: sex \"X\" is neither M nor F; it is taken as "
        "female"},
       kPrefix +
           "line 2: student 1: sex \"X\" is neither M nor F; it is taken as "
           "female\n" +
           kPrefix + "line 3: student 2: line shorter than 31 characters\n",
       65},
      // A run goes through these: likely mistakes, never stopping ones.
      {"student 1 on the count line",
       "2 " + kBob + kAlice,
       "",
       {"line 1: student 1 stands on the count line \"2 Bob Lim            "
        "      M12.5007\"; a run reads it so, but the count should end its "
        "line"},
       kPrefix +
           "line 1: student 1 stands on the count line \"2 Bob Lim         "
           "         M12.5007\"; a run reads it so, but the count should end "
           "its line\n",
       1},
      {"a counted line of 31 blanks",
       "2\n" + std::string(31, ' ') + "\n" + kAlice,
       "",
       {"line 2: student 1: blank line; a run takes it for a student with a "
        "blank name and no fields"},
       kPrefix +
           "line 2: student 1: blank line; a run takes it for a student with "
           "a blank name and no fields\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memory::reset({{"store.dat", c.roster}}, {});
    {
      // Each of the two calls gets a freshly opened Roster, so the second starts from the count
      // line again.
      Roster roster;
      // A false outcome means that the roster opened; a failure would hold a value.
      ASSERT_FALSE(roster.open_unlocked());
      Roster_findings findings;
      // True is expected even where a stopping mistake is found, so the result is no verdict on
      // the roster; the findings are.
      ASSERT_TRUE(find_roster_mistakes(roster, true, &findings));
      EXPECT_EQ(findings.stopping, c.stopping);
      EXPECT_EQ(findings.likely, c.likely);
      // These lists stay below the bound, so the count and the list's size agree.
      EXPECT_EQ(findings.likely_count,
                static_cast<std::int64_t>(c.likely.size()));
    }
    {
      Roster roster;
      ASSERT_FALSE(roster.open_unlocked());
      std::ostringstream err;
      Roster_summary summary;
      ASSERT_TRUE(say_roster_mistakes(roster, err, &summary));
      EXPECT_EQ(err.str(), c.said);
      EXPECT_EQ(check_status(summary), c.status);
    }
  }
}

// Each student line's fields: the plain ones pass without a finding, and
// those that only begin like them are still found.
TEST(RosterMistakes, TheFieldsOfOneLine) {
  struct Case {
    std::string line;
    std::vector<std::string> likely;
  };
  // Padded to 25 characters, so that whatever is appended starts at the sex column.
  const std::string kName = "Ann Lee                  ";
  // "3e38 " still fits a float while "9e99 " does not. The line ending after "F1.6  " has exactly
  // 31 characters: long enough to be read, but its whole-number field is empty, which is a likely
  // mistake and not a stopping one.
  const Case cases[] = {
      {kName + "F1.6  15", {}},
      {kName + "M-1.5 -3", {}},
      {kName + "F3e38 15", {}},
      {kName + "F1.6  7", {}},
      {kName + "F9e99 15",
       {"line 2: student 1: decimal field \"9e99 \" is beyond the range of a "
        "float"}},
      {kName + "F-    15",
       {"line 2: student 1: decimal field \"-    \" holds no number; it "
        "gives 0"}},
      {kName + "Finf  15",
       {"line 2: student 1: decimal field \"inf  \" spells no number; it "
        "gives 0"}},
      {kName + "F1.6  x1",
       {"line 2: student 1: whole-number field \"x1\" holds no number; it "
        "gives 0"}},
      {kName + "F1.6  -x",
       {"line 2: student 1: whole-number field \"-x\" holds no number; it "
        "gives 0"}},
      {kName + "F1.6  ",
       {"line 2: student 1: whole-number field \"\" holds no number; it "
        "gives 0"}},
      {kName + "m1.6  15",
       {"line 2: student 1: sex \"m\" is neither M nor F; lower-case m is "
        "taken as female"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    memory::reset({{"store.dat", "1\n" + c.line + "\n"}}, {});
    Roster roster;
    ASSERT_FALSE(roster.open_unlocked());
    Roster_findings findings;
    ASSERT_TRUE(find_roster_mistakes(roster, true, &findings));
    EXPECT_EQ(findings.stopping, "");
    EXPECT_EQ(findings.likely, c.likely);
  }
}

// A roster of many likely mistakes keeps the first few and counts them all.
TEST(RosterMistakes, TheLikelyOnesAreListedUpToABound) {
  // More than the 20 findings that are kept, so the list's size and the count must differ.
  const int kStudents = 25;
  std::string roster = std::to_string(kStudents) + "\n";
  for (int i = 0; i < kStudents; ++i) roster += kOddSex;
  memory::reset({{"store.dat", roster}}, {});
  Roster opened;
  ASSERT_FALSE(opened.open_unlocked());
  Roster_findings findings;
  ASSERT_TRUE(find_roster_mistakes(opened, true, &findings));
  EXPECT_EQ(findings.stopping, "");
  EXPECT_EQ(findings.likely.size(), 20u);
  EXPECT_EQ(findings.likely_count, 25);
  EXPECT_EQ(findings.likely.back(),
            "line 21: student 20: sex \"X\" is neither M nor F; it is taken "
            "as female");
}

}  // namespace
