// --export on the test platform: a fault, an interrupt or a crash at any
// call leaves the old file or the whole new one, and no temporary.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "export_csv.h"
#include "memory_run.h"
#include "platform_memory.h"

namespace {

namespace memory = memory_platform;
using memory::Files;

const std::string kRoster =
    "2\n"
    "Ann Lee                  F1.6  15\n"
    "Bob Lim                  M12.5 7 \n";
const std::string kResults =
    "2\n"
    "Ann Lee                  F1.6  1512:30  30\n"
    "Bob Lim                  M12.507 10:058 30\n";
const std::string kOld = "an older export\r\n";
const std::string kNew =
    "\xEF\xBB\xBFName,Sex,Decimal field,Whole-number field,Run time,Chin-ups,"
    "Sit-ups,Student\r\n"
    "Ann Lee,F,1.6,15,0:12:30,,30,1\r\n"
    "Bob Lim,M,12.5,7,0:10:05,8,30,2\r\n";
const Files kFiles = {
    {"store.dat", kRoster}, {"stud_rec.dat", kResults}, {"class.csv", kOld}};

Memory_outcome export_now() {
  return run_at_console(
      [](Console& console) { return export_results(console, "class.csv"); });
}

TEST(ExportCrash, WritesTheNewFile) {
  memory::reset(kFiles, {});
  Memory_outcome outcome = export_now();
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  Files after = kFiles;
  after["class.csv"] = kNew;
  EXPECT_EQ(memory::files(), after);
  EXPECT_EQ(memory::durable_files(), after);
}

TEST(ExportCrash, AFaultLeavesTheOldFile) {
  struct Case {
    memory::Fault fault;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{memory::Call_name::kCreateExclusive, "class.csv.fitness_update.new", 1,
        EACCES},
       73,
       "fitness_update: class.csv: Permission denied; nothing was changed\n"},
      {{memory::Call_name::kWriteSome, "class.csv.fitness_update.new", 1,
        ENOSPC},
       74,
       "fitness_update: class.csv: No space left on device; class.csv was "
       "not changed\n"},
      {{memory::Call_name::kWriteSome, "class.csv.fitness_update.new", 1,
        ENOSPC, 40},
       74,
       "fitness_update: class.csv: No space left on device; class.csv was "
       "not changed\n"},
      {{memory::Call_name::kSync, "class.csv.fitness_update.new", 1, EIO},
       74,
       "fitness_update: class.csv: Input/output error; class.csv was not "
       "changed\n"},
      {{memory::Call_name::kRenameReplacing, "", 1, EXDEV},
       74,
       "fitness_update: class.csv: Invalid cross-device link; class.csv was "
       "not changed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(memory::name_of(c.fault.call));
    memory::reset(kFiles, {});
    memory::add_fault(c.fault);
    Memory_outcome outcome = export_now();
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(memory::files(), kFiles);  // no temporary, nothing changed
  }
}

// A fault in an export onto a file that is not there yet says it "was not
// written", as an interrupt there does, and leaves no file of that name.
TEST(ExportCrash, AFaultOntoANewFileWritesNothing) {
  Files files = kFiles;
  files.erase("class.csv");
  struct Case {
    memory::Fault fault;
    std::string err;
  };
  const Case cases[] = {
      {{memory::Call_name::kWriteSome, "class.csv.fitness_update.new", 1,
        ENOSPC},
       "fitness_update: class.csv: No space left on device; class.csv was "
       "not written\n"},
      {{memory::Call_name::kSync, "class.csv.fitness_update.new", 1, EIO},
       "fitness_update: class.csv: Input/output error; class.csv was not "
       "written\n"},
      {{memory::Call_name::kRenameReplacing, "", 1, EACCES},
       "fitness_update: class.csv: Permission denied; class.csv was not "
       "written\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(memory::name_of(c.fault.call));
    memory::reset(files, {});
    memory::add_fault(c.fault);
    Memory_outcome outcome = export_now();
    EXPECT_EQ(outcome.status, 74);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(memory::files(), files);
  }
}

// The folder's sync fails after the rename: the new file is in place, and
// the stop, or an interrupt that comes then, says so.
TEST(ExportCrash, TheFolderSyncFailsAfterTheRename) {
  memory::reset(kFiles, {});
  (void)export_now();
  const std::vector<std::int64_t> syncs =
      memory::calls_of(memory::Call_name::kSyncFolder, "class.csv");
  ASSERT_EQ(syncs.size(), 1U);
  for (bool interrupted : {false, true}) {
    SCOPED_TRACE(interrupted ? "interrupted then" : "not interrupted");
    memory::reset(kFiles, {});
    memory::add_fault({memory::Call_name::kSyncFolder, "class.csv", 1, EIO});
    if (interrupted) memory::interrupt_after(syncs[0]);
    Memory_outcome outcome = export_now();
    EXPECT_EQ(file_in(memory::files(), "class.csv"), kNew);
    if (interrupted) {
      EXPECT_EQ(memory::interrupt_line(),
                "fitness_update: interrupted; class.csv was written\n");
    } else {
      EXPECT_EQ(outcome.status, 74);
      EXPECT_EQ(outcome.err,
                "fitness_update: class.csv: Input/output error; class.csv was "
                "written, but a crash may yet undo it\n");
    }
  }
}

TEST(ExportCrash, InterruptedAfterEveryCall) {
  memory::reset(kFiles, {});
  (void)export_now();
  const std::int64_t total = memory::calls();
  int old_kept = 0;
  int new_written = 0;
  for (std::int64_t call = 1; call <= total; ++call) {
    SCOPED_TRACE("interrupt after call " + std::to_string(call));
    memory::reset(kFiles, {});
    memory::interrupt_after(call);
    (void)export_now();
    std::string line = memory::interrupt_line();
    if (line.empty()) continue;
    Files files = memory::files();
    std::string csv = file_in(files, "class.csv");
    EXPECT_TRUE(csv == kOld || csv == kNew) << csv;
    ++(csv == kOld ? old_kept : new_written);
    EXPECT_EQ(file_in(files, "class.csv.fitness_update.new"), "(none)");
    EXPECT_EQ(file_in(files, "store.dat"), kRoster);
    EXPECT_EQ(file_in(files, "stud_rec.dat"), kResults);
    EXPECT_EQ(line, csv == kOld
                        ? "fitness_update: interrupted; class.csv was not "
                          "changed\n"
                        : "fitness_update: interrupted; class.csv was "
                          "written\n");
  }
  EXPECT_GT(old_kept, 0);
  EXPECT_GT(new_written, 0);
}

// The interrupt line names the CSV as every message does: a control
// character in its name is escaped.
TEST(ExportCrash, InterruptLineShowsTheNameEscaped) {
  const std::string path = "class\x1b[2J.csv";
  Files files = {{"store.dat", kRoster}, {"stud_rec.dat", kResults}};
  memory::reset(files, {});
  memory::interrupt_after(1);
  (void)run_at_console(
      [&](Console& console) { return export_results(console, path); });
  EXPECT_EQ(memory::interrupt_line(),
            "fitness_update: interrupted; class\\x1b[2J.csv was not "
            "changed\n");
}

// An export onto a file that is not there yet, interrupted after any call:
// once the export has looked and found none, the line says it "was not
// written" until the new file has its name ("was not changed" before).
TEST(ExportCrash, InterruptedAfterEveryCallOntoANewFile) {
  Files files = kFiles;
  files.erase("class.csv");
  memory::reset(files, {});
  (void)export_now();
  const std::int64_t total = memory::calls();
  const std::int64_t looked =
      memory::calls_of(memory::Call_name::kOpenForReading, "class.csv").back();
  int missing = 0;
  int written = 0;
  for (std::int64_t call = 1; call <= total; ++call) {
    SCOPED_TRACE("interrupt after call " + std::to_string(call));
    memory::reset(files, {});
    memory::interrupt_after(call);
    (void)export_now();
    std::string line = memory::interrupt_line();
    if (line.empty()) continue;
    std::string csv = file_in(memory::files(), "class.csv");
    EXPECT_TRUE(csv == "(none)" || csv == kNew) << csv;
    ++(csv == kNew ? written : missing);
    EXPECT_EQ(line, csv == kNew      ? "fitness_update: interrupted; class.csv "
                                       "was written\n"
                    : call <= looked ? "fitness_update: interrupted; class.csv "
                                       "was not changed\n"
                                     : "fitness_update: interrupted; class.csv "
                                       "was not written\n");
  }
  EXPECT_GT(missing, 0);
  EXPECT_GT(written, 0);
}

TEST(ExportCrash, CrashAfterEveryCall) {
  memory::reset(kFiles, {});
  (void)export_now();
  const std::int64_t total = memory::calls();
  int old_kept = 0;
  int new_written = 0;
  for (std::int64_t call = 1; call <= total; ++call) {
    SCOPED_TRACE("crash after call " + std::to_string(call));
    memory::reset(kFiles, {});
    memory::crash_after(call);
    (void)export_now();
    Files durable = memory::durable_files();
    std::string csv = file_in(durable, "class.csv");
    EXPECT_TRUE(csv == kOld || csv == kNew) << csv;
    ++(csv == kOld ? old_kept : new_written);
    EXPECT_EQ(file_in(durable, "store.dat"), kRoster);
    EXPECT_EQ(file_in(durable, "stud_rec.dat"), kResults);
  }
  EXPECT_GT(old_kept, 0);
  EXPECT_GT(new_written, 0);
}

// The roster changed by someone else while an export reads it, after any
// call: the file is written from the roster as it was read, or, when a
// student line no longer reads, the export stops and the old file stays.
TEST(ExportCrash, ARosterChangedBetweenItsReads) {
  (void)run_in_memory(kFiles, {}, {"--export", "class.csv"});
  const std::int64_t total = memory::calls();
  const std::string kStops[] = {
      "fitness_update: store.dat: line 3: student 2: line shorter than 31 "
      "characters; nothing was changed\n",
      "fitness_update: store.dat: student 2 of 2: line shorter than 31 "
      "characters\n"};
  int stopped = 0;
  int written = 0;
  for (std::int64_t call = 1; call <= total; ++call) {
    SCOPED_TRACE("rewritten after call " + std::to_string(call));
    memory::reset(kFiles, {});
    memory::rewrite_after(call, "store.dat",
                          "2\nAnn Lee                  F1.6  15\nBob Lim\n");
    Memory_outcome outcome = export_now();
    memory::check_faults_fired();
    if (outcome.status == 65) {
      ++stopped;
      EXPECT_TRUE(outcome.err == kStops[0] || outcome.err == kStops[1])
          << outcome.err;
      EXPECT_EQ(file_in(memory::files(), "class.csv"), kOld);
    } else {
      ++written;
      EXPECT_EQ(outcome.status, 0) << outcome.err;
      EXPECT_EQ(file_in(memory::files(), "class.csv"), kNew);
    }
  }
  EXPECT_GT(stopped, 0);
  EXPECT_GT(written, 0);
}

}  // namespace
