// The steps that write a new roster, on the test platform: each failure
// leaves the old roster whole and no temporary of the import's, and the
// interrupt line the ledger gives after it says what became of the roster.

#include "roster_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "csv_reader.h"
#include "failure_words.h"
#include "interrupt_ledger.h"
#include "new_file.h"
#include "platform.h"
#include "platform_memory.h"

namespace {

namespace memory = memory_platform;
using memory::Call_name;
using memory::Fault;
using memory::Files;

const std::string kOld = "1\nOld Roster               M1.6  15\n";
const std::string kCsv =
    "Name,Sex,Run,Count\nAlice Tan,F,1.6,15\nBob Lim,M,12.50,7\n";
const std::string kNew =
    "2\n"
    "Alice Tan                F1.6  15\n"
    "Bob Lim                  M12.507 \n";

struct Outcome {
  std::string stop;  // "STATUS FILE: REASON", or "" when every step passed
  std::string interrupt_line;
  bool roster_open = false;  // the old roster's descriptor after the steps
};

// The import's writing steps in their order, as the import runs them: the
// new roster's file made, the CSV read once, the old roster kept, the
// students written and put in place. `students` is what the first pass
// counted.
Outcome write_steps(std::size_t students) {
  Outcome outcome;
  platform::Error error;
  int roster_fd = platform::open_for_reading("store.dat", &error);
  EXPECT_GE(roster_fd, 0);
  Interrupt_ledger ledger;
  ledger.follow_file("store.dat");
  Step stop;
  {
    New_file roster(ledger);
    Csv_reader csv(kCsv);
    const std::string csv_path = "class.csv";
    stop = create_roster(roster, "store.dat", 0644);
    if (!stop && !csv.start(&error)) ADD_FAILURE() << "the CSV's first pass";
    if (!stop) stop = keep_previous_roster(roster_fd, 0644, ledger);
    if (!stop)
      stop = write_roster({csv, csv_path}, roster, students, roster_fd);
  }
  if (stop) {
    const Stop said = worded(*stop, ledger);
    outcome.stop =
        std::to_string(said.status) + " " + said.file + ": " + said.reason;
  }
  char line[256];
  outcome.interrupt_line = std::string(
      line, ledger.write_interrupt_line(line, sizeof line, "interrupted",
                                        /*line_open=*/false));
  outcome.roster_open = roster_fd >= 0;
  if (roster_fd >= 0) (void)platform::close(roster_fd, &error);
  return outcome;
}

const char kNotChanged[] =
    "fitness_update: interrupted; store.dat was not changed\n";

TEST(RosterWriter, EachStepFailsWithTheOldRosterWhole) {
  struct Case {
    std::string what;
    std::vector<Fault> faults;
    std::string locked;  // a temporary that another import holds
    std::size_t students;
    std::string stop;
    Files after;
    std::string interrupt_line;
  };
  const Files before = {{"store.dat", kOld}};
  const Case cases[] = {
      {"the new roster's file cannot be made",
       {Fault(Call_name::kCreateExclusive, "store.dat.new", 1, EACCES)},
       "",
       2,
       "73 store.dat: Permission denied; store.dat was not changed",
       before,
       kNotChanged},
      {"another import writes the new roster",
       {},
       "store.dat.new",
       2,
       "75 store.dat: in use by another run of fitness_update; nothing was "
       "changed",
       {{"store.dat", kOld}, {"store.dat.new", "being written\n"}},
       kNotChanged},
      {"another import writes the kept copy",
       {},
       "store.dat~.new",
       2,
       "75 store.dat: in use by another run of fitness_update; nothing was "
       "changed",
       {{"store.dat", kOld}, {"store.dat~.new", "being written\n"}},
       kNotChanged},
      {"the kept copy's file cannot be made",
       {Fault(Call_name::kCreateExclusive, "store.dat~.new", 1, ENOSPC)},
       "",
       2,
       "73 store.dat~: cannot keep the previous roster (No space left on "
       "device); store.dat was not changed",
       before,
       kNotChanged},
      {"the old roster cannot be read for its copy",
       {Fault(Call_name::kReadSome, "store.dat", 1, EIO)},
       "",
       2,
       "73 store.dat: cannot be read to keep it in store.dat~ (Input/output "
       "error); store.dat was not changed",
       before,
       kNotChanged},
      {"the kept copy cannot be written",
       {Fault(Call_name::kWriteSome, "store.dat~.new", 1, ENOSPC)},
       "",
       2,
       "73 store.dat~: cannot keep the previous roster (No space left on "
       "device); store.dat was not changed",
       before,
       kNotChanged},
      {"the kept copy cannot be put in place",
       {Fault(Call_name::kRenameReplacing, "store.dat~", 1, EACCES)},
       "",
       2,
       "73 store.dat~: cannot keep the previous roster (Permission denied); "
       "store.dat was not changed",
       before,
       kNotChanged},
      {"the CSV gives a student more than the first pass counted",
       {},
       "",
       1,
       "66 class.csv: changed while it was read; store.dat was not changed",
       {{"store.dat", kOld}, {"store.dat~", kOld}},
       kNotChanged},
      {"the CSV gives a student fewer",
       {},
       "",
       3,
       "66 class.csv: changed while it was read; store.dat was not changed",
       {{"store.dat", kOld}, {"store.dat~", kOld}},
       kNotChanged},
      {"the new roster cannot be written",
       {Fault(Call_name::kWriteSome, "store.dat.new", 1, ENOSPC)},
       "",
       2,
       "74 store.dat: No space left on device; store.dat was not changed",
       {{"store.dat", kOld}, {"store.dat~", kOld}},
       kNotChanged},
      {"the new roster cannot be synced",
       {Fault(Call_name::kSync, "store.dat.new", 1, EIO)},
       "",
       2,
       "74 store.dat: Input/output error; store.dat was not changed",
       {{"store.dat", kOld}, {"store.dat~", kOld}},
       kNotChanged},
      {"the new roster cannot be put in place",
       {Fault(Call_name::kRenameReplacing, "store.dat", 1, EACCES)},
       "",
       2,
       "74 store.dat: Permission denied; store.dat was not changed",
       {{"store.dat", kOld}, {"store.dat~", kOld}},
       kNotChanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Files files = before;
    if (!c.locked.empty()) files[c.locked] = "being written\n";
    memory::reset(files, {});
    if (!c.locked.empty()) memory::hold_lock(c.locked, true);
    for (const Fault& fault : c.faults) memory::add_fault(fault);
    Outcome outcome = write_steps(c.students);
    memory::check_faults_fired();
    EXPECT_EQ(outcome.stop, c.stop);
    EXPECT_EQ(memory::files(), c.after);
    EXPECT_EQ(outcome.interrupt_line, c.interrupt_line);
  }
}

// Every step passing puts the new roster in place, the old one kept, both
// durable; the old roster's descriptor is closed where the platform renames
// nothing onto an open file.
TEST(RosterWriter, TheStepsWriteTheRosterAndKeepTheOld) {
  memory::reset({{"store.dat", kOld}}, {});
  Outcome outcome = write_steps(2);
  EXPECT_EQ(outcome.stop, "");
  EXPECT_EQ(memory::files(),
            (Files{{"store.dat", kNew}, {"store.dat~", kOld}}));
  EXPECT_EQ(memory::durable_files(), memory::files());
  EXPECT_EQ(outcome.interrupt_line,
            "fitness_update: interrupted; store.dat was written\n");
  EXPECT_EQ(outcome.roster_open, platform::traits().renames_onto_open_files);
}

// A roster that cannot be made where there was none says so: it "was not
// written".
TEST(RosterWriter, NoRosterBefore) {
  memory::reset({}, {});
  memory::add_fault(
      Fault(Call_name::kCreateExclusive, "store.dat.new", 1, EROFS));
  Interrupt_ledger ledger;
  ledger.follow_file("store.dat");
  ledger.set_file_missing();
  Step stop;
  {
    New_file roster(ledger);
    stop = create_roster(roster, "store.dat", 0644);
  }
  ASSERT_TRUE(stop.has_value());
  const Stop said = worded(*stop, ledger);
  EXPECT_EQ(said.status, 73);
  EXPECT_EQ(said.reason, "Read-only file system; store.dat was not written");
  EXPECT_EQ(memory::files(), Files{});
  char line[256];
  EXPECT_EQ(std::string(line, ledger.write_interrupt_line(
                                  line, sizeof line, "interrupted", false)),
            "fitness_update: interrupted; store.dat was not written\n");
}

}  // namespace
