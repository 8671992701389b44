// Fault injection, end to end: the built program in a scratch directory with
// something wrong in its files, its input, its disk or its life. Whatever
// happens, it must stop with its documented status and one message, and lose
// no complete results line.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "dialogue_texts.h"
#include "program_runner.h"

namespace {

using namespace std::string_literals;

// The first 25 columns hold the name, the next one the sex, and the line without its end is 33
// characters long. The tests below cut these strings by length, so keep the widths.
const std::string kBob = "Bob Lim                  M12.5007\n";
const std::string kAlice = "Alice Tan                F1.6  15\n";
const std::string kDaniel = "Daniel Ong               M.5   9\n";
const std::string kRoster = "3\n" + kBob + kAlice + kDaniel;
// In the order of the questions: run time, chin-ups and sit-ups for a man, run time and sit-ups
// for a woman. Bob takes the first three, Alice 12:30 and 25, Daniel the last three.
const std::string kAnswers = "10:05\n8\n30\n12:30\n25\n9:58\n12\n31\n";
const std::string kOld = "2\nresults of an earlier run\n";

// What the run writes when nothing goes wrong, line by line.
const std::string kResultLines[] = {
    "3\n",
    "Bob Lim                  M12.507 10:058 30\n",
    "Alice Tan                F1.60 1512:30  25\n",
    "Daniel Ong               M0.50 9 9:58 1231\n",
};

// The fault-free results cut after `lines` lines.
std::string first_lines(int lines) {
  // The count line has index 0, so first_lines(3) is the count and two students, and
  // first_lines(0) an empty file. More than 4 would read past the array.
  std::string text;
  for (int i = 0; i < lines; ++i) text += kResultLines[i];
  return text;
}

int count_lines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

// Each row spoils one thing in a fresh folder and runs the program once. The status tells where
// the fault was: 66 for a roster that cannot be opened or read, 65 for wrong contents, 73 for a
// results file that cannot be opened, 74 for a failed write, 1 for answers that end too soon.
TEST(Faults, Table) {
  struct Fault {
    std::string what;
    // Called after the good roster and the old results are in place, so it only has to spoil what
    // its row is about.
    std::function<void(const Scratch&)> arrange;
    std::string answers;
    Run_options::Stdin stdin_kind;
    rlim_t file_size_limit;
    bool unprivileged;  // a permission fault, which root would not see
    int status;
    std::string file;  // the file the message names
    bool starts;       // whether any question is asked
    int lines_kept;    // of kResultLines, or kUnchangedOld, or kNotRead
  };
  // The returned function holds its own copy of the text, as the strings built in the table are
  // temporaries, gone before the row runs.
  auto roster = [](const std::string& text) {
    return [text](const Scratch& s) { s.write("work/store.dat", text); };
  };
  auto nothing = [](const Scratch&) {};
  const auto kFile = Run_options::Stdin::kFile;
  const rlim_t kNoLimit = RLIM_INFINITY;
  const int kUnchangedOld = -1;
  // For rows where the results file is a directory, a device or absent, or where its count line is
  // not the one in kResultLines.
  const int kNotRead = -2;
  // Where the file fills up inside the third line, the limit is 2 + 43 + 43 bytes for the count,
  // Bob and Alice, plus 10 bytes of Daniel's line: 98. Those 10 bytes must be gone afterwards. A
  // limit of 1 splits the two bytes of the count line, and an empty file must remain.
  const Fault faults[] = {
      // The roster.
      {"store.dat missing",
       [](const Scratch& s) { unlink(s.in_work("store.dat").c_str()); },
       kAnswers, kFile, kNoLimit, false, 66, "store.dat", false, kUnchangedOld},
      {"store.dat a directory",
       [](const Scratch& s) {
         unlink(s.in_work("store.dat").c_str());
         mkdir(s.in_work("store.dat").c_str(), 0755);
       },
       kAnswers, kFile, kNoLimit, false, 66, "store.dat", false, kUnchangedOld},
      {"store.dat unreadable",
       [](const Scratch& s) { chmod(s.in_work("store.dat").c_str(), 0); },
       kAnswers, kFile, kNoLimit, true, 66, "store.dat", false, kUnchangedOld},
      {"store.dat empty", roster(""), kAnswers, kFile, kNoLimit, false, 65,
       "store.dat", false, kUnchangedOld},
      {"count no number", roster("x3\n" + kBob), kAnswers, kFile, kNoLimit,
       false, 65, "store.dat", false, kUnchangedOld},
      {"count out of range", roster("-2147483649\n" + kBob), kAnswers, kFile,
       kNoLimit, false, 65, "store.dat", false, kUnchangedOld},
      // The results file.
      {"stud_rec.dat a directory",
       [](const Scratch& s) {
         unlink(s.in_work("stud_rec.dat").c_str());
         mkdir(s.in_work("stud_rec.dat").c_str(), 0755);
       },
       kAnswers, kFile, kNoLimit, false, 73, "stud_rec.dat", false, kNotRead},
      {"stud_rec.dat read-only",
       [](const Scratch& s) { chmod(s.in_work("stud_rec.dat").c_str(), 0444); },
       kAnswers, kFile, kNoLimit, true, 73, "stud_rec.dat", false,
       kUnchangedOld},
      {"directory not writable",
       [](const Scratch& s) {
         // With the old file gone the program has to create one, which mode 0555 on the folder
         // forbids. An existing file could still be opened there.
         unlink(s.in_work("stud_rec.dat").c_str());
         chmod(s.work().c_str(), 0555);
       },
       kAnswers, kFile, kNoLimit, true, 73, "stud_rec.dat", false, kNotRead},
      {"stud_rec.dat a link to /dev/full",
       [](const Scratch& s) {
         // /dev/full can be opened, but each write to it fails for lack of space, so the run stops
         // at the count line, before any question.
         unlink(s.in_work("stud_rec.dat").c_str());
         symlink("/dev/full", s.in_work("stud_rec.dat").c_str());
       },
       kAnswers, kFile, kNoLimit, false, 74, "stud_rec.dat", false, kNotRead},
      {"file fills up inside the third line", nothing, kAnswers, kFile,
       static_cast<rlim_t>(first_lines(3).size() + 10), false, 74,
       "stud_rec.dat", true, 3},
      {"file fills up inside the count line", nothing, kAnswers, kFile, 1,
       false, 74, "stud_rec.dat", false, 0},
      // Roster lines.
      {"fewer lines than the count", roster("3\n" + kBob + kAlice), kAnswers,
       kFile, kNoLimit, false, 65, "store.dat", true, 3},
      {"line shorter than 31 characters",
       roster("3\n" + kBob + kAlice.substr(0, 30) + "\n" + kDaniel), kAnswers,
       kFile, kNoLimit, false, 65, "store.dat", true, 2},
      {"count of 2147483647 over one line",
       [](const Scratch& s) {
         // The largest 32-bit count must be accepted; the run asks about Bob and stops where the
         // second line is missing.
         s.write("work/store.dat", "2147483647\n" + kBob);
       },
       kAnswers, kFile, kNoLimit, false, 65, "store.dat", true, kNotRead},
      // The answers end at each kind of question.
      {"input ends at a male run time", nothing, "", kFile, kNoLimit, false, 1,
       "standard input", true, 1},
      {"input ends at chin-ups", nothing, "10:05\n", kFile, kNoLimit, false, 1,
       "standard input", true, 1},
      {"input ends at male sit-ups", nothing, "10:05\n8\n", kFile, kNoLimit,
       false, 1, "standard input", true, 1},
      {"input ends at a female run time", nothing, "10:05\n8\n30\n", kFile,
       kNoLimit, false, 1, "standard input", true, 2},
      {"input ends at female sit-ups", nothing, "10:05\n8\n30\n12:30\n", kFile,
       kNoLimit, false, 1, "standard input", true, 2},
      {"input ends after a sign", nothing, "10:05\n8\n30\n12:30\n-", kFile,
       kNoLimit, false, 1, "standard input", true, 2},
      {"standard input at /dev/null", nothing, "", Run_options::Stdin::kDevNull,
       kNoLimit, false, 1, "standard input", true, 1},
      {"standard input closed", nothing, "", Run_options::Stdin::kClosed,
       kNoLimit, false, 1, "standard input", true, 1},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    Scratch scratch;
    scratch.write("work/store.dat", kRoster);
    scratch.write("work/stud_rec.dat", kOld);
    f.arrange(scratch);
    Run_options options;
    options.input = f.answers;
    options.stdin_kind = f.stdin_kind;
    options.file_size_limit = f.file_size_limit;
    // An ordinary user meets the permission fault as it is; only root has to give up its rights
    // for the run.
    options.unprivileged = f.unprivileged && running_as_root();
    Run_result run = run_program(scratch, options);
    // The program could not be started as another user, so the row can show nothing about it.
    if (run.status == 126 && options.unprivileged) {
      std::cout << "[  SKIPPED ] " << f.what
                << ": cannot run as an unprivileged user here\n";
      continue;
    }
    EXPECT_EQ(run.status, f.status);
    EXPECT_EQ(count_lines(run.err), 1) << run.err;
    // A search from position 0 can match only at the start, so the message must begin with the
    // names of the program and the file.
    EXPECT_EQ(run.err.rfind("fitness_update: " + f.file + ": ", 0), 0u)
        << run.err;
    if (f.starts) {
      EXPECT_NE(run.out, kStart) << "a question must have been asked";
    } else {
      EXPECT_EQ(run.out, kStart) << "nothing may be asked";
    }
    if (f.lines_kept == kUnchangedOld) {
      EXPECT_EQ(scratch.read("work/stud_rec.dat"), kOld);
    } else if (f.lines_kept >= 0) {
      // The whole file is compared, so part of a line left at the end fails just as a lost line
      // does.
      EXPECT_EQ(scratch.read("work/stud_rec.dat"), first_lines(f.lines_kept));
    }
  }
}

TEST(Faults, CountOverOneLineKeepsThatLine) {
  Scratch scratch;
  scratch.write("work/store.dat", "2147483647\n" + kBob);
  Run_result run = run_program(scratch, kAnswers);
  EXPECT_EQ(run.status, 65);
  EXPECT_EQ(scratch.read("work/stud_rec.dat"),
            "2147483647\n" + kResultLines[1]);
}

// Ended while it waits for an answer: every line written before stays whole.
TEST(Faults, EndedBySignalWhileWaiting) {
  // SIGKILL cannot be caught, so Bob's line survives it only if it was handed to the system before
  // Alice's first question.
  for (int signal : {SIGKILL, SIGINT, SIGHUP, SIGTERM}) {
    SCOPED_TRACE(signal);
    Scratch scratch;
    scratch.write("work/store.dat", kRoster);
    Conversation talk(scratch);
    talk.expect(kStart + "\nStudent: Bob Lim                   (M)\n" +
                "Enter 2.4Km Run time in MM:SS (min sec format) ");
    talk.answer("10:05\n8\n30\n");
    talk.expect(
        "Enter no of chinups in  1 minute : Enter no of situps in  1 minute :"
        "\nStudent: Alice Tan                 (F)\n"
        "2.4Km road run time in MM:SS (min ses forMAT) ");
    // Without a line end the program is still waiting when the signal comes, and the half answer
    // must leave no trace in the file.
    talk.answer("12:");  // half an answer
    // A death by signal is given as shells give it: 130 for SIGINT, which is 2, and 137 for
    // SIGKILL, which is 9.
    EXPECT_EQ(talk.end_by(signal), 128 + signal);
    EXPECT_EQ(scratch.read("work/stud_rec.dat"), first_lines(2));
  }
}

// Large and odd input runs to the end with exact results.
TEST(Faults, LargeAndOddInput) {
  struct Case {
    std::string what;
    std::string roster;
    std::string answers;
    std::string results;
  };
  const std::string huge_tail(20 << 20, 'x');
  const std::string huge_run_time(5 << 20, '9');
  // The s suffix keeps the NUL bytes in the string. Ten bytes and 15 blanks fill the 25 columns of
  // the name.
  const std::string odd_name =
      "N\0ur \xc3\xa9\xff\x80\0"s + std::string(15, ' ');
  // Text past column 33 of a roster line is dropped, so 20 MiB of it still give Bob's usual line,
  // while a run time is kept at full length. The CR LF answers hold an empty line before the 12,
  // which the question for a count must pass over.
  const Case cases[] = {
      {"20 MiB student line", "1\n" + kBob.substr(0, 33) + huge_tail + "\n",
       "10:05\n8\n30\n", "1\n" + kResultLines[1]},
      {"5 MiB run time", "1\n" + kAlice, huge_run_time + "\n25\n",
       "1\nAlice Tan                F1.6  15" + huge_run_time + "  25\n"},
      {"NUL and bytes above 127", "1\n" + odd_name + "m1.6  15\n",
       "\x01\0\xfe:\xe9\n25\n"s,
       "1\n" + odd_name + "m1.6  15" + "\x01\0\xfe:\xe9"s + "  25\n"},
      {"CR LF everywhere",
       "\r\n3\r\n" + kBob.substr(0, 33) + "\r\n" + kAlice.substr(0, 33) +
           "\r\n" + kDaniel.substr(0, 32) + "\r\n",
       "10:05\r\n8\r\n30\r\n12:30\r\n25\r\n9:58\r\n\r\n12\r\n31\r\n",
       first_lines(4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    scratch.write("work/store.dat", c.roster);
    Run_result run = run_program(scratch, c.answers);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::string results = scratch.read("work/stud_rec.dat");
    // EXPECT_EQ would print megabytes on a failure, so only the sizes are shown.
    EXPECT_TRUE(results == c.results)
        << "results differ; " << results.size() << " bytes, expected "
        << c.results.size();
  }
}

}  // namespace
