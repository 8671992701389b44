// End-to-end: a teacher's term in one class folder, on the real platform:
// three weeks of runs, last week on screen and in a spreadsheet, a name
// corrected and a student added through --import, a week brought back.
// After every step every results file that ever held a line is whole in
// the folder, and --history lists it.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>
#endif

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "class_files.h"
#include "program_runner.h"

namespace {

// Drives the program by its command line alone and compares exit status, messages and file bytes.
// The fixture builds each test's folder by running the program once per week, so the numbered
// copies come from its own rotation and are not written by hand. `answers(week)` is the input of
// one run and `results(week)` the exact file that run must leave, so a file's content identifies
// its week whatever its name has become. Tests end by looking for all three weeks by content,
// which catches a step that overwrites or drops a copy. The roster below is the one those expected
// bytes are built on, so the two must change together.
const std::string kRoster = "2\n" + student_line("Ann Lee", "F1.6  15") +
                            student_line("Bob Lim", "M12.5 7 ");
// One week's answers and the results file they give, told apart by the
// week.
std::string answers(int week) {
  // The week goes into the seconds: week 1 gives 12:11 and 10:11, week 3 gives 12:13 and 10:13.
  // Adding 10 keeps two digits, which the fixed-width run time field needs; weeks above 49 would
  // pass 59 seconds.
  const std::string seconds = std::to_string(10 + week);
  // The answers follow the order of the prompts: Ann's run time and sit-ups, then Bob's run time,
  // chin-ups and sit-ups. Ann has one answer fewer because a student marked F is not asked for
  // chin-ups.
  return "12:" + seconds + "\n30\n10:" + seconds + "\n8\n30\n";
}
// Its bytes as the program writes them, in the platform's line ends.
std::string results(int week) {
  // Must use the same formula as `answers()`, or no run could match its expected file.
  const std::string seconds = std::to_string(10 + week);
  // The fields stand side by side without separators. For week 1 Ann's line ends in "F1.6  1512:11
  // 30": decimal "1.6  ", whole number "15", run time "12:11", two blanks for the chin-ups she has
  // none of, sit-ups "30". Bob's 12.5 of the roster is saved as 12.50, filling its five
  // characters.
  return native_lines(
      "2\n" + student_line("Ann Lee", "F1.6  1512:" + seconds + "  30") +
      student_line("Bob Lim", "M12.507 10:" + seconds + "8 30"));
}

// Whether some file of the folder holds exactly `bytes`.
bool kept(const Scratch& scratch, const std::string& bytes) {
  // The name does not matter here, since a run, a restore or an import may move a week to another
  // name; tests that care about the name check it separately.
  for (const auto& entry :
       std::filesystem::directory_iterator(scratch.work())) {
    if (scratch.read_bytes("work/" + entry.path().filename().string()) ==
        bytes) {
      return true;
    }
  }
  return false;
}

// The weekly run is the call with no arguments and the answers as input; calls that should ask
// nothing leave `input` empty.
Run_result run(const Scratch& scratch, std::vector<std::string> arguments,
               const std::string& input = "") {
  Run_options options;
  options.arguments = std::move(arguments);
  options.input = input;
  return run_program(scratch, options);
}

class TeachersTerm : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.write("work/store.dat", kRoster);
    // The order of the weeks matters, because each run pushes the earlier results one name further
    // back. After week 3, stud_rec.dat holds week 3, stud_rec.dat~ week 2 and stud_rec.dat.~1~
    // week 1, and the tests rely on that layout.
    for (int week = 1; week <= 3; ++week) {
      Run_result weekly = run(scratch_, {}, answers(week));
      ASSERT_EQ(weekly.status, 0) << weekly.err;
    }
    // These are ASSERTs because a fatal failure in SetUp keeps the test body from running on a
    // folder that is not as it expects.
    ASSERT_EQ(scratch_.read_bytes("work/stud_rec.dat"), results(3));
    ASSERT_EQ(scratch_.read_bytes("work/stud_rec.dat~"), results(2));
    ASSERT_EQ(scratch_.read_bytes("work/stud_rec.dat.~1~"), results(1));
  }
  void expect_every_week_kept() {
    for (int week = 1; week <= 3; ++week) {
      // EXPECT rather than ASSERT, so that one failure reports each missing week and not just the
      // first.
      EXPECT_TRUE(kept(scratch_, results(week))) << "week " << week;
    }
  }
  // GoogleTest builds a new fixture object for each test, so no test sees the files another one
  // left.
  Scratch scratch_;
};

TEST_F(TeachersTerm, LastWeekOnScreenAndInASpreadsheet) {
  // stud_rec.dat~ is week 2, hence the run times 12:12 and 10:12 in the table.
  Run_result list = run(scratch_, {"--list", "stud_rec.dat~"});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out,
            "No.  Name                       Sex  Decimal  Whole  Run time  "
            "Chin-ups  Sit-ups\n"
            "  1  Ann Lee                    F    1.6      15     12:12      "
            "         30\n"
            "  2  Bob Lim                    M    12.5     7      10:12     8 "
            "        30\n"
            "2 of 2 students saved in stud_rec.dat~.\n");
  EXPECT_EQ(list.err, "");
  Run_result exported =
      run(scratch_, {"--export", "week1.csv", "stud_rec.dat.~1~"});
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out,
            "week1.csv: 2 students from store.dat, 2 of them saved in "
            "stud_rec.dat.~1~; fields separated by ','\n");
  // The export writes 12:11 as 0:12:11, since a spreadsheet would commonly read two parts as hours
  // and minutes. Ann's missing chin-ups become an empty field, and the last column numbers the
  // students in roster order.
  EXPECT_EQ(scratch_.read_bytes("work/week1.csv"),
            "\xEF\xBB\xBFName,Sex,Decimal field,Whole-number field,Run time,"
            "Chin-ups,Sit-ups,Student\r\n"
            "Ann Lee,F,1.6,15,0:12:11,,30,1\r\n"
            "Bob Lim,M,12.5,7,0:10:11,8,30,2\r\n");
  EXPECT_EQ(scratch_.read_bytes("work/stud_rec.dat"), results(3));
  expect_every_week_kept();
}

TEST_F(TeachersTerm, AWeekBroughtBack) {
  Run_result restored = run(scratch_, {"--restore", "stud_rec.dat.~1~"});
  EXPECT_EQ(restored.status, 0) << restored.err;
  // The 57 characters end right after the student count "2", so the rest of the message is left
  // open.
  EXPECT_EQ(restored.out.substr(0, 57),
            "stud_rec.dat now holds the results of stud_rec.dat.~1~ (2");
  EXPECT_EQ(scratch_.read_bytes("work/stud_rec.dat"), results(1));
  // Week 3 was in stud_rec.dat until the restore replaced it, so this fails if the restore did not
  // first keep it under another name.
  expect_every_week_kept();
  // The teacher goes on with it as with any results file.
  Run_result resumed = run(scratch_, {"--resume"});
  // Both students of week 1 are complete, so the resumed run has nothing to ask: it ends with 0 on
  // empty input and leaves the bytes as they were.
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(scratch_.read_bytes("work/stud_rec.dat"), results(1));
}

TEST_F(TeachersTerm, ANameCorrectedAndAStudentAdded) {
  scratch_.write("work/class.csv",
                 "Name,Sex,Decimal,Whole\n"
                 "Ann Lee,F,1.6,15\n"
                 "Bob Lim-Tan,M,12.5,7\n"
                 "Cy Tan,M,12.5,7\n");
  // The new roster has three students and the saved results two, so from here on stud_rec.dat no
  // longer belongs to store.dat. The import still goes through and says where the matching roster
  // is kept.
  Run_result imported = run(scratch_, {"--import", "class.csv"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out,
            "store.dat: 3 students from class.csv; fitness_update --check "
            "finds nothing in it; stud_rec.dat was written for the roster now "
            "kept in store.dat~, and --list and --history still show its "
            "results\n");
  EXPECT_EQ(scratch_.read_bytes("work/store.dat~"), kRoster);
  expect_every_week_kept();

  Run_result list = run(scratch_, {"--list"});
  EXPECT_EQ(list.status, 0) << list.err;
  // With no matching roster the table comes from the saved lines, so Bob's decimal shows as 12.50
  // here, where the roster's own 12.5 appears in the other tests. The note under his row pairs him
  // with today's student 2 by position.
  EXPECT_EQ(
      list.out,
      "stud_rec.dat was written for another roster than today's "
      "store.dat; it is shown from its own lines.\n"
      "No.  Name                       Sex  Decimal  Whole  Run time  "
      "Chin-ups  Sit-ups\n"
      "  1  Ann Lee                    F    1.6      15     12:13      "
      "         30\n"
      "  2  Bob Lim                    M    12.50    7      10:13     8 "
      "        30\n"
      "     store.dat's student 2 is \"Bob Lim-Tan\"; this name is not in "
      "store.dat\n"
      "2 of 2 students saved in stud_rec.dat.\n"
      "store.dat has 3 students now.\n");
  Run_result resumed = run(scratch_, {"--resume"});
  EXPECT_EQ(resumed.status, 65);
  EXPECT_EQ(resumed.err,
            "fitness_update: stud_rec.dat: line 1: \"2\" is not the roster's "
            "count line \"3\"; stud_rec.dat was written for the roster kept in "
            "store.dat~; nothing was changed\n");
  // The refusal is not special to stud_rec.dat: a kept copy written for the two-student roster is
  // turned away on the same count line, before it can replace anything.
  Run_result restore = run(scratch_, {"--restore", "stud_rec.dat~"});
  EXPECT_EQ(restore.status, 65);
  EXPECT_EQ(restore.err,
            "fitness_update: stud_rec.dat~: line 1: \"2\" is not the roster's "
            "count line \"3\"; stud_rec.dat~ was written for the roster kept "
            "in store.dat~; nothing was changed\n");
  EXPECT_EQ(scratch_.read_bytes("work/stud_rec.dat"), results(3));
  expect_every_week_kept();

  // A second import moves the first roster on, and the saved weeks keep
  // their roster in store.dat.~1~.
  const std::string corrected = scratch_.read_bytes("work/store.dat");
  scratch_.write("work/class.csv",
                 "Name,Sex,Decimal,Whole\n"
                 "Ann Lee-Ng,F,1.6,15\n"
                 "Bob Lim-Tan,M,12.5,7\n"
                 "Cy Tan,M,12.5,7\n");
  Run_result again = run(scratch_, {"--import", "class.csv"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out,
            "store.dat: 3 students from class.csv; fitness_update --check "
            "finds nothing in it; stud_rec.dat was written for the roster "
            "kept in store.dat.~1~, and --list and --history still show its "
            "results\n");
  // `corrected` was read before this import because the import replaces store.dat; the two kept
  // rosters must now be the first import's and, one step further back, the original.
  EXPECT_EQ(scratch_.read_bytes("work/store.dat~"), corrected);
  EXPECT_EQ(scratch_.read_bytes("work/store.dat.~1~"), kRoster);
  // Week 5's answers are supplied so that a redo that wrongly went ahead would have input to save,
  // and the check of stud_rec.dat below would show it.
  Run_result redo = run(scratch_, {"--redo", "1"}, answers(5));
  EXPECT_EQ(redo.status, 65);
  EXPECT_NE(redo.err.find("; stud_rec.dat was written for the roster kept in "
                          "store.dat.~1~; nothing was changed\n"),
            std::string::npos)
      << redo.err;
  EXPECT_EQ(scratch_.read_bytes("work/stud_rec.dat"), results(3));
  expect_every_week_kept();
}

#ifndef _WIN32
// When each was written, in the local time of the computer (here UTC).
TEST_F(TeachersTerm, TheHistory) {
  const std::int64_t kMonday = 1797244920;  // Mon 14 Dec 2026 10:42 UTC
  const std::int64_t kWeek = std::int64_t{7} * 24 * 60 * 60;
  const char* names[] = {"stud_rec.dat", "stud_rec.dat~", "stud_rec.dat.~1~"};
  for (int i = 0; i < 3; ++i) {
    struct timeval times[2] = {};
    // Both times are set because utimes takes access and modification time together. The index
    // steps back one week per file: 14 December, 7 December, 30 November.
    times[0].tv_sec = times[1].tv_sec =
        static_cast<time_t>(kMonday - i * kWeek);
    ASSERT_EQ(::utimes(scratch_.in_work(names[i]).c_str(), times), 0);
  }
  // The program inherits this environment, so the local times it prints do not depend on the
  // computer's zone.
  ASSERT_EQ(::setenv("TZ", "UTC0", 1), 0);
  Run_result history = run(scratch_, {"--history"});
  ::unsetenv("TZ");
  EXPECT_EQ(history.status, 0);
  EXPECT_EQ(history.out,
            "Results files in this folder, newest first:\n"
            "  File              Written                Students           "
            "        Roster\n"
            "  stud_rec.dat      Mon 14 Dec 2026 10:42  2 of 2 students, "
            "complete  this store.dat\n"
            "  stud_rec.dat~     Mon 7 Dec 2026 10:42   2 of 2 students, "
            "complete  this store.dat\n"
            "  stud_rec.dat.~1~  Mon 30 Nov 2026 10:42  2 of 2 students, "
            "complete  this store.dat\n"
            "To show one: fitness_update --list FILE\n"
            "To export one: fitness_update --export FILE.csv FILE\n"
            "To bring one back as stud_rec.dat: fitness_update --restore "
            "FILE\n");
  EXPECT_EQ(history.err, "");
  // A kept copy keeps the time its original was written.
  Run_result week4 = run(scratch_, {}, answers(4));
  ASSERT_EQ(week4.status, 0);
  EXPECT_EQ(std::filesystem::last_write_time(scratch_.in_work("stud_rec.dat~"))
                    .time_since_epoch()
                    .count() != 0,
            true);
  struct stat kept_copy {};
  ASSERT_EQ(::stat(scratch_.in_work("stud_rec.dat~").c_str(), &kept_copy), 0);
  // Week 3's file was stamped with `kMonday` above and has just become stud_rec.dat~. A copy made
  // with a fresh time would make the history date week 3 by week 4's run.
  EXPECT_EQ(kept_copy.st_mtime, static_cast<time_t>(kMonday));
}
#endif

#ifndef _WIN32
// A folder the teacher may only read (protected, or a colleague's share):
// what only reads works as anywhere, and --restore changes nothing.
TEST_F(TeachersTerm, AReadOnlyFolder) {
  for (const char* name :
       {"store.dat", "stud_rec.dat", "stud_rec.dat~", "stud_rec.dat.~1~"}) {
    ASSERT_EQ(::chmod(scratch_.in_work(name).c_str(), 0444), 0);
  }
  // The folder's own mode matters as well as the files': on POSIX, creating, renaming or replacing
  // a file needs write permission on the folder, not on the file.
  ASSERT_EQ(::chmod(scratch_.work().c_str(), 0555), 0);
  struct Case {
    std::vector<std::string> arguments;
    int status;
    // Only the beginning of the output is compared, so an empty string here accepts any output;
    // `err` is compared whole.
    std::string out_begins;
    std::string err;
  };
  const Case cases[] = {
      {{"--list"},
       0,
       "No.  Name                       Sex  Decimal  Whole  Run time  "
       "Chin-ups  Sit-ups\n"
       "  1  Ann Lee                    F    1.6      15     12:13      "
       "         30\n",
       ""},
      {{"--list", "stud_rec.dat.~1~"},
       0,
       "No.  Name                       Sex  Decimal  Whole  Run time  "
       "Chin-ups  Sit-ups\n"
       "  1  Ann Lee                    F    1.6      15     12:11      "
       "         30\n",
       ""},
      {{"--history"}, 0, "Results files in this folder, newest first:\n", ""},
      {{"--check"}, 0, "", ""},
      {{"--export", "../week2.csv", "stud_rec.dat~"},
       0,
       "../week2.csv: 2 students from store.dat, 2 of them saved in "
       "stud_rec.dat~; fields separated by ','\n",
       ""},
      {{"--restore", "stud_rec.dat~"},
       73,
       "",
       "fitness_update: stud_rec.dat: Permission denied\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    Run_options options;
    options.arguments = c.arguments;
    // Root is not held back by permission bits, so under root the program has to run as another
    // user for the refusal to appear.
    options.unprivileged = running_as_root();
    Run_result result = run_program(scratch_, options);
    if (result.status == kCouldNotStart) {
      GTEST_SKIP() << "cannot run as an unprivileged user here";
    }
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out.substr(0, c.out_begins.size()), c.out_begins);
    EXPECT_EQ(result.err, c.err);
  }
  EXPECT_EQ(scratch_.read_bytes("work/stud_rec.dat"), results(3));
  // The export went to "../week2.csv", outside the protected folder, which is why it could
  // succeed; its byte order mark shows that the file was really written.
  EXPECT_EQ(scratch_.read("week2.csv").substr(0, 3), "\xEF\xBB\xBF");
  expect_every_week_kept();
}
#endif

}  // namespace
