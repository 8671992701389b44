/*
 * Checks the wording of the program's messages: the line that names a file and a reason, the
 * quoting of foreign text, and the reason a text is no whole number. The last builds on the
 * quoting, so its expected texts carry the same escapes.
 */
#include "message.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using namespace std::string_literals;

TEST(Message, Report) {
  std::ostringstream err;
  report(err, "store.dat", "No such file or directory");
  EXPECT_EQ(err.str(),
            "fitness_update: store.dat: No such file or directory\n");
}

TEST(Message, QuotedStaysOnOneLine) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // The s suffix keeps the leading zero byte, which would otherwise end the string at once.
  const Case cases[] = {
      {"abc", "\"abc\""},
      {"", "\"\""},
      {"-\nx", "\"-\\nx\""},
      {"a\r\tb", "\"a\\r\\tb\""},
      {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
      {"\0\x1f\x7f"s, "\"\\x00\\x1f\\x7f\""},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},  // bytes above 127 pass
      // 60 bytes pass whole; 61 are cut.
      {std::string(60, 'z'), "\"" + std::string(60, 'z') + "\""},
      {std::string(61, 'z'), "\"" + std::string(60, 'z') + "...\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quote(c.text), c.expected) << "text \"" << c.text << "\"";
  }
}

TEST(Message, WhyNotWholeNumber) {
  struct Case {
    std::string taken;
    std::string rest;
    std::string expected;
  };
  // The two parts are quoted as one text, so "- " and "x" read "- x". 2147483648 is one past the
  // largest 32-bit value.
  const Case cases[] = {
      {"", "abc", "\"abc\" is not a whole number"},
      {"- ", "x", "\"- x\" is not a whole number"},
      // Digits after the point where the read stopped do not make it a number.
      {"-\n", "Ali+1", "\"-\\nAli+1\" is not a whole number"},
      {"2147483648", "",
       "\"2147483648\" is out of range (-2147483648 to "
       "2147483647)"},
      {"-99999999999", " x",
       "\"-99999999999 x\" is out of range "
       "(-2147483648 to 2147483647)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(why_not_whole_number(c.taken, c.rest), c.expected)
        << "taken \"" << c.taken << "\", rest \"" << c.rest << "\"";
  }
}

}  // namespace
