// End-to-end, on the system's own files: another program empties
// stud_rec.dat and writes its own bytes into the same file while the run
// waits for an answer. The run's next lines then land after a hole of NUL
// bytes where the earlier ones were, at the length the run expects; the
// run reads the file back before it ends, does not end 0, and keeps its
// lines whole beside it.

#ifndef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "dialogue_texts.h"
#include "program_runner.h"

namespace {

// What an editor that saves in place does: the same file, emptied and
// written anew.
void write_in_place(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()),
            static_cast<ssize_t>(bytes.size()));
  close(fd);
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
  talk.expect(kSitups + echo("Chandra Devi             ", 'F') + kFemaleRun);
  talk.answer("9:00\n20\n");
  talk.expect(kSitups);
  EXPECT_EQ(talk.finish(), 74);
  EXPECT_EQ(scratch.read("stderr"),
            "\nfitness_update: stud_rec.dat: was changed by another program "
            "while this run wrote it; the 3 students written are saved whole "
            "in stud_rec.dat.~1~; run 'fitness_update --restore "
            "stud_rec.dat.~1~' to bring them back\n");
  EXPECT_EQ(
      scratch.read_bytes("work/stud_rec.dat"),
      "3\n" + std::string(kBobLine.size(), '\0') + kAliceLine + kChandraLine);
  EXPECT_EQ(scratch.read_bytes("work/stud_rec.dat.~1~"),
            "3\n" + kBobLine + kAliceLine + kChandraLine);
  EXPECT_FALSE(scratch.exists("work/stud_rec.dat.new"));
}

}  // namespace

#endif  // _WIN32
