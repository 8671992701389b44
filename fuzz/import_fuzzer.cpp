// --import from arbitrary bytes as the CSV, in a scratch directory that
// holds an old roster. Properties: the import either refuses with status 65,
// saying so on standard error in the program's lines and changing no file,
// or writes a roster that --check passes, keeps the old one byte for byte in
// "store.dat~" and says how many students it wrote.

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
#include "text_input.h"

namespace {

const std::string kOld = "1\nOld Roster               M1.6  15\n";
const char* const kFiles[] = {"class.csv", "store.dat", "store.dat~",
                              "store.dat.new", "store.dat~.new"};

// The scratch directory of this process: made on first use, removed at exit.
char scratch_name[] = "/tmp/fitness_update_import_fuzz.XXXXXX";

void remove_scratch_files() {
  for (const char* name : kFiles) {
    (void)unlink((std::string(scratch_name) + "/" + name).c_str());
  }
}

void remove_scratch_directory() {
  remove_scratch_files();
  (void)rmdir(scratch_name);
}

const char* scratch_directory() {
  static const bool made = [] {
    FUZZ_CHECK(mkdtemp(scratch_name) != nullptr);
    std::atexit(remove_scratch_directory);
    return true;
  }();
  (void)made;
  return scratch_name;
}

std::string scratch_path(const char* name) {
  return std::string(scratch_directory()) + "/" + name;
}

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

bool exists(const char* name) {
  return access(scratch_path(name).c_str(), F_OK) == 0;
}

// Runs `action` in the scratch directory, then returns to where the fuzzer
// reads its corpus.
template <typename Action>
int in_scratch(Action action) {
  int home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  FUZZ_CHECK(home >= 0 && chdir(scratch_directory()) == 0);
  int status = action();
  FUZZ_CHECK(fchdir(home) == 0);
  close(home);
  return status;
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
  FUZZ_CHECK(!exists("store.dat.new") && !exists("store.dat~.new"));
  if (status == 65) {
    FUZZ_CHECK(out.str().empty() && !err.str().empty());
    std::istringstream messages(err.str());
    for (std::string line; std::getline(messages, line);) {
      FUZZ_CHECK(line.rfind("fitness_update: class.csv: ", 0) == 0);
    }
    FUZZ_CHECK(read_file(scratch_path("store.dat")) == kOld);
    FUZZ_CHECK(!exists("store.dat~"));
    return 0;
  }
  FUZZ_CHECK(err.str().empty());
  FUZZ_CHECK(out.str().rfind("store.dat: ", 0) == 0);
  FUZZ_CHECK(read_file(scratch_path("store.dat~")) == kOld);
  std::ostringstream check_out;
  std::ostringstream check_err;
  Console check{no_answers, check_out, check_err};
  FUZZ_CHECK(in_scratch([&] { return check_roster(check); }) == 0);
  return 0;
}
