/*
 * Checks the writer that builds a results line field by field, and decimal_text(), which turns a
 * float into text. The writer is run against string streams, a buffer that counts its flushes, a
 * stream that has already failed and one that accepts no byte, to pin down padding, order of
 * bytes, flushing and error states. decimal_text() is held first to literals and then to what a
 * standard stream writes for the same float, notation and precision.
 */
#include "results_line_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "test_streams.h"

namespace {

TEST(ResultsLine, FieldsAreLeftJustifiedAndNeverCut) {
  struct Case {
    std::string value;
    // The least number of characters, not a limit: a longer value is written in full and moves
    // whatever follows it.
    std::size_t width;
    std::string expected;
  };
  const Case cases[] = {
      {"9:45", 5, "9:45 "},
      {"", 5, "     "},
      {"12:30", 5, "12:30"},
      {"12:30.5", 5, "12:30.5"},
      {"  ", 0, "  "},
      {"x", 1, "x"},
      // Longer than the writer's own buffer, value or blanks.
      {std::string(300, 'x'), 5, std::string(300, 'x')},
      {"ab", 300, "ab" + std::string(298, ' ')},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    // The writer is a temporary, gone at the end of this statement, so the text has to be in the
    // stream by then without a call to end().
    Results_line_writer(out).text(c.value, c.width);
    EXPECT_EQ(out.str(), c.expected) << "value \"" << c.value << "\"";
  }
}

TEST(ResultsLine, Numbers) {
  struct Case {
    std::int32_t value;
    std::string expected;
  };
  // The smallest value is spelled as a subtraction because 2147483648 alone does not fit a 32-bit
  // int, and the minus sign is not part of the literal.
  const Case cases[] = {
      {7, "7 "},
      {15, "15"},
      {100, "100"},
      {0, "0 "},
      {-1, "-1"},
      {-10, "-10"},
      {2147483647, "2147483647"},
      {-2147483647 - 1, "-2147483648"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    Results_line_writer(out).number(c.value, 2);
    EXPECT_EQ(out.str(), c.expected) << "value " << c.value;
  }
}

TEST(ResultsLine, EndEndsAndFlushesTheLine) {
  Counting_buf counting;
  std::ostream out(&counting);
  Results_line_writer line(out);
  line.text("ab", 3);
  line.character('M');
  line.text("", 40);  // padding longer than one run of blanks
  line.end();
  EXPECT_EQ(counting.str(), "ab M" + std::string(40, ' ') + "\n");
  // One flush for the whole line, made by end(); a flush per field would raise this count.
  EXPECT_EQ(counting.syncs, 1);
}

TEST(ResultsLine, ALineLongerThanTheBufferKeepsItsBytesInOrder) {
  Counting_buf counting;
  std::ostream out(&counting);
  Results_line_writer line(out);
  // With the number, the 130 characters and the line end, 333 bytes go out. The long last value
  // must not overtake the short fields before it, and passing on a full buffer must not count as a
  // flush.
  for (int i = 0; i < 40; ++i) line.text("12:3", 5);  // 200 bytes
  line.number(-7, 2);
  line.text(std::string(130, 'y'), 0);
  line.end();
  std::string expected;
  for (int i = 0; i < 40; ++i) expected += "12:3 ";
  EXPECT_EQ(counting.str(), expected + "-7" + std::string(130, 'y') + "\n");
  EXPECT_EQ(counting.syncs, 1);
}

TEST(ResultsLine, DecimalFieldInFixedNotationWithTwoDecimals) {
  struct Case {
    float value;
    std::string expected;
  };
  // Halves go to the even neighbour of the value held, which may lie just
  // below what the roster said (2.675).
  const Case cases[] = {
      {1.6f, "1.60 "},        {0.125f, "0.12 "},    {0.375f, "0.38 "},
      {2.675f, "2.67 "},      {-0.0f, "-0.00"},     {0.0f, "0.00 "},
      {0.005f, "0.00 "},      {-12.5f, "-12.50"},   {123.4f, "123.40"},
      {999.99f, "999.99"},    {999.995f, "999.99"}, {99.995f, "100.00"},
      {-999.994f, "-999.99"}, {1000.0f, "1000.00"}, {-12345.6f, "-12345.60"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    std::ostringstream out;
    // The writer takes the notation and the precision from the stream, so they are set before it
    // is built.
    out.setf(std::ios_base::fixed, std::ios_base::floatfield);
    out.precision(2);
    Results_line_writer(out).decimal(c.value, 5);
    EXPECT_EQ(out.str(), c.expected);
  }
}

TEST(ResultsLine, WritesNothingToAStreamThatIsNotGood) {
  std::ostringstream out;
  // The failure is there before the writer is, and neither text() nor end() may get a byte past
  // it.
  out.setstate(std::ios_base::failbit);
  Results_line_writer line(out);
  line.text("Tan", 25);
  line.end();
  EXPECT_EQ(out.str(), "");
}

TEST(ResultsLine, AFailedWriteSetsBadbit) {
  // Without a buffer area of its own, each byte offered to this streambuf goes to overflow(),
  // which refuses it.
  struct Full : std::streambuf {
    int_type overflow(int_type) override { return traits_type::eof(); }
  } full;
  std::ostream out(&full);
  Results_line_writer(out).text("Tan", 25);
  EXPECT_TRUE(out.bad());
}

TEST(DecimalText, Literals) {
  struct Case {
    float value;
    std::string fixed2;
    std::string general6;
  };
  // General notation turns to an exponent once the whole part needs more than six digits: 1234567
  // becomes 1.23457e+06. In fixed notation a small negative value keeps its sign, so -0.001 gives
  // -0.00.
  const Case cases[] = {
      {1.6f, "1.60", "1.6"},
      {12.5f, "12.50", "12.5"},
      {-1.5f, "-1.50", "-1.5"},
      {0.0f, "0.00", "0"},
      {-0.0f, "-0.00", "-0"},
      {-0.001f, "-0.00", "-0.001"},
      {123.4f, "123.40", "123.4"},
      {2.675f, "2.67", "2.675"},  // held as slightly less than 2.675
      {0.125f, "0.12", "0.125"},  // exactly halfway: to even
      {0.375f, "0.38", "0.375"},
      {1234567.0f, "1234567.00", "1.23457e+06"},
      {0.00001f, "0.00", "1e-05"},
      {std::numeric_limits<float>::max(),
       "340282346638528859811704183484516925440.00", "3.40282e+38"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decimal_text(c.value, std::ios_base::fixed, 2), c.fixed2)
        << "value " << c.value;
    EXPECT_EQ(decimal_text(c.value, std::ios_base::fmtflags{}, 6), c.general6)
        << "value " << c.value;
  }
}

// Whatever float and whatever notation: the text a stream writes.
TEST(DecimalText, SameAsTheStream) {
  // The fixed seed makes each run test the same values, so a failure can be repeated.
  std::mt19937 random(20261222);
  // Fixed and scientific together select hexadecimal floating point, where a stream ignores the
  // precision.
  const std::ios_base::fmtflags notations[] = {
      std::ios_base::fixed, std::ios_base::fmtflags{},
      std::ios_base::scientific,
      std::ios_base::fixed | std::ios_base::scientific};
  for (int i = 0; i < 200000; ++i) {
    float value;
    std::uint32_t bits = random();
    if (i % 2 == 0) {
      // The remainder keeps the sign of the number, so these values run from -19999.99 to 19999.99
      // in steps of a hundredth.
      value = static_cast<float>(static_cast<std::int32_t>(bits) % 2000000) /
              100.0f;  // roster-like values
    } else {
      // Copying the bits also reaches infinities, NaNs and subnormal numbers, which a conversion
      // from an integer would not give.
      std::memcpy(&value, &bits, sizeof value);  // any float at all
    }
    for (auto notation : notations) {
      // Every seventh value takes a precision from 0 to 8; the others use 2, or 6 in general
      // notation, as the literals above do.
      std::streamsize precision = i % 7 == 0 ? i % 9 : (notation ? 2 : 6);
      std::ostringstream stream;
      stream.setf(notation, std::ios_base::floatfield);
      stream.precision(precision);
      stream << value;
      ASSERT_EQ(decimal_text(value, notation, precision), stream.str())
          << "float bits " << std::hex << bits << ", notation " << notation
          << ", precision " << std::dec << precision;
    }
  }
}

}  // namespace
