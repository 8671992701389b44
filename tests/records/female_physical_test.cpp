/*
 * Checks the exact bytes a Female_physical writes and the way it fills itself from a roster record
 * and two typed answers. Writing goes to string streams, because the notation of the decimal field
 * depends on the state the stream is already in. Asking runs on an in-memory console, whose
 * prompts are compared along with the fields that result. The end-of-input cases pin down which
 * fields change when the answers stop early.
 */
#include "female_physical.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>

#include "dialogue_texts.h"
#include "test_streams.h"

namespace {

// A record written before it was ever filled: an empty name and run time,
// a blank sex, zeros (general notation on a fresh stream).
TEST(FemalePhysical, WrittenBeforeAnyStudent) {
  Female_physical female;
  std::ostringstream out;
  female.write_record(out);
  // The pieces are the columns in order: name 25, sex 1, decimal field 5, integer field 2, run
  // time 5, a gap of two blanks, sit-ups 2.
  EXPECT_EQ(out.str(), std::string(25, ' ') + " " + "0    " + "0 " + "     " +
                           "  " + "0 " + "\n");
}

// On a fresh stream the decimal field is in general notation with six
// significant digits; after a male line, in fixed notation with two decimals.
TEST(FemalePhysical, WriteRecordInBothNotations) {
  struct Case {
    float decimal_field;
    std::string general;
    std::string fixed;
  };
  // Five columns is a minimum: "1.6" gets two blanks, while "100.00" takes six and shifts the
  // rest. 0.0001 has exponent -4 and stays plain; 0.00001 has -5 and turns into "1e-05".
  const Case cases[] = {
      {1.6f, "1.6  ", "1.60 "},
      {12.5f, "12.5 ", "12.50"},
      {100.0f, "100  ", "100.00"},
      {0.0f, "0    ", "0.00 "},
      {-0.0f, "-0   ", "-0.00"},
      {-2.5f, "-2.5 ", "-2.50"},
      {12.34f, "12.34", "12.34"},
      {0.5f, "0.5  ", "0.50 "},
      // Six significant digits, exponent outside -4..5.
      {12345.0f, "12345", "12345.00"},
      {123456.0f, "123456", "123456.00"},
      {1234567.0f, "1.23457e+06", "1234567.00"},
      {0.0001f, "0.0001", "0.00 "},
      {0.00001f, "1e-05", "0.00 "},
  };
  for (const Case& c : cases) {
    Female_physical female;
    female.name = "Siti                     ";
    female.sex = 'F';
    female.decimal_field = c.decimal_field;
    female.integer_field = 3;
    female.run_time = "13:45";
    female.situps = 22;
    std::ostringstream fresh;
    female.write_record(fresh);
    EXPECT_EQ(fresh.str(),
              "Siti                     F" + c.general + "3 13:45  22\n")
        << "decimal field " << c.decimal_field << ", general notation";
    std::ostringstream after_male;
    // Sets by hand the state that a male record leaves on the stream, so this test needs no
    // Male_physical.
    after_male << std::fixed << std::setprecision(2);
    female.write_record(after_male);
    EXPECT_EQ(after_male.str(),
              "Siti                     F" + c.fixed + "3 13:45  22\n")
        << "decimal field " << c.decimal_field << ", fixed notation";
  }
}

// Nothing is cut to its width: the name takes 30 characters, 100 takes three in a field of two,
// and the two-blank gap still follows the long run time. The sex is written as given, here in
// lower case.
TEST(FemalePhysical, WriteRecordWideValuesMoveTheRestRight) {
  Female_physical female;
  female.name = "A name longer than twenty-five";
  female.sex = 'm';
  female.decimal_field = 1.5f;
  female.integer_field = 100;
  female.run_time = "12:30.5";
  female.situps = 100;
  std::ostringstream out;
  female.write_record(out);
  EXPECT_EQ(out.str(), "A name longer than twenty-fivem1.5  10012:30.5  100\n");
}

TEST(FemalePhysical, GetResultsAsksTwoQuestions) {
  // The run time is a whole line, blanks included. The number skips the empty line and its leading
  // blanks without a second prompt.
  Memory_console dialogue("  13:45 \n\n  22\n");
  Studrec record;
  record.name = "Siti                     ";
  record.sex = 'F';
  record.decimal_field = 1.6f;
  record.integer_field = 15;
  Female_physical female;
  EXPECT_TRUE(female.get_results(record, dialogue.console));
  EXPECT_EQ(dialogue.out.str(), kFemaleRun + kSitups);
  EXPECT_EQ(female.name, "Siti                     ");
  EXPECT_EQ(female.sex, 'F');
  EXPECT_EQ(female.decimal_field, 1.6f);
  EXPECT_EQ(female.integer_field, 15);
  EXPECT_EQ(female.run_time, "  13:45 ");  // as typed
  EXPECT_EQ(female.situps, 22);            // empty lines before it skipped
}

TEST(FemalePhysical, GetResultsReportsTheEndOfInput) {
  struct Case {
    std::string answers;
    bool complete;
    std::string run_time;
    std::int32_t situps;
  };
  // With no input at all the old run time is still cleared, whereas the sit-ups keep 7 until a
  // number has been read. A lone "+" is no number, but digits cut off by the end of the input are.
  const Case cases[] = {
      {"", false, "", 7},
      {"9:00\n", false, "9:00", 7},
      {"9:00\n+", false, "9:00", 7},
      {"9:00\n25", true, "9:00", 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("answers \"" + c.answers + "\"");
    Memory_console dialogue(c.answers);
    Female_physical female;
    female.run_time = "old";
    female.situps = 7;
    EXPECT_EQ(female.get_results(Studrec(), dialogue.console), c.complete);
    EXPECT_EQ(female.run_time, c.run_time);
    EXPECT_EQ(female.situps, c.situps);
  }
}

}  // namespace
