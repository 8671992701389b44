// Fault injection, end to end: the built program in a scratch directory with
// something wrong in its files, its input, its disk or its life. Whatever
// happens, it must stop with its documented status and one message, and lose
// no complete results line.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "dialogue_texts.h"
#include "program_runner.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The sample lines have fixed columns: 25 for the name, one for the sex letter, five for a
// distance and two for a whole number, so Bob's and Alice's lines have 33 characters before the
// newline. Daniel's has 32 because his last number is the single digit 9. The substr calls further
// down count on these lengths. The constants built from these strings must stay below them, since
// the strings of one file are initialized in the order they are written.
const std::string kBob = "Bob Lim                  M12.5007\n";
const std::string kAlice = "Alice Tan                F1.6  15\n";
const std::string kDaniel = "Daniel Ong               M.5   9\n";
// The order male, female, male matters: it settles which questions come when, and so how the
// answers below are shared out.
const std::string kRoster = "3\n" + kBob + kAlice + kDaniel;
// Eight answers for three students: run time, chin-ups and sit-ups for Bob (10:05, 8, 30), run
// time and sit-ups for Alice (12:30, 25), and again three for Daniel (9:58, 12, 31). The rows
// whose input ends early use a prefix of this text.
const std::string kAnswers = "10:05\n8\n30\n12:30\n25\n9:58\n12\n31\n";
// Differs from anything a run over kRoster writes, so finding it in stud_rec.dat shows that the
// file was left alone, and finding it in stud_rec.dat~ shows that it was kept before the new
// results began.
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
  // The count line is one of the lines, so the number of students is one less: first_lines(1) is
  // just "3\n", and first_lines(3) holds Bob and Alice. The argument must lie between 0 and 4, the
  // size of kResultLines.
  std::string text;
  for (int i = 0; i < lines; ++i) text += kResultLines[i];
  return text;
}

// Counts the lines that hold text and end in a newline. Empty lines are left out because a message
// that cuts a prompt short begins with a newline: "\nfitness_update: ...\n" counts as 1, not 2.
// Text after the last newline is not counted, so a message without its newline gives 0 and fails
// the test.
int count_message_lines(const std::string& text) {
  int lines = 0;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    // Adds 1 when there is at least one character between start and the newline, and 0 when the
    // newline stands at start itself.
    lines += end > start;
  }
  return lines;
}

// Where a row can run.
enum class Needs {
  // The one kind that also runs on Windows; the test skips the other two there.
  kAnything,
  kPosix,         // POSIX files, limits or devices
  kUnprivileged,  // a permission that root would not see
};

// One row of the table. The rows fill the fields by position, so a new field belongs at the end
// with a default, as own_words and windows_err have; put in the middle, it would shift the values
// of every row.
struct Fault {
  // Also becomes the last part of the test's name, so it must be unique in the table and made of
  // letters and digits.
  std::string name;
  // Runs after the test has written kRoster to store.dat and kOld to stud_rec.dat, so a row only
  // makes the changes that set it apart.
  std::function<void(const Scratch&)> arrange;
  std::string answers;
  Run_options::Stdin stdin_kind;
  // In bytes. The row for the third line gives 98, the 88 bytes of first_lines(3) plus 10, so
  // writing breaks off just after the name "Daniel Ong". The limit 1 falls between the count 3 and
  // its newline.
  std::uint64_t file_size_limit;  // 0 for none
  Needs needs;
  int status;
  std::string file;                    // the file the message names, or ""
  bool starts;                         // whether any question is asked
  // Left as nullopt where no regular file can be read under that name afterwards, such as a
  // directory, a device or a link that leads nowhere; the test then does not compare it.
  std::optional<std::string> results;  // "stud_rec.dat" afterwards
  std::string err;   // all of standard error (POSIX), FOLDER for the folder
  std::string kept;  // "stud_rec.dat~" afterwards, "-" for none
  // Whether err holds none of the system's words, so that it is the same
  // under wine; or err there, where it differs.
  bool own_words = false;
  // Takes precedence over own_words. A row with neither has its exact wording compared on POSIX
  // only; on Windows the status, the number of messages and the file named are still checked.
  std::string windows_err{};
};

// Returns an arrange step that replaces the default roster. The lambda holds its own copy of the
// text, because it runs long after the temporary string passed in the table is gone.
std::function<void(const Scratch&)> roster(const std::string& text) {
  return [text](const Scratch& s) { s.write("work/store.dat", text); };
}
// For rows whose fault lies in the answers or in standard input and not in the files.
void nothing(const Scratch&) {}
// Frees a name in the work folder. The rows that put a directory or a link there need this first,
// because creating either fails while the name is taken.
void remove_in_work(const Scratch& s, const std::string& name) {
  fs::remove(s.in_work(name));
}

const auto kFile = Run_options::Stdin::kFile;

// The rows go through the files in the order a run meets trouble: the roster, the results file,
// the roster's lines, then the answers. The status follows the kind of fault: 66 when the roster
// cannot be opened, 65 when its content is wrong, 73 when the results cannot be started, 74 when
// writing fails and 1 when the answers run out. Rows that stop before any question expect kOld
// still in place and no kept copy, unless they arrange those files otherwise.
const Fault kFaults[] = {
    // The roster.
    {"StoreDatMissing",
     [](const Scratch& s) { remove_in_work(s, "store.dat"); }, kAnswers, kFile,
     0, Needs::kAnything, 66, "", false, kOld,
     "fitness_update: no store.dat in FOLDER; start the program in the class "
     "folder that holds store.dat, or make one from a spreadsheet with "
     "--import FILE.csv\n",
     "-", true},
    {"StoreDatADirectory",
     [](const Scratch& s) {
       remove_in_work(s, "store.dat");
       fs::create_directory(s.in_work("store.dat"));
     },
     kAnswers, kFile, 0, Needs::kAnything, 66, "store.dat", false, kOld,
     "fitness_update: store.dat: Is a directory\n", "-", false,
     "fitness_update: store.dat: Is a folder, not a file\n"},
    {"StoreDatUnreadable",
     [](const Scratch& s) {
       // Root reads a file whatever its permission bits say, so this row needs an unprivileged run
       // to see the refusal.
       fs::permissions(s.in_work("store.dat"), fs::perms::none);
     },
     kAnswers, kFile, 0, Needs::kUnprivileged, 66, "store.dat", false, kOld,
     "fitness_update: store.dat: Permission denied\n", "-"},
    {"StoreDatEmpty", roster(""), kAnswers, kFile, 0, Needs::kAnything, 65,
     "store.dat", false, kOld,
     "fitness_update: store.dat: no student count in the file\n", "-", true},
    {"CountNoNumber", roster("x3\n" + kBob), kAnswers, kFile, 0,
     Needs::kAnything, 65, "store.dat", false, kOld,
     "fitness_update: store.dat: student count \"x3\" is not a whole number\n",
     "-", true},
    {"CountOutOfRange", roster("-2147483649\n" + kBob), kAnswers, kFile, 0,
     Needs::kAnything, 65, "store.dat", false, kOld,
     "fitness_update: store.dat: student count \"-2147483649\" is out of range "
     "(-2147483648 to 2147483647)\n",
     "-", true},
    {"StoreDatSavedAsUtf16",
     roster("\xff\xfe"
            "3\0\n\0"s),
     kAnswers, kFile, 0, Needs::kAnything, 65, "store.dat", false, kOld,
     "fitness_update: store.dat: saved as UTF-16 (\"Unicode\"); save it as "
     "UTF-8 or ANSI text and run again\n",
     "-", true},
    // The results file.
    {"StudRecDatADirectory",
     [](const Scratch& s) {
       remove_in_work(s, "stud_rec.dat");
       fs::create_directory(s.in_work("stud_rec.dat"));
     },
     kAnswers, kFile, 0, Needs::kAnything, 73, "stud_rec.dat", false,
     std::nullopt, "fitness_update: stud_rec.dat: Is a directory\n", "-", false,
     "fitness_update: stud_rec.dat: Is a folder, not a file\n"},
    {"StudRecDatReadOnly",
     [](const Scratch& s) {
       // Replaces all the permission bits, leaving read only. The folder stays writable, so the
       // "-" for the kept copy also checks that no stud_rec.dat~ is left behind when the results
       // file is refused.
       fs::permissions(s.in_work("stud_rec.dat"), fs::perms::owner_read |
                                                      fs::perms::group_read |
                                                      fs::perms::others_read);
     },
     kAnswers, kFile, 0, Needs::kUnprivileged, 73, "stud_rec.dat", false, kOld,
     "fitness_update: stud_rec.dat: Permission denied\n", "-"},
    {"DirectoryNotWritable",
     [](const Scratch& s) {
       // The removal must come first: once the folder has lost its write permission, an ordinary
       // user can no longer delete from it. With the file gone, the program has to create it, and
       // that is what the folder refuses. The execute bits stay so that store.dat can still be
       // reached.
       remove_in_work(s, "stud_rec.dat");
       fs::permissions(s.work(),
                       fs::perms::owner_read | fs::perms::owner_exec |
                           fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
     },
     kAnswers, kFile, 0, Needs::kUnprivileged, 73, "stud_rec.dat", false,
     std::nullopt, "fitness_update: stud_rec.dat: Permission denied\n", "-"},
    {"PreviousResultsCannotBeKept",
     [](const Scratch& s) {
       // Leaves only one thing to fail. The results file is writable by everyone, so opening it is
       // no obstacle, while the folder below loses just its write bits, so the new name
       // stud_rec.dat~ cannot be created. The results must then still be kOld.
       fs::permissions(s.in_work("stud_rec.dat"), fs::perms::all);
       fs::permissions(s.work(),
                       fs::perms::owner_write | fs::perms::group_write |
                           fs::perms::others_write,
                       fs::perm_options::remove);
     },
     kAnswers, kFile, 0, Needs::kUnprivileged, 73, "stud_rec.dat~", false, kOld,
     "fitness_update: stud_rec.dat~: cannot keep the previous results "
     "(Permission denied); stud_rec.dat was not changed\n",
     "-"},
    // A device keeps no results, whether it takes the bytes or fails them:
    // refused before anything is written.
    {"StudRecDatALinkToDevFull",
     [](const Scratch& s) {
       remove_in_work(s, "stud_rec.dat");
       fs::create_symlink("/dev/full", s.in_work("stud_rec.dat"));
     },
     kAnswers, kFile, 0, Needs::kPosix, 73, "stud_rec.dat", false, std::nullopt,
     "fitness_update: stud_rec.dat: is a device, not a file; nothing was "
     "changed\n",
     "-"},
    // A link into a folder that is not there: refused, never waited on.
    {"StudRecDatALinkIntoAMissingFolder",
     [](const Scratch& s) {
       // A relative target is looked up from the folder that holds the link, so this points into a
       // subfolder "nowhere" that no one has made.
       remove_in_work(s, "stud_rec.dat");
       fs::create_symlink("nowhere/stud_rec.dat", s.in_work("stud_rec.dat"));
     },
     kAnswers, kFile, 0, Needs::kPosix, 73, "stud_rec.dat", false, std::nullopt,
     "fitness_update: stud_rec.dat: No such file or directory\n", "-"},
    {"StudRecDatALinkToTheRoster",
     [](const Scratch& s) {
       // Reading stud_rec.dat afterwards follows the link, so the expected kRoster shows that the
       // roster was not overwritten by way of its other name.
       remove_in_work(s, "stud_rec.dat");
       fs::create_symlink("store.dat", s.in_work("stud_rec.dat"));
     },
     kAnswers, kFile, 0, Needs::kPosix, 73, "stud_rec.dat", false, kRoster,
     "fitness_update: stud_rec.dat: is the roster store.dat itself; nothing "
     "was changed\n",
     "-"},
    {"StudRecDatALinkToTheKeptCopy",
     [](const Scratch& s) {
       // Both names now lead to the same bytes. Keeping the previous results would mean copying a
       // file onto itself, so the row expects kOld under either name.
       remove_in_work(s, "stud_rec.dat");
       s.write("work/stud_rec.dat~", kOld);
       fs::create_symlink("stud_rec.dat~", s.in_work("stud_rec.dat"));
     },
     kAnswers, kFile, 0, Needs::kPosix, 73, "stud_rec.dat", false, kOld,
     "fitness_update: stud_rec.dat: is the kept copy stud_rec.dat~ itself; "
     "nothing was changed\n",
     kOld},
    {"StoreDatALinkToTheKeptCopy",
     [](const Scratch& s) {
       // The roster's only copy lies under the name where previous results are kept. Had the run
       // gone ahead and kept kOld there, the roster would be lost; expecting kRoster in the kept
       // copy checks that it is not.
       s.write("work/stud_rec.dat~", kRoster);
       remove_in_work(s, "store.dat");
       fs::create_symlink("stud_rec.dat~", s.in_work("store.dat"));
     },
     kAnswers, kFile, 0, Needs::kPosix, 73, "store.dat", false, kOld,
     "fitness_update: store.dat: is the kept copy stud_rec.dat~ itself; "
     "nothing was changed\n",
     kRoster},
    {"StudRecDatALinkToATemporary",
     [](const Scratch& s) {
       remove_in_work(s, "stud_rec.dat");
       s.write("work/stud_rec.dat~.new", kOld);
       fs::create_symlink("stud_rec.dat~.new", s.in_work("stud_rec.dat"));
     },
     kAnswers, kFile, 0, Needs::kPosix, 73, "stud_rec.dat", false, kOld,
     "fitness_update: stud_rec.dat: is the temporary stud_rec.dat~.new "
     "itself; nothing was changed\n",
     "-"},
    {"FileFillsUpInsideTheThirdLine",
     [](const Scratch& s) { remove_in_work(s, "stud_rec.dat"); }, kAnswers,
     kFile, first_lines(3).size() + 10, Needs::kPosix, 74, "stud_rec.dat", true,
     first_lines(3),
     "\nfitness_update: stud_rec.dat: File too large before student 3 of 3 was "
     "complete; 2 students saved in stud_rec.dat; run " +
         advised("fitness_update --resume") + " to go on from student 3\n",
     "-"},
    {"FileFillsUpInsideTheCountLine",
     [](const Scratch& s) { remove_in_work(s, "stud_rec.dat"); }, kAnswers,
     kFile, 1, Needs::kPosix, 74, "stud_rec.dat", false, "",
     "fitness_update: stud_rec.dat: File too large\n", "-"},
    // Roster lines.
    // A roster that would stop the run part way stops it before anything
    // is asked or changed.
    {"FewerLinesThanTheCount", roster("3\n" + kBob + kAlice), kAnswers, kFile,
     0, Needs::kAnything, 65, "store.dat", false, kOld,
     "fitness_update: store.dat: line 4: the count says 3, but 2 student "
     "lines follow; nothing was changed\n",
     "-", true},
    {"LineShorterThan31Characters",
     roster("3\n" + kBob + kAlice.substr(0, 30) + "\n" + kDaniel), kAnswers,
     kFile, 0, Needs::kAnything, 65, "store.dat", false, kOld,
     "fitness_update: store.dat: line 3: student 2: line shorter than 31 "
     "characters; nothing was changed\n",
     "-", true},
    {"CountOf2147483647OverOneLine", roster("2147483647\n" + kBob), kAnswers,
     kFile, 0, Needs::kAnything, 65, "store.dat", false, kOld,
     "fitness_update: store.dat: line 3: the count says 2147483647, but 1 "
     "student line follows; nothing was changed\n",
     "-", true},
    // The answers end at each kind of question.
    {"InputEndsAtAMaleRunTime", nothing, "", kFile, 0, Needs::kAnything, 1, "",
     true, first_lines(1),
     "\nfitness_update: the answers ended before student 1 of 3 was "
     "complete; 0 students saved in stud_rec.dat; the previous results are in "
     "stud_rec.dat~\n",
     kOld, true},
    {"InputEndsAtChinups", nothing, "10:05\n", kFile, 0, Needs::kAnything, 1,
     "", true, first_lines(1),
     "\nfitness_update: the answers ended before student 1 of 3 was "
     "complete; 0 students saved in stud_rec.dat; the previous results are in "
     "stud_rec.dat~\n",
     kOld, true},
    {"InputEndsAtMaleSitups", nothing, "10:05\n8\n", kFile, 0, Needs::kAnything,
     1, "", true, first_lines(1),
     "\nfitness_update: the answers ended before student 1 of 3 was "
     "complete; 0 students saved in stud_rec.dat; the previous results are in "
     "stud_rec.dat~\n",
     kOld, true},
    {"InputEndsAtAFemaleRunTime", nothing, "10:05\n8\n30\n", kFile, 0,
     Needs::kAnything, 1, "", true, first_lines(2),
     "\nfitness_update: the answers ended before student 2 of 3 was "
     "complete; 1 student saved in stud_rec.dat; the previous results are in "
     "stud_rec.dat~; run " +
         advised("fitness_update --resume") + " to go on from student 2\n",
     kOld, true},
    {"InputEndsAtFemaleSitups", nothing, "10:05\n8\n30\n12:30\n", kFile, 0,
     Needs::kAnything, 1, "", true, first_lines(2),
     "\nfitness_update: the answers ended before student 2 of 3 was "
     "complete; 1 student saved in stud_rec.dat; the previous results are in "
     "stud_rec.dat~; run " +
         advised("fitness_update --resume") + " to go on from student 2\n",
     kOld, true},
    {"InputEndsAfterASign", nothing, "10:05\n8\n30\n12:30\n-", kFile, 0,
     Needs::kAnything, 1, "", true, first_lines(2),
     "\nfitness_update: the answers ended before student 2 of 3 was "
     "complete; 1 student saved in stud_rec.dat; the previous results are in "
     "stud_rec.dat~; run " +
         advised("fitness_update --resume") + " to go on from student 2\n",
     kOld, true},
    {"StandardInputAtTheNullDevice", nothing, "", Run_options::Stdin::kDevNull,
     0, Needs::kAnything, 1, "", true, first_lines(1),
     "\nfitness_update: the answers ended before student 1 of 3 was "
     "complete; 0 students saved in stud_rec.dat; the previous results are in "
     "stud_rec.dat~\n",
     kOld, true},
    {"StandardInputClosed", nothing, "", Run_options::Stdin::kClosed, 0,
     Needs::kAnything, 1, "", true, first_lines(1),
     "\nfitness_update: the answers ended before student 1 of 3 was "
     "complete; 0 students saved in stud_rec.dat; the previous results are in "
     "stud_rec.dat~\n",
     kOld, true},
};

// GoogleTest finds this function by the type of its argument, so it must stay in the namespace of
// Fault. A failure then shows the row's name instead of a dump of the object's bytes.
void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

class Faults : public testing::TestWithParam<Fault> {};

// Each row starts from a sound folder, gets its fault, and is run once to its end; then the
// status, the messages, the questions and both results files are compared with the row.
TEST_P(Faults, StopsWithItsStatusAndOneMessage) {
  const Fault& f = GetParam();
#ifdef _WIN32
  if (f.needs != Needs::kAnything) GTEST_SKIP() << "POSIX only";
#endif
  Scratch scratch;
  scratch.write("work/store.dat", kRoster);
  scratch.write("work/stud_rec.dat", kOld);
  // Has to follow the two writes above, which would otherwise undo the fault or fail on it.
  f.arrange(scratch);
  Run_options options;
  options.input = f.answers;
  options.stdin_kind = f.stdin_kind;
  options.file_size_limit = f.file_size_limit;
  // Only root has to step down; any other user is already subject to the permissions the row sets.
  options.unprivileged = f.needs == Needs::kUnprivileged && running_as_root();
  Run_result run = run_program(scratch, options);
  // Skips only when the step down was asked for. In any other row a program that does not start is
  // a failure, reported by the status check below.
  if (options.unprivileged && run.status == kCouldNotStart) {
    GTEST_SKIP() << "cannot run as an unprivileged user here";
  }
  EXPECT_EQ(run.status, f.status);
  EXPECT_EQ(count_message_lines(run.err), 1) << run.err;
  // A message that is whole names no file first.
  EXPECT_NE(run.err.find(f.file.empty() ? "fitness_update: "
                                        : "fitness_update: " + f.file + ": "),
            std::string::npos)
      << run.err;
  // A run that asks nothing prints exactly kStart, so any difference from it is taken as a
  // question.
  if (f.starts) {
    EXPECT_NE(run.out, kStart) << "a question must have been asked";
  } else {
    EXPECT_EQ(run.out, kStart) << "nothing may be asked";
  }
  if (f.results) {
    EXPECT_EQ(scratch.read("work/stud_rec.dat"), *f.results);
  }
#ifdef _WIN32  // the system's reasons are worded otherwise there
  // Rows with a wording of their own for Windows leave own_words false, so this must be tested
  // first or their text would never be compared.
  if (!f.windows_err.empty()) {
    EXPECT_EQ(run.err, f.windows_err);
  } else if (f.own_words) {
    EXPECT_EQ(run.err, in_folder(f.err, scratch));
  }
#else
  EXPECT_EQ(run.err, in_folder(f.err, scratch));
#endif
  // An unwanted kept copy is a failure too: it would mean the run had begun to replace the results
  // before it stopped.
  if (f.kept == "-") {
    EXPECT_FALSE(scratch.exists("work/stud_rec.dat~"));
  } else {
    EXPECT_EQ(scratch.read("work/stud_rec.dat~"), f.kept);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Faults, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<Fault>& info) {
                           return info.param.name;
                         });

#ifndef _WIN32
// Ended while it waits for an answer: every line written before stays whole,
// and one line says what was saved and how to go on.
TEST(FaultsBySignal, EndedWhileWaiting) {
  struct Case {
    int signal;
    std::string err;  // "" when the signal cannot be caught
  };
  // Says nothing of previous results, unlike the messages in the table, because this test writes
  // no stud_rec.dat before the run.
  const std::string kTail =
      " before student 2 of 3 was complete; 1 student saved in stud_rec.dat; "
      "run " +
      advised("fitness_update --resume") + " to go on from student 2\n";
  const Case cases[] = {
      {SIGKILL, ""},
      {SIGINT, "\nfitness_update: interrupted" + kTail},
      {SIGHUP, "\nfitness_update: hung up" + kTail},
      {SIGTERM, "\nfitness_update: terminated" + kTail},
  };
  const std::string kBobAsked =
      kStart + echo("Bob Lim                  ", 'M') + kMaleRun;
  // What appears once Bob's three answers are in: his two remaining prompts, then Alice's line and
  // her first question.
  const std::string kAliceAsked =
      kChinups + kSitups + echo("Alice Tan                ", 'F') + kFemaleRun;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    Scratch scratch;
    scratch.write("work/store.dat", kRoster);
    Conversation talk(scratch);
    talk.expect(kBobAsked);
    talk.answer("10:05\n8\n30\n");
    // Waiting for Alice's question makes sure that Bob's answers have been taken before the signal
    // is sent. Without it the signal could arrive earlier and the saved lines would vary from run
    // to run.
    talk.expect(kAliceAsked);
    // Has no newline, so the run time is not finished and Alice must get no results line.
    talk.answer("12:");  // half an answer
    // The shell's way of giving a signal as a status: SIGINT, number 2, gives 130, and SIGKILL,
    // number 9, gives 137.
    EXPECT_EQ(talk.end_by(c.signal), 128 + c.signal);
    EXPECT_EQ(scratch.read("work/stud_rec.dat"), first_lines(2));
    EXPECT_EQ(scratch.read("stderr"), c.err);
  }
}
#endif

// Large and odd input runs to the end with exact results.
TEST(FaultsOfInput, LargeAndOdd) {
  struct Case {
    std::string what;
    std::string roster;
    std::string answers;
    std::string results;
  };
  // 20 << 20 is 20,971,520 characters. They follow Bob's 33 columns, and the expected line is his
  // usual one, so everything after the columns is dropped.
  const std::string huge_tail(20 << 20, 'x');
  // 5,242,880 digits, expected back in full: a run time is padded to five columns but not cut to
  // them.
  const std::string huge_run_time(5 << 20, '9');
  // The suffix s keeps the NUL bytes, at which a plain literal would end. The ten bytes and 15
  // spaces fill the 25 name columns, so the sex letter that follows lands in its place.
  const std::string odd_name =
      "N\0ur \xc3\xa9\xff\x80\0"s + std::string(15, ' ');
  // Rows with Alice first expect her distance as 1.6, not the 1.60 she gets after Bob in
  // kResultLines. The lower-case m is given two answers only, so it is not asked for chin-ups. The
  // one-byte run time in the Ctrl-Z row is padded with four spaces, and the two empty chin-ups
  // columns make six before the 25. The CR LF row also has an empty line before the count and one
  // among the answers, and both are passed over.
  const Case cases[] = {
      {"20 MiB student line", "1\n" + kBob.substr(0, 33) + huge_tail + "\n",
       "10:05\n8\n30\n", "1\n" + kResultLines[1]},
      {"5 MiB run time", "1\n" + kAlice, huge_run_time + "\n25\n",
       "1\nAlice Tan                F1.6  15" + huge_run_time + "  25\n"},
      {"NUL and bytes above 127", "1\n" + odd_name + "m1.6  15\n",
       "\x01\0\xfe:\xe9\n25\n"s,
       "1\n" + odd_name + "m1.6  15" + "\x01\0\xfe:\xe9"s + "  25\n"},
      {"Ctrl-Z in the files is data",
       "1\n\x1a"
       "lice Tan                F1.6  15\n",
       "\x1a\n25\n",
       "1\n\x1a"
       "lice Tan                F1.6  15\x1a      25\n"},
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
    // Compares inside EXPECT_TRUE so that a failure prints the two sizes; EXPECT_EQ would print
    // the strings themselves, which run to megabytes here.
    EXPECT_TRUE(results == c.results)
        << "results differ; " << results.size() << " bytes, expected "
        << c.results.size();
  }
}

}  // namespace
