/*
 * Checks the exact line a Male_physical writes and the dialogue that fills it: the roster columns
 * come from a Studrec, then the run time, chin-ups and sit-ups are asked for in that order. Unlike
 * the female record, it puts the stream into fixed notation with two decimals itself, and that
 * setting stays for whatever is written next. The end-of-input cases show that answers are stored
 * one by one, so an incomplete dialogue leaves new and old results side by side.
 */
#include "male_physical.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dialogue_texts.h"
#include "female_physical.h"
#include "test_streams.h"

namespace {

// The name is taken as it is, so callers pass it already padded to 25 characters.
Studrec roster(const std::string& name, char sex, float decimal_field,
               std::int32_t integer_field) {
  Studrec record;
  record.name = name;
  record.sex = sex;
  record.decimal_field = decimal_field;
  record.integer_field = integer_field;
  return record;
}

// A record written before it was ever filled: an empty name and run time,
// a blank sex, zeros.
TEST(MalePhysical, WrittenBeforeAnyStudent) {
  Male_physical male;
  std::ostringstream out;
  male.write_record(out);
  // The columns are name 25, sex 1, decimal field 5, integer field 2, run time 5, chin-ups 2 and
  // sit-ups 2. "0.00" appears although the stream is fresh.
  EXPECT_EQ(out.str(), std::string(25, ' ') + " " + "0.00 " + "0 " + "     " +
                           "0 " + "0 " + "\n");
}

TEST(MalePhysical, WriteRecordColumns) {
  struct Case {
    float decimal_field;
    std::int32_t integer_field;
    std::string run_time;
    std::int32_t chinups;
    std::int32_t situps;
    std::string expected;
  };
  const std::string kName = "Tan Ah Kow               ";
  // There are no separators, so full columns touch: 15, "12:30", 8 and 30 give "1512:308 30".
  // 2.675f is really just below 2.675 and so gives 2.67, while 0.125 and 0.375 are exact halves
  // and go to the even digits 0.12 and 0.38.
  const Case cases[] = {
      {1.6f, 15, "12:30", 8, 30,
       "Tan Ah Kow               M1.60 1512:308 30\n"},
      {12.5f, 7, "9:45", 10, 5, "Tan Ah Kow               M12.507 9:45 105 \n"},
      {0.0f, 0, "", 0, 0, "Tan Ah Kow               M0.00 0      0 0 \n"},
      {-1.5f, -3, "10:00", -1, 7,
       "Tan Ah Kow               M-1.50-310:00-17 \n"},
      {-0.0f, 0, "8:00", 1, 1, "Tan Ah Kow               M-0.000 8:00 1 1 \n"},
      // Rounding of the widened float, halfway cases to even.
      {2.675f, 1, "x", 1, 1, "Tan Ah Kow               M2.67 1 x    1 1 \n"},
      {0.125f, 1, "x", 1, 1, "Tan Ah Kow               M0.12 1 x    1 1 \n"},
      {0.375f, 1, "x", 1, 1, "Tan Ah Kow               M0.38 1 x    1 1 \n"},
      // Too wide for its field: written whole, the rest moves right.
      {123.4f, 100, "12:30.5", 100, -10,
       "Tan Ah Kow               M123.4010012:30.5100-10\n"},
      {-10.0f, 1, "1:00", 1, 1,
       "Tan Ah Kow               M-10.001 1:00 1 1 \n"},
      {3.40282347e+38f, 1, "", 1, 1,
       "Tan Ah Kow               M340282346638528859811704183484516925440.001  "
       "    1 1 \n"},
  };
  for (const Case& c : cases) {
    Male_physical male;
    // Only the roster columns come through set_record(); the three results are assigned directly,
    // without a dialogue.
    male.set_record(roster(kName, 'M', c.decimal_field, c.integer_field));
    male.run_time = c.run_time;
    male.chinups = c.chinups;
    male.situps = c.situps;
    std::ostringstream out;
    male.write_record(out);
    EXPECT_EQ(out.str(), c.expected) << "decimal field " << c.decimal_field
                                     << ", run time \"" << c.run_time << "\"";
  }
}

TEST(MalePhysical, WriteRecordLeavesFixedNotationForLaterLines) {
  std::ostringstream out;
  Male_physical male;
  male.set_record(roster("A                        ", 'M', 1.6f, 1));
  // The male record has to go first: on a fresh stream the female one would show "1.6  " instead
  // of "1.60 ".
  male.write_record(out);
  Female_physical female;
  female.set_record(roster("B                        ", 'F', 1.6f, 2));
  female.write_record(out);
  EXPECT_EQ(out.str(),
            "A                        M1.60 1      0 0 \n"
            "B                        F1.60 2        0 \n");
}

TEST(MalePhysical, WriteRecordFlushes) {
  Counting_buf counting;
  std::ostream out(&counting);
  Male_physical().write_record(out);
  // One flush for the whole record, not one for each column.
  EXPECT_EQ(counting.syncs, 1);
  EXPECT_EQ(counting.str(), "                          0.00 0      0 0 \n");
}

TEST(MalePhysical, GetResultsAsksThreeQuestions) {
  // The carriage return belongs to the line end: it must show up neither in the run time nor as a
  // bad character after a number.
  Memory_console dialogue("10:05\r\n8\r\n30\r\n");
  Male_physical male;
  EXPECT_TRUE(male.get_results(
      roster("Bob                      ", 'M', 12.5f, 7), dialogue.console));
  EXPECT_EQ(dialogue.out.str(), kMaleRun + kChinups + kSitups);
  EXPECT_EQ(dialogue.err.str(), "");
  EXPECT_EQ(male.name, "Bob                      ");
  EXPECT_EQ(male.sex, 'M');
  EXPECT_EQ(male.decimal_field, 12.5f);
  EXPECT_EQ(male.integer_field, 7);
  EXPECT_EQ(male.run_time, "10:05");
  EXPECT_EQ(male.chinups, 8);
  EXPECT_EQ(male.situps, 30);
  EXPECT_EQ(dialogue.in.get(), EOF);  // every line end taken
}

TEST(MalePhysical, GetResultsAsksAgainAfterABadAnswer) {
  // A bad answer loses its whole line, so the "x" after the number that is too large is not left
  // for the next question. Each retry repeats only the prompt that failed, and complaints go to
  // the error stream, apart from the prompts.
  Memory_console dialogue("10:05\nten\n8\n99999999999 x\n30\n");
  Male_physical male;
  EXPECT_TRUE(male.get_results(Studrec(), dialogue.console));
  EXPECT_EQ(dialogue.out.str(),
            kMaleRun + kChinups + kChinups + kSitups + kSitups);
  EXPECT_EQ(dialogue.err.str(),
            "fitness_update: \"ten\" is not a whole number; type it again\n"
            "fitness_update: \"99999999999 x\" is out of "
            "range (-2147483648 to 2147483647); type it again\n");
  EXPECT_EQ(male.chinups, 8);
  EXPECT_EQ(male.situps, 30);
}

TEST(MalePhysical, GetResultsReportsTheEndOfInput) {
  struct Case {
    std::string answers;
    bool complete;
    std::string run_time;
    std::int32_t chinups;
    std::int32_t situps;
  };
  // The record holds an earlier student's results: 1:11, 11, 111.
  const Case cases[] = {
      {"", false, "", 11, 111},
      {"9:00", false, "9:00", 11, 111},
      {"9:00\n", false, "9:00", 11, 111},
      {"9:00\n5", false, "9:00", 5, 111},
      {"9:00\n5\n\n", false, "9:00", 5, 111},
      {"9:00\n5\n-", false, "9:00", 5, 111},
      // A last number followed by the end of the input still counts.
      {"9:00\n5\n6", true, "9:00", 5, 6},
      {"9:00\n5\n6 ", true, "9:00", 5, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("answers \"" + c.answers + "\"");
    Memory_console dialogue(c.answers);
    Male_physical male;
    male.run_time = "1:11";
    male.chinups = 11;
    male.situps = 111;
    // After false the fields must not be taken as one student's: "9:00\n5" leaves a new run time
    // and chin-ups beside the earlier 111 sit-ups.
    EXPECT_EQ(male.get_results(Studrec(), dialogue.console), c.complete);
    EXPECT_EQ(male.run_time, c.run_time);
    EXPECT_EQ(male.chinups, c.chinups);
    EXPECT_EQ(male.situps, c.situps);
  }
}

}  // namespace
