#include "characters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Only A to Z change case, the two ends included; every other byte stands.
TEST(Characters, AsciiLowerCase) {
  struct Case {
    std::string text;
    std::string lower;
  };
  const Case cases[] = {
      {"", ""},
      {"AZ", "az"},
      {"az", "az"},
      {"@[`{", "@[`{"},
      {"--HELP", "--help"},
      {"CLASS.CSV", "class.csv"},
      {"\xC3\x89", "\xC3\x89"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ascii_lower_case(c.text), c.lower);
  }
}

// Printable ASCII is a blank to a tilde, wherever a byte stands among the
// eight that are looked at together.
TEST(Characters, PrintableAscii) {
  struct Case {
    std::string text;
    bool printable;
  };
  const Case cases[] = {
      {"", true},
      {" ", true},
      {"~", true},
      {"Ann Lee", true},
      {"Student 0000001          M10.0010", true},
      {" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
       "abcdefghijklmnopqrstuvwxyz{|}~",
       true},
      {std::string("\0", 1), false},
      {"\x1f", false},
      {"\x7f", false},
      {"\x80", false},
      {"\xff", false},
      {"Ann\tLee", false},
      {"Ann Lee\r", false},
      {"Jos\xC3\xA9", false},
      {"12345678\x7f", false},
      {"1234567\x7f", false},
      {"\x7f"
       "2345678",
       false},
      {"\x1f"
       "23456789abcdefgh",
       false},
      {"12345678\xff"
       "bcdefgh",
       false},
      {"abcdefghijklmno\x01", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(is_printable_ascii(c.text), c.printable);
  }
}

}  // namespace
