// The history of kept copies on real files: the program keeps a results
// file or a roster only when no kept copy holds its bytes, numbers of any
// length count, the next writer removes a killed export's temporary, and
// runs killed at random moments keep every file once.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "new_file.h"
#include "own_files.h"
#include "platform.h"
#include "program_runner.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

const std::string kAlice = "Alice Tan                F1.6  15\n";
const std::string kRoster = "1\n" + kAlice;
const std::string kAnswers = "9:00\n20\n";
const std::string kResults = "1\nAlice Tan                F1.6  159:00   20\n";
const std::string kLastWeek = "1\nAlice Tan                F1.6  159:30   18\n";
const std::string kOlder = "1\nAlice Tan                F1.6  1510:00  15\n";

// The files of the scratch's work folder whose names begin with `prefix`,
// with their bytes.
Files files_of(const Scratch& scratch, const std::string& prefix) {
  Files files;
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
    fs::current_path(scratch.work());
    std::string name;
    platform::Error error;
    bool found = next_numbered_name("stud_rec.dat", &name, &error);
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
  std::vector<std::string> rosters = {kRoster};
  for (const std::string& csv : csvs) {
    scratch.write("work/class.csv", csv);
    Run_options import;
    import.arguments = {"--import", "class.csv"};
    Run_result run = run_program(scratch, import);
    ASSERT_EQ(run.status, 0) << run.err;
    rosters.push_back(scratch.read_bytes("work/store.dat"));
  }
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
  ASSERT_EQ(platform::lock(fd, platform::Lock_kind::kExclusive, &error),
            platform::Lock::kTaken);
  Run_result run = run_program(scratch, kAnswers);
  (void)platform::close(fd, &error);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(scratch.read_bytes("work/class.csv.fitness_update.new"),
            "being written");
}

#ifndef _WIN32
// A class started again and again, each run killed with SIGKILL at a random
// moment of its answers: every stud_rec.dat that held a line is whole under
// a name, and no two kept copies hold the same bytes.
TEST(KeptHistoryFiles, RunsKilledAtRandomKeepEachFileOnce) {
  const std::string roster =
      "3\n"
      "Alice Tan                F1.6  15\n"
      "Bob Lim                  M12.5007\n"
      "Chandra Devi             F12.5 3\n";
  Scratch scratch;
  scratch.write("work/store.dat", roster);
  std::uint32_t seed = 20261231;
  auto random = [&seed](std::uint32_t below) {
    seed = seed * 1664525U + 1013904223U;
    return (seed >> 8) % below;
  };
  std::vector<std::string> held;  // every stud_rec.dat that held results
  auto note_held = [&] {
    const std::string now = scratch.read_bytes("work/stud_rec.dat");
    const std::size_t end = now.find('\n');
    if (end != std::string::npos && end + 1 < now.size() &&
        std::find(held.begin(), held.end(), now) == held.end()) {
      held.push_back(now);
    }
  };
  constexpr int kRuns = 500;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    // Told apart by the day, so that the files differ now and then.
    const std::string seconds = std::to_string(10 + random(3));
    const std::string answers[] = {"12:" + seconds + "\n",
                                   "25\n",
                                   "10:" + seconds + "\n",
                                   "8\n",
                                   "30\n",
                                   "13:10\n",
                                   "21\n"};
    const std::uint32_t given = random(8);
    if (random(8) == 0) {
      // Now and then a run that ends by itself, however slow the build.
      std::string input;
      for (std::uint32_t i = 0; i < given; ++i) input += answers[i];
      (void)run_program(scratch, input);
    } else {
      Conversation conversation(scratch);
      for (std::uint32_t i = 0; i < given; ++i) conversation.answer(answers[i]);
      std::this_thread::sleep_for(std::chrono::microseconds(random(8000)));
      (void)conversation.end_by(SIGKILL);
    }
    note_held();
    Files now = files_of(scratch, "stud_rec.dat");
    for (const std::string& bytes : held) {
      const bool found =
          std::any_of(now.begin(), now.end(),
                      [&](const auto& file) { return file.second == bytes; });
      EXPECT_TRUE(found) << "lost:\n" << bytes;
    }
    now.erase("stud_rec.dat");
    now.erase("stud_rec.dat.new");  // a killed run's copy of its lines
    std::map<std::string, std::string> seen;  // bytes -> name
    for (const auto& [name, bytes] : now) {
      auto [it, added] = seen.emplace(bytes, name);
      EXPECT_TRUE(added) << name << " holds the bytes of " << it->second;
    }
    if (HasFailure()) return;
  }
  // Enough distinct files to show that the history grows.
  EXPECT_GT(files_of(scratch, "stud_rec.dat").size(), 5U);
}
#endif

}  // namespace
