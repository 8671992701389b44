// --import of a workbook from arbitrary bytes, in a folder that holds an old
// roster: bytes that begin as a ZIP archive are the workbook itself; any
// others are the XML of its first sheet, in a workbook made around them
// (stored, with a few shared strings), so that the sheet's reader is
// reached at once. Properties: the import either refuses with status 65,
// saying so on standard error in the program's lines and changing no file,
// or writes a roster that --check passes (likely mistakes at most) and
// keeps the old one byte for byte in "store.dat~". On the test platform
// (files in memory), through which the workbook's reader reads its archive.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "check.h"
#include "console.h"
#include "platform_memory.h"
#include "roster_check.h"
#include "roster_import.h"
#include "stored_zip.h"
#include "text_input.h"

namespace {

namespace memory = memory_platform;

const std::string kOld = "1\nOld Roster               M1.6  15\n";

// What the folder holds as `name`; "(none)" when nothing.
std::string file_in(const memory::Files& files, const std::string& name) {
  auto it = files.find(name);
  return it == files.end() ? std::string("(none)") : it->second;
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
  std::string book(reinterpret_cast<const char*>(data), size);
  if (book.rfind("PK\x03\x04", 0) != 0) book = workbook_around(book);
  memory::reset({{"class.xlsx", book}, {"store.dat", kOld}}, {});

  Text_input no_answers{std::string()};
  std::ostringstream out;
  std::ostringstream err;
  Console console{no_answers, out, err};
  const int status = import_roster(console, "class.xlsx");

  const memory::Files files = memory::files();
  FUZZ_CHECK(status == 0 || status == 65);
  FUZZ_CHECK(file_in(files, "store.dat.new") == "(none)" &&
             file_in(files, "store.dat~.new") == "(none)");
  FUZZ_CHECK(file_in(files, "class.xlsx") == book);
  if (status == 65) {
    FUZZ_CHECK(out.str().empty() && !err.str().empty());
    std::istringstream messages(err.str());
    for (std::string line; std::getline(messages, line);) {
      FUZZ_CHECK(line.rfind("fitness_update: class.xlsx: ", 0) == 0);
    }
    FUZZ_CHECK(files.size() == 2 && file_in(files, "store.dat") == kOld);
    return 0;
  }
  std::istringstream findings(err.str());
  for (std::string line; std::getline(findings, line);) {
    FUZZ_CHECK(line.rfind("fitness_update: store.dat: line ", 0) == 0);
  }
  FUZZ_CHECK(out.str().rfind("store.dat: ", 0) == 0);
  FUZZ_CHECK(file_in(files, "store.dat~") == kOld);
  FUZZ_CHECK(memory::durable_files() == files);
  std::ostringstream check_out;
  std::ostringstream check_err;
  Console check{no_answers, check_out, check_err};
  const int checked = check_roster(check);
  FUZZ_CHECK(checked == 0 || checked == 1);
  return 0;
}
