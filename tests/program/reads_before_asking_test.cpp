// What a run reads of its files before the first question: the roster is
// checked whole once, then each file is read once up to the student asked.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "memory_run.h"
#include "platform_memory.h"

namespace {

namespace memory = memory_platform;
using memory::Call_name;
using memory::Files;

const std::string kRoster =
    "3\n"
    "Ann Lee                  F1.6  15\n"
    "Bob Lim                  M12.5 7 \n"
    "Cai Wen                  F3    2 \n";
const std::string kOneSaved =
    "3\n"
    "Ann Lee                  F1.6  1512:30  30\n";
const std::string kTwoSaved =
    kOneSaved + "Bob Lim                  M12.507 10:058 30\n";

// The reads of `path` made before the first read of the answers.
std::size_t reads_before_asking(const std::string& path) {
  const std::vector<std::int64_t> answers =
      memory::calls_of(Call_name::kReadSome, "standard input");
  const std::int64_t first = answers.empty() ? INT64_MAX : answers.front();
  std::size_t reads = 0;
  for (std::int64_t call : memory::calls_of(Call_name::kReadSome, path)) {
    if (call < first) ++reads;
  }
  return reads;
}

TEST(ReadsBeforeAsking, ResumeReadsTheSavedLinesOnce) {
  struct Case {
    std::string results;
    std::vector<std::string> answers;
    std::string expected_results;
  };
  // A file this small is one read and the read that finds its end; the
  // copy of the saved lines that the run keeps takes them from that read.
  const Case cases[] = {
      {kOneSaved,
       {"10:05\n", "8\n", "30\n", "9:00\n", "20\n"},
       kTwoSaved + "Cai Wen                  F3.00 2 9:00   20\n"},
      {kTwoSaved,
       {"9:00\n", "20\n"},
       kTwoSaved + "Cai Wen                  F3.00 2 9:00   20\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.results);
    Memory_outcome outcome =
        run_in_memory({{"store.dat", kRoster}, {"stud_rec.dat", c.results}},
                      c.answers, {"--resume"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(reads_before_asking("stud_rec.dat"), 2u);
    EXPECT_EQ(memory::files()["stud_rec.dat"], c.expected_results);
  }
}

}  // namespace
