/*
 * Checks two tests on text: whether a name ends in .csv in upper or lower case with something
 * before the dot, and whether bytes are UTF-8, allowing for a last character cut short.
 */
#include "file_names.h"

#include <gtest/gtest.h>

#include <string_view>

#include "utf8.h"

TEST(FileNames, EndsInCsv) {
  struct Case {
    std::string_view name;
    bool csv;
  };
  const Case cases[] = {
      {"class.csv", true},   {"CLASS.CSV", true},
      {"a.Csv", true},       {"C:\\x\\y.cSV", true},
      {".csv", false},       {"csv", false},
      {"class.csvx", false}, {"class.cs", false},
      {"class_csv", false},  {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ends_in_csv(c.name), c.csv);
  }
}

// The open tail counts the bytes of an unfinished last sequence: E2 82 starts a three-byte
// character, so it is 2. Text is whole UTF-8 only when that count is 0 and the rest is valid.
TEST(Utf8, CutShortAtTheEnd) {
  struct Case {
    std::string_view text;
    bool utf8_but_tail;
    std::size_t open_tail;
    bool whole;
  };
  const Case cases[] = {
      {"", true, 0, true},
      {"Fern\xC3\xA1ndez", true, 0, true},
      {"Fern\xC3", true, 1, false},
      {"\xE2\x82", true, 2, false},
      {"\xF0\x9F\x98", true, 3, false},
      {"Fern\xE1ndez", false, 0, false},      // Windows-1252
      {"\xC0\x80", false, 0, false},          // overlong
      {"\xED\xA0\x80", false, 0, false},      // a surrogate
      {"\xF4\x90\x80\x80", false, 0, false},  // past U+10FFFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    // No case expects 99, so a call that leaves the count unset fails.
    std::size_t open_tail = 99;
    EXPECT_EQ(utf8_but_tail(c.text, &open_tail), c.utf8_but_tail);
    EXPECT_EQ(open_tail, c.open_tail);
    EXPECT_EQ(is_utf8(c.text), c.whole);
  }
}
