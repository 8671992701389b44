// --export FILE --history refused before anything is read or written: a
// file that is no workbook by its name.

#include "term_workbook.h"

#include <gtest/gtest.h>

#include <string>

#include "memory_run.h"
#include "platform_memory.h"

namespace {

namespace memory = memory_platform;

// Runs the export against files held in memory. A name with another ending and a name with none
// are both refused with status 64, with the message on the error stream and nothing on standard
// output.
TEST(TermWorkbook, ANameThatIsNoWorkbookIsRefused) {
  struct Case {
    std::string path;
    std::string err;
  };
  const memory::Files files = {
      {"store.dat", "1\nAnn Lee                  F1.6  15\n"},
      {"stud_rec.dat", "1\n"}};
  const Case cases[] = {
      {"term.csv",
       "fitness_update: term.csv: --export FILE --history writes a workbook: "
       "name a file that ends in .xlsx\n"},
      {"term",
       "fitness_update: term: --export FILE --history writes a workbook: "
       "name a file that ends in .xlsx\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Memory_outcome outcome =
        run_in_memory(files, {}, {"--export", c.path, "--history"});
    EXPECT_EQ(outcome.status, 64);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, c.err);
    // The starting files serve as the expected ones too: equality shows that both are unchanged
    // and that no file was added under the refused name.
    EXPECT_EQ(memory::files(), files);
  }
}

}  // namespace
