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

}  // namespace
