// The test platform itself (a fault that never fires fails its test; links
// followed as POSIX follows them), and the program through links on it.

#include "platform_memory.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "memory_run.h"
#include "platform.h"

namespace {

namespace memory = memory_platform;
using memory::Call_name;
using memory::Files;
using memory::Links;

// Every test of this program that ends with a fault, crash or interrupt
// it set and no call met fails, naming it; so does one that resets the
// platform over such a fault.
class Faults_fired : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo& /*test*/) override {
    memory::check_faults_fired();
  }
};

void fail_the_test(const std::string& what) { ADD_FAILURE() << what; }

const bool kChecked = [] {
  memory::set_unfired_report(fail_the_test);
  testing::UnitTest::GetInstance()->listeners().Append(new Faults_fired);
  return true;
}();

TEST(TestPlatform, AFaultThatNeverFiresFailsTheTest) {
  ASSERT_TRUE(kChecked);
  EXPECT_NONFATAL_FAILURE(
      {
        memory::reset({{"store.dat", "1\n"}}, {});
        memory::add_fault({Call_name::kSync, "stud_rec.dat", 1, EIO});
        platform::Error error;
        int fd = platform::open_for_reading("store.dat", &error);
        EXPECT_TRUE(platform::sync(fd, &error));  // store.dat's: no fault
        memory::reset({}, {});
      },
      "the fault on call 1 of sync on stud_rec.dat (error 5) never fired");
  EXPECT_NONFATAL_FAILURE(
      {
        memory::add_fault({Call_name::kWriteSome, "", 2, ENOSPC, 10});
        memory::check_faults_fired();
      },
      "the fault on call 2 of write_some (error 28, after 10) never fired");
  EXPECT_NONFATAL_FAILURE(
      {
        memory::crash_after(3);
        memory::check_faults_fired();
      },
      "the crash after call 3 never came: the run made 0 calls");
  EXPECT_NONFATAL_FAILURE(
      {
        memory::interrupt_after(1);
        memory::reset({}, {});
      },
      "the interrupt after call 1 never came");
  // Reported once: the next reset finds nothing more.
  memory::reset({}, {});
}

TEST(TestPlatform, AFaultThatFiresIsNoFailure) {
  memory::reset({{"store.dat", "1\n"}}, {});
  memory::add_fault({Call_name::kOpenForReading, "store.dat", 2, EACCES});
  memory::crash_after(2);
  platform::Error error;
  int first = platform::open_for_reading("store.dat", &error);
  EXPECT_GE(first, 0);
  EXPECT_EQ(platform::open_for_reading("store.dat", &error), -1);
  EXPECT_EQ(error.number, EACCES);
  EXPECT_TRUE(memory::crashed());
}

// Each call on a name, through a link to a file in another folder, a link
// that leads nowhere, and no link.
TEST(TestPlatform, LinksAreFollowedAsOnPosix) {
  const Files files = {{"other/results.dat", "there\n"},
                       {"plain.dat", "here\n"}};
  struct Case {
    std::string name;
    std::string read;        // what a read opens, or "(error N)"
    std::string target;      // link_target()
    std::string exclusive;   // create_exclusive(): "made" or "(error N)"
    std::string updated_at;  // the file open_for_update() opens or makes
  };
  const Case cases[] = {
      {"results.dat", "there\n", "other/results.dat", "(error 17)",
       "other/results.dat"},
      {"dangling.dat", "(error 2)", "dangling.dat", "(error 17)",
       "other/missing.dat"},
      {"plain.dat", "here\n", "plain.dat", "(error 17)", "plain.dat"},
      {"new.dat", "(error 2)", "new.dat", "made", "new.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memory::reset(files, {});
    memory::make_link("results.dat", "other/results.dat");
    memory::make_link("dangling.dat", "other/missing.dat");
    platform::Error error;
    int fd = platform::open_for_reading(c.name.c_str(), &error);
    std::string read = "(error " + std::to_string(error.number) + ")";
    if (fd >= 0) {
      char bytes[64];
      std::int64_t n = platform::read_some(fd, bytes, sizeof bytes, &error);
      read.assign(bytes, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(platform::link_target(c.name.c_str()), c.target);
    error = {};
    int made = platform::create_exclusive(c.name.c_str(), 0600, &error);
    EXPECT_EQ(
        made >= 0 ? "made" : "(error " + std::to_string(error.number) + ")",
        c.exclusive);

    memory::reset(files, {});
    memory::make_link("results.dat", "other/results.dat");
    memory::make_link("dangling.dat", "other/missing.dat");
    bool created = false;
    int updated = platform::open_for_update(c.name.c_str(), &created, &error);
    ASSERT_GE(updated, 0);
    EXPECT_TRUE(platform::names_file(c.name.c_str(), updated));
    EXPECT_TRUE(platform::names_file(c.updated_at.c_str(), updated));
    int again = platform::open_for_reading(c.updated_at.c_str(), &error);
    EXPECT_TRUE(platform::same_file(updated, again));
    EXPECT_EQ(memory::links(), (Links{{"dangling.dat", "other/missing.dat"},
                                      {"results.dat", "other/results.dat"}}));
  }
}

// A link is a name of its own: removed, renamed and replaced itself,
// never what it leads to; a folder's sync keeps only that folder's names.
TEST(TestPlatform, LinksAreNamesOfTheirOwn) {
  memory::reset({{"other/results.dat", "there\n"}, {"new.dat", "new\n"}}, {});
  memory::make_link("results.dat", "other/results.dat");
  memory::make_link("gone.dat", "other/results.dat");
  platform::Error error;
  platform::remove_file("gone.dat");
  ASSERT_TRUE(platform::rename_replacing("new.dat", "results.dat", &error));
  EXPECT_EQ(memory::files(), (Files{{"other/results.dat", "there\n"},
                                    {"results.dat", "new\n"}}));
  EXPECT_EQ(memory::links(), Links{});

  memory::reset({}, {});
  memory::make_link("results.dat", "other/results.dat");
  bool created = false;
  int fd = platform::open_for_update("results.dat", &created, &error);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(created);
  EXPECT_EQ(platform::write_some(fd, "x\n", 2, &error), 2);
  EXPECT_TRUE(platform::sync(fd, &error));
  int here = platform::create_exclusive("here.dat", 0600, &error);
  ASSERT_GE(here, 0);
  EXPECT_TRUE(platform::sync_folder("here.dat", &error));
  EXPECT_EQ(memory::durable_files(), (Files{{"here.dat", ""}}));
  EXPECT_TRUE(platform::sync_folder(
      platform::link_target("results.dat").c_str(), &error));
  EXPECT_EQ(memory::durable_files(),
            (Files{{"here.dat", ""}, {"other/results.dat", "x\n"}}));
}

// The program through links on the test platform.

const std::string kAlice = "Alice Tan                F1.6  15\n";
const std::string kRoster = "1\n" + kAlice;
const std::vector<std::string> kAnswers = {"9:00\n", "20\n"};
const std::string kResults = "1\nAlice Tan                F1.6  159:00   20\n";

// Results through a link, written where it leads and on the disk there
// once the run ends: the folder that holds them is synced after they are
// made.
TEST(ThroughLinks, ResultsWrittenWhereTheLinkLeads) {
  struct Case {
    std::string what;
    std::string target;
    std::string before;  // "-" for none
    Files after;         // now, and on the disk
  };
  const Case cases[] = {
      {"to another folder",
       "other/results.dat",
       "1\nold results\n",
       {{"store.dat", kRoster},
        {"other/results.dat", kResults},
        {"stud_rec.dat~", "1\nold results\n"}}},
      {"to nothing yet in another folder",
       "other/results.dat",
       "-",
       {{"store.dat", kRoster}, {"other/results.dat", kResults}}},
      {"to nothing yet",
       "missing.dat",
       "-",
       {{"store.dat", kRoster}, {"missing.dat", kResults}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Files files = {{"store.dat", kRoster}};
    if (c.before != "-") files[c.target] = c.before;
    memory::reset(files, kAnswers);
    memory::make_link("stud_rec.dat", c.target);
    Memory_outcome outcome = run_now();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(memory::files(), c.after);
    EXPECT_EQ(memory::durable_files(), c.after);
    EXPECT_EQ(memory::durable_links(), (Links{{"stud_rec.dat", c.target}}));
  }
}

// --redo through a link to another folder replaces the file there, on the
// disk, and leaves the teacher's own file of the temporary's name alone.
TEST(ThroughLinks, RedoReplacesTheFileWhereTheLinkLeads) {
  const Files files = {{"store.dat", kRoster},
                       {"other/results.dat", kResults},
                       {"other/results.dat.new", "the teacher's\n"}};
  memory::reset(files, {"9:01\n", "20\n"});
  memory::make_link("stud_rec.dat", "other/results.dat");
  Memory_outcome outcome = run_now({"--redo", "1"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const Files after = {
      {"store.dat", kRoster},
      {"other/results.dat", "1\nAlice Tan                F1.6  159:01   20\n"},
      {"other/results.dat.new", "the teacher's\n"}};
  EXPECT_EQ(memory::files(), after);
  EXPECT_EQ(memory::durable_files(), after);
  EXPECT_EQ(memory::links(), (Links{{"stud_rec.dat", "other/results.dat"}}));
}

// A results file that leads to the roster, a kept copy or a temporary is
// refused before anything is written.
TEST(ThroughLinks, ALinkToAFileTheRunKeepsIsRefused) {
  struct Case {
    std::string target;
    std::string err;
  };
  const Case cases[] = {
      {"store.dat~",
       "fitness_update: stud_rec.dat: is the kept copy store.dat~ itself; "
       "nothing was changed\n"},
      {"stud_rec.dat~",
       "fitness_update: stud_rec.dat: is the kept copy stud_rec.dat~ itself; "
       "nothing was changed\n"},
      {"stud_rec.dat~.new",
       "fitness_update: stud_rec.dat: is the temporary stud_rec.dat~.new "
       "itself; nothing was changed\n"},
      {"store.dat",
       "fitness_update: stud_rec.dat: is the roster store.dat itself; "
       "nothing was changed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    Files files = {{"store.dat", kRoster}};
    if (c.target != "store.dat") files[c.target] = "kept\n";
    memory::reset(files, kAnswers);
    memory::make_link("stud_rec.dat", c.target);
    Memory_outcome outcome = run_now();
    EXPECT_EQ(outcome.status, 73);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(memory::files(), files);
    EXPECT_EQ(memory::links(), (Links{{"stud_rec.dat", c.target}}));
  }
}

}  // namespace
