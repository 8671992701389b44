// The class table under --list and --export: the results of a saved line
// split into their fields, names as UTF-8 and counted by letters.

#include "class_table.h"

#include <gtest/gtest.h>

#include <string>

#include "text_encoding.h"

namespace {

TEST(ResultsTable, SplitsTheResults) {
  struct Case {
    std::string results;  // what follows column 33 of a results line
    bool male;
    std::string run_time, chinups, situps;
    int unsplit_from;
    bool ambiguous;
  };
  const Case cases[] = {
      // Every value fits its field.
      {"12:308 30", true, "12:30", "8", "30", 3, false},
      {"12:30127 ", true, "12:30", "12", "7", 3, false},
      {"9:45 0 0 ", true, "9:45", "0", "0", 3, false},
      {"     7 30", true, "", "7", "30", 3, false},
      {"12:30-5-9", true, "12:30", "-5", "-9", 3, false},
      {"12:30  30", false, "12:30", "", "30", 3, false},
      {"9:45   7 ", false, "9:45", "", "7", 3, false},
      {"       0 ", false, "", "", "0", 3, false},
      // The widest count a run writes, eleven characters.
      {"12:30  -2147483648", false, "12:30", "", "-2147483648", 3, false},
      // Wider than its field, and still one way only.
      {"12:30.58 30", true, "12:30.5", "8", "30", 3, false},
      {"12:30.512 30", true, "12:30.51", "2", "30", 3, false},
      {"12:3008 30", true, "12:300", "8", "30", 3, false},
      {"12:3010030", true, "12:30", "100", "30", 3, false},
      {"12:30.5  100", false, "12:30.5", "", "100", 3, false},
      {"12  34  56", false, "12  34", "", "56", 3, false},
      // More than one way: the run time agrees, the counts do not.
      {"12:3010345", true, "12:30", "10345", "", 1, true},
      // ... nor does the run time.
      {"12:3012345", true, "12:3012345", "", "", 0, true},
      {"12:30.5100123", true, "12:30.5100123", "", "", 0, true},
      {"12:30.51230", true, "12:30.51230", "", "", 0, true},
      {"12:307 -2147483648", true, "12:307 -2147483648", "", "", 0, true},
      // No way: a line cut short or edited.
      {"12:30", true, "12:30", "", "", 0, false},
      {"12:308 3", true, "12:308 3", "", "", 0, false},
      {"12:30 30", false, "12:30 30", "", "", 0, false},
      {"", false, "", "", "", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.results + (c.male ? "\" male" : "\" female"));
    Results_split split = split_results(c.results, c.male);
    EXPECT_EQ(split.run_time, c.run_time);
    EXPECT_EQ(split.chinups, c.chinups);
    EXPECT_EQ(split.situps, c.situps);
    EXPECT_EQ(split.unsplit_from, c.unsplit_from);
    EXPECT_EQ(split.ambiguous, c.ambiguous);
  }
}

TEST(ResultsTable, NamesAsUtf8) {
  struct Case {
    std::string text;
    std::string utf8;
    std::size_t letters;
  };
  const Case cases[] = {
      {"Ann Lee", "Ann Lee", 7},
      {"", "", 0},
      // UTF-8 stays as it is.
      {"Jos\xC3\xA9 M\xC3\xBCller-Straub Lena",
       "Jos\xC3\xA9 M\xC3\xBCller-Straub Lena", 23},
      {"\xE2\x82\xAC\xF0\x9F\x98\x80", "\xE2\x82\xAC\xF0\x9F\x98\x80", 2},
      // Windows-1252: Latin-1 letters, the letters of 0x80-0x9F, and the
      // five values it leaves undefined as control characters.
      {"Jos\xE9 M\xFCller", "Jos\xC3\xA9 M\xC3\xBCller", 11},
      {"\x80\x8A\x9F", "\xE2\x82\xAC\xC5\xA0\xC5\xB8", 3},
      {"\x81\x9D", "\xC2\x81\xC2\x9D", 2},
      // What UTF-8 does not allow: a lone lead, an overlong form, a
      // surrogate, a sequence cut short.
      {"\xC3", "\xC3\x83", 1},
      {"\xC0\xAF", "\xC3\x80\xC2\xAF", 2},
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC", 3},
      {"a\xE2\x82", "a\xC3\xA2\xE2\x80\x9A", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(as_utf8(c.text), c.utf8);
    EXPECT_EQ(letter_count(as_utf8(c.text)), c.letters);
  }
}

TEST(ResultsTable, SaysWhyResultsWereNotSplit) {
  struct Case {
    bool male;
    std::string results;
    std::string reason;
  };
  const Case cases[] = {
      {true, "12:3010345",
       "line 3, student 2 \"Bob Lim\": the results \"12:3010345\" can be "
       "split more than one way; the chin-ups and sit-ups are given as they "
       "stand"},
      {true, "12:30.5100123",
       "line 3, student 2 \"Bob Lim\": the results \"12:30.5100123\" can be "
       "split more than one way; they are given as they stand"},
      {true, "12:30   ",
       "line 3, student 2 \"Bob Lim\": the results \"12:30\" do not split "
       "into run time, chin-ups and sit-ups; they are given as they stand"},
      {false, "12:30 30",
       "line 3, student 2 \"Bob Lim\": the results \"12:30 30\" do not split "
       "into run time and sit-ups; they are given as they stand"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.results);
    Table_row row;
    row.student = 2;
    row.line = 3;
    row.name = "Bob Lim";
    row.male = c.male;
    row.saved = true;
    row.results_text = c.results;
    row.results = split_results(c.results, c.male);
    EXPECT_EQ(unsplit_reason(row), c.reason);
  }
}

}  // namespace
