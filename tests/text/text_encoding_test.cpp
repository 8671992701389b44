// The roster's two encodings: telling UTF-8, counting its letters, and
// Windows-1252 names shown in UTF-8.

#include "text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextEncoding, TellsUtf8AndCountsLetters) {
  struct Case {
    std::string text;
    bool utf8;
    std::size_t letters;
  };
  const Case cases[] = {
      {"", true, 0},
      {"Alice Tan", true, 9},
      {"Jos\xC3\xA9", true, 4},        // é in two bytes
      {"\xE2\x82\xAC", true, 1},       // the euro sign in three
      {"\xF0\x9F\x98\x80", true, 1},   // four bytes
      {"Jos\xE9", false, 4},           // Windows-1252 é
      {"\xC3", false, 1},              // cut short
      {"\xC0\xAF", false, 2},          // overlong
      {"\xE0\x80\xAF", false, 3},      // overlong, three bytes
      {"\xED\xA0\x80", false, 3},      // a surrogate
      {"\xF4\x90\x80\x80", false, 4},  // past U+10FFFF
      {"\xF4\x8F\xBF\xBF", true, 1},   // U+10FFFF itself
      {"\xF5\x80\x80\x80", false, 4},  // no lead byte of UTF-8
      {"\xF7\xBF\xBF\xBF", false, 4},
      {"\xC3\xA9\xE9", false, 3},  // UTF-8, then 1252
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(is_utf8(c.text), c.utf8);
    EXPECT_EQ(letter_count(c.text), c.letters);
  }
}

TEST(TextEncoding, Windows1252ToUtf8) {
  struct Case {
    std::string text;
    std::string utf8;
  };
  const Case cases[] = {
      {"Jos\xE9 \xC1lvarez", "Jos\xC3\xA9 \xC3\x81lvarez"},
      {"plain", "plain"},
      {"\x80", "\xE2\x82\xAC"},  // the euro sign
      {"\x9F", "\xC5\xB8"},      // Ÿ, the last of 80-9F
      {"\x81", "\xC2\x81"},      // undefined: its C1 control
      {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(windows_1252_to_utf8(c.text), c.utf8);
  }
}

}  // namespace
