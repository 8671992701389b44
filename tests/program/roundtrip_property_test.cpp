// Properties over generated rosters, on the test platform: --check calls a
// roster fine exactly when a run goes through it, and a class exported and
// imported back is the same roster, byte for byte.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_run.h"
#include "platform_memory.h"
#include "roster_generator.h"

namespace {

namespace memory = memory_platform;

// Enough answers of "1" for every question of `roster`.
std::vector<std::string> answers_for(const std::string& roster) {
  std::string answers;
  for (std::size_t i = 0; i < 24 + roster.size() / 10; ++i) {
    answers += "1\n";
  }
  return {answers};
}

// "a", with its control bytes and bytes above 127 shown, for a trace.
std::string shown(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte >= 0x7f || byte == '\\') {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

TEST(RoundTripProperty, CheckSaysFineExactlyWhenARunGoesThrough) {
  Roster_generator generate(20261231);
  int through = 0;
  int likely = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string roster = generate.any_roster();
    SCOPED_TRACE("roster " + std::to_string(i) + ": \"" + shown(roster) + "\"");
    const bool goes_through = run_goes_through(roster);
    Memory_outcome check =
        run_in_memory({{"store.dat", roster}}, {}, {"--check"});
    EXPECT_EQ(check.status != 65, goes_through) << check.err;
    EXPECT_TRUE(check.status == 0 || check.status == 1 || check.status == 65)
        << check.status;
    Memory_outcome run =
        run_in_memory({{"store.dat", roster}}, answers_for(roster));
    EXPECT_EQ(run.status == 0, goes_through) << run.err;
    if (!goes_through) {
      EXPECT_EQ(run.status, 65) << run.err;
      // Refused before anything was asked or changed.
      EXPECT_EQ(memory::files(), (memory::Files{{"store.dat", roster}}));
    }
    through += goes_through;
    likely += check.status == 1;
  }
  // The rosters are no one-sided sample.
  EXPECT_GT(through, 600);
  EXPECT_LT(through, 2400);
  EXPECT_GT(likely, 300);
}

// The exported CSV, imported back, gives the roster byte for byte, before
// a run (no results) and after one (every student saved).
TEST(RoundTripProperty, ExportThenImportGivesTheSameRoster) {
  Roster_generator generate(7);
  for (int i = 0; i < 1500; ++i) {
    const std::string roster = generate.canonical_roster();
    SCOPED_TRACE("roster " + std::to_string(i) + ": \"" + shown(roster) + "\"");
    const bool after_a_run = i % 3 == 0;
    memory::reset({{"store.dat", roster}}, answers_for(roster));
    // Every other one as a spreadsheet that writes a decimal comma.
    if (i % 2 == 1) memory::set_spreadsheet_format(';', ',');
    if (after_a_run) {
      Memory_outcome run = run_now();
      ASSERT_EQ(run.status, 0) << run.err;
    }
    Memory_outcome exported = run_now({"--export", "class.csv"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::string csv = file_in(memory::files(), "class.csv");
    SCOPED_TRACE("CSV: \"" + shown(csv) + "\"");
    EXPECT_NE(csv.find(i % 2 == 1 ? "Name;Sex" : "Name,Sex"),
              std::string::npos);
    Memory_outcome imported = run_now({"--import", "class.csv"});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(file_in(memory::files(), "store.dat"), roster);
    // No raw control byte reaches the spreadsheet.
    for (char c : csv) {
      auto byte = static_cast<unsigned char>(c);
      if (c != '\r' && c != '\n') {
        EXPECT_FALSE(byte < 0x20 || byte == 0x7f);
      }
    }
  }
}

// A roster in any form that a run goes through comes back from the export
// as the roster --import writes for its students, or is refused naming the
// record and the field.
TEST(RoundTripProperty, AnyRosterARunTakesComesBackAsItsStudents) {
  Roster_generator generate(1);
  int imported_back = 0;
  for (int i = 0; i < 4000; ++i) {
    const std::string roster = generate.any_roster();
    const std::string expected = as_imported(roster);
    if (expected.empty() || expected.rfind("0\n", 0) == 0) continue;
    SCOPED_TRACE("roster " + std::to_string(i) + ": \"" + shown(roster) + "\"");
    memory::reset({{"store.dat", roster}}, {});
    Memory_outcome exported = run_now({"--export", "class.csv"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    Memory_outcome imported = run_now({"--import", "class.csv"});
    if (imported.status == 0) {
      ++imported_back;
      EXPECT_EQ(file_in(memory::files(), "store.dat"), expected);
    } else {
      EXPECT_EQ(imported.status, 65);
      EXPECT_EQ(imported.err.rfind("fitness_update: class.csv: record ", 0), 0u)
          << imported.err;
      EXPECT_EQ(file_in(memory::files(), "store.dat"), roster);
    }
  }
  EXPECT_GT(imported_back, 200);
}

}  // namespace
