// End-to-end: --check reads "store.dat" only, asks nothing, changes no file,
// and says each finding with its line.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform.h"
#include "program_runner.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The columns that the rows below count on, in bytes from 0: the name in 0-24, the sex in 25, the
// decimal field in 26-30 and the whole-number field in 31-32, so a full line is 33 bytes and its
// line end. kMixedRoster and kUtf16Roster are built from these two strings when the program
// starts, in the order of definition, so both must stay above them.
const std::string kAlice = "Alice Tan                F1.6  15\n";
// Nothing parts the two number fields here: "12.5007" is the decimal field "12.50" and then the
// whole-number field "07". A reader that split the line at blanks would get this student wrong.
const std::string kBob = "Bob Lim                  M12.5007\n";

// `ascii` as UTF-16: each byte and a NUL byte, in the order of `big_endian`,
// after a byte order mark when `bom`.
std::string utf16(std::string_view ascii, bool big_endian, bool bom) {
  // Neither byte order mark holds a NUL byte, so making the string from a C string keeps both of
  // its bytes.
  std::string bytes = !bom ? "" : big_endian ? "\xFE\xFF" : "\xFF\xFE";
  // Only ASCII comes out right, as each byte becomes one 16-bit unit: "1" gives the bytes 31 00,
  // or 00 31 when big-endian. The NUL is added as a single char; added as the literal "\0" it
  // would add nothing.
  for (char c : ascii) {
    bytes += big_endian ? '\0' : c;
    bytes += big_endian ? c : '\0';
  }
  return bytes;
}

// One roster in both line ends.
const std::string kMixedRoster = "3\nAlice Tan                f1.6  15\n" +
                                 kAlice.substr(0, 30) + "\n" + kBob + "\n" +
                                 "extra\n";
// Expects text with LF alone; a CR LF already in it would become CR CR LF. The text is taken by
// value, so the caller's roster stays as it was for the row that uses it with LF.
std::string with_cr_lf(std::string text) {
  // After the insert the LF stands at `at` + 1, so the search goes on at `at` + 2. In "a\nb\n" the
  // first LF is at 1; the CR goes in there, the search goes on at 3 and finds the next LF at 4. A
  // step of 1 would find the same LF again and never end.
  for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos;
       at += 2) {
    text.insert(at, "\r");
  }
  return text;
}
const std::string kMixedFindings =
    "line 2: student 1: sex \"f\" is neither M nor F; it is taken as female\n"
    "line 3: student 2: line shorter than 31 characters\n"
    "line 6: the count says 3, but 4 student lines follow; 1 line after the "
    "counted students, never read\n";

// The cut at 33 takes the LF off kBob so that CR LF can end the line instead. The same text in
// single bytes is a clean roster in the table below, so only the encoding can be the reason for a
// refusal.
const std::string kUtf16Roster = "1\r\n" + kBob.substr(0, 33) + "\r\n";
// One text for all four UTF-16 rows, with or without a mark and in either byte order. It names no
// line, and the summary expected with it is empty, because no student is checked.
const std::string kRefusedAsUtf16 =
    "saved as UTF-16 (\"Unicode\"); save it as UTF-8 or ANSI text and run "
    "again\n";

// Each row is one run of the program on one roster, compared in full: status, findings in their
// order, summary, and the files left behind. A change to the wording of a finding has to be made
// in every row that quotes it.
TEST(Check, Table) {
  struct Case {
    std::string what;
    // Kept as bytes, so it can hold a NUL, but a literal with one needs the s suffix, or the
    // string would end there. In the NUL row "Alice\0Tan" is 9 bytes, as long as "Alice Tan", and
    // substr(9) adds the rest, so no column moves.
    std::string roster;
    // 0 without findings, 1 when all findings are likely mistakes that a run goes through with, 65
    // as soon as one would stop a run. In the row "several at once" the sex "f" alone would give
    // 1, but the missing second student makes it 65.
    int status;
    std::string err;  // the findings, without "fitness_update: store.dat: "
    // The students here are those found in the counted places, not the count itself. A blank line
    // takes up a place without being a student: a count of 2 over Alice, a blank line and Bob
    // gives 1 student. A line of 31 blanks is long enough to be read as one, and is counted.
    std::string out;
  };
  // Some literals are split on purpose: a hex escape takes in every hex digit after it, so "\xBF"
  // and the "1" of the count must stay apart. The name rows show bytes against characters: "José
  // Cruz" is 9 characters but 10 bytes, so its 16 blanks end at byte 25, the sex column reads a
  // blank and the decimal field reads "M1.6 ". The range rows lie on both sides of the largest
  // float, about 3.4e38: 3e38 passes and 4e38 does not.
  const Case cases[] = {
      {"clean", "2\n" + kAlice + kBob, 0, "",
       "store.dat: 2 students, 0 findings\n"},
      {"clean with CR LF and a byte order mark",
       "\xEF\xBB\xBF"
       "1\r\n" +
           kBob.substr(0, 33) + "\r\n",
       0, "", "store.dat: 1 student, 0 findings\n"},
      // Findings that would stop a run.
      {"no count", "\n\n", 65, "line 3: no student count\n",
       "store.dat: 0 students, 1 finding\n"},
      {"count not a number", "three\n" + kAlice, 65,
       "line 1: student count \"three\" is not a whole number\n",
       "store.dat: 0 students, 1 finding\n"},
      // Blanks after the count: one finding, not the ones that follow from
      // it; the lines are checked as they were meant.
      {"blanks after the count", "1 \n" + kAlice, 65,
       "line 1: blanks after the count \"1 \"; the count must end its line, "
       "or a run reads the rest of it as student 1\n",
       "store.dat: 1 student, 1 finding\n"},
      {"a tab after the count",
       "2\t\n" + kAlice +
           "Bob Lim                  "
           "Mx\n",
       65,
       "line 1: blanks after the count \"2\\t\"; the count must end its line, "
       "or a run reads the rest of it as student 1\n"
       "line 3: student 2: line shorter than 31 characters\n",
       "store.dat: 2 students, 2 findings\n"},
      // The count and the student lines disagree: said once, blank lines at
      // the end no student lines.
      {"fewer lines than the count", "3\n" + kAlice, 65,
       "line 3: the count says 3, but 1 student line follows\n",
       "store.dat: 1 student, 1 finding\n"},
      {"blank lines after fewer lines than the count",
       "3\n" + kAlice + kBob + "\n  \n", 65,
       "line 4: the count says 3, but 2 student lines follow\n",
       "store.dat: 2 students, 1 finding\n"},
      {"blank lines between student lines",
       "4\n" + kAlice + "\n\t\n" + kBob + kBob, 65,
       "line 3: students 2-3: blank lines; a run reads each line after the "
       "count as a student\n"
       "line 7: the count says 4, but 3 student lines follow\n",
       "store.dat: 2 students, 2 findings\n"},
      {"a blank line that the count counts", "2\n" + kAlice + "\n" + kBob, 65,
       "line 3: student 2: blank line; a run reads each line after the count "
       "as a student\n",
       "store.dat: 1 student, 1 finding\n"},
      // Tabs that line columns up in an editor: named, and once a line.
      {"tabs in a short line", "1\nAlice Tan\t\t\tF1.6  15\n", 65,
       "line 2: student 1: line shorter than 31 characters; the line holds "
       "tabs, and a run counts a tab as one character, so its columns are not "
       "where they look: line them up with blanks\n",
       "store.dat: 1 student, 1 finding\n"},
      {"tabs in a long line",
       "1\nAlice Tan\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tF1.6  15\n", 1,
       "line 2: student 1: the line holds tabs, and a run counts a tab as one "
       "character, so its columns are not where they look: line them up with "
       "blanks\n",
       "store.dat: 1 student, 1 finding\n"},
      {"a tab after the columns", "1\n" + kAlice.substr(0, 33) + "\tnote\n", 0,
       "", "store.dat: 1 student, 0 findings\n"},
      // The shortest line: 30 characters are too few, 31 reach the decimal
      // field (and leave the whole-number field empty).
      {"a short line", "2\n" + kAlice.substr(0, 30) + "\n" + kBob, 65,
       "line 2: student 1: line shorter than 31 characters\n",
       "store.dat: 2 students, 1 finding\n"},
      {"a line of 31 characters", "1\n" + kAlice.substr(0, 31) + "\n", 1,
       "line 2: student 1: whole-number field \"\" holds no number; it gives "
       "0\n",
       "store.dat: 1 student, 1 finding\n"},
      // A decimal field left blank (an empty cell, as --import writes it)
      // gives 0 on purpose; one blank among other bytes still holds none.
      {"a blank decimal field", "1\nAlice Tan                F     15\n", 0, "",
       "store.dat: 1 student, 0 findings\n"},
      // The count line is where the count ends, after line ends before it
      // and after its sign.
      {"line ends before the count and after its sign", "\n \n-\n\nx\n", 65,
       "line 5: student count \"-\\n\\nx\" is not a whole number\n",
       "store.dat: 0 students, 1 finding\n"},
      {"characters after the count, quoted in part",
       "1 " + std::string(100, 'x') + "\n" + kAlice, 1,
       "line 1: student 1 stands on the count line \"1 " +
           std::string(58, 'x') +
           "...\"; a run reads it so, but the count should end its line\n"
           "line 1: student 1: sex \"x\" is neither M nor F; it is taken as "
           "female\n"
           "line 1: student 1: decimal field \"xxxxx\" holds no number; it "
           "gives 0\n"
           "line 1: student 1: whole-number field \"xx\" holds no number; it "
           "gives 0\n"
           "line 2: the count says 1, but 2 student lines follow; 1 line after "
           "the counted students, never read\n",
       "store.dat: 1 student, 5 findings\n"},
      // What a run goes through with is never refused: a likely mistake.
      {"student 1 on the count line", "2 " + kAlice + kBob, 1,
       "line 1: student 1 stands on the count line \"2 Alice Tan           "
       "     F1.6  15\"; a run reads it so, but the count should end its "
       "line\n",
       "store.dat: 2 students, 1 finding\n"},
      {"a student line of 31 blanks",
       "2\n" + kAlice + std::string(31, ' ') + "\n", 1,
       "line 3: student 2: blank line; a run takes it for a student with a "
       "blank name and no fields\n",
       "store.dat: 2 students, 1 finding\n"},
      {"31 blanks after the count", "1 " + std::string(31, ' ') + "\n" + kBob,
       1,
       "line 1: blanks after the count \"1 " + std::string(31, ' ') +
           "\"; a run reads the rest of the line as student 1, a student "
           "with a blank name, and each student line after it as the student "
           "after its own\n"
           "line 2: the count says 1, but 2 student lines follow; 1 line "
           "after the counted students, never read\n",
       "store.dat: 1 student, 2 findings\n"},
      {"a count of 0 and a blank", "0 \n", 0, "",
       "store.dat: 0 students, 0 findings\n"},
      {"a count of -2 and a tab", "-2\t\n", 0, "",
       "store.dat: 0 students, 0 findings\n"},
      {"a count of +0, a blank and a student", "+0 \n" + kAlice, 1,
       "line 2: the count says 0, but 1 student line follows; 1 line after "
       "the counted students, never read\n",
       "store.dat: 0 students, 1 finding\n"},
      {"a count of 0 and characters after it", "0 x\n", 1,
       "line 1: characters after the count \"0 x\"; with a count of 0 a run "
       "reads no student, so they are never read\n",
       "store.dat: 0 students, 1 finding\n"},
      {"a student line longer than a block",
       "1\nAlice Tan                x1.6  15" + std::string(70000, 'y') + "\n" +
           kBob,
       1,
       "line 2: student 1: sex \"x\" is neither M nor F; it is taken as "
       "female\nline 3: the count says 1, but 2 student lines follow; 1 line "
       "after the counted students, never read\n",
       "store.dat: 1 student, 2 findings\n"},
      // CR LF and LF alike.
      {"findings with LF", kMixedRoster, 65, kMixedFindings,
       "store.dat: 3 students, 3 findings\n"},
      {"findings with CR LF", with_cr_lf(kMixedRoster), 65, kMixedFindings,
       "store.dat: 3 students, 3 findings\n"},
      // Saved as UTF-16: refused before any line is read.
      {"UTF-16 LE with a byte order mark", utf16(kUtf16Roster, false, true), 65,
       kRefusedAsUtf16, ""},
      {"UTF-16 BE with a byte order mark", utf16(kUtf16Roster, true, true), 65,
       kRefusedAsUtf16, ""},
      {"UTF-16 LE without a byte order mark", utf16(kUtf16Roster, false, false),
       65, kRefusedAsUtf16, ""},
      {"UTF-16 BE without a byte order mark", utf16(kUtf16Roster, true, false),
       65, kRefusedAsUtf16, ""},
      {"a NUL byte after the first line", "1\nAlice\0Tan"s + kAlice.substr(9),
       0, "", "store.dat: 1 student, 0 findings\n"},
      // Likely mistakes.
      {"lower-case m", "1\nEvelyn Koh               m1e2  12\n", 1,
       "line 2: student 1: sex \"m\" is neither M nor F; lower-case m is "
       "taken as female\n",
       "store.dat: 1 student, 1 finding\n"},
      {"a name padded by characters",
       "1\nJos\xc3\xa9 Cruz                M1.6  15\n", 1,
       "line 2: student 1: sex \" \" is neither M nor F; it is taken as "
       "female; the name holds bytes above 127: columns are counted in bytes, "
       "so a name padded by characters moves the sex column\n"
       "line 2: student 1: decimal field \"M1.6 \" holds no number; it gives "
       "0\n",
       "store.dat: 1 student, 2 findings\n"},
      // The lowest byte above 127, in a Windows-1252 name.
      {"a name with a byte of 128",
       "1\nJos\x80\x80 Cruz                M1.6  15\n", 1,
       "line 2: student 1: sex \" \" is neither M nor F; it is taken as "
       "female; the name holds bytes above 127: columns are counted in bytes, "
       "so a name padded by characters moves the sex column\n"
       "line 2: student 1: decimal field \"M1.6 \" holds no number; it gives "
       "0\n",
       "store.dat: 1 student, 2 findings\n"},
      {"fields without numbers", "1\nAlice Tan                Fabcdex1\n", 1,
       "line 2: student 1: decimal field \"abcde\" holds no number; it gives "
       "0\nline 2: student 1: whole-number field \"x1\" holds no number; it "
       "gives 0\n",
       "store.dat: 1 student, 2 findings\n"},
      {"a decimal field that starts with its full stop",
       "1\nAlice Tan                F.5   15\n", 0, "",
       "store.dat: 1 student, 0 findings\n"},
      {"beyond the float range, either sign",
       "3\nAlice Tan                F9e99 15\nBob Lim                  M-9e99"
       "15\nCarol Ong                F-3e3815\n",
       1,
       "line 2: student 1: decimal field \"9e99 \" is beyond the range of a "
       "float\nline 3: student 2: decimal field \"-9e99\" is beyond the range "
       "of a float\n",
       "store.dat: 3 students, 2 findings\n"},
      {"beyond the float range and INF",
       "2\nAlice Tan                F4e38 15\nBob Lim                  M-INF "
       "15\n",
       1,
       "line 2: student 1: decimal field \"4e38 \" is beyond the range of a "
       "float\nline 3: student 2: decimal field \"-INF \" spells no number; it "
       "gives 0\n",
       "store.dat: 2 students, 2 findings\n"},
      {"NAN in any case",
       "2\nAlice Tan                FNAN  15\nBob Lim                  M+nan "
       "15\n",
       1,
       "line 2: student 1: decimal field \"NAN  \" spells no number; it gives "
       "0\nline 3: student 2: decimal field \"+nan \" spells no number; it "
       "gives 0\n",
       "store.dat: 2 students, 2 findings\n"},
      {"lines after the counted ones", "1\n" + kAlice + kBob + "\n" + kBob, 1,
       "line 3: the count says 1, but 3 student lines follow; 2 lines after "
       "the counted students, never read\n",
       "store.dat: 1 student, 1 finding\n"},
      {"several at once", "2\nAlice Tan                f1.6  15\n", 65,
       "line 2: student 1: sex \"f\" is neither M nor F; it is taken as "
       "female\nline 3: the count says 2, but 1 student line follows\n",
       "store.dat: 1 student, 2 findings\n"},
  };
  for (const Case& c : cases) {
    // The checks below are shared by all rows, so a failure could not be told apart by its line;
    // this adds the row's name to it.
    SCOPED_TRACE(c.what);
    // Made inside the loop, so that each row has its own; a results file left by one row would
    // fail the checks of the next.
    Scratch scratch;
    scratch.write("work/store.dat", c.roster);
    Run_options options;
    options.arguments = {"--check"};
    // Input that --check should never read. The last test gives a normal run the same two answers
    // for its one student, so a check that did ask would find answers waiting, and the files and
    // output compared below would show it.
    options.input = "9:00\n20\n";
    Run_result run = run_program(scratch, options);
    EXPECT_EQ(run.status, c.status);
    std::string err;
    // Puts the program's prefix before each expected line, so the rows need not repeat it. A line
    // counts only up to its LF: text after the last LF would be dropped, so every finding in a row
    // must end with one. An empty `err` makes no turn and expects empty error output.
    for (std::size_t start = 0, end;
         (end = c.err.find('\n', start)) != std::string::npos;
         start = end + 1) {
      // The length end + 1 - start takes the LF along: for a first line of 9 characters, start is
      // 0, end is 9 and 10 bytes are copied.
      err +=
          "fitness_update: store.dat: " + c.err.substr(start, end + 1 - start);
    }
    // Compared whole, so a finding too many, one said twice or two in the wrong order fails as
    // well as a missing one.
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(run.out, c.out);
    // Read back as bytes, because the rosters differ in just what a text read may hide: CR LF,
    // byte order marks and NUL bytes.
    EXPECT_EQ(scratch.read_bytes("work/store.dat"), c.roster);
    // Neither the results file nor its kept copy may appear, even for a clean roster that a run
    // could have used.
    EXPECT_FALSE(scratch.exists("work/stud_rec.dat"));
    EXPECT_FALSE(scratch.exists("work/stud_rec.dat~"));
  }
}

// A roster that cannot be read: no findings, no summary.
TEST(Check, RosterUnreadable) {
  // The rows hold what makes the roster unreadable, not its text, since a directory and a file
  // without permissions cannot be given as a string.
  struct Case {
    std::string what;
    // Called in the loop with that row's own Scratch, before the program starts. It returns void
    // because the fatal ASSERT_ macros can only stand in a function that returns nothing.
    std::function<void(const Scratch&)> arrange;
    bool unprivileged;  // so that permissions bind root too
    std::string err;    // "" where the system's text differs (Windows)
  };
  const Case cases[] = {
      {"a directory",
       [](const Scratch& scratch) {
         // A failure here returns from this lambda only; the loop still runs the program and
         // reports its own checks.
         ASSERT_TRUE(fs::create_directory(scratch.in_work("store.dat")));
       },
       false,
       platform::kWindows
           ? "fitness_update: store.dat: Is a folder, not a file\n"
           : "fitness_update: store.dat: Is a directory\n"},
#ifndef _WIN32
      {"no permission to read",
       [](const Scratch& scratch) {
         // A clean roster, so the missing permission is the one thing left to complain of.
         scratch.write("work/store.dat", "1\n" + kAlice);
         // Has to come after the write, as the file can no longer be opened by its owner once all
         // permissions are gone.
         fs::permissions(scratch.in_work("store.dat"), fs::perms::none);
       },
       true, "fitness_update: store.dat: Permission denied\n"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    c.arrange(scratch);
    Run_options options;
    options.arguments = {"--check"};
    // Root reads a file whatever its permission bits say, so the row needs another user then.
    // Anyone else is bound by them already, and could not switch users anyway.
    options.unprivileged = c.unprivileged && running_as_root();
    Run_result run = run_program(scratch, options);
    // Failing to start counts as a reason to skip only when a change of user was asked for;
    // otherwise it goes on to the status check and fails there. The skip ends the whole test, not
    // just this row, so rows added after this one would not run either.
    if (options.unprivileged && run.status == kCouldNotStart) {
      GTEST_SKIP() << "cannot run as an unprivileged user here";
    }
    // 66 is for a roster that could not be read, as against 65 in the table above, where it was
    // read and its contents would stop a run.
    EXPECT_EQ(run.status, 66);
    if (!c.err.empty()) {
      EXPECT_EQ(run.err, c.err);
    }
    // rfind from position 0 can match only at the very start, so this asks whether the output
    // begins with the prefix, whatever reason the system gives after it.
    EXPECT_EQ(run.err.rfind("fitness_update: store.dat: ", 0), 0u);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(scratch.exists("work/stud_rec.dat"));
  }
}

// Without store.dat the check ends as for an unreadable one, with 66 and no summary, but the
// message tells the user how to get a roster.
TEST(Check, NoRoster) {
  Scratch scratch;
  // Results without a roster: the check must neither take them for one nor touch them.
  scratch.write("work/stud_rec.dat", "kept\n");
  Run_options options;
  options.arguments = {"--check"};
  Run_result run = run_program(scratch, options);
  EXPECT_EQ(run.status, 66);
  EXPECT_EQ(run.out, "");
  // The message names the folder, which depends on this Scratch, so the expected text is completed
  // through in_folder rather than written out.
  EXPECT_EQ(run.err,
            in_folder("fitness_update: no store.dat in FOLDER; start the "
                      "program in the class folder that holds store.dat, or "
                      "make one from a spreadsheet with --import FILE.csv\n",
                      scratch));
  EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"), "kept\n");
}

// The normal run says none of this.
TEST(Check, TheRunPrintsNoWarnings) {
  Scratch scratch;
  // The same roster as the "lower-case m" row of the table, where --check ends with 1 and a
  // finding. Here the run must end with 0 and an empty error output, so a warning that slips from
  // the check into the normal run fails this test.
  scratch.write("work/store.dat", "1\nEvelyn Koh               m1e2  12\n");
  // No arguments, so this is the normal run; the input holds the two answers it asks for the one
  // student.
  Run_result run = run_program(scratch, "9:00\n20\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
}

}  // namespace
