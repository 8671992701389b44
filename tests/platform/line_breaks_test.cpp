#include "line_breaks.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

// Lines break between words at a console's width, never mid-word.
TEST(LineBreaks, BetweenWordsOnly) {
  struct Case {
    std::wstring text;
    std::size_t column;
    std::size_t width;
    std::wstring expected;
  };
  const Case cases[] = {
      {L"a sex in lower-case letters", 0, 20,
       L"a sex in lower-case\r\nletters"},
      {L"a sex in lower-case letters", 0, 18,
       L"a sex in\r\nlower-case\r\nletters"},
      // Fills all but the last column: no break.
      {L"abcd efghi", 0, 11, L"abcd efghi"},
      {L"abcd efghij", 0, 11, L"abcd\r\nefghij"},
      // From the column where an earlier write left the cursor.
      {L"one two", 5, 10, L"one\r\ntwo"},
      // A line end starts again at column 0.
      {L"abc\r\nabcd efg", 0, 10, L"abc\r\nabcd efg"},
      // Several breaks in one line.
      {L"aa bb cc dd ee", 0, 6, L"aa bb\r\ncc dd\r\nee"},
      // A word wider than the line stays for the console to break.
      {L"a abcdefghijkl b", 0, 6, L"a abcdefghijkl b"},
      // No blank before the first word of the write: nothing to break at.
      {L"abcdef", 8, 10, L"abcdef"},
      // Not a console.
      {L"a sex in lower-case letters", 0, 0, L"a sex in lower-case letters"},
      // A surrogate pair takes one column.
      {L"ab \xD83D\xDE00\xD83D\xDE00x", 0, 7, L"ab \xD83D\xDE00\xD83D\xDE00x"},
      // The first and the last second halves (U+10000, U+10FFFF) as well.
      {L"ab \xD800\xDC00\xD800\xDC00x", 0, 7, L"ab \xD800\xDC00\xD800\xDC00x"},
      {L"ab \xDBFF\xDFFF\xDBFF\xDFFFx", 0, 7, L"ab \xDBFF\xDFFF\xDBFF\xDFFFx"},
      // Blanks past the last column go on to the next line's first: the
      // word after them fits there.
      {L"abc    defg", 0, 6, L"abc    defg"},
      {L"abc     defg", 0, 6, L"abc    \r\ndefg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(broken_between_words(c.text, c.column, c.width), c.expected);
  }
}

}  // namespace
