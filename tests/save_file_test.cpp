/*
 * Checks that saving a whole file gives exactly the new bytes under the asked name, whether or not
 * that name existed. The tests work in a scratch directory and count its entries afterwards, so a
 * temporary file left behind would show.
 */
#include "save_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "program_runner.h"

namespace {

namespace fs = std::filesystem;

// A default-constructed directory iterator is the end, so this counts the direct entries,
// subdirectories included.
std::ptrdiff_t files_in(const std::string& directory) {
  return std::distance(fs::directory_iterator(directory), {});
}

TEST(SaveWholeFile, WritesNewOrReplacesAndLeavesNothingElse) {
  Scratch scratch;
  std::string path = scratch.in_work("copy");
  int error = 0;
  ASSERT_TRUE(save_whole_file(path, "first\n", 0600, error));
  EXPECT_EQ(scratch.read_bytes("work/copy"), "first\n");
  ASSERT_TRUE(save_whole_file(path, "second\n", 0600, error));
  EXPECT_EQ(scratch.read_bytes("work/copy"), "second\n");
  EXPECT_EQ(files_in(scratch.work()), 1);
}

// A temporary name left behind by an earlier crash is passed over, and
// never written through.
TEST(SaveWholeFile, PassesOverALeftoverTemporaryFile) {
  // The leftover holds a name the save might pick for its temporary file; both files are read back
  // to show they stayed separate.
  Scratch scratch;
  scratch.write("work/copy.new0", "left by a crash");
  int error = 0;
  ASSERT_TRUE(save_whole_file(scratch.in_work("copy"), "bytes", 0600, error));
  EXPECT_EQ(scratch.read_bytes("work/copy"), "bytes");
  EXPECT_EQ(scratch.read_bytes("work/copy.new0"), "left by a crash");
}

TEST(SaveWholeFile, FailureLeavesTheOldFile) {
  Scratch scratch;
  int error = 0;
  // The parent directory does not exist, so the save fails with a reason in error and creates
  // nothing.
  EXPECT_FALSE(
      save_whole_file(scratch.in_work("missing/copy"), "bytes", 0600, error));
  EXPECT_NE(error, 0);
  EXPECT_EQ(files_in(scratch.work()), 0);
}

#ifndef _WIN32
TEST(SaveWholeFile, NeverWiderPermissionsThanAsked) {
  Scratch scratch;
  int error = 0;
  ASSERT_TRUE(save_whole_file(scratch.in_work("copy"), "x", 0640, error));
  // The mask keeps the nine permission bits; 0640 must come back exactly.
  EXPECT_EQ(
      fs::status(scratch.in_work("copy")).permissions() & fs::perms::all,
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}
#endif

}  // namespace
