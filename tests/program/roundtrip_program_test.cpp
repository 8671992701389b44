// The round-trip properties end to end, with the built program over
// generated rosters: --check calls a roster fine exactly when a run goes
// through it, and the exported CSV imported back is the same roster.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "program_runner.h"
#include "roster_generator.h"

namespace {

std::string answers_for(const std::string& roster) {
  std::string answers;
  for (std::size_t i = 0; i < 24 + roster.size() / 10; ++i) {
    answers += "1\n";
  }
  return answers;
}

Run_result run_with(const Scratch& scratch, std::vector<std::string> arguments,
                    const std::string& input = "") {
  Run_options options;
  options.arguments = std::move(arguments);
  options.input = input;
  return run_program(scratch, options);
}

TEST(RoundTripProgram, CheckSaysFineExactlyWhenARunGoesThrough) {
  Roster_generator generate(1231);
  for (int i = 0; i < 120; ++i) {
    const std::string roster = generate.any_roster();
    SCOPED_TRACE("roster " + std::to_string(i));
    const bool goes_through = run_goes_through(roster);
    Scratch scratch;
    scratch.write("work/store.dat", roster);
    Run_result check = run_with(scratch, {"--check"});
    EXPECT_EQ(check.status != 65, goes_through) << check.err;
    Run_result run = run_with(scratch, {}, answers_for(roster));
    EXPECT_EQ(run.status, goes_through ? 0 : 65) << run.err;
    EXPECT_EQ(scratch.read_bytes("work/store.dat"), roster);
  }
}

TEST(RoundTripProgram, ExportThenImportGivesTheSameRoster) {
  Roster_generator generate(3);
  for (int i = 0; i < 40; ++i) {
    const std::string roster = generate.canonical_roster();
    SCOPED_TRACE("roster " + std::to_string(i));
    Scratch scratch;
    scratch.write("work/store.dat", roster);
    if (i % 3 == 0) {
      Run_result run = run_with(scratch, {}, answers_for(roster));
      ASSERT_EQ(run.status, 0) << run.err;
    }
    Run_result exported = run_with(scratch, {"--export", "class.csv"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    Run_result imported = run_with(scratch, {"--import", "class.csv"});
    EXPECT_EQ(imported.status, 0) << imported.err;
    // The platform's line ends: LF here, CR LF where the platform has them.
    EXPECT_EQ(scratch.read("work/store.dat"), roster);
  }
}

}  // namespace
