// --import from arbitrary bytes as the CSV, in a scratch directory that
// holds an old roster. Properties: the import either refuses with status 65,
// saying so on standard error in the program's lines and changing no file,
// or writes a roster that --check passes (likely mistakes at most), keeps
// the old one byte for byte in "store.dat~" and says how many students it
// wrote.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "check.h"
#include "console.h"
#include "roster_check.h"
#include "roster_import.h"
#include "scratch.h"
#include "text_input.h"

namespace {

const std::string kOld = "1\nOld Roster               M1.6  15\n";
const char* const kFiles[] = {"class.csv", "store.dat", "store.dat~",
                              "store.dat.new", "store.dat~.new"};

void remove_scratch_files() {
  for (const char* name : kFiles) (void)unlink(scratch_path(name).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  remove_scratch_files();
  std::ofstream(scratch_path("class.csv"), std::ios::binary)
      .write(reinterpret_cast<const char*>(data),
             static_cast<std::streamsize>(size));
  std::ofstream(scratch_path("store.dat"), std::ios::binary) << kOld;

  Text_input no_answers{std::string()};
  std::ostringstream out;
  std::ostringstream err;
  Console console{no_answers, out, err};
  int status = in_scratch([&] { return import_roster(console, "class.csv"); });

  FUZZ_CHECK(status == 0 || status == 65);
  FUZZ_CHECK(!scratch_exists("store.dat.new") &&
             !scratch_exists("store.dat~.new"));
  if (status == 65) {
    FUZZ_CHECK(out.str().empty() && !err.str().empty());
    std::istringstream messages(err.str());
    for (std::string line; std::getline(messages, line);) {
      FUZZ_CHECK(line.rfind("fitness_update: class.csv: ", 0) == 0);
    }
    FUZZ_CHECK(read_file(scratch_path("store.dat")) == kOld);
    FUZZ_CHECK(!scratch_exists("store.dat~"));
    return 0;
  }
  // Only the likely mistakes of the roster written, as --check words them.
  std::istringstream findings(err.str());
  for (std::string line; std::getline(findings, line);) {
    FUZZ_CHECK(line.rfind("fitness_update: store.dat: line ", 0) == 0);
  }
  FUZZ_CHECK(out.str().rfind("store.dat: ", 0) == 0);
  FUZZ_CHECK(read_file(scratch_path("store.dat~")) == kOld);
  std::ostringstream check_out;
  std::ostringstream check_err;
  Console check{no_answers, check_out, check_err};
  // Likely mistakes only: what the CSV asked for as kept text.
  const int checked = in_scratch([&] { return check_roster(check); });
  FUZZ_CHECK(checked == 0 || checked == 1);
  return 0;
}
