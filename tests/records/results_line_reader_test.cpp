/*
 * Checks how the lines of a saved results file are read back: the count line, the text of the
 * decimal field, and the place where the results begin after the roster's columns. Tables of
 * literal cases fix the expected answers first. Two functions that start from the roster's
 * characters are then run over generated fields and must agree with the longer way, which goes
 * through a float, or through a Studrec and read_saved_line().
 */
#include "results_line_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <string>

#include "number_fields.h"
#include "results_line_writer.h"

namespace {

// A count line is read only as a run writes one, after a byte order mark
// that an editor may have put in front of it.
TEST(ResultsLineReader, CountLines) {
  struct Case {
    std::string head;
    bool read;
    // Compared in the rows that are read; the 0 of a refused row is a filler.
    std::int32_t count;
  };
  const Case cases[] = {
      {"2", true, 2},
      {"0", true, 0},
      {"-2", true, -2},
      {"\xEF\xBB\xBF"
       "2",
       true, 2},
      {"\xEF\xBB\xBF"
       "-31",
       true, -31},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999", false, 0},
      {"02", false, 0},
      {"-0", false, 0},
      {"+2", false, 0},
      {" 2", false, 0},
      {"2 ", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"\xEF\xBB\xBF", false, 0},
      {"\xEF\xBB"
       "2",
       false, 0},
      {"2x", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    Saved_line line;
    line.head = c.head;
    // No row expects 7, so a reader that returned true without storing the number would fail the
    // comparison below.
    std::int32_t count = 7;
    EXPECT_EQ(read_count_line(line, &count), c.read);
    if (c.read) {
      EXPECT_EQ(count, c.count);
    }
  }
}

}  // namespace

namespace {

// The decimal field's text as a run writes it, from the roster's five
// columns alone: plain decimals from their digits, the rest (exponents, more
// than two decimals in fixed notation, no digit) as the float gives them.
TEST(ResultsLineReader, DecimalColumnsText) {
  struct Case {
    std::string field;
    // Fixed notation rounds to two decimals; the general one keeps up to six significant digits
    // and drops trailing zeros.
    std::string fixed;
    std::string general;
  };
  // Rounding follows the float, not the decimal digits: 2.675 is held slightly below itself and
  // gives 2.67, while 1.235 is held slightly above and gives 1.24. A number ends at the first
  // character that cannot continue it, so "1,5" gives 1, and 4e38 becomes the largest float.
  const Case cases[] = {
      {"1.6  ", "1.60", "1.6"},
      {"  1.6", "1.60", "1.6"},
      {"1.6ab", "1.60", "1.6"},
      {"10.00", "10.00", "10"},
      {"12.34", "12.34", "12.34"},
      {"12.5 ", "12.50", "12.5"},
      {"99999", "99999.00", "99999"},
      {"00012", "12.00", "12"},
      {"0    ", "0.00", "0"},
      {"000  ", "0.00", "0"},
      {".5   ", "0.50", "0.5"},
      {"5.   ", "5.00", "5"},
      {"-2.5 ", "-2.50", "-2.5"},
      {"-0   ", "-0.00", "-0"},
      {"-.0  ", "-0.00", "-0"},
      {"+3   ", "3.00", "3"},
      {"1,5  ", "1.00", "1"},
      {".0001", "0.00", "0.0001"},
      {"2.675", "2.67", "2.675"},
      {"1.235", "1.24", "1.235"},
      {"1.005", "1.00", "1.005"},
      {"-.001", "-0.00", "-0.001"},
      {"1e2  ", "100.00", "100"},
      {"4e38 ", "340282346638528859811704183484516925440.00", "3.40282e+38"},
      {"1e-5 ", "0.00", "1e-05"},
      {"1.6e ", "1.60", "1.6"},
      {"     ", "0.00", "0"},
      {"-    ", "-0.00", "-0"},
      {"abcde", "0.00", "0"},
      {"INF  ", "0.00", "0"},
      {"\t1.5 ", "1.50", "1.5"},
      {"1.2.3", "1.20", "1.2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // The call returns the length of the text it put in the buffer, and both arguments are
    // evaluated before the string copies from it. The longest text in the table, that of the
    // largest float in fixed notation, takes 42 characters.
    char out[kDecimalTextRoom];
    EXPECT_EQ(std::string(out, decimal_columns_text(c.field, true, out)),
              c.fixed);
    EXPECT_EQ(std::string(out, decimal_columns_text(c.field, false, out)),
              c.general);
  }
}

// Every field of the characters that a decimal field holds in practice
// gives the text that the float gives.
TEST(ResultsLineReader, DecimalColumnsTextAsTheFloatGivesIt) {
  const std::string alphabet = " -+.0159e";
  std::string field(5, ' ');
  const std::size_t n = alphabet.size();
  // Nine characters in five places make 9^5 = 59049 fields, each tried in both notations.
  std::size_t total = 1;
  for (int i = 0; i < 5; ++i) total *= n;
  for (std::size_t k = 0; k < total; ++k) {
    // The digits of k in base 9, lowest first, pick the characters: k = 10 has the digits 1, 1, 0,
    // 0, 0 and gives "--" and three blanks.
    std::size_t rest = k;
    for (char& c : field) {
      c = alphabet[rest % n];
      rest /= n;
    }
    for (bool fixed : {true, false}) {
      char out[kDecimalTextRoom];
      const std::string fast(out, decimal_columns_text(field, fixed, out));
      // The longer way: the field becomes a float, which is then written with two decimals, or
      // with six significant digits when no notation is set.
      const std::string slow =
          decimal_text(text_to_real(field),
                       fixed ? std::ios_base::fixed : std::ios_base::fmtflags{},
                       fixed ? 2 : 6);
      ASSERT_EQ(fast, slow) << '"' << field << "\" fixed " << fixed;
    }
  }
}

// Where the results begin after the roster's columns, as a run writes them
// for the student line.
TEST(ResultsLineReader, ResultsAfterRosterLine) {
  struct Case {
    std::string line;
    std::string roster_line;
    bool fixed;
    // Index of the first byte after the roster's columns, or 0 where the line does not begin with
    // them.
    std::size_t results_from;
  };
  const std::string kAnn = "Ann Lee                  F";
  const std::string kBob = "Bob Lim                  M";
  // The usual 33 is 25 for the name, 1 for the sex, 5 for the decimal and 2 for the whole number.
  // Text wider than its column moves the results: "123.40" takes six characters, hence 34. A whole
  // number of one digit is saved with a blank after it, so "12.507" without that blank gives 0.
  const Case cases[] = {
      {kAnn + "1.6  1512:30  30", kAnn + "1.6  15", false, 33},
      {kAnn + "1.60 1512:30  30", kAnn + "1.6  15", true, 33},
      {kAnn + "1.6  1512:30  30", kAnn + "1.6  15", true, 0},
      {kBob + "12.507 10:058 30", kBob + "12.5 7 ", true, 33},
      {kBob + "12.507 10:058 30", kBob + "12.5 07", true, 33},
      {kBob + "12.500 10:058 30", kBob + "12.5", true, 33},
      {kBob + "12.500 10:058 30", kBob + "12.5 ", true, 33},
      {kBob + "12.505 10:058 30", kBob + "12.5 5", true, 33},
      {kBob + "123.401508:00", kBob + "123.415", true, 34},
      {kBob + "-10.00-310:05", kBob + "-10  -3", true, 34},
      {kBob + "12.507 ", kBob + "12.5 7 ", true, 33},
      {kBob + "12.507", kBob + "12.5 7 ", true, 0},
      {kBob + "12.50", kBob + "12.5 7 ", true, 0},
      {"Bob Lim                  F12.507 ", kBob + "12.5 7 ", true, 0},
      {"Bob Lin                  M12.507 ", kBob + "12.5 7 ", true, 0},
      {"Bob", kBob + "12.5 7 ", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + " | " + c.roster_line);
    EXPECT_EQ(results_after_roster_line(c.line, c.roster_line, c.fixed),
              c.results_from);
  }
}

}  // namespace

namespace {

// results_after_roster_line() finds what read_saved_line() finds with the
// record of the student line, for lines as a run writes them and for lines
// that repeat the roster's columns as they stand.
TEST(ResultsLineReader, ResultsAfterRosterLineAsTheRecordTells) {
  const std::string alphabet = " -.019";
  // The last two entries leave the roster line at 32 and 31 characters, where the whole-number
  // field is cut short or absent.
  const std::string wholes[] = {"  ", "7 ", " 7", "07", "10", "-3", "-0",
                                "+4", "x1", "1x", "0 ", "99", "7",  ""};
  const std::string name = "Ann Lee                  ";
  std::string decimal(5, ' ');
  const std::size_t n = alphabet.size();
  std::size_t total = 1;
  for (int i = 0; i < 5; ++i) total *= n;
  for (std::size_t k = 0; k < total; ++k) {
    std::size_t rest = k;
    for (char& c : decimal) {
      c = alphabet[rest % n];
      rest /= n;
    }
    for (const std::string& whole : wholes) {
      for (char sex : {'M', 'F'}) {
        std::string roster_line = name;
        roster_line += sex;
        roster_line += decimal;
        roster_line += whole;
        Studrec record;
        record.take_fields(roster_line);
        for (bool fixed : {true, false}) {
          // The first line has the columns as the record writes them, the second as the roster has
          // them. They differ where writing changes the text: "07" is saved as "7 ".
          const std::string lines[] = {
              roster_columns(record, fixed) + "12:30  30",
              roster_line + "12:30  30",
          };
          for (const std::string& text : lines) {
            Saved_line line;
            line.head = text;
            line.size = static_cast<std::int64_t>(text.size());
            Saved_fields fields;
            // A refused line counts as 0, which no accepted line can give, since its results come
            // after the name.
            const std::size_t expected =
                read_saved_line(line, record, fixed, &fields)
                    ? fields.results_from
                    : 0;
            ASSERT_EQ(results_after_roster_line(text, roster_line, fixed),
                      expected)
                << '"' << text << "\" fixed " << fixed;
          }
        }
      }
    }
  }
}

}  // namespace
