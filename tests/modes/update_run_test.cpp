// End-to-end: the built program in a scratch directory, exact bytes of its
// standard output, standard error and "stud_rec.dat" (line ends as "\n"; on
// Windows the runner checks that each was the platform's).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "dialogue_texts.h"
#include "program_runner.h"

namespace {

namespace fs = std::filesystem;

const std::string kMaleQuestions = kMaleRun + kChinups + kSitups;
const std::string kFemaleQuestions = kFemaleRun + kSitups;

const std::string kAlice = "Alice Tan                F1.6  15\n";
const std::string kBob = "Bob Lim                  M12.5007\n";
const std::string kChandra = "Chandra Devi             F -2.5 3\n";
const std::string kAliceEcho = echo("Alice Tan                ", 'F');
const std::string kBobEcho = echo("Bob Lim                  ", 'M');
const std::string kChandraEcho = echo("Chandra Devi             ", 'F');
const std::string kBobResult = "Bob Lim                  M12.507 10:058 30\n";
const std::string kNotNumber = "fitness_update: ";

TEST(Program, MixedRun) {
  Scratch scratch;
  scratch.write("work/store.dat", "3\n" + kAlice + kBob + kChandra);
  Run_result run = run_program(scratch, "12:30\n25\n10:05\n8\n30\n13:45\n22\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, kStart + kAliceEcho + kFemaleQuestions + kBobEcho +
                         kMaleQuestions + kChandraEcho + kFemaleQuestions);
  // Alice comes before any male line: general notation. Chandra after Bob:
  // fixed notation with two decimals.
  EXPECT_EQ(scratch.read("work/stud_rec.dat"),
            "3\n"
            "Alice Tan                F1.6  1512:30  25\n"
            "Bob Lim                  M12.507 10:058 30\n"
            "Chandra Devi             F-2.503 13:45  22\n");
  EXPECT_EQ(scratch.read_bytes("work/store.dat"),
            "3\n" + kAlice + kBob + kChandra);
  EXPECT_FALSE(scratch.exists("work/stud_rec.dat~"));  // nothing to keep
}

TEST(Program, CountLine) {
  struct Case {
    std::string roster;
    std::string answers;
    std::string results;
    int students;
  };
  const std::string kAliceResult =
      "Alice Tan                F1.6  159:00   20\n";
  const Case cases[] = {
      {"0\n" + kAlice, "", "0\n", 0},
      {"-2\n" + kAlice, "", "-2\n", 0},
      {"+1\n" + kAlice, "9:00\n20\n", "1\n" + kAliceResult, 1},
      {"001\n" + kAlice, "9:00\n20\n", "1\n" + kAliceResult, 1},
      {"\n  \n\t1\n" + kAlice, "9:00\n20\n", "1\n" + kAliceResult, 1},
      {"1\r\n" + kAlice.substr(0, 33) + "\r\n", "9:00\r\n20\r\n",
       "1\n" + kAliceResult, 1},
      // A UTF-8 byte order mark before the count is skipped.
      {"\xEF\xBB\xBF"
       "1\r\n" +
           kAlice,
       "9:00\n20\n", "1\n" + kAliceResult, 1},
      // The one character after the count is dropped, whatever it is.
      {"1 " + kAlice, "9:00\n20\n", "1\n" + kAliceResult, 1},
      // Lines after the counted ones are never read.
      {"1\n" + kAlice + kBob + "junk\n", "9:00\n20\n", "1\n" + kAliceResult, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("roster \"" + c.roster + "\"");
    Scratch scratch;
    scratch.write("work/store.dat", c.roster);
    Run_result run = run_program(scratch, c.answers);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(scratch.read("work/stud_rec.dat"), c.results);
    std::string out = kStart;
    if (c.students == 1) {
      out += kAliceEcho;
      out += kFemaleQuestions;
    }
    EXPECT_EQ(run.out, out);
  }
}

TEST(Program, SexOtherThanCapitalMIsFemale) {
  Scratch scratch;
  scratch.write("work/store.dat",
                "3\n"
                "Bob Lim                  M1.6  15\n"
                "Lower Case               m1.6  15\n"
                "Blank                     1.6  15\n");
  Run_result run = run_program(scratch, "9:00\n8\n30\n9:10\n31\n9:20\n32\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            kStart + kBobEcho + kMaleQuestions +
                echo("Lower Case               ", 'm') + kFemaleQuestions +
                echo("Blank                    ", ' ') + kFemaleQuestions);
  EXPECT_EQ(scratch.read("work/stud_rec.dat"),
            "3\n"
            "Bob Lim                  M1.60 159:00 8 30\n"
            "Lower Case               m1.60 159:10   31\n"
            "Blank                     1.60 159:20   32\n");
}

TEST(Program, CrLfRosterAndAnswersGiveTheSameRun) {
  std::string roster = "2\n" + kBob + kAlice;
  std::string answers = "10:05\n8\n30\n\n25 \n";
  Scratch lf;
  lf.write("work/store.dat", roster);
  Run_result lf_run = run_program(lf, answers);
  auto crlf = [](std::string text) {
    for (std::size_t i = 0; (i = text.find('\n', i)) != std::string::npos;
         i += 2) {
      text.insert(i, 1, '\r');
    }
    return text;
  };
  Scratch cr;
  cr.write("work/store.dat", crlf(roster));
  Run_result cr_run = run_program(cr, crlf(answers));
  EXPECT_EQ(lf_run.status, 0);
  EXPECT_EQ(cr_run.status, 0);
  EXPECT_EQ(cr_run.out, lf_run.out);
  EXPECT_EQ(cr.read_bytes("work/stud_rec.dat"),
            lf.read_bytes("work/stud_rec.dat"));
  EXPECT_EQ(lf.read("work/stud_rec.dat"),
            "2\n"
            "Bob Lim                  M12.507 10:058 30\n"
            "Alice Tan                F1.60 15       25\n");
}

// The answers, as typed, for a male student (Bob) and then a female one
// (Alice): what is saved, what is said and how often each question is asked.
TEST(Program, Answers) {
  struct Case {
    std::string what;
    std::string answers;
    std::string bob;    // Bob's results line from column 34 on
    std::string alice;  // Alice's, from column 34 on
    std::string err;
    int chinup_prompts;
    int bob_situp_prompts;
    int alice_situp_prompts;
  };
  const Case cases[] = {
      {"plain", "10:05\n8\n30\n9:00\n20\n", "10:058 30", "9:00   20", "", 1, 1,
       1},
      {"type-ahead through a blank", "10:05\n8 30\n9:00\n20\n", "10:058 30",
       "9:00   20", "", 1, 1, 1},
      // A blank after a student's last answer does not hand an empty run time
      // to the next student.
      {"blank after the last answer", "10:05\n8\n30 \n9:00\n20\n", "10:058 30",
       "9:00   20", "", 1, 1, 1},
      {"empty lines before a count", "10:05\n\n\n8\n\n30\n9:00\n20\n",
       "10:058 30", "9:00   20", "", 1, 1, 1},
      {"sign, blanks and leading zeros", "10:05\n-  12\n007\n9:00\n20\n",
       "10:05-127 ", "9:00   20", "", 1, 1, 1},
      {"empty run time", "\n8\n30\n12:30.5\n20\n", "     8 30", "12:30.5  20",
       "", 1, 1, 1},
      // Not a whole number, or something stuck to one: asked again.
      {"a word", "10:05\nten\n8\n30\n9:00\nlots\n20\n", "10:058 30",
       "9:00   20",
       kNotNumber + "\"ten\" is not a whole number; type it again\n" +
           kNotNumber + "\"lots\" is not a whole number; type it again\n",
       2, 1, 2},
      {"letter O for zero", "10:05\n8\n1O\n10\n9:00\n20\n", "10:058 10",
       "9:00   20",
       kNotNumber + "\"1O\" is not a whole number (a letter O for a zero?); "
                    "type it again\n",
       1, 2, 1},
      {"run time at the chin-ups", "10:05\n10:05\n8\n30\n9:00\n20\n",
       "10:058 30", "9:00   20",
       kNotNumber + "\"10:05\" is not a whole number; type it again\n", 2, 1,
       1},
      {"12x", "10:05\n12x\n8\n30\n9:00\n20\n", "10:058 30", "9:00   20",
       kNotNumber + "\"12x\" is not a whole number; type it again\n", 2, 1, 1},
      {"a blank, then a word", "10:05\n12 x\n30\n9:00\n20\n", "10:051230",
       "9:00   20", kNotNumber + "\"x\" is not a whole number; type it again\n",
       1, 2, 1},
      {"out of range", "10:05\n99999999999\n8\n30\n9:00\n20\n", "10:058 30",
       "9:00   20",
       kNotNumber + "\"99999999999\" is out of range (-2147483648 to "
                    "2147483647); type it again\n",
       2, 1, 1},
  };
  const std::string roster = "2\n" + kBob + kAlice;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    scratch.write("work/store.dat", roster);
    Run_result run = run_program(scratch, c.answers);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, c.err);
    std::string out = kStart;
    out += kBobEcho;
    out += kMaleRun;
    for (int i = 0; i < c.chinup_prompts; ++i) out += kChinups;
    for (int i = 0; i < c.bob_situp_prompts; ++i) out += kSitups;
    out += kAliceEcho + kFemaleRun;
    for (int i = 0; i < c.alice_situp_prompts; ++i) out += kSitups;
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(scratch.read("work/stud_rec.dat"),
              "2\n"
              "Bob Lim                  M12.507 " +
                  c.bob + "\n" + "Alice Tan                F1.60 15" + c.alice +
                  "\n");
  }
}

// Runs that stop: one line on standard error, a documented status, and every
// complete results line kept.
TEST(Program, Stops) {
  struct Case {
    std::string what;
    std::string roster;  // empty: no store.dat at all
    std::string answers;
    int status;
    std::string err;
    std::string out;
    std::string results;
  };
  const std::string kOld = "2\nresults of an earlier run\n";
  const std::string kKept = "; the previous results are in stud_rec.dat~";
  const std::string kGoOn2 = "; run " + advised("fitness_update --resume") +
                             " to go on from student 2\n";
  const Case cases[] = {
      {"no roster", "", "", 66,
       "fitness_update: no store.dat in FOLDER; start the program in the "
       "class folder that holds store.dat, or make one from a spreadsheet "
       "with --import FILE.csv\n",
       kStart, kOld},
      // The rest of the count line is a whole student line: a later
      // mistake is named as it is.
      {"characters after the count, then a short line", "2x" + kBob + "short\n",
       "", 65,
       "fitness_update: store.dat: line 2: student 2: line shorter than 31 "
       "characters; nothing was changed\n",
       kStart, kOld},
      {"empty roster", "\n", "", 65,
       "fitness_update: store.dat: no student count in the file\n", kStart,
       kOld},
      {"count no number", "three\n" + kBob, "", 65,
       "fitness_update: store.dat: student count \"three\" is not a whole "
       "number\n",
       kStart, kOld},
      {"count out of range", "2147483648\n" + kBob, "", 65,
       "fitness_update: store.dat: student count \"2147483648\" is out of "
       "range (-2147483648 to 2147483647)\n",
       kStart, kOld},
      // A roster that would stop the run part way is refused before the
      // first question, and the results file stays as it was.
      {"roster ends early", "3\n" + kBob, "10:05\n8\n30\n", 65,
       "fitness_update: store.dat: line 3: the count says 3, but 1 student "
       "line follows; nothing was changed\n",
       kStart, kOld},
      {"count over one line", "2147483647\n" + kBob, "10:05\n8\n30\n", 65,
       "fitness_update: store.dat: line 3: the count says 2147483647, but 1 "
       "student line follows; nothing was changed\n",
       kStart, kOld},
      {"count without line end", "1", "", 65,
       "fitness_update: store.dat: line 1: the count says 1, but 0 student "
       "lines follow; nothing was changed\n",
       kStart, kOld},
      {"short line", "2\n" + kBob + "Short                    F1.6\n",
       "10:05\n8\n30\n", 65,
       "fitness_update: store.dat: line 3: student 2: line shorter than 31 "
       "characters; nothing was changed\n",
       kStart, kOld},
      {"empty line", "1\n\n" + kBob, "", 65,
       "fitness_update: store.dat: line 2: student 1: blank line; a run reads "
       "each line after the count as a student; nothing was changed\n",
       kStart, kOld},
      // Something after the count on its line: the message names the count
      // line, not the student.
      {"blank after the count", "3 \n" + kBob, "", 65,
       "fitness_update: store.dat: line 1: blanks after the count \"3 \"; the "
       "count must end its line, or a run reads the rest of it as student 1; "
       "nothing was changed\n",
       kStart, kOld},
      {"letter after the count", "1x\n" + kBob, "", 65,
       "fitness_update: store.dat: line 1: characters after the count "
       "\"1x\"; the count must end its line; nothing was changed\n",
       kStart, kOld},
      {"answers end at a run time", "2\n" + kBob + kAlice, "10:05\n8\n30\n", 1,
       "\nfitness_update: the answers ended before student 2 of 2 "
       "was complete; 1 student saved in stud_rec.dat" +
           kKept + "; run " + advised("fitness_update --resume") +
           " to go on from student 2\n",
       kStart + kBobEcho + kMaleQuestions + kAliceEcho + kFemaleRun,
       "2\n" + kBobResult},
      {"answers end at chin-ups", "1\n" + kBob, "10:05\n", 1,
       "\nfitness_update: the answers ended before student 1 of 1 "
       "was complete; 0 students saved in stud_rec.dat" +
           kKept + "\n",
       kStart + kBobEcho + kMaleRun + kChinups, "1\n"},
      {"answers end at sit-ups", "1\n" + kBob, "10:05\n8\n \n", 1,
       "\nfitness_update: the answers ended before student 1 of 1 "
       "was complete; 0 students saved in stud_rec.dat" +
           kKept + "\n",
       kStart + kBobEcho + kMaleQuestions, "1\n"},
      // Out of range at the very end: said before the stop.
      {"answers end in a number out of range", "1\n" + kBob,
       "10:05\n8\n99999999999", 1,
       kNotNumber +
           "\"99999999999\" is out of range (-2147483648 to 2147483647)\n"
           "\nfitness_update: the answers ended before student 1 of "
           "1 was complete; 0 students saved in stud_rec.dat" +
           kKept + "\n",
       kStart + kBobEcho + kMaleQuestions, "1\n"},
      {"last answer without line end", "1\n" + kBob, "10:05\n8\n30", 0, "",
       kStart + kBobEcho + kMaleQuestions, "1\n" + kBobResult},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    if (!c.roster.empty()) scratch.write("work/store.dat", c.roster);
    scratch.write("work/stud_rec.dat", kOld);
    Run_result run = run_program(scratch, c.answers);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, in_folder(c.err, scratch));
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(scratch.read("work/stud_rec.dat"), c.results);
  }
}

// The results of the run before are kept in "stud_rec.dat~", replacing an
// older copy, before "stud_rec.dat" is emptied.
TEST(Program, PreviousResultsAreKept) {
  struct Case {
    std::string what;
    std::string results;  // "stud_rec.dat" before the run; "-" for none
    std::string copy;     // "stud_rec.dat~" before the run; "-" for none
    std::string copy_after;
    // Numbered copies before the run ("stud_rec.dat.~N~" by N), and after.
    std::map<int, std::string> numbered;
    std::map<int, std::string> numbered_after;
  };
  const std::string kLastWeek = "9\nlast week's results, longer than these\n";
  const Case cases[] = {
      {"no results file", "-", "-", "-", {}, {}},
      {"an empty results file", "", "-", "-", {}, {}},
      {"a results file", kLastWeek, "-", kLastWeek, {}, {}},
      // An older copy is never overwritten: it moves on to a numbered name.
      {"an older copy is numbered",
       kLastWeek,
       "older copy\n",
       kLastWeek,
       {},
       {{1, "older copy\n"}}},
      {"numbered above the highest, gaps kept",
       kLastWeek,
       "older copy\n",
       kLastWeek,
       {{1, "first\n"}, {3, "third\n"}},
       {{1, "first\n"}, {3, "third\n"}, {4, "older copy\n"}}},
      {"a copy of the same bytes stays as it is",
       kLastWeek,
       kLastWeek,
       kLastWeek,
       {{2, "second\n"}},
       {{2, "second\n"}}},
      {"a copy that is a part of the file is numbered",
       kLastWeek,
       "9\nlast week's",
       kLastWeek,
       {},
       {{1, "9\nlast week's"}}},
      {"an empty file keeps an older copy",
       "",
       "older copy\n",
       "older copy\n",
       {},
       {}},
      // A file that holds no results (a start that saved nobody) never
      // replaces a copy that does.
      {"a count line alone keeps an older copy",
       "9\n",
       kLastWeek,
       kLastWeek,
       {},
       {}},
      {"a count line alone is not copied", "9\n", "-", "-", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    scratch.write("work/store.dat", "1\n" + kAlice);
    if (c.results != "-") scratch.write("work/stud_rec.dat", c.results);
    if (c.copy != "-") scratch.write("work/stud_rec.dat~", c.copy);
    for (const auto& [n, bytes] : c.numbered) {
      scratch.write("work/stud_rec.dat.~" + std::to_string(n) + "~", bytes);
    }
    Run_result run = run_program(scratch, "9:00\n20\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(scratch.read("work/stud_rec.dat"),
              "1\nAlice Tan                F1.6  159:00   20\n");
    if (c.copy_after == "-") {
      EXPECT_FALSE(scratch.exists("work/stud_rec.dat~"));
    } else {
      EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat~"), c.copy_after);
    }
    std::map<int, std::string> numbered_after;
    for (const auto& entry : fs::directory_iterator(scratch.work())) {
      std::string name = entry.path().filename().string();
      if (name.rfind("stud_rec.dat.~", 0) == 0) {
        numbered_after[std::stoi(name.substr(14))] =
            scratch.read_bytes("work/" + name);
      }
    }
    EXPECT_EQ(numbered_after, c.numbered_after);
    // No temporary file is left beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.work()), {}),
              (c.copy_after == "-" ? 2 : 3) +
                  static_cast<std::ptrdiff_t>(c.numbered_after.size()));
  }
}

#ifdef _WIN32
// Names there are one file whatever their case: a copy kept in capitals (by
// a copy from a memory stick, say) is moved on like any other, and numbered
// above the highest.
TEST(Program, PreviousResultsKeptInCapitals) {
  const std::string kLastWeek = "9\nlast week's results, longer than these\n";
  Scratch scratch;
  scratch.write("work/store.dat", "1\n" + kAlice);
  scratch.write("work/stud_rec.dat", kLastWeek);
  scratch.write("work/STUD_REC.DAT~", "older copy\n");
  scratch.write("work/STUD_REC.DAT.~3~", "third\n");
  Run_result run = run_program(scratch, "9:00\n20\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(scratch.read("work/stud_rec.dat"),
            "1\nAlice Tan                F1.6  159:00   20\n");
  EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat~"), kLastWeek);
  EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat.~3~"), "third\n");
  ASSERT_TRUE(scratch.exists("work/stud_rec.dat.~4~"));
  EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat.~4~"), "older copy\n");
}
#endif

#ifndef _WIN32
// The copy never gets wider permissions than the results file, and the
// results file keeps its own.
TEST(Program, PreviousResultsKeepTheirPermissions) {
  Scratch scratch;
  scratch.write("work/store.dat", "1\n" + kAlice);
  scratch.write("work/stud_rec.dat", "1\nold results\n");
  fs::permissions(scratch.in_work("stud_rec.dat"),
                  fs::perms::owner_read | fs::perms::owner_write);
  Run_result run = run_program(scratch, "9:00\n20\n");
  EXPECT_EQ(run.status, 0);
  auto mode = [&](const char* name) {
    return fs::status(scratch.in_work(name)).permissions() & fs::perms::all;
  };
  EXPECT_EQ(mode("stud_rec.dat~"),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(mode("stud_rec.dat"),
            fs::perms::owner_read | fs::perms::owner_write);
}

// A results file that is a link is written through it, where it leads.
TEST(Program, ResultsThroughALink) {
  Scratch scratch;
  scratch.write("work/store.dat", "1\n" + kAlice);
  scratch.write("elsewhere", "1\nold results\n");
  fs::create_symlink(scratch.root() + "/elsewhere",
                     scratch.in_work("stud_rec.dat"));
  Run_result run = run_program(scratch, "9:00\n20\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(fs::is_symlink(scratch.in_work("stud_rec.dat")));
  EXPECT_EQ(scratch.read("elsewhere"),
            "1\nAlice Tan                F1.6  159:00   20\n");
  EXPECT_EQ(scratch.read("work/stud_rec.dat~"), "1\nold results\n");
}

// A link to a file of another name in another folder: the teacher's own
// "NAME.new" beside it is never taken for a leftover, by a run or by
// --redo; a link to a kept copy is refused.
TEST(Program, ResultsThroughALinkLeaveTheTeachersFilesAlone) {
  Scratch scratch;
  scratch.write("work/store.dat", "1\n" + kAlice);
  fs::create_directory(scratch.root() + "/other");
  scratch.write("other/results.dat", "");
  scratch.write("other/results.dat.new", "the teacher's\n");
  fs::create_symlink(scratch.root() + "/other/results.dat",
                     scratch.in_work("stud_rec.dat"));
  EXPECT_EQ(run_program(scratch, "9:00\n20\n").status, 0);
  Run_options redo;
  redo.arguments = {"--redo", "1"};
  redo.input = "9:01\n20\n";
  Run_result redone = run_program(scratch, redo);
  EXPECT_EQ(redone.status, 0) << redone.err;
  EXPECT_EQ(scratch.read("other/results.dat"),
            "1\nAlice Tan                F1.6  159:01   20\n");
  EXPECT_EQ(scratch.read("other/results.dat.new"), "the teacher's\n");
  EXPECT_EQ(
      std::distance(fs::directory_iterator(scratch.root() + "/other"), {}), 2);

  for (const char* kept : {"store.dat~", "stud_rec.dat.~2~"}) {
    SCOPED_TRACE(kept);
    Scratch linked;
    linked.write("work/store.dat", "1\n" + kAlice);
    linked.write(std::string("work/") + kept, "kept\n");
    fs::create_symlink(kept, linked.in_work("stud_rec.dat"));
    Run_result run = run_program(linked, "9:00\n20\n");
    EXPECT_EQ(run.status, 73);
    EXPECT_EQ(run.err, std::string("fitness_update: stud_rec.dat: is the kept "
                                   "copy ") +
                           kept + " itself; nothing was changed\n");
    EXPECT_EQ(linked.read(std::string("work/") + kept), "kept\n");
  }
}
#endif

TEST(Program, RosterIsADirectory) {
  Scratch scratch;
  ASSERT_TRUE(fs::create_directory(scratch.in_work("store.dat")));
  scratch.write("work/stud_rec.dat", "old");
  Run_result run = run_program(scratch, "");
  EXPECT_EQ(run.status, 66);
#ifndef _WIN32
  EXPECT_EQ(run.err, "fitness_update: store.dat: Is a directory\n");
#endif
  EXPECT_EQ(run.out, kStart);
  EXPECT_EQ(scratch.read("work/stud_rec.dat"), "old");
}

TEST(Program, ResultsFileCannotBeCreated) {
  Scratch scratch;
  scratch.write("work/store.dat", "1\n" + kBob);
  ASSERT_TRUE(fs::create_directory(scratch.in_work("stud_rec.dat")));
  Run_result run = run_program(scratch, "10:05\n8\n30\n");
  EXPECT_EQ(run.status, 73);
#ifndef _WIN32
  EXPECT_EQ(run.err, "fitness_update: stud_rec.dat: Is a directory\n");
#endif
  EXPECT_EQ(run.out, kStart);  // nothing asked
}

#ifdef _WIN32
// A results file with the read-only attribute is not emptied.
TEST(Program, ResultsFileReadOnly) {
  Scratch scratch;
  scratch.write("work/store.dat", "1\n" + kBob);
  scratch.write("work/stud_rec.dat", "1\nold results\n");
  fs::permissions(scratch.in_work("stud_rec.dat"), fs::perms::owner_write,
                  fs::perm_options::remove);
  if (std::ofstream(scratch.in_work("stud_rec.dat"), std::ios::app)) {
    GTEST_SKIP() << "this system writes read-only files (wine run as root)";
  }
  Run_result run = run_program(scratch, "10:05\n8\n30\n");
  EXPECT_EQ(run.status, 73);
  EXPECT_EQ(run.err, "fitness_update: stud_rec.dat: Permission denied\n");
  EXPECT_EQ(run.out, kStart);
  EXPECT_EQ(scratch.read("work/stud_rec.dat"), "old\n");
}
#endif

#ifndef _WIN32
// No room for the count line's second byte (a file size limit, as a full
// disk: a device as stud_rec.dat is refused before it is written).
TEST(Program, DiskFull) {
  Scratch scratch;
  scratch.write("work/store.dat", "1\n" + kBob);
  Run_options options;
  options.input = "10:05\n8\n30\n";
  options.file_size_limit = 1;
  Run_result run = run_program(scratch, options);
  EXPECT_EQ(run.status, 74);
  EXPECT_EQ(run.err, "fitness_update: stud_rec.dat: File too large\n");
  EXPECT_EQ(run.out, kStart);
}

// The file fills up part way through the second results line: that line is
// taken back, the first stays, and the run stops before the third student
// is asked, whose answers would go nowhere.
TEST(Program, FileFillsUpInsideALine) {
  Scratch scratch;
  scratch.write("work/store.dat", "3\n" + kBob + kBob + kBob);
  Run_options options;
  options.input = "10:05\n8\n30\n10:05\n8\n30\n10:05\n8\n30\n";
  options.file_size_limit = 2 + 43 + 20;
  Run_result run = run_program(scratch, options);
  EXPECT_EQ(run.status, 74);
  // The stop says how many are saved and how to go on.
  EXPECT_EQ(run.err,
            "\nfitness_update: stud_rec.dat: File too large before student 2 "
            "of 3 was complete; 1 student saved in stud_rec.dat; run " +
                advised("fitness_update --resume") +
                " to go on from student 2\n");
  EXPECT_EQ(run.out,
            kStart + kBobEcho + kMaleQuestions + kBobEcho + kMaleQuestions);
  EXPECT_EQ(scratch.read("work/stud_rec.dat"), "3\n" + kBobResult);
}

// The same limit set by a shell's `ulimit -f`, which leaves SIGXFSZ at its
// default: the run still stops in its own words, not killed by the signal
// with a partial line and nothing said.
#ifndef _WIN32
TEST(Program, FileSizeLimitOfAShell) {
  Scratch scratch;
  scratch.write("work/store.dat", "3\n" + kBob + kBob + kBob);
  Run_options options;
  options.input = "10:05\n8\n30\n10:05\n8\n30\n10:05\n8\n30\n";
  options.file_size_limit = 2 + 43 + 20;
  options.file_size_signal = true;
  Run_result run = run_program(scratch, options);
  EXPECT_EQ(run.status, 74);
  EXPECT_EQ(run.err,
            "\nfitness_update: stud_rec.dat: File too large before student 2 "
            "of 3 was complete; 1 student saved in stud_rec.dat; run " +
                advised("fitness_update --resume") +
                " to go on from student 2\n");
  EXPECT_EQ(scratch.read("work/stud_rec.dat"), "3\n" + kBobResult);
}
#endif

// The dialogue sent to a full disk: the run goes on, its results count, and
// the failure is said once at the end.
TEST(Program, DialogueToAFullDisk) {
  Scratch scratch;
  scratch.write("work/store.dat", "1\n" + kBob);
  Run_options options;
  options.input = "10:05\n8\n30\n";
  options.stdout_path = "/dev/full";
  Run_result run = run_program(scratch, options);
  EXPECT_EQ(run.status, 74);
  EXPECT_EQ(run.err,
            "fitness_update: standard output: No space left on device\n");
  EXPECT_EQ(scratch.read("work/stud_rec.dat"), "1\n" + kBobResult);
}

// Started with standard input and output closed, the program must not take
// those descriptors for its files: the roster would be read as the answers
// and the dialogue written into the results.
TEST(Program, StandardInputAndOutputClosed) {
  Scratch scratch;
  std::string roster = "1\n" + kAlice;
  while (roster.size() < std::size_t{200} * 1000)
    roster += kBob;  // more than one block
  scratch.write("work/store.dat", roster);
  Run_options options;
  options.stdin_kind = Run_options::Stdin::kClosed;
  options.stdout_closed = true;
  Run_result run = run_program(scratch, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "\nfitness_update: the answers ended before student 1 of "
            "1 was complete; 0 students saved in stud_rec.dat\n");
  EXPECT_EQ(scratch.read("work/stud_rec.dat"), "1\n");
  EXPECT_EQ(scratch.read_bytes("work/store.dat"), roster);
}

// Standard input that cannot be read is said as such.
TEST(Program, StandardInputUnreadable) {
  Scratch scratch;
  scratch.write("work/store.dat", "1\n" + kAlice);
  fs::create_directory(scratch.root() + "/answers");
  Run_options options;
  options.stdin_path = scratch.root() + "/answers";
  Run_result run = run_program(scratch, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "\nfitness_update: the answers cannot be read (Is a "
            "directory) before student 1 of 1 was complete; 0 students saved "
            "in stud_rec.dat\n");
}
#endif

TEST(Program, StandardInputAtTheNullDeviceOrClosed) {
  for (auto kind :
       {Run_options::Stdin::kDevNull, Run_options::Stdin::kClosed}) {
    SCOPED_TRACE(kind == Run_options::Stdin::kClosed ? "closed" : "null");
    Scratch scratch;
    scratch.write("work/store.dat", "1\n" + kAlice);
    Run_options options;
    options.stdin_kind = kind;
    Run_result run = run_program(scratch, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "\nfitness_update: the answers ended before student 1 "
              "of 1 was complete; 0 students saved in stud_rec.dat\n");
    EXPECT_EQ(scratch.read("work/stud_rec.dat"), "1\n");
    EXPECT_EQ(scratch.read_bytes("work/store.dat"), "1\n" + kAlice);
  }
}

// The shipped example gives the shipped results.
TEST(Program, ShippedExample) {
  Scratch scratch;
  const std::string examples = FITNESS_UPDATE_EXAMPLES;
  std::string expected = file_bytes(examples + "/expected_stud_rec.dat");
  ASSERT_FALSE(expected.empty());
  scratch.write("work/store.dat", file_bytes(examples + "/store.dat"));
  Run_result run = run_program(scratch, file_bytes(examples + "/answers.txt"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"), native_lines(expected));
}

}  // namespace

namespace {

// --redo N with the built program: one line replaced where it stands, the
// kept copy untouched, whatever the platform's line end.
TEST(Program, RedoReplacesOneSavedLine) {
  Scratch scratch;
  scratch.write("work/store.dat", "2\n" + kAlice + kBob);
  scratch.write("work/stud_rec.dat~", "last week\n");
  ASSERT_EQ(run_program(scratch, "12:30\n25\n10:05\n8\n30\n").status, 0);
  ASSERT_TRUE(fs::remove(scratch.in_work("stud_rec.dat~")) ||
              !scratch.exists("work/stud_rec.dat~"));
  scratch.write("work/stud_rec.dat~", "last week\n");
  Run_options options;
  options.arguments = {"--redo", "1"};
  options.input = "12:30\n52\n";
  Run_result redo = run_program(scratch, options);
  EXPECT_EQ(redo.status, 0);
  EXPECT_EQ(redo.err, "");
  EXPECT_EQ(redo.out, kStart + "Saved now: run time 12:30, sit-ups 25\n" +
                          kAliceEcho + kFemaleRun + kSitups +
                          "\nStudent 1 \"Alice Tan\": sit-ups 25 is now 52 "
                          "(run time 12:30 as before).\n");
  EXPECT_EQ(scratch.read("work/stud_rec.dat"),
            "2\nAlice Tan                F1.6  1512:30  52\n" + kBobResult);
  EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat~"), "last week\n");
}

}  // namespace

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
namespace {

// Memory stays flat whatever the files' sizes: under an address-space limit
// far below their size, a run over large earlier results (copied to
// stud_rec.dat~), a --resume refusing them and a --check of a large roster
// all finish. (AddressSanitizer needs a vast address space of its own.)
TEST(Program, MemoryStaysFlatWithLargeFiles) {
  constexpr std::size_t kLarge = std::size_t{24} << 20;
  constexpr std::uint64_t kLimit = std::uint64_t{16} << 20;
  const std::string kLastWeek = "1\n" + std::string(kLarge, 'x') + "\n";
  struct Case {
    std::string what;
    std::vector<std::string> arguments;
    std::string roster;
    int status;
  };
  const Case cases[] = {
      {"a run over large earlier results", {}, "1\n" + kAlice, 0},
      {"--resume over another roster's large results",
       {"--resume"},
       "1\n" + kAlice,
       65},
      {"--check of a roster with a large line",
       {"--check"},
       "1\n" + kAlice.substr(0, 33) + std::string(kLarge, ' ') + "\n",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    scratch.write("work/store.dat", c.roster);
    scratch.write("work/stud_rec.dat", kLastWeek);
    Run_options options;
    options.arguments = c.arguments;
    options.input = "9:00\n20\n";
    options.memory_limit = kLimit;
    Run_result run = run_program(scratch, options);
    EXPECT_EQ(run.status, c.status) << run.err.substr(0, 200);
    if (c.arguments.empty()) {
      EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat~"), kLastWeek);
      EXPECT_EQ(scratch.read("work/stud_rec.dat"),
                "1\nAlice Tan                F1.6  159:00   20\n");
    }
  }
}

}  // namespace
#endif

namespace {

#ifndef _WIN32
// A results file that is a link leading nowhere yet: the run makes what it
// leads to, as writing through the link does, and keeps the link.
TEST(Program, ResultsThroughALinkToNothingYet) {
  Scratch scratch;
  scratch.write("work/store.dat", "1\n" + kAlice);
  fs::create_symlink("missing.dat", scratch.in_work("stud_rec.dat"));
  Run_result run = run_program(scratch, "9:00\n20\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(fs::is_symlink(scratch.in_work("stud_rec.dat")));
  EXPECT_EQ(scratch.read("work/missing.dat"),
            "1\nAlice Tan                F1.6  159:00   20\n");
}
#endif

// Temporaries that killed runs left behind are removed by the next run that
// holds the results file, --resume included.
TEST(Program, LeftoverTemporariesAreRemoved) {
  Scratch scratch;
  scratch.write("work/store.dat", "1\n" + kAlice);
  scratch.write("work/stud_rec.dat", "1\n");
  scratch.write("work/stud_rec.dat~.new", "a killed copy\n");
  scratch.write("work/stud_rec.dat.new", "a killed redo\n");
  Run_options options;
  options.arguments = {"--resume"};
  options.input = "9:00\n20\n";
  EXPECT_EQ(run_program(scratch, options).status, 0);
  EXPECT_FALSE(scratch.exists("work/stud_rec.dat~.new"));
  EXPECT_FALSE(scratch.exists("work/stud_rec.dat.new"));
  EXPECT_EQ(scratch.read("work/stud_rec.dat"),
            "1\nAlice Tan                F1.6  159:00   20\n");
}

#ifdef _WIN32
// stud_rec.dat open in another program that shares it for reading only (as
// Excel holds a file it shows): the run says so and changes nothing.
TEST(Program, ResultsOpenInAnotherProgram) {
  Scratch scratch;
  scratch.write("work/store.dat", "1\n" + kAlice);
  scratch.write("work/stud_rec.dat", "1\nlast week\n");
  HANDLE excel = CreateFileA(scratch.in_work("stud_rec.dat").c_str(),
                             GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                             nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(excel, INVALID_HANDLE_VALUE);
  Run_result run = run_program(scratch, "9:00\n20\n");
  CloseHandle(excel);
  EXPECT_EQ(run.status, 75);
  EXPECT_EQ(run.out, kStart);
  EXPECT_EQ(run.err,
            "fitness_update: stud_rec.dat: open in another program; close it "
            "there and start again; nothing was changed\n");
  EXPECT_EQ(scratch.read("work/stud_rec.dat"), "1\nlast week\n");
  EXPECT_FALSE(scratch.exists("work/stud_rec.dat~"));
}
#endif

}  // namespace

// A teacher's fortnight end to end: every order of three steps (a complete
// run, a run whose answers end after one student, --resume, --redo 1),
// after which every results file that ever held a results line is whole in
// the folder, as a file or as the start of the one that --resume or --redo
// went on with.
TEST(Program, AFortnightKeepsEveryResultsFile) {
  const std::string roster = "3\n" + kAlice + kBob + kChandra;
  auto answers = [](int day) {
    std::string s = std::to_string(10 + day);
    return "12:" + s + "\n25\n10:" + s + "\n8\n30\n13:" + s + "\n21\n";
  };
  struct Step {
    const char* name;
    std::vector<std::string> arguments;
    bool first_student_only;
  };
  const Step steps[] = {
      {"run", {}, false},
      {"run, input ends", {}, true},
      {"--resume", {"--resume"}, false},
      {"--redo 1", {"--redo", "1"}, true},
  };
  auto complete_lines = [](const std::string& bytes) {
    std::size_t end = bytes.rfind('\n');
    return end == std::string::npos ? std::string() : bytes.substr(0, end + 1);
  };
  for (const Step& a : steps) {
    for (const Step& b : steps) {
      for (const Step& c : steps) {
        SCOPED_TRACE(std::string(a.name) + ", " + b.name + ", " + c.name);
        Scratch scratch;
        scratch.write("work/store.dat", roster);
        std::vector<std::string> ever;
        int day = 0;
        for (const Step* step : {&a, &b, &c}) {
          std::string before =
              complete_lines(scratch.exists("work/stud_rec.dat")
                                 ? scratch.read_bytes("work/stud_rec.dat")
                                 : "");
          Run_options options;
          options.arguments = step->arguments;
          options.input = answers(++day);
          if (step->first_student_only) {
            options.input = options.input.substr(0, 9);  // "12:1d\n25\n"
          }
          (void)run_program(scratch, options);
          std::string after =
              complete_lines(scratch.exists("work/stud_rec.dat")
                                 ? scratch.read_bytes("work/stud_rec.dat")
                                 : "");
          if (after.find('\n') + 1 >= after.size()) continue;  // no results
          auto it = std::find(ever.begin(), ever.end(), before);
          if (!step->arguments.empty() && it != ever.end()) {
            *it = after;  // the same file, gone on with
          } else if (std::find(ever.begin(), ever.end(), after) == ever.end()) {
            ever.push_back(after);
          }
        }
        for (const std::string& kept : ever) {
          bool found = false;
          for (const auto& entry : fs::directory_iterator(scratch.work())) {
            std::string name = entry.path().filename().string();
            if (name == "store.dat") continue;
            found = found || scratch.read_bytes("work/" + name)
                                     .compare(0, kept.size(), kept) == 0;
          }
          EXPECT_TRUE(found) << "lost:\n" << kept;
        }
      }
    }
  }
}
