// Two real runs of the program at once: one held at a step (a prompt that
// waits for its answer, or a message to a full pipe) while the other tries
// the same file. Whichever writer comes second stops with 75 and changes
// nothing; the first goes on as if alone.

#ifndef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "class_files.h"
#include "dialogue_texts.h"
#include "program_runner.h"

namespace {

// The names in scratch.work() but an export's CSV, sorted.
std::vector<std::string> names_in(const Scratch& scratch) {
  std::vector<std::string> names;
  for (const auto& entry :
       std::filesystem::directory_iterator(scratch.work())) {
    if (entry.path().filename() != "out.csv") {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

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

// While a run waits at each of its prompts (holding the roster shared and
// the results file), every other writer of those files stops with 75 and
// changes nothing, and the readers read; the run then ends as if alone.
TEST(Races, EveryWriterWhileARunWaitsAtEachPrompt) {
  const std::string kRoster = "2\n" + kAnn + kBob;
  const std::string kLastWeek = "2\n" +
                                student_line("Ann Lee", "F1.6  1512:40  31") +
                                student_line("Bob Lim", "M12.507 10:058 30");
  const std::string kCsv = "Name,Sex,D,W\nCy Tan,M,1,2\n";
  struct Other {
    std::vector<std::string> arguments;
    int status;
    std::string held;  // the file it finds in use; "" for a reader
  };
  const Other others[] = {
      {{}, 75, "stud_rec.dat"},
      {{"--resume"}, 75, "stud_rec.dat"},
      {{"--redo", "1"}, 75, "stud_rec.dat"},
      {{"--restore", "stud_rec.dat~"}, 75, "stud_rec.dat"},
      {{"--import", "class.csv"}, 75, "store.dat"},
      {{"--export", "out.csv"}, 0, ""},
      {{"--list"}, 0, ""},
      {{"--check"}, 0, ""},
      {{"--history"}, 0, ""},
  };
  struct Step {
    std::string prompt;  // shown last before the run waits
    std::string answer;
    std::string saved;  // stud_rec.dat as it stands at the prompt
  };
  const std::string kAnnSaved = student_line("Ann Lee", "F1.6  1512:30  25");
  const Step steps[] = {
      {kStart + echo("Ann Lee                  ", 'F') + kFemaleRun, "12:30\n",
       "2\n"},
      {kSitups, "25\n", "2\n"},
      {echo("Bob Lim                  ", 'M') + kMaleRun, "10:05\n",
       "2\n" + kAnnSaved},
      {kChinups, "8\n", "2\n" + kAnnSaved},
      {kSitups, "30\n", "2\n" + kAnnSaved},
  };
  Scratch scratch;
  scratch.write("work/store.dat", kRoster);
  scratch.write("work/stud_rec.dat", kLastWeek);
  scratch.write("work/class.csv", kCsv);
  Conversation first(scratch);
  for (const Step& step : steps) {
    first.expect(step.prompt);
    for (const Other& other : others) {
      std::string what = "a run";
      for (const std::string& argument : other.arguments)
        what += " " + argument;
      SCOPED_TRACE(what + " at " + step.prompt);
      const std::vector<std::string> names_before = names_in(scratch);
      Run_options options;
      options.arguments = other.arguments;
      options.input = "12:00\n20\n9:00\n5\n40\n";
      Run_result run = run_program(scratch, options);
      EXPECT_EQ(run.status, other.status) << run.err;
      if (other.held.empty()) {
        EXPECT_EQ(run.err, "");
      } else {
        EXPECT_EQ(run.err,
                  "fitness_update: " + other.held +
                      ": in use by another run of fitness_update (process " +
                      std::to_string(first.pid()) +
                      "); nothing was changed; a run stopped with Ctrl-Z "
                      "goes on with 'fg' in its terminal\n");
      }
      EXPECT_EQ(scratch.read("work/store.dat"), kRoster);
      EXPECT_EQ(scratch.read("work/stud_rec.dat"), step.saved);
      EXPECT_EQ(scratch.read("work/stud_rec.dat~"), kLastWeek);
      EXPECT_EQ(scratch.read("work/class.csv"), kCsv);
      EXPECT_EQ(names_in(scratch), names_before);
    }
    first.answer(step.answer);
  }
  EXPECT_EQ(first.finish(), 0);
  EXPECT_EQ(scratch.read("work/stud_rec.dat"),
            "2\n" + kAnnSaved + student_line("Bob Lim", "M12.507 10:058 30"));
  EXPECT_EQ(scratch.read("work/stud_rec.dat~"), kLastWeek);
}

// While an export writes its file (held at its first message, its
// temporary locked), each other run in the class folder: the roster's
// writer and a second export onto the file stop with 75; the others go on,
// and the export writes the results as it read them.
TEST(Races, EveryOtherRunWhileAnExportWrites) {
  const std::string kRoster = "2\n" + kBob + kAnn;
  const std::string kResults =
      "2\n" + kBobResults + student_line("Ann Lee", "F1.60 1512:30  30");
  const std::string kCsv = "Name,Sex,D,W\nCy Tan,M,1,2\n";
  const std::string kSplit =
      "fitness_update: stud_rec.dat: line 2, student 1 \"Bob Lim\": the "
      "results \"12:3010345\" can be split more than one way; the chin-ups "
      "and sit-ups are given as they stand\n";
  struct Other {
    std::vector<std::string> arguments;
    int status;
    std::string err;  // "HOLDER" for the export's process id
  };
  const Other others[] = {
      {{}, 0, ""},
      {{"--redo", "1"}, 0, ""},
      {{"--restore", "stud_rec.dat~"}, 0, ""},
      {{"--import", "class.csv"},
       75,
       "fitness_update: store.dat: in use by another run of fitness_update "
       "(process HOLDER); nothing was changed; a run stopped with Ctrl-Z goes "
       "on with 'fg' in its terminal\n"},
      {{"--export", "out.csv"},
       75,
       "fitness_update: out.csv: another run of fitness_update is writing it; "
       "nothing was changed\n"},
      {{"--export", "other.csv"}, 0, kSplit},
      {{"--list"}, 0, kSplit},
  };
  for (const Other& other : others) {
    std::string what = "a run";
    for (const std::string& argument : other.arguments) what += " " + argument;
    SCOPED_TRACE(what);
    Scratch scratch;
    scratch.write("work/store.dat", kRoster);
    scratch.write("work/stud_rec.dat", kResults);
    scratch.write("work/stud_rec.dat~", kResults);
    scratch.write("work/class.csv", kCsv);
    Held_run exporting(scratch, {"--export", "out.csv"});
    exporting.wait_until_it_locks(
        scratch.in_work("out.csv.fitness_update.new"));
    Run_options options;
    options.arguments = other.arguments;
    options.input = "12:00\n8\n20\n13:00\n31\n";
    Run_result run = run_program(scratch, options);
    EXPECT_EQ(run.status, other.status);
    std::string err = other.err;
    const std::size_t holder = err.find("HOLDER");
    if (holder != std::string::npos) {
      err.replace(holder, 6, std::to_string(exporting.pid()));
    }
    EXPECT_EQ(run.err, err);
    if (other.status != 0) {
      EXPECT_EQ(scratch.read("work/store.dat"), kRoster);
    }
    Run_result done = exporting.release();
    EXPECT_EQ(done.status, 0);
    EXPECT_EQ(done.err, kSplit);
    EXPECT_EQ(scratch.read_bytes("work/out.csv"),
              "\xEF\xBB\xBFName,Sex,Decimal field,Whole-number field,Run "
              "time,Chin-ups,Sit-ups,Student\r\n"
              "Bob Lim,M,12.5,7,0:12:30,\"=\"\"10345\"\"\",,1\r\n"
              "Ann Lee,F,1.6,15,0:12:30,,30,2\r\n");
  }
}

}  // namespace

#endif  // _WIN32
