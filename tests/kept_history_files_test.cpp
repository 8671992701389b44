// The history of kept copies on real files: the program keeps a results
// file or a roster only when no kept copy holds its bytes, numbers of any
// length count, and the next writer removes a killed export's temporary.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "new_file.h"
#include "platform.h"
#include "program_runner.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// A roster line has no separators, so position alone tells its fields apart: the name padded to 25
// bytes, one byte of sex, five of decimal field and two of whole number.
const std::string kAlice = "Alice Tan                F1.6  15\n";
const std::string kRoster = "1\n" + kAlice;
const std::string kAnswers = "9:00\n20\n";
// What a run over kRoster with kAnswers must write. "159:00" is the whole number 15 followed
// directly by the answer 9:00, which is padded to seven bytes before the 20.
const std::string kResults = "1\nAlice Tan                F1.6  159:00   20\n";
// This and kOlder differ from kResults in their answers alone, so the bytes of a kept copy show
// which file it was made from.
const std::string kLastWeek = "1\nAlice Tan                F1.6  159:30   18\n";
const std::string kOlder = "1\nAlice Tan                F1.6  1510:00  15\n";

// The files of the scratch's work folder whose names begin with `prefix`,
// with their bytes.
Files files_of(const Scratch& scratch, const std::string& prefix) {
  Files files;
  // The iterator stays out of subfolders and gives names in no fixed order; the map sorts them, so
  // two listings compare with ==. A leftover such as stud_rec.dat.new would match the prefix as
  // well and fail the comparison.
  for (const auto& entry : fs::directory_iterator(scratch.work())) {
    std::string name = entry.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) == 0) {
      files[name] = scratch.read_bytes("work/" + name);
    }
  }
  return files;
}

// The next numbered name, whatever the length of the numbers in the folder.
TEST(KeptHistoryFiles, NextNumberedNameOfAnyLength) {
  struct Case {
    std::vector<std::string> present;
    std::string next;
  };
  // Numbers count by value, not as text: 1000000000000 beats 999999999999 although "9" sorts after
  // "1". The values of 22 digits do not fit 64 bits, so the carry has to work on the digits.
  // Leading zeros neither add to the value nor carry over: twenty digits ending in 7 give ~8~.
  const Case cases[] = {
      {{"stud_rec.dat.~999999999999~"}, "stud_rec.dat.~1000000000000~"},
      {{"stud_rec.dat.~1000000000000~", "stud_rec.dat.~999999999999~"},
       "stud_rec.dat.~1000000000001~"},
      {{"stud_rec.dat.~9999999999999999999999~", "stud_rec.dat.~3~"},
       "stud_rec.dat.~10000000000000000000000~"},
      {{"stud_rec.dat.~00000000000000000007~"}, "stud_rec.dat.~8~"},
      {{"stud_rec.dat.~0~", "stud_rec.dat.~000~"}, "stud_rec.dat.~1~"},
      {{"stud_rec.dat.~12345678901234567890~", "stud_rec.dat.~9~"},
       "stud_rec.dat.~12345678901234567891~"},
  };
  const fs::path home = fs::current_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    Scratch scratch;
    for (const std::string& name : c.present) {
      scratch.write("work/" + name, "kept\n");
    }
    // The name passed below has no folder, so it is looked up in the current one. That setting
    // belongs to the whole process and is put back before the ASSERT, which would leave the test
    // at once.
    fs::current_path(scratch.work());
    std::string name;
    platform::Error error;
    bool found = New_file::next_numbered_name("stud_rec.dat", &name, &error);
    fs::current_path(home);
    ASSERT_TRUE(found);
    EXPECT_EQ(name, c.next);
  }
}

// A run over stud_rec.dat holding kLastWeek: the kept copies afterwards.
TEST(KeptHistoryFiles, ARunKeepsOnlyBytesNoCopyHolds) {
  struct Case {
    std::string what;
    Files before;  // kept copies
    Files after;
  };
  // Here kLastWeek is the file about to be replaced. In the first case ~4~ already holds its
  // bytes, so they end up in stud_rec.dat~ alone, ~4~ is gone, and kOlder moves on to ~5~, not
  // into the freed number. In the second, the copy equal to the new results stays: what counts is
  // the bytes being replaced.
  const Case cases[] = {
      {"a numbered copy holds them",
       {{"stud_rec.dat~", kOlder}, {"stud_rec.dat.~4~", kLastWeek}},
       {{"stud_rec.dat~", kLastWeek}, {"stud_rec.dat.~5~", kOlder}}},
      {"none does, past twelve digits",
       {{"stud_rec.dat~", kOlder}, {"stud_rec.dat.~999999999999~", kResults}},
       {{"stud_rec.dat~", kLastWeek},
        {"stud_rec.dat.~999999999999~", kResults},
        {"stud_rec.dat.~1000000000000~", kOlder}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    scratch.write("work/store.dat", kRoster);
    scratch.write("work/stud_rec.dat", kLastWeek);
    for (const auto& [name, bytes] : c.before) {
      scratch.write("work/" + name, bytes);
    }
    Run_result run = run_program(scratch, kAnswers);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(scratch.read("work/stud_rec.dat"), kResults);
    Files after = files_of(scratch, "stud_rec.dat");
    // The current file has just been compared, and the cases list kept copies alone.
    after.erase("stud_rec.dat");
    EXPECT_EQ(after, c.after);
  }
}

// Two imports of other rosters, then two of the same: every earlier roster
// is kept once.
TEST(KeptHistoryFiles, ImportsKeepEveryEarlierRosterOnce) {
  Scratch scratch;
  scratch.write("work/store.dat", kRoster);
  const std::string csvs[] = {"Bob Lim,M,12.50,7\n", "Chandra Devi,F,1.5,3\n",
                              "Chandra Devi,F,1.5,3\n",
                              "Chandra Devi,F,1.5,3\n"};
  // Entry n is the roster after n imports, with the one before them all at 0.
  std::vector<std::string> rosters = {kRoster};
  for (const std::string& csv : csvs) {
    scratch.write("work/class.csv", csv);
    Run_options import;
    import.arguments = {"--import", "class.csv"};
    Run_result run = run_program(scratch, import);
    ASSERT_EQ(run.status, 0) << run.err;
    rosters.push_back(scratch.read_bytes("work/store.dat"));
  }
  // The repeated CSV must give the same bytes again, or the listing below would say nothing about
  // duplicates. Entries 2, 3 and 4 are then one roster, which may be kept only once, in
  // store.dat~.
  ASSERT_EQ(rosters[4], rosters[2]);
  EXPECT_EQ(files_of(scratch, "store.dat"),
            (Files{{"store.dat", rosters[4]},
                   {"store.dat~", rosters[2]},
                   {"store.dat.~1~", rosters[0]},
                   {"store.dat.~2~", rosters[1]}}));
}

// The next writer removes a killed export's temporary beside its CSV here,
// and nothing of another name.
TEST(KeptHistoryFiles, TheNextWriterRemovesAKilledExportsTemporary) {
  const std::string kLeft = "Name,Sex\r\nAlice";
  struct Writer {
    std::string what;
    Run_options options;
  };
  Run_options run;
  run.input = kAnswers;
  Run_options redo;
  redo.arguments = {"--redo", "1"};
  redo.input = kAnswers;
  Run_options import;
  import.arguments = {"--import", "class.csv"};
  Run_options export_to;
  export_to.arguments = {"--export", "out.csv"};
  // None of these writes class.csv, and --export writes out.csv, so the leftover goes whichever
  // mode runs next and whatever file it names.
  const Writer writers[] = {{"a run", run},
                            {"--redo", redo},
                            {"--import", import},
                            {"--export", export_to}};
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.what);
    Scratch scratch;
    scratch.write("work/store.dat", kRoster);
    scratch.write("work/stud_rec.dat", kResults);
    scratch.write("work/class.csv", "Alice Tan,F,1.6,15\n");
    scratch.write("work/class.csv.fitness_update.new", kLeft);
    // These three differ from the leftover in one point each: no program name in the suffix, no
    // .csv before it, another folder. They must survive with their bytes.
    scratch.write("work/class.csv.new", kLeft);
    scratch.write("work/class.txt.fitness_update.new", kLeft);
    fs::create_directory(scratch.in_work("sub"));
    scratch.write("work/sub/class.csv.fitness_update.new", kLeft);
    Run_result result = run_program(scratch, w.options);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_FALSE(scratch.exists("work/class.csv.fitness_update.new"));
    EXPECT_EQ(scratch.read_bytes("work/class.csv.new"), kLeft);
    EXPECT_EQ(scratch.read_bytes("work/class.txt.fitness_update.new"), kLeft);
    EXPECT_EQ(scratch.read_bytes("work/sub/class.csv.fitness_update.new"),
              kLeft);
  }
}

// An export's temporary that another export holds locked is left alone.
TEST(KeptHistoryFiles, AHeldExportTemporaryStays) {
  Scratch scratch;
  scratch.write("work/store.dat", kRoster);
  scratch.write("work/stud_rec.dat", kResults);
  scratch.write("work/class.csv.fitness_update.new", "being written");
  platform::Error error;
  int fd = platform::open_for_reading(
      scratch.in_work("class.csv.fitness_update.new").c_str(), &error);
  ASSERT_GE(fd, 0);
  // Without the lock the file would be an ordinary leftover, which a run removes, so the test
  // cannot go on unless it is taken.
  ASSERT_EQ(platform::lock(fd, platform::Lock_kind::kExclusive, &error),
            platform::Lock::kTaken);
  // The descriptor stays open until the run has ended, so that the lock is held throughout. A held
  // temporary is no error either: the run still ends with status 0.
  Run_result run = run_program(scratch, kAnswers);
  (void)platform::close(fd, &error);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(scratch.read_bytes("work/class.csv.fitness_update.new"),
            "being written");
}

}  // namespace
