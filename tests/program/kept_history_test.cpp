// The history of kept copies on the test platform: stud_rec.dat~ and
// stud_rec.dat.~N~ (store.dat~ and store.dat.~N~ for --import) grow only by
// bytes that none of them holds, numbers of any length count, and neither a
// crash at any call nor hundreds of restarts killed at random lose a file
// that held a results line or keep the same bytes twice. Also the leftovers
// of a killed --export.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "memory_run.h"
#include "platform_memory.h"

namespace {

namespace memory = memory_platform;
using memory::Files;

const std::string kRoster =
    "2\n"
    "Bob Lim                  M12.5007\n"
    "Alice Tan                F1.6  15\n";
const std::vector<std::string> kAnswers = {"10:05\n", "8\n", "30\n", "9:00\n",
                                           "20\n"};
const std::string kCountLine = "2\n";
const std::string kBobLine = "Bob Lim                  M12.507 10:058 30\n";
const std::string kAliceLine = "Alice Tan                F1.60 159:00   20\n";
const std::string kOneRun = kCountLine + kBobLine + kAliceLine;
// What the runs below find in stud_rec.dat: Bob saved, Alice not yet.
const std::string kPartial = kCountLine + kBobLine;
// As long as kPartial, one byte other.
const std::string kPartialOther =
    kCountLine + "Bob Lim                  M12.507 10:058 31\n";
const std::string kLastWeek = "3\nOld Student              M1.50 1 9:00  1 2\n";
const std::string kOlder = "2\nan older week\n";

// Whether `name` is a kept copy of `base`: base~ or base.~N~ (digits).
bool is_kept(const std::string& name, const std::string& base) {
  if (name == base + "~") return true;
  const std::string open = base + ".~";
  if (name.size() < open.size() + 2 ||
      name.compare(0, open.size(), open) != 0 || name.back() != '~') {
    return false;
  }
  for (std::size_t i = open.size(); i + 1 < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return true;
}

// The kept copies of `base` in `files`, by name.
Files kept_of(const Files& files, const std::string& base) {
  Files kept;
  for (const auto& [name, bytes] : files) {
    if (is_kept(name, base)) kept[name] = bytes;
  }
  return kept;
}

// No two kept copies of `base` hold the same bytes.
void expect_distinct(const Files& files, const std::string& base) {
  std::map<std::string, std::string> seen;  // bytes -> name
  for (const auto& [name, bytes] : kept_of(files, base)) {
    auto [it, added] = seen.emplace(bytes, name);
    EXPECT_TRUE(added) << name << " holds the bytes of " << it->second;
  }
}

// Each of `contents` is the whole of some file of `base` or its copies.
void expect_found(const Files& files, const std::string& base,
                  const std::vector<std::string>& contents) {
  for (const std::string& bytes : contents) {
    bool found = file_in(files, base) == bytes;
    for (const auto& [name, kept] : kept_of(files, base)) {
      found = found || kept == bytes;
    }
    EXPECT_TRUE(found) << "lost:\n" << bytes;
  }
}

bool holds_results(const std::string& bytes) {
  std::size_t end = bytes.find('\n');
  return end != std::string::npos && end + 1 < bytes.size();
}

// A plain run over stud_rec.dat holding kPartial: the kept copies after it,
// by name, against a table.
TEST(KeptHistory, AFileIsKeptOnlyWhenNoCopyHoldsItsBytes) {
  struct Case {
    std::string what;
    Files before;  // the kept copies before the run
    Files after;   // ... and after it
  };
  const Case cases[] = {
      {"no copy yet", {}, {{"stud_rec.dat~", kPartial}}},
      {"stud_rec.dat~ holds it",
       {{"stud_rec.dat~", kPartial}, {"stud_rec.dat.~1~", kLastWeek}},
       {{"stud_rec.dat~", kPartial}, {"stud_rec.dat.~1~", kLastWeek}}},
      {"an older numbered copy holds it: it becomes the newest",
       {{"stud_rec.dat~", kLastWeek},
        {"stud_rec.dat.~1~", kOlder},
        {"stud_rec.dat.~2~", kPartial}},
       {{"stud_rec.dat~", kPartial},
        {"stud_rec.dat.~1~", kOlder},
        {"stud_rec.dat.~3~", kLastWeek}}},
      {"no stud_rec.dat~, a numbered copy holds it",
       {{"stud_rec.dat.~1~", kPartial}, {"stud_rec.dat.~2~", kLastWeek}},
       {{"stud_rec.dat~", kPartial}, {"stud_rec.dat.~2~", kLastWeek}}},
      {"no copy holds it",
       {{"stud_rec.dat~", kLastWeek}, {"stud_rec.dat.~1~", kOlder}},
       {{"stud_rec.dat~", kPartial},
        {"stud_rec.dat.~1~", kOlder},
        {"stud_rec.dat.~2~", kLastWeek}}},
      {"a copy as long, one byte other",
       {{"stud_rec.dat~", kLastWeek}, {"stud_rec.dat.~1~", kPartialOther}},
       {{"stud_rec.dat~", kPartial},
        {"stud_rec.dat.~1~", kPartialOther},
        {"stud_rec.dat.~2~", kLastWeek}}},
      {"a copy that starts with it",
       {{"stud_rec.dat.~1~", kOneRun}},
       {{"stud_rec.dat~", kPartial}, {"stud_rec.dat.~1~", kOneRun}}},
      {"a copy that it starts with",
       {{"stud_rec.dat.~1~", kCountLine}},
       {{"stud_rec.dat~", kPartial}, {"stud_rec.dat.~1~", kCountLine}}},
      {"a thirteen-digit number",
       {{"stud_rec.dat~", kLastWeek}, {"stud_rec.dat.~9999999999999~", kOlder}},
       {{"stud_rec.dat~", kPartial},
        {"stud_rec.dat.~9999999999999~", kOlder},
        {"stud_rec.dat.~10000000000000~", kLastWeek}}},
      {"a twenty-digit number holds it",
       {{"stud_rec.dat~", kLastWeek},
        {"stud_rec.dat.~12345678901234567899~", kPartial}},
       {{"stud_rec.dat~", kPartial},
        {"stud_rec.dat.~12345678901234567900~", kLastWeek}}},
      {"leading zeros",
       {{"stud_rec.dat~", kLastWeek}, {"stud_rec.dat.~0099~", kOlder}},
       {{"stud_rec.dat~", kPartial},
        {"stud_rec.dat.~0099~", kOlder},
        {"stud_rec.dat.~100~", kLastWeek}}},
      {"zeros alone are no number",
       {{"stud_rec.dat~", kLastWeek}, {"stud_rec.dat.~00~", kPartial}},
       {{"stud_rec.dat~", kPartial},
        {"stud_rec.dat.~00~", kPartial},
        {"stud_rec.dat.~1~", kLastWeek}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Files files = c.before;
    files["store.dat"] = kRoster;
    files["stud_rec.dat"] = kPartial;
    Memory_outcome outcome = run_in_memory(files, kAnswers);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    Files after = memory::durable_files();
    EXPECT_EQ(after, memory::files());
    EXPECT_EQ(file_in(after, "stud_rec.dat"), kOneRun);
    after.erase("store.dat");
    after.erase("stud_rec.dat");
    EXPECT_EQ(after, c.after);
  }
}

// Past twelve digits the next number is still one above the highest: each
// run keeps its own copy, none overwrites another.
TEST(KeptHistory, LongNumbersNeverOverwriteACopy) {
  Files files = {{"store.dat", kRoster},
                 {"stud_rec.dat~", kLastWeek},
                 {"stud_rec.dat.~999999999999~", kOlder}};
  const std::string weeks[] = {"2\nweek 1\n", "2\nweek 2\n", "2\nweek 3\n"};
  for (const std::string& week : weeks) {
    files["stud_rec.dat"] = week;
    Memory_outcome outcome = run_in_memory(files, kAnswers);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    files = memory::durable_files();
  }
  EXPECT_EQ(kept_of(files, "stud_rec.dat"),
            (Files{{"stud_rec.dat~", "2\nweek 3\n"},
                   {"stud_rec.dat.~999999999999~", kOlder},
                   {"stud_rec.dat.~1000000000000~", kLastWeek},
                   {"stud_rec.dat.~1000000000001~", "2\nweek 1\n"},
                   {"stud_rec.dat.~1000000000002~", "2\nweek 2\n"}}));
}

const std::string kCsv =
    "Name,Sex,Run,Count\nAlice Tan,F,1.6,15\nBob Lim,M,12.50,7\n";
const std::string kImported =
    "2\n"
    "Alice Tan                F1.6  15\n"
    "Bob Lim                  M12.507 \n";
const std::string kOldRoster = "1\nOld Roster               M1.6  15\n";
const std::string kOlderRoster = "1\nOlder Roster             F1.6  15\n";
const std::vector<std::string> kImport = {"--import", "class.csv"};

// --import keeps the roster it replaces as a run keeps the results.
TEST(KeptHistory, ImportKeepsEveryEarlierRoster) {
  struct Case {
    std::string what;
    Files before;  // the kept rosters before the import
    Files after;
  };
  const Case cases[] = {
      {"no copy yet", {}, {{"store.dat~", kOldRoster}}},
      {"store.dat~ holds it",
       {{"store.dat~", kOldRoster}},
       {{"store.dat~", kOldRoster}}},
      {"store.dat~ holds another",
       {{"store.dat~", kOlderRoster}},
       {{"store.dat~", kOldRoster}, {"store.dat.~1~", kOlderRoster}}},
      {"a numbered copy holds it",
       {{"store.dat~", kOlderRoster}, {"store.dat.~1~", kOldRoster}},
       {{"store.dat~", kOldRoster}, {"store.dat.~2~", kOlderRoster}}},
      {"after the highest number",
       {{"store.dat~", kOlderRoster}, {"store.dat.~41~", kImported}},
       {{"store.dat~", kOldRoster},
        {"store.dat.~41~", kImported},
        {"store.dat.~42~", kOlderRoster}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Files files = c.before;
    files["store.dat"] = kOldRoster;
    files["class.csv"] = kCsv;
    Memory_outcome outcome = run_in_memory(files, {}, kImport);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    Files after = memory::durable_files();
    EXPECT_EQ(after, memory::files());
    EXPECT_EQ(file_in(after, "store.dat"), kImported);
    EXPECT_EQ(file_in(after, "class.csv"), kCsv);
    after.erase("store.dat");
    after.erase("class.csv");
    EXPECT_EQ(after, c.after);
  }
}

// A failure after store.dat~ was moved on says where it went.
TEST(KeptHistory, AFailedRosterCopySaysWhereTheOlderCopyIs) {
  memory::reset({{"store.dat", kOldRoster},
                 {"store.dat~", kOlderRoster},
                 {"class.csv", kCsv}},
                {});
  memory::add_fault({memory::Call_name::kSync, "store.dat~.new", 1, EIO});
  Memory_outcome outcome = run_now(kImport);
  EXPECT_EQ(outcome.status, 73);
  EXPECT_EQ(outcome.err,
            "fitness_update: store.dat~: cannot keep the previous roster "
            "(Input/output error); store.dat was not changed; what store.dat~ "
            "held is in store.dat.~1~\n");
  EXPECT_EQ(memory::files(), (Files{{"store.dat", kOldRoster},
                                    {"store.dat.~1~", kOlderRoster},
                                    {"class.csv", kCsv}}));
}

// A crash after any call of a run (or of an import) leaves every file
// that held results (or a roster) whole under a name, no two copies alike;
// and so does the restart after it.
TEST(KeptHistory, ACrashAtEveryCallLosesNothingAndKeepsNothingTwice) {
  struct Case {
    std::string what;
    std::string base;
    Files files;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"a run, a numbered copy holds the file",
       "stud_rec.dat",
       {{"store.dat", kRoster},
        {"stud_rec.dat", kPartial},
        {"stud_rec.dat~", kLastWeek},
        {"stud_rec.dat.~1~", kOlder},
        {"stud_rec.dat.~2~", kPartial}},
       {}},
      {"a run, no copy holds the file",
       "stud_rec.dat",
       {{"store.dat", kRoster},
        {"stud_rec.dat", kPartial},
        {"stud_rec.dat~", kLastWeek},
        {"stud_rec.dat.~9999999999999~", kOlder}},
       {}},
      {"an import, a numbered copy holds the roster",
       "store.dat",
       {{"store.dat", kOldRoster},
        {"store.dat~", kOlderRoster},
        {"store.dat.~1~", kOldRoster},
        {"class.csv", kCsv}},
       kImport},
      {"an import, no copy holds the roster",
       "store.dat",
       {{"store.dat", kOldRoster},
        {"store.dat~", kOlderRoster},
        {"class.csv", kCsv}},
       kImport},
  };
  for (const Case& c : cases) {
    std::vector<std::string> before;
    for (const auto& [name, bytes] : c.files) {
      if (name == c.base || is_kept(name, c.base)) before.push_back(bytes);
    }
    const std::vector<std::string>& answers =
        c.arguments.empty() ? kAnswers : std::vector<std::string>{};
    (void)run_in_memory(c.files, answers, c.arguments);
    const std::int64_t calls = memory::calls();
    // Copied: the runs below make traces of their own.
    const std::vector<std::string> trace(memory::trace().begin(),
                                         memory::trace().end());
    for (std::int64_t call = 1; call <= calls; ++call) {
      SCOPED_TRACE(c.what + ", crash after call " + std::to_string(call) +
                   ", " + trace[static_cast<std::size_t>(call - 1)]);
      memory::reset(c.files, answers);
      memory::crash_after(call);
      (void)run_now(c.arguments);
      const Files crashed = memory::durable_files();
      expect_found(crashed, c.base, before);
      Memory_outcome again = run_in_memory(crashed, answers, c.arguments);
      EXPECT_EQ(again.status, 0) << again.err;
      const Files after = memory::durable_files();
      expect_found(after, c.base, before);
      expect_distinct(after, c.base);
      for (const auto& [name, bytes] : after) {
        EXPECT_EQ(name.find(".new"), std::string::npos) << name;
      }
      if (HasFailure()) return;
    }
  }
}

// A class restarted again and again, each run killed (a crash or an
// interrupt) at a random call: every stud_rec.dat that held a results line
// is whole under a name, the copies never hold the same bytes twice, and
// there are no more of them than the distinct files they keep.
TEST(KeptHistory, RestartsKilledAtRandomKeepEachFileOnce) {
  const std::string roster =
      "3\n"
      "Alice Tan                F1.6  15\n"
      "Bob Lim                  M12.5007\n"
      "Chandra Devi             F12.5 3\n";
  // The answers of a day: three students, told apart by the day.
  auto answers_of = [](int day) {
    const std::string seconds = std::to_string(10 + day);
    return std::vector<std::string>{"12:" + seconds + "\n",
                                    "25\n",
                                    "10:" + seconds + "\n",
                                    "8\n",
                                    "30\n",
                                    "13:10\n",
                                    "21\n"};
  };
  Files files = {{"store.dat", roster}};
  std::vector<std::string> held;  // every stud_rec.dat that held results
  std::uint32_t seed = 20240611;
  auto random = [&seed](std::uint32_t below) {
    seed = seed * 1664525U + 1013904223U;
    return (seed >> 8) % below;
  };
  constexpr int kRestarts = 300;
  int kills = 0;
  for (int restart = 0; restart < kRestarts; ++restart) {
    SCOPED_TRACE("restart " + std::to_string(restart));
    const std::vector<std::string> answers =
        answers_of(static_cast<int>(random(3)));
    (void)run_in_memory(files, answers);
    const auto calls = static_cast<std::uint32_t>(memory::calls());
    memory::reset(files, answers);
    const bool crash = random(2) == 0;
    // Now and then a run that ends.
    if (random(8) != 0) {
      const std::int64_t at = 1 + random(calls);
      if (crash) {
        memory::crash_after(at);
      } else {
        memory::interrupt_after(at);
      }
      ++kills;
    }
    (void)run_now();
    files = crash ? memory::durable_files() : memory::files();
    const std::string results = file_in(files, "stud_rec.dat");
    if (holds_results(results) &&
        std::find(held.begin(), held.end(), results) == held.end()) {
      held.push_back(results);
    }
    expect_found(files, "stud_rec.dat", held);
    expect_distinct(files, "stud_rec.dat");
    if (HasFailure()) return;
  }
  EXPECT_GT(kills, kRestarts / 2);
  const Files kept = kept_of(files, "stud_rec.dat");
  EXPECT_LE(kept.size(), held.size());
  // Enough of them to show the history grows.
  EXPECT_GT(kept.size(), 5U);
}

// A temporary that a killed --export left beside its CSV here is removed by
// the next writer in the folder, when nobody holds its lock; a file of any
// other name, or in another folder, is never touched.
TEST(KeptHistory, TheNextWriterRemovesAKilledExportsTemporary) {
  struct Writer {
    std::string what;
    std::vector<std::string> arguments;
    std::vector<std::string> answers;
    bool results;
    // Whether it removes the program's other temporaries too: only a writer
    // that holds the locks that keep a run from writing them. --export
    // reads without a lock.
    bool removes_others;
  };
  const Writer writers[] = {
      {"a run", {}, kAnswers, true, true},
      {"--redo 1", {"--redo", "1"}, {"10:05\n", "8\n", "30\n"}, true, true},
      {"--import", kImport, {}, true, true},
      {"--export", {"--export", "out.csv"}, {}, true, false},
      {"--export without results", {"--export", "out.csv"}, {}, false, false},
  };
  const std::string kLeft = "Name,Sex\r\nAlice";
  // Removed: the program's own leftovers.
  const std::vector<std::string> removed = {"class.csv.fitness_update.new",
                                            "Class.CSV.fitness_update.new"};
  // A kept roster's temporary, removed under the results file's lock or the
  // roster's, never by a writer that holds neither.
  const std::string kNumberedTemporary = "store.dat.~3~.new";
  // Kept: the teacher's, or another export's that is being written.
  const std::vector<std::string> kept = {"class.csv.new",
                                         "class.txt.fitness_update.new",
                                         ".csv.fitness_update.new",
                                         "class.csv.fitness_update.new.txt",
                                         "other/class.csv.fitness_update.new",
                                         "held.csv.fitness_update.new"};
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.what);
    Files files = {{"store.dat", kRoster}, {"class.csv", kCsv}};
    if (w.results) files["stud_rec.dat"] = kOneRun;
    for (const std::string& name : removed) files[name] = kLeft;
    for (const std::string& name : kept) files[name] = kLeft;
    files[kNumberedTemporary] = kLeft;
    memory::reset(files, w.answers);
    memory::hold_lock("held.csv.fitness_update.new", true);
    Memory_outcome outcome = run_now(w.arguments);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const Files after = memory::files();
    for (const std::string& name : removed) {
      EXPECT_EQ(file_in(after, name), "(none)") << name;
    }
    for (const std::string& name : kept) {
      EXPECT_EQ(file_in(after, name), kLeft) << name;
    }
    EXPECT_EQ(file_in(after, kNumberedTemporary),
              w.removes_others ? "(none)" : kLeft);
  }
}

// Names that the next writer would take for its own are refused as an
// export's target, and a results file that is a kept roster is refused.
TEST(KeptHistory, TheNewOwnNamesAreRefused) {
  struct Case {
    std::string what;
    std::vector<std::string> arguments;
    std::string err;
  };
  const Case cases[] = {
      {"an export's temporary",
       {"--export", "class.csv.fitness_update.new"},
       "fitness_update: class.csv.fitness_update.new: is named as the "
       "temporary of an export; nothing was changed\n"},
      {"a kept roster's name",
       {"--export", "store.dat.~2~"},
       "fitness_update: store.dat.~2~: is named as a kept copy of store.dat; "
       "nothing was changed\n"},
      {"a kept roster's temporary",
       {"--export", "store.dat.~2~.new"},
       "fitness_update: store.dat.~2~.new: is named as the temporary of a "
       "kept copy of store.dat; nothing was changed\n"},
      {"a long number",
       {"--export", "stud_rec.dat.~12345678901234~"},
       "fitness_update: stud_rec.dat.~12345678901234~: is named as a kept "
       "copy of stud_rec.dat; nothing was changed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Files files = {{"store.dat", kRoster}, {"stud_rec.dat", kOneRun}};
    Memory_outcome outcome = run_in_memory(files, {}, c.arguments);
    EXPECT_EQ(outcome.status, 73);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(memory::files(), files);
  }
  // A results file that leads to a kept roster.
  memory::reset({{"store.dat", kRoster}, {"store.dat.~1~", kRoster}}, kAnswers);
  memory::make_link("stud_rec.dat", "store.dat.~1~");
  Memory_outcome outcome = run_now();
  EXPECT_EQ(outcome.status, 73);
  EXPECT_EQ(outcome.err,
            "fitness_update: stud_rec.dat: is the kept copy store.dat.~1~ "
            "itself; nothing was changed\n");
  EXPECT_EQ(file_in(memory::files(), "store.dat.~1~"), kRoster);
}

// A killed run's copy of its lines: removed by the next writer when
// stud_rec.dat holds them, kept as a results file when another program
// changed stud_rec.dat before the kill.
TEST(KeptHistory, AKilledRunsCopyIsKeptWhenItIsAllThereIs) {
  const std::string kEdited = kCountLine + "an editor's line\n";
  struct Case {
    std::string what;
    std::string results;   // stud_rec.dat
    std::string copy;      // stud_rec.dat.new
    std::string numbered;  // stud_rec.dat.~1~ after the next writer
  };
  const Case cases[] = {
      {"stud_rec.dat holds it all", kOneRun, kCountLine + kBobLine, "(none)"},
      {"an empty copy", kEdited, "", "(none)"},
      {"stud_rec.dat was changed", kEdited, kCountLine + kBobLine,
       kCountLine + kBobLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memory::reset({{"store.dat", kRoster},
                   {"stud_rec.dat", c.results},
                   {"stud_rec.dat.new", c.copy}},
                  {});
    (void)run_now({"--resume"});
    const Files after = memory::files();
    EXPECT_EQ(file_in(after, "stud_rec.dat.new"), "(none)");
    EXPECT_EQ(file_in(after, "stud_rec.dat.~1~"), c.numbered);
    EXPECT_EQ(file_in(after, "stud_rec.dat"), c.results);
  }
}

}  // namespace
