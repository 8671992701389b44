// --import of a workbook from arbitrary bytes, in a scratch directory that
// holds an old roster: bytes that begin as a ZIP archive are the workbook
// itself; any others are the XML of its first sheet, in a workbook made
// around them (stored, with a few shared strings), so that the sheet's
// reader is reached at once. Properties: the import either refuses with
// status 65, saying so on standard error in the program's lines and
// changing no file, or writes a roster that --check passes (likely
// mistakes at most) and keeps the old one byte for byte in "store.dat~".

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "check.h"
#include "console.h"
#include "roster_check.h"
#include "roster_import.h"
#include "scratch.h"
#include "stored_zip.h"
#include "text_input.h"

namespace {

const std::string kOld = "1\nOld Roster               M1.6  15\n";
const char* const kFiles[] = {"class.xlsx", "store.dat", "store.dat~",
                              "store.dat.new", "store.dat~.new"};

void remove_scratch_files() {
  for (const char* name : kFiles) (void)unlink(scratch_path(name).c_str());
}

std::string workbook_around(const std::string& sheet) {
  const std::string book =
      "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" sheetId=\"1\" "
      "r:id=\"rId1\"/></sheets></workbook>";
  const std::string relations =
      "<Relationships><Relationship Id=\"rId1\" Type=\"worksheet\" "
      "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
      "Type=\"sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
  const std::string strings =
      "<sst><si><t>Name</t></si><si><t>Sex</t></si><si><t>Ann Lee</t></si>"
      "<si><t>F</t></si><si><r><t>M</t></r></si><si><t>1,5</t></si></sst>";
  return stored_zip({{"xl/workbook.xml", book},
                     {"xl/_rels/workbook.xml.rels", relations},
                     {"xl/sharedStrings.xml", strings},
                     {"xl/worksheets/sheet1.xml", sheet}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  remove_scratch_files();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.rfind("PK\x03\x04", 0) != 0) bytes = workbook_around(bytes);
  std::ofstream(scratch_path("class.xlsx"), std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::ofstream(scratch_path("store.dat"), std::ios::binary) << kOld;

  Text_input no_answers{std::string()};
  std::ostringstream out;
  std::ostringstream err;
  Console console{no_answers, out, err};
  int status = in_scratch([&] { return import_roster(console, "class.xlsx"); });

  FUZZ_CHECK(status == 0 || status == 65);
  FUZZ_CHECK(!scratch_exists("store.dat.new") &&
             !scratch_exists("store.dat~.new"));
  if (status == 65) {
    FUZZ_CHECK(out.str().empty() && !err.str().empty());
    std::istringstream messages(err.str());
    for (std::string line; std::getline(messages, line);) {
      FUZZ_CHECK(line.rfind("fitness_update: class.xlsx: ", 0) == 0);
    }
    FUZZ_CHECK(read_file(scratch_path("store.dat")) == kOld);
    FUZZ_CHECK(!scratch_exists("store.dat~"));
    return 0;
  }
  std::istringstream findings(err.str());
  for (std::string line; std::getline(findings, line);) {
    FUZZ_CHECK(line.rfind("fitness_update: store.dat: line ", 0) == 0);
  }
  FUZZ_CHECK(out.str().rfind("store.dat: ", 0) == 0);
  FUZZ_CHECK(read_file(scratch_path("store.dat~")) == kOld);
  std::ostringstream check_out;
  std::ostringstream check_err;
  Console check{no_answers, check_out, check_err};
  const int checked = in_scratch([&] { return check_roster(check); });
  FUZZ_CHECK(checked == 0 || checked == 1);
  return 0;
}
