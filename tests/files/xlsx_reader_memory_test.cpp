// --import of a workbook on the test platform: the archive is read through
// the platform's calls, so its read failures, interrupts and crashes are
// the program's to word and survive.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "memory_run.h"
#include "platform_memory.h"
#include "stored_zip.h"

namespace {

namespace memory = memory_platform;
using memory::Files;

const std::string kOld = "1\nOld Roster               M1.6  15\n";
const std::string kNew =
    "2\n"
    "Alice Tan                F1.6  15\n"
    "Bob Lim                  M12.507 \n";
const std::vector<std::string> kImport = {"--import", "class.xlsx"};

// The class's workbook, with a picture (of noise) larger than the reader's
// buffer between its members, so that it is read in several parts.
std::string class_workbook() {
  return stored_zip(
      {{"xl/media/image1.png", std::string(200000, '\x5a')},
       {"xl/workbook.xml",
        "<workbook xmlns:r=\"r\"><sheets><sheet name=\"4b\" sheetId=\"1\" "
        "r:id=\"rId1\"/></sheets></workbook>"},
       {"xl/_rels/workbook.xml.rels",
        "<Relationships><Relationship Id=\"rId1\" Type=\"worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
       {"xl/worksheets/sheet1.xml",
        "<worksheet><sheetData>"
        "<row r=\"1\"><c t=\"inlineStr\"><is><t>Name</t></is></c>"
        "<c t=\"inlineStr\"><is><t>Sex</t></is></c></row>"
        "<row r=\"2\"><c t=\"inlineStr\"><is><t>Alice Tan</t></is></c>"
        "<c t=\"inlineStr\"><is><t>F</t></is></c><c><v>1.6</v></c>"
        "<c><v>15</v></c></row>"
        "<row r=\"3\"><c t=\"inlineStr\"><is><t>Bob Lim</t></is></c>"
        "<c t=\"inlineStr\"><is><t>M</t></is></c>"
        "<c t=\"inlineStr\"><is><t>12.50</t></is></c><c><v>7</v></c></row>"
        "</sheetData></worksheet>"}});
}

TEST(WorkbookImportOnTheTestPlatform, OneImport) {
  const std::string book = class_workbook();
  Memory_outcome outcome =
      run_in_memory({{"store.dat", kOld}, {"class.xlsx", book}}, {}, kImport);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out,
            "store.dat: 2 students from class.xlsx; fitness_update --check "
            "finds nothing in it\n");
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(
      memory::files(),
      (Files{{"store.dat", kNew}, {"store.dat~", kOld}, {"class.xlsx", book}}));
}

// A read of the archive that fails, wherever it comes: a stop naming the
// workbook with the system's reason, and the roster as it was.
TEST(WorkbookImportOnTheTestPlatform, EveryReadFails) {
  const std::string book = class_workbook();
  const Files files = {{"store.dat", kOld}, {"class.xlsx", book}};
  (void)run_in_memory(files, {}, kImport);
  const std::size_t reads =
      memory::calls_of(memory::Call_name::kReadSome, "class.xlsx").size();
  ASSERT_GT(reads, 4u);
  for (std::size_t nth = 1; nth <= reads; ++nth) {
    SCOPED_TRACE("read " + std::to_string(nth) + " of " +
                 std::to_string(reads) + " fails");
    memory::reset(files, {});
    memory::add_fault(memory::Fault(memory::Call_name::kReadSome, "class.xlsx",
                                    static_cast<int>(nth), EIO));
    Memory_outcome outcome = run_now(kImport);
    EXPECT_EQ(outcome.status, 66);
    EXPECT_EQ(outcome.err, "fitness_update: class.xlsx: Input/output error\n");
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(memory::files(), files);
  }
}

// Whatever call the interrupt follows, the folder holds the old roster or
// the new one with the old kept; never a temporary.
TEST(WorkbookImportOnTheTestPlatform, InterruptAfterEveryCall) {
  const std::string book = class_workbook();
  const Files files = {{"store.dat", kOld}, {"class.xlsx", book}};
  (void)run_in_memory(files, {}, kImport);
  const std::int64_t total = memory::calls();
  int interrupted = 0;
  for (std::int64_t call = 1; call <= total; ++call) {
    SCOPED_TRACE("interrupt after call " + std::to_string(call));
    memory::reset(files, {});
    memory::interrupt_after(call);
    (void)run_now(kImport);
    std::string line = memory::interrupt_line();
    if (line.empty()) continue;
    ++interrupted;
    Files after = memory::files();
    EXPECT_EQ(file_in(after, "store.dat.new"), "(none)");
    EXPECT_EQ(file_in(after, "store.dat~.new"), "(none)");
    if (line == "fitness_update: interrupted; store.dat was written\n") {
      EXPECT_EQ(file_in(after, "store.dat"), kNew);
      EXPECT_EQ(file_in(after, "store.dat~"), kOld);
    } else {
      EXPECT_EQ(line,
                "fitness_update: interrupted; store.dat was not changed\n");
      EXPECT_EQ(file_in(after, "store.dat"), kOld);
    }
  }
  EXPECT_GT(interrupted, 10);
}

}  // namespace
