// A read-only file where the program writes, on real files (as an
// unprivileged user when the tests run as root, so that the permissions bind):
// a file that is replaced whole (the roster, an export) is replaced as any
// editor replaces it, keeping its mode; one that is written in place (the
// results file) is refused, and nothing is changed.

#ifndef _WIN32

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "class_files.h"
#include "program_runner.h"

namespace {

namespace fs = std::filesystem;

const std::string kRoster = "1\n" + student_line("Ann Lee", "F1.6  15");
const std::string kResults =
    "1\n" + student_line("Ann Lee", "F1.6  1512:30  30");
const std::string kKept = "1\n" + student_line("Ann Lee", "F1.6  1512:40  31");
const std::string kCsv = "Name,Sex,Decimal,Whole\nBob Lim,M,12.5,7\n";
const std::string kOldCsv = "an earlier export\n";

unsigned mode_of(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 01000;
  return info.st_mode & 0777;
}

TEST(ReadOnlyTargets, EachWriterAsItWritesTheFile) {
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    std::string read_only;  // the file made read-only
    int status;
    std::string err;
    std::string bytes_start;  // what the read-only file begins with after
  };
  const Case cases[] = {
      {{"--export", "out.csv"}, "", "out.csv", 0, "", "\xEF\xBB\xBF"},
      {{"--import", "class.csv"}, "", "store.dat", 0, "", "1\nBob Lim"},
      {{},
       "12:00\n33\n",
       "stud_rec.dat",
       73,
       "fitness_update: stud_rec.dat: Permission denied\n",
       kResults},
      {{"--redo", "1"},
       "12:00\n33\n",
       "stud_rec.dat",
       73,
       "fitness_update: stud_rec.dat: Permission denied\n",
       kResults},
      {{"--restore", "stud_rec.dat~"},
       "",
       "stud_rec.dat",
       73,
       "fitness_update: stud_rec.dat: Permission denied\n",
       kResults},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read_only + " read-only, " +
                 (c.arguments.empty() ? "a run" : c.arguments[0]));
    Scratch scratch;
    scratch.write("work/store.dat", kRoster);
    scratch.write("work/stud_rec.dat", kResults);
    scratch.write("work/stud_rec.dat~", kKept);
    scratch.write("work/class.csv", kCsv);
    scratch.write("work/out.csv", kOldCsv);
    // Everyone may write the folder and its files, but one.
    fs::permissions(scratch.root(), fs::perms::all);
    fs::permissions(scratch.work(), fs::perms::all);
    for (const auto& entry : fs::directory_iterator(scratch.work())) {
      fs::permissions(entry.path(), fs::perms(0666));
    }
    fs::permissions(scratch.in_work(c.read_only), fs::perms(0444));
    Run_options options;
    options.arguments = c.arguments;
    options.input = c.input;
    options.unprivileged = running_as_root();
    Run_result run = run_program(scratch, options);
    if (run.status == kCouldNotStart) {
      GTEST_SKIP() << "cannot run as an unprivileged user here";
    }
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    const std::string after = scratch.read_bytes("work/" + c.read_only);
    EXPECT_EQ(after.substr(0, c.bytes_start.size()), c.bytes_start);
    EXPECT_EQ(mode_of(scratch.in_work(c.read_only)), 0444U);
    if (c.status != 0) {
      EXPECT_EQ(scratch.read("work/stud_rec.dat~"), kKept);
      EXPECT_EQ(scratch.read("work/store.dat"), kRoster);
    }
  }
}

}  // namespace

#endif  // _WIN32
