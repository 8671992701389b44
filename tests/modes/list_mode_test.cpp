// End-to-end: --list in a scratch directory. The exact bytes of the table on
// standard output and of each message; the files as they were.

#include "list_mode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "class_files.h"
#include "platform.h"
#include "program_runner.h"

namespace {

// Expected tables are put together from this heading, one row per student and a closing count
// line, then compared byte for byte, so a changed column width shows up in all tests that use
// these rows. Fields are left-aligned with two blanks between columns: number 3 wide, name 25, sex
// 3, decimal 7, whole 5, run time 8, chin-ups 8. The sit-ups end the line without trailing blanks.
const std::string kHeader =
    "No.  Name                       Sex  Decimal  Whole  Run time  "
    "Chin-ups  Sit-ups\n";
// A female row leaves chin-ups blank but keeps the column: after "12:30" come 3 blanks to fill the
// run time, 2 between columns, 8 for the empty chin-ups and 2 more, 15 in all before "30".
const std::string kAnn =
    "  1  Ann Lee                    F    1.6      15     12:30               "
    "30\n";
// The decimal is shown as the roster writes it, 12.5, even where the results line holds 12.50.
// Compare kBobAsSaved below, where the results file's own notation is expected.
const std::string kBob =
    "  2  Bob Lim                    M    12.5     7      10:05     8         "
    "30\n";
// Negative fields take their minus sign inside the column, so "-2.5" and "-3" start where unsigned
// values would.
const std::string kCy =
    "  3  Cy Tan                     M    -2.5     -3     9:45      12        "
    "7\n";
// A result of 0 is a saved result and is printed, unlike the blank chin-ups. The decimal keeps its
// form without a leading zero.
const std::string kDi =
    "  4  Di Ong                     F    .5       9      9:05                "
    "0\n";
// No results file.
const std::string kMissing("\0no file", 8);

// One roster and results pair with what --list must answer. The cases are brace-initialized by
// position, so the order of the members matters.
struct Case {
  std::string what;
  std::string roster;
  // An empty string here still makes a file, one of zero bytes. Only kMissing leaves the file out,
  // which is why that marker starts with a null byte and needs its length given.
  std::string results;  // kMissing for none
  int status;
  // Both streams are compared whole. A case can expect a table and a message together with status
  // 0, as the results that do not split cleanly do.
  std::string out;
  std::string err;
};

// Runs the program once for each case in the half-open range [begin, end), so tests with arrays of
// different lengths can share it. Besides the output it checks that listing left the folder's
// files alone.
void run_cases(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    // Names the case in a failure message; the expectations below sit on the same lines for all
    // cases and could not be told apart otherwise.
    SCOPED_TRACE(c->what);
    // Made inside the loop so that no file of one case is left for the next. A leftover
    // stud_rec.dat would spoil a kMissing case.
    Scratch scratch;
    scratch.write("work/store.dat", c->roster);
    if (c->results != kMissing) {
      scratch.write("work/stud_rec.dat", c->results);
    }
    Run_options options;
    options.arguments = {"--list"};
    Run_result run = run_program(scratch, options);
    EXPECT_EQ(run.status, c->status);
    EXPECT_EQ(run.out, c->out);
    EXPECT_EQ(run.err, c->err);
    // Nothing changed, nothing made.
    EXPECT_EQ(scratch.read_bytes("work/store.dat"), c->roster);
    // Without a results file the listing must not create one. With one, even an empty or damaged
    // one, its bytes must be the same afterwards.
    if (c->results == kMissing) {
      EXPECT_FALSE(scratch.exists("work/stud_rec.dat"));
    } else {
      EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"), c->results);
    }
    // The "~" name is the kept copy of an earlier results file, so finding it here would mean that
    // --list had gone through the steps of a saving run.
    EXPECT_FALSE(scratch.exists("work/stud_rec.dat~"));
  }
}

// A missing file, an empty one and a bare count line must all give the same "not saved" table:
// none of them holds a student's line, and none is an error.
TEST(List, ShowsTheClass) {
  const std::string kLast = "4 of 4 students saved in stud_rec.dat.\n";
  const std::string kNone = "0 of 4 students saved in stud_rec.dat.\n";
  // A Windows-1252 name, and a UTF-8 one of 23 letters in 25 bytes.
  const std::string kAnsi = "Jos\xE9 M\xFCller";
  // Its 25 bytes fill the name field to the end, so the sex follows with no blank. The table must
  // pad by letters: 23 letters and 4 blanks reach the next column, where counting bytes would
  // leave only 2. The Windows-1252 name is expected in UTF-8 on output.
  const std::string kUtf8 = "Jos\xC3\xA9 M\xC3\xBCller-Straub Lena";
  const std::string kNames = "2\n" + student_line(kAnsi, "M1.6  15") +
                             student_line(kUtf8, "F2     3 ");
  // The same class with CR LF line ends. Its expected table is the one for LF files, so a CR that
  // stayed in the last field would show.
  std::string crlf_roster;
  std::string crlf_results;
  // The one-character std::string gives both branches of the conditional a common type; a bare
  // char beside the literal would not compile.
  for (char c : kClassRoster)
    crlf_roster += c == '\n' ? "\r\n" : std::string(1, c);
  for (char c : kClassResults) {
    crlf_results += c == '\n' ? "\r\n" : std::string(1, c);
  }
  // Two whole lines under a count of 4. The case adds the first 36 bytes of Cy's line: 25 of name,
  // 8 of sex, decimal and whole, then "9:4". With no line end and a run time cut short, Cy counts
  // as not saved, and the total stays at 2 of 4.
  const std::string kPartial = "4\n" +
                               student_line("Ann Lee", "F1.6  1512:30  30") +
                               student_line("Bob Lim", "M12.507 10:058 30");
  // Roster for results that do not fit their fixed columns. In "12:30.5100123" no blank shows
  // where the run time ends, so the text is printed undivided with a message on standard error.
  // Ann's "12:30.5  100" still divides, because blanks stand where her chin-ups would be.
  const std::string kWide = "2\n" + student_line("Ann Lee", "F1.6  15") +
                            student_line("Bob Lim", "M12.5 7 ");
  const Case cases[] = {
      {"males and females, all saved", kClassRoster, kClassResults, 0,
       kHeader + kAnn + kBob + kCy + kDi + kLast, ""},
      {"a partial file: two saved, the third cut short by a crash",
       kClassRoster,
       (kPartial + student_line("Cy Tan", "M-2.50-39:45").substr(0, 36)), 0,
       kHeader + kAnn + kBob +
           "  3  Cy Tan                     M    -2.5     -3     not saved\n"
           "  4  Di Ong                     F    .5       9      not saved\n"
           "2 of 4 students saved in stud_rec.dat.\n",
       ""},
      {"an empty results file", kClassRoster, "", 0,
       kHeader +
           "  1  Ann Lee                    F    1.6      15     not saved\n"
           "  2  Bob Lim                    M    12.5     7      not saved\n"
           "  3  Cy Tan                     M    -2.5     -3     not saved\n"
           "  4  Di Ong                     F    .5       9      not saved\n" +
           kNone,
       ""},
      {"no results file", kClassRoster, kMissing, 0,
       kHeader +
           "  1  Ann Lee                    F    1.6      15     not saved\n"
           "  2  Bob Lim                    M    12.5     7      not saved\n"
           "  3  Cy Tan                     M    -2.5     -3     not saved\n"
           "  4  Di Ong                     F    .5       9      not saved\n" +
           kNone,
       ""},
      {"the count line alone", kClassRoster, "4\n", 0,
       kHeader +
           "  1  Ann Lee                    F    1.6      15     not saved\n"
           "  2  Bob Lim                    M    12.5     7      not saved\n"
           "  3  Cy Tan                     M    -2.5     -3     not saved\n"
           "  4  Di Ong                     F    .5       9      not saved\n" +
           kNone,
       ""},
      {"CR LF files", crlf_roster, crlf_results, 0,
       kHeader + kAnn + kBob + kCy + kDi + kLast, ""},
      {"no students", "0\n", "0\n", 0,
       kHeader + "0 of 0 students saved in stud_rec.dat.\n", ""},
      {"names by letters: Windows-1252 and UTF-8", kNames,
       ("2\n" + student_line(kAnsi, "M1.60 1512:30127 ") +
        student_line(kUtf8, "F2.00 3 9:45   30")),
       0,
       kHeader +
           "  1  Jos\xC3\xA9 M\xC3\xBCller                M    1.6      15  "
           "   12:30     12        7\n"
           "  2  Jos\xC3\xA9 M\xC3\xBCller-Straub Lena    F    2        3    "
           "  9:45                30\n"
           "2 of 2 students saved in stud_rec.dat.\n",
       ""},
      {"values wider than their fields", kWide,
       ("2\n" + student_line("Ann Lee", "F1.6  1512:30.5  100") +
        student_line("Bob Lim", "M12.507 12:30.5100123")),
       0,
       kHeader +
           "  1  Ann Lee                    F    1.6      15     12:30.5       "
           "      100\n"
           "  2  Bob Lim                    M    12.5     7      "
           "12:30.5100123\n"
           "2 of 2 students saved in stud_rec.dat.\n",
       "fitness_update: stud_rec.dat: line 3, student 2 \"Bob Lim\": the "
       "results \"12:30.5100123\" can be split more than one way; they are "
       "given as they stand\n"},
      {"results that split no way", kWide,
       ("2\n" + student_line("Ann Lee", "F1.6  1512:30  30") +
        student_line("Bob Lim", "M12.507 12:308 3")),
       0,
       kHeader + kAnn +
           "  2  Bob Lim                    M    12.5     7      12:308 3\n"
           "2 of 2 students saved in stud_rec.dat.\n",
       "fitness_update: stud_rec.dat: line 3, student 2 \"Bob Lim\": the "
       "results \"12:308 3\" do not split into run time, chin-ups and "
       "sit-ups; they are given as they stand\n"},
  };
  // The array's own bounds are passed, so a case added above runs without a count to update.
  run_cases(std::begin(cases), std::end(cases));
}

// The files as the check that reads both at once settles them, and as it
// hands them on to the check line by line: the same table either way.
TEST(List, CheckedInOneReadOrLineByLine) {
  // The line pieces shared by the cases below. Each ends in a line feed, which the case without a
  // last line end takes off again with substr.
  const std::string kAnnLine = student_line("Ann Lee", "F1.6  15");
  const std::string kBobLine = student_line("Bob Lim", "M12.5 7 ");
  const std::string kAnnSaved = student_line("Ann Lee", "F1.6  1512:30  30");
  const std::string kBobSaved = student_line("Bob Lim", "M12.507 10:058 30");
  const std::string kTwo = "2 of 2 students saved in stud_rec.dat.\n";
  // Long enough to pass the 4096 bytes kept of a line: 33 bytes of name and fields, 5 of "10:05"
  // and 4100 digits make 4138. The table then shows 4096 - 38 = 4058 of the digits and "...",
  // while the message quotes only 60 bytes, "10:05" and 55 digits.
  const std::string kLong(4100, '5');
  const Case cases[] = {
      {"a byte order mark before the count", "2\n" + kAnnLine + kBobLine,
       "\xEF\xBB\xBF"
       "2\n" +
           kAnnSaved + kBobSaved,
       0, kHeader + kAnn + kBob + kTwo, ""},
      {"student 1 on the count line", "2 " + kAnnLine + kBobLine,
       "2\n" + kAnnSaved + kBobSaved, 0, kHeader + kAnn + kBob + kTwo, ""},
      {"a count with leading zeros", "02\n" + kAnnLine + kBobLine,
       "2\n" + kAnnSaved + kBobSaved, 0, kHeader + kAnn + kBob + kTwo, ""},
      {"the last roster line without its line end",
       "2\n" + kAnnLine + kBobLine.substr(0, kBobLine.size() - 1),
       "2\n" + kAnnSaved + kBobSaved, 0, kHeader + kAnn + kBob + kTwo, ""},
      {"a tab in a name among plain ones",
       "2\n" + student_line("Ann\tLee", "F1.6  15") + kBobLine,
       "2\n" + student_line("Ann\tLee", "F1.6  1512:30  30") + kBobSaved, 0,
       kHeader +
           "  1  Ann\\tLee                   F    1.6      15     12:30      "
           "         30\n" +
           kBob + kTwo,
       ""},
      {"a results line longer than is kept of it", "2\n" + kAnnLine + kBobLine,
       "2\n" + kAnnSaved + student_line("Bob Lim", "M12.507 10:05" + kLong), 0,
       kHeader + kAnn +
           "  2  Bob Lim                    M    12.5     7      " + "10:05" +
           kLong.substr(0, 4096 - 38) + "...\n" + kTwo,
       // The first 60 bytes quoted.
       "fitness_update: stud_rec.dat: line 3, student 2 \"Bob Lim\": the "
       "results \"10:05" +
           kLong.substr(0, 55) +
           "...\" do not split into run time, chin-ups and sit-ups; they are "
           "given as they stand\n"},
      {"one results line too many", "2\n" + kAnnLine + kBobLine,
       "2\n" + kAnnSaved + kBobSaved + kBobSaved, 65, "",
       "fitness_update: stud_rec.dat: line 4: more results lines than the "
       "roster's 2 students; nothing was changed\n"},
      {"the last student line too short", "2\n" + kAnnLine + "Bob Lim\n",
       "2\n" + kAnnSaved, 65, "",
       "fitness_update: store.dat: line 3: student 2: line shorter than 31 "
       "characters; nothing was changed\n"},
  };
  run_cases(std::begin(cases), std::end(cases));
}

// A results file of another roster is shown from its own lines, each
// student followed by how today's roster differs there.
TEST(List, AnotherRostersFileFromItsOwnLines) {
  // The results lines stay the same through most cases while the roster changes around them, so
  // the differing remarks come from the roster alone.
  const std::string kAnnLine = student_line("Ann Lee", "F1.6  1512:30  30");
  const std::string kBobLine = student_line("Bob Lim", "M12.507 10:058 30");
  // Bob's decimal field as the file holds it, in a male line's notation.
  const std::string kBobAsSaved =
      "  2  Bob Lim                    M    12.50    7      10:05     8      "
      "   30\n";
  // Comes before the heading on standard output, not on standard error: showing another roster's
  // file is a normal listing with status 0.
  const std::string kOwnLines =
      "stud_rec.dat was written for another roster than today's store.dat; "
      "it is shown from its own lines.\n";
  // Students are looked up by name, not by position: with Al Bo put in between, Bob is reported as
  // student 3 rather than as a mismatch at 2. The closing "students now" line is expected only
  // where the two counts differ. A student not saved yet has an empty name and fields, since the
  // results file has no line to take them from.
  const Case cases[] = {
      {"a name corrected",
       "2\n" + student_line("Ann Lee", "F1.6  15") +
           student_line("Bob Lim-Tan", "M12.5 7 "),
       "2\n" + kAnnLine + kBobLine, 0,
       kOwnLines + kHeader + kAnn + kBobAsSaved +
           "     store.dat's student 2 is \"Bob Lim-Tan\"; this name is not in "
           "store.dat\n"
           "2 of 2 students saved in stud_rec.dat.\n",
       ""},
      {"a student added before another",
       "3\n" + student_line("Ann Lee", "F1.6  15") +
           student_line("Al Bo", "F1.6  15") +
           student_line("Bob Lim", "M12.5 7 "),
       "2\n" + kAnnLine + kBobLine, 0,
       kOwnLines + kHeader + kAnn + kBobAsSaved +
           "     now store.dat's student 3\n"
           "2 of 2 students saved in stud_rec.dat.\n"
           "store.dat has 3 students now.\n",
       ""},
      {"a student removed", "1\n" + student_line("Ann Lee", "F1.6  15"),
       "2\n" + kAnnLine + kBobLine, 0,
       kOwnLines + kHeader + kAnn + kBobAsSaved +
           "     not in store.dat\n"
           "2 of 2 students saved in stud_rec.dat.\n"
           "store.dat has 1 student now.\n",
       ""},
      {"other fields, and a student not saved yet",
       "2\n" + student_line("Ann Lee", "F1.7  15") +
           student_line("Bob Lim", "M12.5 7 "),
       "2\n" + kAnnLine, 0,
       kOwnLines + kHeader + kAnn +
           "     store.dat's student 1 has other fields: \"F1.7  15\"\n"
           "  2                                                  not saved\n"
           "1 of 2 students saved in stud_rec.dat.\n",
       ""},
      {"another count and no line yet",
       "2\n" + student_line("Ann Lee", "F1.6  15") +
           student_line("Bob Lim", "M12.5 7 "),
       "1\n", 0,
       kOwnLines + kHeader +
           "  1                                                  not saved\n"
           "0 of 1 student saved in stud_rec.dat.\n"
           "store.dat has 2 students now.\n",
       ""},
  };
  run_cases(std::begin(cases), std::end(cases));
}

// Files that --list must not show from their own lines: standard output stays empty and the status
// is 65, whether the roster or the results file is at fault.
TEST(List, RefusesAsResumeDoes) {
  const std::string kTwo = "2\n" + student_line("Ann Lee", "F1.6  15") +
                           student_line("Bob Lim", "M12.5 7 ");
  const Case cases[] = {
      {"a count line that is no count", kTwo, "2x\n", 65, "",
       "fitness_update: stud_rec.dat: line 1: \"2x\" is not the roster's count "
       "line \"2\"; nothing was changed\n"},
      {"another roster's line that is no results line", kTwo,
       "2\n" + student_line("Zoe Ng", "F1.6  1512:30  30") + "Zoe\n", 65, "",
       "fitness_update: stud_rec.dat: line 2: columns 1-25 hold \"Zoe Ng\" "
       "where store.dat's student 1 \"Ann Lee\" has \"Ann Lee\"; nothing was "
       "changed\n"},
      {"more lines than students", "1\n" + student_line("Ann Lee", "F1.6  15"),
       ("1\n" + student_line("Ann Lee", "F1.6  1512:30  30") +
        student_line("Bob Lim", "M12.507 10:058 30")),
       65, "",
       "fitness_update: stud_rec.dat: line 3: more results lines than the "
       "roster's 1 student; nothing was changed\n"},
      {"a count line cut short", kTwo, "2", 65, "",
       "fitness_update: stud_rec.dat: line 1: the count line is not "
       "complete; nothing was changed\n"},
      {"a roster line too short",
       "2\n" + student_line("Ann Lee", "F1.6  15") + "Bob Lim\n", "2\n", 65, "",
       "fitness_update: store.dat: line 3: student 2: line shorter than 31 "
       "characters; nothing was changed\n"},
      {"a roster that ends early", "3\n" + student_line("Ann Lee", "F1.6  15"),
       kMissing, 65, "",
       "fitness_update: store.dat: line 3: the count says 3, but 1 student "
       "line follows; nothing was changed\n"},
      {"a UTF-16 roster",
       std::string("\xFF\xFE"
                   "1\0\n\0",
                   6),
       kMissing, 65, "",
       "fitness_update: store.dat: saved as UTF-16 (\"Unicode\"); save it as "
       "UTF-8 or ANSI text and run again\n"},
      {"no count", "", kMissing, 65, "",
       "fitness_update: store.dat: no student count in the file\n"},
  };
  run_cases(std::begin(cases), std::end(cases));
}

// The scratch folder is left without any file. A missing roster has status 66, apart from the 65
// of a roster with bad contents.
TEST(List, NoRoster) {
  Scratch scratch;
  Run_options options;
  options.arguments = {"--list"};
  Run_result run = run_program(scratch, options);
  EXPECT_EQ(run.status, 66);
  EXPECT_EQ(run.out, "");
  // The message names the folder, which is different for each scratch directory, so the expected
  // text is passed through in_folder with the scratch at hand.
  EXPECT_EQ(run.err,
            in_folder("fitness_update: no store.dat in FOLDER; start the "
                      "program in the class folder that holds store.dat, or "
                      "make one from a spreadsheet with --import FILE.csv\n",
                      scratch));
  EXPECT_FALSE(scratch.exists("work/stud_rec.dat"));
}

// A run that holds the results file: --list waits for nothing and reads
// nothing half written.
TEST(List, ResultsHeldByARun) {
  Scratch scratch;
  scratch.write("work/store.dat", kClassRoster);
  scratch.write("work/stud_rec.dat", kClassResults);
  platform::Error error;
  // The test process itself plays the other run: it keeps this descriptor open, and with it the
  // lock, until the program has ended.
  int fd = platform::open_for_reading(scratch.in_work("stud_rec.dat").c_str(),
                                      &error);
  ASSERT_GE(fd, 0);
  // Must stop the test if the lock is not taken, because the listing would then succeed without
  // having shown anything about a held file.
  ASSERT_EQ(platform::lock(fd, platform::Lock_kind::kExclusive, &error),
            platform::Lock::kTaken);
  Run_options options;
  options.arguments = {"--list"};
  Run_result run = run_program(scratch, options);
  (void)platform::close(fd, &error);
  // --list only reads: a run that holds the file does not keep it out.
  EXPECT_EQ(run.status, 0);
  // The whole table is expected, as if no lock were held, with no message about the other run.
  EXPECT_EQ(run.out, kHeader + kAnn + kBob + kCy + kDi +
                         "4 of 4 students saved in stud_rec.dat.\n");
  EXPECT_EQ(run.err, "");
}

// A folder where a results file is named is none: refused, not taken for
// an empty one.
TEST(List, AFolderIsNoResultsFile) {
  // Hides the Case of the whole file, since these runs need their own arguments and a folder to
  // make instead of a results file's contents.
  struct Case {
    std::vector<std::string> arguments;
    std::string folder;
    std::string err;
  };
  // The same refusal is wanted for the default results name, for a name given to --list and for
  // the source of an --export.
  const Case cases[] = {
      {{"--list"},
       "stud_rec.dat",
       "fitness_update: stud_rec.dat: is no ordinary file; nothing was "
       "changed\n"},
      {{"--list", "week1"},
       "week1",
       "fitness_update: week1: is no ordinary file; nothing was changed\n"},
      {{"--export", "out.csv", "week1"},
       "week1",
       "fitness_update: week1: is no ordinary file; nothing was changed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    Scratch scratch;
    scratch.write("work/store.dat", kClassRoster);
    // Takes the place of the results file under the very name the program will open.
    std::filesystem::create_directory(scratch.in_work(c.folder));
    Run_options options;
    options.arguments = c.arguments;
    Run_result run = run_program(scratch, options);
    EXPECT_EQ(run.status, 66);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    // Matters for the --export case: a refused source must not leave an empty or partial export
    // behind. The other cases pass it trivially.
    EXPECT_FALSE(scratch.exists("work/out.csv"));
  }
}

#ifndef _WIN32
TEST(List, ResultsThatAreTheRoster) {
  Scratch scratch;
  scratch.write("work/store.dat", kClassRoster);
  // The link's target is relative and so is resolved from the folder that holds the link, which
  // makes it the store.dat written just above.
  ASSERT_EQ(::symlink("store.dat", scratch.in_work("stud_rec.dat").c_str()), 0);
  Run_options options;
  options.arguments = {"--list"};
  Run_result run = run_program(scratch, options);
  // A results name that leads to the roster has its own status, 73, where a folder under that name
  // gives 66.
  EXPECT_EQ(run.status, 73);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "fitness_update: stud_rec.dat: is the roster store.dat itself; "
            "nothing was changed\n");
  // Read under the roster's own name: anything written through the link would have ended up here.
  EXPECT_EQ(scratch.read_bytes("work/store.dat"), kClassRoster);
}
#endif

// The table's lines as list_results writes them, one row at a time.
TEST(List, Lines) {
  // These cases call the formatting functions directly, without a scratch folder or a run. The
  // count is the class size, which sets the width of the number column, and the line has no line
  // end.
  struct Case {
    std::int32_t count;
    Table_row row;
    std::string line;
  };
  // Fills in the fields that are the same in all cases, so that a case states only the number,
  // whether it is saved and the three results.
  auto row = [](std::int32_t student, bool saved, Results_split results) {
    Table_row r;
    r.student = student;
    r.name = "Ann Lee";
    r.sex = "F";
    r.decimal = "1.6";
    r.whole = "15";
    r.saved = saved;
    r.results = std::move(results);
    return r;
  };
  // The number column is 3 wide for a class of 9 and 4 for one of 1000, so student 7 of 1000 gets
  // three blanks in front. "12:30.12345" has 11 characters for a column of 8: nothing is cut, and
  // the next field follows after two blanks. With run time and chin-ups both empty, the 0 still
  // stands in its own column.
  const Case cases[] = {
      {9, row(1, false, {}),
       "  1  Ann Lee                    F    1.6      15     not saved"},
      {1000, row(7, false, {}),
       "   7  Ann Lee                    F    1.6      15     not saved"},
      {1000, row(1000, true, {"12:30", "", "30"}),
       "1000  Ann Lee                    F    1.6      15     12:30          "
       "     30"},
      // Wider than a column: the rest moves right, two blanks apart.
      {9, row(2, true, {"12:30.12345", "123456789", "-2147483648"}),
       "  2  Ann Lee                    F    1.6      15     12:30.12345  "
       "123456789  -2147483648"},
      {9, row(3, true, {"", "", "0"}),
       "  3  Ann Lee                    F    1.6      15                    "
       "     0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(list_line(c.row, c.count), c.line);
  }
  // The heading has to widen along with the rows: for 1000 students "No." gets one blank in front,
  // so the later columns stay in line.
  EXPECT_EQ(list_header(1000),
            " No.  Name                       Sex  Decimal  Whole  Run time  "
            "Chin-ups  Sit-ups");
}

}  // namespace
