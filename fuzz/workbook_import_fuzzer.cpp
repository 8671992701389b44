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
#include <utility>
#include <vector>

#include "check.h"
#include "console.h"
#include "roster_check.h"
#include "roster_import.h"
#include "scratch.h"
#include "text_input.h"

namespace {

const std::string kOld = "1\nOld Roster               M1.6  15\n";
const char* const kFiles[] = {"class.xlsx", "store.dat", "store.dat~",
                              "store.dat.new", "store.dat~.new"};

void remove_scratch_files() {
  for (const char* name : kFiles) (void)unlink(scratch_path(name).c_str());
}

std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
  }
  return ~crc;
}

void put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// A ZIP archive of `members` (name, bytes), each stored as it stands.
std::string stored_zip(
    const std::vector<std::pair<std::string, std::string>>& members) {
  std::string archive;
  std::string directory;
  for (const auto& [name, bytes] : members) {
    const auto offset = static_cast<std::uint32_t>(archive.size());
    const std::uint32_t crc = crc32(bytes);
    const auto size = static_cast<std::uint32_t>(bytes.size());
    put32(archive, 0x04034b50);
    put16(archive, 20);
    put16(archive, 0);  // flags
    put16(archive, 0);  // stored
    put32(archive, 0);  // time and date
    put32(archive, crc);
    put32(archive, size);
    put32(archive, size);
    put16(archive, static_cast<std::uint32_t>(name.size()));
    put16(archive, 0);
    archive += name;
    archive += bytes;
    put32(directory, 0x02014b50);
    put16(directory, 20);
    put16(directory, 20);
    put16(directory, 0);
    put16(directory, 0);
    put32(directory, 0);
    put32(directory, crc);
    put32(directory, size);
    put32(directory, size);
    put16(directory, static_cast<std::uint32_t>(name.size()));
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put32(directory, 0);
    put32(directory, offset);
    directory += name;
  }
  const auto at = static_cast<std::uint32_t>(archive.size());
  archive += directory;
  put32(archive, 0x06054b50);
  put16(archive, 0);
  put16(archive, 0);
  put16(archive, static_cast<std::uint32_t>(members.size()));
  put16(archive, static_cast<std::uint32_t>(members.size()));
  put32(archive, static_cast<std::uint32_t>(directory.size()));
  put32(archive, at);
  put16(archive, 0);
  return archive;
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
