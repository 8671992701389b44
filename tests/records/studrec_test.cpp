/*
 * Checks how a student record takes its four fields from the fixed columns of a roster line,
 * writes them back and copies them. read_record() consumes one line per call, so several calls on
 * one stream walk through the roster. A line under 31 characters sets the stream's fail state and
 * leaves the record as it was, but is still used up. Both a standard string stream and Text_input
 * serve as the source.
 */
#include "studrec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "results_line_writer.h"
#include "text_input.h"

namespace {

using namespace std::string_literals;

// A record used before any read, as a results line would begin with it.
TEST(Studrec, UsedBeforeAnyRead) {
  Studrec record;
  std::ostringstream out;
  out.setf(std::ios_base::left, std::ios_base::adjustfield);
  {
    // The inner block ends the writer's life before the text is compared, so nothing can still be
    // waiting in it.
    Results_line_writer line(out);
    record.write_roster_fields(line);
  }
  // The blank name, the blank sex and two zeros padded to 5 and 2 characters fill the same 33
  // columns as a full roster line.
  EXPECT_EQ(out.str(), std::string(25, ' ') + " " + "0    " + "0 ");
}

TEST(Studrec, ReadRecordTakesTheColumns) {
  struct Case {
    std::string line;  // without its line end
    std::string name;
    char sex;
    float decimal_field;
    std::int32_t integer_field;
  };
  // Columns 1 to 25 are the name, 26 the sex, 27 to 31 the decimal and 32 to 33 the whole number.
  // In the first row "12.5007" therefore splits into "12.50" and "07", giving 12.5 and 7. In the
  // row with the long name the decimal field is ". 1.5", which gives 0.
  const Case cases[] = {
      // 33 characters: every field filled.
      {"Tan Ah Kow               M12.5007", "Tan Ah Kow               ", 'M',
       12.5f, 7},
      {"Siti Nurhaliza           F  1.615", "Siti Nurhaliza           ", 'F',
       1.6f, 15},
      // Sex is kept as it stands.
      {"Lee                      m1.6  15", "Lee                      ", 'm',
       1.6f, 15},
      {"Lee                       1.6  15", "Lee                      ", ' ',
       1.6f, 15},
      // 31 characters: no whole-number field; 32: one character of it.
      {"Ong                      M1.6  ", "Ong                      ", 'M',
       1.6f, 0},
      {"Ong                      M1.6  5", "Ong                      ", 'M',
       1.6f, 5},
      // Past column 33 nothing counts.
      {"Ong                      M1.6  15 and 99 more",
       "Ong                      ", 'M', 1.6f, 15},
      // A name of more than 25 characters runs into the next columns.
      {"Abdul Rahman bin Ismail Jr. 1.5 2", "Abdul Rahman bin Ismail J", 'r',
       0.0f, 2},
      // Fields without numbers give 0; a lone minus a negative zero.
      {"Kaur                     Fabcdex1", "Kaur                     ", 'F',
       0.0f, 0},
      {"Kaur                     F-     ", "Kaur                     ", 'F',
       -0.0f, 0},
      // NUL and bytes above 127 are characters like any other.
      {"N\0\xe9"s + std::string(22, ' ') + "M1.6  15",
       "N\0\xe9"s + std::string(22, ' '), 'M', 1.6f, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\"");
    std::istringstream in(c.line + "\n");
    Studrec record;
    record.read_record(in);
    // Good, not merely unfailed: the line end is found before the end of the input, so eofbit
    // stays clear too.
    EXPECT_TRUE(in.good());
    EXPECT_EQ(record.name, c.name);
    EXPECT_EQ(record.sex, c.sex);
    EXPECT_EQ(record.decimal_field, c.decimal_field);
    // 0.0f and -0.0f compare equal, so the sign needs a check of its own.
    EXPECT_EQ(std::signbit(record.decimal_field),
              std::signbit(c.decimal_field));
    EXPECT_EQ(record.integer_field, c.integer_field);
  }
}

TEST(Studrec, ReadRecordReadsLineAfterLine) {
  Text_input in(
      "First                    M1.6  15\r\n"
      "Second                   F2.5  3\r\n"
      "Last, no line end        F3.5  4");
  Studrec record;
  record.read_record(in);
  EXPECT_EQ(record.name, "First                    ");
  EXPECT_EQ(record.integer_field, 15);
  record.read_record(in);
  EXPECT_EQ(record.name, "Second                   ");
  EXPECT_EQ(record.integer_field, 3);  // the CR is not part of the line
  record.read_record(in);
  EXPECT_EQ(record.name, "Last, no line end        ");
  EXPECT_EQ(record.decimal_field, 3.5f);
  // Reaching the end of the input while reading an unended last line is no failure, as long as the
  // line is long enough.
  EXPECT_FALSE(in.fail());
}

TEST(Studrec, ReadRecordRefusesAShortOrMissingLine) {
  struct Case {
    std::string input;
  };
  // The first row is one character under the 31 that reach the end of the decimal field; the
  // whole-number field may be missing, the decimal field may not.
  const Case cases[] = {
      {"Short                    M1.6\n"},  // 30 characters
      {"\n"},
      {""},
      {"x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("input \"" + c.input + "\"");
    std::istringstream in(c.input);
    Studrec record;
    // Values that none of the inputs could give, so a record filled only in part before the
    // refusal would show.
    record.name = "kept";
    record.sex = 'F';
    record.decimal_field = 2.5f;
    record.integer_field = 9;
    record.read_record(in);
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(record.name, "kept");
    EXPECT_EQ(record.sex, 'F');
    EXPECT_EQ(record.decimal_field, 2.5f);
    EXPECT_EQ(record.integer_field, 9);
  }
}

TEST(Studrec, ShortLineStillMovesToTheNextLine) {
  std::istringstream in("short\nNext                     M1.6  15\n");
  Studrec record;
  record.read_record(in);
  ASSERT_TRUE(in.fail());
  // A stream in the fail state refuses further reads, so a caller that wants to go on after a
  // short line has to clear it first.
  in.clear();
  record.read_record(in);
  EXPECT_EQ(record.name, "Next                     ");
}

TEST(Studrec, SetRecordCopiesAllFourFields) {
  Studrec source;
  source.name = "Copied                   ";
  source.sex = 'm';
  // A negative zero shows that the value is copied with its sign; the comparison below uses
  // signbit because == cannot tell the two zeros apart.
  source.decimal_field = -0.0f;
  source.integer_field = -3;
  Studrec target;
  target.set_record(source);
  EXPECT_EQ(target.name, source.name);
  EXPECT_EQ(target.sex, 'm');
  EXPECT_TRUE(std::signbit(target.decimal_field));
  EXPECT_EQ(target.integer_field, -3);
  EXPECT_EQ(source.name,
            "Copied                   ");  // the source keeps its own
}

}  // namespace
