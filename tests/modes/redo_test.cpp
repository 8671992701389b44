// --redo N on the test platform: one saved student asked again and that
// line replaced, every other byte as it was, whole or not at all.

#include "redo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "memory_run.h"
#include "message.h"
#include "platform_memory.h"
#include "update_run.h"

namespace {

// The folder separators of a path on Windows.
constexpr std::string_view kWindowsSeparators = "\\/:";

namespace memory = memory_platform;
using memory::Files;

// Asks student `student` again on the test platform as it stands.
Memory_outcome redo_now(std::int32_t student) {
  return run_at_console([student](Console& console) {
    return update_run(console, Run_request::one_again(student));
  });
}

struct Student {
  std::string line;     // the roster's line
  std::string answers;  // one run's answers
  std::string redone;   // the answers given to --redo
};

std::string roster_of(const std::vector<Student>& students) {
  std::string text = std::to_string(students.size()) + "\n";
  for (const Student& s : students) text += s.line;
  return text;
}

// Every answer line a chunk of its own: the operator types each.
std::vector<std::string> chunks(const std::string& answers) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < answers.size();) {
    std::size_t end = answers.find('\n', at);
    end = end == std::string::npos ? answers.size() : end + 1;
    out.push_back(answers.substr(at, end - at));
    at = end;
  }
  return out;
}

// The results file of one plain run with these answers.
std::string one_run(const std::string& roster, const std::string& answers) {
  Memory_outcome outcome =
      run_in_memory({{"store.dat", roster}}, chunks(answers));
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  return file_in(memory::files(), "stud_rec.dat");
}

const Student kBob = {"Bob Lim                  M12.5007\n", "10:05\n8\n30\n",
                      "10:15\n9\n31\n"};
const Student kDaniel = {"Daniel Ong               M.5   9\n", "9:58\n12\n31\n",
                         "9:50\n13\n32\n"};
const Student kAlice = {"Alice Tan                F1.6  15\n", "12:30\n25\n",
                        "12:30\n52\n"};
const Student kChandra = {"Chandra Devi             F12.5 3\n", "13:00\n21\n",
                          "13:05\n22\n"};
const Student kEvelyn = {"Evelyn Koh               m1e2  12\n", "11:11\n19\n",
                         "11:12\n18\n"};

// `text` with every "\n" made `line_end`.
std::string with_line_end(const std::string& text,
                          const std::string& line_end) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += line_end;
    } else {
      out += c;
    }
  }
  return out;
}

// For every student of a few rosters, a redo gives the file that one run
// with that student's new answers gives, byte for byte, in the line end of
// the file it replaces (a CR LF file made on Windows stays CR LF).
TEST(Redo, SameAsOneRunWithTheNewAnswers) {
  const std::vector<std::vector<Student>> rosters = {
      {kBob, kDaniel},                    // males only
      {kAlice, kChandra},                 // females only
      {kAlice, kBob, kEvelyn, kChandra},  // females before and after a male
      {kEvelyn, kDaniel, kAlice},         // a lower-case m is female
  };
  for (const auto& students : rosters) {
    const std::string roster = roster_of(students);
    std::string old_answers;
    for (const Student& s : students) old_answers += s.answers;
    const std::string lf_before = one_run(roster, old_answers);
    for (std::size_t n = 1; n <= students.size(); ++n) {
      std::string new_answers;
      for (std::size_t i = 0; i < students.size(); ++i) {
        new_answers += i + 1 == n ? students[i].redone : students[i].answers;
      }
      const std::string lf_expected = one_run(roster, new_answers);
      for (const std::string line_end : {"\n", "\r\n"}) {
        SCOPED_TRACE(roster + "student " + std::to_string(n) +
                     (line_end == "\n" ? ", LF" : ", CR LF"));
        const std::string before = with_line_end(lf_before, line_end);
        const std::string expected = with_line_end(lf_expected, line_end);
        memory::reset({{"store.dat", roster},
                       {"stud_rec.dat", before},
                       {"stud_rec.dat~", "last week\n"}},
                      chunks(students[n - 1].redone));
        Memory_outcome redone = redo_now(static_cast<std::int32_t>(n));
        EXPECT_EQ(redone.status, 0) << redone.err;
        EXPECT_EQ(redone.err, "");
        Files after = memory::files();
        EXPECT_EQ(file_in(after, "stud_rec.dat"), expected);
        EXPECT_EQ(file_in(after, "stud_rec.dat~"), "last week\n");
        EXPECT_EQ(memory::durable_files(), after);  // on the disk at status 0
      }
    }
  }
}

TEST(Redo, DialogueAndFile) {
  const std::string roster = roster_of({kAlice, kBob, kChandra});
  const std::string before =
      "3\n"
      "Alice Tan                F1.6  1512:30  25\n"
      "Bob Lim                  M12.507 10:058 30\n"
      "Chandra Devi             F12.503 13:00  21\n";
  memory::reset({{"store.dat", roster}, {"stud_rec.dat", before}},
                {"12:30\n", "52\n"});
  Memory_outcome redone = redo_now(1);
  EXPECT_EQ(redone.status, 0);
  EXPECT_EQ(
      redone.out,
      "after decclaration\\ \n"
      "Saved now: run time 12:30, sit-ups 25\n"
      "\nStudent: Alice Tan                 (F)\n"
      "2.4Km road run time in MM:SS (min ses forMAT) "
      "Enter no of situps in  1 minute :"
      "\nStudent 1 \"Alice Tan\": sit-ups 25 is now 52 (run time 12:30 as "
      "before).\n");
  EXPECT_EQ(file_in(memory::files(), "stud_rec.dat"),
            "3\n"
            "Alice Tan                F1.6  1512:30  52\n"
            "Bob Lim                  M12.507 10:058 30\n"
            "Chandra Devi             F12.503 13:00  21\n");
}

// The closing line names each result that changed and those that did not.
TEST(Redo, ClosingLineNamesTheChangedResults) {
  const std::string roster = roster_of({kAlice, kBob});
  const std::string before =
      "2\n"
      "Alice Tan                F1.6  1512:30  25\n"
      "Bob Lim                  M12.507 10:058 30\n";
  struct Case {
    std::int32_t student;
    std::string answers;
    std::string closing;
  };
  const Case cases[] = {
      {1, "12:30\n52\n",
       "Student 1 \"Alice Tan\": sit-ups 25 is now 52 (run time 12:30 as "
       "before)."},
      {1, "12:45\n25\n",
       "Student 1 \"Alice Tan\": run time 12:30 is now 12:45 (sit-ups 25 as "
       "before)."},
      {1, "12:30\n25\n",
       "Student 1 \"Alice Tan\": nothing changed (run time 12:30, sit-ups 25 "
       "as before)."},
      {1, "\n25\n",
       "Student 1 \"Alice Tan\": run time 12:30 is now \"\" (sit-ups 25 as "
       "before)."},
      {2, "10:15\n9\n130\n",
       "Student 2 \"Bob Lim\": run time 10:05 is now 10:15, chin-ups 8 is now "
       "9, sit-ups 30 is now 130."},
      {2, "10:05\n8\n31\n",
       "Student 2 \"Bob Lim\": sit-ups 30 is now 31 (run time 10:05, chin-ups "
       "8 as before)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    memory::reset({{"store.dat", roster}, {"stud_rec.dat", before}},
                  chunks(c.answers));
    Memory_outcome redone = redo_now(c.student);
    EXPECT_EQ(redone.status, 0) << redone.err;
    std::size_t last = redone.out.rfind("\nStudent ");
    ASSERT_NE(last, std::string::npos) << redone.out;
    EXPECT_EQ(redone.out.substr(last + 1), c.closing + "\n");
  }
}

// --redo reads a saved line as --list does: a value wider than its column,
// a count of three digits or a value holding a blank is said as --list shows
// it, and where the line does not split one way only, the fields from there
// on are named together with the saved text.
TEST(Redo, SavedLineReadAsListReadsIt) {
  const std::string roster = roster_of({kBob, kAlice});
  const std::string kBobColumns = "Bob Lim                  M12.507 ";
  const std::string kAliceColumns = "Alice Tan                F1.60 15";
  struct Case {
    std::int32_t student;
    std::string results;  // after the student's roster columns
    std::string answers;
    std::string listed;  // --list's run time, chin-ups and sit-ups columns
    std::string saved_now;
    std::string closing;
  };
  const Case cases[] = {
      {1, "12:30.51020", "9:58\n5\n6\n", "12:30.51020",
       "run time, chin-ups and sit-ups \"12:30.51020\"",
       "run time, chin-ups and sit-ups \"12:30.51020\" are now 9:58, 5 and "
       "6."},
      {1, "10:0010110", "10:00\n101\n10\n", "10:00     10110",
       "run time 10:00, chin-ups and sit-ups \"10110\"",
       "chin-ups and sit-ups \"10110\" are now 101 and 10 (run time 10:00 as "
       "before)."},
      {1, "10:001005 ", "10:00\n100\n6\n", "10:00     100       5",
       "run time 10:00, chin-ups 100, sit-ups 5",
       "sit-ups 5 is now 6 (run time 10:00, chin-ups 100 as before)."},
      {1, "12:3458 25", "12:34\n8\n25\n", "12:345    8         25",
       "run time 12:345, chin-ups 8, sit-ups 25",
       "run time 12:345 is now 12:34 (chin-ups 8, sit-ups 25 as before)."},
      {2, "10:00  100", "10:00\n100\n", "10:00               100",
       "run time 10:00, sit-ups 100",
       "nothing changed (run time 10:00, sit-ups 100 as before)."},
      {2, "12 30  25", "12:30\n25\n", "12 30               25",
       "run time \"12 30\", sit-ups 25",
       "run time \"12 30\" is now 12:30 (sit-ups 25 as before)."},
      {2, "       25", "12:30\n25\n", "                    25",
       "run time \"\", sit-ups 25",
       "run time \"\" is now 12:30 (sit-ups 25 as before)."},
      // Counts of one digit and of more than their columns hold; a tab and
      // a control byte in a saved value, escaped as --list shows them.
      {2, "12:30  5 ", "12:30\n5\n", "12:30               5",
       "run time 12:30, sit-ups 5",
       "nothing changed (run time 12:30, sit-ups 5 as before)."},
      {2, "12:30  1000", "12:30\n25\n", "12:30               1000",
       "run time 12:30, sit-ups 1000",
       "sit-ups 1000 is now 25 (run time 12:30 as before)."},
      {2, "12\t30  25", "12:30\n25\n", "12\\t30              25",
       "run time \"12\\t30\", sit-ups 25",
       "run time \"12\\t30\" is now 12:30 (sit-ups 25 as before)."},
      {2, "12:3\x01  25", "12:30\n25\n", "12:3\\x01            25",
       "run time \"12:3\\x01\", sit-ups 25",
       "run time \"12:3\\x01\" is now 12:30 (sit-ups 25 as before)."},
      {1, "10:005 5 ", "10:00\n5\n5\n", "10:00     5         5",
       "run time 10:00, chin-ups 5, sit-ups 5",
       "nothing changed (run time 10:00, chin-ups 5, sit-ups 5 as before)."},
      {1, "10:00100100", "10:00\n100\n100\n", "10:00     100       100",
       "run time 10:00, chin-ups 100, sit-ups 100",
       "nothing changed (run time 10:00, chin-ups 100, sit-ups 100 as "
       "before)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.results);
    std::string before = "2\n";
    before.append(kBobColumns)
        .append(c.student == 1 ? c.results : "10:058 30")
        .append("\n")
        .append(kAliceColumns)
        .append(c.student == 2 ? c.results : "12:30  25")
        .append("\n");
    memory::reset({{"store.dat", roster}, {"stud_rec.dat", before}}, {});
    Memory_outcome listed = run_now({"--list"});
    const std::string row_start =
        "  " + std::to_string(c.student) + "  " +
        (c.student == 1 ? "Bob Lim                    M    12.50    07     "
                        : "Alice Tan                  F    1.6      15     ");
    std::size_t row = listed.out.find(row_start);
    ASSERT_NE(row, std::string::npos) << listed.out;
    row += row_start.size();
    EXPECT_EQ(listed.out.substr(row, listed.out.find('\n', row) - row),
              c.listed);

    memory::reset({{"store.dat", roster}, {"stud_rec.dat", before}},
                  chunks(c.answers));
    Memory_outcome redone = redo_now(c.student);
    EXPECT_EQ(redone.status, 0) << redone.err;
    const std::string saved_now = "Saved now: " + c.saved_now + "\n";
    EXPECT_NE(redone.out.find(saved_now), std::string::npos) << redone.out;
    std::size_t last = redone.out.rfind("\nStudent ");
    ASSERT_NE(last, std::string::npos) << redone.out;
    EXPECT_EQ(redone.out.substr(redone.out.find(": ", last) + 2),
              c.closing + "\n");
  }
}

// Refusals and stops cut short: each changes nothing.
TEST(Redo, RefusalsAndStopsChangeNothing) {
  const std::string roster = roster_of({kAlice, kBob, kChandra});
  const std::string two_saved =
      "3\n"
      "Alice Tan                F1.6  1512:30  25\n"
      "Bob Lim                  M12.507 10:058 30\n";
  struct Case {
    std::string what;
    std::string results;  // "-" for none
    std::int32_t student;
    std::vector<std::string> answers;
    std::optional<memory::Fault> fault;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"a student past the count",
       two_saved,
       4,
       {},
       {},
       64,
       "fitness_update: store.dat: --redo 4: there is no student 4; the "
       "roster has 3 students\n"},
      {"a student not saved yet",
       two_saved,
       3,
       {},
       {},
       65,
       "fitness_update: stud_rec.dat: student 3 is not saved yet; run "
       "'fitness_update --resume' to go on from student 3\n"},
      {"another roster's results",
       "3\nAlicia Tan               F1.6  1512:30  25\n",
       1,
       {},
       {},
       65,
       "fitness_update: stud_rec.dat: line 2: columns 1-25 hold \"Alicia "
       "Tan\" where store.dat's student 1 \"Alice Tan\" has \"Alice Tan\"; "
       "nothing was changed; to start again, run without --redo (the current "
       "stud_rec.dat is kept as stud_rec.dat~)\n"},
      {"no results file",
       "-",
       1,
       {},
       {},
       66,
       "fitness_update: stud_rec.dat: No such file or directory\n"},
      {"the answers end",
       two_saved,
       2,
       {"10:05\n"},
       {},
       1,
       "\nfitness_update: the answers ended before student 2 of 3 "
       "was asked again; stud_rec.dat was not changed\n"},
      // The new file is made, and the lines before the student's written,
      // before the question: a full disk or a folder that cannot be
      // written stops the redo before anything is asked.
      {"the new file cannot be written before the question",
       two_saved,
       2,
       {"10:05\n", "8\n", "30\n"},
       memory::Fault{memory::Call_name::kWriteSome, "stud_rec.dat.new", 1,
                     ENOSPC},
       73,
       "fitness_update: stud_rec.dat: No space left on device; stud_rec.dat "
       "was not changed\n"},
      {"the new file cannot be made",
       two_saved,
       2,
       {"10:05\n", "8\n", "30\n"},
       memory::Fault{memory::Call_name::kCreateExclusive, "stud_rec.dat.new", 1,
                     EACCES},
       73,
       "fitness_update: stud_rec.dat: Permission denied; stud_rec.dat was not "
       "changed\n"},
      {"the new file cannot be written after the question",
       two_saved,
       2,
       {"10:05\n", "8\n", "30\n"},
       memory::Fault{memory::Call_name::kWriteSome, "stud_rec.dat.new", 2,
                     ENOSPC},
       74,
       "\nfitness_update: stud_rec.dat: No space left on device; stud_rec.dat "
       "was not changed\n"},
      {"the rename fails",
       two_saved,
       2,
       {"10:05\n", "8\n", "30\n"},
       memory::Fault{memory::Call_name::kRenameReplacing, "stud_rec.dat", 1,
                     EACCES},
       74,
       "\nfitness_update: stud_rec.dat: Permission denied; stud_rec.dat was "
       "not "
       "changed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Files files = {{"store.dat", roster}, {"stud_rec.dat~", "last week\n"}};
    if (c.results != "-") files["stud_rec.dat"] = c.results;
    memory::reset(files, c.answers);
    if (c.fault) memory::add_fault(*c.fault);
    Memory_outcome outcome = redo_now(c.student);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(memory::files(), files);  // no temporary, nothing changed
  }
}

TEST(Redo, InterruptedChangesNothingAndSaysSo) {
  const std::string roster = roster_of({kAlice, kBob});
  const std::string before =
      "2\n"
      "Alice Tan                F1.6  1512:30  25\n"
      "Bob Lim                  M12.507 10:058 30\n";
  const std::string redone =
      "2\n"
      "Alice Tan                F1.6  1512:30  25\n"
      "Bob Lim                  M12.507 10:059 31\n";
  const Files files = {{"store.dat", roster}, {"stud_rec.dat", before}};
  const std::vector<std::string> redo = {"--redo", "2"};
  memory::reset(files, {"10:05\n", "9\n", "31\n"});
  EXPECT_EQ(run_now(redo).status, 0);
  const std::int64_t total = memory::calls();
  int unchanged = 0;
  int replaced = 0;
  for (std::int64_t call = 1; call <= total; ++call) {
    SCOPED_TRACE("interrupt after call " + std::to_string(call) + ", " +
                 memory::trace()[static_cast<std::size_t>(call - 1)]);
    memory::reset(files, {"10:05\n", "9\n", "31\n"});
    memory::interrupt_after(call);
    (void)run_now(redo);
    std::string line = memory::interrupt_line();
    if (line.empty()) {  // before the handlers, or after them
      const Files done = {{"store.dat", roster}, {"stud_rec.dat", redone}};
      EXPECT_TRUE(memory::files() == files || memory::files() == done);
      continue;
    }
    std::string results = file_in(memory::files(), "stud_rec.dat");
    EXPECT_TRUE(results == before || results == redone) << results;
    ++(results == before ? unchanged : replaced);
    EXPECT_EQ(file_in(memory::files(), "stud_rec.dat.new"), "(none)");
    EXPECT_EQ(memory::files().size(), 2U);  // no temporary, no copy
    const char* said = results == before
                           ? "before student 2 of 2 was asked again; "
                             "stud_rec.dat was not changed"
                           : "after student 2 of 2 was asked again; "
                             "stud_rec.dat holds the new results";
    EXPECT_NE(line.find(said), std::string::npos) << line;
  }
  EXPECT_GT(unchanged, 0);
  EXPECT_GT(replaced, 0);
}

// A crash at any moment leaves the whole old file or the whole new one on
// the disk, and the next --redo removes any temporary the crash left.
TEST(Redo, CrashAfterEveryCall) {
  const std::string roster = roster_of({kAlice, kBob});
  const std::string before =
      "2\n"
      "Alice Tan                F1.6  1512:30  25\n"
      "Bob Lim                  M12.507 10:058 30\n";
  const std::string after =
      "2\n"
      "Alice Tan                F1.6  1512:30  25\n"
      "Bob Lim                  M12.507 10:159 31\n";
  const Files files = {{"store.dat", roster}, {"stud_rec.dat", before}};
  const std::vector<std::string> answers = {"10:15\n", "9\n", "31\n"};
  const std::vector<std::string> redo = {"--redo", "2"};
  memory::reset(files, answers);
  EXPECT_EQ(run_now(redo).status, 0);
  EXPECT_EQ(file_in(memory::files(), "stud_rec.dat"), after);
  const std::int64_t total = memory::calls();
  int old_kept = 0;
  int new_kept = 0;
  for (std::int64_t call = 1; call <= total; ++call) {
    SCOPED_TRACE("crash after call " + std::to_string(call) + ", " +
                 memory::trace()[static_cast<std::size_t>(call - 1)]);
    memory::reset(files, answers);
    memory::crash_after(call);
    (void)run_now(redo);
    Files durable = memory::durable_files();
    std::string kept = file_in(durable, "stud_rec.dat");
    EXPECT_TRUE(kept == before || kept == after) << kept;
    ++(kept == before ? old_kept : new_kept);
    EXPECT_EQ(file_in(durable, "store.dat"), roster);
    Memory_outcome again = run_in_memory(durable, answers, redo);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(memory::files(),
              (Files{{"store.dat", roster}, {"stud_rec.dat", after}}));
  }
  EXPECT_GT(old_kept, 0);
  EXPECT_GT(new_kept, 0);
}

// Another program replaces stud_rec.dat while the redo asks (an editor that
// saves by renaming a new file over it, with a correction of its own): the
// redo's rename must not throw that file away unseen; it stays, and the
// redone file is kept whole under the next numbered name.
TEST(Redo, AFileReplacedWhileAskingIsNotOverwritten) {
  const std::string roster = roster_of({kAlice, kBob});
  const std::string before =
      "2\n"
      "Alice Tan                F1.6  1512:30  25\n"
      "Bob Lim                  M12.507 10:058 30\n";
  const std::string edited =
      "2\n"
      "Alice Tan                F1.6  1512:30  25\n"
      "Bob Lim                  M12.507 10:058 99\n";
  memory::reset({{"store.dat", roster}, {"stud_rec.dat", before}},
                {"12:45\n", "25\n"});
  memory::replace_at_wait(1, "stud_rec.dat", edited);  // before the sit-ups
  Memory_outcome redone = redo_now(1);
  EXPECT_EQ(redone.status, 74);
  EXPECT_EQ(redone.err,
            "\nfitness_update: stud_rec.dat: was replaced by another program "
            "while the student was asked; it stays as that program left it, "
            "and the redone file is saved whole in stud_rec.dat.~1~\n");
  EXPECT_EQ(file_in(memory::files(), "stud_rec.dat"), edited);
  EXPECT_EQ(file_in(memory::files(), "stud_rec.dat.~1~"),
            "2\n"
            "Alice Tan                F1.6  1512:45  25\n"
            "Bob Lim                  M12.507 10:058 30\n");
}

// The same under a crash after every call: the editor's file is never
// lost, and a numbered copy on the disk is the whole redone file.
TEST(Redo, AFileReplacedWhileAskingSurvivesACrashAfterEveryCall) {
  const std::string roster = roster_of({kAlice, kBob});
  const std::string before =
      "2\n"
      "Alice Tan                F1.6  1512:30  25\n"
      "Bob Lim                  M12.507 10:058 30\n";
  const std::string edited =
      "2\n"
      "Alice Tan                F1.6  1512:30  25\n"
      "Bob Lim                  M12.507 10:058 99\n";
  const std::string redone =
      "2\n"
      "Alice Tan                F1.6  1512:45  25\n"
      "Bob Lim                  M12.507 10:058 30\n";
  const Files files = {{"store.dat", roster}, {"stud_rec.dat", before}};
  const std::vector<std::string> answers = {"12:45\n", "25\n"};
  memory::reset(files, answers);
  memory::replace_at_wait(1, "stud_rec.dat", edited);
  EXPECT_EQ(redo_now(1).status, 74);
  const std::int64_t total = memory::calls();
  int copies = 0;
  for (std::int64_t call = 1; call <= total; ++call) {
    memory::reset(files, answers);
    memory::replace_at_wait(1, "stud_rec.dat", edited);
    memory::crash_after(call);
    (void)redo_now(1);
    SCOPED_TRACE("crash after call " + std::to_string(call) + ", " +
                 memory::trace()[static_cast<std::size_t>(call - 1)]);
    Files durable = memory::durable_files();
    std::string results = file_in(durable, "stud_rec.dat");
    EXPECT_TRUE(results == before || results == edited) << results;
    std::string copy = file_in(durable, "stud_rec.dat.~1~");
    if (copy != "(none)") {
      EXPECT_EQ(copy, redone);
      ++copies;
    }
  }
  EXPECT_GT(copies, 0);
}

// A student not saved yet: the advice to go on is the one every stop
// gives, as the desk needs it typed.
TEST(Redo, NotSavedYetAdvisesAsStarted) {
  struct Case {
    std::string program;
    Desk desk;
    std::string err;
  };
  const Case cases[] = {
      {"fitness_update", Desk{},
       "fitness_update: stud_rec.dat: student 3 is not saved yet; run "
       "'fitness_update --resume' to go on from student 3\n"},
      {"C:\\fitness_update\\fitness_update.exe",
       Desk{true, false, "", kWindowsSeparators},
       "fitness_update: stud_rec.dat: student 3 is not saved yet; run "
       "C:\\fitness_update\\fitness_update.exe --resume to go on from "
       "student 3\n"},
      {"C:\\4B\\fitness_update.exe",
       Desk{true, true, "C:\\4B", kWindowsSeparators},
       "fitness_update: stud_rec.dat: student 3 is not saved yet; start "
       "fitness_update.exe again to go on from student 3\n"},
  };
  const memory::Files files = {
      {"store.dat", roster_of({kAlice, kBob, kChandra})},
      {"stud_rec.dat",
       "3\n"
       "Alice Tan                F1.6  1512:30  25\n"
       "Bob Lim                  M12.507 10:058 30\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    set_started_as(c.program, c.desk);
    memory::reset(files, {});
    Memory_outcome redone = redo_now(3);
    EXPECT_EQ(redone.status, 65);
    EXPECT_EQ(redone.err, c.err);
    EXPECT_EQ(memory::files(), files);
  }
  set_started_as("fitness_update", Desk{});
}

}  // namespace
