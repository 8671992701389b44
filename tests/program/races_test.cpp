// Two real runs of the program at once: one held at a step (a prompt that
// waits for its answer, or a message to a full pipe) while the other tries
// the same file. Whichever writer comes second stops with 75 and changes
// nothing; the first goes on as if alone.

#ifndef _WIN32

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "class_files.h"
#include "program_runner.h"

namespace {

const std::string kAnn = student_line("Ann Lee", "F1.6  15");
const std::string kBob = student_line("Bob Lim", "M12.5 7 ");
// Results that can be split more than one way, which an export reports
// while it writes its file.
const std::string kBobResults = student_line("Bob Lim", "M12.507 12:3010345");

// Two exports from two class folders onto one file: the second finds the
// first writing its temporary and leaves both alone.
TEST(Races, TwoExportsOntoOneFile) {
  Scratch shared;
  const std::string target = shared.in_work("all.csv");
  Scratch first_class;
  first_class.write("work/store.dat", "1\n" + kBob);
  first_class.write("work/stud_rec.dat", "1\n" + kBobResults);
  Scratch second_class;
  second_class.write("work/store.dat", "1\n" + kAnn);
  second_class.write("work/stud_rec.dat",
                     "1\n" + student_line("Ann Lee", "F1.6  1512:30  30"));

  Held_run first(first_class, {"--export", target});
  first.wait_until_it_locks(target + ".fitness_update.new");
  Run_options second_export;
  second_export.arguments = {"--export", target};
  Run_result second = run_program(second_class, second_export);
  EXPECT_EQ(second.status, 75);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "fitness_update: " + target +
                            ": another run of fitness_update is writing it; "
                            "nothing was changed\n");
  Run_result done = first.release();
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(done.err,
            "fitness_update: stud_rec.dat: line 2, student 1 \"Bob Lim\": the "
            "results \"12:3010345\" can be split more than one way; the "
            "chin-ups and sit-ups are given as they stand\n");
  const std::string csv = shared.read_bytes("work/all.csv");
  EXPECT_NE(csv.find("Bob Lim"), std::string::npos) << csv;
  EXPECT_EQ(csv.find("Ann Lee"), std::string::npos) << csv;
  EXPECT_FALSE(shared.exists("work/all.csv.fitness_update.new"));
}

}  // namespace

#endif  // _WIN32
