// --import from arbitrary bytes as the CSV, in a folder that holds an old
// roster. Properties: the import either refuses with status 65,
// saying so on standard error in the program's lines and changing no file,
// or writes a roster that --check passes (likely mistakes at most), keeps
// the old one byte for byte in "store.dat~" and says how many students it
// wrote. On the test platform (files in memory), so that an input costs
// no file opened or removed on the disk.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "check.h"
#include "console.h"
#include "platform_memory.h"
#include "roster_check.h"
#include "roster_import.h"
#include "text_input.h"

namespace {

namespace memory = memory_platform;

const std::string kOld = "1\nOld Roster               M1.6  15\n";

// What the folder holds as `name`; "(none)" when nothing.
std::string file_in(const memory::Files& files, const std::string& name) {
  auto it = files.find(name);
  return it == files.end() ? std::string("(none)") : it->second;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string csv(reinterpret_cast<const char*>(data), size);
  memory::reset({{"class.csv", csv}, {"store.dat", kOld}}, {});

  Text_input no_answers{std::string()};
  std::ostringstream out;
  std::ostringstream err;
  Console console{no_answers, out, err};
  const int status = import_roster(console, "class.csv");

  const memory::Files files = memory::files();
  FUZZ_CHECK(status == 0 || status == 65);
  FUZZ_CHECK(file_in(files, "store.dat.new") == "(none)" &&
             file_in(files, "store.dat~.new") == "(none)");
  FUZZ_CHECK(file_in(files, "class.csv") == csv);
  if (status == 65) {
    FUZZ_CHECK(out.str().empty() && !err.str().empty());
    std::istringstream messages(err.str());
    for (std::string line; std::getline(messages, line);) {
      FUZZ_CHECK(line.rfind("fitness_update: class.csv: ", 0) == 0);
    }
    FUZZ_CHECK(files.size() == 2 && file_in(files, "store.dat") == kOld);
    return 0;
  }
  // Only the likely mistakes of the roster written, as --check words them.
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
  // Likely mistakes only: what the CSV asked for as kept text.
  const int checked = check_roster(check);
  FUZZ_CHECK(checked == 0 || checked == 1);
  return 0;
}
