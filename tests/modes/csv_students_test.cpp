// The students of a CSV file, record by record: what each record gives as
// roster columns, and each refusal in its words.

#include "csv_students.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "csv_reader.h"
#include "platform.h"

namespace {

// What one pass over a CSV leaves behind, gathered so that a test can compare students, messages
// and counts separately.
struct Pass {
  std::vector<std::string> students;  // the columns as a roster holds them
  std::string err;
  std::size_t counted = 0;  // Csv_pass::students
  // Counts messages, not records: one record with four bad cells adds four.
  std::size_t refusals = 0;
};

// Reads the bytes as class.csv from start to end, with the students going to a list and the
// refusals to a string.
Pass pass_over(const std::string& bytes) {
  Csv_reader csv(bytes);
  platform::Error error;
  // An EXPECT, since an ASSERT cannot stand in a function that returns a value.
  EXPECT_TRUE(csv.start(&error));
  Pass pass;
  std::ostringstream err;
  Csv_pass counts;
  Step stop = read_students(
      csv, "class.csv", &err,
      [&](const Student& student) {
        // The fields arrive already padded, 33 bytes in all. The bar makes blanks at the end
        // visible, as in "F1.6    |" where the whole number is blank.
        pass.students.push_back(student.name + student.sex + student.decimal +
                                student.integer + "|");
        // An empty Step lets the reading go on to the next record.
        return Step();
      },
      &counts);
  // Holds for refused records too: they are told through the error stream and the counts, not
  // through the returned Step.
  EXPECT_FALSE(stop.has_value());
  pass.err = err.str();
  pass.counted = counts.students;
  pass.refusals = counts.refusals;
  return pass;
}

// Plain cells are tidied on their way into the columns: blanks around them go, 1,6 between
// semicolons becomes 1.6, 007 becomes 7 and -0 becomes 0. Kept text is taken byte for byte, so
// there "07" stays 07 and "1,5" keeps its comma. Padding counts bytes, so a name with one two-byte
// letter gets one blank fewer.
TEST(CsvStudents, RecordsToStudents) {
  struct Case {
    std::string what;
    // Kept text is quoted twice, once as a formula and once as a CSV cell. The cell "=""+44""" is
    // ="+44" once the CSV quotes are off, and gives the name +44. A cell that does not fit the
    // form to its end, such as ="ab"x, is an ordinary name.
    std::string csv;
    std::vector<std::string> students;
  };
  // Rows before the first student are passed over while they look like headings. A leading number
  // is taken for a row number when a name and a sex follow it, as in 1,Bob Lim,M; in 12,F,1.6,15
  // the sex comes straight after, so 12 is the name. With commas as separators, 1,6,15 gives
  // decimal 1 and whole number 6, and the 15 falls into an ignored fifth column.
  const Case cases[] = {
      {"a header row",
       "Name,Sex,Decimal,Whole\nAnn Lee,F,1.6,15\n",
       {"Ann Lee                  F1.6  15|"}},
      {"a title row, an empty row and a second header",
       "Klasse 4b;;;\n;;;\nName;Sex;;\nBob Lim;M;12.5;7\n",
       {"Bob Lim                  M12.5 7 |"}},
      {"sex words in any case, blanks around the cells",
       "Ann Lee , female ,1.6,15\n  Bob Lim,MALE,2,7\nCy Tan,m,3,8\n",
       {"Ann Lee                  F1.6  15|",
        "Bob Lim                  M2    7 |",
        "Cy Tan                   M3    8 |"}},
      {"a decimal comma where a semicolon separates",
       "Ann Lee;f;1,6;15\n",
       {"Ann Lee                  F1.6  15|"}},
      {"a tab separates",
       "Ann Lee\tf\t-2,5\t-3\n",
       {"Ann Lee                  F-2.5 -3|"}},
      {"an empty decimal cell gives a blank field",
       "Ann Lee,F,,15\n",
       {"Ann Lee                  F     15|"}},
      {"whole numbers: a sign, leading zeros, minus zero",
       "A,F,1,+7\nB,F,1,007\nC,F,1,-0\nD,F,1,-9\nE,F,1,99\n",
       {"A                        F1    7 |",
        "B                        F1    7 |",
        "C                        F1    0 |",
        "D                        F1    -9|",
        "E                        F1    99|"}},
      {"a name of 25 bytes, and one with an accented letter",
       "Maximiliana Fernandez-Oye,F,1,1\nJos\xC3\xA9 Cruz,M,1,1\n",
       {"Maximiliana Fernandez-OyeF1    1 |",
        "Jos\xC3\xA9 Cruz               M1    1 |"}},
      {"columns after the fourth are ignored",
       "Ann Lee,F,1.6,15,note,x\n",
       {"Ann Lee                  F1.6  15|"}},
      {"an exported formula name",
       "\"=\"\"+44\"\"\",M,1,1\n",
       {"+44                      M1    1 |"}},
      {"the decimal field as written, five characters",
       "A,F,-12.5,1\n",
       {"A                        F-12.51 |"}},
      {"an empty whole-number cell gives a blank field, as a decimal one",
       "Ann Lee,F,1.6,\nBo Ma,M,,\n",
       {"Ann Lee                  F1.6    |",
        "Bo Ma                    M       |"}},
      // Kept text, as --export writes it, stands as it is.
      {"kept text in every column",
       "\"=\"\"  Lead\"\"\",\"=\"\"m\"\"\",\"=\"\"1e2\"\"\",\"=\"\"07\"\"\"\n",
       {"  Lead                   m1e2  07|"}},
      {"kept text: a blank name, a blank sex, a short line",
       "\"=\"\"\"\"\",\"=\"\" \"\"\",\"=\"\"1,5\"\"\",\"=\"\"7\"\"\"\n"
       "A,F,.5,\"=\"\"\"\"\"\n",
       {"                          1,5  7|",
        "A                        F.5   |"}},
      {"kept text with a quote in it, and cells that only look like it",
       "\"=\"\"O\"\"\"\"Neil\"\"\",F,1,1\n\"=\"\"ab\"\"x\",F,1,1\n"
       "\"=\"\"ab\"\"\"\"\",F,1,1\n",
       {"O\"Neil                   F1    1 |",
        "=\"ab\"x                   F1    1 |",
        "=\"ab\"\"                   F1    1 |"}},
      {"kept text with bytes as CHAR(N)",
       "\"=\"\"Fern\"\"&CHAR(225)&\"\"ndez\"\"\",=CHAR(9),1,1\n",
       {"Fern\xE1ndez                \t1    1 |"}},
      // An export's row is never a heading, whatever its cells.
      {"a first row of kept text and blanks",
       "Siti Lee,\"=\"\" \"\"\",,\n",
       {"Siti Lee" + std::string(25, ' ') + "|"}},
      // A first column that numbers the rows is skipped.
      {"a numbering column under No.",
       "No.,Name,Sex,Height,Age\n1,Jos\xC3\xA9 M\xC3\xBCller,M,1.6,15\n"
       "2,Ann Lee,F,1.5,14\n",
       {"Jos\xC3\xA9 M\xC3\xBCller            M1.6  15|",
        "Ann Lee                  F1.5  14|"}},
      {"a numbering column under Nr., below a title row",
       "Klasse 4b;;;;\nNr.;Name;Geschlecht;Gr\xC3\xB6\xC3\x9F"
       "e;Alter\n1;Ann Lee;F;1,6;15\n",
       {"Ann Lee                  F1.6  15|"}},
      {"a numbering column under #",
       "#\tName\tSex\tHeight\tAge\n1\tAnn Lee\tF\t1.6\t15\n",
       {"Ann Lee                  F1.6  15|"}},
      {"a numbering column without a header",
       "1,Bob Lim,M,12.5,7\n2,Ann Lee,F,1.6,15\n",
       {"Bob Lim                  M12.5 7 |",
        "Ann Lee                  F1.6  15|"}},
      {"a name of digits with a sex is no number",
       "12,F,1.6,15\n",
       {"12                       F1.6  15|"}},
      // Where a comma separates, a decimal comma splits its cell: the
      // fraction becomes the whole number, as in the spreadsheet's columns.
      {"a decimal comma where a comma separates",
       "Ann Lee,F,1,6,15\n",
       {"Ann Lee                  F1    6 |"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pass pass = pass_over(c.csv);
    EXPECT_EQ(pass.students, c.students);
    // None of these inputs may draw a message, not even for the title rows, headings and extra
    // columns that are dropped.
    EXPECT_EQ(pass.err, "");
    // The count must agree with the number of students handed to the callback.
    EXPECT_EQ(pass.counted, c.students.size());
    EXPECT_EQ(pass.refusals, 0U);
  }
}

// Refusals in a CSV whose first column numbers the rows name the CSV's own
// columns.
TEST(CsvStudents, RefusalsAfterTheRowsNumbers) {
  // The heading is record 1, so Ann Lee is record 2. Her record ends after the decimal field; the
  // whole number would be the fourth roster column, but the row numbers push it to column 5.
  // Likewise the open quote before Cy is in column 2, though the name is the first thing the
  // roster takes. Reading goes on after a refusal, so that one pass reports all three records.
  Pass pass = pass_over(
      "No.,Name,Sex,Height,Age\n1,Ann Lee,F,1.6\n2,Bo Ma,x,1,2\n3,\"Cy");
  EXPECT_EQ(pass.err,
            "fitness_update: class.csv: record 2, \"Ann Lee\": no whole-number "
            "field (column 5)\n"
            "fitness_update: class.csv: record 3, \"Bo Ma\": sex \"x\" is none "
            "of M, F, male, female\n"
            "fitness_update: class.csv: record 4: the quote that opens column "
            "2 (name) is never closed\n");
}

// A refusal about the name, or about a quote that never closes, follows the record number
// directly. One about a later cell first quotes the student's name, which makes the row easier to
// find.
TEST(CsvStudents, Refusals) {
  struct Case {
    std::string what;
    std::string record;  // the second record, after a student
    std::string err;     // after "fitness_update: class.csv: record 2"
  };
  // The advice counts bytes: 30 letters in 31 bytes are 31 - 25 = 6 too many. For the name of 600
  // bytes no letters are given, and the quoted part stops at 60. Kept text is measured as it
  // stands, blanks and zeros included: "007" is refused at 3 bytes, where a plain 007 would be
  // taken as 7.
  const Case cases[] = {
      {"a name too long in letters and bytes",
       "Maximiliana Fern\xC3\xA1ndez-Oyelaran,F,1,1",
       ": name \"Maximiliana Fern\xC3\xA1ndez-Oyelaran\" is 30 letters in 31 "
       "bytes; the roster holds 25 bytes: take off 6 bytes (an accented letter "
       "takes 2)"},
      {"a name one byte too long", "Maximiliana Fernandez-Oyel,F,1,1",
       ": name \"Maximiliana Fernandez-Oyel\" is 26 letters in 26 bytes; the "
       "roster holds 25 bytes: take off 1 byte"},
      {"a name longer than what is kept of a cell",
       std::string(600, 'n') + ",F,1,1",
       ": name "
       "\"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn...\" "
       "is 600 bytes; the roster holds 25 bytes: take off 575 bytes"},
      {"an empty name", ",F,1,1", ": the name is empty"},
      {"a line end in a name", "\"Ann\nLee\",F,1,1",
       ": name \"Ann\\nLee\" holds a line end, a tab or another control "
       "character"},
      {"a tab in a name", "Ann\tLee,F,1,1",
       ": name \"Ann\\tLee\" holds a line end, a tab or another control "
       "character"},
      {"no sex", "Ann Lee,x,1,1",
       ", \"Ann Lee\": sex \"x\" is none of M, F, male, female"},
      {"a decimal field with an exponent", "Ann Lee,F,1e2,1",
       ", \"Ann Lee\": decimal field \"1e2\" is not a number"},
      {"a decimal field too long", "Ann Lee,F,12.345,1",
       ", \"Ann Lee\": decimal field \"12.345\" is 6 characters; the roster "
       "holds 5"},
      {"a whole number that does not fit", "Ann Lee,F,1,100",
       ", \"Ann Lee\": whole-number field \"100\" does not fit 2 columns (-9 "
       "to 99)"},
      {"a whole number below -9", "Ann Lee,F,1,-10",
       ", \"Ann Lee\": whole-number field \"-10\" does not fit 2 columns (-9 "
       "to 99)"},
      {"a whole number too long to keep", "Ann Lee,F,1," + std::string(70, '1'),
       ", \"Ann Lee\": whole-number field "
       "\"111111111111111111111111111111111111111111111111111111111111...\" "
       "does not fit 2 columns (-9 to 99)"},
      {"no whole number", "Ann Lee,F,1,1.5",
       ", \"Ann Lee\": whole-number field \"1.5\" is not a whole number"},
      {"three cells", "Ann Lee,F,1",
       ", \"Ann Lee\": no whole-number field (column 4)"},
      {"a quote left open", "\"Ann Lee,F,1,1\n",
       ": the quote that opens column 1 (name) is never closed"},
      // Kept text (="TEXT") as it stands: refused where it does not fit.
      {"a kept name a byte too long",
       "\"=\"\"Maximiliana Fernandez-Oye \"\"\",F,1,1",
       ": name \"Maximiliana Fernandez-Oye \" is 26 bytes; the roster holds "
       "25 bytes"},
      {"a line end in a kept name", "\"=\"\"Ann\"\"&CHAR(10)\",F,1,1",
       ": name \"Ann\\n\" holds a line end"},
      {"a kept decimal field too long", "Ann Lee,F,\"=\"\"1.6   \"\"\",1",
       ", \"Ann Lee\": decimal field \"1.6   \" is 6 bytes; the roster holds "
       "5 bytes"},
      {"a kept whole number too long", "Ann Lee,F,1,\"=\"\"007\"\"\"",
       ", \"Ann Lee\": whole-number field \"007\" is 3 bytes; the roster "
       "holds 2 bytes"},
      {"a kept sex of two characters", "Ann Lee,\"=\"\"MF\"\"\",1,1",
       ", \"Ann Lee\": sex \"MF\" is not one character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The student in front ends the search for headings, so a bad second record cannot be passed
    // over as one. The student behind shows that nothing more is handed over once a record is
    // refused. Where the quote stays open, that last line is swallowed by the open cell and is no
    // record of its own.
    Pass pass = pass_over("Bob Lim,M,12.5,7\n" + c.record + "\nCy Tan,F,1,1\n");
    // The whole text is compared, so a second message about the same record or the one after it
    // would fail the case.
    EXPECT_EQ(pass.err, "fitness_update: class.csv: record 2" + c.err + "\n");
    EXPECT_EQ(pass.refusals, 1U);
    // The student before the refusal is taken, none after it.
    EXPECT_EQ(pass.students,
              std::vector<std::string>{"Bob Lim                  M12.5 7 |"});
  }
}

// Several refusals in one record are each said; rows before the first
// student are headings only while they hold no student's cells.
TEST(CsvStudents, EveryRefusalIsSaid) {
  // The first row is a heading, but the second has numbers where a student has them, so it is read
  // as a student and refused. That ends the headings: the third row, with the very words of the
  // first, is now a student called "Name".
  Pass pass = pass_over(
      "Name,Sex,Decimal,Whole\n"
      ",x,1e2,100\n"
      "Name,Sex,Decimal,Whole\n");
  // With the name empty there is nothing to quote, so the messages for record 2 give its number
  // alone, while those for record 3 carry "Name". Within a record they follow the order of the
  // columns.
  EXPECT_EQ(
      pass.err,
      "fitness_update: class.csv: record 2: the name is empty\n"
      "fitness_update: class.csv: record 2: sex \"x\" is none of M, F, "
      "male, female\n"
      "fitness_update: class.csv: record 2: decimal field \"1e2\" is not "
      "a number\n"
      "fitness_update: class.csv: record 2: whole-number field \"100\" "
      "does not fit 2 columns (-9 to 99)\n"
      "fitness_update: class.csv: record 3, \"Name\": sex \"Sex\" is none "
      "of M, F, male, female\n"
      "fitness_update: class.csv: record 3, \"Name\": decimal field "
      "\"Decimal\" is not a number\n"
      "fitness_update: class.csv: record 3, \"Name\": whole-number field "
      "\"Whole\" is not a whole number\n");
  // Four from record 2, where no cell is good, and three from record 3, whose name is acceptable.
  EXPECT_EQ(pass.refusals, 7U);
  EXPECT_EQ(pass.counted, 0U);  // refused students are not counted
  EXPECT_TRUE(pass.students.empty());
}

}  // namespace
