#ifndef FITNESS_UPDATE_IMPORT_PROPERTIES_H_
#define FITNESS_UPDATE_IMPORT_PROPERTIES_H_

// What every --import must do, from any bytes, in a folder that holds an
// old roster: either refuse with status 65, saying so on standard error in
// the program's lines and changing no file, or write a roster that --check
// passes (likely mistakes at most), keep the old one byte for byte in
// "store.dat~" and say how many students it wrote. On the test platform.

#include <cstddef>
#include <sstream>
#include <string>

#include "check.h"
#include "console.h"
#include "platform_memory.h"
#include "roster_check.h"
#include "roster_import.h"
#include "text_input.h"

// Whether every line of `text` starts with `prefix`.
inline bool every_line_starts_with(const std::string& text,
                                   const std::string& prefix) {
  for (std::size_t at = 0; at < text.size();) {
    if (text.compare(at, prefix.size(), prefix) != 0) return false;
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return true;
}

// Imports `bytes` as the file `name` ("class.csv", "class.xlsx") over an
// old roster and checks the properties above.
inline void check_import_of(const std::string& name, const std::string& bytes) {
  namespace memory = memory_platform;
  const std::string kOld = "1\nOld Roster               M1.6  15\n";
  auto file_in = [](const memory::Files& files, const std::string& file) {
    auto it = files.find(file);
    return it == files.end() ? std::string("(none)") : it->second;
  };
  memory::reset({{name, bytes}, {"store.dat", kOld}}, {});

  Text_input no_answers{std::string()};
  std::ostringstream out;
  std::ostringstream err;
  Console console{no_answers, out, err};
  const int status = import_roster(console, name);

  const memory::Files files = memory::files();
  FUZZ_CHECK(status == 0 || status == 65);
  FUZZ_CHECK(file_in(files, "store.dat.new") == "(none)" &&
             file_in(files, "store.dat~.new") == "(none)");
  FUZZ_CHECK(file_in(files, name) == bytes);
  if (status == 65) {
    FUZZ_CHECK(out.str().empty() && !err.str().empty());
    FUZZ_CHECK(
        every_line_starts_with(err.str(), "fitness_update: " + name + ": "));
    FUZZ_CHECK(files.size() == 2 && file_in(files, "store.dat") == kOld);
    return;
  }
  // Only the likely mistakes of the roster written, as --check words them.
  FUZZ_CHECK(
      every_line_starts_with(err.str(), "fitness_update: store.dat: line "));
  FUZZ_CHECK(out.str().rfind("store.dat: ", 0) == 0);
  FUZZ_CHECK(file_in(files, "store.dat~") == kOld);
  FUZZ_CHECK(memory::durable_files() == files);
  std::ostringstream check_out;
  std::ostringstream check_err;
  Console check{no_answers, check_out, check_err};
  // Likely mistakes only: what the file asked for as kept text.
  const int checked = check_roster(check);
  FUZZ_CHECK(checked == 0 || checked == 1);
}

#endif  // FITNESS_UPDATE_IMPORT_PROPERTIES_H_
