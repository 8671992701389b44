#include "number_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

// Same value and sign, so that -0 and 0 differ.
bool same_float(float a, float b) {
  return a == b && std::signbit(a) == std::signbit(b);
}

TEST(TextToReal, Table) {
  struct Case {
    std::string field;
    float expected;
  };
  const float kMax = std::numeric_limits<float>::max();
  const Case cases[] = {
      // The number where it stands in the five columns.
      {"  1.6", 1.6f},
      {"1.6  ", 1.6f},
      {"1.6ab", 1.6f},
      {"-2.5 ", -2.5f},
      {"+3   ", 3.0f},
      {".5   ", 0.5f},
      {"12.  ", 12.0f},
      {"12.34", 12.34f},
      {"12345", 12345.0f},
      {"00007", 7.0f},
      {"\t 1.5", 1.5f},
      // Up to eight characters and past them, around an exponent.
      {"12345678", 12345678.0f},
      {"1234.5678", 1234.5678f},
      {"0.000001", 0.000001f},
      {"1.5e1", 15.0f},
      {"7.E1 ", 70.0f},
      // No digit: 0, and -0 after a minus sign.
      {"     ", 0.0f},
      {"", 0.0f},
      {"abcde", 0.0f},
      {".    ", 0.0f},
      {"+    ", 0.0f},
      {"-    ", -0.0f},
      {"- 1.5", -0.0f},
      {"-.   ", -0.0f},
      // Exponents; an e with no digit after it is not part of the number.
      {"1e2  ", 100.0f},
      {"1E+2 ", 100.0f},
      {"15e-1", 1.5f},
      {"2e   ", 2.0f},
      {"2e+  ", 2.0f},
      {"1e-99", 0.0f},
      // Only a decimal number counts.
      {"1,5  ", 1.0f},
      {"0x1A ", 0.0f},
      {"1.2.3", 1.2f},
      {"1 2  ", 1.0f},
      // INF and NAN are letters; beyond the float range, the largest float.
      {"INF  ", 0.0f},
      {"-inf ", -0.0f},
      {"NAN  ", 0.0f},
      {"4e38 ", kMax},
      {"-9e99", -kMax},
      {"9e999", kMax},
  };
  for (const Case& c : cases) {
    float got = text_to_real(c.field);
    EXPECT_TRUE(same_float(got, c.expected))
        << "field \"" << c.field << "\" gave " << got << ", expected "
        << c.expected;
  }
}

// Decimal text goes to the nearest double first, and that to a float.
TEST(TextToReal, RoundsThroughDouble) {
  EXPECT_EQ(static_cast<double>(text_to_real("1.6")),
            1.60000002384185791015625);
  EXPECT_EQ(static_cast<double>(text_to_real("12.34")), 12.340000152587890625);
  EXPECT_EQ(static_cast<double>(text_to_real("2.675")),
            static_cast<double>(2.675f));
}

// Against strtod on fields of the characters a number is made of; strtod
// also reads hexadecimal, INF and NAN, which these fields cannot spell.
TEST(TextToReal, SameAsStrtodThenFloat) {
  const char kAlphabet[] = "0123456789.eE+- \t";
  std::mt19937 random(1222);
  for (int i = 0; i < 300000; ++i) {
    std::string field(1 + random() % 8, ' ');
    for (char& c : field) c = kAlphabet[random() % (sizeof kAlphabet - 1)];
    const char* start = field.c_str();
    while (*start == ' ' || *start == '\t') ++start;
    char* end = nullptr;
    double wide = std::strtod(start, &end);
    float expected;
    if (end == start) {
      expected = *start == '-' ? -0.0f : 0.0f;
    } else if (std::fabs(wide) > std::numeric_limits<float>::max()) {
      expected = std::copysign(std::numeric_limits<float>::max(),
                               static_cast<float>(wide < 0 ? -1 : 1));
    } else {
      expected = static_cast<float>(wide);
    }
    ASSERT_TRUE(same_float(text_to_real(field), expected))
        << "field \"" << field << "\" gave " << text_to_real(field)
        << ", expected " << expected;
  }
}

TEST(TextToInteger, Table) {
  struct Case {
    std::string field;
    std::int32_t expected;
  };
  const Case cases[] = {
      {" 7", 7},
      {"7 ", 7},
      {"+4", 4},
      {"-3", -3},
      {"07", 7},
      {"99", 99},
      {"-9", -9},
      // No digit.
      {"  ", 0},
      {"", 0},
      {"-", 0},
      {"+ ", 0},
      {"x1", 0},
      // Junk after the digits.
      {"1x", 1},
      {"5", 5},
      // Longer fields saturate at the 32-bit bounds.
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-99999999999", -2147483647 - 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_to_integer(c.field), c.expected)
        << "field \"" << c.field << "\"";
  }
}

// The whole cell as a spreadsheet holds a number: what --import takes and
// --export writes as a number, nothing around it.
TEST(FieldConversion, PlainNumbersOfACell) {
  struct Case {
    std::string text;
    bool decimal;
    bool whole;
  };
  const Case cases[] = {
      {"12", true, true},    {"+12", true, true},   {"-0", true, true},
      {"1.6", true, false},  {".5", true, false},   {"5.", true, false},
      {"-.5", true, false},  {"", false, false},    {"-", false, false},
      {"+", false, false},   {".", false, false},   {"1.2.3", false, false},
      {" 1", false, false},  {"1 ", false, false},  {"1e2", false, false},
      {"1,6", false, false}, {"++1", false, false}, {"nan", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ(is_plain_decimal(c.text), c.decimal);
    EXPECT_EQ(is_plain_whole_number(c.text), c.whole);
  }
}

}  // namespace
