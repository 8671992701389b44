// The roster as a run reads it, on the test platform: the count line, the
// student lines in order, and each refusal with its status, file and reason.

#include "roster.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "failure_words.h"
#include "interrupt_ledger.h"
#include "platform.h"
#include "platform_memory.h"
#include "roster_mistakes.h"

namespace {

namespace memory = memory_platform;
using memory::Files;

// A failure as the program says it, changing nothing.
Step worded(const Outcome& outcome) {
  if (!outcome) return std::nullopt;
  return stop_of(*outcome, Interrupt_ledger());
}

// A failure as one line, for the failure messages: "(none)" for going on.
std::string said(const Outcome& outcome) {
  const Step step = worded(outcome);
  if (!step) return "(none)";
  return std::to_string(step->status) + " " + step->file + ": " + step->reason;
}

const std::string kBob = "Bob Lim                  M12.5007\n";
const std::string kAlice = "Alice Tan                F1.6  15\n";
const std::string kEvelyn = "Evelyn Koh               m1e2  12 extra\n";
const std::string kShort = "Daniel Ong               M.5\n";  // 28 characters
const std::string kNoNumber = "Chandra Devi             F12.5 \n";  // 31

void expect_stop(const Outcome& outcome, int status, const std::string& file,
                 const std::string& reason) {
  const Step step = worded(outcome);
  ASSERT_TRUE(step.has_value()) << "no stop; expected: " << reason;
  EXPECT_EQ(step->status, status);
  EXPECT_EQ(step->file, file);
  EXPECT_EQ(step->reason, reason);
  EXPECT_NE(step->said, Stop::Said::kWithProgress);
}

TEST(Roster, ReadsTheCountAndTheStudentsInOrder) {
  struct Student {
    std::string name;
    char sex;
    float decimal;
    std::int32_t integer;
  };
  const std::vector<Student> expected = {
      {"Bob Lim                  ", 'M', 12.5F, 7},
      {"Alice Tan                ", 'F', 1.6F, 15},
      {"Evelyn Koh               ", 'm', 100.0F, 12},
      {"Chandra Devi             ", 'F', 12.5F, 0},
  };
  struct Case {
    std::string what;
    std::string roster;
  };
  const Case cases[] = {
      {"line feeds", "4\n" + kBob + kAlice + kEvelyn + kNoNumber},
      {"CR LF and a byte order mark",
       "\xEF\xBB\xBF"
       "4\r\nBob Lim                  M12.5007\r\nAlice Tan                "
       "F1.6  15\r\nEvelyn Koh               m1e2  12 extra\r\nChandra Devi    "
       "         F12.5 \r\n"},
      {"a line after the counted ones, without its line end",
       "4\n" + kBob + kAlice + kEvelyn +
           "Chandra Devi             F12.5 \nnever read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memory::reset({{"store.dat", c.roster}}, {});
    Roster roster;
    ASSERT_EQ(said(roster.open()), "(none)");
    EXPECT_EQ(roster.count(), 4);
    EXPECT_GE(roster.descriptor(), 0);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE("student " + std::to_string(i + 1));
      Studrec record;
      ASSERT_EQ(
          said(roster.read_student(static_cast<std::int32_t>(i + 1), record)),
          "(none)");
      EXPECT_EQ(record.name, expected[i].name);
      EXPECT_EQ(record.sex, expected[i].sex);
      EXPECT_FLOAT_EQ(record.decimal_field, expected[i].decimal);
      EXPECT_EQ(record.integer_field, expected[i].integer);
    }
    roster.close();
    EXPECT_EQ(roster.descriptor(), -1);
    EXPECT_EQ(memory::files(), (Files{{"store.dat", c.roster}}));
  }
}

TEST(Roster, OpenRefuses) {
  struct Case {
    std::string what;
    std::optional<std::string> roster;  // none: no store.dat
    std::optional<memory::Fault> fault;
    bool locked = false;  // exclusively, by another
    int status;
    std::string reason;
  };
  const Case cases[] = {
      // A whole message, with the folder searched: it names no file first.
      {"no store.dat", std::nullopt, std::nullopt, false, 66,
       "no store.dat in /home/teacher/4B; start the program in the class "
       "folder that holds store.dat, or make one from a spreadsheet with "
       "--import FILE.csv"},
      {"an empty file", "", std::nullopt, false, 65,
       "no student count in the file"},
      {"blanks only", "  \n\n", std::nullopt, false, 65,
       "no student count in the file"},
      {"no number", "x3\n" + kBob, std::nullopt, false, 65,
       "student count \"x3\" is not a whole number"},
      {"a number too large", "99999999999\n" + kBob, std::nullopt, false, 65,
       "student count \"99999999999\" is out of range (-2147483648 to "
       "2147483647)"},
      {"UTF-16 with a byte order mark",
       std::string("\xFF\xFE"
                   "1\0\n\0",
                   6),
       std::nullopt, false, 65,
       "saved as UTF-16 (\"Unicode\"); save it as UTF-8 or ANSI text and run "
       "again"},
      {"UTF-16 without one",
       std::string("\0"
                   "1\0\n",
                   4),
       std::nullopt, false, 65,
       "saved as UTF-16 (\"Unicode\"); save it as UTF-8 or ANSI text and run "
       "again"},
      {"the first read fails", "1\n" + kBob,
       memory::Fault{memory::Call_name::kReadSome, "store.dat", 1, EIO}, false,
       66, "Input/output error"},
      {"the count's read fails", "1\n" + kBob,
       memory::Fault{memory::Call_name::kReadSome, "store.dat", 2, EIO}, false,
       66, "Input/output error"},
      {"the open fails", "1\n" + kBob,
       memory::Fault{memory::Call_name::kOpenForReading, "store.dat", 1,
                     EACCES},
       false, 66, "Permission denied"},
      {"the lock fails", "1\n" + kBob,
       memory::Fault{memory::Call_name::kLock, "store.dat", 1, ENOLCK}, false,
       66, "No locks available"},
      {"locked by an import", "1\n" + kBob, std::nullopt, true, 75,
       platform::kWindows
           ? "in use by another run of fitness_update (process 4321); nothing "
             "was changed"
           : "in use by another run of fitness_update (process 4321); nothing "
             "was changed; a run stopped with Ctrl-Z goes on with 'fg' in its "
             "terminal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Files files;
    if (c.roster) files["store.dat"] = *c.roster;
    memory::reset(files, {});
    if (c.fault) memory::add_fault(*c.fault);
    if (c.locked) memory::hold_lock("store.dat", /*exclusive=*/true);
    Roster roster;
    expect_stop(roster.open(), c.status, c.roster ? "store.dat" : "", c.reason);
    EXPECT_EQ(memory::files(), files);
  }
}

// A roster that another program empties or spoils after the check, before
// the run reads its students: the run's own read of the count line refuses
// it as open() does, instead of taking a roster of no students.
TEST(Roster, CheckBeforeRunRefusesACountLineSpoiledAfterTheCheck) {
  const std::string roster = "2\n" + kBob + kAlice;
  struct Case {
    std::string what;
    std::string rewritten;
    std::string reason;
  };
  const Case cases[] = {
      {"emptied", "", "no student count in the file"},
      {"blanks only", "  \n", "no student count in the file"},
      {"no number", "x2\n" + kBob + kAlice,
       "student count \"x2\" is not a whole number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The last seek on the roster starts the read that the run goes on with.
    memory::reset({{"store.dat", roster}}, {});
    {
      Roster roster_read;
      ASSERT_EQ(said(roster_read.open()), "(none)");
      ASSERT_EQ(said(check_before_run(roster_read)), "(none)");
    }
    const std::vector<std::int64_t> seeks =
        memory::calls_of(memory::Call_name::kSeek, "store.dat");
    ASSERT_FALSE(seeks.empty());
    memory::reset({{"store.dat", roster}}, {});
    memory::rewrite_after(seeks.back(), "store.dat", c.rewritten);
    Roster roster_read;
    ASSERT_EQ(said(roster_read.open()), "(none)");
    expect_stop(check_before_run(roster_read), 65, "store.dat", c.reason);
  }
}

// The message for a roster that is not there names the folder searched;
// in a ZIP's temporary folder on Windows, it says to extract the ZIP.
TEST(Roster, NoRosterNamesTheFolderAndWhatToDo) {
  struct Case {
    std::string folder;
    std::string expected;
  };
  const std::string kWhatToDo =
      "; start the program in the class folder that holds store.dat, or make "
      "one from a spreadsheet with --import FILE.csv";
  const std::string kExtract =
      "; this is a ZIP's temporary folder: extract the ZIP first (right-click "
      "it, Extract All), then start the program in the class folder that "
      "holds store.dat";
  const std::string kZip =
      "C:\\Users\\Ann\\AppData\\Local\\Temp\\Temp1_fitness_update.zip\\"
      "fitness_update";
  const Case cases[] = {
      {"C:\\Classes\\4B", "no store.dat in C:\\Classes\\4B" + kWhatToDo},
      {"/home/ann/4B", "no store.dat in /home/ann/4B" + kWhatToDo},
      {"", "no store.dat in the current folder" + kWhatToDo},
      {"C:\\Classes\\zip codes",
       "no store.dat in C:\\Classes\\zip codes" + kWhatToDo},
      {"C:\\Classes\\4B.zipped",
       "no store.dat in C:\\Classes\\4B.zipped" + kWhatToDo},
      {kZip,
       "no store.dat in " + kZip + (platform::kWindows ? kExtract : kWhatToDo)},
      {"C:\\Temp\\Temp2_Class.ZIP",
       "no store.dat in C:\\Temp\\Temp2_Class.ZIP" +
           (platform::kWindows ? kExtract : kWhatToDo)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(no_roster(c.folder), c.expected);
  }
}

// Another run's shared lock is no refusal: runs read the roster together.
TEST(Roster, SharesTheRosterWithAnotherRun) {
  memory::reset({{"store.dat", "1\n" + kBob}}, {});
  memory::hold_lock("store.dat", /*exclusive=*/false);
  Roster roster;
  ASSERT_EQ(said(roster.open()), "(none)");
  EXPECT_EQ(roster.count(), 1);
}

TEST(Roster, ReadStudentRefuses) {
  struct Case {
    std::string what;
    std::string roster;
    std::optional<memory::Fault> fault;
    std::int32_t stops_at;  // the student whose read stops
    int status;
    std::string reason;
  };
  const Case cases[] = {
      {"something after the count", "3 \n" + kBob + kAlice + kAlice,
       std::nullopt, 1, 65,
       "count line \"3 \": nothing may follow the count on its line"},
      {"a word after the count", "3 students\n" + kBob + kAlice + kAlice,
       std::nullopt, 1, 65,
       "count line \"3 \": nothing may follow the count on its line"},
      // The character after the count ends its line: a whole student line
      // after it is student 1, and only a short one names the count line.
      {"a short line after a student on the count line", "2 " + kBob + kShort,
       std::nullopt, 2, 65, "student 2 of 2: line shorter than 31 characters"},
      {"a line missing", "3\n" + kBob + kAlice, std::nullopt, 3, 65,
       "student 3 of 3: line missing, the roster ends early"},
      {"no student line at all", "2\n", std::nullopt, 1, 65,
       "student 1 of 2: line missing, the roster ends early"},
      {"a short line", "3\n" + kBob + kShort + kAlice, std::nullopt, 2, 65,
       "student 2 of 3: line shorter than 31 characters"},
      {"a short first line", "2\n" + kShort + kBob, std::nullopt, 1, 65,
       "student 1 of 2: line shorter than 31 characters"},
      {"an empty line", "2\n" + kBob + "\n" + kAlice, std::nullopt, 2, 65,
       "student 2 of 2: line shorter than 31 characters"},
      // The whole file comes in the count's read; the next one would find
      // its end.
      {"a read fails", "3\n" + kBob + kAlice,
       memory::Fault{memory::Call_name::kReadSome, "store.dat", 3, EIO}, 3, 66,
       "Input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memory::reset({{"store.dat", c.roster}}, {});
    if (c.fault) memory::add_fault(*c.fault);
    Roster roster;
    ASSERT_EQ(said(roster.open()), "(none)");
    Studrec record;
    for (std::int32_t student = 1; student < c.stops_at; ++student) {
      ASSERT_EQ(said(roster.read_student(student, record)), "(none)");
    }
    expect_stop(roster.read_student(c.stops_at, record), c.status, "store.dat",
                c.reason);
  }
}

// An import opens the roster to replace it: the folder's lock, then the
// roster's exclusive lock, held until close(); a missing roster is none.
TEST(Roster, OpenForReplacing) {
  for (bool there : {true, false}) {
    SCOPED_TRACE(there ? "a roster" : "no roster");
    Files files;
    if (there) files["store.dat"] = "1\n" + kBob;
    memory::reset(files, {});
    Roster old;
    ASSERT_EQ(said(old.open_for_replacing()), "(none)");
    EXPECT_EQ(old.missing(), !there);
    EXPECT_EQ(old.mode(), there ? 0644U : 0U);
    EXPECT_EQ(old.descriptor() >= 0, there);
    // Another import waits for the folder, a run for the roster.
    Roster other;
    expect_stop(other.open_for_replacing(), 75, "store.dat",
                "in use by another run of fitness_update; nothing was changed");
    if (there) {
      Roster run;
      EXPECT_EQ(worded(run.open()).value_or(Stop{}).status, 75);
      Roster check;
      EXPECT_EQ(said(check.open_unlocked()), "(none)");
    }
    old.close();
    EXPECT_EQ(said(other.open_for_replacing()), "(none)");
    EXPECT_EQ(memory::files(), files);
  }
}

TEST(Roster, OpenForReplacingRefuses) {
  struct Case {
    std::string what;
    std::optional<memory::Fault> fault;
    bool run = false;  // a run holds the roster
    int status;
    std::string reason;
  };
  const Case cases[] = {
      {"the folder's lock fails",
       memory::Fault{memory::Call_name::kFolderLockTake, "store.dat", 1,
                     EACCES},
       false, 73, "Permission denied; nothing was changed"},
      {"the open fails",
       memory::Fault{memory::Call_name::kOpenForReading, "store.dat", 1,
                     EACCES},
       false, 66, "Permission denied; nothing was changed"},
      {"the lock fails",
       memory::Fault{memory::Call_name::kLock, "store.dat", 1, ENOLCK}, false,
       66, "No locks available; nothing was changed"},
      {"its kind cannot be told",
       memory::Fault{memory::Call_name::kFileInfo, "store.dat", 1, EIO}, false,
       66, "Input/output error; nothing was changed"},
      {"a run holds it", std::nullopt, true, 75,
       platform::kWindows
           ? "in use by another run of fitness_update (process 4321); nothing "
             "was changed"
           : "in use by another run of fitness_update (process 4321); nothing "
             "was changed; a run stopped with Ctrl-Z goes on with 'fg' in its "
             "terminal"},
  };
  const Files files = {{"store.dat", "1\n" + kBob}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memory::reset(files, {});
    if (c.fault) memory::add_fault(*c.fault);
    if (c.run) memory::hold_lock("store.dat", /*exclusive=*/false);
    Roster old;
    expect_stop(old.open_for_replacing(), c.status, "store.dat", c.reason);
    EXPECT_EQ(memory::files(), files);
  }
}

// --check opens the roster without a lock and judges the count line itself:
// what it holds, where it ends and what follows the count.
TEST(Roster, OpenUnlockedReadsTheCountLine) {
  struct Case {
    std::string roster;
    std::size_t number;
    bool has_count;
    std::int32_t count;
    std::string taken;
    int after;
    std::string rest;
  };
  const Case cases[] = {
      {"3\n" + kBob, 1, true, 3, "3", '\n', ""},
      {"\xEF\xBB\xBF\r\n \n  +3 \n", 3, true, 3, "+3", ' ', ""},
      {"-\n5\n", 2, true, -5, "-\n5", '\n', ""},
      {"7", 1, true, 7, "7", Count_line::kNone, ""},
      {"003x\n", 1, true, 3, "003", 'x', ""},
      {"x3\n" + kBob, 1, false, 0, "", Count_line::kNone, "x3"},
      {"\n\n99999999999 pupils\n", 3, false, 0, "99999999999",
       Count_line::kNone, " pupils"},
      {"", 1, false, 0, "", Count_line::kNone, ""},
      {" \n\t\n", 3, false, 0, "", Count_line::kNone, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roster);
    memory::reset({{"store.dat", c.roster}}, {});
    // An import's lock does not keep a check out.
    memory::hold_lock("store.dat", /*exclusive=*/true);
    Roster roster;
    ASSERT_EQ(said(roster.open_unlocked()), "(none)");
    const Count_line& line = roster.count_line();
    EXPECT_EQ(line.number, c.number);
    EXPECT_EQ(line.has_count, c.has_count);
    EXPECT_EQ(line.count, c.count);
    EXPECT_EQ(line.taken, c.taken);
    EXPECT_EQ(line.after, c.after);
    EXPECT_EQ(line.rest, c.rest);
  }
}

// The lines after the count line, one at a time, each kept to its first
// bytes whatever its length.
TEST(Roster, NextLineKeepsTheFirstBytes) {
  const std::string kLong(300, 'a');
  memory::reset({{"store.dat", "2\r\n" + kLong + "\r\n\nlast"}}, {});
  Roster roster;
  ASSERT_EQ(said(roster.open()), "(none)");
  struct Expected {
    std::string start;
    std::size_t length;
    bool ended;
  };
  const Expected expected[] = {
      {std::string(128, 'a'), 300, true},
      {"", 0, true},
      {"last", 4, false},
  };
  Roster_line line;
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.start);
    ASSERT_TRUE(roster.next_line(line));
    EXPECT_EQ(line.start, e.start);
    EXPECT_EQ(line.length, e.length);
    EXPECT_EQ(line.ended, e.ended);
  }
  EXPECT_FALSE(roster.next_line(line));
  EXPECT_FALSE(roster.read_failed());
}

// Lines where the 64 KiB blocks of the roster's reads end: a line end on
// either side of a block's end, a CR LF split by one, a line longer than a
// block. After the count line "1\n", a line of 65533 bytes ends at the
// first block's last byte.
TEST(Roster, NextLineAcrossReadBlocks) {
  struct Expected {
    std::string start;
    std::size_t length;
    bool ended;
  };
  struct Case {
    std::string what;
    std::string roster;
    std::vector<Expected> lines;
  };
  const std::string kA128(128, 'a');
  const Case cases[] = {
      {"the line feed is a block's last byte",
       "1\n" + std::string(65533, 'a') + "\nnext",
       {{kA128, 65533, true}, {"next", 4, false}}},
      {"the line feed is the next block's first byte",
       "1\n" + std::string(65534, 'a') + "\nnext\n",
       {{kA128, 65534, true}, {"next", 4, true}}},
      {"a CR LF split by a block's end",
       "1\n" + std::string(65533, 'a') + "\r\nb\r\n",
       {{kA128, 65533, true}, {"b", 1, true}}},
      {"a lone CR at a block's end stays in its line",
       "1\n" + std::string(65533, 'a') + "\rb\n",
       {{kA128, 65535, true}}},
      {"a student line across a block's end",
       "1\n" + std::string(65529, 'a') + "\n" + kBob,
       {{kA128, 65529, true}, {"Bob Lim                  M12.5007", 33, true}}},
      {"a line longer than three blocks",
       "1\n" + std::string(200000, 'x') + "\nlast",
       {{std::string(128, 'x'), 200000, true}, {"last", 4, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memory::reset({{"store.dat", c.roster}}, {});
    Roster roster;
    ASSERT_EQ(said(roster.open()), "(none)");
    Roster_line line;
    for (const Expected& e : c.lines) {
      ASSERT_TRUE(roster.next_line(line));
      EXPECT_EQ(line.start, e.start);
      EXPECT_EQ(line.length, e.length);
      EXPECT_EQ(line.ended, e.ended);
    }
    EXPECT_FALSE(roster.next_line(line));
    EXPECT_FALSE(roster.read_failed());
  }
}

// skip_student_lines() takes plain student lines only, and stops before
// a line that next_line() must look at, wherever the read blocks end.
TEST(Roster, SkipStudentLinesStopsBeforeTheFirstLineToLookAt) {
  struct Case {
    std::string what;
    std::string lines;  // after the count line "9\n"
    std::size_t most;
    std::size_t taken;
    std::string next;  // the start of the line next_line() reads then
  };
  const std::string kAnn = "Ann Lee                  F1.6  15\n";
  const std::string k31 = std::string(31, 'x') + "\n";
  const std::string k30 = std::string(30, 'x') + "\n";
  const Case cases[] = {
      {"all plain", kBob + kAnn + kBob, 9, 3, "(end)"},
      {"no more than asked", kBob + kAnn + kBob, 2, 2, "Bob Lim"},
      {"none asked", kBob, 0, 0, "Bob Lim"},
      {"31 bytes is long enough", k31 + kBob, 9, 2, "(end)"},
      {"30 bytes is short", kBob + k30 + kBob, 9, 1, std::string(30, 'x')},
      {"an empty line", kBob + "\n" + kBob, 9, 1, ""},
      {"a line starting with a blank", kBob + " " + kAnn, 9, 1, " Ann Lee"},
      {"a line starting with a tab", kBob + "\t" + kAnn, 9, 1, "\tAnn Lee"},
      {"a last line without its line end",
       kBob + "Cai Wen                  F3    2", 9, 1, "Cai Wen"},
      {"a CR LF line", "Dee Tan                  F2.0  1\r\n" + kBob, 9, 2,
       "(end)"},
      {"a student line across a block's end",
       std::string(65531, 'a') + "\n" + kBob + kAnn, 9, 3, "(end)"},
      {"a line feed that is a block's last byte",
       std::string(65533, 'a') + "\n" + kBob, 9, 2, "(end)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memory::reset({{"store.dat", "9\n" + c.lines}}, {});
    Roster roster;
    ASSERT_EQ(said(roster.open()), "(none)");
    // Past a line across blocks, as the check goes on after next_line().
    std::size_t taken = roster.skip_student_lines(c.most);
    Roster_line line;
    if (taken < c.most && c.lines.size() > 65536 && roster.next_line(line)) {
      taken += 1 + roster.skip_student_lines(c.most - taken - 1);
    }
    EXPECT_EQ(taken, c.taken);
    std::string next = "(end)";
    if (roster.next_line(line)) {
      next = std::string(line.start.substr(0, c.next.size()));
    }
    EXPECT_EQ(next, c.next);
  }
}

// The short-line rule and the blank-line rule, at their boundaries.
TEST(Roster, LineRules) {
  struct Case {
    std::string start;
    std::size_t length;
    bool holds_fields;
    bool blank;
  };
  const Case cases[] = {
      {std::string(30, 'x'), 30, false, false},
      {std::string(31, 'x'), 31, true, false},
      {"", 0, false, true},
      {" \t ", 3, false, true},
      {std::string(128, ' '), 128, true, true},
      // Blanks beyond the bytes kept may hide something else.
      {std::string(128, ' '), 129, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " bytes");
    Roster_line line;
    line.start = c.start;
    line.length = c.length;
    EXPECT_EQ(line.holds_fields(), c.holds_fields);
    EXPECT_EQ(line.blank(), c.blank);
  }
}

}  // namespace
