// The permission bits of every file the program writes, on the system's own
// files: a file replaced keeps the bits of the one it replaces, a kept copy
// gets those of its original, and a new file gets what the umask leaves.

#ifndef _WIN32

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "class_files.h"
#include "program_runner.h"

namespace {

// The first line is the number of records that follow. A results line is the student's roster line
// with the measured values added at its end, so the roster and both results files describe the
// same student.
const std::string kRoster = "1\n" + student_line("Ann Lee", "F1.6  15");
const std::string kResults =
    "1\n" + student_line("Ann Lee", "F1.6  1512:30  30");
// Last week's values differ from those in kResults, so the kept copy and the current file never
// hold the same bytes.
const std::string kLastWeek =
    "1\n" + student_line("Ann Lee", "F1.6  1512:40  31");
const std::string kCsv = "Name,Sex,Decimal,Whole\nBob Lim,M,12.5,7\n";

// Masking with 0777 drops the file type and the special bits. A failed stat, as for a missing
// file, gives 01000, which lies outside that mask, so it can't equal an expected mode and the
// comparison fails.
unsigned mode_of(const Scratch& scratch, const std::string& name) {
  struct stat info {};
  if (::stat(scratch.in_work(name).c_str(), &info) != 0) return 01000;
  return info.st_mode & 0777;
}

struct Writer {
  std::string what;
  std::vector<std::string> arguments;
  std::string input;
  std::string replaced;           // the file it writes anew
  std::vector<std::string> kept;  // copies it keeps of files it replaces
};

// The input answers for the roster's single student; modes that ask nothing get an empty one. An
// empty kept list means that no copy is checked for that mode.
const Writer kWriters[] = {
    {"a run", {}, "12:00\n33\n", "stud_rec.dat", {"stud_rec.dat~"}},
    {"--redo 1", {"--redo", "1"}, "12:00\n33\n", "stud_rec.dat", {}},
    {"--restore",
     {"--restore", "stud_rec.dat~"},
     "",
     "stud_rec.dat",
     {"stud_rec.dat~"}},
    {"--import", {"--import", "class.csv"}, "", "store.dat", {"store.dat~"}},
    {"--export", {"--export", "out.csv"}, "", "out.csv", {}},
};

TEST(FileModes, AReplacedFileKeepsItsMode) {
  for (unsigned mode : {0600U, 0640U, 0644U, 0664U}) {
    for (const Writer& w : kWriters) {
      // The divisions spell the mode in octal: 0640 is 416, and 416 / 64 = 6, 52 % 8 = 4 and 416 %
      // 8 = 0 give "0640".
      SCOPED_TRACE(w.what + ", mode 0" + std::to_string(mode / 64) +
                   std::to_string(mode / 8 % 8) + std::to_string(mode % 8));
      Scratch scratch;
      scratch.write("work/store.dat", kRoster);
      scratch.write("work/stud_rec.dat", kResults);
      scratch.write("work/stud_rec.dat~", kLastWeek);
      scratch.write("work/class.csv", kCsv);
      scratch.write("work/out.csv", "an earlier export\n");
      // chmod sets the bits exactly, whereas those of a newly created file depend on the umask.
      // class.csv is left out because it is only read.
      for (const char* name :
           {"store.dat", "stud_rec.dat", "stud_rec.dat~", "out.csv"}) {
        ASSERT_EQ(::chmod(scratch.in_work(name).c_str(), mode), 0);
      }
      Run_options options;
      options.arguments = w.arguments;
      options.input = w.input;
      Run_result run = run_program(scratch, options);
      // A run that failed early could leave the old files and their bits in place, which would
      // look like success below.
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(mode_of(scratch, w.replaced), mode) << w.replaced;
      for (const std::string& copy : w.kept) {
        EXPECT_EQ(mode_of(scratch, copy), mode) << copy;
      }
    }
  }
}

// A kept copy gets its original's bits, whether it is new or takes the place
// of an older copy of other bits (which keeps its own, numbered), whatever
// the umask.
TEST(FileModes, AKeptCopyGetsItsOriginalsMode) {
  // Creation alone can't give every mode here: 0666 less umask 022 is 0644, and less 077 is 0600,
  // so a copy with 0664 must have its bits set explicitly.
  for (mode_t umask : {022, 077}) {
    const mode_t before = ::umask(umask);
    for (unsigned mode : {0600U, 0640U, 0644U, 0664U}) {
      for (const Writer& w : kWriters) {
        for (bool copy_there : {false, true}) {
          // --redo and --export list no copies, so they have nothing to check here.
          if (w.kept.empty()) continue;
          SCOPED_TRACE(
              "umask 0" + std::to_string(umask / 8) +
              std::to_string(umask % 8) + ", " + w.what + ", mode 0" +
              std::to_string(mode / 64) + std::to_string(mode / 8 % 8) +
              std::to_string(mode % 8) +
              (copy_there ? ", an older copy of mode 0666" : ", no copy"));
          Scratch scratch;
          scratch.write("work/store.dat", kRoster);
          scratch.write("work/stud_rec.dat", kResults);
          scratch.write("work/class.csv", kCsv);
          if (w.replaced == "stud_rec.dat" || copy_there) {
            // --restore brings back a copy that is there.
            scratch.write("work/stud_rec.dat~", kLastWeek);
            // 0666 is none of the modes under test, so a new copy that took over the older one's
            // bits would be noticed.
            ASSERT_EQ(::chmod(scratch.in_work("stud_rec.dat~").c_str(),
                              copy_there ? 0666 : mode),
                      0);
          }
          if (copy_there) {
            scratch.write("work/store.dat~",
                          "1\n" + student_line("Old Copy", "M12.5 7 "));
            ASSERT_EQ(::chmod(scratch.in_work("store.dat~").c_str(), 0666), 0);
          }
          // Only the plain run has no arguments. Its copy, written above, goes away again so that
          // the run has to create one; --restore still needs the file as its source.
          if (!copy_there && w.arguments.empty()) {
            ASSERT_EQ(::unlink(scratch.in_work("stud_rec.dat~").c_str()), 0);
          }
          ASSERT_EQ(::chmod(scratch.in_work(w.replaced).c_str(), mode), 0);
          Run_options options;
          options.arguments = w.arguments;
          options.input = w.input;
          Run_result run = run_program(scratch, options);
          ASSERT_EQ(run.status, 0) << run.err;
          for (const std::string& copy : w.kept) {
            EXPECT_EQ(mode_of(scratch, copy), mode) << copy;
            // The older copy, numbered, keeps its own.
            if (copy_there) {
              // The final ~ gives way to the numbered ending: "stud_rec.dat~" becomes
              // "stud_rec.dat.~1~".
              EXPECT_EQ(
                  mode_of(scratch, copy.substr(0, copy.size() - 1) + ".~1~"),
                  0666U);
            }
          }
        }
      }
    }
    ::umask(before);
  }
}

TEST(FileModes, ANewFileGetsWhatTheUmaskLeaves) {
  struct Case {
    unsigned umask;
    unsigned mode;
  };
  // Each mode is 0666 without the umask's bits: 0666 less 027 leaves 0640.
  const Case cases[] = {{022, 0644}, {027, 0640}, {077, 0600}, {002, 0664}};
  for (const Case& c : cases) {
    SCOPED_TRACE("umask " + std::to_string(c.umask / 8) +
                 std::to_string(c.umask % 8));
    Scratch scratch;
    scratch.write("work/class.csv", kCsv);
    const mode_t before = ::umask(c.umask);
    Run_options import;
    import.arguments = {"--import", "class.csv"};
    // The order matters: the import creates the store.dat that the run reads, and the run creates
    // the stud_rec.dat that the export reads.
    Run_result imported = run_program(scratch, import);
    Run_result run = run_program(scratch, "12:00\n8\n33\n");
    Run_options export_to;
    export_to.arguments = {"--export", "out.csv"};
    Run_result exported = run_program(scratch, export_to);
    ::umask(before);
    // The statuses are checked only after the umask is put back, since a failing ASSERT leaves the
    // test at once.
    ASSERT_EQ(imported.status, 0) << imported.err;
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(mode_of(scratch, "store.dat"), c.mode);
    EXPECT_EQ(mode_of(scratch, "stud_rec.dat"), c.mode);
    EXPECT_EQ(mode_of(scratch, "out.csv"), c.mode);
  }
}

}  // namespace

#endif  // _WIN32
