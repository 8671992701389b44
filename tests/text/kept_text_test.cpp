// The formula that keeps a cell's bytes as they stand: written, and read
// back.

#include "kept_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(KeptText, Formulas) {
  struct Case {
    std::string bytes;
    std::string formula;
  };
  const Case cases[] = {
      {"", "=\"\""},
      {"m", "=\"m\""},
      {" ", "=\" \""},
      {"1e2", "=\"1e2\""},
      {"say \"hi\"", "=\"say \"\"hi\"\"\""},
      {"Jos\xC3\xA9", "=\"Jos\xC3\xA9\""},  // UTF-8 stands as it is
      {"Fern\xE1ndez", "=\"Fern\"&CHAR(225)&\"ndez\""},
      {"\t7", "=CHAR(9)&\"7\""},
      {"a\x7f", "=\"a\"&CHAR(127)"},
      {"\x01\x02", "=CHAR(1)&CHAR(2)"},
      {"a\0b"s, "=\"a\"&CHAR(0)&\"b\""},
      // A UTF-8 sequence cut in two is no UTF-8: each byte on its own.
      {"\xC3", "=CHAR(195)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    EXPECT_EQ(kept_text_formula(c.bytes), c.formula);
    std::string back = "untouched";
    EXPECT_TRUE(kept_text_of(c.formula, &back));
    EXPECT_EQ(back, c.bytes);
  }
}

TEST(KeptText, OtherCellsAreNoKeptText) {
  const std::string cells[] = {
      "",
      "m",
      "=",
      "=\"",
      "=\"a",
      "=\"a\"b",
      "=\"a\"&",
      "=CHAR(256)",
      "=CHAR()",
      "=CHAR(9",
      "=char(9)",
      "=1+2",
      "=\"a\" & \"b\"",
      "\"=\"\"a\"\"\"",
      "=CHAR(0009)",
      "=\"a\"\"",
  };
  for (const std::string& cell : cells) {
    SCOPED_TRACE(cell);
    std::string back = "untouched";
    EXPECT_FALSE(kept_text_of(cell, &back));
    EXPECT_EQ(back, "untouched");
  }
}

}  // namespace
