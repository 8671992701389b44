// Leftovers of a killed run that cannot be removed: said as what they are.
#include "own_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "memory_run.h"
#include "platform_memory.h"

namespace {

namespace memory = memory_platform;

const char kRoster[] = "1\nAlice Tan                F1.6  15\n";
const char kSaved[] = "1\nAlice Tan                F1.6  1512:30  25\n";

// A leftover that nobody holds but that the folder keeps (a read-only
// folder, say) stops the writer with the reason the removal gave, as a
// folder that takes no new file does, never as another run's file.
TEST(OwnFiles, ALeftoverThatCannotBeRemovedIsSaidAsSuch) {
  struct Case {
    std::string leftover;
    std::vector<std::string> arguments;
    std::vector<std::string> answers;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"stud_rec.dat.new",
       {"--redo", "1"},
       {"13:00\n20\n"},
       73,
       "fitness_update: stud_rec.dat: Permission denied; stud_rec.dat was "
       "not changed\n"},
      {"class.csv.fitness_update.new",
       {"--export", "class.csv"},
       {},
       73,
       "fitness_update: class.csv: Permission denied; nothing was changed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leftover);
    // stud_rec.dat begins with the leftover's bytes: it is removed, not
    // kept as a numbered copy.
    memory::reset(
        {{"store.dat", kRoster}, {"stud_rec.dat", kSaved}, {c.leftover, "1\n"}},
        c.answers);
    // Every removal of it fails, the sweep of leftovers' first.
    for (int nth = 1; nth <= 2; ++nth) {
      memory::add_fault(memory::Fault{memory::Call_name::kRemoveFile,
                                      c.leftover, nth, EACCES});
    }
    Memory_outcome outcome = run_now(c.arguments);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.err, c.err);
    memory::Files files = memory::files();
    EXPECT_EQ(file_in(files, "stud_rec.dat"), kSaved);
    EXPECT_EQ(file_in(files, c.leftover), "1\n");
  }
}

}  // namespace
