// End-to-end, on the system's own files: another program empties
// stud_rec.dat and writes its own bytes into the same file while the run
// waits for an answer. The run's next lines then land after a hole of NUL
// bytes where the earlier ones were, at the length the run expects; the
// run notices the length before it writes, does not end 0, and keeps its
// lines whole beside it; so it does when the answers end next, and when
// the file was replaced by a rename.

#ifndef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "dialogue_texts.h"
#include "program_runner.h"

namespace {

// What an editor that saves in place does: the same file, emptied and
// written anew.
void write_in_place(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
  const ssize_t written = fd < 0 ? -1 : write(fd, bytes.data(), bytes.size());
  if (fd >= 0) close(fd);
  ASSERT_EQ(written, static_cast<ssize_t>(bytes.size()));
}

TEST(ChangedInPlaceProgram, TheRunsLinesAreKeptWhole) {
  Scratch scratch;
  scratch.write("work/store.dat",
                "3\n"
                "Bob Lim                  M12.5007\n"
                "Alice Tan                F1.6  15\n"
                "Chandra Devi             F -2.5 3\n");
  const std::string kBobLine = "Bob Lim                  M12.507 10:058 30\n";
  const std::string kAliceLine = "Alice Tan                F1.60 1512:30  25\n";
  const std::string kChandraLine =
      "Chandra Devi             F-2.503 9:00   20\n";
  Conversation talk(scratch);
  talk.expect(kStart + echo("Bob Lim                  ", 'M') + kMaleRun);
  talk.answer("10:05\n8\n30\n");
  talk.expect(kChinups + kSitups + echo("Alice Tan                ", 'F') +
              kFemaleRun);
  // The editor had read the count line alone.
  write_in_place(scratch.in_work("stud_rec.dat"), "3\n");
  talk.answer("12:30\n25\n");
  // Alice's line fills the file back to the length the run expects; the
  // length was looked at before it was written, and the save before the
  // next question stops the run.
  talk.expect(kSitups + echo("Chandra Devi             ", 'F') + kFemaleRun);
  EXPECT_EQ(talk.finish(), 74);
  EXPECT_EQ(scratch.read("stderr"),
            "\nfitness_update: stud_rec.dat: was changed by another program "
            "while this run wrote it; the 2 students written are saved whole "
            "in stud_rec.dat.~1~; run 'fitness_update --restore "
            "stud_rec.dat.~1~' to bring them back, then 'fitness_update "
            "--resume' to go on from student 3\n");
  EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"),
            "3\n" + std::string(kBobLine.size(), '\0') + kAliceLine);
  EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat.~1~"),
            "3\n" + kBobLine + kAliceLine);
  EXPECT_FALSE(scratch.exists("work/stud_rec.dat.new"));
  // The advice, followed.
  Run_options restore;
  restore.arguments = {"--restore", "stud_rec.dat.~1~"};
  EXPECT_EQ(run_program(scratch, restore).status, 0);
  Run_options resume;
  resume.arguments = {"--resume"};
  resume.input = "9:00\n20\n";
  Run_result resumed = run_program(scratch, resume);
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"),
            "3\n" + kBobLine + kAliceLine + kChandraLine);
}

// Another program changes or replaces the file while the run waits, and
// then the answers end: the stop says where the run's lines are.
TEST(ChangedInPlaceProgram, TheAnswersEndAfterAChange) {
  const std::string kBobLine = "Bob Lim                  M12.507 10:058 30\n";
  struct Case {
    std::string what;
    bool rename;
    std::string err;
  };
  const Case cases[] = {
      {"emptied and written anew", false,
       "\nfitness_update: stud_rec.dat: was changed by another program while "
       "this run wrote it; the 1 student written is saved whole in "
       "stud_rec.dat.~1~; run 'fitness_update --restore stud_rec.dat.~1~' to "
       "bring it back, then 'fitness_update --resume' to go on from student "
       "2\n"},
      {"replaced by a rename", true,
       "\nfitness_update: stud_rec.dat: was replaced by another program while "
       "this run wrote it; the 1 student written is saved whole in "
       "stud_rec.dat.~1~\n"},
  };
  const std::string bob =
      kStart + echo("Bob Lim                  ", 'M') + kMaleRun;
  const std::string alice =
      kChinups + kSitups + echo("Alice Tan                ", 'F') + kFemaleRun;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    scratch.write("work/store.dat",
                  "2\n"
                  "Bob Lim                  M12.5007\n"
                  "Alice Tan                F1.6  15\n");
    Conversation talk(scratch);
    talk.expect(bob);
    talk.answer("10:05\n8\n30\n");
    talk.expect(alice);
    if (c.rename) {
      scratch.write("work/other.dat", "2\n");
      ASSERT_EQ(std::rename(scratch.in_work("other.dat").c_str(),
                            scratch.in_work("stud_rec.dat").c_str()),
                0);
    } else {
      write_in_place(scratch.in_work("stud_rec.dat"), "2\n");
    }
    EXPECT_EQ(talk.finish(), 74);
    EXPECT_EQ(scratch.read("stderr"), c.err);
    EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat.~1~"), "2\n" + kBobLine);
    EXPECT_FALSE(scratch.exists("work/stud_rec.dat.new"));
  }
}

// --redo: another program changes the file while the student is asked
// again. The file stays as that program left it, and the redone file is
// saved beside it.
TEST(ChangedInPlaceProgram, ARedoKeepsItsFileBeside) {
  const std::string kBobLine = "Bob Lim                  M12.507 10:058 30\n";
  const std::string kAliceLine = "Alice Tan                F1.60 1512:30  25\n";
  const std::string kAliceAgain =
      "Alice Tan                F1.60 1511:00  27\n";
  Scratch scratch;
  scratch.write("work/store.dat",
                "2\n"
                "Bob Lim                  M12.5007\n"
                "Alice Tan                F1.6  15\n");
  scratch.write("work/stud_rec.dat", "2\n" + kBobLine + kAliceLine);
  Conversation_options options;
  options.arguments = {"--redo", "2"};
  Conversation talk(scratch, options);
  talk.expect(kStart + "Saved now: run time 12:30, sit-ups 25\n" +
              echo("Alice Tan                ", 'F') + kFemaleRun);
  write_in_place(scratch.in_work("stud_rec.dat"), "2\n" + kBobLine);
  talk.answer("11:00\n27\n");
  talk.expect(kSitups);
  EXPECT_EQ(talk.finish(), 74);
  EXPECT_EQ(scratch.read("stderr"),
            "\nfitness_update: stud_rec.dat: was changed by another program "
            "while the student was asked; it stays as that program left it, "
            "and the redone file is saved whole in stud_rec.dat.~1~\n");
  EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat"), "2\n" + kBobLine);
  EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat.~1~"),
            "2\n" + kBobLine + kAliceAgain);
}

}  // namespace

#endif  // _WIN32
