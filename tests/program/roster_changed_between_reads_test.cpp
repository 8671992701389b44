// --list reads the roster twice (a check, then the rows), --export once,
// checking its rows as it writes them: a roster that another program
// rewrites after any call of theirs is read whole as it was or whole as it
// is now, or --list stops saying that a file changed while it was read;
// never a table of one roster's count and the other's lines.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "class_files.h"
#include "memory_run.h"
#include "platform_memory.h"

namespace {

namespace memory = memory_platform;
using memory::Files;

const std::string kAnn = student_line("Ann Lee", "F1.6  15");
const std::string kBob = student_line("Bob Lim", "M12.5 7 ");
const std::string kRoster = "2\n" + kAnn + kBob;
const std::string kResults = "2\n" +
                             student_line("Ann Lee", "F1.6  1512:30  30") +
                             student_line("Bob Lim", "M12.507 10:058 30");

const std::string kHeader =
    "No.  Name                       Sex  Decimal  Whole  Run time  Chin-ups  "
    "Sit-ups\n";
const std::string kAnnRow =
    "  1  Ann Lee                    F    1.6      15     12:30               "
    "30\n";
const std::string kBobRow =
    "  2  Bob Lim                    M    12.5     7      10:05     8         "
    "30\n";
// From the results file's own lines, another roster's.
const std::string kBobOwnRow =
    "  2  Bob Lim                    M    12.50    7      10:05     8         "
    "30\n";
const std::string kAnotherRoster =
    "stud_rec.dat was written for another roster than today's store.dat; it "
    "is shown from its own lines.\n";
const std::string kListed =
    kHeader + kAnnRow + kBobRow + "2 of 2 students saved in stud_rec.dat.\n";
const std::string kExported =
    "out.csv: 2 students from store.dat, 2 of them saved in stud_rec.dat; "
    "fields separated by ','\n";
const std::string kExportedOwn =
    "out.csv: 2 students from stud_rec.dat, 2 of them saved; fields "
    "separated by ','\n";
const std::string kExportedOwnErr =
    "fitness_update: stud_rec.dat: written for another roster than today's "
    "store.dat; exported from its own lines\n";

TEST(RosterChangedBetweenReads, ListAndExportReadOneRosterOrStop) {
  struct Case {
    std::string what;
    std::vector<std::string> arguments;
    std::string rewritten;  // store.dat, by another program
    // What a run that reads the roster as it is now says (the one it read
    // before says kListed or kExported, with nothing on standard error).
    std::string out_now;
    std::string err_now;
    // Whether a rewrite between the reads stops the run: --export reads the
    // roster once, and starts again from the check when what it read was
    // another roster's.
    bool may_stop;
  };
  const std::string kCy = student_line("Cy Tan", "M-2.5 -3");
  const std::string kBill = student_line("Bill Lim", "M12.5 7 ");
  const std::string kNotBill =
      "store.dat's student 2 is \"Bill Lim\"; this name is not in store.dat";
  const Case cases[] = {
      {"--list, the count",
       {"--list"},
       "3\n" + kAnn + kBob + kCy,
       kAnotherRoster + kHeader + kAnnRow + kBobOwnRow +
           "2 of 2 students saved in stud_rec.dat.\n"
           "store.dat has 3 students now.\n",
       "",
       true},
      {"--list, a line",
       {"--list"},
       "2\n" + kAnn + kBill,
       kAnotherRoster + kHeader + kAnnRow + kBobOwnRow + "     " + kNotBill +
           "\n2 of 2 students saved in stud_rec.dat.\n",
       "",
       true},
      {"--list, the length", {"--list"}, kRoster + "\n\n", kListed, "", false},
      {"--export, the count",
       {"--export", "out.csv"},
       "3\n" + kAnn + kBob + kCy,
       kExportedOwn,
       kExportedOwnErr,
       false},
      {"--export, a line",
       {"--export", "out.csv"},
       "2\n" + kAnn + kBill,
       kExportedOwn,
       kExportedOwnErr +
           "fitness_update: stud_rec.dat: line 3, student 2 \"Bob Lim\": " +
           kNotBill + "\n",
       false},
      {"--export, the length",
       {"--export", "out.csv"},
       kRoster + "\n\n",
       kExported,
       "",
       false},
  };
  const std::string kChanged =
      ": changed while it was read; nothing was changed\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Files files = {{"store.dat", kRoster}, {"stud_rec.dat", kResults}};
    const bool list = c.arguments[0] == "--list";
    Memory_outcome alone = run_in_memory(files, {}, c.arguments);
    ASSERT_EQ(alone.status, 0) << alone.err;
    ASSERT_EQ(alone.out, list ? kListed : kExported);
    const std::int64_t total = memory::calls();
    int as_before = 0;
    int as_now = 0;
    int stopped = 0;
    for (std::int64_t call = 1; call <= total; ++call) {
      SCOPED_TRACE("rewritten after call " + std::to_string(call));
      memory::reset(files, {});
      memory::rewrite_after(call, "store.dat", c.rewritten);
      Memory_outcome run = run_now(c.arguments);
      memory::check_faults_fired();
      const bool exported = memory::files().count("out.csv") == 1;
      if (run.status == 66) {
        ++stopped;
        EXPECT_TRUE(run.err == "fitness_update: store.dat" + kChanged ||
                    run.err == "fitness_update: stud_rec.dat" + kChanged)
            << run.err;
        EXPECT_EQ(kListed.substr(0, run.out.size()), list ? run.out : "")
            << run.out;
        EXPECT_FALSE(exported);
        continue;
      }
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(exported, !list);
      if (run.out == (list ? kListed : kExported) && run.err.empty()) {
        ++as_before;
      } else {
        EXPECT_EQ(run.out, c.out_now);
        EXPECT_EQ(run.err, c.err_now);
        ++as_now;
      }
    }
    EXPECT_GT(as_before + as_now, 0);
    EXPECT_EQ(stopped > 0, c.may_stop);
  }
}

}  // namespace
