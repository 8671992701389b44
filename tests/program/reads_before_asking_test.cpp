// What a run reads of its files before the first question: the roster is
// checked whole once, and the saved lines are checked, then read once more
// for what the run keeps of them, so that an edit another program made
// while they were checked is seen (--resume refuses it before asking;
// --redo keeps it in the new file) rather than undone.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "memory_run.h"
#include "platform_memory.h"

namespace {

namespace memory = memory_platform;
using memory::Call_name;
using memory::Files;

const std::string kRoster =
    "3\n"
    "Ann Lee                  F1.6  15\n"
    "Bob Lim                  M12.5 7 \n"
    "Cai Wen                  F3    2 \n";
const std::string kOneSaved =
    "3\n"
    "Ann Lee                  F1.6  1512:30  30\n";
const std::string kTwoSaved =
    kOneSaved + "Bob Lim                  M12.507 10:058 30\n";

// The reads of `path` made before the first read of the answers.
std::size_t reads_before_asking(const std::string& path) {
  const std::vector<std::int64_t> answers =
      memory::calls_of(Call_name::kReadSome, "standard input");
  const std::int64_t first = answers.empty() ? INT64_MAX : answers.front();
  std::size_t reads = 0;
  for (std::int64_t call : memory::calls_of(Call_name::kReadSome, path)) {
    if (call < first) ++reads;
  }
  return reads;
}

TEST(ReadsBeforeAsking, ResumeReadsTheSavedLinesAgainToKeepThem) {
  struct Case {
    std::string results;
    std::vector<std::string> answers;
    std::string expected_results;
  };
  // A file this small is one read and the read that finds its end, then
  // one more for the copy of the saved lines that the run keeps.
  const Case cases[] = {
      {kOneSaved,
       {"10:05\n", "8\n", "30\n", "9:00\n", "20\n"},
       kTwoSaved + "Cai Wen                  F3.00 2 9:00   20\n"},
      {kTwoSaved,
       {"9:00\n", "20\n"},
       kTwoSaved + "Cai Wen                  F3.00 2 9:00   20\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.results);
    Memory_outcome outcome =
        run_in_memory({{"store.dat", kRoster}, {"stud_rec.dat", c.results}},
                      c.answers, {"--resume"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(reads_before_asking("stud_rec.dat"), 3u);
    EXPECT_EQ(memory::files()["stud_rec.dat"], c.expected_results);
  }
}

TEST(ReadsBeforeAsking, RedoReadsTheLinesBeforeItsStudentAgain) {
  const std::string kThreeSaved =
      kTwoSaved + "Cai Wen                  F3.00 2 9:00   20\n";
  struct Case {
    std::string student;
    std::vector<std::string> answers;
    std::string expected_results;
  };
  // The check's read, then the lines before the student's read again into
  // the new file; those after it are copied once the student is answered.
  const Case cases[] = {
      {"1",
       {"12:31\n", "31\n"},
       "3\nAnn Lee                  F1.6  1512:31  31\n"
       "Bob Lim                  M12.507 10:058 30\n"
       "Cai Wen                  F3.00 2 9:00   20\n"},
      {"2",
       {"10:06\n", "9\n", "31\n"},
       kOneSaved + "Bob Lim                  M12.507 10:069 31\n" +
           "Cai Wen                  F3.00 2 9:00   20\n"},
      {"3",
       {"9:01\n", "21\n"},
       kTwoSaved + "Cai Wen                  F3.00 2 9:01   21\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("--redo " + c.student);
    Memory_outcome outcome =
        run_in_memory({{"store.dat", kRoster}, {"stud_rec.dat", kThreeSaved}},
                      c.answers, {"--redo", c.student});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(reads_before_asking("stud_rec.dat"), 3u);
    EXPECT_EQ(memory::files()["stud_rec.dat"], c.expected_results);
  }
}

// A file of CR LF lines: each line read from the check's buffer leaves its
// CR out of what it holds, so that the results said and the line end
// written are the file's.
TEST(ReadsBeforeAsking, RedoOfLinesEndedByCrLf) {
  const std::string kThreeSaved =
      "3\r\n"
      "Ann Lee                  F1.6  1512:30  30\r\n"
      "Bob Lim                  M12.507 10:058 30\r\n"
      "Cai Wen                  F3.00 2 9:00   20\r\n";
  struct Case {
    std::string student;
    std::vector<std::string> answers;
    std::string expected_out;
    std::string expected_results;
  };
  const Case cases[] = {
      {"2",
       {"10:06\n", "9\n", "31\n"},
       "after decclaration\\ \n"
       "Saved now: run time 10:05, chin-ups 8, sit-ups 30\n"
       "\n"
       "Student: Bob Lim                   (M)\n"
       "Enter 2.4Km Run time in MM:SS (min sec format) "
       "Enter no of chinups in  1 minute : "
       "Enter no of situps in  1 minute :\n"
       "Student 2 \"Bob Lim\": run time 10:05 is now 10:06, chin-ups 8 is "
       "now 9, sit-ups 30 is now 31.\n",
       "3\r\n"
       "Ann Lee                  F1.6  1512:30  30\r\n"
       "Bob Lim                  M12.507 10:069 31\r\n"
       "Cai Wen                  F3.00 2 9:00   20\r\n"},
      {"3",
       {"9:00\n", "21\n"},
       "after decclaration\\ \n"
       "Saved now: run time 9:00, sit-ups 20\n"
       "\n"
       "Student: Cai Wen                   (F)\n"
       "2.4Km road run time in MM:SS (min ses forMAT) "
       "Enter no of situps in  1 minute :\n"
       "Student 3 \"Cai Wen\": sit-ups 20 is now 21 (run time 9:00 as "
       "before).\n",
       "3\r\n"
       "Ann Lee                  F1.6  1512:30  30\r\n"
       "Bob Lim                  M12.507 10:058 30\r\n"
       "Cai Wen                  F3.00 2 9:00   21\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("--redo " + c.student);
    Memory_outcome outcome =
        run_in_memory({{"store.dat", kRoster}, {"stud_rec.dat", kThreeSaved}},
                      c.answers, {"--redo", c.student});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, c.expected_out);
    EXPECT_EQ(memory::files()["stud_rec.dat"], c.expected_results);
  }
}

// Lines before the student's that fill more than one block of the new
// file's buffer: it is made while the check reads, and holds them whole.
TEST(ReadsBeforeAsking, RedoPastTheFirstBlocks) {
  struct Case {
    int student;
    std::string expected_line;
  };
  const Case cases[] = {
      {1900, "Student 1900             F1.6  159:01   21\n"},
      {1, "Student 0001             F1.6  159:01   21\n"},
      {2000, "Student 2000             F1.6  159:01   21\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("--redo " + std::to_string(c.student));
    std::string roster = "2000\n";
    std::string results = "2000\n";
    std::string expected = "2000\n";
    for (int i = 1; i <= 2000; ++i) {
      std::string name = "Student " + std::string(i < 1000 ? "0" : "") +
                         std::string(i < 100 ? "0" : "") +
                         std::string(i < 10 ? "0" : "") + std::to_string(i);
      name.resize(25, ' ');
      roster += name + "F1.6  15\n";
      results += name + "F1.6  159:00   20\n";
      expected +=
          i == c.student ? c.expected_line : name + "F1.6  159:00   20\n";
    }
    Memory_outcome outcome = run_in_memory(
        {{"store.dat", roster}, {"stud_rec.dat", results}}, {"9:01\n", "21\n"},
        {"--redo", std::to_string(c.student)});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(memory::files()["stud_rec.dat"], expected);
    EXPECT_EQ(memory::files().count("stud_rec.dat.new"), 0u);
  }
}

}  // namespace
