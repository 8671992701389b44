#include "questions.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "test_streams.h"
#include "text_input.h"

namespace {

TEST(AskWholeNumber, Table) {
  struct Case {
    std::string input;
    bool answered;
    std::int32_t value;  // 99 when left unchanged
    std::string rest;    // what stays for the next question
    int prompts;         // how often the question was asked
    std::string err;
  };
  const std::string kNotNumber = "fitness_update: ";
  const Case cases[] = {
      // The line end after the number is the character dropped.
      {"25\nnext", true, 25, "next", 1, ""},
      {"25\r\nnext", true, 25, "next", 1, ""},
      {"\n\n  25\nnext", true, 25, "next", 1, ""},
      {"-  12\n", true, -12, "", 1, ""},
      {"007\n", true, 7, "", 1, ""},
      // After a blank or tab: the blanks, tabs and line end after it too.
      {"25 \nnext", true, 25, "next", 1, ""},
      {"25 \t  \r\nnext", true, 25, "next", 1, ""},
      {"25\t\n\nnext", true, 25, "\nnext", 1, ""},
      // Other white space after the number: that character alone.
      {"25\f\nnext", true, 25, "\nnext", 1, ""},
      {"25\rnext", true, 25, "next", 1, ""},
      // Digits and a line end, the usual answer, at every length around
      // the nine digits that always fit.
      {"7\nnext", true, 7, "next", 1, ""},
      {"007\n", true, 7, "", 1, ""},
      {"123456789\n4\n", true, 123456789, "4\n", 1, ""},
      {"1234567890\n", true, 1234567890, "", 1, ""},
      {"12\r\n34\n", true, 12, "34\n", 1, ""},
      // Type-ahead stays for the next question.
      {"12 30\n", true, 12, "30\n", 1, ""},
      {"12 x\n", true, 12, "x\n", 1, ""},
      // Something stuck to the digits: no whole number, asked again.
      {"12x\n5\n", true, 5, "", 2,
       kNotNumber + "\"12x\" is not a whole number; type it again\n"},
      {"1O\n", false, 99, "", 2,
       kNotNumber + "\"1O\" is not a whole number (a letter O for a zero?); "
                    "type it again\n"},
      {"10:05\n8\n", true, 8, "", 2,
       kNotNumber + "\"10:05\" is not a whole number; type it again\n"},
      {"8,30\n8 30\n", true, 8, "30\n", 2,
       kNotNumber + "\"8,30\" is not a whole number; type it again\n"},
      {"7\x1a\n7\n", true, 7, "", 2,
       kNotNumber + "\"7<Ctrl-Z>\" is not a whole number; type it again\n"},
      // Not a number, or out of range: said, the line dropped, asked again.
      {"abc def\n5\n", true, 5, "", 2,
       kNotNumber + "\"abc def\" is not a whole number; type it again\n"},
      {"- x\n\n5\n", true, 5, "", 2,
       kNotNumber + "\"- x\" is not a whole number; type it again\n"},
      // A sign alone on its line, blanks and tabs after it allowed, is no
      // number; with its digits on the same line it stays a sign.
      {"-\n8\n", true, 8, "", 2,
       kNotNumber + "\"-\" is not a whole number; type it again\n"},
      {"+ \t\n\n5\n", true, 5, "", 2,
       kNotNumber + "\"+ \\t\" is not a whole number; type it again\n"},
      {"- \r\n-3\n", true, -3, "", 2,
       kNotNumber + "\"- \" is not a whole number; type it again\n"},
      {"- 8\n", true, -8, "", 1, ""},
      {"-8\n", true, -8, "", 1, ""},
      {"\n\n-8\n", true, -8, "", 1, ""},
      // Range: max, max + 1, min, min - 1, and min with a digit more (whose
      // low 32 bits are min itself).
      {"2147483647\n", true, 2147483647, "", 1, ""},
      {"2147483648\n-2147483648\n", true, -2147483647 - 1, "", 2,
       kNotNumber + "\"2147483648\" is out of range (-2147483648 to "
                    "2147483647); type it again\n"},
      {"-2147483649\n7\n", true, 7, "", 2,
       kNotNumber + "\"-2147483649\" is out of range (-2147483648 to "
                    "2147483647); type it again\n"},
      {"-21474836480\n7\n", true, 7, "", 2,
       kNotNumber + "\"-21474836480\" is out of range (-2147483648 to "
                    "2147483647); type it again\n"},
      {"x\ny\n3\n", true, 3, "", 3,
       kNotNumber + "\"x\" is not a whole number; type it again\n" +
           kNotNumber + "\"y\" is not a whole number; type it again\n"},
      // The end of the input.
      {"", false, 99, "", 1, ""},
      {"\n \n", false, 99, "", 1, ""},
      {"-", false, 99, "", 1, ""},
      {"x", false, 99, "", 2,
       kNotNumber + "\"x\" is not a whole number; type it again\n"},
      {"8", true, 8, "", 1, ""},
      {"99999999999", false, 99, "", 1,
       kNotNumber + "\"99999999999\" is out of range (-2147483648 to "
                    "2147483647)\n"},
  };
  // In blocks of two bytes an answer is seldom whole in the buffer; in
  // whole blocks it is.
  for (const Case& c : cases) {
    for (std::size_t block : {std::size_t{2}, Text_inbuf::kBlockSize}) {
      SCOPED_TRACE("input \"" + c.input + "\" in blocks of " +
                   std::to_string(block));
      Text_input in(c.input, block);
      std::ostringstream out;
      std::ostringstream err;
      Console console{in, out, err};
      std::int32_t value = 99;
      EXPECT_EQ(ask_whole_number(console, "Q:", value), c.answered);
      EXPECT_EQ(value, c.value);
      EXPECT_EQ(rest_of(in), c.rest);
      std::string prompts;
      for (int i = 0; i < c.prompts; ++i) prompts += "Q:";
      EXPECT_EQ(out.str(), prompts);
      EXPECT_EQ(err.str(), c.err);
    }
  }
}

TEST(AskWholeNumber, LongBadAnswerIsQuotedShort) {
  Text_input in(std::string(1000, 'z') + "\n4\n");
  std::ostringstream out;
  std::ostringstream err;
  Console console{in, out, err};
  std::int32_t value = 0;
  EXPECT_TRUE(ask_whole_number(console, "Q:", value));
  EXPECT_EQ(err.str(), "fitness_update: \"" + std::string(60, 'z') +
                           "...\" is not a whole number; type it again\n");
}

TEST(AskLine, Table) {
  struct Case {
    std::string input;
    bool answered;
    std::string answer;
  };
  const Case cases[] = {
      {"12:30\n", true, "12:30"}, {"12:30\r\n", true, "12:30"},
      {"\n", true, ""},           {" 9:45 \n", true, " 9:45 "},
      {"9:45", true, "9:45"},     {"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("input \"" + c.input + "\"");
    Text_input in(c.input);
    std::ostringstream out;
    std::ostringstream err;
    Console console{in, out, err};
    std::string answer = "old";
    EXPECT_EQ(ask_line(console, "Run:", answer), c.answered);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(out.str(), "Run:");
  }
}

// The prompt is flushed before the read, also on a console whose input is
// not tied to its output.
TEST(Ask, FlushesThePromptWithoutATie) {
  Text_input in("9:00\n25\n");
  Counting_buf buffer;
  std::ostream out(&buffer);
  std::ostringstream err;
  Console console{in, out, err};
  std::string run_time;
  std::int32_t situps = 0;
  ASSERT_TRUE(ask_line(console, "Run:", run_time));
  EXPECT_EQ(buffer.syncs, 1);
  ASSERT_TRUE(ask_whole_number(console, "Sit-ups:", situps));
  EXPECT_EQ(buffer.syncs, 2);
  EXPECT_EQ(buffer.str(), "Run:Sit-ups:");
}

}  // namespace
