// --import of a workbook from arbitrary bytes, in a folder that holds an old
// roster: bytes that begin as a ZIP archive are the workbook itself; any
// others are the XML of its first sheet, in a workbook made around them
// (stored, with a few shared strings), so that the sheet's reader is
// reached at once. The properties are import_properties.h's. On the test
// platform (files in memory), through which the workbook's reader reads its
// archive.

#include <cstddef>
#include <cstdint>
#include <string>

#include "import_properties.h"
#include "stored_zip.h"

namespace {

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
  check_import_of("class.xlsx", book);
  return 0;
}
