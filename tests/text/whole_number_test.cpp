#include "whole_number.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "test_streams.h"

namespace {

TEST(ReadWholeNumber, Table) {
  struct Case {
    std::string input;
    bool ok;
    std::int32_t value;  // 99 when the read must leave it unchanged
    bool eof;
    std::string taken;
    std::string rest;
  };
  const Case cases[] = {
      {"25\n", true, 25, false, "25", "\n"},
      {"007\n", true, 7, false, "007", "\n"},
      {"-12\n", true, -12, false, "-12", "\n"},
      {"+3\n", true, 3, false, "+3", "\n"},
      // White space before the number and after the sign, line ends too.
      {"\n\n \t 8\n", true, 8, false, "8", "\n"},
      {"-  12\n", true, -12, false, "-  12", "\n"},
      {"- \n 4\n", true, -4, false, "- \n 4", "\n"},
      {"\r\v\f5 ", true, 5, false, "5", " "},
      // The first non-digit stays unread.
      {"12 x\n", true, 12, false, "12", " x\n"},
      {"12x", true, 12, false, "12", "x"},
      {"3.5\n", true, 3, false, "3", ".5\n"},
      // The end of the input right after the digits: taken, with eofbit.
      {"42", true, 42, true, "42", ""},
      // Range: max, max + 1, min, min - 1, far beyond.
      {"2147483647\n", true, 2147483647, false, "2147483647", "\n"},
      {"2147483648\n", false, 99, false, "2147483648", "\n"},
      {"-2147483648\n", true, -2147483647 - 1, false, "-2147483648", "\n"},
      {"-2147483649\n", false, 99, false, "-2147483649", "\n"},
      {"99999999999999999999\n", false, 99, false, "99999999999999999999",
       "\n"},
      // No digit: empty, sign only, junk, base prefixes and grouping.
      {"", false, 99, true, "", ""},
      {" \n\n", false, 99, true, "", ""},
      {"-", false, 99, true, "-", ""},
      {"+ x\n", false, 99, false, "+ ", "x\n"},
      {"abc\n", false, 99, false, "", "abc\n"},
      {"--1\n", false, 99, false, "-", "-1\n"},
      {"0x1A\n", true, 0, false, "0", "x1A\n"},
      {"1,000\n", true, 1, false, "1", ",000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("input \"" + c.input + "\"");
    std::istringstream in(c.input);
    std::int32_t value = 99;
    std::string taken;
    bool ok = read_whole_number(in, value, &taken);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(in.fail(), !c.ok);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(in.eof(), c.eof);
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(rest_of(in), c.rest);
  }
}

// The operator's counts: after a sign, the digits must be on its line.
TEST(ReadWholeNumber, DigitsOnTheSignsLine) {
  struct Case {
    std::string input;
    bool ok;
    std::int32_t value;  // 99 when the read must leave it unchanged
    bool eof;
    std::string taken;
    std::string rest;
  };
  const Case cases[] = {
      // Blanks and tabs after the sign, as before.
      {"- 8\n", true, -8, false, "- 8", "\n"},
      {"+\t 3\n", true, 3, false, "+\t 3", "\n"},
      {"-8\n", true, -8, false, "-8", "\n"},
      // Empty lines before the sign are still skipped.
      {"\n\n -2\n", true, -2, false, "-2", "\n"},
      // A sign that ends its line: no digit; the line end stays unread.
      {"-\n8\n", false, 99, false, "-", "\n8\n"},
      {"+ \t\n5\n", false, 99, false, "+ \t", "\n5\n"},
      {"- \r\n4\n", false, 99, false, "- ", "\r\n4\n"},
      // A sign at the end of the input.
      {"- ", false, 99, true, "- ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("input \"" + c.input + "\"");
    std::istringstream in(c.input);
    std::int32_t value = 99;
    std::string taken;
    bool ok = read_whole_number(in, value, &taken, After_sign::kSameLine);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(in.fail(), !c.ok);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(in.eof(), c.eof);
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(rest_of(in), c.rest);
  }
}

TEST(ReadWholeNumber, DoesNothingOnANonGoodStream) {
  std::istringstream in("5\n");
  in.setstate(std::ios_base::eofbit);
  std::int32_t value = 99;
  EXPECT_FALSE(read_whole_number(in, value));
  EXPECT_EQ(value, 99);
  EXPECT_TRUE(in.fail());
  in.clear();
  EXPECT_EQ(in.get(), '5');
}

TEST(ReadWholeNumber, FlushesTheTiedStreamFirst) {
  std::istringstream in("5\n");
  Counting_buf counting;
  std::ostream prompt(&counting);
  in.tie(&prompt);
  std::int32_t value = 0;
  EXPECT_TRUE(read_whole_number(in, value));
  EXPECT_EQ(counting.syncs, 1);
}

// Every 32-bit value printed reads back as itself.
TEST(ReadWholeNumber, ReadsBackPrintedValues) {
  const std::int32_t values[] = {0,  1,    -1,    9,          10,
                                 99, -100, 65535, 2147483647, -2147483647 - 1};
  for (std::int32_t expected : values) {
    std::istringstream in(std::to_string(expected) + "\n");
    std::int32_t value = 42;
    EXPECT_TRUE(read_whole_number(in, value)) << expected;
    EXPECT_EQ(value, expected);
  }
}

}  // namespace
