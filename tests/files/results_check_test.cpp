// What an earlier run left in stud_rec.dat, checked against the roster on
// the test platform: the lines saved, and each refusal with its reason.

#include "results_check.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "failure_words.h"
#include "interrupt_ledger.h"
#include "platform_memory.h"
#include "results_file.h"
#include "roster.h"

namespace {

namespace memory = memory_platform;

// A stop as one line, for the failure messages: "(none)" for going on.
std::string said(const Step& step) {
  // An empty Step means that the check found nothing to stop for, so the tests can compare with
  // "(none)" and show the whole stop when they fail.
  if (!step) return "(none)";
  const Stop stop = worded(*step, Interrupt_ledger());
  return std::to_string(stop.status) + " " + stop.file + ": " + stop.reason;
}

// The columns have fixed widths and no separators: 25 for the name, 1 for the sex, 5 for the
// decimal field and 2 for the whole number. Bob's "12.5007" is therefore 12.50 and 07.
const std::string kRoster =
    "2\n"
    "Bob Lim                  M12.5007\n"
    "Alice Tan                F1.6  15\n";
// A run writes the roster's columns again from the values it read, so 07 comes back as "7 ", and
// the results follow from column 34. The line is 42 characters and a line end, 43 bytes; with the
// 2 bytes of the count line, Bob's line ends at byte 45 and Alice's at 88.
const std::string kBobLine = "Bob Lim                  M12.507 10:058 30\n";
const std::string kAliceLine = "Alice Tan                F1.60 159:00   20\n";
const std::string kOneRun = "2\n" + kBobLine + kAliceLine;

// No student here has the sex "M", and the lower-case "m" does not count as one. The decimal field
// therefore stays in general notation: 1.6 is not padded to 1.60, and 1e2 is written as 100.
const std::string kFemaleRoster =
    "2\n"
    "Alice Tan                F1.6  15\n"
    "Evelyn Koh               m1e2  12\n";
const std::string kFemaleRun =
    "2\n"
    "Alice Tan                F1.6  1512:30  25\n"
    "Evelyn Koh               m100  1211:11  19\n";

// What one check gives back: the stop, if there is one, the totals for the saved lines, and the
// line of the one student asked for. The last two keep their defaults when opening a file fails.
struct Checked {
  Step step;
  Saved_results saved;
  Saved_student kept;
};

// check_saved_results over `roster` and `results` as store.dat and
// stud_rec.dat.
Checked check(const std::string& roster, const std::string& results,
              const std::string& option = "--resume", std::int32_t student = 0,
              std::optional<memory::Fault> fault = std::nullopt) {
  // The reset comes first, as it sets up the files that the two opens below find. Both are given
  // byte for byte, so the offsets expected by the tests count from the start of `results`.
  memory::reset({{"store.dat", roster}, {"stud_rec.dat", results}}, {});
  Checked checked;
  Roster store;
  Step opened = store.open();
  EXPECT_EQ(said(opened), "(none)");
  // EXPECT_EQ only records a failure, and ASSERT_EQ cannot be used in a function that returns a
  // value. The return keeps the check from running on a file that did not open.
  if (opened) return {opened, {}, {}};
  Interrupt_ledger progress;
  Results_file file(progress);
  // The roster must be open by now, because its descriptor is handed to the opening of the results
  // file.
  if (Outcome failure = file.open(store.descriptor()))
    opened = stop_of_failure(*failure);
  EXPECT_EQ(said(opened), "(none)");
  if (opened) return {opened, {}, {}};
  // Added only after both files are open, so a fault meant for the check cannot strike during the
  // opening.
  if (fault) memory::add_fault(*fault);
  Studrec record;
  // `option` is the word that the advice in a refusal names. With the default student 0 no line is
  // asked for, as students are numbered from 1.
  checked.step = check_saved_results(file, store, record, option,
                                     &checked.saved, {student, &checked.kept});
  return checked;
}

TEST(SavedResults, LinesSaved) {
  struct Case {
    std::string what;
    std::string roster;
    std::string results;
    // Lines saved whole, with their line end. A last line that has all its columns but no line end
    // is not counted.
    std::int32_t students;
    // Bytes up to the end of the last whole line, the count line included. For "a partial last
    // line" that is 2 + 43 = 45, and the 7 bytes of "Alice T" are left out. With CR LF each line
    // is one byte longer: 3 + 44 + 44 = 91.
    std::int64_t length;
    // Whether the decimal field is in fixed notation after the saved lines. Bob's "M" line turns
    // it on and it holds for Alice after him; with the count line alone it is still false.
    bool fixed;
    std::string line_end;
  };
  const Case cases[] = {
      {"all saved", kRoster, kOneRun, 2, 88, true, "\n"},
      {"the count line alone", kRoster, "2\n", 0, 2, false, "\n"},
      {"CR LF", kRoster,
       "2\r\n"
       "Bob Lim                  M12.507 10:058 30\r\n"
       "Alice Tan                F1.60 159:00   20\r\n",
       2, 91, true, "\r\n"},
      {"a partial last line", kRoster, "2\n" + kBobLine + "Alice T", 1, 45,
       true, "\n"},
      {"a last line without its line end", kRoster,
       "2\n" + kBobLine + "Alice Tan                F1.60 159:00   20", 1, 45,
       true, "\n"},
      {"females only, general notation", kFemaleRoster, kFemaleRun, 2, 88,
       false, "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Checked checked = check(c.roster, c.results);
    ASSERT_EQ(said(checked.step), "(none)");
    EXPECT_EQ(checked.saved.students, c.students);
    EXPECT_EQ(checked.saved.length, c.length);
    EXPECT_EQ(checked.saved.fixed, c.fixed);
    EXPECT_EQ(checked.saved.line_end, c.line_end);
  }
}

TEST(SavedResults, KeepsTheLineOfTheStudentAsked) {
  // The value 12345 fills its 5 columns in the roster, but in fixed notation it is written as
  // 12345.00, which takes 8. What follows on that line moves 3 columns to the right.
  const std::string wide_roster =
      "2\n"
      "Big Value                M123457 \n"
      "Alice Tan                F1.6  15\n";
  const std::string wide_run =
      "2\n"
      "Big Value                M12345.007 10:058 30\n"
      "Alice Tan                F1.60 159:00   20\n";
  struct Case {
    std::string what;
    std::string roster;
    std::string results;
    std::int32_t student;
    std::string head;
    // The offset just past the line end, from the start of the file. The wide line has 45
    // characters, so it ends at 2 + 45 + 1 = 48.
    std::int64_t end;
    std::string name;
    char sex;
    bool fixed;
    // How many characters come before the results: 25 + 1 + 5 + 2 = 33, or 36 when the decimal
    // field takes 8.
    std::size_t columns;
  };
  const Case cases[] = {
      {"a male line", kRoster, kOneRun, 1,
       "Bob Lim                  M12.507 10:058 30", 45,
       "Bob Lim                  ", 'M', true, 33},
      {"a female line after a male one", kRoster, kOneRun, 2,
       "Alice Tan                F1.60 159:00   20", 88,
       "Alice Tan                ", 'F', true, 33},
      {"a female line, general notation", kFemaleRoster, kFemaleRun, 2,
       "Evelyn Koh               m100  1211:11  19", 88,
       "Evelyn Koh               ", 'm', false, 33},
      {"a wide value moves the columns", wide_roster, wide_run, 1,
       "Big Value                M12345.007 10:058 30", 48,
       "Big Value                ", 'M', true, 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Checked checked = check(c.roster, c.results, "--redo", c.student);
    ASSERT_EQ(said(checked.step), "(none)");
    // Both students are counted even when the first is the one asked for, so the check does not
    // end at the line it keeps.
    EXPECT_EQ(checked.saved.students, 2);
    EXPECT_EQ(checked.kept.line.head, c.head);
    EXPECT_TRUE(checked.kept.line.complete);
    EXPECT_EQ(checked.kept.line.end, c.end);
    EXPECT_EQ(checked.kept.record.name, c.name);
    EXPECT_EQ(checked.kept.record.sex, c.sex);
    EXPECT_EQ(checked.kept.fixed, c.fixed);
    EXPECT_EQ(checked.kept.fields.results_from, c.columns);
  }
}

// Student 2 has only the partial "Alice T". That is no stop: the check goes on as usual, and the
// kept line stays empty with results_from 0, which is how a caller can tell that there is none.
TEST(SavedResults, NoLineKeptForAStudentNotSaved) {
  Checked checked = check(kRoster, "2\n" + kBobLine + "Alice T", "--redo", 2);
  ASSERT_EQ(said(checked.step), "(none)");
  EXPECT_EQ(checked.saved.students, 1);
  EXPECT_EQ(checked.kept.line.head, "");
  EXPECT_EQ(checked.kept.fields.results_from, 0U);
}

TEST(SavedResults, Refusals) {
  // The advice to start again comes only where a saved line differs from the roster's student. A
  // wrong count line or a surplus of lines ends with "nothing was changed" alone.
  const std::string kResumeAdvice =
      "; nothing was changed; to start again, run without --resume (the "
      "current stud_rec.dat is kept as stud_rec.dat~)";
  const std::string kRedoAdvice =
      "; nothing was changed; to start again, run without --redo (the "
      "current stud_rec.dat is kept as stud_rec.dat~)";
  struct Case {
    std::string what;
    std::string results;
    std::string option;
    std::string file;
    std::string reason;
    // The roster comes after the status, so a row with its own roster has to spell out 65 as well.
    int status = 65;
    std::string roster = kRoster;
  };
  // Columns are counted from 1, and a wide value shifts those after it: 12345.00 takes 27-34, so
  // the whole number is in 35-36. The wording for a short line depends on what is left. "M12.507"
  // has the right value 7 but lacks its blank, so the line "ends at column 32, inside columns
  // 32-33"; "M12.50" has nothing there and is said to hold "".
  const Case cases[] = {
      {"another count line", "3\n" + kBobLine, "--resume", "stud_rec.dat",
       "line 1: \"3\" is not the roster's count line \"2\"; nothing was "
       "changed"},
      {"a count line with a blank", "2 \n" + kBobLine, "--resume",
       "stud_rec.dat",
       "line 1: \"2 \" is not the roster's count line \"2\"; nothing was "
       "changed"},
      {"an empty file", "", "--resume", "stud_rec.dat",
       "line 1: the count line is not complete; nothing was changed"},
      {"the count line not complete", "2", "--redo", "stud_rec.dat",
       "line 1: the count line is not complete; nothing was changed"},
      {"the name edited",
       "2\nBob Lin                  M12.507 10:058 30\n" + kAliceLine,
       "--resume", "stud_rec.dat",
       "line 2: columns 1-25 hold \"Bob Lin\" where store.dat's student 1 "
       "\"Bob Lim\" has \"Bob Lim\"" +
           kResumeAdvice},
      {"the sex edited",
       "2\n" + kBobLine + "Alice Tan                M1.60 159:00   20\n",
       "--redo", "stud_rec.dat",
       "line 3: column 26 holds \"M\" where store.dat's student 2 \"Alice "
       "Tan\" has \"F\"" +
           kRedoAdvice},
      {"the decimal field edited",
       "2\n" + kBobLine + "Alice Tan                F1.70 159:00   20\n",
       "--resume", "stud_rec.dat",
       "line 3: columns 27-31 hold \"1.70\" where store.dat's student 2 "
       "\"Alice Tan\" has \"1.60\"" +
           kResumeAdvice},
      {"the decimal field in general notation after a male line",
       "2\n" + kBobLine + "Alice Tan                F1.6  159:00   20\n",
       "--resume", "stud_rec.dat",
       "line 3: columns 27-31 hold \"1.6\" where store.dat's student 2 "
       "\"Alice Tan\" has \"1.60\"" +
           kResumeAdvice},
      {"the whole-number field edited",
       "2\nBob Lim                  M12.508 10:058 30\n" + kAliceLine, "--redo",
       "stud_rec.dat",
       "line 2: columns 32-33 hold \"8\" where store.dat's student 1 \"Bob "
       "Lim\" has \"7\"" +
           kRedoAdvice},
      {"a line cut short in the decimal field",
       "2\nBob Lim                  M12\n" + kAliceLine, "--resume",
       "stud_rec.dat",
       "line 2: columns 27-31 hold \"12\" where store.dat's student 1 \"Bob "
       "Lim\" has \"12.50\"" +
           kResumeAdvice},
      {"a wide value edited",
       "2\nBig Value                M12345.017 10:058 30\n" + kAliceLine,
       "--redo", "stud_rec.dat",
       "line 2: columns 27-34 hold \"12345.01\" where store.dat's student 1 "
       "\"Big Value\" has \"12345.00\"" +
           kRedoAdvice,
       65,
       "2\nBig Value                M123457 \nAlice Tan                F1.6  "
       "15\n"},
      {"the field after a wide value edited",
       "2\nBig Value                M12345.008 10:058 30\n" + kAliceLine,
       "--resume", "stud_rec.dat",
       "line 2: columns 35-36 hold \"8\" where store.dat's student 1 \"Big "
       "Value\" has \"7\"" +
           kResumeAdvice,
       65,
       "2\nBig Value                M123457 \nAlice Tan                F1.6  "
       "15\n"},
      {"a line that ends inside the name", "2\nBob Lim\n" + kAliceLine,
       "--resume", "stud_rec.dat",
       "line 2: the line ends at column 7, inside columns 1-25, where "
       "store.dat's student 1 \"Bob Lim\" has \"Bob Lim\"" +
           kResumeAdvice},
      {"a line that ends inside the whole-number field",
       "2\nBob Lim                  M12.507\n" + kAliceLine, "--redo",
       "stud_rec.dat",
       "line 2: the line ends at column 32, inside columns 32-33, where "
       "store.dat's student 1 \"Bob Lim\" has \"7\"" +
           kRedoAdvice},
      {"a line that ends before the whole-number field",
       "2\nBob Lim                  M12.50\n" + kAliceLine, "--resume",
       "stud_rec.dat",
       "line 2: columns 32-33 hold \"\" where store.dat's student 1 \"Bob "
       "Lim\" has \"7\"" +
           kResumeAdvice},
      {"more lines than students",
       kOneRun + "Old Student              M1.50 1 9:00  1 2\n", "--resume",
       "stud_rec.dat",
       "line 4: more results lines than the roster's 2 students; nothing was "
       "changed"},
      {"more lines than one student", "1\n" + kBobLine + kAliceLine, "--redo",
       "stud_rec.dat",
       "line 3: more results lines than the roster's 1 student; nothing was "
       "changed",
       65, "1\nBob Lim                  M12.5007\n"},
      {"the roster ends early", kOneRun, "--resume", "store.dat",
       "student 2 of 2: line missing, the roster ends early", 65,
       "2\nBob Lim                  M12.5007\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Checked checked = check(c.roster, c.results, c.option);
    // Stops the test before an empty Step is read through below.
    ASSERT_TRUE(checked.step.has_value());
    const Stop stop = worded(*checked.step, Interrupt_ledger());
    EXPECT_EQ(stop.status, c.status);
    EXPECT_EQ(stop.file, c.file);
    EXPECT_EQ(stop.reason, c.reason);
    // The check comes before any student is asked, so the stop must not speak of progress.
    EXPECT_NE(stop.said, Stop::Said::kWithProgress);
    // The whole set of files is compared, so a refusal may leave neither a changed byte nor a new
    // file behind.
    EXPECT_EQ(memory::files(), (memory::Files{{"store.dat", c.roster},
                                              {"stud_rec.dat", c.results}}));
  }
}

TEST(SavedResults, AReadFails) {
  // The read error must not pass for the end of the file, which would be refused with status 65 as
  // a count line that is not complete. It has its own status, and the system's words for EIO as
  // the reason.
  Checked checked = check(
      kRoster, kOneRun, "--resume", 0,
      memory::Fault{memory::Call_name::kReadSome, "stud_rec.dat", 1, EIO});
  ASSERT_TRUE(checked.step.has_value());
  const Stop stop = worded(*checked.step, Interrupt_ledger());
  EXPECT_EQ(stop.status, 66);
  EXPECT_EQ(stop.file, "stud_rec.dat");
  EXPECT_EQ(stop.reason, "Input/output error");
}

TEST(SavedResults, RosterColumns) {
  struct Case {
    std::string line;  // of the roster
    bool fixed;
    std::string columns;
  };
  // Each value starts at the left of its field and is filled with blanks up to the width, but
  // never cut. 1e7 becomes "1e+07", just 5 wide, so 99 follows with no blank; -1e-5 becomes
  // "-1e-05", 6 wide, and pushes 99 one column on.
  const Case cases[] = {
      {"Bob Lim                  M12.5007", true,
       "Bob Lim                  M12.507 "},
      {"Bob Lim                  M12.5007", false,
       "Bob Lim                  M12.5 7 "},
      {"Alice Tan                F1.6  15", false,
       "Alice Tan                F1.6  15"},
      {"Alice Tan                F1.6  15", true,
       "Alice Tan                F1.60 15"},
      {"Evelyn Koh               m1e2  12", false,
       "Evelyn Koh               m100  12"},
      {"Daniel Ong               M.5   -9", true,
       "Daniel Ong               M0.50 -9"},
      {"Big Value                M12345 7", true,
       "Big Value                M12345.007 "},
      {"Big Value                F1e7  99", false,
       "Big Value                F1e+0799"},
      {"Small Value              F-1e-599", false,
       "Small Value              F-1e-0599"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + (c.fixed ? " fixed" : " general"));
    Text_input in(c.line + "\n");
    Studrec record;
    record.read_record(in);
    // A record that was not read whole would make the comparison below meaningless, so the test
    // stops here.
    ASSERT_TRUE(in);
    EXPECT_EQ(roster_columns(record, c.fixed), c.columns);
  }
}

// Whether a saved line begins with the columns a run writes for the
// roster's student, field by field: each value and exactly the blanks up
// to its width; where its results begin.
TEST(SavedResults, ReadSavedLineMatchesTheColumnsExactly) {
  struct Case {
    std::string roster_line;
    bool fixed;
    std::string saved;
    bool matches;
    // The rest of the line after the roster's columns, with its trailing blanks. It may be empty
    // even when the columns match.
    std::string results;  // when it matches
  };
  // The 7 needs its one blank: "7x" and "71" fail, while -9 fills both columns and the results
  // follow at once. A tab does not stand for a blank. The same saved text "12.50" matches in fixed
  // notation and fails in general, where "12.5 " is expected.
  const Case cases[] = {
      {"Bob Lim                  M12.5007", true,
       "Bob Lim                  M12.507 10:058 30", true, "10:058 30"},
      {"Bob Lim                  M12.5007", false,
       "Bob Lim                  M12.507 10:058 30", false, ""},
      {"Bob Lim                  M12.5007", false,
       "Bob Lim                  M12.5 7 10:058 30", true, "10:058 30"},
      {"Bob Lim                  M12.5007", true,
       "Bob Lim                  M12.507x10:058 30", false, ""},
      {"Bob Lim                  M12.5007", true,
       "Bob Lim                  M12.50710:058 30", false, ""},
      {"Bob Lim                  M12.5007", true,
       "Bob Lim                  M12.507 ", true, ""},
      {"Bob Lim                  M12.5007", true,
       "Bob Lim                  M12.5", false, ""},
      {"Bob Lim                  M12.5007", true,
       "Bob Lix                  M12.507 10:058 30", false, ""},
      {"Bob Lim                  M12.5007", true,
       "Bob Lim                  F12.507 10:058 30", false, ""},
      {"Big Value                M12345 7", true,
       "Big Value                M12345.007 9:591 2 ", true, "9:591 2 "},
      {"Daniel Ong               M.5   -9", true,
       "Daniel Ong               M0.50 -99:591 2 ", true, "9:591 2 "},
      {"Alice Tan                F1.6  15", false,
       "Alice Tan                F1.6  1512:30  25", true, "12:30  25"},
      {"Alice Tan                F1.6  15", false,
       "Alice Tan                F1.6 \t1512:30  25", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved + (c.fixed ? " fixed" : " general"));
    Text_input in(c.roster_line + "\n");
    Studrec record;
    record.read_record(in);
    ASSERT_TRUE(in);
    // The line is built by hand, without its line end, and marked complete, so that the comparison
    // of columns is tested without a file.
    Saved_line line;
    line.head = c.saved;
    line.size = static_cast<std::int64_t>(c.saved.size());
    line.complete = true;
    Saved_fields fields;
    EXPECT_EQ(read_saved_line(line, record, c.fixed, &fields), c.matches);
    // `fields` is looked at only after a match; nothing is asked of it when the line differs.
    if (c.matches) {
      EXPECT_EQ(fields.text, c.results);
    }
  }
}

}  // namespace
