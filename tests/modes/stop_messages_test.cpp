// How a run's stops are said: one line on the console's error stream, on a
// line of its own, with the progress and the notes of the run.

#include "stop_messages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "platform_memory.h"
#include "text_input.h"
#include "text_output.h"

namespace {

namespace memory = memory_platform;

// No line end follows the colon, so this prompt leaves the cursor mid-line; a stop said after it
// has to open with a newline to get a line of its own.
const std::string kSitupsPrompt = "Enter no of situps in  1 minute :";

// The kinds of stop differ in what they add. kAlone gives the file and the reason, even with a
// student saved; kWithProgress adds the student under way and the number saved, also when that is
// 0; kBetweenStudents names no student under way and leaves the number out when it is 0. For the
// last two, the advice to resume needs at least one saved student.
TEST(RunMessages, Say) {
  struct Case {
    std::string what;
    std::string shown;  // written to standard output before the stop
    bool previous_kept;
    // The student named is one past this number: 2 saved of 3 gives "before student 3 of 3" and
    // "go on from student 3".
    std::int32_t saved;  // of 3
    // Status, file, reason and kind, in that order; with an empty file name the line goes straight
    // from the program's name to the reason.
    Stop stop;
    std::string err;
  };
  const Case cases[] = {
      {"a plain stop",
       "",
       false,
       0,
       {66, "store.dat", "No such file or directory", Stop::Said::kAlone},
       "fitness_update: store.dat: No such file or directory\n"},
      {"a plain stop after a whole line",
       "Student: Bob Lim                   (M)\n",
       false,
       1,
       {73, "stud_rec.dat", "Permission denied", Stop::Said::kAlone},
       "fitness_update: stud_rec.dat: Permission denied\n"},
      {"a plain stop with the previous results kept",
       "",
       true,
       1,
       {74, "stud_rec.dat", "Input/output error", Stop::Said::kAlone},
       "fitness_update: stud_rec.dat: Input/output error; the previous "
       "results are in stud_rec.dat~\n"},
      {"a stop in progress",
       "",
       false,
       1,
       {1, "", "the answers ended", Stop::Said::kWithProgress},
       "fitness_update: the answers ended before student 2 of 3 was "
       "complete; 1 student saved in stud_rec.dat; run 'fitness_update "
       "--resume' to go on from student 2\n"},
      {"a stop in progress, none saved",
       "",
       false,
       0,
       {1, "", "the answers ended", Stop::Said::kWithProgress},
       "fitness_update: the answers ended before student 1 of 3 was "
       "complete; 0 students saved in stud_rec.dat\n"},
      {"a stop in progress at a prompt, previous kept",
       kSitupsPrompt,
       true,
       2,
       {74, "stud_rec.dat", "No space left on device",
        Stop::Said::kWithProgress},
       "\nfitness_update: stud_rec.dat: No space left on device before "
       "student 3 of 3 was complete; 2 students saved in stud_rec.dat; the "
       "previous results are in stud_rec.dat~; run 'fitness_update --resume' "
       "to go on from student 3\n"},
      {"a stop between students",
       "",
       false,
       1,
       {65, "store.dat", "student 2: line missing, the roster ends early",
        Stop::Said::kBetweenStudents},
       "fitness_update: store.dat: student 2: line missing, the roster ends "
       "early; 1 student saved in stud_rec.dat; run 'fitness_update "
       "--resume' to go on from student 2\n"},
      {"a stop between students, none saved",
       "",
       false,
       0,
       {65, "store.dat", "student 1: line missing, the roster ends early",
        Stop::Said::kBetweenStudents},
       "fitness_update: store.dat: student 1: line missing, the roster ends "
       "early\n"},
      {"a plain stop at a prompt",
       "Enter no of chinups in  1 minute : ",
       false,
       0,
       {1, "", "the answers cannot be read (Input/output error)",
        Stop::Said::kAlone},
       "\nfitness_update: the answers cannot be read (Input/output "
       "error)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The platform's standard output outlives a case, and the exact comparison below needs it
    // empty at the start.
    memory::reset({}, {});
    {
      // This writer is gone before say() runs and the console's own out stays empty, so an
      // unfinished line has to be known from what went to standard output.
      Text_output shown(1);
      shown << c.shown << std::flush;
    }
    Interrupt_ledger progress;
    progress.set_count(3);
    progress.set_started();
    progress.set_saved(c.saved, 100);
    if (c.previous_kept) progress.set_previous_kept();
    // Braces, because std::string() here would turn the line into a function declaration.
    Text_input in(std::string{});
    std::ostringstream out;
    std::ostringstream err;
    Console console{in, out, err};
    EXPECT_EQ(Stop_messages(console, progress).say(c.stop), c.stop.status);
    EXPECT_EQ(err.str(), c.err);
    // The newline that ends a prompt's line goes to the error stream as well; nothing is added to
    // the dialogue.
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(memory::standard_output(), c.shown);
  }
}

// A prompt still in the dialogue's buffer is shown first, and the stop then
// starts on a line of its own.
TEST(RunMessages, FlushesTheDialogueFirst) {
  memory::reset({}, {});
  // Nothing is set as saved in this ledger, so the message counts 0 students and gives no advice
  // to resume.
  Interrupt_ledger progress;
  progress.set_count(2);
  progress.set_started();
  Text_input in(std::string{});
  Text_output out(1);
  std::ostringstream err;
  Console console{in, out, err, &out};
  // No flush follows, so the check of standard output below depends on say() to push this text
  // out.
  out << "\nStudent: Alice Tan                 (F)\n" << kSitupsPrompt;
  EXPECT_EQ(Stop_messages(console, progress)
                .say({1, "", "the answers ended", Stop::Said::kWithProgress}),
            1);
  EXPECT_EQ(memory::standard_output(),
            "\nStudent: Alice Tan                 (F)\n" + kSitupsPrompt);
  EXPECT_EQ(err.str(),
            "\nfitness_update: the answers ended before student 1 "
            "of 2 was complete; 0 students saved in stud_rec.dat\n");
}

}  // namespace
